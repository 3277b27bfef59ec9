/*
 * Runs each job either at once on the caller's thread (Inline) or on one thread of its own, and
 * hands its end back to this object's thread through Qt's queued calls. Jobs queued to the
 * receiver on that thread run one after another, and the destructor quits and joins the thread
 * before deleting the receiver and the thread.
 */
#include "measuring/meterworker.h"

#include <QThread>

tMeterWorker::tMeterWorker(tMode mode, QObject* parent) : QObject(parent), FMode(mode)
{
    if (FMode != tMode::Thread) return;
    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("meter"));
    FOnThread = new QObject;
    FOnThread->moveToThread(FThread);
    FThread->start();
}

tMeterWorker::~tMeterWorker()
{
    if (!FThread) return;
    FThread->quit();
    FThread->wait();
    delete FOnThread;
    delete FThread;
}

void tMeterWorker::Run(std::function<void()> work, std::function<void()> done)
{
    if (FMode == tMode::Inline) {
        work();
        done();
        return;
    }
    QMetaObject::invokeMethod(
        FOnThread,
        [this, work = std::move(work), done = std::move(done)]() mutable {
            work();
            // Queued behind every Post() of the work, so the window sees them first.
            QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void tMeterWorker::Post(std::function<void()> f)
{
    // Inline: f runs at once, still inside work, so it also comes before done.
    if (FMode == tMode::Inline) f();
    else QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}
