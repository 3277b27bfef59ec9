/*
 * Builds the self-checking journal lines and runs the syncing thread. The owner's calls and the
 * thread share tState under one mutex: Watch swaps the held duplicate handle, Request raises
 * Pending, and the destructor raises Stop, joins the thread, then closes the held handle.
 */
#include "common/journalline.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

QByteArray CheckedLine(QByteArray body)
{
    const quint16 check = qChecksum(QByteArrayView(body));
    body += ';';
    // A check of 0x3a is written as "003a", so the check always has the four digits CheckedBodyEnd
    // reads.
    body += QByteArray::number(check, 16).rightJustified(4, '0');
    body += '\n';
    return body;
}

struct tBackgroundSync::tState {
    std::mutex Mutex;
    std::condition_variable Wake;
    int Fd = -1;
    bool Pending = false;
    bool Stop = false;
    std::thread Thread;

    void Loop()
    {
        std::unique_lock<std::mutex> hold(Mutex);
        for (;;) {
            Wake.wait(hold, [this] { return Stop || Pending; });
            if (Stop) return;
            // Pending is cleared before the sync, so a Request made during it brings one more
            // sync. The handle is duplicated under the lock because Watch may close Fd once the
            // lock is released.
            Pending = false;
            const int fd = Fd >= 0 ? ::dup(Fd) : -1;
            hold.unlock();
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
            hold.lock();
        }
    }
};

tBackgroundSync::tBackgroundSync() : F(std::make_unique<tState>())
{
    F->Thread = std::thread([state = F.get()] { state->Loop(); });
}

tBackgroundSync::~tBackgroundSync()
{
    {
        std::lock_guard<std::mutex> hold(F->Mutex);
        F->Stop = true;
    }
    F->Wake.notify_one();
    F->Thread.join();
    if (F->Fd >= 0) ::close(F->Fd);
}

void tBackgroundSync::Watch(int fd)
{
    std::lock_guard<std::mutex> hold(F->Mutex);
    if (F->Fd >= 0) ::close(F->Fd);
    F->Fd = fd >= 0 ? ::dup(fd) : -1;
    F->Pending = false;
}

void tBackgroundSync::Request()
{
    {
        std::lock_guard<std::mutex> hold(F->Mutex);
        F->Pending = true;
    }
    F->Wake.notify_one();
}
