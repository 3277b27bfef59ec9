// The numbers of the CSV files against the standard library's shortest text: the same text,
// and one that a script reading it as a double still gets back as the very float.
#include "common/csvfields.h"

#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

float FromBits(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Empty when the text is right for value; otherwise what is wrong.
QByteArray Fault(float value)
{
    char text[kShortestChars];
    const int length = ShortestNumberChars(value, text);
    const QByteArray ours(text, length);
    char standard[64];
    const QByteArray theirs(standard,
                            std::to_chars(standard, standard + sizeof standard, value).ptr - standard);
    const QByteArray where = QByteArray::number(Bits(value), 16) + ' ' + theirs + ": " + ours;
    float direct = 0;
    double wide = 0;
    if (std::from_chars(text, text + length, direct).ec != std::errc() ||
        std::from_chars(text, text + length, wide).ec != std::errc())
        return where + " unreadable";
    if (Bits(direct) != Bits(value) || Bits(float(wide)) != Bits(value))
        return where + " reads back as another float";
    // Where the standard text reads back through a double as well, ours is the same.
    if (ours != theirs) {
        const float back = float(std::strtod(theirs.constData(), nullptr));
        if (Bits(back) == Bits(value)) return where + " differs";
    }
    return QByteArray();
}

} // namespace

class TestCsvFields : public QObject {
    Q_OBJECT
private slots:
    // Floats where the digits are found differently: powers of ten and two and their
    // neighbours, whole numbers, the smallest and largest, the subnormals, the one float
    // whose standard text a double misreads.
    void shortestAtTheEdges()
    {
        std::vector<float> values{0.0f, -0.0f, 7.038531e-26f, -7.038531e-26f,
                                  std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::min(),
                                  std::numeric_limits<float>::denorm_min(), 16777216.0f,
                                  16777217.0f, 123456792.0f, 1e10f, 3e9f};
        for (int e = -45; e <= 38; ++e) {
            const float ten = std::pow(10.0f, float(e));
            values.insert(values.end(), {ten, std::nextafter(ten, 0.0f),
                                         std::nextafter(ten, kInfinity), ten * 3.0f, ten * 7.5f});
        }
        for (int e = -149; e <= 127; ++e) {
            const float two = std::ldexp(1.0f, e);
            values.insert(values.end(), {two, std::nextafter(two, 0.0f),
                                         std::nextafter(two, kInfinity)});
        }
        for (uint32_t bits = 1; bits < 5000; bits += 7)
            values.push_back(FromBits(bits)); // subnormal
        for (const float value : values) {
            for (const float v : {value, -value}) {
                const QByteArray fault = Fault(v);
                QVERIFY2(fault.isEmpty(), fault.constData());
            }
        }
    }

    // A million floats spread over every exponent and both signs.
    void shortestThroughTheRange()
    {
        for (uint64_t bits = 12345; bits < 0x100000000; bits += 4093) {
            const float value = FromBits(uint32_t(bits));
            if (!std::isfinite(value)) continue;
            const QByteArray fault = Fault(value);
            QVERIFY2(fault.isEmpty(), fault.constData());
        }
    }

    // Readings as meters give them, with up to three decimals or none, also times a factor:
    // the text is found the short way for these.
    void shortestOfReadings()
    {
        for (int n = 0; n < 300000; n += 7) {
            for (const int scale : {1, 10, 100, 1000}) {
                const float reading = float(n) / float(scale);
                for (const float value : {reading, reading * 2.5f, -reading / 3.0f}) {
                    const QByteArray fault = Fault(value);
                    QVERIFY2(fault.isEmpty(), fault.constData());
                }
            }
        }
    }

    // Whole numbers for the files: every length, the turns to one digit more, zero.
    void unsignedChars_data()
    {
        QTest::addColumn<uint>("number");
        for (const uint number : {0u, 7u, 9u, 10u, 99u, 100u, 1234u, 65536u, 999999u, 1000000u,
                                  9999999u, 10000000u, 12345678u, 99999999u, 100000000u,
                                  4294967295u})
            QTest::newRow(QByteArray::number(number).constData()) << number;
    }
    void unsignedChars()
    {
        QFETCH(uint, number);
        char text[16];
        std::memset(text, '#', sizeof text);
        char* const end = UnsignedChars(text, number);
        QCOMPARE(QByteArray(text, int(end - text)), QByteArray::number(number));
    }

    void notFinite()
    {
        QCOMPARE(ShortestNumber(kInfinity), QStringLiteral("inf"));
        QCOMPARE(ShortestNumber(-kInfinity), QStringLiteral("-inf"));
        QCOMPARE(ShortestNumber(-std::nanf("")), QStringLiteral("nan"));
    }
};

QTEST_GUILESS_MAIN(TestCsvFields)
#include "test_csvfields.moc"
