// Stored pictures: finding them, decoding them into a 24-bit buffer, and surviving bad data.
#include "ui/devicepicture.h"
#include "ui/jpegpicture.h"

#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>

namespace {

// A small JPEG of our own, so that colour spaces the stored pictures do not use are covered.
QByteArray EncodeJpeg(int width, int height, J_COLOR_SPACE space, int components,
                      const std::function<void(int x, int y, JSAMPLE* pixel)>& fill)
{
    // Errors go through libjpeg's standard error manager. The helper only ever gets fixed small
    // sizes whose component count matches the colour space it is given.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows the output buffer itself. Buffer and size hold the
    // finished stream only after jpeg_finish_compress, so the copy into the QByteArray has to come
    // after it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // jpeg_set_defaults reads in_color_space and input_components, so both must be set before this
    // call. Quality 100 keeps decoded samples close to those written, which the greyscale test's
    // tolerance of 3 relies on.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // A single row buffer is reused for every scanline. fill gets the address of pixel x at
    // x*components, so in RGB pixel 5 starts at sample 15.
    std::vector<JSAMPLE> row(size_t(width) * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) fill(x, y, &row[size_t(x) * components]);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the libjpeg-allocated buffer is released with free.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

QByteArray SmallRgbJpeg()
{
    // Red rises by 16 per column (0 to 240) and green by 16 per row, with blue fixed at 128. That
    // gives 256 different colours in a 16 by 16 picture.
    return EncodeJpeg(16, 16, JCS_RGB, 3, [](int x, int y, JSAMPLE* px) {
        px[0] = JSAMPLE(x * 16);
        px[1] = JSAMPLE(y * 16);
        px[2] = 128;
    });
}

// The frame header's height and width replaced.
QByteArray WithFrameSize(QByteArray jpeg, quint16 width, quint16 height)
{
    // After the baseline start-of-frame marker the JPEG header holds a two-byte length and a
    // one-byte precision. Height therefore sits at offsets 5–6 and width at 7–8, high byte first.
    // An input without the marker comes back empty, which is just another undecodable row.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    if (sof < 0) return {};
    // The value is split into high and low byte. Height 60000 is 0xEA60, so 0xEA is written first
    // and then 0x60.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// Calls DecodeJpeg without its optional size limit, so the decoder's own default applies.
bool Decode(const QByteArray& bytes, QImage& picture)
{
    return DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                      picture);
}

QByteArray StoredBytes(int id)
{
    // A null stream means nothing is stored under that id. An empty array is returned so the data
    // rows can still be built.
    const auto stream = GetResourceStream(id);
    return stream ? stream->data() : QByteArray();
}

// Only every seventh pixel in each direction is sampled, so the count is a lower bound. A flat
// fill gives 1, while a photograph passes the threshold of 200.
int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class TestDevicePicture : public QObject {
    Q_OBJECT
private slots:
    void resourceStream_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("stored");
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("4") << 4 << true;
        // Ids with no picture lie both between the stored ones (3) and outside them (0, 5, -1).
        QTest::newRow("0") << 0 << false;
        QTest::newRow("3") << 3 << false;
        QTest::newRow("5") << 5 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void resourceStream()
    {
        QFETCH(int, id);
        QFETCH(bool, stored);
        const std::unique_ptr<QBuffer> stream = GetResourceStream(id);
        QCOMPARE(bool(stream), stored);
        if (!stored) return;
        QVERIFY(stream->isOpen());
        // The stream is handed back open and at its start. peek reads the first two bytes without
        // moving the position.
        QCOMPARE(stream->pos(), qint64(0));
        QVERIFY(stream->peek(2) == QByteArray("\xFF\xD8")); // a JPEG start-of-image marker
        // Each stored photograph is larger than 10000 bytes, which a placeholder would not be.
        QVERIFY(stream->size() > 10000);
    }

    void loadDevicePicture_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("ORBITEL 7718") << 1;
        QTest::newRow("ZENTA-Monitor") << 2;
        QTest::newRow("ZENTA-SPOT 2 USB") << 4;
    }
    void loadDevicePicture()
    {
        QFETCH(int, id);
        QImage picture;
        QVERIFY(LoadDevicePicture(id, picture));
        // Whatever the source encoding, the decoded buffer is 24-bit RGB888.
        QCOMPARE(picture.depth(), 24);
        QCOMPARE(picture.format(), QImage::Format_RGB888);
        // Upright photographs of about 800 to 870 by 880 to 1070 pixels.
        QVERIFY2(picture.width() >= 800 && picture.width() <= 870, qPrintable(QString::number(picture.width())));
        QVERIFY2(picture.height() >= 880 && picture.height() <= 1070, qPrintable(QString::number(picture.height())));
        QVERIFY(DistinctColours(picture) > 200);
    }

    void reloadFollowsThePicture()
    {
        QImage picture;
        QVERIFY(LoadDevicePicture(4, picture));
        const QSize spot = picture.size();
        QVERIFY(LoadDevicePicture(1, picture));
        // The same QImage is reused, so its size must follow the new picture rather than keep the
        // old one.
        QVERIFY(picture.size() != spot);
        QImage fresh;
        QVERIFY(LoadDevicePicture(1, fresh));
        // Comparing against a fresh decode shows that nothing from the earlier, differently sized
        // picture is left in the buffer.
        QCOMPARE(picture, fresh);
    }

    void missingPictureEmptiesTheBuffer()
    {
        QImage picture;
        QVERIFY(LoadDevicePicture(1, picture));
        QVERIFY(!LoadDevicePicture(3, picture));
        // LoadDevicePicture empties the buffer when it fails. This differs from DecodeJpeg on bad
        // bytes, which leaves the buffer untouched, as unusableData checks.
        QVERIFY(picture.isNull());
    }

    void splashAndBottomBar()
    {
        QImage splash, bar;
        QVERIFY(LoadStoredPicture(SplashPicturePath, splash));
        QCOMPARE(splash.size(), QSize(677, 140));
        QCOMPARE(splash.depth(), 24);
        QVERIFY(LoadStoredPicture(BottomBarPicturePath, bar));
        QCOMPARE(bar.size(), QSize(305, 63));
        QImage none;
        // A resource path that does not exist fails the same way, leaving a null image.
        QVERIFY(!LoadStoredPicture(QStringLiteral(":/pictures/nothing"), none));
        QVERIFY(none.isNull());
    }

    void unusableData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray photo = StoredBytes(1);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("no picture at all");
        QTest::newRow("start marker only") << QByteArray("\xFF\xD8");
        // The first 120 bytes of a real photograph end before its header is complete.
        QTest::newRow("cut in the header") << photo.left(120);
        QTest::newRow("garbage after the start marker")
            << QByteArray("\xFF\xD8") + QByteArray(400, '\x5A');
        QTest::newRow("zero height") << WithFrameSize(SmallRgbJpeg(), 16, 0);
        // 60000 by 60000 is 3.6 billion pixels, so this header asks for far more than the decoder
        // accepts.
        QTest::newRow("absurd size") << WithFrameSize(SmallRgbJpeg(), 60000, 60000);
    }
    void unusableData()
    {
        QFETCH(QByteArray, bytes);
        // The buffer is pre-filled with a 3 by 3 green picture so that any write to it, even a
        // partial one, shows up in the comparison with the copy.
        QImage picture(3, 3, QImage::Format_RGB888);
        picture.fill(Qt::green);
        const QImage before = picture;
        QVERIFY(!Decode(bytes, picture));
        QCOMPARE(picture, before);
    }

