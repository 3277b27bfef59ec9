// The survey's report and the grid picture it shares with the window: the colour scale that
// keeps an even room even, the isolux labels that keep off the values, the daylight pass
// counted as lit minus dark, and the PDF's text (record, pages, per-area verdicts, L for
// luminance, no verdict while points are missing).
#include "common/unit.h"
#include "pdftext.h"
#include "survey/colourmap.h"
#include "survey/surveydoc.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"
#include "ui/surveyreport.h"

#include <QDateTime>
#include <QLocale>
#include <QtTest>
#include <cmath>
#include <functional>

namespace {

constexpr int64_t kStart = 1765695600000; // 2025-12-14 07:00 UTC
constexpr int64_t kMinute = 60000;

// An area with its cells' lit readings in index order (NaN: not measured), a minute apart
// from `first`, and with `dark` the daylight pass's readings.
tSurvey Area(const tSurveySetup& setup, const std::vector<double>& lit,
             const std::vector<double>& dark = {}, int64_t first = kStart)
{
    tSurvey area(setup);
    for (int i = 0; i < area.CellCount() && size_t(i) < lit.size(); ++i) {
        if (std::isnan(lit[size_t(i)])) continue;
        tSurveyCell cell;
        cell.State = tSurveyCell::tState::Measured;
        cell.Value = float(lit[size_t(i)]);
        cell.Unit = setup.Unit;
        cell.StampMs = first + i * kMinute;
        if (size_t(i) < dark.size()) {
            cell.DarkState = tSurveyCell::tState::Measured;
            cell.DarkValue = float(dark[size_t(i)]);
            cell.DarkStampMs = first + (100 + i) * kMinute;
        }
        area.SetCell(i, cell);
    }
    area.SetCurrent(-1);
    return area;
}

tSurveySetup Setup(const char* name, tAreaRole role, int rows, int columns, uint8_t unit = UnitLux)
{
    tSurveySetup s;
    s.Name = QString::fromUtf8(name);
    s.Role = role;
    s.Rows = rows;
    s.Columns = columns;
    s.Unit = unit;
    return s;
}

// A smooth field with a bright patch: several isolux levels winding between the cells.
std::vector<double> Field(int rows, int columns, double base)
{
    std::vector<double> values;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            values.push_back(base + 180 * std::sin(c / 1.7) * std::cos(r / 2.3) + 7 * r);
    return values;
}

// The office: a task area (MF 0.8, met), its surrounding with one point missing and the
// background (not met), with a full record.
tSurveyDoc Office()
{
    tSurveyDoc doc;
    tSurveyRecord& r = doc.Record;
    r.Site = QStringLiteral("Werk Nord, Halle 3");
    r.Room = QStringLiteral("Büro 2.14");
    r.Client = QStringLiteral("Muster GmbH");
    r.Surveyor = QStringLiteral("A. Lichtner");
    r.MeterModel = QStringLiteral("ORBITEL 7718");
    r.MeterVersion = QStringLiteral("VER 1.07");
    r.MeterSerial = QStringLiteral("SN-40917");
    r.CalibrationDate = QDate(2025, 3, 31);
    r.HeightM = 0.75;
    r.TemperatureC = 21.5;
    r.MainsVoltageV = 229;
    r.BurnInHours = 120;
    r.WarmUpMinutes = 20;
    r.NorthDeg = 30;
    r.Notes = QStringLiteral("Jalousien geschlossen.");

    tSurveySetup task = Setup("Schreibtisch", tAreaRole::Task, 2, 2);
    task.RequiredMean = 500;
    task.RequiredU0 = 0.6;
    task.MaintenanceFactor = 0.8;
    task.Preset = QStringLiteral("Schreiben, Lesen, Datenverarbeitung");
    tSurveySetup around = Setup("Umgebung", tAreaRole::Surrounding, 2, 2);
    around.Band = 0.5;
    tSurveySetup back = Setup("Hintergrund", tAreaRole::Background, 2, 3);
    const double nan = std::nan("");
    doc.SetAreas({Area(task, {650, 700, 640, 690}),
                  Area(around, {400, nan, 420, 380}, {}, kStart + 10 * kMinute),
                  Area(back, {10, 90, 80, 100, 95, 85}, {}, kStart + 20 * kMinute)},
                 0);
    doc.ApplyDerivedTargets();
    return doc;
}

tSurveyDoc One(const tSurveySetup& setup, const std::vector<double>& lit,
               const std::vector<double>& dark = {})
{
    tSurveyDoc doc;
    doc.SetAreas({Area(setup, lit, dark)}, 0);
    return doc;
}

QString Stamp(int64_t ms)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

} // namespace

