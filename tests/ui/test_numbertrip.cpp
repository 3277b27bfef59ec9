// Every number the program writes reads back to the same float: a survey file saved and
// opened again (and its CSV), the value and factor fields of the reading list's CSV as a
// script reads them, and a journal line read back. Over the float's extremes: maximum and
// lowest, the smallest normal, denormals, negative zero, values that need nine digits, and
// what becomes of infinities and NaN.
#include "common/unit.h"
#include "measuring/journal.h"
#include "measuring/measlist.h"
#include "survey/surveyfile.h"
#include "ui/listexport.h"

#include <QtTest>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

using tLimits = std::numeric_limits<float>;

QString Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("%1 (%2)").arg(bits, 8, 16, QChar(u'0')).arg(double(value), 0, 'g', 9);
}

float FromBits(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The same float, NaN for NaN whatever its payload.
bool Same(float a, float b)
{
    return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b);
}

#define QCOMPARE_FLOAT(actual, expected)                                                           \
    QVERIFY2(Same(actual, expected), qPrintable(Bits(actual) + " != " + Bits(expected)))

// A text read back as a float, once directly and once as a double rounded to a float (as
// Python's float() and struct.pack('f') do); both must agree. Empty when either refuses it.
std::optional<float> ReadBack(const QByteArray& text)
{
    const char* end = text.constData() + text.size();
    float direct = 0;
    const auto one = std::from_chars(text.constData(), end, direct);
    double wide = 0;
    const auto two = std::from_chars(text.constData(), end, wide);
    if (one.ec != std::errc() || one.ptr != end || two.ec != std::errc() || two.ptr != end)
        return std::nullopt;
    const float narrowed = float(wide);
    if (!Same(direct, narrowed)) return std::nullopt;
    return direct;
}

constexpr int64_t kStamp = 1780293600250; // 2026-06-01 06:00:00.250 UTC

} // namespace

class TestNumberTrip : public QObject {
    Q_OBJECT
private slots:
    // One table for every writer.
    void initTestCase_data()
    {
        QTest::addColumn<float>("value");
        QTest::newRow("float maximum") << FLT_MAX;
        QTest::newRow("float lowest") << tLimits::lowest();
        QTest::newRow("smallest normal") << FLT_MIN;
        QTest::newRow("largest denormal") << FromBits(0x007fffff);
        QTest::newRow("a denormal") << FromBits(0x00012345);
        QTest::newRow("smallest denormal, 1e-45") << 1e-45f;
        QTest::newRow("negative denormal") << -tLimits::denorm_min();
        QTest::newRow("zero") << 0.0f;
        QTest::newRow("negative zero") << -0.0f;
        QTest::newRow("ordinary") << 512.3f;
        QTest::newRow("eight digits") << 1.0f / 3.0f;
        QTest::newRow("nine digits") << 1000.00006f;
        QTest::newRow("nine digits, small") << 0.0100000035f;
        QTest::newRow("nine digits, large") << 1.00000024e+30f;
        QTest::newRow("largest odd integer") << 16777215.0f;
        // Its shortest text 7.038531e-26, read as a double, rounds to the next float.
        QTest::newRow("shortest text misread through a double") << FromBits(0x15ae43fd);
        QTest::newRow("infinity") << tLimits::infinity();
        QTest::newRow("negative infinity") << -tLimits::infinity();
        QTest::newRow("NaN") << tLimits::quiet_NaN();
    }

