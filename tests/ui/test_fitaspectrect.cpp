// Fitting a picture into a rectangle: aspect kept, placed by mode, halves rounded to even.
#include "ui/devicepicture.h"

#include <QtTest>

namespace {
// Rectangles written as left, top, right, bottom (right and bottom exclusive).
QRect Ltrb(int l, int t, int r, int b)
{
    // Turns exclusive right and bottom edges into width and height, so Ltrb(0, 20, 305, 356) is a
    // 305 × 336 rectangle whose QRect::right() is 304.
    return QRect(l, t, r - l, b - t);
}
} // namespace

class TestFitAspectRect : public QObject {
    Q_OBJECT
private slots:
    void fit_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("target");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("expected");

        // The 804 × 886 photo is relatively wider than the 305 × 377 pane, so its width fills 305
        // and its height is 305 × 886 / 804 ≈ 336.1, giving 336; centred, 377 div 2 − 336 div 2 =
        // 188 − 168 = 20 is the top.
        const QRect pane = Ltrb(0, 0, 305, 377);
        QTest::newRow("photo 804x886 in the pane") << QSize(804, 886) << pane << 4
                                                   << Ltrb(0, 20, 305, 356);
        // 305 × 1063 / 865 ≈ 374.8 becomes 375, so the height is rounded, not truncated, and 188 −
        // 187 = 1 is the top; the next row, 864 wide, gives ≈ 375.3 and the same rectangle.
        QTest::newRow("photo 865x1063 in the pane") << QSize(865, 1063) << pane << 4
                                                    << Ltrb(0, 1, 305, 376);
        QTest::newRow("photo 864x1063 in the pane") << QSize(864, 1063) << pane << 4
                                                    << Ltrb(0, 1, 305, 376);
        // When source and target have the same ratio, every mode from 0 to 8 gives the whole
        // target, as nothing is left over to place.
        for (int mode = 0; mode <= 8; ++mode)
            QTest::addRow("equal ratios, mode %d", mode)
                << QSize(200, 100) << Ltrb(0, 0, 400, 200) << mode << Ltrb(0, 0, 400, 200);

        // Across the rows, the expected rectangles agree with mode % 3 choosing left, centre or
        // right, and mode / 3 choosing top, middle or bottom.
        QTest::newRow("narrower, left") << QSize(200, 100) << Ltrb(0, 0, 300, 100) << 0
                                        << Ltrb(0, 0, 200, 100);
        QTest::newRow("narrower, centre") << QSize(200, 100) << Ltrb(0, 0, 300, 100) << 4
                                          << Ltrb(50, 0, 250, 100);
        QTest::newRow("narrower, right") << QSize(200, 100) << Ltrb(0, 0, 300, 100) << 8
                                         << Ltrb(100, 0, 300, 100);
        QTest::newRow("flatter, top") << QSize(100, 200) << Ltrb(0, 0, 100, 300) << 0
                                      << Ltrb(0, 0, 100, 200);
        QTest::newRow("flatter, middle") << QSize(100, 200) << Ltrb(0, 0, 100, 300) << 4
                                         << Ltrb(0, 50, 100, 250);
        QTest::newRow("flatter, bottom") << QSize(100, 200) << Ltrb(0, 0, 100, 300) << 8
                                         << Ltrb(0, 100, 100, 300);

        // Only one direction is placed: the other one is spanned in full.
        QTest::newRow("narrower ignores the vertical mode")
            << QSize(200, 100) << Ltrb(0, 0, 300, 100) << 7 << Ltrb(50, 0, 250, 100);
        QTest::newRow("flatter ignores the horizontal mode")
            << QSize(100, 200) << Ltrb(0, 0, 100, 300) << 5 << Ltrb(0, 50, 100, 250);

        // Mode 5 places the fit to the right: the 200-wide fit starts at 10 + 300 − 200 = 110, so
        // the target's own left and top are added.
        QTest::newRow("target away from the origin")
            << QSize(200, 100) << Ltrb(10, 20, 310, 120) << 5 << Ltrb(110, 20, 310, 120);
        // Both halves are truncated before subtracting: 101 div 2 - 50 div 2.
        QTest::newRow("centre with odd sizes") << QSize(100, 100) << Ltrb(0, 0, 101, 50) << 1
                                               << Ltrb(25, 0, 75, 50);
        QTest::newRow("middle with odd sizes") << QSize(100, 100) << Ltrb(0, 0, 50, 101) << 3
                                               << Ltrb(0, 25, 50, 75);

        // Halves go to the even neighbour: 4.5 -> 4, 7.5 -> 8, 1.5 -> 2, 2.5 -> 2.
        QTest::newRow("width 4.5") << QSize(3, 2) << Ltrb(0, 0, 10, 3) << 0 << Ltrb(0, 0, 4, 3);
        QTest::newRow("width 7.5") << QSize(3, 2) << Ltrb(0, 0, 10, 5) << 0 << Ltrb(0, 0, 8, 5);
        QTest::newRow("height 1.5") << QSize(4, 1) << Ltrb(0, 0, 6, 5) << 0 << Ltrb(0, 0, 6, 2);
        QTest::newRow("height 2.5") << QSize(4, 1) << Ltrb(0, 0, 10, 5) << 0
                                    << Ltrb(0, 0, 10, 2);

        // The 8 × 10 source is narrower than the pane, so it is enlarged to the full height of 377
        // and becomes 377 × 8 / 10 = 301.6 → 302 wide; 152 − 151 = 1 is its left.
        QTest::newRow("enlarging") << QSize(8, 10) << Ltrb(0, 0, 305, 377) << 4
                                   << Ltrb(1, 0, 303, 377);
    }
    void fit()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, target);
        QFETCH(int, mode);
        QFETCH(QRect, expected);
        // The result starts as a rectangle that no row expects, so a pass shows that FitAspectRect
        // wrote into it.
        QRect result(-1, -1, 1, 1);
        QVERIFY(FitAspectRect(QRect(QPoint(0, 0), source), target, mode, result));
        QCOMPARE(result, expected);
    }

    void refused_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("target");
        QTest::addColumn<int>("mode");
        // A call is refused for a mode outside 0 to 8, or for a source or target with no width or
        // no height.
        QTest::newRow("mode 9") << QSize(200, 100) << Ltrb(0, 0, 300, 100) << 9;
        QTest::newRow("negative mode") << QSize(200, 100) << Ltrb(0, 0, 300, 100) << -1;
        QTest::newRow("empty source") << QSize(0, 100) << Ltrb(0, 0, 300, 100) << 4;
        QTest::newRow("source without height") << QSize(100, 0) << Ltrb(0, 0, 300, 100) << 4;
        QTest::newRow("target without height") << QSize(200, 100) << Ltrb(0, 0, 300, 0) << 4;
        QTest::newRow("target without width") << QSize(200, 100) << Ltrb(0, 0, 0, 100) << 4;
    }
    void refused()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, target);
        QFETCH(int, mode);
        // On refusal, the result must keep the value it held before the call.
        const QRect before(7, 8, 9, 10);
        QRect result = before;
        QVERIFY(!FitAspectRect(QRect(QPoint(0, 0), source), target, mode, result));
        QCOMPARE(result, before);
    }
};

// The test runs without an application object; no test in this class creates a widget.
QTEST_APPLESS_MAIN(TestFitAspectRect)
#include "test_fitaspectrect.moc"
