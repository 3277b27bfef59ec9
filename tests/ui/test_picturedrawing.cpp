// Drawing a picture fitted and unsmoothed, and the picture pane with its isotropic mapping.
#include "ui/devicepicture.h"
#include "ui/graphscrollbox.h"

#include <QPainter>
#include <QtTest>

namespace {

// Pixels are compared as qRgb values with full alpha; Extent forces the alpha of every read pixel
// to match.
const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
// Render fills with this colour before the widget paints, so any pixel the widget leaves untouched
// stays this colour and fails the OnlyColours checks.
const QRgb Sentinel = qRgb(255, 0, 255); // never drawn by the code under test

// Format_RGB888 has no alpha channel, so every pixel reads back as an opaque colour.
QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Red and blue columns: any smoothing would show up as mixed colours.
QImage Stripes(int width, int height)
{
    // Even columns are red and odd ones blue, so a 20-wide image has ten columns of each.
    QImage image(width, height, QImage::Format_RGB888);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) image.setPixel(x, y, x % 2 ? Blue : Red);
    return image;
}

// The smallest rectangle holding every pixel not of the given colours.
QRect Extent(const QImage& image, std::initializer_list<QRgb> background)
{
    // Starts as a null rectangle; uniting a null rectangle with a pixel gives that pixel, so the
    // box stays null when every pixel is background.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Setting the alpha byte makes pixels of any format compare equal to the opaque qRgb
            // constants.
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            if (std::find(background.begin(), background.end(), c) == background.end())
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// True when no pixel falls outside the list; an empty image also gives true.
bool OnlyColours(const QImage& image, std::initializer_list<QRgb> colours)
{
    return Extent(image, colours).isNull();
}

// The image takes the widget's current size, so a resized widget is rendered at its new size.
QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Sentinel);
    widget.render(&image);
    return image;
}

// Each edge may differ by one pixel, which absorbs rounding of scaled coordinates.
bool Near(const QRect& a, const QRect& b)
{
    return qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1 &&
           qAbs(a.right() - b.right()) <= 1 && qAbs(a.bottom() - b.bottom()) <= 1;
}

// The picture pane of the start page, drawing its picture as the main window does.
struct tPane {
    TDrwWin Pane;
    // A null image until a test sets one, which exercises drawing with nothing to draw.
    QImage Picture;

    tPane()
    {
        // The size matches the target rectangle in OnPaint, so at margin zero one logical unit is
        // one pixel.
        Pane.resize(305, 377);
        Pane.OnPaint = [this] {
            // The target stays 305 by 377 whatever the widget's size. The tests below show that
            // the pane's own mapping adds the margin and the scale. Mode 4 is the one the centred
            // rows of the table expect.
            DrawBitmapFitted(Picture, QRect(0, 0, 305, 377), *Pane.Canvas(), 4);
        };
    }
};

} // namespace

