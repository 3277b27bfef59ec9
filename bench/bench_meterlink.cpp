// bench_meterlink: how close the meter link comes to the line's own limits.
//
// Part 1 runs each meter operation 20 times through a serial backend against
// quirrel2-metersim on a pseudo-terminal, for the termios backend the program uses and for
// the Qt Serial Port one it replaced, and prints the median and the largest wall time
// against two floors taken from what the link actually did (recording decorators around
// the clock and the converter):
//   floor  the pauses the link must make plus every character both ways on the wire
//          (11 bits a character at 9600 baud, 1.146 ms), one after the other;
//   line   what a real line allows: the meter answers while the link still pauses, so
//          a reply costs only its wire time beyond the pause before its read.
// The first row, a 100 ms pause alone, shows what the machine adds to every pause (late
// wake-ups under load); it has no target. Both directions are paced like the line: the
// simulated meter takes a command as received when its last character has had its wire
// time, and, since a pseudo-terminal takes the program's bytes at once, the recording
// converter holds the write of a line feed until the line would be on the wire, as the
// termios backend's drain does on a real port.
//
// Part 2 measures the per-byte cost of Transact against the instant in-process converter
// (Google Benchmark).
//
//   bench_meterlink [--no-line] [--no-transact] [--runs N] [--backend termios|qt|both]
//                   [--metersim PATH] [benchmark options]
#include "common/clock.h"
#include "common/valuetext.h"
#include "meter/meter.h"
#include "meter/serialftdi.h"
#include "meter/simftdi.h"
#include "meter/termiosftdi.h"
#include "tools/metersimprocess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double MsPerChar = 11.0 * 1000.0 / 9600.0;
constexpr uint32_t BankCount = 10;

// What the link did: its pauses, and per exchange the command and reply lengths and the
// pause before the reply was read.
struct tRecorder {
    struct tExchange {
        int CommandBytes = 0;
        int ReplyBytes = 0;
        uint32_t PauseMs = 0;
    };
    std::vector<uint32_t> Sleeps;
    std::vector<tExchange> Exchanges;
    int CommandBytes = 0;    // of the line being written
    bool BeforeRead = false; // a line went out and its reply is not being read yet
    std::vector<FT_STATUS> SetupStatuses;
    double OpenCloseMs = 0; // time spent opening and closing the port
    double LateMs = 0;      // how much later than asked the pauses and line holds ended

    void Clear()
    {
        Sleeps.clear();
        Exchanges.clear();
        CommandBytes = 0;
        BeforeRead = false;
        OpenCloseMs = 0;
        LateMs = 0;
    }

    double PausesMs() const
    {
        double ms = 0;
        for (uint32_t s : Sleeps)
            ms += s;
        return ms;
    }

    double FloorMs() const
    {
        double ms = PausesMs();
        for (const tExchange& e : Exchanges)
            ms += (e.CommandBytes + e.ReplyBytes) * MsPerChar;
        return ms;
    }

    double LineFloorMs() const
    {
        double ms = PausesMs();
        for (const tExchange& e : Exchanges)
            ms += e.CommandBytes * MsPerChar + std::max(0.0, e.ReplyBytes * MsPerChar - e.PauseMs);
        return ms;
    }
};

class tRecordingClock : public tClock {
public:
    tRecordingClock(tClock& inner, tRecorder& rec) : FInner(inner), FRec(rec) {}
    void Sleep(uint32_t ms) override
    {
        FRec.Sleeps.push_back(ms);
        if (FRec.BeforeRead && !FRec.Exchanges.empty()) FRec.Exchanges.back().PauseMs += ms;
        QElapsedTimer timer;
        timer.start();
        FInner.Sleep(ms);
        FRec.LateMs += std::max(0.0, timer.nsecsElapsed() / 1e6 - ms);
    }
    int64_t NowMs() override { return FInner.NowMs(); }

private:
    tClock& FInner;
    tRecorder& FRec;
};

