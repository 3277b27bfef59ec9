#include "common/csvfields.h"

#include "common/unit.h"

#include <QRegularExpression>
#include <charconv>

QString ShortestNumber(float value)
{
    char buf[32];
    // Without a format std::to_chars gives the shortest text that reads back exactly, in
    // the "C" locale whatever the user's.
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(end.ptr - buf));
}

QString ShortestNumber(double value)
{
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
