#include "common/csvfields.h"

#include "common/unit.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace {

// The sign of a NaN carries nothing; "-nan" would only puzzle a reader.
QString NotANumber()
{
    return QStringLiteral("nan");
}

bool ReadsBackThroughDouble(const char* text, const char* end, float value)
{
    double wide = 0;
    const std::from_chars_result read = std::from_chars(text, end, wide);
    return read.ec == std::errc() && float(wide) == value;
}

} // namespace

QString ShortestNumber(float value)
{
    if (std::isnan(value)) return NotANumber();
    char buf[32];
    // Without a format std::to_chars gives the shortest text that reads back exactly, in
    // the "C" locale whatever the user's.
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, value);
    // A script reads it as a double and rounds that to a float. For one float in four billion
    // (7.038531e-26 and its negative) the double then lies past the midpoint to the neighbour:
    // then the shortest text that reads back both ways.
    if (!ReadsBackThroughDouble(buf, end.ptr, value)) {
        for (int digits = 1; digits <= 9; ++digits) {
            char other[32];
            const std::to_chars_result last = std::to_chars(other, other + sizeof other, value,
                                                            std::chars_format::general, digits);
            float direct = 0;
            const std::from_chars_result read = std::from_chars(other, last.ptr, direct);
            if (read.ec == std::errc() && direct == value &&
                ReadsBackThroughDouble(other, last.ptr, value))
                return QString::fromLatin1(other, int(last.ptr - other));
        }
    }
    return QString::fromLatin1(buf, int(end.ptr - buf));
}

QString ShortestNumber(double value)
{
    if (std::isnan(value)) return NotANumber();
    char buf[32];
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(end.ptr - buf));
}

QString ShortestNumber(float value, QChar decimalPoint)
{
    return ShortestNumber(value).replace(u'.', decimalPoint);
}

QString IsoLocalDateTime(const QDateTime& stamp)
{
    if (!stamp.isValid()) return QString();
    const QDateTime local = stamp.toLocalTime();
    // Qt writes no offset for a local time: it is added here.
    const int offset = local.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
           (offset < 0 ? u'-' : u'+') + QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

QString CsvField(const QString& field)
{
    static const QRegularExpression special(QStringLiteral("[;\"\r\n]"));
    if (!field.contains(special)) return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString OneLine(const QString& text)
{
    // Every line break a reader might split at, not only CR and LF.
    static const QRegularExpression breaks(
        QStringLiteral("\\s*[\\r\\n\\x{0b}\\x{0c}\\x{85}\\x{2028}\\x{2029}]+\\s*"));
    QString line = text.trimmed();
    line.replace(breaks, QStringLiteral(" / "));
    return line;
}

QString IsoLocalDateTime(int64_t msSinceEpoch)
{
    return IsoLocalDateTime(QDateTime::fromMSecsSinceEpoch(msSinceEpoch));
}

QString UnitSymbol(uint8_t unitCode)
{
    const tUnitTraits* unit = UnitTraits(unitCode);
    return unit ? QString::fromUtf8(unit->Symbol) : QString();
}