int64_t NowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class tRecordingFtdi : public tFtdi {
public:
    tRecordingFtdi(tFtdi& inner, tRecorder& rec) : FInner(inner), FRec(rec) {}

    FT_STATUS FT_Open(int index, FT_HANDLE* h) override
    {
        return Timed([&] { return FInner.FT_Open(index, h); });
    }
    FT_STATUS FT_Close(FT_HANDLE h) override
    {
        return Timed([&] { return FInner.FT_Close(h); });
    }
    FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t toRead, uint32_t* received) override
    {
        FRec.BeforeRead = false;
        const FT_STATUS status = FInner.FT_Read(handle, buffer, toRead, received);
        if (!FRec.Exchanges.empty()) FRec.Exchanges.back().ReplyBytes += int(*received);
        return status;
    }
    FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, uint32_t toWrite,
                       uint32_t* written) override
    {
        const FT_STATUS status = FInner.FT_Write(handle, buffer, toWrite, written);
        HoldOnTheWire(buffer, *written);
        FRec.CommandBytes += int(*written);
        if (std::memchr(buffer, '\n', *written)) {
            FRec.Exchanges.push_back({FRec.CommandBytes, 0, 0});
            FRec.CommandBytes = 0;
            FRec.BeforeRead = true;
        }
        return status;
    }
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baud) override
    {
        return Setup(FInner.FT_SetBaudRate(handle, baud));
    }
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t bits, uint8_t stop,
                                        uint8_t parity) override
    {
        return Setup(FInner.FT_SetDataCharacteristics(handle, bits, stop, parity));
    }
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t xon, uint8_t xoff) override
    {
        return Setup(FInner.FT_SetFlowControl(handle, flow, xon, xoff));
    }
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs) override
    {
        return Setup(FInner.FT_SetTimeouts(handle, readMs, writeMs));
    }

