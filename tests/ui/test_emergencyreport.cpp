// The emergency-lighting report: a check's verdict in words (none while points are missing or
// a timed check has nothing to judge), and the PDF's text in German and English: the record,
// the limits by their preset's name, every check's figures and verdicts, the page footers.
#include "filebytes.h"
#include "languagefolder.h"
#include "pdftext.h"
#include "survey/emergency.h"
#include "ui/emergencyreport.h"

#include <QDateTime>
#include <QLocale>
#include <QtTest>
#include <cmath>
#include <functional>

namespace {

constexpr int64_t kStart = 1797231600000; // 2026-12-14 07:00 UTC
constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kNow = kStart + 26 * 3600 * kSecond;

// A grid check laid for its size, with its points' values in index order (NaN: not measured),
// a minute apart from `first`.
tEmergencyCheck Grid(tEmergencyKind kind, const char* name, double length, double width,
                     const std::function<double(int row, int column)>& value, int64_t first)
{
    tEmergencyCheck c;
    c.Kind = kind;
    c.Name = QString::fromUtf8(name);
    c.LengthM = length;
    c.WidthM = width;
    c.BandPairs = kind == tEmergencyKind::Route;
    if (!PlanEmergencyGrid(c)) qFatal("no grid");
    tSurvey& p = c.Points;
    for (int i = 0; i < p.CellCount(); ++i) {
        const double v = value(p.RowOf(i), p.ColumnOf(i));
        if (std::isnan(v)) continue;
        tSurveyCell cell;
        cell.State = tSurveyCell::tState::Measured;
        cell.Value = float(v);
        cell.Unit = p.Setup().Unit;
        cell.StampMs = first + i * kMinute;
        p.SetCell(i, cell);
    }
    return c;
}

// A route 10 m × 2 m with the band's edges: the centre line 2.0 to 3.8 lx, the edges 1.5 lx
// but one of 1.2 lx.
tEmergencyCheck Route()
{
    return Grid(tEmergencyKind::Route, "Flur EG", 10, 2,
                [](int row, int column) {
                    if (row == 1) return 2.0 + 0.2 * column;
                    return row == 2 && column == 4 ? 1.2 : 1.5;
                },
                kStart);
}

// An open area judged by a preset of the user's, its last point not measured.
tEmergencyCheck OpenArea()
{
    tEmergencyCheck c = Grid(tEmergencyKind::OpenArea, "Halle 2", 6, 4,
                             [](int row, int column) { return 0.8 + 0.1 * row + 0.05 * column; },
                             kStart + 40 * kMinute);
    c.Limits.Name = QStringLiteral("EN 1838 Werknorm");
    c.Limits.OpenMinLux = 0.6;
    tSurveyCell none;
    c.Points.SetCell(c.Points.CellCount() - 1, none);
    return c;
}

// Dark for 4 s after the mark, then 0.6 lx rising slowly, the full 1 lx only at 61 s.
tEmergencyCheck SwitchOverCheck()
{
    tEmergencyCheck c;
    c.Kind = tEmergencyKind::SwitchOver;
    c.Name = QStringLiteral("Ausgang Nord");
    c.RequiredLux = 1.0;
    const int64_t mark = kStart + 2 * 3600 * kSecond;
    c.MarkMs = mark;
    for (int s = -3; s <= 70; ++s) {
        const double lux = s < 0 ? 310 : s < 4 ? 0.02 : s < 61 ? 0.6 + 0.005 * (s - 4) : 1.05;
        c.Series.push_back({mark + s * kSecond, float(lux), 0, false});
    }
    return c;
}

// A one-hour run every 10 s, from 1.5 lx down to 1.1 lx at the end.
tEmergencyCheck DurationCheck()
{
    tEmergencyCheck c;
    c.Kind = tEmergencyKind::Duration;
    c.Name = QStringLiteral("Treppe");
    c.RequiredLux = 1.0;
    c.StartMs = kStart + 3 * 3600 * kSecond;
    c.IntervalMs = 10000;
    for (int s = 0; s <= 3600; s += 10)
        c.Series.push_back({c.StartMs + s * kSecond, float(1.5 - 0.4 * s / 3600.0), 0, false});
    return c;
}

tEmergencyDoc Building()
{
    tEmergencyDoc doc;
    tSurveyRecord& r = doc.Record;
    r.Site = QStringLiteral("Verwaltung Süd");
    r.Room = QStringLiteral("Erdgeschoss");
    r.Client = QStringLiteral("Muster GmbH");
    r.Surveyor = QStringLiteral("B. Prüfer");
    r.MeterModel = QStringLiteral("ORBITEL 7718 C");
    r.MeterSerial = QStringLiteral("SN-77180");
    r.CalibrationDate = QDate(2026, 2, 10);
    r.Notes = QStringLiteral("Netz am Unterverteiler getrennt.");
    doc.Checks = {Route(), OpenArea(), SwitchOverCheck(), DurationCheck()};
    return doc;
}

QString Stamp(int64_t ms)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

} // namespace

