// The display measurement's texts, charts and report: contrast in words (never infinite), the
// charts of an empty and of a measured run, their descriptions, and the PDF's text of a
// synthetic BT.1886 display: record, gamma, verdicts, the warning for a cold display, footers.
#include "common/displayscene.h"
#include "common/unit.h"
#include "measuring/displayfigures.h"
#include "pdftext.h"
#include "ui/displaycharts.h"
#include "ui/displayreport.h"
#include "ui/displaytexts.h"

#include <QLocale>
#include <QtTest>
#include <cmath>

namespace {

constexpr int64_t kStart = 1797231600000; // 2026-12-14 07:00 UTC
constexpr double kWhite = 250;
constexpr double kBlack = 0.25;

// The display: BT.1886 through its black and white; towards the edges 7 % darker in steps,
// the same at 50 % grey; the checkerboard's light squares a little dimmer and its dark ones
// lit by them.
double Luminance(const tDisplayStep& step)
{
    const tDisplayScene& s = step.Scene;
    switch (step.Test) {
    case tDisplayTest::GreyScale:
        return Bt1886Luminance(s.Level, kWhite, kBlack);
    case tDisplayTest::Uniformity: {
        const double off = std::max(std::fabs(s.SpotX - 0.5), std::fabs(s.SpotY - 0.5));
        const double edge = off > 0.35 ? 0.93 : off > 0.15 ? 0.965 : 1.0;
        return Bt1886Luminance(s.Level, kWhite, kBlack) * edge;
    }
    case tDisplayTest::Contrast:
        if (step.Index < 2) return step.Index == 0 ? kWhite : kBlack;
        {
            const int square = step.Index - 2;
            return CheckerLight(s, square % kCheckerCells, square / kCheckerCells) ? 240.0 : 0.5;
        }
    case tDisplayTest::WarmUp:
        break;
    }
    return kWhite;
}

// warmUpMinutes of readings every 15 s, levelling off towards the white, then every step.
tDisplayRun Measured(const tDisplayPlan& plan, int warmUpMinutes)
{
    tDisplayRun run(plan, 0.01);
    for (int64_t ms = 0; ms <= warmUpMinutes * 60000; ms += 15000)
        run.AddWarmUp(kStart + ms, float(kWhite * (1 - 0.05 * std::exp(-ms / 90000.0))),
                      UnitCandela);
    run.EndWarmUp();
    for (int64_t stamp = kStart + 3600000; !run.Finished(); stamp += 10000)
        if (run.Take(float(Luminance(run.Current())), UnitCandela, stamp) != tNineTake::Taken)
            qFatal("not taken");
    return run;
}

tDisplayRecord Record()
{
    tDisplayRecord r;
    r.DisplayName = QStringLiteral("Befundung Raum 2");
    r.Settings = QStringLiteral("Modus DICOM, Helligkeit 80");
    r.Meter = QStringLiteral("ORBITEL 7718 L V1.04");
    r.Operator = QStringLiteral("B. Prüfer");
    r.Notes = QStringLiteral("Vorhänge geschlossen.");
    r.AmbientLux = 45;
    r.StartMs = kStart;
    return r;
}

int NonWhitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++count;
    return count;
}

} // namespace

Q_DECLARE_METATYPE(tContrast)
Q_DECLARE_METATYPE(tDisplayChart)