private:
    template <class F> FT_STATUS Timed(F call)
    {
        QElapsedTimer timer;
        timer.start();
        const FT_STATUS status = call();
        FRec.OpenCloseMs += timer.nsecsElapsed() / 1e6;
        return status;
    }
    FT_STATUS Setup(FT_STATUS status)
    {
        if (FRec.SetupStatuses.size() < 4) FRec.SetupStatuses.push_back(status);
        return status;
    }
    // The bytes queue on the wire, each after the one before; a line feed returns when the
    // line would have left a real port.
    void HoldOnTheWire(const void* buffer, uint32_t bytes)
    {
        FWireFree = std::max(NowNs(), FWireFree) + int64_t(bytes * MsPerChar * 1e6);
        if (!std::memchr(buffer, '\n', bytes)) return;
        const timespec at{time_t(FWireFree / 1000000000), long(FWireFree % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        FRec.LateMs += std::max<int64_t>(0, NowNs() - FWireFree) / 1e6;
    }
    tFtdi& FInner;
    tRecorder& FRec;
    int64_t FWireFree = 0;
};

std::unique_ptr<tFtdi> MakeBackend(const char* backend, const QString& path)
{
    if (std::strcmp(backend, "qt") == 0) return std::make_unique<tSerialFtdi>(path);
    return std::make_unique<tTermiosFtdi>(path);
}

// One simulated meter on a pseudo-terminal with the recording layers around the link.
struct tLine {
    tMeterSimProcess Sim;
    std::unique_ptr<tFtdi> Serial;
    tRecorder Rec;
    std::unique_ptr<tRecordingClock> Clock;
    std::unique_ptr<tRecordingFtdi> Ftdi;

    bool Start(const QString& metersim, const char* backend, const QStringList& arguments)
    {
        QString error;
        if (!Sim.Start(metersim, arguments, error)) {
            std::fprintf(stderr, "quirrel2-metersim: %s\n", qPrintable(error));
            return false;
        }
        Serial = MakeBackend(backend, Sim.Path);
        Clock = std::make_unique<tRecordingClock>(RealClock(), Rec);
        Ftdi = std::make_unique<tRecordingFtdi>(*Serial, Rec);
        return true;
    }
};

struct tRow {
    const char* Name;
    std::vector<double> Wall, Floor, LineFloor, OpenClose, Late;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Max(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

tRow Time(const char* name, tLine& line, int runs, const std::function<void()>& op)
{
    tRow row{name, {}, {}, {}, {}, {}};
    for (int i = 0; i < runs; ++i) {
        line.Rec.Clear();
        QElapsedTimer timer;
        timer.start();
        op();
        row.Wall.push_back(timer.nsecsElapsed() / 1e6);
        row.Floor.push_back(line.Rec.FloorMs());
        row.LineFloor.push_back(line.Rec.LineFloorMs());
        row.OpenClose.push_back(line.Rec.OpenCloseMs);
        row.Late.push_back(line.Rec.LateMs);
    }
    return row;
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readLine()).section(u' ', 0, 2);
}

// The memory window's walk: which banks hold readings, then each of those read out.
int ReadTenBanks(tMeter& meter)
{
    bool filled[BankCount] = {};
    for (uint32_t n = 0; n < BankCount; ++n)
        meter.MemoryHasReadings(filled[n], n);
    int total = 0;
    for (uint32_t n = 0; n < BankCount; ++n) {
        if (!filled[n]) continue;
        tStoredReadings readings;
        int32_t count = 0;
        meter.ReadMemory(readings, count, n);
        total += count;
    }
    return total;
}

bool RunLine(const QString& metersim, const char* backend, int runs)
{
    tLine c, spot;
    if (!c.Start(metersim, backend, {"--model", "502", "--memory", "101"}) ||
        !spot.Start(metersim, backend, {"--model", "508"}))
        return false;
    const QString loadBefore = LoadAverage();

    std::vector<tRow> rows;
    // What the machine adds to any pause: no operation can come closer to its floor.
    rows.push_back(Time("a 100 ms pause alone", c, runs, [&] { c.Clock->Sleep(100); }));
    rows.push_back(
        Time("connect 502 (identify, setup)", c, runs, [&] { tMeter m(*c.Ftdi, *c.Clock); }));
    tMeter meterC(*c.Ftdi, *c.Clock);
    tMeter meterSpot(*spot.Ftdi, *spot.Clock);
    if (meterC.Model != tModel::Orbitel7718C || meterSpot.Model != tModel::ZentaSpot2) {
        std::fprintf(stderr, "model not identified (%d, %d)\n", int(meterC.Model),
                     int(meterSpot.Model));
        return false;
    }
    bool ok = true;
    uint8_t unit = 0;
    int32_t count = 0;
    tStoredReadings readings;
    rows.push_back(Time("measure 502", c, runs, [&] { ok = meterC.Measure(unit) > 0 && ok; }));
    rows.push_back(
        Time("measure 508", spot, runs, [&] { ok = meterSpot.Measure(unit) > 0 && ok; }));
    rows.push_back(Time("set unit 502", c, runs, [&] { ok = meterC.SetUnit(UnitLux) && ok; }));
    rows.push_back(Time("set range 502", c, runs, [&] { ok = meterC.SetRange(2) && ok; }));
    rows.push_back(Time("identify 508", spot, runs, [&] { ok = meterSpot.Identify() == tModel::ZentaSpot2 && ok; }));
    rows.push_back(Time("read memory 502, 101 readings", c, runs, [&] {
        meterC.ReadMemory(readings, count, NoBank);
        ok = count == 101 && ok;
    }));
    rows.push_back(Time("read ten banks 508, 9 readings", spot, runs,
                        [&] { ok = ReadTenBanks(meterSpot) == 9 && ok; }));
    rows.push_back(
        Time("clear memory 502", c, runs, [&] { ok = meterC.ClearMemory(NoBank) && ok; }));
    rows.push_back(Time("clear ten banks 508", spot, runs, [&] {
        for (uint32_t n = 0; n < BankCount; ++n)
            ok = meterSpot.ClearMemory(n) && ok;
    }));
    if (!ok) {
        std::fprintf(stderr, "an operation failed (last memory count %d)\n", int(count));
        return false;
    }

    std::printf("Backend %s: meter link over a pseudo-terminal, 9600 baud 7E2 both ways, %d runs"
                " each (load average before %s, after %s)\n",
                std::strcmp(backend, "qt") == 0 ? "Qt Serial Port (tSerialFtdi)"
                                                : "termios (tTermiosFtdi)",
                runs, qPrintable(loadBefore), qPrintable(LoadAverage()));
    std::printf("%-31s %9s %9s %9s %7s %7s %9s %7s %7s %6s %7s %7s %7s\n", "operation", "median ms",
                "max ms", "floor ms", "med/fl", "max/fl", "line ms", "med/ln", "max/ln", "o+c ms",
                "late ms", "net/ln", "netmax");
    bool floorMet = true, lineMet = true;
    for (const tRow& r : rows) {
        const double median = Median(r.Wall), max = Max(r.Wall);
        const double floor = Median(r.Floor), line = Median(r.LineFloor);
        std::vector<double> net; // wall time without the machine's lateness in the pauses
        for (size_t i = 0; i < r.Wall.size(); ++i)
            net.push_back(r.Wall[i] - r.Late[i]);
        const bool operation = Max(r.OpenClose) > 0; // not the pause alone
        floorMet = floorMet && (!operation || (median / floor <= 1.03 && max / floor <= 1.10));
        lineMet = lineMet && (!operation || (median / line <= 1.03 && max / line <= 1.10));
        std::printf(
            "%-31s %9.1f %9.1f %9.1f %7.3f %7.3f %9.1f %7.3f %7.3f %6.2f %7.1f %7.3f %7.3f\n",
            r.Name, median, max, floor, median / floor, max / floor, line, median / line,
            max / line, Median(r.OpenClose), Median(r.Late), Median(net) / line, Max(net) / line);
    }
    std::printf("(target median at most 1.03, max at most 1.10: against the floor %s, against the"
                " line %s)\n",
                floorMet ? "met" : "MISSED", lineMet ? "met" : "MISSED");
    std::printf("(o+c: median time in open and close; late: median time the pauses and line holds"
                " ended later than asked; net/ln, netmax: median and largest wall time without "
                "that lateness,"
                " against the line)\n");
    std::printf("line setup statuses on the pseudo-terminal (baud, frame, flow, time-outs):");
    for (FT_STATUS s : c.Rec.SetupStatuses)
        std::printf(" %u", s);
    std::printf("\n\n");
    std::fflush(stdout);
    return true;
}

// The per-byte cost of Transact itself, without any line: the simulated converter answers
// at once and the virtual clock does not wait.
void TransactBytes(benchmark::State& state, const char* command)
{
    tVirtualClock clock;
    tSimFtdi ftdi(502, clock);
    ftdi.Meter().FillBank(0, 101);
    tMeter meter(ftdi, clock);
    meter.OpenChannel();
    QString reply;
    int64_t bytes = 0;
    for (auto _ : state) {
        meter.Transact(QString::fromLatin1(command), reply, 0);
        bytes += qstrlen(command) + 1 + reply.size();
        clock.Pauses.clear();
    }
    meter.CloseChannel();
    state.SetBytesProcessed(bytes);
    // Time per byte moved (command and reply together).
    state.counters["per_byte"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
    state.counters["bytes/exchange"] = double(bytes) / double(state.iterations());
}
BENCHMARK_CAPTURE(TransactBytes, measure, "MEASURE:PHOT?");
BENCHMARK_CAPTURE(TransactBytes, memory_dump_101, "mem:dat?");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the real clock lets window events run through it
    bool line = true, transact = true;
    int runs = 20;
    const char* backend = "both";
    QString metersim = QStringLiteral(QUIRREL2_METERSIM);
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--no-line") == 0)
            line = false;
        else if (std::strcmp(argv[i], "--no-transact") == 0)
            transact = false;
        else if (std::strcmp(argv[i], "--runs") == 0 && hasValue)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--backend") == 0 && hasValue)
            backend = argv[++i];
        else if (std::strcmp(argv[i], "--metersim") == 0 && hasValue)
            metersim = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    bool ran = true;
    if (line) {
        const bool both = std::strcmp(backend, "both") == 0;
        if (both || std::strcmp(backend, "qt") == 0) ran = RunLine(metersim, "qt", runs) && ran;
        if (both || std::strcmp(backend, "termios") == 0)
            ran = RunLine(metersim, "termios", runs) && ran;
    }
    if (transact) {
        benchmark::Initialize(&restCount, rest.data());
        if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return ran ? 0 : 1;
}
