/*
 * Builds the byte lines the command-line tool writes for readings, marks, a switch-over verdict,
 * stored readings, the meter's identity and the converter list, each in the text, CSV or JSON
 * layout a tLineStyle picks. Every formatter returns UTF-8 ready to write, with LF after each
 * line. The CSV headers for readings and memory come from separate functions, so a caller writes
 * them once before the rows; identity and converter output carry their own header. JSON lines are
 * assembled by hand through JsonString, except the converter list, which goes through
 * QJsonDocument. The model helpers read ModelTraits and fall back to an empty name, code 0 or
 * false when it gives none.
 */
#include "cli/lineformat.h"

#include "common/csvfields.h"
#include "meter/model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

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

// These are the values of the state column, beside "mark" from FormatMark. Every state other than
// overload and no reading, meaning a normal reading, reads "ok".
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

// Every formatter except the JSON converter list ends its lines through this, which is what keeps
// the LF line end and the UTF-8 encoding uniform.
QByteArray Line(const QString& text)
{
    return text.toUtf8() + '\n';
}

} // namespace

// The state comes from ReadingStateOf on the raw meter value. Value and unit are filled only for a
// genuine reading, so an overload or a missing reading keeps Value 0 and Unit 0, which the
// formatters never print.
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

// The column order here must match the rows of FormatReading and FormatMark: time, value, unit,
// state, late.
QByteArray ReadingHeader(const tLineStyle& style)
{
    return style.Format == tOutputFormat::Csv
               ? Line(QStringList{"time", "value", "unit", "state", "late"}.join(style.Separator))
               : QByteArray();
}

QByteArray FormatReading(const tLineStyle& style, const tReadingLine& line)
{
    // ok decides whether a number and unit appear. Otherwise CSV leaves those two fields empty,
    // JSON writes null, and text shows the state name in their place.
    const bool ok = line.State == tReadingState::Reading;
    const QString stamp = IsoLocalDateTime(line.Stamp);
    switch (style.Format) {
    case tOutputFormat::Csv:
        // Only the unit symbol passes through CsvField with the separator; the stamp, the number
        // and the fixed state and late words are joined as they are.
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
    // Text is the stamp, the number and the unit symbol separated by spaces, or the stamp and OVL
    // or ERR, with " late" appended when the reading came behind schedule.
    default:
        return Line(stamp + u' ' +
                    (ok ? ShortestNumber(line.Value) + u' ' + UnitSymbol(line.Unit)
                        : StateName(line.State)) +
                    (line.Late ? QStringLiteral(" late") : QString()));
    }
}

// Keeps the five reading columns, with value and unit empty or null, state "mark" and late false,
// so a reader of the stream needs no second layout.
QByteArray FormatMark(const tLineStyle& style, const QDateTime& stamp)
{
    const QString time = IsoLocalDateTime(stamp);
    switch (style.Format) {
    case tOutputFormat::Csv:
        return Line(QStringList{time, QString(), QString(), QStringLiteral("mark"),
                                QStringLiteral("0")}
                        .join(style.Separator));
    case tOutputFormat::Json:
        return Line(QStringLiteral("{\"time\":%1,\"value\":null,\"unit\":null,\"state\":"
                                   "\"mark\",\"late\":false}")
                        .arg(JsonString(time)));
    default:
        return Line(time + QStringLiteral(" mark"));
    }
}