    void sizeLimit()
    {
        const QByteArray jpeg = SmallRgbJpeg();
        QImage picture;
        const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
        // The limit counts pixels and is inclusive: 255 rejects a 16 by 16 picture, and 256
        // (16*16) accepts it.
        QVERIFY(!DecodeJpeg(data, size_t(jpeg.size()), picture, 16 * 16 - 1));
        QVERIFY(DecodeJpeg(data, size_t(jpeg.size()), picture, 16 * 16));
        QCOMPARE(picture.size(), QSize(16, 16));
    }

    void truncatedPhotographKeepsWhatWasRead()
    {
        const QByteArray photo = StoredBytes(1);
        QImage picture;
        // The first 60 % of the file still decodes, at the full size from the header. Rows read
        // before the cut match the whole decode, and row 5 lies well inside the data read.
        QVERIFY(Decode(photo.left(photo.size() * 6 / 10), picture));
        QImage whole;
        QVERIFY(Decode(photo, whole));
        QCOMPARE(picture.size(), whole.size());
        // The top rows came in full.
        for (int x = 0; x < whole.width(); x += 13) QCOMPARE(picture.pixel(x, 5), whole.pixel(x, 5));
    }

    void damagedPhotographDoesNotCrash()
    {
        QByteArray photo = StoredBytes(2);
        // Every 997th byte from offset 2000 onward has its bits flipped, damaging the compressed
        // data past the header. The only demand is no crash; if decoding succeeds, the header's
        // size must still hold.
        for (qsizetype i = 2000; i < photo.size(); i += 997) photo[i] = char(photo[i] ^ 0x5A);
        QImage picture;
        if (Decode(photo, picture)) QCOMPARE(picture.size(), QSize(865, 1063));
    }

    void greyscaleGivesEqualChannels()
    {
        // Grey rises by 8 per column, from 0 to 248 across 32 columns.
        const QByteArray jpeg = EncodeJpeg(32, 8, JCS_GRAYSCALE, 1,
                                           [](int x, int, JSAMPLE* px) { *px = JSAMPLE(x * 8); });
        QImage picture;
        QVERIFY(Decode(jpeg, picture));
        QCOMPARE(picture.format(), QImage::Format_RGB888);
        QCOMPARE(picture.size(), QSize(32, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = picture.pixel(x, y);
                QCOMPARE(qRed(c), qGreen(c));
                QCOMPARE(qGreen(c), qBlue(c));
                QVERIFY(qAbs(qRed(c) - x * 8) <= 3);
            }
    }

    void adobeCmykBecomesRgb()
    {
        // Adobe stores ink inverted: 255 means none. Full magenta and yellow give red.
        const QByteArray jpeg = EncodeJpeg(16, 16, JCS_CMYK, 4, [](int, int, JSAMPLE* px) {
            px[0] = 255;
            px[1] = 0;
            px[2] = 0;
            px[3] = 255;
        });
        QImage picture;
        QVERIFY(Decode(jpeg, picture));
        const QRgb c = picture.pixel(8, 8);
        QVERIFY2(qRed(c) >= 250 && qGreen(c) <= 5 && qBlue(c) <= 5,
                 qPrintable(QColor(c).name()));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDevicePicture)
#include "test_devicepicture.moc"
