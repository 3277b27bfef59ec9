// Where the lines go: standard output or a file opened for appending. Each line is handed to
// the system in one write, so a reader (or a kill) never sees half a line.
#pragma once

#include <QByteArray>
#include <QString>

class tLineSink {
public:
    virtual ~tLineSink() = default;
    virtual bool Write(const QByteArray& line) = 0;
    // True when the sink held nothing before this run: a CSV header goes only there.
    virtual bool Fresh() const = 0;
};

// A descriptor; for a file, each line is also synced to the disk before the next reading,
// so a power cut loses at most the reading in progress.
class tFdSink : public tLineSink {
public:
    tFdSink() = default; // standard output
    ~tFdSink() override;
    tFdSink(const tFdSink&) = delete;
    tFdSink& operator=(const tFdSink&) = delete;

    // Opens (creates) a file for appending; false with a reason.
    bool OpenFile(const QString& path, QString& error);

    bool Write(const QByteArray& line) override;
    bool Fresh() const override { return FFresh; }

private:
    int FFd = 1;
    bool FOwned = false, FSync = false, FFresh = true;
};
