// Isolux lines: round levels, and marching squares on the bilinear surface between the cell
// centres, with squares left out where a corner holds no value.
#include "surveyspec.h"
#include "survey/isolux.h"

#include <QtTest>
#include <cmath>
#include <map>

namespace {

using tPoint = std::pair<double, double>;

// Endpoints rounded, so that the ends two squares share compare equal.
tPoint Rounded(double x, double y)
{
    return {std::round(x * 1e9) / 1e9, std::round(y * 1e9) / 1e9};
}

// How often each endpoint occurs among the segments of one level.
std::map<tPoint, int> Ends(const std::vector<tIsoSegment>& segments, double level)
{
    std::map<tPoint, int> ends;
    for (const tIsoSegment& s : segments) {
        if (s.Level != level) continue;
        ++ends[Rounded(s.X1, s.Y1)];
        ++ends[Rounded(s.X2, s.Y2)];
    }
    return ends;
}

QString Segments(const std::vector<tIsoSegment>& segments)
{
    QStringList out;
    for (const tIsoSegment& s : segments)
        out << QStringLiteral("%1,%2-%3,%4").arg(s.X1).arg(s.Y1).arg(s.X2).arg(s.Y2);
    return out.join(u' ');
}

} // namespace

class TestIsolux : public QObject {
    Q_OBJECT
private slots:
    void levels_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("levels");
        QTest::newRow("tens") << 10.0 << 100.0 << "20 40 60 80";
        QTest::newRow("hundreds") << 300.0 << 900.0 << "400 500 600 700 800";
        QTest::newRow("steps of 25") << 480.0 << 620.0 << "500 525 550 575 600";
        QTest::newRow("below one") << 0.0 << 1.0 << "0.2 0.4 0.6 0.8";
        QTest::newRow("a level on the minimum is left out") << 20.0 << 100.0 << "40 60 80";
        QTest::newRow("flat field: none") << 5.0 << 5.0 << "";
        QTest::newRow("reversed: none") << 9.0 << 5.0 << "";
    }
    void levels()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QStringList texts;
        for (const double level : IsoLevels(min, max)) texts << QString::number(level);
        QTEST(texts.join(u' '), "levels");
    }

    // One bright cell in the middle of a 3 × 3 field: every level is a closed diamond around
    // it, its corners on the lines to the neighbours, nearer the centre for higher levels.
    void brightCentreGivesClosedLines()
    {
        const tSurvey survey = SurveyOf("10 10 10 | 10 100 10 | 10 10 10");
        const std::vector<double> levels = IsoLevels(10, 100);
        const std::vector<tIsoSegment> segments = IsoSegments(survey, levels);
        QCOMPARE(segments.size(), levels.size() * 4);
        for (const double level : levels) {
            const double d = (100 - level) / 90; // from the centre, along each line
            const std::map<tPoint, int> expected = {{Rounded(1 - d, 1), 2},
                                                    {Rounded(1 + d, 1), 2},
                                                    {Rounded(1, 1 - d), 2},
                                                    {Rounded(1, 1 + d), 2}};
            QCOMPARE(Ends(segments, level), expected);
        }
    }

    // A square with a corner that holds no value has no lines: of the ring around the bright
    // cell only the pieces in the two whole squares are left, with open ends.
    void squareWithoutValueLeftOut()
    {
        const tSurvey survey = SurveyOf("- 10 10 | 10 100 10 | 10 10 OVL");
        const std::vector<tIsoSegment> segments = IsoSegments(survey, {55});
        const std::map<tPoint, int> expected = {{Rounded(1, 0.5), 1},
                                                {Rounded(1.5, 1), 1},
                                                {Rounded(0.5, 1), 1},
                                                {Rounded(1, 1.5), 1}};
        QCOMPARE(segments.size(), size_t(2));
        QCOMPARE(Ends(segments, 55), expected);
    }

    void measuredSquare_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("square");
        QTest::newRow("2 × 2 measured") << "1 2 | 3 4" << true;
        QTest::newRow("one corner missing") << "1 2 | 3 -" << false;
        QTest::newRow("one corner overloaded") << "1 OVL | 3 4" << false;
        QTest::newRow("one row") << "1 2 3 4" << false;
        QTest::newRow("four cells, no square") << "1 - 2 | - 3 - | 4 - -" << false;
        QTest::newRow("a square somewhere") << "- - - | - 1 2 | - 3 4" << true;
    }
    void measuredSquare()
    {
        QFETCH(QString, grid);
        QTEST(HasMeasuredSquare(SurveyOf(grid)), "square");
    }

    // Two opposite corners above the level: the middle of the square decides which pair of
    // corners the lines cut off.
    void saddles_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("segments");
        QTest::newRow("middle above: the low corners cut off")
            << "100 0 | 0 100" << 40.0 << "0.6,0-1,0.4 0,0.6-0.4,1";
        QTest::newRow("middle below: the high corners cut off")
            << "100 0 | 0 100" << 60.0 << "0,0.4-0.4,0 0.6,1-1,0.6";
        QTest::newRow("other diagonal, middle above")
            << "0 100 | 100 0" << 40.0 << "0,0.4-0.4,0 0.6,1-1,0.6";
    }
    void saddles()
    {
        QFETCH(QString, grid);
        QFETCH(double, level);
        QTEST(Segments(IsoSegments(SurveyOf(grid), {level})), "segments");
    }
};

QTEST_APPLESS_MAIN(TestIsolux)
#include "test_isolux.moc"
