// tConverterWatch: the FTDI converters present, kept up to date while the program runs, so
// that the window's chooser follows a converter plugged in or pulled out. It looks at the
// device folders' change mark every period and lists the converters only when the mark has
// changed (or cannot be had): listing takes milliseconds, the mark microseconds.
#pragma once

#include "meter/converters.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <vector>

class QTimer;

class tConverterWatch : public QObject {
    Q_OBJECT
public:
    using tMark = std::function<QByteArray()>;
    // The system's converters and device mark.
    explicit tConverterWatch(QObject* parent = nullptr);
    // A lister and a mark of the test's own; without a mark every look lists.
    tConverterWatch(tConverterLister lister, tMark mark, QObject* parent = nullptr);
    ~tConverterWatch() override;

    // Looks every periodMs from now on (0: no more).
    void Watch(int periodMs);
    // Looks now: Changed() follows when the list is not the one before.
    void Look();
    const std::vector<tConverterInfo>& Converters() const { return FConverters; }

signals:
    void Changed();

private:
    tConverterLister FLister;
    tMark FMark;
    QByteArray FLastMark;
    bool FListed = false;
    std::vector<tConverterInfo> FConverters;
    QTimer* FTimer = nullptr;
};