namespace {

// An absent time gives an empty string, which the CSV result lines then write as a bare "key:".
QString Seconds(const std::optional<double>& s)
{
    return s ? ShortestNumber(*s) : QString();
}

QString JsonNumber(const std::optional<double>& n)
{
    return n ? ShortestNumber(*n) : QStringLiteral("null");
}

// The verdict has three outcomes: absent gives null, so "not judged" stays distinct from false.
QString JsonVerdict(const std::optional<bool>& met)
{
    return !met ? QStringLiteral("null") : *met ? QStringLiteral("true") : QStringLiteral("false");
}

// "50 % after 4 s: met (limit 5 s)".
QString TextPart(const QString& share, const std::optional<double>& at,
                 const std::optional<bool>& met, double within)
{
    // A missing time reads "not reached" and a missing verdict reads "no verdict yet". The limit
    // is appended in every case, so a failed line still shows what it was judged against.
    return share +
           (at ? QStringLiteral(" after %1 s").arg(ShortestNumber(*at))
               : QStringLiteral(" not reached")) +
           (!met  ? QStringLiteral(": no verdict yet")
            : *met ? QStringLiteral(": met")
                   : QStringLiteral(": failed")) +
           QStringLiteral(" (limit %1 s)").arg(ShortestNumber(within));
}

} // namespace

QByteArray FormatSwitchOver(const tLineStyle& style, const tSwitchOverLine& line)
{
    const tSwitchOverResult& r = line.Result;
    const tEmergencyLimits& limits = line.Limits;
    const QString mark = line.Mark ? IsoLocalDateTime(*line.Mark) : QString();
    // A positive ResolutionMs becomes seconds, so 250 gives 0.25. Zero or below drops the figure:
    // it is empty in CSV, null in JSON and left out of the text.
    const std::optional<double> resolution =
        r.ResolutionMs > 0 ? std::optional<double>(r.ResolutionMs / 1000.0) : std::nullopt;
    switch (style.Format) {
    case tOutputFormat::Csv: {
        const auto verdict = [](const std::optional<bool>& met) {
            return !met ? QString() : *met ? QStringLiteral("yes") : QStringLiteral("no");
        };
        // Fixed key order for the comment lines. The limits' name is simplified to collapse its
        // whitespace, including line breaks, so that it stays on one "#" line. Verdicts read yes,
        // no or empty.
        const QList<std::pair<QString, QString>> fields = {
            {"result", "switch-over"},
            {"mark", mark},
            {"required_lx", ShortestNumber(line.RequiredLux)},
            {"limits", limits.Name.simplified()},
            {"half_within_s", ShortestNumber(limits.HalfWithinS)},
            {"full_within_s", ShortestNumber(limits.FullWithinS)},
            {"half_s", Seconds(r.HalfS)},
            {"half_met", verdict(r.HalfMet)},
            {"full_s", Seconds(r.FullS)},
            {"full_met", verdict(r.FullMet)},
            {"resolution_s", Seconds(resolution)}};
        QByteArray out;
        // A key with an empty value is written as "# key:" with no trailing space.
        for (const auto& [key, value] : fields)
            out += Line(QStringLiteral("# ") + key + u':' +
                        (value.isEmpty() ? QString() : u' ' + value));
        return out;
    }
    case tOutputFormat::Json:
        // The first arg call fills %1 to %9. The second fills the two lowest placeholders left,
        // %10 and %11.
        return Line(QStringLiteral("{\"time\":%1,\"state\":\"result\",\"mark\":%2,"
                                   "\"required_lx\":%3,\"limits\":%4,\"half_within_s\":%5,"
                                   "\"full_within_s\":%6,\"half_s\":%7,\"half_met\":%8,"
                                   "\"full_s\":%9,\"full_met\":%10,\"resolution_s\":%11}")
                        .arg(JsonString(IsoLocalDateTime(line.Stamp)),
                             line.Mark ? JsonString(mark) : QStringLiteral("null"),
                             ShortestNumber(line.RequiredLux), JsonString(limits.Name),
                             ShortestNumber(limits.HalfWithinS),
                             ShortestNumber(limits.FullWithinS), JsonNumber(r.HalfS),
                             JsonVerdict(r.HalfMet), JsonNumber(r.FullS))
                        .arg(JsonVerdict(r.FullMet), JsonNumber(resolution)));
    default: {
        QString text = IsoLocalDateTime(line.Stamp) +
                       QStringLiteral(" result: %1 lx required (%2)")
                           .arg(ShortestNumber(line.RequiredLux), limits.Name);
        // Without a mark there is nothing to time from, so only the required illuminance and the
        // limits' name are reported.
        if (!line.Mark) return Line(text + QStringLiteral("; no mark: no verdict"));
        text += QStringLiteral(", mark %1; ").arg(mark) +
                TextPart(QStringLiteral("50 %"), r.HalfS, r.HalfMet, limits.HalfWithinS) +
                QStringLiteral("; ") +
                TextPart(QStringLiteral("100 %"), r.FullS, r.FullMet, limits.FullWithinS);
        if (resolution)
            text += QStringLiteral("; time resolution %1 s").arg(ShortestNumber(*resolution));
        return Line(text);
    }
    }
}