    // A survey holds light levels: every value from zero to the float maximum and every
    // positive factor comes back as it was, -0 as 0 (JSON has no negative zero). A value or a
    // factor the file cannot hold comes back as an overload of that cell; the file opens
    // again either way. The survey's CSV gives the same value as the file.
    void surveyFile()
    {
        QFETCH_GLOBAL(float, value);
        tSurveyDoc survey;
        survey.EditArea(0).SetCell(0, {tSurveyCell::tState::Measured, value, 0, 1.0f, kStamp});
        survey.EditArea(0).SetCell(1, {tSurveyCell::tState::Measured, 1.0f, 0, value, kStamp});
        const QByteArray bytes = SurveyFileBytes(survey);
        const tSurveyFileResult read = ReadSurveyFile(bytes);
        QVERIFY2(read.Ok(), qPrintable(read.Field + "\n" + QString::fromUtf8(bytes)));
        QCOMPARE(SurveyFileBytes(read.Survey), bytes);

        const bool valueKept = value >= 0 && value <= FLT_MAX;
        const tSurveyCell& cell = read.Survey.Area(0).Cell(0);
        QCOMPARE(cell.HasValue(), valueKept);
        if (valueKept) QCOMPARE_FLOAT(cell.Value, value == 0 ? 0.0f : value);
        const bool factorKept = value > 0 && value <= FLT_MAX;
        const tSurveyCell& weighted = read.Survey.Area(0).Cell(1);
        QCOMPARE(weighted.HasValue(), factorKept);
        if (factorKept) QCOMPARE_FLOAT(weighted.Factor, value);
        if (!valueKept) QCOMPARE(cell.State, tSurveyCell::tState::Overload);

        // row;col;x_m;y_m;value;...: the first cell's line, if it holds a value.
        const QList<QByteArray> lines = SurveyCsvBytes(survey, tCsvStyle{}).split('\n');
        qsizetype header = 0;
        while (header < lines.size() && !lines[header].startsWith("row;")) ++header;
        const QByteArray first = lines.value(header + 1);
        QCOMPARE(first.startsWith("1;1;"), valueKept);
        if (valueKept) {
            const std::optional<float> back = ReadBack(first.split(';').value(4));
            QVERIFY2(back, first.constData());
            QCOMPARE_FLOAT(*back, value);
        }
    }

    // The reading list's CSV: the value and factor fields read back, by a float reader and a
    // double reader alike, to the same float; not finite as inf, -inf and nan.
    void csvFields()
    {
        QFETCH_GLOBAL(float, value);
        tMeasList list;
        list.Add(value, UnitLux, kStamp, tReadingSource::Single, kNoMemoryBank, value);
        // With a decimal comma, a reader that puts the point back gets the same float.
        for (const tCsvStyle style : {tCsvStyle{',', '.'}, tCsvStyle{';', ','}}) {
            tCsvContext context;
            context.Style = style;
            const QList<QByteArray> lines = ReadingListCsv(list, context).split('\n');
            const QByteArray row = lines.value(lines.size() - 2); // the last line ends in LF
            const QList<QByteArray> fields = row.split(style.Separator);
            QCOMPARE(fields.size(), 8);
            QCOMPARE(fields[0], QByteArray("1"));
            for (const int field : {3, 7}) {
                const std::optional<float> back =
                    ReadBack(QByteArray(fields[field]).replace(style.DecimalPoint, '.'));
                QVERIFY2(back, row.constData());
                QCOMPARE_FLOAT(*back, value);
            }
            if (std::isnan(value)) QCOMPARE(fields[3], QByteArray("nan"));
        }
    }

    // A journal line, written and read back as the start of the next session does.
    void journalLine()
    {
        QFETCH_GLOBAL(float, value);
        tMeasList list;
        list.Add(value, UnitLux, kStamp, tReadingSource::Continuous, kNoMemoryBank, value);
        const QByteArray line = JournalReadingLine(list, 0);
        const tJournalContents back = ReadJournalBytes(JournalHeaderLine() + line);
        QCOMPARE(back.Unreadable, 0);
        QCOMPARE(back.Readings.Count(), 1);
        QCOMPARE_FLOAT(back.Readings.ValueAt(0), value);
        QCOMPARE_FLOAT(back.Readings.FactorAt(0), value);
    }
};

QTEST_GUILESS_MAIN(TestNumberTrip)
#include "test_numbertrip.moc"
