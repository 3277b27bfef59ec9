// quirrel2-metersim: simulated photometers on pseudo-terminals, so that the serial
// backend can be tried and measured without a meter. It prints the device path to open,
// answers each command line and paces both directions as a 9600 baud 7E2 line would: a
// command counts as received when its last character has had its time on the wire, and
// the reply leaves one character time after another.
//
//   quirrel2-metersim [--model 502|503|504|508]... [--memory N] [--seed S] [--babble text|nul]
//
// --model more than once: one meter per --model, each on its own pseudo-terminal and paced
// on its own, the n-th with seed S+n-1. It then prints one line per meter, "number model
// path" (numbers from 1); with one meter just the path.
// --babble: a faulty meter that answers every command with bytes that never end their line.
//
// A line "lamps off" on standard input switches the simulated room's lamps off (only its
// daylight is left, a quarter of the level), "lamps on" on again: a survey's daylight pass.
// "mains off" cuts the building's supply: the reading drops to 0 and the emergency luminaires
// come up over some 3 s to about 3 lx, until "mains on": a switch-over test. A command goes
// to every meter, or with a meter's number first ("2 lamps off") to that one only.
//
// Runs until it is killed or its standard input is closed.
#include "meter/simmeter.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// One character on the wire: start bit, 7 data bits, parity, 2 stop bits.
constexpr int64_t BitsPerChar = 11;
constexpr int64_t Baud = 9600;
constexpr int64_t CharNs = BitsPerChar * 1000000000 / Baud;

int64_t NowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void SetRaw(int fd)
{
    termios t;
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
}

// One reply on its way out: its characters leave at absolute deadlines counted from Start,
// so that a late wake-up never adds up over a long memory dump.
struct tOutgoing {
    QByteArray Bytes;
    int64_t Start = 0;
    qsizetype Sent = 0;
    int64_t NextDue() const { return Start + (int64_t(Sent) + 1) * CharNs; }
};

// One simulated meter on its own pseudo-terminal with its own line: a long reply on one
// never holds another.
struct tPort {
    explicit tPort(int model, uint32_t seed) : Meter(model, seed) {}
    ~tPort()
    {
        if (Master >= 0) close(Master);
        if (Slave >= 0) close(Slave);
    }

    tSimMeter Meter;
    int Master = -1;
    int Slave = -1;
    QByteArray Path;
    QByteArray Line;               // the command coming in, up to its LF
    std::deque<tOutgoing> Replies; // back to back on the line
    int64_t LineFree = 0;          // when the last queued reply has left the wire
    int64_t Received = 0;          // when the last character written to us has come in
};

bool Open(tPort& port)
{
    port.Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (port.Master < 0 || grantpt(port.Master) != 0 || unlockpt(port.Master) != 0) {
        std::fprintf(stderr, "quirrel2-metersim: no pseudo-terminal: %s\n", std::strerror(errno));
        return false;
    }
    const char* path = ptsname(port.Master);
    // Our own hold on the device: the terminal stays when the program closes it between
    // operations, and its settings stay raw.
    port.Slave = path ? open(path, O_RDWR | O_NOCTTY) : -1;
    if (port.Slave < 0) {
        std::fprintf(stderr, "quirrel2-metersim: cannot open %s: %s\n", path ? path : "?",
                     std::strerror(errno));
        return false;
    }
    port.Path = path;
    SetRaw(port.Slave);
    fcntl(port.Master, F_SETFL, fcntl(port.Master, F_GETFL) | O_NONBLOCK);
    return true;
}

// Takes what the program wrote; every complete command line gets its reply queued.
void Receive(tPort& port, bool babbling, char babble)
{
    char buf[4096];
    const ssize_t n = read(port.Master, buf, sizeof buf);
    if (n <= 0) return;
    const int64_t arrived = NowNs();
    for (ssize_t i = 0; i < n; ++i) {
        // A pseudo-terminal hands the bytes over at once; a line takes its time for each.
        port.Received = (arrived > port.Received ? arrived : port.Received) + CharNs;
        if (buf[i] == '\n') {
            // A babbling meter sends far more than any exchange waits for (20,000
            // characters are some 23 s of line time).
            tOutgoing reply;
            reply.Bytes = babbling ? QByteArray(20000, babble) : port.Meter.Answer(port.Line);
            port.Line.clear();
            reply.Start = port.Received > port.LineFree ? port.Received : port.LineFree;
            port.LineFree = reply.Start + int64_t(reply.Bytes.size()) * CharNs;
            if (!reply.Bytes.isEmpty()) port.Replies.push_back(reply);
        } else if (buf[i] != '\r' && port.Line.size() < 4096) {
            port.Line.append(buf[i]);
        }
    }
}

// Writes every character whose time has come.
void Send(tPort& port, int64_t now)
{
    while (!port.Replies.empty() && port.Replies.front().NextDue() <= now) {
        tOutgoing& reply = port.Replies.front();
        // Nobody reading and the queue full: the byte is lost, as on a real line.
        const bool broken = write(port.Master, reply.Bytes.constData() + reply.Sent, 1) < 0 &&
                            errno != EAGAIN;
        ++reply.Sent;
        if (broken || reply.Sent >= reply.Bytes.size()) port.Replies.pop_front();
    }
}

