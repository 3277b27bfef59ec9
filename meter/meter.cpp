#include "meter/meter.h"

#include "common/clock.h"
#include "common/valuetext.h"
#include "meter/replies.h"

#include <QByteArray>
#include <cmath>

namespace {

constexpr uint32_t kBaud = 9600;
constexpr uint32_t kReadTimeoutMs = 1000;

// How much of a reply an exchange waits for. A meter that keeps sending without ending its
// line (or sends NULs) must not hold the window much longer than the pause, the one second
// of silence the protocol allows before the reply, and the longest reply's line time with a
// margin; the byte cap ends the exchange sooner when bytes come faster than a real line
// carries them. The line time counts from the reply's first byte, so that a pause that
// overran (a busy machine) does not cut a reply that waits whole in the converter.
struct tReplyBound {
    int Bytes;
    int64_t LineMs;
};
// The memory dump of 101 stored readings is about 2.5 KB: at 9600 baud with 11 bits a
// character that is some 2.9 s on the line.
constexpr tReplyBound kDumpReply{8192, 4000};
// Every other reply is one short line (the identification, the longest, has some 30
// characters); 256 characters take 293 ms. Held to this, a device that babbles at line speed
// costs an exchange the pause and 0.3 s, one that trickles at most the pause and 2.4 s,
// instead of five seconds each.
constexpr tReplyBound kLineReply{256, 400};

tReplyBound BoundFor(const QString& command)
{
    return command.startsWith(u"mem:dat?", Qt::CaseInsensitive) ? kDumpReply : kLineReply;
}

// A few microseconds between written bytes, so that slow meters keep up.
void BytePause()
{
    volatile double x = 2.0;
    for (int i = 0; i < 100; ++i) x = std::sqrt(x + 1.0);
}

bool HasBank(uint32_t bank) { return bank < kMaxBanks; }

} // namespace

tMeter::tMeter(tFtdi& ftdi, tClock& clock) : FFtdi(ftdi), FClock(clock)
{
    Connect(false);
}

tMeter::tMeter(tFtdi& ftdi, tClock& clock, tStopWhenSilent) : FFtdi(ftdi), FClock(clock)
{
    Connect(true);
}

void tMeter::Connect(bool stopWhenSilent)
{
    Handle = -1;
    Model = tModel::None;
    Ready = false;
    if (FFtdi.FT_Open(0, &Handle) != FT_OK) {
        Handle = -1;
        FFailure = FFtdi.LastOpenFailure();
        return;
    }
    FReached = true;
    ConfigureLine();
    FClock.Sleep(500);
    Ready = true;

    QString reply;
    const bool answered = Transact(QStringLiteral("*IDN?"), reply, 100);
    if (answered) {
        // The last code found wins here.
        Model = LastModelIn(reply);
    }
    // Silence, bytes without a line end in time and a line of noise all fail the
    // identification alike: a device that babbles would answer the rest of the sequence no
    // better, and each of its exchanges would run into its bound. A clean line goes on, even
    // one that names no model the program knows.
    if (stopWhenSilent && (!answered || !IsReplyLine(reply))) {
        Model = tModel::None; // a code within noise names nothing
        FSilent = true;
        CloseChannel();
        return;
    }
    const tModelTraits* model = Traits();
    if (!model || model->SetsLuxAtConnect) Transact(QStringLiteral("UNIT:PHOT LX"), reply, 100);
    FClock.Sleep(50);
    Transact(QStringLiteral("SENSE:PHOTRANGE:AUTO ON"), reply, 100);
    FClock.Sleep(50);
    Transact(QStringLiteral("SENSE:PHOTRANGE:AUTO ON"), reply, 100);
    FClock.Sleep(50);
    Transact(QStringLiteral("MEASURE:PHOT?"), reply, 100);
    CloseChannel();

    QString version;
    GetVersionText(version);
}

const tModelTraits* tMeter::Traits() const
{
    return ModelTraits(Model);
}

uint16_t tMeter::Wait(uint16_t tModelTraits::*pause) const
{
    // Before identification (or with an unknown meter) the pauses of the first model.
    const tModelTraits* model = Traits();
    return model ? model->*pause : ModelTraits(tModel::Orbitel7718C)->*pause;
}

tMeter::tMeter(tFtdi& ftdi, tClock& clock, tKeepSettings) : FFtdi(ftdi), FClock(clock) {}

tMeter::~tMeter()
{
    if (Handle >= 0) FFtdi.FT_Close(Handle);
}

FT_STATUS tMeter::ConfigureLine()
{
    FFtdi.FT_SetBaudRate(Handle, kBaud);
    FFtdi.FT_SetDataCharacteristics(Handle, FtBits7, FtStopBits2, FtParityEven);
    FFtdi.FT_SetFlowControl(Handle, FtFlowNone, 0, 0);
    return FFtdi.FT_SetTimeouts(Handle, kReadTimeoutMs, 0);
}

bool tMeter::OpenChannel()
{
    if (Handle > 0) CloseChannel();
    Handle = -1;
    if (FFtdi.FT_Open(0, &Handle) == FT_OK) Ready = ConfigureLine() == FT_OK;
    else Handle = -1;
    FReached = Handle > 0;
    FFailure = FReached ? tOpenFailure::None : FFtdi.LastOpenFailure();
    return Handle > 0;
}

void tMeter::CloseChannel()
{
    if (Handle > 0) {
        FFtdi.FT_Close(Handle);
        Handle = -1;
    }
}