class TestPictureDrawing : public QObject {
    Q_OBJECT
private slots:
    // Worked rows: 20x10 into 300x100 scales by min(15, 10) = 10, giving 200x100 at x (300-200)/2
    // = 50. In mode 8, 101x203 into 100x300 scales by 100/101, giving 100x201 at the bottom, y
    // 300-201 = 99. Finally, 804x886 into 305x377 gives 305x336 at y (377-336)/2 = 20.
    void fittedWithoutSmoothing_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("target");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("enlarged, centred") << QSize(20, 10) << QRect(0, 0, 300, 100) << 4
                                           << QRect(50, 0, 200, 100);
        QTest::newRow("shrunk, at the bottom") << QSize(101, 203) << QRect(0, 0, 100, 300) << 8
                                               << QRect(0, 99, 100, 201);
        QTest::newRow("photograph into the pane") << QSize(804, 886) << QRect(0, 0, 305, 377)
                                                  << 4 << QRect(0, 20, 305, 336);
    }
    void fittedWithoutSmoothing()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, target);
        QFETCH(int, mode);
        QFETCH(QRect, drawn);
        // The canvas is 20 pixels larger than the target, so anything drawn outside the target
        // would widen the extent.
        QImage canvas(target.size() + QSize(20, 20), QImage::Format_RGB32);
        canvas.fill(White);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform); // must be overridden
            // Alternating columns make any interpolation visible as pixels that are neither red
            // nor blue, which the last check catches.
            DrawBitmapFitted(Stripes(source.width(), source.height()), target, painter, mode);
            QVERIFY(painter.testRenderHint(QPainter::SmoothPixmapTransform)); // state restored
        }
        // The drawn area must match exactly, not merely within a pixel.
        QCOMPARE(Extent(canvas, {White}), drawn);
        QVERIFY(OnlyColours(canvas, {White, Red, Blue}));
    }

    void nothingToDraw()
    {
        // Each call below must draw nothing: a null image, mode 9 (used by no row above) and a
        // target of zero width.
        QImage canvas = Solid(100, 100, White);
        QPainter painter(&canvas);
        DrawBitmapFitted(QImage(), QRect(0, 0, 100, 100), painter, 4);
        DrawBitmapFitted(Solid(10, 10, Red), QRect(0, 0, 100, 100), painter, 9);
        DrawBitmapFitted(Solid(10, 10, Red), QRect(0, 0, 0, 100), painter, 4);
        // Painting is ended before the canvas is inspected.
        painter.end();
        QVERIFY(OnlyColours(canvas, {White}));
    }

    void paneWithoutPictureIsWhite()
    {
        tPane pane;
        const QImage image = Render(pane.Pane);
        // With no picture the logical extent still equals the size the pane had when first drawn.
        QCOMPARE(pane.Pane.LogicalExtent(), QSize(305, 377));
        QVERIFY(OnlyColours(image, {White}));
    }

    void paneKeepsMarginAndAspect()
    {
        tPane pane;
        pane.Picture = Solid(804, 886, Red);
        const QImage image = Render(pane.Pane);
        QVERIFY(OnlyColours(image, {White, Red}));
        // Logical (0, 20, 305, 356) at 295/305 pixels per unit, 5 pixels in.
        const qreal s = 295.0 / 305;
        const QRect expected(QPoint(5, qRound(5 + 20 * s)), QPoint(299, qRound(5 + 356 * s) - 1));
        const QRect drawn = Extent(image, {White});
        QVERIFY2(Near(drawn, expected), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(drawn.x())
                                                       .arg(drawn.y())
                                                       .arg(drawn.width())
                                                       .arg(drawn.height())));
        // QCOMPARE on qreal compares fuzzily, so the computed scale must equal s only up to
        // rounding.
        QCOMPARE(pane.Pane.Scale(), s);
    }

    void marginChanges()
    {
        tPane pane;
        pane.Picture = Solid(804, 886, Red);
        QCOMPARE(pane.Pane.margin(), 5);
        // A negative margin is ignored and the default 5 stays.
        pane.Pane.setMargin(-1);
        QCOMPARE(pane.Pane.margin(), 5);
        pane.Pane.setMargin(0);
        // At margin zero the pane draws without scaling, exactly as the third table row.
        QCOMPARE(Extent(Render(pane.Pane), {White}), QRect(0, 20, 305, 336));
        pane.Pane.setMargin(30);
        const QRect drawn = Extent(Render(pane.Pane), {White});
        QCOMPARE(drawn.left(), 30);
        // With margin 30 the right edge is at 305 - 30 - 1 = 274.
        QCOMPARE(drawn.right(), 305 - 30 - 1);
    }

    void noRoomInsideTheMargin()
    {
        tPane pane;
        pane.Picture = Solid(804, 886, Red);
        bool painted = false;
        // The drawing handler is replaced by a flag, so the test can tell whether OnPaint ran at
        // all.
        pane.Pane.OnPaint = [&] { painted = true; };
        // Twice 153 is 306, more than the pane's width of 305, so no room is left and OnPaint must
        // not be called.
        pane.Pane.setMargin(153);
        QVERIFY(OnlyColours(Render(pane.Pane), {White}));
        QVERIFY(!painted);
    }

    void extentStaysWhenThePaneGrows()
    {
        tPane pane;
        pane.Picture = Solid(804, 886, Red);
        // Drawn once at the first size before the pane grows.
        Render(pane.Pane);
        pane.Pane.resize(610, 377);
        const QImage image = Render(pane.Pane);
        QCOMPARE(pane.Pane.LogicalExtent(), QSize(305, 377));
        // At 610 wide, 600/305 exceeds 367/377, so the height now limits. The right edge is
        // qRound(5 + 305·0.973) - 1 = 301.
        const qreal s = 367.0 / 377; // the height limits now
        QCOMPARE(pane.Pane.Scale(), s);
        const QRect drawn = Extent(image, {White});
        QVERIFY(Near(drawn, QRect(QPoint(5, qRound(5 + 20 * s)),
                                  QPoint(qRound(5 + 305 * s) - 1, qRound(5 + 356 * s) - 1))));
        // The picture keeps the aspect ratio of 804 by 886 within one percent.
        QVERIFY(qAbs(qreal(drawn.width()) / drawn.height() - 804.0 / 886) < 0.01);
    }

    void canvasIsPreparedForOnPaint()
    {
        TDrwWin pane;
        pane.resize(100, 80);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(17);
        pane.setFont(font);
        pane.SetColor(QColor(200, 220, 240));
        bool called = false;
        pane.OnPaint = [&] {
            called = true;
            QVERIFY(pane.Canvas());
            QCOMPARE(pane.Canvas()->font().pixelSize(), 17);
            QCOMPARE(pane.Canvas()->brush().color(), QColor(200, 220, 240));
            QCOMPARE(pane.Canvas()->transform().dx(), 5.0);
        };
        const QImage image = Render(pane);
        QVERIFY(called);
        QVERIFY(!pane.Canvas());
        // The handler draws nothing, so the whole widget shows the background filled in the colour
        // given to SetColor.
        QVERIFY(OnlyColours(image, {qRgb(200, 220, 240)}));
    }

    void graphScrollBoxWithoutHandler()
    {
        TGraphScrollBox box;
        box.resize(50, 40);
        QVERIFY(OnlyColours(Render(box), {White}));
    }
};

// QTEST_MAIN builds the application and runs every private slot in turn; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestPictureDrawing)
#include "test_picturedrawing.moc"