class TestDisplayReport : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::German)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // A ratio, a lower bound, nothing to divide or black brighter than white, each in words;
    // never "inf" or the infinity sign.
    void contrastText_data()
    {
        QTest::addColumn<tContrast>("contrast");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<QString>("text");
        QTest::newRow("ratio") << ContrastOf(250, 0.25, 0.01) << QChar(u',') << "1000 : 1";
        QTest::newRow("ratio with decimals")
            << ContrastOf(123.4, 10, 0) << QChar(u'.') << "12.3 : 1";
        QTest::newRow("small ratio") << ContrastOf(3, 2, 0) << QChar(u',') << "1,50 : 1";
        QTest::newRow("black below the resolution")
            << ContrastOf(250.07, 0, 0.01) << QChar(u',') << "> 25007 : 1";
        QTest::newRow("lower bound rounded down")
            << tContrast{tContrast::tKind::LowerBound, 99.99, 99.99, 0} << QChar(u',')
            << "> 99,9 : 1";
        QTest::newRow("both 0, resolution unknown")
            << ContrastOf(0, 0, 0) << QChar(u',') << "nicht bestimmbar";
        QTest::newRow("white read, black 0, resolution unknown")
            << ContrastOf(250, 0, 0) << QChar(u',') << "nicht bestimmbar";
        QTest::newRow("black brighter") << ContrastOf(1, 2, 0) << QChar(u',')
                                        << QString::fromUtf8("Meßfehler: Schwarz heller als Weiß");
        QTest::newRow("black as bright") << ContrastOf(2, 2, 0) << QChar(u',')
                                         << QString::fromUtf8("Meßfehler: Schwarz heller als Weiß");
        QTest::newRow("an infinite ratio handed in")
            << tContrast{tContrast::tKind::Ratio, INFINITY, 250, 0} << QChar(u',')
            << "nicht bestimmbar";
    }
    void contrastText()
    {
        QFETCH(tContrast, contrast);
        QFETCH(QChar, point);
        QTEST(ContrastText(contrast, point), "text");
    }

    // What each kind of step asks for, counted within its test.
    void stepText_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        // 17 grey levels, 5 x 5 points at 100 % and 50 % each, full-on, full-off, 16 squares.
        QTest::newRow("black") << 0 << "Graustufe 1 von 17 (0 %)";
        QTest::newRow("a level between") << 1 << "Graustufe 2 von 17 (6,27 %)";
        QTest::newRow("first point, white") << 17 << "Punkt 1 von 25 bei 100 %";
        QTest::newRow("first point, 50 %") << 18 << "Punkt 1 von 25 bei 50 %";
        QTest::newRow("last point, 50 %") << 66 << "Punkt 25 von 25 bei 50 %";
        QTest::newRow("full-on") << 67 << QString::fromUtf8("Vollbild Weiß");
        QTest::newRow("full-off") << 68 << "Vollbild Schwarz";
        QTest::newRow("first square") << 69 << "Schachbrett: Feld 1 von 16 (hell)";
        QTest::newRow("second square") << 70 << "Schachbrett: Feld 2 von 16 (dunkel)";
        QTest::newRow("past the end") << 85 << "";
    }
    void stepText()
    {
        QFETCH(int, step);
        QTEST(DisplayStepText(tDisplayRun(tDisplayPlan()), step), "text");
    }

    // The clipboard: the record, then each test as tab-separated rows a spreadsheet takes as
    // cells, numbers without units, contrast in words.
    void clipboard()
    {
        const QString text = DisplayClipboardText(Measured(tDisplayPlan(), 10), Record(), u',');
        const QStringList lines = text.split(u'\n');
        for (const char* line :
             {"Bildschirm\tBefundung Raum 2",
              "Signal / %\tGrau (8 Bit)\tL / cd/m²\tBezug / cd/m²\tAbweichung / %\tGamma\tsteigt",
              "50,2\t128\t54,47\t54,47\t0,0\t2,22\tja",
              "Vollbild Weiß / Schwarz\t250,0\t0,2500\t1000 : 1",
              "Schachbrett (ANSI)\t240,0\t0,5000\t480 : 1", "-7,0\t-7,0\t-7,0\t-7,0\t-7,0"})
            QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
        QVERIFY(!text.contains(QStringLiteral("inf")));
    }

    // Every chart draws a frame for a run without readings and more for a measured one; a
    // size of nothing gives no image, a tiny one does not break.
    void chartImages_data()
    {
        QTest::addColumn<tDisplayChart>("chart");
        QTest::newRow("warm-up") << tDisplayChart::WarmUp;
        QTest::newRow("grey") << tDisplayChart::Grey;
        QTest::newRow("gamma") << tDisplayChart::Gamma;
        QTest::newRow("uniformity 100 %") << tDisplayChart::Uniformity100;
        QTest::newRow("uniformity 50 %") << tDisplayChart::Uniformity50;
    }
    void chartImages()
    {
        QFETCH(tDisplayChart, chart);
        const tDisplayRun empty{tDisplayPlan()};
        const tDisplayRun full = Measured(tDisplayPlan(), 10);
        const QImage none = DisplayChartImage(chart, empty, QSize(640, 360));
        const QImage drawn = DisplayChartImage(chart, full, QSize(640, 360));
        QCOMPARE(none.size(), QSize(640, 360));
        QVERIFY(NonWhitePixels(none) > 0);
        QVERIFY(NonWhitePixels(drawn) > NonWhitePixels(none));
        QVERIFY(DisplayChartImage(chart, full, QSize(0, 0)).isNull());
        QVERIFY(!DisplayChartImage(chart, full, QSize(6, 4)).isNull());
        // A plan without the test has its empty frame too.
        tDisplayPlan nothing;
        nothing.WarmUp = nothing.GreyScale = nothing.Uniformity = nothing.Contrast = false;
        QVERIFY(!DisplayChartImage(chart, tDisplayRun(nothing), QSize(320, 200)).isNull());
    }

    // What a screen reader says of a chart names its main figure, or that there is none yet.
    void descriptions_data()
    {
        QTest::addColumn<tDisplayChart>("chart");
        QTest::addColumn<QStringList>("measured");
        QTest::addColumn<QString>("empty");
        QTest::newRow("warm-up") << tDisplayChart::WarmUp
                                 << QStringList{"41 Messwerte", "10,0 min", "stabil", "Drift"}
                                 << "noch keine Messwerte";
        QTest::newRow("grey") << tDisplayChart::Grey
                              << QStringList{"BT.1886", "Gamma 2,40", "17 Stufen",
                                             QString::fromUtf8("größte Abweichung 0,0 %")}
                              << "noch keine Messwerte";
        QTest::newRow("gamma") << tDisplayChart::Gamma << QStringList{"Gamma 2,40", "17 Stufen"}
                               << "noch keine Messwerte";
        QTest::newRow("uniformity") << tDisplayChart::Uniformity100
                                    << QStringList{QString::fromUtf8("5 × 5"), "25 gemessen",
                                                   QString::fromUtf8("Mitte 7,0 %")}
                                    << "noch keine Messwerte";
    }
    void descriptions()
    {
        QFETCH(tDisplayChart, chart);
        QFETCH(QStringList, measured);
        const QString full = DisplayChartDescription(chart, Measured(tDisplayPlan(), 10), u',');
        for (const QString& s : measured)
            QVERIFY2(full.contains(s), qPrintable(s + QStringLiteral(" not in: ") + full));
        QFETCH(QString, empty);
        QVERIFY(DisplayChartDescription(chart, tDisplayRun(tDisplayPlan()), u',').contains(empty));
    }

    // The report of a synthetic BT.1886 display: the record, the summary with each test's
    // figure and verdict, a page per test, the footers; the warning when the steps were
    // measured before the warm-up was stable.
    void report_data()
    {
        QTest::addColumn<bool>("dicom");
        QTest::addColumn<int>("warmUpMinutes");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        const QStringList common{
            "Messbericht Bildschirm", "Befundung Raum 2", "Modus DICOM, Helligkeit 80",
            "ORBITEL 7718 L V1.04", QString::fromUtf8("B. Prüfer"), "Vorhänge geschlossen.",
            "45,0 lx", QString::fromUtf8("Übersicht"),
            // grey scale and gamma
            "Gamma 2,40", "BT.1886", "250,0 cd/m²", "0,2500 cd/m²", "Grau (8 Bit)",
            // uniformity: the edge 7 % down, within 10 %, beyond 5 %
            "-7,0 %", "7,0 %", QString::fromUtf8("Abweichung höchstens 10 % (muss)"),
            // contrast: full-on/off, checkerboard
            "1000 : 1", "480 : 1", "Schachbrett (ANSI)"};
        QTest::newRow("warm, BT.1886")
            << false << 10 << QChar(u',')
            << common + QStringList{"Drift 0,", "erfüllt", "nicht erfüllt", "17 Stufen", "128"}
            << QStringList{"Achtung", "DICOM PS3.14", "inf", QString::fromUtf8("∞")};
        QTest::newRow("cold, DICOM")
            << true << 2 << QChar(u',')
            << common + QStringList{"Achtung",   "DICOM PS3.14",      "Reflexionskoeffizient",
                                    "18 Stufen", "Abweichung je JND", "noch nicht bestimmbar"}
            << QStringList{"inf", QString::fromUtf8("∞")};
        QTest::newRow("decimal point")
            << false << 10 << QChar(u'.')
            << QStringList{"Gamma 2.40", "250.0 cd/m²", "-7.0 %", "45.0 lx"}
            << QStringList{"Gamma 2,40", "250,0 cd/m²"};
    }
    void report()
    {
        QFETCH(bool, dicom);
        QFETCH(int, warmUpMinutes);
        QFETCH(QChar, point);
        tDisplayPlan plan;
        plan.Dicom = dicom;
        const QByteArray pdf =
            DisplayReportPdf(Measured(plan, warmUpMinutes), Record(), kStart + 7200000, point);
        QVERIFY(pdf.startsWith("%PDF-"));
        const int pages = int(pdf.count("/Type /Page\n"));
        QVERIFY(pages >= 5); // the first page and one per test
        const QString text = PdfText(pdf).simplified();
        QFETCH(QStringList, shown);
        shown << QStringLiteral("Seite 1 von %1").arg(pages)
              << QStringLiteral("Seite %1 von %1").arg(pages)
              << QLocale().toString(QDateTime::fromMSecsSinceEpoch(kStart), QLocale::ShortFormat);
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        QFETCH(QStringList, absent);
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" in:\n") + text));
    }

    // A run with nothing measured still makes its one page.
    void emptyReport()
    {
        const QByteArray pdf =
            DisplayReportPdf(tDisplayRun(tDisplayPlan()), tDisplayRecord(), kStart, u',');
        QCOMPARE(int(pdf.count("/Type /Page\n")), 1);
        QVERIFY(PdfText(pdf).contains(QStringLiteral("nicht gemessen")));
    }
};

QTEST_MAIN(TestDisplayReport)
#include "test_displayreport.moc"
