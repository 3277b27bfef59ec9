// tMeterWorker: runs meter work off the window's thread, one job at a time, and hands the end
// of each job back to the thread that gave it. The meter link's calls stay synchronous on the
// worker, with their pauses; the window's thread never waits for them.
#pragma once

#include <QObject>
#include <functional>

class QThread;

class tMeterWorker : public QObject {
    Q_OBJECT
public:
    // Thread: a thread of its own. Inline: the work runs at once on the caller's thread, for
    // tests that step through operations on the virtual clock.
    enum class tMode { Thread, Inline };
    explicit tMeterWorker(tMode mode, QObject* parent = nullptr);
    // Waits for a job that is running.
    ~tMeterWorker() override;

    tMode Mode() const { return FMode; }

    // work runs on the worker; done afterwards on this object's thread.
    void Run(std::function<void()> work, std::function<void()> done);
    // From inside work: f runs on this object's thread, before the job's done.
    void Post(std::function<void()> f);

private:
    tMode FMode;
    QThread* FThread = nullptr;
    QObject* FOnThread = nullptr; // lives on FThread; jobs are queued to it
};
