#include "ui/listexport.h"

#include "common/unit.h"
#include "i18n/msgmanager.h"

#include <QRegularExpression>
#include <QStringList>
#include <charconv>

namespace {

// Raised when a column changes its meaning, so that a script can tell which file it reads.
constexpr int kCsvFormat = 1;

QString UnitSymbol(uint8_t unitCode)
{
    const tUnitTraits* unit = UnitTraits(unitCode);
    return unit ? QString::fromUtf8(unit->Symbol) : QString();
}

// "# key: value", without a blank at the end when there is no value.
QByteArray CommentLine(const char* key, const QString& value)
{
    QByteArray line = QByteArray("# ") + key + ':';
    const QString text = OneLine(value);
    if (!text.isEmpty()) line += ' ' + text.toUtf8();
    return line + '\n';
}

} // namespace

QString ShortestNumber(float value)
{
    char buf[32];
    // Without a format std::to_chars gives the shortest text that reads back exactly, in
    // the "C" locale whatever the user's.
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

QString CsvSourceName(tReadingSource source)
{
    switch (source) {
    case tReadingSource::Single:
        return QStringLiteral("single");
    case tReadingSource::Continuous:
        return QStringLiteral("continuous");
    case tReadingSource::Memory:
        return QStringLiteral("memory");
    }
    return QString();
}

QByteArray ReadingListCsv(const tMeasList& list, const tCsvContext& context)
{
    QByteArray bytes;
    bytes.reserve(200 + list.Count() * 64);
    bytes += CommentLine("program", QStringLiteral("Quirrel2 ") + context.ProgramVersion);
    bytes += CommentLine("format", QString::number(kCsvFormat));
    bytes += CommentLine("meter", context.ModelName);
    bytes += CommentLine("meter_version", context.VersionText);
    bytes += CommentLine("factor", ShortestNumber(context.Factor));
    bytes += CommentLine("interval_ms", QString::number(context.IntervalMs));
    bytes += "index;date_time;value;unit;source;bank;factor\n";

    for (int i = 0; i < list.Count(); ++i) {
        const tMeasRec rec = list.Get(i);
        QStringList fields{
            QString::number(i + 1),     IsoLocalDateTime(rec.Stamp),
            ShortestNumber(rec.Value),  UnitSymbol(rec.UnitCode),
            CsvSourceName(rec.Source),  rec.Bank >= 0 ? QString::number(rec.Bank) : QString(),
            ShortestNumber(rec.Factor),
        };
        for (QString& field : fields)
            field = CsvField(field);
        bytes += fields.join(u';').toUtf8();
        bytes += '\n';
    }
    return bytes;
}

QString ReadingSourceText(tReadingSource source, int bank)
{
    switch (source) {
    case tReadingSource::Single:
        return Msg("srcSingleMsg", QStringLiteral("Einzelmessung"));
    case tReadingSource::Continuous:
        return Msg("srcContinuousMsg", QStringLiteral("kontinuierlich"));
    case tReadingSource::Memory:
        if (bank >= 0) return Msg("srcBankMsg", QStringLiteral("Speicherbank %1")).arg(bank);
        return Msg("srcMemoryMsg", QStringLiteral("Speicher"));
    }
    return QString();
}

QString ReadingRowsText(const tMeasList& list, const std::vector<int>& entries, QChar decimalPoint)
{
    const QChar tab(u'\t');
    QString text = Msg("clipNumberMsg", QStringLiteral("Nr.")) + tab +
                   Msg("clipDateTimeMsg", QStringLiteral("Datum/Zeit")) + tab +
                   Msg("mval", QStringLiteral("Meßwert")) + tab +
                   Msg("clipUnitMsg", QStringLiteral("Einheit")) + tab +
                   Msg("clipSourceMsg", QStringLiteral("Quelle")) + u'\n';
    for (const int i : entries) {
        if (i < 0 || i >= list.Count()) continue;
        const tMeasRec rec = list.Get(i);
        const QString stamp = rec.Stamp.isValid()
                                  ? rec.Stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                  : QString();
        text += QString::number(i + 1) + tab + stamp + tab +
                ShortestNumber(rec.Value, decimalPoint) + tab + UnitSymbol(rec.UnitCode) + tab +
                ReadingSourceText(rec.Source, rec.Bank) + u'\n';
    }
    return text;
}