// This header exists only for CSV, with columns in the order of FormatMemory's rows.
QByteArray MemoryHeader(const tLineStyle& style)
{
    return style.Format == tOutputFormat::Csv
               ? Line(QStringList{"bank", "number", "value", "unit"}.join(style.Separator))
               : QByteArray();
}

QByteArray FormatMemory(const tLineStyle& style, const tMemoryLine& line)
{
    // A negative bank stands for the whole memory. It is written as an empty field in CSV, as null
    // in JSON, and without the "bank N " prefix in text.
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

// For example, "A\r\nB\r\n" splits on LF into "A\r", "B\r" and "". Trimming removes the CR, and
// blank pieces are dropped, so Identification is "A" and Version is "B". A missing line stays
// empty, and any lines after the second are ignored.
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

// Unlike readings, the CSV layout carries its own header line before the single row, and the text
// layout spans three lines.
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

QByteArray FormatConverters(const tLineStyle& style, const std::vector<tConverterInfo>& converters)
{
    const QChar separator = style.Separator;
    QByteArray out;
    switch (style.Format) {
    case tOutputFormat::Json: {
        QJsonArray array;
        for (const tConverterInfo& c : converters)
            array.append(QJsonObject{{QStringLiteral("path"), c.Path},
                                     {QStringLiteral("serial"), c.Serial},
                                     {QStringLiteral("usb_path"), c.UsbPath},
                                     {QStringLiteral("description"), c.Description}});
        // The whole array is written as one compact line plus LF, which gives "[]" for an empty
        // list.
        return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
    }
    case tOutputFormat::Csv:
        out = Line(QStringList{"path", "serial", "usb_path", "description"}.join(separator));
        for (const tConverterInfo& c : converters)
            out +=
                Line(QStringList{CsvField(c.Path, separator), CsvField(c.Serial, separator),
                                 CsvField(c.UsbPath, separator), CsvField(c.Description, separator)}
                         .join(separator));
        return out;
    default: {
        // A person reads the columns; a dash keeps them when a converter has no serial number.
        const auto shown = [](const QString& field) {
            return field.isEmpty() ? QStringLiteral("-") : field;
        };
        // Each width is the longest shown field in its column, starting from 0. For example,
        // "/dev/ttyUSB0" and "/dev/ttyUSB10" give a path width of 13, so the first path is padded
        // by one space before the two-space gap. The description is last and is not padded. An
        // empty list writes nothing.
        int pathWidth = 0, serialWidth = 0, usbWidth = 0;
        for (const tConverterInfo& c : converters) {
            pathWidth = std::max(pathWidth, int(shown(c.Path).size()));
            serialWidth = std::max(serialWidth, int(shown(c.Serial).size()));
            usbWidth = std::max(usbWidth, int(shown(c.UsbPath).size()));
        }
        for (const tConverterInfo& c : converters)
            out += Line(shown(c.Path).leftJustified(pathWidth) + QStringLiteral("  ") +
                        shown(c.Serial).leftJustified(serialWidth) + QStringLiteral("  ") +
                        shown(c.UsbPath).leftJustified(usbWidth) + QStringLiteral("  ") +
                        shown(c.Description));
        return out;
    }
    }
}