// "lamps off", or "2 lamps off" for the second meter only. Returns what is wrong with the
// command, or nothing.
const char* Command(std::vector<std::unique_ptr<tPort>>& ports, QByteArray command)
{
    size_t first = 0;
    size_t last = ports.size();
    const qsizetype space = command.indexOf(' ');
    if (space > 0) {
        bool isNumber = false;
        const int number = command.left(space).toInt(&isNumber);
        if (isNumber) {
            if (number < 1 || size_t(number) > ports.size()) return "no such meter";
            first = size_t(number) - 1;
            last = first + 1;
            command = command.mid(space + 1).trimmed();
        }
    }
    void (tSimMeter::*set)(bool) = nullptr;
    bool on = false;
    if (command == "lamps off" || command == "lamps on") {
        set = &tSimMeter::SetLampsOn;
        on = command == "lamps on";
    } else if (command == "mains off" || command == "mains on") {
        set = &tSimMeter::SetMainsOn;
        on = command == "mains on";
    } else {
        return "unknown command";
    }
    for (size_t i = first; i < last; ++i)
        (ports[i]->Meter.*set)(on);
    return nullptr;
}

bool WatchStdin()
{
    // Stop with the parent's pipe or terminal; /dev/null or a file would end at once.
    struct stat st;
    if (fstat(STDIN_FILENO, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(STDIN_FILENO);
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: quirrel2-metersim [--model %s]... [--memory N] [--seed S] "
                 "[--babble text|nul]\n",
                 qPrintable(IdCodeList()));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> models;
    int memory = -1;
    unsigned long seed = 1;
    bool babbling = false;
    char babble = 'x';
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(a, "--model") == 0 && value) {
            const int model = std::atoi(value);
            if (!ModelOfIdCode(model)) {
                Usage();
                return 2;
            }
            models.push_back(model);
        } else if (std::strcmp(a, "--memory") == 0 && value) {
            memory = std::atoi(value);
        } else if (std::strcmp(a, "--babble") == 0 && value &&
                   (std::strcmp(value, "text") == 0 || std::strcmp(value, "nul") == 0)) {
            babble = std::strcmp(value, "nul") == 0 ? '\0' : 'x';
            babbling = true;
        } else if (std::strcmp(a, "--seed") == 0 && value) {
            seed = std::strtoul(value, nullptr, 10);
        } else {
            Usage();
            return 2;
        }
        ++i;
    }
    if (models.empty()) models.push_back(ModelTraits(tModel::Orbitel7718C)->IdCode);

    std::vector<std::unique_ptr<tPort>> ports;
    for (size_t i = 0; i < models.size(); ++i) {
        // Each its own seed, so that two meters side by side do not read in step.
        ports.push_back(std::make_unique<tPort>(models[i], static_cast<uint32_t>(seed + i)));
        tPort& port = *ports.back();
        if (memory >= 0) port.Meter.FillBank(0, memory);
        if (!Open(port)) return 1;
    }
    signal(SIGPIPE, SIG_IGN);

    if (ports.size() == 1) {
        std::printf("%s\n", ports[0]->Path.constData());
    } else {
        for (size_t i = 0; i < ports.size(); ++i)
            std::printf("%zu %d %s\n", i + 1, ports[i]->Meter.Model(), ports[i]->Path.constData());
    }
    std::fflush(stdout);

    const bool watchStdin = WatchStdin();
    QByteArray console; // what came on standard input, up to its next line end
    std::vector<pollfd> fds(ports.size() + 1);
    for (;;) {
        int64_t wake = -1; // the next character due on any line
        for (size_t i = 0; i < ports.size(); ++i) {
            fds[i] = {ports[i]->Master, POLLIN, 0};
            if (!ports[i]->Replies.empty()) {
                const int64_t due = ports[i]->Replies.front().NextDue();
                if (wake < 0 || due < wake) wake = due;
            }
        }
        fds[ports.size()] = {STDIN_FILENO, POLLIN, 0};
        timespec timeout{0, 0};
        if (wake >= 0) {
            const int64_t left = wake - NowNs();
            if (left > 0) timeout = timespec{time_t(left / 1000000000), long(left % 1000000000)};
        }
        const nfds_t count = ports.size() + (watchStdin ? 1 : 0);
        if (ppoll(fds.data(), count, wake >= 0 ? &timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (watchStdin && (fds[ports.size()].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[4096];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) return 0;
            console.append(buf, n);
            for (qsizetype end; (end = console.indexOf('\n')) >= 0; console.remove(0, end + 1)) {
                const QByteArray command = console.left(end).trimmed();
                const char* wrong = command.isEmpty() ? nullptr : Command(ports, command);
                if (wrong)
                    std::fprintf(stderr, "quirrel2-metersim: %s: %s\n", wrong, command.constData());
            }
            if (console.size() > 4096) console.clear();
        }
        for (size_t i = 0; i < ports.size(); ++i)
            if (fds[i].revents & POLLIN) Receive(*ports[i], babbling, babble);
        const int64_t now = NowNs();
        for (auto& port : ports)
            Send(*port, now);
    }
}