Q_DECLARE_METATYPE(std::function<tEmergencyCheck()>)

class TestEmergencyReport : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::German)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // A verdict only when there is one to give.
    void verdictText_data()
    {
        QTest::addColumn<std::function<tEmergencyCheck()>>("make");
        QTest::addColumn<int64_t>("now");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("route, all met") << std::function<tEmergencyCheck()>(Route) << kNow << "erfüllt";
        QTest::newRow("open area, a point missing")
            << std::function<tEmergencyCheck()>(OpenArea) << kNow
            << QStringLiteral("%1 von %2 gemessen")
                   .arg(OpenArea().Points.CellCount() - 1)
                   .arg(OpenArea().Points.CellCount());
        QTest::newRow("route below its Emin")
            << std::function<tEmergencyCheck()>([] {
                   tEmergencyCheck c = Route();
                   c.Limits.RouteMinLux = 2.5;
                   return c;
               })
            << kNow << "nicht erfüllt";
        QTest::newRow("high-risk area without the normal illuminance")
            << std::function<tEmergencyCheck()>([] {
                   return Grid(tEmergencyKind::HighRisk, "Presse", 2, 2, [](int, int) { return 30.0; }, kStart);
               })
            << kNow << "keine Anforderung";
        QTest::newRow("switch-over, full level late")
            << std::function<tEmergencyCheck()>(SwitchOverCheck) << kNow << "nicht erfüllt";
        QTest::newRow("switch-over, both in time")
            << std::function<tEmergencyCheck()>([] {
                   tEmergencyCheck c = SwitchOverCheck();
                   c.Limits.FullWithinS = 65;
                   return c;
               })
            << kNow << "erfüllt";
        QTest::newRow("switch-over, readings end before 60 s")
            << std::function<tEmergencyCheck()>([] {
                   tEmergencyCheck c = SwitchOverCheck();
                   c.Series.resize(40);
                   return c;
               })
            << kNow << "offen";
        QTest::newRow("switch-over without a mark")
            << std::function<tEmergencyCheck()>([] {
                   tEmergencyCheck c = SwitchOverCheck();
                   c.MarkMs.reset();
                   return c;
               })
            << kNow << "nicht markiert";
        QTest::newRow("duration, after the rated hour")
            << std::function<tEmergencyCheck()>(DurationCheck) << kNow << "erfüllt";
        QTest::newRow("duration, still running")
            << std::function<tEmergencyCheck()>(DurationCheck)
            << int64_t(DurationCheck().StartMs + 30 * kMinute) << "offen";
    }
    void verdictText()
    {
        QFETCH(std::function<tEmergencyCheck()>, make);
        QFETCH(int64_t, now);
        QTEST(EmergencyVerdictText(make(), now), "verdict");
    }

    // A route too long for one strip at a readable size wraps onto strips one under the other,
    // each point with its value, and the page breaks between strips, not through one.
    void longRouteWraps_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("pages");
        QTest::newRow("45 m, one page") << 45.0 << 2;
        QTest::newRow("160 m, over pages") << 160.0 << 3;
    }
    void longRouteWraps()
    {
        QFETCH(double, length);
        tEmergencyDoc doc;
        // Each centre-line point's value names its column (10 + column / 100 lx).
        doc.Checks = {Grid(tEmergencyKind::Route, "Gang", length, 1.5,
                           [](int row, int column) { return row == 1 ? 10 + column / 100.0 : 1.0; },
                           kStart)};
        const tSurvey& points = doc.Checks[0].Points;
        const QByteArray pdf = EmergencyReportPdf(doc, kNow, u',');
        QTEST(int(pdf.count("/Type /Page\n")), "pages");
        const QString text = PdfText(pdf);
        for (int c = 0; c < points.Columns(); ++c) {
            const QString value = QString::number(10 + c / 100.0, 'f', 2).replace(u'.', u',');
            QVERIFY2(text.contains(value), qPrintable(value));
        }
        QVERIFY(!text.contains(QStringLiteral("Messwerte: Gang"))); // no tables: on the strips
    }

    // The report in the language's words and numbers: English from the language's messages
    // file, German from the defaults.
    void report_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("secondFormat"); // the mark's date and time to the second
        const int open = OpenArea().Points.CellCount();
        const QString openPart = QStringLiteral("%1 von %2 gemessen").arg(open - 1).arg(open);
        QTest::newRow("German")
            << 0 << QByteArray()
            << QStringList{"Seite 1 von 5", "Seite 3 von 5", "Seite 5 von 5",
                           "Prüfbericht Sicherheitsbeleuchtung – Verwaltung Süd, Erdgeschoss",
                           "Verwaltung Süd", "Muster GmbH", "B. Prüfer", "ORBITEL 7718 C", "SN-77180",
                           "Netz am Unterverteiler getrennt.",
                           "Grenzwerte: EN 1838, EN 1838 Werknorm",
                           // the route: the centre line 2.0 to 3.8 lx, the band's 1.2 lx
                           "Prüfung 1 von 4: Flur EG", "Rettungsweg", "Grenzwerte: EN 1838",
                           "Emin auf der Mittellinie mindestens", "1,00 lx", "40",
                           "erfüllt (2,00 lx)", "3,80 lx", "erfüllt (1,90)", "erfüllt (1,20 lx)",
                           "Anforderung Mittelband mindestens 0,50 lx",
                           // the open area: the user's preset, a point missing
                           "Prüfung 2 von 4: Halle 2", "Grenzwerte: EN 1838 Werknorm",
                           "Anforderung Emin mindestens 0,60 lx", openPart,
                           // the switch-over: 4 s passes, 61 s fails
                           "Prüfung 3 von 4: Ausgang Nord", "Umschaltzeit", "erfüllt (4,0 s)",
                           "nicht erfüllt (61,0 s)", "Anforderung 100 % nach höchstens 60 s",
                           "Zeitauflösung der Kurve", "1,0 s", "t / s", "50 % = 0,50 lx",
                           // the duration run
                           "Prüfung 4 von 4: Treppe", "Betriebsdauer", "Bemessungsbetriebsdauer",
                           "1:00:00", "1,10 lx", "erfüllt (1,10 lx)", "t / min"}
            << QStringList{"Page", "Seite 6", "met (", "4.0 s"} << "dd.MM.yy HH:mm:ss";
        QTest::newRow("English")
            << 1
            << QByteArray("[general]\r\nsurveyPageMsg=Page %1 of %2\r\nsurveyMetMsg=met (%1)\r\n"
                          "surveyNotMetMsg=not met (%1)\r\nsurveyPartMsg=%1 of %2 measured\r\n"
                          "emRepLimitsHeadMsg=Limits: %1\r\nemKindSwitchOverMsg=Switch-over time\r\n"
                          "emRepCheckHeadMsg=Check %1 of %2: %3\r\n")
            << QStringList{"Page 1 of 5", "Page 5 of 5", "Check 3 of 4: Ausgang Nord",
                           "Switch-over time", "Limits: EN 1838", "Limits: EN 1838 Werknorm",
                           "met (4.0 s)", "not met (61.0 s)", "met (1.90)", "met (1.10 lx)",
                           "1.0 s", "50 % = 0.50 lx",
                           QStringLiteral("%1 of %2 measured").arg(open - 1).arg(open)}
            << QStringList{"Seite", "4,0 s", "erfüllt (", "Prüfung 3 von 4", openPart}
            << "M/d/yy h:mm:ss AP";
    }
    void report()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, messages);
        const tLanguageFolder folder(language);
        if (!messages.isEmpty()) WriteAll(MessagesLanguageFile(), messages);
        CreateMsgManager();
        QLocale::setDefault(QLocale(language == 1 ? QLocale::English : QLocale::German));
        const QChar point = language == 1 ? u'.' : u',';
        const tEmergencyDoc doc = Building();
        const QByteArray pdf = EmergencyReportPdf(doc, kNow, point);
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(int(pdf.count("/Type /Page\n")), 5);
        const QString text = PdfText(pdf).simplified();
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        // The measuring period from the first to the last reading, and the report's own date,
        // in the language's format.
        shown << Stamp(kStart) << Stamp(DurationCheck().Series.back().StampMs) << Stamp(kNow)
              << QLocale().toString(QDate(2026, 2, 10), QLocale::ShortFormat);
        QFETCH(QString, secondFormat);
        shown << QLocale().toString(QDateTime::fromMSecsSinceEpoch(*SwitchOverCheck().MarkMs), secondFormat);
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" in:\n") + text));
    }
};

QTEST_MAIN(TestEmergencyReport)
#include "test_emergencyreport.moc"
