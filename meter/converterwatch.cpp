/*
 * Keeps the last converter list and emits Changed() when a look finds it different; Watch() starts
 * or stops the timer that calls Look().
 */
#include "meter/converterwatch.h"

#include <QTimer>

tConverterWatch::tConverterWatch(QObject* parent)
    : tConverterWatch(ListConverters, DeviceChangeMark, parent)
{
}

tConverterWatch::tConverterWatch(tConverterLister lister, tMark mark, QObject* parent)
    : QObject(parent), FLister(std::move(lister)), FMark(std::move(mark)), FTimer(new QTimer(this))
{
    connect(FTimer, &QTimer::timeout, this, &tConverterWatch::Look);
}

tConverterWatch::~tConverterWatch() = default;

void tConverterWatch::Watch(int periodMs)
{
    if (periodMs <= 0) {
        FTimer->stop();
        return;
    }
    FTimer->start(periodMs);
}

void tConverterWatch::Look()
{
    // The mark is taken before the listing, so that a device that comes meanwhile changes it.
    const QByteArray mark = FMark ? FMark() : QByteArray();
    // An empty mark never skips, so without a usable mark every look lists.
    if (FListed && !mark.isEmpty() && mark == FLastMark) return;
    std::vector<tConverterInfo> now = FLister ? FLister() : std::vector<tConverterInfo>();
    FLastMark = mark;
    const bool first = !FListed;
    FListed = true;
    // The first look always emits Changed(), even when nothing is plugged in.
    if (!first && now == FConverters) return;
    FConverters = std::move(now);
    emit Changed();
}
