// Signal to event: the handler only writes a byte into a pipe, which the event loop
// reads, because nothing else is safe inside a signal handler.
#include "app/sigclose.h"

#include "ui/mainform.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(gPipe[1], &byte, 1);
}

} // namespace

void CatchTerminationSignals()
{
    if (gPipe[0] >= 0) return;
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return; // the default handling stays
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void OnTerminationSignal(QObject* context, std::function<void()> end)
{
    if (gPipe[0] < 0) return;
    // A byte already in the pipe makes the notifier fire as soon as the event loop runs.
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [end = std::move(end)] {
        char bytes[16];
        while (read(gPipe[0], bytes, sizeof bytes) > 0) {
        }
        end();
    });
}

namespace {
bool gEnded = false;
} // namespace

bool EndedByTerminationSignal()
{
    return gEnded;
}

void EndOnTerminationSignal(TForm1* window)
{
    OnTerminationSignal(window, [window] {
        gEnded = true;
        window->EndForTermination();
        QCoreApplication::exit(0);
    });
}
