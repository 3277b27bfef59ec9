// The main window's layout: the design size is the smallest, a larger window gives its room
// to the table, the chart and the figures, and the controls the user works with do not move
// while measuring.
#include "measurerig.h"

#include <QLayout>
#include <QtTest>

namespace {

QRect InWindow(const tMeasureRig& rig, const char* name)
{
    const QWidget* w = rig.Find<QWidget>(name);
    return QRect(w->mapTo(rig.Form.get(), QPoint(0, 0)), w->size());
}

void Resize(tMeasureRig& rig, const QSize& size)
{
    rig.Form->resize(size);
    rig.Form->layout()->activate();
    QCoreApplication::processEvents();
}

} // namespace

class TestMainLayout : public QObject {
    Q_OBJECT
private slots:
    void largerWindowGivesRoomToTheReadings()
    {
        tMeasureRig rig;
        QCOMPARE(rig.Form->minimumSize(), QSize(763, 564));
        Resize(rig, rig.Form->minimumSize());
        // The design's places at the design size.
        QCOMPARE(InWindow(rig, "mBtn"), QRect(23, 176, 177, 33));
        QCOMPARE(InWindow(rig, "MemBtn"), QRect(224 + 312, 120, 177, 33));
        QCOMPARE(InWindow(rig, "DelListBtn"), QRect(224 + 312, 312, 177, 33));
        QCOMPARE(InWindow(rig, "ValTable").height(), 377);
        const QRect bar = InWindow(rig, "Panel1");
        QCOMPARE(bar, QRect(0, 564 - 74, 763, 74));
        const QRect status = InWindow(rig, "StatusLine");
        QVERIFY(status.bottom() < bar.top());
        QVERIFY(InWindow(rig, "StatsPanel").bottom() < status.top());

        Resize(rig, QSize(1200, 860));
        QCOMPARE(InWindow(rig, "mBtn"), QRect(23, 176, 177, 33));
        QCOMPARE(InWindow(rig, "ValTable").height(), 377 + 860 - 564);
        QCOMPARE(InWindow(rig, "Panel1"), QRect(0, 860 - 74, 1200, 74));
        QVERIFY(InWindow(rig, "StatsPanel").width() > 1000);
        rig.Find<TRadioGroup>("RadioGroup1")->SetItemIndex(1); // "Grafik"
        QCOMPARE(InWindow(rig, "Chart").height(), 313 + 860 - 564);
        QVERIFY(InWindow(rig, "Chart").width() > 900);
    }

    // Readings, a pace note and a lost meter while measuring continuously leave every
    // control where it was.
    void nothingMovesWhileMeasuring()
    {
        tMeasureRig rig;
        Resize(rig, QSize(900, 640));
        const char* const controls[] = {"mBtn",      "cbtn",        "setupBtn",   "MemBtn",
                                        "DelMemBtn", "SaveListBtn", "DelListBtn", "ValTable"};
        QList<QRect> before;
        for (const char* name : controls)
            before << InWindow(rig, name);
        rig.MeasureSlowerThanAsked();
        rig.Ftdi.OpenStatus = FT_DEVICE_NOT_FOUND;
        rig.Tick();
        QCoreApplication::processEvents();
        QVERIFY(!rig.Find<QLabel>("PaceLabel")->text().isEmpty());
        for (int i = 0; i < int(std::size(controls)); ++i)
            QCOMPARE(InWindow(rig, controls[i]), before[i]);
    }
};

QTEST_MAIN(TestMainLayout)
#include "test_mainlayout.moc"
