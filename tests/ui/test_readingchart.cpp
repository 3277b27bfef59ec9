// The reading chart in the main window: zooming and panning by mouse and keys and back to
// every reading, readings that come while zoomed, the x axis choice, the reading under the
// mouse, and the picture copied and saved.
#include "common/clock.h"
#include "measurerig.h"
#include "measuring/readings.h"
#include "meter/meter.h"
#include "ui/readingchart.h"
#include "ui/widgets.h"

#include <QClipboard>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QtTest>

namespace {

TRadioGroup* Group(const tMeasureRig& rig, const char* name)
{
    return rig.Find<TRadioGroup>(name);
}

// Readings 10, 20, 30... lx, then the chart page shown and laid out.
TReadingChart* ChartWith(tMeasureRig& rig, int readings)
{
    for (int i = 1; i <= readings; ++i)
        rig.Measure({QByteArray::number(i * 10) + " E0 LX"});
    tFormRig::Pick(Group(rig, "RadioGroup1"), 1);
    QApplication::processEvents();
    auto* chart = rig.Find<TReadingChart>("Chart");
    chart->ResetView(); // drawn once more for the laid out plot area
    return chart;
}

// The plot area on the viewport (the chart fills the view).
QRectF Plot(TReadingChart* chart)
{
    return chart->chart()->plotArea();
}

void Wheel(TReadingChart* chart, const QPointF& at, int delta,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(at, chart->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart->viewport(), &event);
}

void Mouse(TReadingChart* chart, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           const QPointF& at)
{
    QMouseEvent event(type, at, chart->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(chart->viewport(), &event);
}

// A press, a move in steps, and the release.
void Drag(TReadingChart* chart, Qt::MouseButton button, const QPointF& from, const QPointF& to)
{
    Mouse(chart, QEvent::MouseButtonPress, button, button, from);
    for (int step = 1; step <= 4; ++step)
        Mouse(chart, QEvent::MouseMove, Qt::NoButton, button, from + (to - from) * step / 4);
    Mouse(chart, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
}

void Key(TReadingChart* chart, int key)
{
    QTest::keyClick(chart, Qt::Key(key));
}

bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// A chart of its own, shown and laid out, following the readings of meters side by side.
struct tMetersRig {
    tVirtualClock Clock;
    tReadings Readings{Clock};
    TReadingChart Chart;
    tMetersRig()
    {
        Chart.resize(800, 500);
        Chart.Follow(Readings);
        Chart.show();
        QApplication::processEvents();
    }
    // Half a second after the one before.
    void Add(int meter, float value,
             tReadingSource source = tReadingSource::Single)
    {
        Clock.Advance(500);
        Readings.Add(value, UnitLux, source, 1.0f, uint8_t(meter));
    }
    // Drawn once more for the laid out plot area (and legend).
    void Lay()
    {
        QApplication::processEvents();
        Chart.ResetView();
    }
    // The names the legend shows, in its order, once laid out.
    QStringList Legend() const
    {
        QApplication::processEvents();
        QStringList names;
        for (QLegendMarker* marker : Chart.chart()->legend()->markers())
            if (marker->isVisible()) names << marker->label();
        return names;
    }
};

// Where a point of a series stands on the chart's viewport.
QPointF OnViewport(TReadingChart& chart, const QPointF& point)
{
    return chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->mapToPosition(point)));
}

} // namespace

class TestReadingChart : public QObject {
    Q_OBJECT
private slots:
    // The chart follows the list by itself: a hidden chart only feeds continuous readings
    // in, and draws them when it is shown; any other change is drawn at once.
    void followsTheListWhileHidden()
    {
        tMeasureRig rig;
        auto* chart = rig.Find<TReadingChart>("Chart");
        QVERIFY(!chart->isVisible()); // the table is shown
        rig.Measure({"10 E0 LX"});
        QCOMPARE(rig.Series()->count(), 1); // a single reading is drawn at once

        rig.Replies = {Phot("20 E0 LX"), Phot("30 E0 LX")};
        rig.Session->SetTimerPeriod(0);
        rig.Session->StartContinuous();
        rig.Tick();
        rig.Session->StopContinuous();
        QCOMPARE(rig.List().Count(), 3);
        QCOMPARE(rig.Series()->count(), 1);
        QCOMPARE(chart->Feed().Count(), 3); // fed, not drawn

        tFormRig::Pick(Group(rig, "RadioGroup1"), 1);
        QVERIFY(chart->isVisible());
        QCOMPARE(rig.Series()->count(), 3);

        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Press("DelChartBtn");
        QCOMPARE(rig.Series()->count(), 0);
    }