Q_DECLARE_METATYPE(std::function<tSurveyDoc()>)

class TestSurveyReport : public QObject {
    Q_OBJECT
private slots:
    // German from the start: the rows' dates are written before each test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // At least ±25 % of the mean, the range when wider, centred on the mean as the values
    // allow: an even room keeps colours close together, an uneven one spans the map.
    void colourScale_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("close"); // the extremes' colours close together
        QTest::newRow("2 % spread") << 495.0 << 505.0 << 500.0 << 375.0 << 625.0 << true;
        QTest::newRow("all equal") << 500.0 << 500.0 << 500.0 << 375.0 << 625.0 << true;
        QTest::newRow("wide: the range") << 100.0 << 900.0 << 500.0 << 100.0 << 900.0 << false;
        QTest::newRow("lopsided, moved to hold the minimum")
            << 300.0 << 520.0 << 500.0 << 300.0 << 550.0 << false;
        QTest::newRow("from 0") << 0.0 << 10.0 << 4.0 << 0.0 << 10.0 << false;
        QTest::newRow("ends rounded out") << 103.0 << 897.0 << 480.0 << 100.0 << 900.0 << false;
        QTest::newRow("1 % spread, mean off round") << 611.0 << 617.0 << 613.0 << 450.0 << 800.0 << true;
    }
    void colourScale()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, mean);
        const tColourScale scale = SurveyColourScale(min, max, mean);
        QTEST(scale.Low, "low");
        QTEST(scale.High, "high");
        QVERIFY(scale.At(min) >= 0 && scale.At(max) <= 1);
        const QColor a = SurveyColour(scale.At(min));
        const QColor b = SurveyColour(scale.At(max));
        const int distance = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                       std::abs(a.blue() - b.blue())});
        QTEST(distance < 30, "close");
    }

    // No level's label covers a value (or, with the points marked, a point) or another label,
    // and each stays on the grid; where there is room the levels do get labels.
    void labelsKeepOffValues_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("points");
        QTest::addColumn<bool>("someLabel");
        QTest::newRow("4 x 5, roomy") << 4 << 5 << QSizeF(500, 400) << false << true;
        QTest::newRow("4 x 5, roomy, points") << 4 << 5 << QSizeF(500, 400) << true << true;
        QTest::newRow("10 x 10, values just fit") << 10 << 10 << QSizeF(560, 420) << false << true;
        QTest::newRow("10 x 10, points") << 10 << 10 << QSizeF(700, 700) << true << true;
        QTest::newRow("3 x 8, tight") << 3 << 8 << QSizeF(420, 110) << false << false;
        QTest::newRow("50 x 50, no values") << 50 << 50 << QSizeF(600, 600) << false << true;
    }
    void labelsKeepOffValues()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QSizeF, size);
        QFETCH(bool, points);
        const tSurvey area = Area(Setup("", tAreaRole::General, rows, columns), Field(rows, columns, 400));
        const tSurveyView view = SurveyView(area);
        QVERIFY(!view.Levels.empty());
        tPictureStyle style;
        style.TextPx = 12;
        style.MarkPoints = points;
        const QRectF grid(QPointF(30, 20), size);
        const std::vector<tIsoLine> lines = IsoLines(grid, area, view);
        const std::vector<tLevelLabel> labels = LevelLabels(grid, area, style, lines);
        const std::vector<QRectF> values = SurveyValueBoxes(grid, area, style);
        for (size_t i = 0; i < labels.size(); ++i) {
            QVERIFY(grid.contains(labels[i].Box));
            for (size_t j = 0; j < values.size(); ++j)
                QVERIFY2(!labels[i].Box.intersects(values[j]),
                         qPrintable(QStringLiteral("level %1 over cell %2").arg(labels[i].Level).arg(j)));
            for (size_t j = 0; j < i; ++j) QVERIFY(!labels[i].Box.intersects(labels[j].Box));
        }
        QFETCH(bool, someLabel);
        if (someLabel) QVERIFY(!labels.empty());
        // Where the cells show values there are boxes to avoid: the check above is no empty one.
        if (rows < 50) QVERIFY(!values.empty() && !values.front().isNull());
    }

    // With the daylight pass the cells count with lit minus dark: colours and lines follow the
    // artificial light alone, even where the lit readings are all alike.
    void daylightPassCountsDifference()
    {
        tSurveySetup s = Setup("", tAreaRole::General, 2, 3);
        s.SubtractDaylight = true;
        const tSurvey area = Area(s, {600, 600, 600, 600, 600, 600}, {100, 200, 300, 150, 250, 350});
        const tSurveyView view = SurveyView(area);
        QCOMPARE(view.Figures.Max, 500.0);
        QCOMPARE(view.Figures.Min, 250.0);
        const QImage colours = SurveyCellColours(area, view);
        QVERIFY(colours.pixel(0, 0) != colours.pixel(2, 0));
        QVERIFY(!view.Segments.empty());
        // A cell whose dark reading is missing counts with nothing yet.
        const tSurvey half = Area(s, {600, 600, 600, 600, 600, 600}, {100, 200, 300, 150, 250});
        QVERIFY(!half.Effective(5));
        QCOMPARE(SurveyCellColours(half, SurveyView(half)).pixel(2, 1),
                 SurveyCellColours(tSurvey(s), SurveyView(tSurvey(s))).pixel(2, 1));
    }

    // The window's results: L for luminance, and "n von N gemessen" instead of a verdict.
    void resultRows_data()
    {
        QTest::addColumn<uint8_t>("unit");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("requirement"); // the mean requirement's value
        QTest::newRow("lux, complete") << uint8_t(UnitLux) << true
                                       << QStringList{"Mittelwert Ē", "Minimum Emin", "Maximum Emax"}
                                       << QStringLiteral("erfüllt (650,00 lx)");
        QTest::newRow("lux, one missing") << uint8_t(UnitLux) << false
                                          << QStringList{"Mittelwert Ē", "Minimum Emin"}
                                          << QStringLiteral("3 von 4 gemessen");
        QTest::newRow("cd/m², complete") << uint8_t(UnitCandela) << true
                                         << QStringList{"Mittelwert L\u0304", "Minimum Lmin", "Maximum Lmax",
                                                        "Gleichmäßigkeit U0 = Lmin / L\u0304"}
                                         << QString::fromUtf8("erfüllt (650,00 cd/m²)");
    }
    void resultRows()
    {
        QFETCH(uint8_t, unit);
        QFETCH(bool, complete);
        tSurveySetup s = Setup("", tAreaRole::General, 2, 2, unit);
        s.RequiredMean = 500;
        s.RequiredU0 = 0.5;
        const tSurvey area = Area(s, {600, 700, complete ? 600 : std::nan(""), 700});
        const QList<tSurveyResultRow> rows = SurveyResultRows(area, SurveyView(area).Figures, u',');
        QString shown;
        for (const tSurveyResultRow& row : rows) shown += row.Caption + u'\n';
        QFETCH(QStringList, captions);
        for (const QString& caption : captions) QVERIFY2(shown.contains(caption), qPrintable(shown));
        QCOMPARE(shown.contains(QStringLiteral("Emin")), unit == UnitLux);
        const tSurveyResultRow& mean = rows[rows.size() - 2];
        QVERIFY2(mean.Caption.contains(QStringLiteral("Wartungswert")), qPrintable(mean.Caption));
        QTEST(mean.Value, "requirement");
        QCOMPARE(mean.Met.has_value(), complete);
        QCOMPARE(rows.back().Met.has_value(), complete);
    }

    void report_data()
    {
        QTest::addColumn<std::function<tSurveyDoc()>>("make");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        const QString of = QStringLiteral("Seite %1 von %2");
        QTest::newRow("office, three areas")
            << std::function<tSurveyDoc()>(Office) << 4
            << QStringList{of.arg(1).arg(4), of.arg(4).arg(4), "Werk Nord, Halle 3", "Büro 2.14",
                           "Muster GmbH", "A. Lichtner", "ORBITEL 7718", "VER 1.07", "SN-40917",
                           QLocale().toString(QDate(2025, 3, 31), QLocale::ShortFormat),
                           "0,75 m", "21,5 °C", "229 V", "120 h", "20 min", "Jalousien geschlossen.",
                           "nicht ausgeschlossen, nicht abgezogen",
                           Stamp(kStart), Stamp(kStart + 25 * kMinute), Stamp(kStart + 3 * 86400000LL),
                           // the task: design value 500 / 0.8 = 625 lx, met
                           "Bereich 1 von 3: Schreibtisch", "625,00 lx", "erfüllt (670,00 lx)",
                           "Planungswert Ēm / MF (Neuanlage, MF 0,80) mindestens 625,00 lx",
                           // the surrounding: a point missing, no verdict
                           "3 von 4 gemessen", "Randstreifen 0,50 m",
                           // the background: U0 10 / 76.67 = 0.13 ≥ 0.10, Ēm 76.67 < 300 / 3 / 0.8
                           "Bereich 3 von 3: Hintergrund", "nicht erfüllt (76,67 lx)",
                           "nicht erfüllt", "Mittelwert Ē"}
            << QStringList{"Mittelwert L\u0304", "Seite 5", "Messwerte:"};
        QTest::newRow("luminance")
            << std::function<tSurveyDoc()>([] {
                   tSurveySetup s = Setup("Bildschirm", tAreaRole::General, 2, 2, UnitCandela);
                   s.RequiredMean = 100;
                   return One(s, {120, 130, 110, 140});
               })
            << 2
            << QStringList{"Mittelwert L\u0304", "Minimum Lmin", "Maximum Lmax", "125,00 cd/m²",
                           "Anforderung Lm (Wartungswert) mindestens 100,00 cd/m²",
                           "erfüllt (125,00 cd/m²)", of.arg(2).arg(2)}
            << QStringList{"Emin", "Emax", "Mittelwert Ē", "Planungswert"};
        QTest::newRow("daylight subtracted")
            << std::function<tSurveyDoc()>([] {
                   tSurveySetup s = Setup("Fensterseite", tAreaRole::General, 1, 2);
                   s.SubtractDaylight = true;
                   return One(s, {900, 800}, {400, 350});
               })
            << 2
            << QStringList{"abgezogen in: Fensterseite", "475,00 lx", "500,00 lx", "450,00 lx",
                           "keine Anforderung"}
            << QStringList{"850,00 lx"};
        QTest::newRow("large area: values as tables after the plan")
            << std::function<tSurveyDoc()>([] {
                   std::vector<double> values;
                   for (int i = 0; i < 30 * 40; ++i) values.push_back(100 + i);
                   return One(Setup("Halle", tAreaRole::General, 30, 40), values);
               })
            << 4
            << QStringList{"Messwerte: Halle", "1299", "Seite 4 von 4"}
            << QStringList{};
        QTest::newRow("nothing measured")
            << std::function<tSurveyDoc()>([] { return tSurveyDoc(); }) << 2
            << QStringList{"0 von 20 gemessen", "Gesamter Raum", of.arg(1).arg(2)}
            << QStringList{"erfüllt"};
    }
    void report()
    {
        QFETCH(std::function<tSurveyDoc()>, make);
        const tSurveyDoc doc = make();
        const QByteArray pdf = SurveyReportPdf(doc, kStart + 3 * 86400000LL, u',');
        QVERIFY(pdf.startsWith("%PDF-"));
        QTEST(int(pdf.count("/Type /Page\n")), "pages");
        // A wrapped cell's lines are text objects of their own; so is a combining mark (the
        // macron of L̄), which comes out with a blank before it.
        static const QRegularExpression markApart(QStringLiteral(" (\\p{Mn})"));
        const QString text = PdfText(pdf).simplified().replace(markApart, QStringLiteral("\\1"));
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" in:\n") + text));
    }
};

QTEST_MAIN(TestSurveyReport)
#include "test_surveyreport.moc"
