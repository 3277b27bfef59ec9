#include "cli/lineformat.h"

#include "common/valuetext.h"
#include "meter/model.h"

#include <QStringList>

namespace {

// A CSV field, quoted when it holds a separator, a quote or a line break.
QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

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

QString UnitName(uint8_t unitCode)
{
    switch (unitCode) {
    case UnitLux:
        return QStringLiteral("lx");
    case UnitFootcandle:
        return QStringLiteral("fc");
    case UnitCandela:
        return QStringLiteral("cd/m2");
    case UnitFootlambert:
        return QStringLiteral("fL");
    default:
        return QString();
    }
}

QString IsoLocalStamp(const QDateTime& stamp)
{
    const int offset = stamp.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 7);
}

tReadingLine MakeReadingLine(const QDateTime& stamp, float meterValue, uint8_t unitCode,
                             double factor, bool late)
{
    tReadingLine line;
    line.Stamp = stamp;
    line.Late = late;
    line.State = ReadingStateOf(meterValue);
    if (line.State == tReadingState::Reading) {
        line.Value = double(meterValue) * factor;
        line.Unit = unitCode;
    }
    return line;
}

QByteArray ReadingHeader(tOutputFormat format)
{
    return format == tOutputFormat::Csv ? QByteArray("time,value,unit,state,late\n") : QByteArray();
}

QByteArray FormatReading(tOutputFormat format, const tReadingLine& line)
{
    const bool ok = line.State == tReadingState::Reading;
    const QString stamp = IsoLocalStamp(line.Stamp);
    switch (format) {
    case tOutputFormat::Csv:
        return Line(QStringList{stamp, ok ? NumberText(line.Value) : QString(),
                                ok ? UnitName(line.Unit) : QString(), StateName(line.State),
                                line.Late ? QStringLiteral("1") : QStringLiteral("0")}
                        .join(u','));
    case tOutputFormat::Json:
        return Line(
            QStringLiteral("{\"time\":%1,\"value\":%2,\"unit\":%3,\"state\":%4,\"late\":%5}")
                .arg(JsonString(stamp), ok ? NumberText(line.Value) : QStringLiteral("null"),
                     ok ? JsonString(UnitName(line.Unit)) : QStringLiteral("null"),
                     JsonString(StateName(line.State)),
                     line.Late ? QStringLiteral("true") : QStringLiteral("false")));
    default:
        return Line(
            stamp + u' ' +
            (ok ? NumberText(line.Value) + u' ' + UnitName(line.Unit) : StateName(line.State)) +
            (line.Late ? QStringLiteral(" late") : QString()));
    }
}

QByteArray MemoryHeader(tOutputFormat format)
{
    return format == tOutputFormat::Csv ? QByteArray("bank,number,value,unit\n") : QByteArray();
}

QByteArray FormatMemory(tOutputFormat format, const tMemoryLine& line)
{
    const QString bank = line.Bank < 0 ? QString() : QString::number(line.Bank);
    const QString value = NumberText(line.Value);
    const QString unit = UnitName(line.Unit);
    switch (format) {
    case tOutputFormat::Csv:
        return Line(QStringList{bank, QString::number(line.Number), value, unit}.join(u','));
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

QByteArray FormatIdentity(tOutputFormat format, const tIdentity& identity)
{
    const QString model = ModelName(identity.Model);
    const QString code = QString::number(ModelIdCode(identity.Model));
    switch (format) {
    case tOutputFormat::Csv:
        return Line(QStringLiteral("model,code,identification,version")) +
               Line(QStringList{CsvField(model), code, CsvField(identity.Identification),
                                CsvField(identity.Version)}
                        .join(u','));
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