    // Each gesture zooms or moves the part shown as it should; each way back shows every
    // reading with the chosen scaling again.
    void zoomAndReset_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("reset");
        QTest::newRow("wheel, double click") << "wheel" << "double click";
        QTest::newRow("shift wheel, Home") << "shift wheel" << "Home";
        QTest::newRow("rectangle, Home") << "rectangle" << "Home";
        QTest::newRow("right drag, menu") << "right drag" << "menu";
        QTest::newRow("arrow key, double click") << "arrow key" << "double click";
        QTest::newRow("plus key, Home") << "plus key" << "Home";
    }
    void zoomAndReset()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, reset);
        tMeasureRig rig;
        tFormRig::Pick(Group(rig, "ScaleGrp"), 1);
        TReadingChart* chart = ChartWith(rig, 41);
        // Numbered as in the table: the first reading is 1.
        const tChartView all = chart->Shown();
        QCOMPARE(all.X0, 1.0);
        QCOMPARE(all.X1, 41.0);
        const QRectF plot = Plot(chart);
        const double perPixel = 40 / plot.width();

        const QPointF at(plot.left() + plot.width() / 4, plot.center().y());
        if (gesture == "wheel") {
            // The readings' axis alone: the values stay in view.
            Wheel(chart, at, 120);
            const tChartView v = chart->Shown();
            QVERIFY(Near(v.X1 - v.X0, 40 * 0.8, 1e-9));
            QVERIFY(Near(v.X0, 11 - 10 * 0.8, 2 * perPixel)); // around the mouse
            QCOMPARE(v.Y0, all.Y0);
            QCOMPARE(v.Y1, all.Y1);
        } else if (gesture == "shift wheel") {
            Wheel(chart, at, 120, Qt::ShiftModifier);
            const tChartView v = chart->Shown();
            QVERIFY(Near(v.Y1 - v.Y0, (all.Y1 - all.Y0) * 0.8, 1e-9));
            QCOMPARE(v.X0, all.X0);
            QCOMPARE(v.X1, all.X1);
        } else if (gesture == "rectangle") {
            Drag(chart, Qt::LeftButton, QPointF(plot.left() + plot.width() / 4, plot.top() + 10),
                 QPointF(plot.left() + plot.width() / 2, plot.bottom() - 10));
            const tChartView v = chart->Shown();
            QVERIFY2(Near(v.X0, 11, 2 * perPixel), qPrintable(QString::number(v.X0)));
            QVERIFY2(Near(v.X1, 21, 2 * perPixel), qPrintable(QString::number(v.X1)));
            QVERIFY(v.Y1 < all.Y1 && v.Y0 > all.Y0);
        } else if (gesture == "right drag") {
            Drag(chart, Qt::RightButton, plot.center(), plot.center() - QPointF(100, 0));
            const tChartView v = chart->Shown();
            QVERIFY(Near(v.X0, 1 + 100 * perPixel, 1e-6));
            QVERIFY(Near(v.X1 - v.X0, 40, 1e-9));
            QCOMPARE(v.Y0, all.Y0);
        } else if (gesture == "arrow key") {
            Key(chart, Qt::Key_Right);
            Key(chart, Qt::Key_Up);
            const tChartView v = chart->Shown();
            QVERIFY(Near(v.X0, 5, 1e-9));
            QVERIFY(Near(v.Y0 - all.Y0, (all.Y1 - all.Y0) / 10, 1e-9));
        } else {
            Key(chart, Qt::Key_Plus);
            QVERIFY(Near(chart->Shown().X1 - chart->Shown().X0, 40 * 0.8, 1e-9));
            QCOMPARE(chart->Shown().Y1, all.Y1);
        }
        QVERIFY(chart->Zoomed());
        QCOMPARE(chart->XAxis()->min(), chart->Shown().X0);
        QCOMPARE(chart->XAxis()->max(), chart->Shown().X1);

        if (reset == "double click") {
            Mouse(chart, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
        } else if (reset == "Home") {
            Key(chart, Qt::Key_Home);
        } else {
            QVERIFY(chart->ResetAction()->isEnabled());
            chart->ResetAction()->trigger();
        }
        QVERIFY(!chart->Zoomed());
        QCOMPARE(chart->XAxis()->min(), 1.0);
        QCOMPARE(chart->XAxis()->max(), 41.0);
        const tAxisRange values = ChartValueRange(1, 10, 410);
        QCOMPARE(chart->ValueAxis()->min(), values.Min);
        QCOMPARE(chart->ValueAxis()->max(), values.Max);
    }

    // New readings leave a zoomed part where it is, and come into it where they fall into
    // it; back to every reading, the chart follows them again.
    void readingsWhileZoomed()
    {
        tMeasureRig rig;
        TReadingChart* chart = ChartWith(rig, 20);
        const QRectF plot = Plot(chart);
        // The part from reading 5 on, beyond the last one.
        Drag(chart, Qt::RightButton, plot.center(), plot.center() - QPointF(plot.width() / 4, 0));
        const tChartView zoomed = chart->Shown();
        QVERIFY(zoomed.X0 > 5 && zoomed.X1 > 20);
        rig.Measure({"500 E0 LX", "600 E0 LX"});
        QVERIFY(chart->Zoomed());
        QCOMPARE(chart->Shown().X0, zoomed.X0);
        QCOMPARE(chart->Shown().X1, zoomed.X1);
        QCOMPARE(chart->Shown().Y1, zoomed.Y1);
        QCOMPARE(chart->Series()->at(chart->Series()->count() - 1), QPointF(22, 600));

        Key(chart, Qt::Key_Home);
        rig.Measure({"700 E0 LX"});
        QCOMPARE(chart->XAxis()->max(), 23.0);
        QVERIFY(chart->ValueAxis()->max() > 700);
        // A cleared list takes the zoom with it.
        Key(chart, Qt::Key_Plus);
        QVERIFY(chart->Zoomed());
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Press("DelChartBtn");
        QVERIFY(!chart->Zoomed());
    }

    // "Zeit" places the readings at their time, a pause as a gap; a zoomed part keeps the
    // same readings on either axis.
    void xAxisChoice()
    {
        tMeasureRig rig;
        // Two seconds apart, with a pause of a minute and a half after the second.
        for (int i = 0; i < 10; ++i) {
            rig.Clock.Advance(i == 2 ? 90000 : 2000);
            rig.Measure({QByteArray::number(i % 2 ? 20 : 10) + " E0 LX"});
        }
        TReadingChart* chart = ChartWith(rig, 0);
        const tMeasList& list = rig.List();
        const auto seconds = [&list](int i) {
            return double(list.StampMsAt(i) - list.StampMsAt(0)) / 1000;
        };
        QCOMPARE(chart->XAxis()->titleText(), QString::fromUtf8("Meßwert Nr."));
        const QRectF plot = Plot(chart);
        Drag(chart, Qt::LeftButton, QPointF(plot.left() + plot.width() * 0.2, plot.top()),
             QPointF(plot.left() + plot.width() * 0.6, plot.top()));
        const auto inView = [chart] {
            QList<QPointF> points;
            for (const QPointF& p : chart->Series()->points())
                if (p.x() >= chart->XAxis()->min() && p.x() <= chart->XAxis()->max())
                    points.append(QPointF(0, p.y()));
            return points;
        };
        const QList<QPointF> readings = inView();
        QVERIFY(readings.size() >= 2);

        tFormRig::Pick(Group(rig, "XAxisGrp"), 1);
        QCOMPARE(chart->XAxis()->titleText(), QStringLiteral("Zeit [s]"));
        QVERIFY(chart->Zoomed());
        QCOMPARE(inView(), readings);
        Key(chart, Qt::Key_Home);
        QCOMPARE(chart->Series()->count(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(chart->Series()->at(i).x(), seconds(i));
        QVERIFY(seconds(2) - seconds(1) >= 90);

        tFormRig::Pick(Group(rig, "XAxisGrp"), 0);
        QCOMPARE(chart->Series()->at(2), QPointF(3, 10));
    }

    // The reading under the mouse is named with the number the table gives it, its value
    // and time, beside the mouse; the label goes when the mouse leaves the reading or the
    // chart.
    void readingUnderTheMouse()
    {
        tMeasureRig rig;
        TReadingChart* chart = ChartWith(rig, 6);
        const QRectF plot = Plot(chart);
        const double perReading = plot.width() / 5;
        const auto move = [chart](const QPointF& at) {
            Mouse(chart, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
            return chart->ReadingText();
        };
        const auto text = [&rig](int index) {
            const QString time = QDateTime::fromMSecsSinceEpoch(rig.List().StampMsAt(index))
                                     .toString(QStringLiteral("hh:mm:ss.zzz"));
            // In the format of the window's language, not of the system.
            return QStringLiteral("Nr. %1: %2").arg(index + 1).arg((index + 1) * 10) +
                   ShownDecimalPoint() + QStringLiteral("00 lx, ") + time;
        };
        // The sixth reading is number 6, on the axis too.
        const QPointF sixth(plot.right() - 3, plot.center().y());
        QCOMPARE(move(sixth), text(5));
        QCOMPARE(chart->Points().at(5).x(), 6.0);
        const QRect label = chart->findChild<QLabel*>()->geometry();
        QVERIFY2((QLineF(label.center(), chart->viewport()->mapTo(chart, sixth.toPoint())))
                         .length() < label.width(),
                 "the label stands by the mouse");

        const QPointF third(plot.left() + 2.02 * perReading, plot.center().y());
        QCOMPARE(move(third), text(2));
        QCOMPARE(move(third + QPointF(perReading / 2, 0)), QString()); // between two readings
        QCOMPARE(move(third), text(2));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart, &leave);
        QCOMPARE(chart->ReadingText(), QString());
        QCOMPARE(move(third), text(2));
        QCOMPARE(move(QPointF(2, 2)), QString()); // beside the plot
    }

    // A reading the meter did not give is a gap: the line breaks there, at any length of the
    // list, and the label says there was no reading.
    void gapBreaksTheLine_data()
    {
        QTest::addColumn<int>("readings");
        QTest::newRow("few, marked") << 9;
        QTest::newRow("many") << 5000;
    }
    void gapBreaksTheLine()
    {
        QFETCH(int, readings);
        tMeasureRig rig;
        TReadingChart* chart = ChartWith(rig, 0);
        tMeasList list;
        const int gap = readings / 2;
        for (int i = 0; i < readings; ++i)
            list.Add(i == gap ? ReadingNone : float(100 + i % 7), UnitLux,
                     rig.Clock.WallMs() + i * 500LL, tReadingSource::Continuous);
        tChartFeed feed;
        chart->Update(feed, list, 1);
        // No value below the readings' own for the gap's stand-in.
        QCOMPARE(chart->ValueAxis()->min(), ChartValueRange(1, 100, 106).Min);
        int gaps = 0;
        for (const QPointF& p : chart->Points())
            if (std::isnan(p.y())) {
                ++gaps;
                QCOMPARE(p.x(), double(gap + 1));
            }
        QCOMPARE(gaps, 1);
        if (readings < 200) {
            // Qt Charts would bridge a point without a value: the readings after the gap are
            // a line of their own.
            QCOMPARE(chart->Series()->count(), gap);
            QCOMPARE(int(chart->Runs().size()), 1);
            QCOMPARE(chart->Runs()[0]->count(), readings - gap - 1);
            QCOMPARE(chart->Runs()[0]->at(0).x(), double(gap + 2));
        }

        const QRectF plot = Plot(chart);
        const double x = plot.left() + plot.width() * gap / (readings - 1);
        Mouse(chart, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(x, plot.center().y()));
        if (readings < 200) {
            const QString time = QDateTime::fromMSecsSinceEpoch(list.StampMsAt(gap))
                                     .toString(QStringLiteral("hh:mm:ss.zzz"));
            QCOMPARE(chart->ReadingText(),
                     QString::fromUtf8("Nr. %1: kein Meßwert, %2").arg(gap + 1).arg(time));
        }
    }

    // Readings of two meters taken side by side: a line each, holding its meter's readings
    // alone at the table's numbers (or their times), the first meter's in the colour of the
    // one line, the other's in a colour clearly apart; the legend names both lines; the
    // reading under the mouse names its meter.
    void severalMetersDrawALineEach_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("readings");
        QTest::newRow("number axis, few") << 0 << 12;
        QTest::newRow("time axis, few") << 1 << 12;
        QTest::newRow("number axis, many") << 0 << 1100;
        QTest::newRow("time axis, many") << 1 << 1100; // in seconds
    }
    void severalMetersDrawALineEach()
    {
        QFETCH(int, axis);
        QFETCH(int, readings);
        tMetersRig rig;
        rig.Chart.SetAxisMode(tChartAxis(axis));
        rig.Readings.SetMeterName(1, QString::fromUtf8("Außen"));
        // Meter 1 takes every third reading; values tell the meters apart.
        const auto meterOf = [](int i) { return i % 3 == 1 ? 1 : 0; };
        QList<QPointF> expected[2];
        const tMeasList& list = rig.Readings.List();
        for (int i = 0; i < readings; ++i) {
            const int meter = meterOf(i);
            const float value = float(meter ? 300 + i % 50 : 100 + i % 40);
            rig.Add(meter, value);
            const double x = axis ? double(list.StampMsAt(i) - list.StampMsAt(0)) / 1000 : i + 1;
            expected[meter].append(QPointF(x, value));
        }
        rig.Lay();
        TReadingChart& chart = rig.Chart;
        QVERIFY(chart.SeveralLines());
        QCOMPARE(chart.LineMeters(), (std::vector<int>{0, 1}));
        for (int meter : {0, 1}) {
            const QList<QPointF>& points = chart.PointsOf(meter);
            if (readings < 200) {
                QCOMPARE(points, expected[meter]);
                QCOMPARE(chart.SeriesOf(meter)->points(), expected[meter]);
                continue;
            }
            // Drawn by the chart itself, reduced: each point one of the meter's readings, every
            // extreme there.
            QCOMPARE(chart.SeriesOf(meter)->count(), 0);
            QVERIFY(!points.isEmpty() && points.size() <= expected[meter].size());
            double lo = 1e9, hi = -1e9;
            for (const QPointF& p : points) {
                QVERIFY2(expected[meter].contains(p), qPrintable(QStringLiteral("%1, %2 of meter %3")
                                                                     .arg(p.x())
                                                                     .arg(p.y())
                                                                     .arg(meter)));
                lo = std::min(lo, p.y()), hi = std::max(hi, p.y());
            }
            QCOMPARE(lo, meter ? 300.0 : 100.0);
            QCOMPARE(hi, meter ? 349.0 : 139.0);
        }
        QCOMPARE(chart.XAxis()->min(), expected[0].first().x());
        QCOMPARE(chart.XAxis()->max(), expected[meterOf(readings - 1)].last().x());

        TReadingChart plain;
        const QColor first = plain.Series()->pen().color(), second = chart.LineColour(1);
        QCOMPARE(chart.LineColour(0), first);
        QCOMPARE(chart.SeriesOf(0)->pen().color(), first);
        QCOMPARE(chart.SeriesOf(1)->pen().color(), second);
        const int apart = std::abs(first.red() - second.red()) +
                          std::abs(first.green() - second.green()) +
                          std::abs(first.blue() - second.blue());
        QVERIFY2(apart > 200, qPrintable(second.name()));
        // Both lines in their colours on the picture, however they are drawn.
        const QImage picture = chart.Picture();
        int pixels[2] = {0, 0};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb rgb = picture.pixel(x, y) & 0xFFFFFF;
                if (rgb == (first.rgb() & 0xFFFFFF)) ++pixels[0];
                if (rgb == (second.rgb() & 0xFFFFFF)) ++pixels[1];
            }
        QVERIFY2(pixels[0] > 100 && pixels[1] > 100,
                 qPrintable(QStringLiteral("%1, %2").arg(pixels[0]).arg(pixels[1])));
        QVERIFY(chart.chart()->legend()->isVisible());
        QCOMPARE(rig.Legend(), (QStringList{QString::fromUtf8("Meßgerät 1"),
                                            QString::fromUtf8("Außen")}));

        // The mouse at a reading of each meter (of many, one of a few in its pixel column).
        const QString named = QString::fromUtf8(" (Außen)");
        for (int i : {readings - 2, readings - 3}) {
            const int meter = meterOf(i);
            const QPointF point = expected[meter][meter ? (i - 1) / 3 : i - (i + 1) / 3];
            Mouse(&chart, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, OnViewport(chart, point));
            const QString text = chart.ReadingText();
            if (readings < 200)
                QVERIFY2(text.startsWith(QStringLiteral("Nr. %1: ").arg(i + 1)), qPrintable(text));
            QVERIFY2(text.endsWith(meter ? named : QString::fromUtf8(" (Meßgerät 1)")),
                     qPrintable(text));
        }

        // Zoomed in, each line keeps to its meter's readings, every one in view among them.
        Key(&chart, Qt::Key_Plus);
        Key(&chart, Qt::Key_Plus);
        QVERIFY(chart.Zoomed());
        const tChartView view = chart.Shown();
        const double divisor = axis ? 1000 : 1;
        for (int meter : {0, 1}) {
            const QList<QPointF>& points = chart.PointsOf(meter);
            for (const QPointF& p : points)
                QVERIFY(expected[meter].contains(p));
            if (readings < 200)
                for (const QPointF& p : expected[meter])
                    if (p.x() >= view.X0 / divisor && p.x() <= view.X1 / divisor)
                        QVERIFY(points.contains(p));
        }
    }

    // A reading one meter did not give breaks that meter's line alone.
    void gapBreaksOnlyItsMetersLine_data()
    {
        QTest::addColumn<int>("readings");
        QTest::newRow("few, marked") << 12;
        QTest::newRow("many") << 1100;
    }
    void gapBreaksOnlyItsMetersLine()
    {
        QFETCH(int, readings);
        tMetersRig rig;
        const int gap = readings / 2 + 1; // meter 1 takes the odd readings
        for (int i = 0; i < readings; ++i)
            rig.Add(i % 2, i == gap ? ReadingNone : float(100 + i % 9 + 50 * (i % 2)));
        rig.Lay();
        TReadingChart& chart = rig.Chart;
        const auto gapsOf = [&chart](int meter) {
            QList<double> xs;
            for (const QPointF& p : chart.PointsOf(meter))
                if (std::isnan(p.y())) xs << p.x();
            return xs;
        };
        QCOMPARE(gapsOf(0), QList<double>());
        QCOMPARE(gapsOf(1), QList<double>{double(gap + 1)});
        if (readings < 200) {
            QVERIFY(chart.RunsOf(0).empty());
            QCOMPARE(chart.SeriesOf(1)->count(), gap / 2);
            QCOMPARE(int(chart.RunsOf(1).size()), 1);
            QCOMPARE(chart.RunsOf(1)[0]->count(), readings / 2 - gap / 2 - 1);
            QCOMPARE(chart.RunsOf(1)[0]->pen().color(), chart.LineColour(1));
        }
        // The run after the gap is no line of its own in the legend.
        QCOMPARE(rig.Legend(),
                 (QStringList{QString::fromUtf8("Meßgerät 1"), QString::fromUtf8("Meßgerät 2")}));
    }

    // A list of one meter is one line without legend, named as ever under the mouse; a second
    // meter expected (named) brings the legend, forgotten again it goes.
    void oneMeterDrawsOneLine()
    {
        tMetersRig rig;
        for (int i = 0; i < 5; ++i)
            rig.Add(0, float(10 * (i + 1)));
        rig.Lay();
        TReadingChart& chart = rig.Chart;
        QVERIFY(!chart.SeveralLines());
        QVERIFY(chart.LineMeters().empty());
        QVERIFY(!chart.chart()->legend()->isVisible());
        QCOMPARE(chart.SeriesOf(1), nullptr);
        QCOMPARE(chart.Series()->count(), 5);
        QCOMPARE(chart.Series()->at(4), QPointF(5, 50));
        Mouse(&chart, QEvent::MouseMove, Qt::NoButton, Qt::NoButton,
              OnViewport(chart, QPointF(5, 50)));
        QVERIFY(chart.ReadingText().endsWith(QStringLiteral(" lx, ") +
                                             QDateTime::fromMSecsSinceEpoch(
                                                 rig.Readings.List().StampMsAt(4))
                                                 .toString(QStringLiteral("hh:mm:ss.zzz"))));

        rig.Readings.SetMeterName(1, QStringLiteral("B"));
        QVERIFY(chart.SeveralLines());
        QCOMPARE(chart.LineMeters(), std::vector<int>{0});
        QCOMPARE(chart.Series()->at(4), QPointF(5, 50));
        QVERIFY(chart.chart()->legend()->isVisible());
        QCOMPARE(rig.Legend(), QStringList{QString::fromUtf8("Meßgerät 1")});
        rig.Add(1, 70);
        QCOMPARE(rig.Legend(), (QStringList{QString::fromUtf8("Meßgerät 1"), QStringLiteral("B")}));
        rig.Readings.SetMeterName(0, QStringLiteral("A"));
        QCOMPARE(rig.Legend(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

        rig.Readings.Clear();
        rig.Readings.SetMeterName(1, QString());
        rig.Add(0, 5);
        QVERIFY(!chart.SeveralLines());
        QVERIFY(!chart.chart()->legend()->isVisible());
        QCOMPARE(chart.Series()->points(), QList<QPointF>{QPointF(1, 5)});
        QCOMPARE(chart.SeriesOf(1)->count(), 0);
    }

    // A hidden chart takes in continuous readings of every meter without drawing them, and
    // draws each meter's line when shown.
    void severalMetersWhileHidden()
    {
        tMetersRig rig;
        rig.Chart.hide();
        for (int i = 0; i < 6; ++i)
            rig.Add(i % 2, float(10 + i), tReadingSource::Continuous);
        QCOMPARE(rig.Chart.Feed().Count(), 6);
        QVERIFY(!rig.Chart.SeriesOf(1) || rig.Chart.SeriesOf(1)->count() == 0); // not drawn yet
        rig.Chart.show();
        QCOMPARE(rig.Chart.PointsOf(0), (QList<QPointF>{{1, 10}, {3, 12}, {5, 14}}));
        QCOMPARE(rig.Chart.PointsOf(1), (QList<QPointF>{{2, 11}, {4, 13}, {6, 15}}));
    }

    // The picture goes to the chosen file through the safe save, as PNG or SVG by its
    // extension; a file that cannot be written is reported and nothing is left behind.
    void savePicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start"); // of the file; empty: no file
        QTest::addColumn<QString>("message");
        QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG") << QString();
        QTest::newRow("svg") << "chart.SVG" << QByteArray("<?xml") << QString();
        QTest::newRow("no such folder")
            << "missing/chart.png" << QByteArray()
            << QString::fromUtf8("Die Grafik konnte nicht gespeichert werden\nDen Ordner gibt "
                                 "es nicht, oder der Name gehört zu einem Ordner.");
        QTest::newRow("cancelled") << "" << QByteArray() << QString();
    }
    void savePicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        QFETCH(QString, message);
        tMeasureRig rig;
        TReadingChart* chart = ChartWith(rig, 3);
        QTemporaryDir folder;
        const QString path = name.isEmpty() ? QString() : folder.filePath(name);
        int asked = 0;
        chart->SetPictureFileChooser([&](QWidget*) {
            ++asked;
            return path;
        });
        chart->SaveAction()->trigger();
        QCOMPARE(asked, 1);
        QFile file(path);
        QCOMPARE(file.exists(), !start.isEmpty());
        if (!start.isEmpty()) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(bytes.startsWith(start));
            if (name.endsWith(QLatin1String("SVG"))) QVERIFY(bytes.contains("<svg"));
        }
        QCOMPARE(rig.Answers.Texts, message.isEmpty() ? QStringList() : QStringList{message});
        // No temporary file is left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 start.isEmpty() ? QStringList() : QStringList{name});
    }

    // "Grafik kopieren" puts the chart on the clipboard, without the reading's label.
    void copyPicture()
    {
        tMeasureRig rig;
        TReadingChart* chart = ChartWith(rig, 3);
        QGuiApplication::clipboard()->clear();
        chart->CopyAction()->trigger();
        const QImage image = QGuiApplication::clipboard()->image();
        QCOMPARE(image.size(), chart->size());
    }

    // A right click without a drag opens the menu with its three actions, in the language's
    // words, and below them the gestures, greyed; "Ansicht zurücksetzen" only while zoomed.
    void rightClickOpensTheMenu()
    {
        tMeasureRig rig;
        TReadingChart* chart = ChartWith(rig, 3);
        const QPointF at = Plot(chart).center();
        Mouse(chart, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at);
        Mouse(chart, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at);
        QMenu* menu = chart->Menu();
        QVERIFY(menu && menu->isVisible());
        QStringList texts, hints;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            (action->isEnabled() || action == chart->ResetAction() ? texts : hints)
                << action->text();
        }
        menu->close();
        QCOMPARE(texts, (QStringList{QStringLiteral("Grafik kopieren"),
                                     QString::fromUtf8("Grafik speichern…"),
                                     QString::fromUtf8("Ansicht zurücksetzen")}));
        QCOMPARE(hints, TReadingChart::GestureHints());
        QCOMPARE(hints.size(), 5);
        QVERIFY(hints[0].contains(QStringLiteral("Mausrad")));
        QVERIFY(!chart->ResetAction()->isEnabled());
        QVERIFY(!chart->Zoomed());
    }
};

QTEST_MAIN(TestReadingChart)
#include "test_readingchart.moc"
