#include "cli/stop.h"

#include <QElapsedTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

std::atomic<bool> gStop{false};
int gPipe[2] = {-1, -1};

void OnSignal(int)
{
    gStop = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(gPipe[1], &byte, 1);
}

} // namespace

void tSignalStopper::Install()
{
    if (gPipe[0] >= 0) return;
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return; // the default handling stays
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls let the reading in progress finish its exchange undisturbed.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool tSignalStopper::Requested() const
{
    return gStop;
}

bool tSignalStopper::Wait(int64_t ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (gStop) return false;
        const int64_t left = ms - timer.elapsed();
        if (left <= 0) return true;
        pollfd p{gPipe[0], POLLIN, 0};
        // Without the pipe (pipe2 failed) poll on -1 just sleeps; the flag is still seen.
        if (poll(&p, 1, int(left > 60000 ? 60000 : left)) < 0 && errno != EINTR) return !gStop;
    }
}