bool tMeter::Transact(const QString& command, QString& reply, uint16_t wait)
{
    reply.clear();
    FReplyComplete = false;
    if (!Ready) return false;

    const tReplyBound bound = BoundFor(command);
    const QByteArray line = command.toLatin1() + '\n';
    for (char byte : line) {
        uint32_t written = 0;
        FFtdi.FT_Write(Handle, &byte, 1, &written);
        BytePause();
    }
    FClock.Sleep(wait);

    QByteArray text;
    bool complete = false;
    int bytes = 0; // NULs included
    int64_t firstByteMs = -1;
    for (;;) {
        char byte = 0;
        uint32_t received = 0;
        const FT_STATUS status = FFtdi.FT_Read(Handle, &byte, 1, &received);
        if (Handle <= 0) {
            text.clear();
            break;
        }
        if (status == FT_IO_ERROR || received < 1) break;
        const int64_t now = FClock.NowMs();
        if (firstByteMs < 0) firstByteMs = now;
        if (byte != 0) text.append(byte);
        if (byte == '\n') {
            complete = true;
            break;
        }
        if (++bytes >= bound.Bytes || now - firstByteMs > bound.LineMs) break;
    }
    reply = QString::fromLatin1(text);
    FReplyComplete = complete;
    return complete;
}

bool tMeter::Reset()
{
    if (!OpenChannel()) return false;
    QString reply;
    const bool ok = Transact(QStringLiteral("*RST"), reply, 100);
    CloseChannel();
    return ok;
}

void tMeter::GetVersionText(QString& text)
{
    if (!OpenChannel()) return;
    QString reply;
    if (Transact(QStringLiteral("*IDN?"), reply, 100)) text = reply;
    FClock.Sleep(50);
    if (Transact(QStringLiteral("VER?"), reply, 100)) text += QStringLiteral("\r\n") + reply;
    CloseChannel();
}

tModel tMeter::Identify()
{
    QString text;
    GetVersionText(text);
    // The first code found wins here, over the whole version text.
    const tModel found = FirstModelIn(text);
    if (found != tModel::None) Model = found;
    return found;
}

float tMeter::ReadValue(const QString& command, uint16_t wait, int wordPos, uint8_t& unitCode)
{
    if (!OpenChannel()) return ReadingNone;
    unitCode = UnitLux;
    QString reply;
    float value = ReadingNone;
    if (Transact(command, reply, wait)) value = ParseReading(reply, wordPos, unitCode);
    CloseChannel();
    return value;
}

float tMeter::Measure(uint8_t& unitCode)
{
    return ReadValue(QStringLiteral("MEASURE:PHOT?"), Wait(&tModelTraits::MeasureWaitMs), 2,
                     unitCode);
}

float tMeter::FetchReading(uint8_t& unitCode)
{
    return ReadValue(QStringLiteral("?"), 100, 1, unitCode);
}

uint8_t tMeter::ReadStatus()
{
    // Without a status the caller stays idle: 0 has bit 6 clear.
    if (!OpenChannel()) return 0;
    QString reply;
    uint8_t status = 0;
    if (Transact(QStringLiteral("RMS?"), reply, 100)) status = ParseStatus(reply);
    CloseChannel();
    return status;
}

bool tMeter::SetUnit(uint8_t unitCode)
{
    if (!OpenChannel()) return false;
    bool ok = false;
    QString reply;
    if (const tUnitTraits* unit = UnitTraits(unitCode))
        ok = Transact(QString::fromLatin1(unit->Command), reply, 100);
    CloseChannel();
    return ok;
}

bool tMeter::SetRange(uint32_t range)
{
    if (!OpenChannel()) return false;
    const QString command = range <= 4 ? QStringLiteral("RANGE ") + QChar(u'0' + range)
                                       : QStringLiteral("RANGE:AUTO ON");
    QString reply;
    const bool ok = Transact(command, reply, 100);
    CloseChannel();
    return ok;
}

void tMeter::KeyOn()
{
    if (!OpenChannel()) return;
    QString reply;
    Transact(QStringLiteral("KEY 1"), reply, Wait(&tModelTraits::KeyOnWaitMs));
    CloseChannel();
}

void tMeter::KeyOff()
{
    if (!OpenChannel()) return;
    QString reply;
    Transact(QStringLiteral("KEY 0"), reply, Wait(&tModelTraits::KeyOffWaitMs));
    CloseChannel();
}

void tMeter::MemoryHasReadings(bool& hasReadings, uint32_t bank)
{
    hasReadings = false;
    if (!OpenChannel()) return;
    QString reply;
    // Word 3 whatever the bank: this query is only made for banks.
    if (Transact(WithBank(QStringLiteral("mem:free?"), bank), reply, 100))
        hasReadings = ParseFill(reply, 3);
    CloseChannel();
}

void tMeter::ReadMemory(tStoredReadings& readings, int32_t& count, uint32_t bank)
{
    for (tStoredReading& r : readings) r = tStoredReading();
    count = 0;
    FDumpRecords = 0;
    if (!OpenChannel()) return;
    QString reply;
    if (Transact(WithBank(QStringLiteral("mem:free?"), bank), reply, 100) &&
        ParseFill(reply, HasBank(bank) ? 3 : 2)) {
        FClock.Sleep(200);
        if (Transact(WithBank(QStringLiteral("mem:dat?"), bank), reply, 100)) {
            count = ParseDump(reply, HasBank(bank), readings);
            FDumpRecords = DumpRecordCount(reply, HasBank(bank));
        }
    }
    CloseChannel();
}

bool tMeter::ClearMemory(uint32_t bank)
{
    OpenChannel(); // not examined: without a channel the exchange below fails
    QString reply;
    const bool ok = Transact(WithBank(QStringLiteral("MEM:CLE"), bank), reply, 100);
    CloseChannel();
    return ok;
}
