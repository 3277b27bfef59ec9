#include "cli/lineformat.h"

#include "common/csvfields.h"
#include "meter/model.h"

#include <QStringList>

namespace {

QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (ch.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    return out + u'"';
}

QString StateName(tReadingState state)
{
    switch (state) {
    case tReadingState::Overload:
        return QStringLiteral("OVL");
    case tReadingState::NoReading:
        return QStringLiteral("ERR");
    default:
        return QStringLiteral("ok");
    }
}

QByteArray Line(const QString& text)
{
    return text.toUtf8() + '\n';
}

} // namespace

tReadingLine MakeReadingLine(const QDateTime& stamp, float meterValue, uint8_t unitCode,
                             double factor, bool late)
{
    tReadingLine line;
    line.Stamp = stamp;
    line.Late = late;
    line.State = ReadingStateOf(meterValue);
    if (line.State == tReadingState::Reading) {
        // Weighted in single precision, as the window weights its readings.
        line.Value = meterValue * float(factor);
        line.Unit = unitCode;
    }
    return line;
}

QByteArray ReadingHeader(const tLineStyle& style)
{
    return style.Format == tOutputFormat::Csv
               ? Line(QStringList{"time", "value", "unit", "state", "late"}.join(style.Separator))
               : QByteArray();
}

QByteArray FormatReading(const tLineStyle& style, const tReadingLine& line)
{
    const bool ok = line.State == tReadingState::Reading;
    const QString stamp = IsoLocalDateTime(line.Stamp);
    switch (style.Format) {
    case tOutputFormat::Csv:
        return Line(QStringList{stamp, ok ? ShortestNumber(line.Value) : QString(),
                                ok ? CsvField(UnitSymbol(line.Unit), style.Separator) : QString(),
                                StateName(line.State),
                                line.Late ? QStringLiteral("1") : QStringLiteral("0")}
                        .join(style.Separator));
    case tOutputFormat::Json:
        return Line(
            QStringLiteral("{\"time\":%1,\"value\":%2,\"unit\":%3,\"state\":%4,\"late\":%5}")
                .arg(JsonString(stamp), ok ? ShortestNumber(line.Value) : QStringLiteral("null"),
                     ok ? JsonString(UnitSymbol(line.Unit)) : QStringLiteral("null"),
                     JsonString(StateName(line.State)),
                     line.Late ? QStringLiteral("true") : QStringLiteral("false")));
    default:
        return Line(stamp + u' ' +
                    (ok ? ShortestNumber(line.Value) + u' ' + UnitSymbol(line.Unit)
                        : StateName(line.State)) +
                    (line.Late ? QStringLiteral(" late") : QString()));
    }
}

QByteArray MemoryHeader(const tLineStyle& style)
{
    return style.Format == tOutputFormat::Csv
               ? Line(QStringList{"bank", "number", "value", "unit"}.join(style.Separator))
               : QByteArray();
}

QByteArray FormatMemory(const tLineStyle& style, const tMemoryLine& line)
{
    const QString bank = line.Bank < 0 ? QString() : QString::number(line.Bank);
    const QString value = ShortestNumber(line.Value);
    const QString unit = UnitSymbol(line.Unit);
    switch (style.Format) {
    case tOutputFormat::Csv:
        return Line(QStringList{bank, QString::number(line.Number), value,
                                CsvField(unit, style.Separator)}
                        .join(style.Separator));
    case tOutputFormat::Json:
        return Line(QStringLiteral("{\"bank\":%1,\"number\":%2,\"value\":%3,\"unit\":%4}")
                        .arg(line.Bank < 0 ? QStringLiteral("null") : bank)
                        .arg(line.Number)
                        .arg(value, JsonString(unit)));
    default:
        return Line((line.Bank < 0 ? QString() : QStringLiteral("bank %1 ").arg(bank)) +
                    QStringLiteral("%1 %2 %3").arg(line.Number).arg(value, unit));
    }
}

QString ModelName(tModel model)
{
    const tModelTraits* traits = ModelTraits(model);
    return traits ? QString::fromLatin1(traits->Name) : QString();
}

int ModelIdCode(tModel model)
{
    const tModelTraits* traits = ModelTraits(model);
    return traits ? traits->IdCode : 0;
}

bool MeasuresLuminance(tModel model)
{
    const tModelTraits* traits = ModelTraits(model);
    return traits && traits->Luminance;
}

tIdentity IdentityFromVersionText(tModel model, const QString& versionText)
{
    // The identification line, CR LF, then the version line; each keeps the meter's line end.
    tIdentity identity;
    identity.Model = model;
    QStringList lines;
    for (const QString& l : versionText.split(u'\n')) {
        const QString t = l.trimmed();
        if (!t.isEmpty()) lines << t;
    }
    if (!lines.isEmpty()) identity.Identification = lines[0];
    if (lines.size() > 1) identity.Version = lines[1];
    return identity;
}

QByteArray FormatIdentity(const tLineStyle& style, const tIdentity& identity)
{
    const QString model = ModelName(identity.Model);
    const QString code = QString::number(ModelIdCode(identity.Model));
    const QChar separator = style.Separator;
    switch (style.Format) {
    case tOutputFormat::Csv:
        return Line(QStringList{"model", "code", "identification", "version"}.join(separator)) +
               Line(QStringList{CsvField(model, separator), code,
                                CsvField(identity.Identification, separator),
                                CsvField(identity.Version, separator)}
                        .join(separator));
    case tOutputFormat::Json:
        return Line(
            QStringLiteral("{\"model\":%1,\"code\":%2,\"identification\":%3,\"version\":%4}")
                .arg(JsonString(model), code, JsonString(identity.Identification),
                     JsonString(identity.Version)));
    default:
        return Line(QStringLiteral("model: %1 (%2)").arg(model, code)) +
               Line(QStringLiteral("identification: ") + identity.Identification) +
               Line(QStringLiteral("version: ") + identity.Version);
    }
}
