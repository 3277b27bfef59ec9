// The nine-point measurement without a window: where the points and the panel lie on
// screens of several sizes, the order of the steps with going back and the switch to black,
// the figures of the result with their texts, the CSV file and the clipboard text.
#include "meter/meter.h"
#include "ui/displaytexts.h"
#include "ui/ninepanel.h"
#include "common/csvfields.h"
#include "measuring/ninepoint.h"

#include <QDateTime>
#include <QtTest>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

namespace {

// A reading offered to the run: a value (-1 overload, -999 none) in a unit.
struct tOffer {
    float Value;
    uint8_t Unit = 2;
};

// "min|max|mean|uniformity|non-uniformity|contrast|words?", as the result panel shows them.
QString Shown(const tNineResult& r)
{
    return QStringList{NineValueText(r.Min, r.Unit, u'.'),
                       NineValueText(r.Max, r.Unit, u'.'),
                       NineValueText(float(r.Mean), r.Unit, u'.'),
                       NineRatioText(r.Uniformity, u'.'),
                       r.NonUniformityPercent ? QString::number(*r.NonUniformityPercent, 'f', 1)
                                              : QStringLiteral("–"),
                       NineContrastText(r.Contrast, u'.'),
                       NineContrastWords(r.Contrast).isEmpty() ? QStringLiteral("no words")
                                                               : QStringLiteral("words")}
        .join(u'|');
}

// Nine white readings and one black, as a list of offers in cd/m².
std::vector<tOffer> Offers(std::initializer_list<float> values)
{
    std::vector<tOffer> offers;
    for (const float v : values)
        offers.push_back({v});
    return offers;
}

const QSize kScreens[] = {{800, 600},   {1024, 768},  {1280, 1024}, {1366, 768},
                          {1920, 1080}, {2560, 1440}, {3840, 2160}, {1080, 1920}};
const QSize kPanel(257, 209);
constexpr int kClearance = 120;

QRect Home(QSize screen)
{
    return QRect(QPoint((screen.width() - kPanel.width()) / 2, screen.height() - kPanel.height()),
                 kPanel);
}

// How far a point lies outside a rectangle, in the larger direction.
int Outside(const QRect& r, QPoint p)
{
    return std::max({r.left() - p.x(), p.x() - r.right(), r.top() - p.y(), p.y() - r.bottom(), 0});
}

} // namespace

Q_DECLARE_METATYPE(std::vector<tOffer>)

