#include "ui/listexport.h"

#include "common/unit.h"
#include "i18n/msgmanager.h"

#include <QRegularExpression>
#include <QStringList>
#include <charconv>

namespace {

// Raised when a column changes its meaning, so that a script can tell which file it reads.
constexpr int kCsvFormat = 1;

// "# key: value", without a blank at the end when there is no value.
QByteArray CommentLine(const char* key, const QString& value)
{
    QByteArray line = QByteArray("# ") + key + ':';
    const QString text = OneLine(value);
    if (!text.isEmpty()) line += ' ' + text.toUtf8();
    return line + '\n';
}

} // namespace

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
