/*
 * Turns the meter's text replies into readings, unit codes, status bits, memory fill and stored
 * records, and adds bank suffixes to commands. Each function works on one reply string alone.
 * Readings pass through ToSingle, so non-finite or out-of-range numbers become 0. ParseDump and
 * DumpRecordCount split records the same way.
 */
#include "meter/replies.h"

#include "common/textutil.h"
#include "common/valuetext.h"

#include <QStringList>
#include <cfloat>
#include <cmath>

namespace {

// A reading the program can hold in single precision; anything else is not usable.
float ToSingle(long double v)
{
    // Non-finite values and magnitudes beyond FLT_MAX give 0 rather than infinity.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return 0.0f;
    return static_cast<float>(v);
}

} // namespace

bool IsReplyLine(const QString& reply)
{
    if (!reply.endsWith(u'\n')) return false;
    // Drops the LF and then at most one CR, so only the body is checked against 0x20 to 0x7E, with
    // tab also allowed.
    QStringView text = QStringView(reply).chopped(1);
    if (text.endsWith(u'\r')) text.chop(1);
    for (QChar c : text)
        if ((c < u' ' && c != u'\t') || c.unicode() > 0x7E) return false;
    return true;
}

uint8_t ReplyUnitCode(const QString& reply)
{
    uint8_t code = UnitLux;
    // Checks run in a fixed order and a later match overrides an earlier one, so a reply holding
    // both "LX" and "FL" yields UnitFootlambert.
    if (reply.contains(u"LX")) code = UnitLux;
    if (reply.contains(u"CD")) code = UnitCandela;
    if (reply.contains(u"FC")) code = UnitFootcandle;
    if (reply.contains(u"FL")) code = UnitFootlambert;
    return code;
}

float ParseReading(const QString& reply, int wordPos, uint8_t& unitCode)
{
    // ERR is checked before OVL, and both return before unitCode is touched.
    if (reply.contains(u"ERR")) return ReadingNone;
    if (reply.contains(u"OVL")) return ReadingOverload;
    unitCode = ReplyUnitCode(reply);
    const QString blank = QStringLiteral(" ");
    const QString number = GetWord(wordPos, reply, blank);
    if (TextToInt(number) == 32767) return ReadingOverload;
    // The number word is joined with the following word, so "PHOT 1234 E-1 LX" at wordPos 2 gives
    // "1234E-1", which is 123.4.
    const QString joined = (number + GetWord(wordPos + 1, reply, blank)).left(255);
    const float value = ToSingle(TextToFloat(joined));
    return value < 0 ? 0.0f : value;
}

uint8_t ParseStatus(const QString& reply)
{
    const QString word = GetWord(2, reply, QStringLiteral(" "));
    // The '$' prefix makes the word read as hexadecimal, so "RMS 40" gives 0x40.
    return static_cast<uint8_t>(TextToInt(QLatin1Char('$') + word) & 0xFF);
}

bool ParseFill(const QString& reply, int wordPos)
{
    const QString fill = GetWord(wordPos, reply, QStringLiteral(" "));
    const int comma = fill.indexOf(u',');
    if (comma < 0) return false; // not a fill word: nothing to read
    // "95,100" gives true and "100,100" gives false.
    return TextToInt(fill.left(comma)) < TextToInt(fill.mid(comma + 1));
}

tStoredReading ParseDumpRecord(const QString& record)
{
    tStoredReading r;
    const QString text = GetWord(2, record, QStringLiteral(":"));
    const QString delims = QStringLiteral(" ,E");
    const int32_t mantissa = TextToInt(GetWord(1, text, QStringLiteral(" ,")));
    // 'E' is also a delimiter here, so the "E" of the exponent word is split away from its digits.
    const int32_t exponent = TextToInt(GetWord(2, text, delims));
    const QString unit = GetWord(3, text, delims).toUpper();
    if (unit == u"CD/M2") r.Unit = UnitCandela;
    else if (unit == u"FC") r.Unit = UnitFootcandle;
    else if (unit == u"FL") r.Unit = UnitFootlambert;
    else r.Unit = UnitLux;
    const float m = static_cast<float>(mantissa);
    r.Value = ToSingle(static_cast<long double>(m) * std::pow(10.0L, exponent));
    return r;
}

namespace {

QStringList DumpRecords(const QString& reply, bool bankAddressed)
{
    // Skips the reply head: 8 characters, or 10 when a bank digit and a blank follow it.
    QString body = reply.mid(bankAddressed ? 10 : 8);
    body.chop(1); // the line end
    body = TrimBlanks(body);
    // Empty parts are skipped, so a dump with no records counts 0.
    return body.split(u';', Qt::SkipEmptyParts);
}

} // namespace

int DumpRecordCount(const QString& reply, bool bankAddressed)
{
    return int(DumpRecords(reply, bankAddressed).size());
}

int ParseDump(const QString& reply, bool bankAddressed, tStoredReadings& readings)
{
    int count = 0;
    for (const QString& record : DumpRecords(reply, bankAddressed)) {
        // The caller's array holds 101 records; a longer dump is cut there.
        if (count == StoredReadingCapacity) break;
        readings[count++] = ParseDumpRecord(record);
    }
    return count;
}

QString WithBank(const QString& command, uint32_t bank)
{
    // Banks above 9 leave the command unchanged. For example, bank 3 turns "mem:dat?" into
    // "mem:dat? 3".
    if (bank > 9) return command;
    return command + u' ' + QChar(u'0' + bank);
}