class TestNinePoint : public QObject {
    Q_OBJECT
private slots:
    void positions_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QList<int>>("xs"); // at 10, 50 and 90 %, rounded to the nearest pixel
        QTest::addColumn<QList<int>>("ys");
        QTest::newRow("800 x 600") << QSize(800, 600) << QList<int>{80, 400, 720}
                                   << QList<int>{60, 300, 540};
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QList<int>{128, 640, 1152}
                                     << QList<int>{102, 512, 922};
        QTest::newRow("1366 x 768") << QSize(1366, 768) << QList<int>{137, 683, 1229}
                                    << QList<int>{77, 384, 691};
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QList<int>{192, 960, 1728}
                                     << QList<int>{108, 540, 972};
        QTest::newRow("portrait 1080 x 1920") << QSize(1080, 1920) << QList<int>{108, 540, 972}
                                              << QList<int>{192, 960, 1728};
    }
    // Row by row from the top left; the centre is point 5.
    void positions()
    {
        QFETCH(QSize, screen);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, ys);
        for (int point = 0; point < kNinePoints; ++point)
            QCOMPARE(NinePointPosition(point, screen), QPoint(xs[point % 3], ys[point / 3]));
        QCOMPARE(NinePointPosition(kCentrePoint, screen), QPoint(xs[1], ys[1]));
    }

    // On every screen and for every target the panel stays inside the screen and clear of
    // the target; it leaves its home only for a target that the home would come too near.
    void panelKeepsClear_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const QSize& s : kScreens)
            QTest::newRow(qPrintable(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height())))
                << s;
    }
    void panelKeepsClear()
    {
        QFETCH(QSize, screen);
        int moved = 0;
        for (int point = 0; point < kNinePoints; ++point) {
            const QPoint target = NinePointPosition(point, screen);
            const QRect panel = PanelPlaceAwayFrom(screen, kPanel, target, kClearance);
            QCOMPARE(panel.size(), kPanel);
            QVERIFY(QRect(QPoint(), screen).contains(panel));
            QVERIFY2(Outside(panel, target) > kClearance, qPrintable(QString::number(point + 1)));
            const bool homeClear = Outside(Home(screen), target) > kClearance;
            QCOMPARE(panel == Home(screen), homeClear);
            moved += homeClear ? 0 : 1;
        }
        QVERIFY(moved >= 1); // the bottom middle point at least
    }

    void panelPlaces_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("point");
        QTest::addColumn<QRect>("place");
        QTest::newRow("bottom middle: to the top") << QSize(1280, 1024) << 7
                                                   << QRect(511, 0, 257, 209);
        QTest::newRow("top middle: stays home") << QSize(1280, 1024) << 1
                                                << QRect(511, 815, 257, 209);
        // On a small screen the centre is near the top and the bottom middle alike.
        QTest::newRow("small screen, centre: to the left")
            << QSize(800, 600) << 4 << QRect(0, 195, 257, 209);
        // Nowhere is clear: the place farthest from the target.
        QTest::newRow("tiny screen, centre") << QSize(640, 480) << 4 << QRect(0, 135, 257, 209);
    }
    void panelPlaces()
    {
        QFETCH(QSize, screen);
        QFETCH(int, point);
        QFETCH(QRect, place);
        QCOMPARE(PanelPlaceAwayFrom(screen, kPanel, NinePointPosition(point, screen), kClearance),
                 place);
    }

    // A script of what the user and the meter do: w a reading in cd/m², f one in
    // footlambert, o an overload, n no reading, b Backspace. After each: the outcome (T taken,
    // O overload, N none, U other unit, F finished, - went back, = could not go back) and the
    // point the target marks then (-1: the result).
    void steps_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<QList<int>>("points");
        QTest::newRow("nine points, then the centre on black")
            << "wwwwwwwwww" << "TTTTTTTTTT" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 4, -1};
        QTest::newRow("overload and no reading keep the point")
            << "wonw" << "TONT" << QList<int>{1, 1, 1, 2};
        QTest::newRow("another unit keeps the point")
            << "wfw" << "TUT" << QList<int>{1, 1, 2};
        QTest::newRow("Backspace goes back one point")
            << "wwbbw" << "TT--T" << QList<int>{1, 2, 1, 0, 1};
        QTest::newRow("Backspace at the first point") << "bw" << "=T" << QList<int>{0, 1};
        QTest::newRow("Backspace from black to point 9")
            << "wwwwwwwwwb" << "TTTTTTTTT-" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 4, 8};
        QTest::newRow("Backspace from the result to black")
            << "wwwwwwwwwwbw" << "TTTTTTTTTT-T"
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 4, -1, 4, -1};
        QTest::newRow("nothing taken once finished")
            << "wwwwwwwwwww" << "TTTTTTTTTTF" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 4, -1, -1};
        // Going back to the first point forgets its unit: the next reading sets it anew.
        QTest::newRow("back to the start, another unit")
            << "wbf" << "T-T" << QList<int>{1, 0, 1};
    }
    void steps()
    {
        QFETCH(QString, script);
        QFETCH(QString, outcomes);
        QFETCH(QList<int>, points);
        tNinePointRun run;
        QCOMPARE(run.Point(), 0);
        QString got;
        QList<int> visited;
        for (const QChar action : script) {
            const char a = action.toLatin1();
            if (a == 'b') {
                got += run.Back() ? u'-' : u'=';
            } else {
                const float value = a == 'o' ? ReadingOverload : a == 'n' ? ReadingNone : 100.0f;
                const tNineTake outcome = run.Take(value, a == 'f' ? 3 : 2, 0);
                got += QStringLiteral("TONUF").at(int(outcome));
            }
            visited << run.Point();
            // Only the steps before the current one hold readings.
            for (int step = 0; step < tNinePointRun::kSteps; ++step)
                QCOMPARE(bool(run.Reading(step)), step < run.Step());
        }
        QCOMPARE(got, outcomes);
        QCOMPARE(visited, points);
        QCOMPARE(run.OnBlack(), run.Step() == tNinePointRun::kBlackStep);
    }

    void figures_data()
    {
        QTest::addColumn<std::vector<tOffer>>("offers");
        QTest::addColumn<double>("resolution"); // of the meter; 0: unknown
        QTest::addColumn<QString>("shown");
        // min 180, max 220, mean 200: 180 / 220 and 40 / 220; contrast 200 / 0.25.
        QTest::newRow("a monitor")
            << Offers({190, 200, 210, 180, 200, 220, 195, 205, 200, 0.25f}) << 0.0
            << "180.00 cd/m²|220.00 cd/m²|200.00 cd/m²|0.82|18.2|800 : 1|no words";
        QTest::newRow("equal readings")
            << Offers({150, 150, 150, 150, 150, 150, 150, 150, 150, 1.5f}) << 0.0
            << "150.00 cd/m²|150.00 cd/m²|150.00 cd/m²|1.00|0.0|100 : 1|no words";
        // Never infinite: black below the meter's step gives a lower bound, or nothing.
        QTest::newRow("black reads 0: lower bound")
            << Offers({100, 100, 100, 100, 120, 100, 100, 100, 100, 0}) << 0.01
            << "100.00 cd/m²|120.00 cd/m²|102.22 cd/m²|0.83|16.7|> 12000 : 1|words";
        QTest::newRow("black reads 0, step unknown")
            << Offers({100, 100, 100, 100, 120, 100, 100, 100, 100, 0}) << 0.0
            << "100.00 cd/m²|120.00 cd/m²|102.22 cd/m²|0.83|16.7|UNDEFINED|no words";
        QTest::newRow("all 0: no ratios")
            << Offers({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) << 0.01
            << "0.00 cd/m²|0.00 cd/m²|0.00 cd/m²|–|–|UNDEFINED|no words";
        // A black brighter than white is a measuring error, never "0.0 : 1" or "1.0 : 1".
        QTest::newRow("dark centre on white")
            << Offers({10, 10, 10, 10, 0, 10, 10, 10, 10, 2}) << 0.01
            << "0.00 cd/m²|10.00 cd/m²|8.89 cd/m²|0.00|100.0|ERROR|words";
        QTest::newRow("black as bright as white")
            << Offers({10, 10, 10, 10, 10, 10, 10, 10, 10, 10}) << 0.01
            << "10.00 cd/m²|10.00 cd/m²|10.00 cd/m²|1.00|0.0|ERROR|words";
        // Overloads and missing readings are not measured: the same point takes the next.
        std::vector<tOffer> withOverloads =
            Offers({100, -1, 100, 100, -999, 100, 100, 100, 100, 100});
        withOverloads.insert(withOverloads.end(), {{-1}, {100}, {-1}, {0.5f}});
        QTest::newRow("overloads skipped")
            << withOverloads << 0.0 << "100.00 cd/m²|100.00 cd/m²|100.00 cd/m²|1.00|0.0|200 : 1|no words";
    }
    void figures()
    {
        QFETCH(std::vector<tOffer>, offers);
        QFETCH(double, resolution);
        QFETCH(QString, shown);
        tNinePointRun run;
        run.SetResolution(resolution);
        for (const tOffer& offer : offers)
            run.Take(offer.Value, offer.Unit, 0);
        QVERIFY(run.Finished());
        const tNineResult r = run.Result();
        // The words of a contrast that is no ratio are the shared display texts'.
        shown.replace(QStringLiteral("UNDEFINED"),
                      ContrastText(tContrast{tContrast::tKind::Undefined, 0, 0, 0}, u'.'));
        shown.replace(QStringLiteral("ERROR"),
                      ContrastText(tContrast{tContrast::tKind::MeasuringError, 0, 0, 0}, u'.'));
        QCOMPARE(Shown(r), shown);
    }

    // The whole file of a run with a black reading of 0 and a footlambert run's unit.
    void csvFile_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<float>("black");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<QByteArray>("figures");
        QTest::addColumn<QByteArray>("contrast");
        QTest::newRow("cd/m², black 0") << 2 << 0.0f << 0.01
                                        << QByteArray("Lmin;;;;;100;cd/m\xc2\xb2;;\n"
                                                      "Lmax;;;;;120;cd/m\xc2\xb2;;\n"
                                                      "mean;;;;;104;cd/m\xc2\xb2;;\n"
                                                      "uniformity;;;;;0.8333333;;;\n"
                                                      "non_uniformity;;;;;16.666666;%;;\n")
                                        << QByteArray("contrast_more_than;;;;;11000;;;\n");
        QTest::newRow("cd/m², black 0, step unknown")
            << 2 << 0.0f << 0.0
            << QByteArray("Lmin;;;;;100;cd/m\xc2\xb2;;\n"
                          "Lmax;;;;;120;cd/m\xc2\xb2;;\n"
                          "mean;;;;;104;cd/m\xc2\xb2;;\n"
                          "uniformity;;;;;0.8333333;;;\n"
                          "non_uniformity;;;;;16.666666;%;;\n")
            << QByteArray("contrast;;;;;;;;\n");
        QTest::newRow("fL") << 3 << 0.5f << 0.001
                            << QByteArray("Lmin;;;;;100;fL;;\n"
                                          "Lmax;;;;;120;fL;;\n"
                                          "mean;;;;;104;fL;;\n"
                                          "uniformity;;;;;0.8333333;;;\n"
                                          "non_uniformity;;;;;16.666666;%;;\n")
                            << QByteArray("contrast;;;;;220;;;\n");
        QTest::newRow("black brighter than white")
            << 2 << 200.0f << 0.01
            << QByteArray("Lmin;;;;;100;cd/m\xc2\xb2;;\n"
                          "Lmax;;;;;120;cd/m\xc2\xb2;;\n"
                          "mean;;;;;104;cd/m\xc2\xb2;;\n"
                          "uniformity;;;;;0.8333333;;;\n"
                          "non_uniformity;;;;;16.666666;%;;\n")
            << QByteArray("contrast_measuring_error;;;;;;;;\n");
    }
    void csvFile()
    {
        QFETCH(int, unit);
        QFETCH(float, black);
        QFETCH(double, resolution);
        QFETCH(QByteArray, figures);
        QFETCH(QByteArray, contrast);
        const int64_t start = QDateTime(QDate(2026, 6, 1), QTime(8, 0)).toMSecsSinceEpoch();
        tNinePointRun run;
        run.SetResolution(resolution);
        const float white[kNinePoints] = {100, 100, 120, 100, 110, 100, 100, 106, 100};
        for (int i = 0; i < kNinePoints; ++i)
            run.Take(white[i], uint8_t(unit), start + i * 1500);
        QCOMPARE(run.Take(-1, uint8_t(unit), start + 14000), tNineTake::Overload);
        run.Take(black, uint8_t(unit), start + 15250);
        const QByteArray u = UnitSymbol(uint8_t(unit)).toUtf8();
        QCOMPARE(NinePointCsv(run, tCsvStyle{';', '.'}),
                 "# Quirrel2 nine-point uniformity and contrast\n"
                 "# format 2\n"
                 "# separator: ;\n"
                 "# decimal: .\n"
                 "item;point;x_percent;y_percent;field_percent;value;unit;date_time;utc_offset\n"
                 "reading;1;10;10;100;100;" + u + ";2026-06-01 08:00:00.000;+02:00\n"
                 "reading;2;50;10;100;100;" + u + ";2026-06-01 08:00:01.500;+02:00\n"
                 "reading;3;90;10;100;120;" + u + ";2026-06-01 08:00:03.000;+02:00\n"
                 "reading;4;10;50;100;100;" + u + ";2026-06-01 08:00:04.500;+02:00\n"
                 "reading;5;50;50;100;110;" + u + ";2026-06-01 08:00:06.000;+02:00\n"
                 "reading;6;90;50;100;100;" + u + ";2026-06-01 08:00:07.500;+02:00\n"
                 "reading;7;10;90;100;100;" + u + ";2026-06-01 08:00:09.000;+02:00\n"
                 "reading;8;50;90;100;106;" + u + ";2026-06-01 08:00:10.500;+02:00\n"
                 "reading;9;90;90;100;100;" + u + ";2026-06-01 08:00:12.000;+02:00\n"
                 "reading;5;50;50;0;" + ShortestNumber(black).toUtf8() + ';' + u +
                     ";2026-06-01 08:00:15.250;+02:00\n" +
                     figures +
                     "centre_white;5;50;50;100;110;" + u + ";2026-06-01 08:00:06.000;+02:00\n"
                     "centre_black;5;50;50;0;" + ShortestNumber(black).toUtf8() + ';' + u +
                     ";2026-06-01 08:00:15.250;+02:00\n" +
                     contrast);
    }

    // Cells a spreadsheet takes apart: the grid under its percentages, then name, value and
    // unit per figure, in the user's decimal separator.
    void clipboardText()
    {
        const tNineResult r =
            NineResultOf({190, 200, 210, 180, 200, 220, 195, 205, 200}, 0, 2, 0.01);
        QCOMPARE(NineClipboardText(r, u','),
                 QString::fromUtf8("Neun-Punkte-Messung\tcd/m²\n"
                                   "\t10 %\t50 %\t90 %\n"
                                   "10 %\t190,00\t200,00\t210,00\n"
                                   "50 %\t180,00\t200,00\t220,00\n"
                                   "90 %\t195,00\t205,00\t200,00\n"
                                   "Lmin\t180,00\tcd/m²\n"
                                   "Lmax\t220,00\tcd/m²\n"
                                   "Mittelwert\t200,00\tcd/m²\n"
                                   "Gleichmäßigkeit Lmin / Lmax\t0,82\n"
                                   "Ungleichmäßigkeit (Lmax – Lmin) / Lmax\t18,2\t%\n"
                                   "Mitte weiß\t200,00\tcd/m²\n"
                                   "Mitte schwarz\t0,00\tcd/m²\n"
                                   "Kontrast\t> 20000,0\tSchwarz unter der Auflösung des "
                                   "Meßgeräts: der Kontrast ist mindestens so groß\n"));
    }
};

int main(int argc, char** argv)
{
    // Times are written in local time: a fixed zone with summer time.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QApplication app(argc, argv);
    TestNinePoint test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ninepoint.moc"
