// The figures strip under the table and the chart: with a week of continuous readings (a
// seven-digit count) and figures as wide as readings make them, in every unit, each text fits
// its cell within the strip, in the window's font and size.
#include "common/clock.h"
#include "measuring/readings.h"
#include "ui/statspanel.h"
#include "ui/widgets.h"

#include <QScreen>
#include <QtTest>
#include <functional>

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

    // A new reading repaints only the figures whose text changed (never the header), and what
    // the strip shows is what painting it whole gives: when a figure gets wider and moves
    // the columns, when a unit's row comes, and after the list is cleared.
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
