// The figures strip under the table and the chart: with a week of continuous readings (a
// seven-digit count) and figures as wide as readings make them, in every unit, each text fits
// its cell within the strip, in the window's font and size.
#include "common/clock.h"
#include "measuring/readings.h"
#include "measuring/readingstats.h"
#include "meterreadings.h"
#include "meter/meter.h"
#include "ui/statspanel.h"
#include "ui/widgets.h"

#include <QScreen>
#include <QtTest>
#include <functional>
#include <map>
#include <vector>

namespace {

// The rows under the header, each as "first cell|count|min|max|mean|sd|U0|Ud".
QStringList Joined(const QList<QStringList>& rows)
{
    QStringList joined;
    for (int r = 1; r < rows.size(); ++r)
        joined << rows[r].join(u'|');
    return joined;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<tMeterReading>)
using tNames = std::map<int, QString>;
Q_DECLARE_METATYPE(tNames)

class TestStatsPanel : public QObject {
    Q_OBJECT
private slots:
    void sevenDigitCountsFit_data()
    {
        QTest::addColumn<int>("width"); // of the strip
        QTest::newRow("the window's strip") << 731;
        QTest::newRow("narrower than the texts with their usual gaps") << 500;
    }
    void sevenDigitCountsFit()
    {
        QFETCH(int, width);
        tVirtualClock clock;
        tReadings readings(clock);
        TStatsPanel panel;
        panel.setFont(ArialFont(11));
        panel.resize(width, 84);
        panel.Follow(&readings);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        // A week at half a second in lux, swinging over a wide range; a few readings of each
        // other unit with the largest values.
        tMeasList list;
        for (int i = 0; i < 1234567; ++i)
            list.Add(i % 2 ? 199999.99f : 0.01f, UnitLux, clock.WallMs() + i * 500LL,
                     tReadingSource::Continuous);
        for (uint8_t unit : {UnitFootcandle, UnitCandela, UnitFootlambert})
            for (float value : {1.0f, 99999.99f, 12345.67f})
                list.Add(value, unit, clock.WallMs(), tReadingSource::Single);
        readings.Restore(list);

        const QList<QStringList> rows = panel.Rows();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[1][1], QStringLiteral("1234567"));
        QFont bold = panel.font();
        bold.setBold(true);
        const QFontMetrics metrics(panel.font()), boldMetrics(bold);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QRect cell = panel.CellRect(r, c);
                const int text = (r == 0 ? boldMetrics : metrics).horizontalAdvance(rows[r][c]);
                const QString where = QStringLiteral("row %1, column %2: \"%3\" (%4 px) in %5 px")
                                          .arg(r)
                                          .arg(c)
                                          .arg(rows[r][c])
                                          .arg(text)
                                          .arg(cell.width());
                QVERIFY2(text <= cell.width(), qPrintable(where));
                QVERIFY2(cell.left() >= 0 && cell.right() < panel.width(), qPrintable(where));
                QVERIFY2(cell.bottom() < panel.height(), qPrintable(where));
                if (c > 0)
                    QVERIFY2(panel.CellRect(r, c - 1).right() < cell.left(), qPrintable(where));
            }
        }
    }

    // A list of several meters has rows per meter and unit, named by meter and unit, in
    // meter order then unit order; a list of one meter the rows it always had. Clearing the
    // list and bringing it back (an undone clear) gives the same rows.
    void rowsPerMeter_data()
    {
        QTest::addColumn<std::vector<tMeterReading>>("readings");
        QTest::addColumn<tNames>("names");
        QTest::addColumn<QStringList>("rows"); // empty: the rows of the whole list's figures
        QTest::newRow("one meter")
            << std::vector<tMeterReading>{{10, UnitLux, 0}, {2, UnitCandela, 0}, {30, UnitLux, 0}}
            << tNames{} << QStringList{};
        QTest::newRow("one meter, named")
            << std::vector<tMeterReading>{{10, UnitLux, 0}, {kGap, UnitLux, 0}, {30, UnitLux, 0}}
            << tNames{{0, QStringLiteral("Innen")}} << QStringList{};
        QTest::newRow("two meters interleaved")
            << std::vector<tMeterReading>{{100, UnitLux, 0},
                                          {10, UnitLux, 1},
                                          {300, UnitLux, 0},
                                          {30, UnitLux, 1}}
            << tNames{{0, QStringLiteral("Innen")}}
            << QStringList{QStringLiteral("Innen lx|2|100.00|300.00|200.00|141.42|0.50|0.33"),
                           QString::fromUtf8("Meßgerät 2 lx|2|10.00|30.00|20.00|14.14|0.50|0.33")};
        QTest::newRow("meter order, then unit order")
            << std::vector<tMeterReading>{{5, UnitCandela, 1},
                                          {1, UnitFootcandle, 0},
                                          {7, UnitLux, 1},
                                          {2, UnitLux, 0}}
            << tNames{{1, QString::fromUtf8("Außen")}}
            << QStringList{QString::fromUtf8("Meßgerät 1 lx|1|2.00|2.00|2.00|0.00|1.00|1.00"),
                           QString::fromUtf8("Meßgerät 1 fc|1|1.00|1.00|1.00|0.00|1.00|1.00"),
                           QString::fromUtf8("Außen lx|1|7.00|7.00|7.00|0.00|1.00|1.00"),
                           QString::fromUtf8("Außen cd/m²|1|5.00|5.00|5.00|0.00|1.00|1.00")};
        QTest::newRow("a gap of one meter leaves the other alone")
            << std::vector<tMeterReading>{{100, UnitLux, 0}, {kGap, UnitLux, 1},
                                          {300, UnitLux, 0}, {kOverload, UnitLux, 1},
                                          {50, UnitLux, 1},  {kGap, UnitLux, 0}}
            << tNames{}
            << QStringList{
                   QString::fromUtf8("Meßgerät 1 lx|2|100.00|300.00|200.00|141.42|0.50|0.33"),
                   QString::fromUtf8("Meßgerät 2 lx|1|50.00|50.00|50.00|0.00|1.00|1.00")};
        QTest::newRow("a second meter named, without readings yet")
            << std::vector<tMeterReading>{{100, UnitLux, 0}} << tNames{{1, QStringLiteral("B")}}
            << QStringList{
                   QString::fromUtf8("Meßgerät 1 lx|1|100.00|100.00|100.00|0.00|1.00|1.00")};
    }
    void rowsPerMeter()
    {
        QFETCH(std::vector<tMeterReading>, readings);
        QFETCH(tNames, names);
        QFETCH(QStringList, rows);
        QLocale::setDefault(QLocale::c()); // figures with a decimal point
        tVirtualClock clock;
        tReadings list(clock);
        TStatsPanel panel;
        panel.Follow(&list);
        for (const auto& [meter, name] : names)
            list.SetMeterName(meter, name);
        for (const tMeterReading& r : readings)
            list.Add(r.Value, r.Unit, tReadingSource::Continuous, 1.0f, r.Meter);
        const bool oneMeter = rows.isEmpty();
        if (oneMeter) { // exactly the rows of one meter's figures
            tReadingStats whole;
            for (const tMeterReading& r : readings)
                whole.Add(r.Value, r.Unit);
            QVERIFY(!whole.Empty());
            QCOMPARE(panel.Rows(), StatsRows(whole, u'.'));
            rows = Joined(StatsRows(whole, u'.'));
        }
        QCOMPARE(panel.Rows()[0], StatsRows(tReadingStats(), u'.')[0]);
        QCOMPARE(Joined(panel.Rows()), rows);

        const tMeasList kept = list.List();
        list.Clear();
        QCOMPARE(Joined(panel.Rows()), QStringList());
        list.Restore(kept);
        QCOMPARE(Joined(panel.Rows()), rows);
        if (oneMeter) return;
        // Memory readings of a further meter count for it alone.
        const tStoredReading stored[] = {{4, UnitLux}, {kGap, UnitLux}};
        list.AddStored(stored, 2, kNoMemoryBank, 9);
        QCOMPARE(panel.Rows().size(), rows.size() + 2);
        QCOMPARE(Joined(panel.Rows()).mid(0, rows.size()), rows);
        QCOMPARE(panel.Rows().last().join(u'|'),
                 QString::fromUtf8("Meßgerät 10 lx|1|4.00|4.00|4.00|0.00|1.00|1.00"));
    }

    // A name given later names the meter's rows at once.
    void namingAMeterRenamesItsRows()
    {
        tVirtualClock clock;
        tReadings list(clock);
        TStatsPanel panel;
        panel.Follow(&list);
        list.Add(100, UnitLux, tReadingSource::Single, 1.0f, 0);
        list.Add(200, UnitLux, tReadingSource::Single, 1.0f, 1);
        QCOMPARE(panel.Rows()[2][0], QString::fromUtf8("Meßgerät 2 lx"));
        list.SetMeterName(1, QStringLiteral("Flur"));
        QCOMPARE(panel.Rows()[2][0], QStringLiteral("Flur lx"));
        QCOMPARE(panel.Rows()[1][0], QString::fromUtf8("Meßgerät 1 lx"));
    }

    // Meters with long names in the window's strip: the figures keep their cells whole and
    // apart; the first column gives up what is missing.
    void longMeterNamesLeaveTheFiguresWhole()
    {
        tVirtualClock clock;
        tReadings list(clock);
        TStatsPanel panel;
        panel.setFont(ArialFont(11));
        panel.resize(731, 84);
        panel.Follow(&list);
        list.SetMeterName(0, QStringLiteral("ORBITEL 7718 C, serial FT12AB, Halle 3 Nord"));
        list.SetMeterName(1, QStringLiteral("ORBITEL 7718 C, serial FT99ZZ, Halle 3 Süd"));
        for (int i = 0; i < 1000; ++i)
            list.Add(i % 2 ? 199999.99f : 0.01f, UnitLux, tReadingSource::Continuous, 1.0f,
                     uint8_t(i % 2));
        const QList<QStringList> rows = panel.Rows();
        QCOMPARE(rows.size(), 3);
        const QFontMetrics metrics(panel.font());
        for (int r = 1; r < rows.size(); ++r) {
            QVERIFY(panel.CellRect(r, 0).width() >= metrics.averageCharWidth() * 8);
            for (int c = 1; c < rows[r].size(); ++c) {
                const QRect cell = panel.CellRect(r, c);
                QVERIFY2(metrics.horizontalAdvance(rows[r][c]) <= cell.width(),
                         qPrintable(rows[r][c]));
                QVERIFY(cell.right() < panel.width());
                QVERIFY(panel.CellRect(r, c - 1).right() < cell.left());
            }
        }
    }

    // A new reading repaints only the figures whose text changed (never the header), and what
    // the strip shows is what painting it whole gives: when a figure gets wider and moves
    // the columns, when a unit's row comes, when a meter's rows come or are named, and after
    // the list is cleared.
    void readingsRepaintWhatChanged()
    {
        tVirtualClock clock;
        tReadings readings(clock);
        TStatsPanel panel;
        panel.setFont(ArialFont(11));
        panel.resize(731, 84);
        panel.Follow(&readings);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QRegion painted;
        struct tPaints : QObject {
            QRegion* Region;
            explicit tPaints(QRegion* region) : Region(region) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    *Region += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } paints(&painted);
        panel.installEventFilter(&paints);
        const QRect header(0, 0, panel.width(), panel.CellRect(0, 1).bottom() + 1);

        const std::function<void()> steps[] = {
            [&] { readings.Add(5, UnitLux); },
            [&] { readings.Add(7, UnitLux); },
            [&] { readings.Add(6, UnitLux); },
            [&] { readings.Add(123456.78f, UnitLux); },
            [&] { readings.Add(3, UnitCandela); },
            [&] { readings.Add(4, UnitCandela); },
            // A second meter splits the rows by meter; a name given later renames its rows.
            [&] { readings.Add(8, UnitLux, tReadingSource::Single, 1.0f, 1); },
            [&] { readings.SetMeterName(1, QStringLiteral("Flur")); },
            [&] { readings.Clear(); },
        };
        int step = 0;
        for (const auto& next : steps) {
            painted = QRegion();
            next();
            QApplication::processEvents();
            QVERIFY2(!painted.isEmpty(), qPrintable(QString::number(step)));
            if (step == 2 || step == 5) // the figures' widths hold
                QVERIFY2(!painted.intersects(header), qPrintable(QString::number(step)));
            const QImage shown = panel.screen()->grabWindow(panel.winId()).toImage();
            const QImage whole = panel.grab().toImage();
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                     whole.convertToFormat(QImage::Format_RGB32));
            ++step;
        }
    }
};

QTEST_MAIN(TestStatsPanel)
#include "test_statspanel.moc"
