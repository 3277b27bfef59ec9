#include "cli/mark.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

int gMarks[2] = {-1, -1};

int64_t MonotonicMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Safe in a signal handler: clock_gettime and write are, and one write of 8 bytes into a
// pipe is never split. A full pipe (thousands of marks not taken) drops the mark.
void Post()
{
    const int saved = errno;
    const int64_t stamp = MonotonicMs();
    [[maybe_unused]] const ssize_t n = write(gMarks[1], &stamp, sizeof stamp);
    errno = saved;
}

void OnSignal(int)
{
    Post();
}

bool Watchable(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(fd);
}

void WatchLines(int fd)
{
    char buffer[256];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return; // the input ended; the signal still marks
        if (n < 0) {
            if (errno == EINTR) continue;
            // A terminal read from the background fails (SIGTTIN is ignored, so the run is
            // not stopped); it works again once the run is back in the foreground.
            if (errno == EIO) {
                const timespec pause{0, 500 * 1000000L};
                nanosleep(&pause, nullptr);
                continue;
            }
            return;
        }
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') Post();
    }
}

} // namespace

void tLiveMarks::Install(int inputFd)
{
    if (gMarks[0] >= 0) return;
    if (pipe2(gMarks, O_CLOEXEC | O_NONBLOCK) != 0) {
        gMarks[0] = gMarks[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls let the reading in progress go on undisturbed.
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    if (Watchable(inputFd)) {
        signal(SIGTTIN, SIG_IGN);
        // Detached: it blocks on the input until the program ends, and touches nothing but
        // the pipe, which stays open to the end.
        std::thread(WatchLines, inputFd).detach();
    }
}

std::vector<int64_t> tLiveMarks::Take(int64_t nowMs)
{
    std::vector<int64_t> marks;
    if (gMarks[0] < 0) return marks;
    const int64_t monotonicNow = MonotonicMs();
    int64_t stamp;
    while (read(gMarks[0], &stamp, sizeof stamp) == ssize_t(sizeof stamp))
        marks.push_back(nowMs - (monotonicNow - stamp));
    // The signal and the input's thread may post close together in either order.
    std::sort(marks.begin(), marks.end());
    return marks;
}

int tLiveMarks::Fd() const
{
    return gMarks[0];
}
