// Emergency-lighting checks: the verdicts of EN 1838's limits for routes, open areas and
// high-risk task areas, the grids they are measured on, the switch-over times from a ramp and
// the rated-duration run, and the user's presets.
#include "common/unit.h"
#include "survey/emergency.h"
#include "surveyspec.h"

#include <QtTest>

namespace {

// "yes", "no" or "none" for a verdict.
QString VerdictText(const std::optional<bool>& met)
{
    return !met ? QStringLiteral("none") : *met ? QStringLiteral("yes") : QStringLiteral("no");
}

QString Number(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'f', 2) : QStringLiteral("none");
}

// Points as laid for a place of their grid's size (a metre a point).
tSurvey Laid(tSurvey points)
{
    tSurveySetup s = points.Setup();
    s.Length = points.Columns();
    s.Width = points.Rows();
    points.SetDetails(s);
    return points;
}

// A switch-over check whose readings come every stepMs from 0 on, the mark at markMs; the
// value at t ms after the mark is ramp(t).
template <class tRamp>
tEmergencyCheck Ramp(int64_t markMs, int stepMs, int64_t untilMs, double required, tRamp ramp)
{
    tEmergencyCheck check;
    check.Kind = tEmergencyKind::SwitchOver;
    check.RequiredLux = required;
    check.MarkMs = markMs;
    for (int64_t t = 0; t <= untilMs; t += stepMs)
        check.Series.push_back({t, float(t < markMs ? 300.0 : ramp(t - markMs)), UnitLux, false});
    return check;
}

} // namespace

class TestEmergency : public QObject {
    Q_OBJECT
private slots:
    // Figures and verdicts of grid checks; points in lux unless told, "-" for one not measured.
    void gridVerdicts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("points");
        QTest::addColumn<double>("normal");   // high-risk: the normal lighting, 0 for none
        QTest::addColumn<QString>("figures"); // Emin Emax ratio required | min ratio band all
        const int route = int(tEmergencyKind::Route), open = int(tEmergencyKind::OpenArea),
                  risk = int(tEmergencyKind::HighRisk);
        QTest::newRow("route: Emin met, ratio 45.5 too high")
            << route << "1.2 1.1 50" << 0.0 << "1.10 50.00 45.45 1.00 | yes no none no";
        QTest::newRow("route within both")
            << route << "1.2 1.1 40" << 0.0 << "1.10 40.00 36.36 1.00 | yes yes none yes";
        QTest::newRow("route too dark")
            << route << "0.9 1.1 2" << 0.0 << "0.90 2.00 2.22 1.00 | no yes none no";
        QTest::newRow("route with a point missing: no verdict")
            << route << "1.2 - 50" << 0.0 << "1.20 50.00 41.67 1.00 | none none none none";
        QTest::newRow("route's band: centre line judged alone, the edges at half")
            << route << "0.6 0.7 0.6 | 1.2 1.1 5 | 0.5 0.6 0.6" << 0.0
            << "1.10 5.00 4.55 1.00 | yes yes yes yes";
        QTest::newRow("route's band edge below half")
            << route << "0.6 0.4 0.6 | 1.2 1.1 5 | 0.5 0.6 0.6" << 0.0
            << "1.10 5.00 4.55 1.00 | yes yes no no";
        QTest::newRow("open area at 0.4 lx fails")
            << open << "0.4 0.6 | 0.8 1.0" << 0.0 << "0.40 1.00 2.50 0.50 | no yes none no";
        QTest::newRow("open area met")
            << open << "0.5 0.6 | 0.8 19.9" << 0.0 << "0.50 19.90 39.80 0.50 | yes yes none yes";
        QTest::newRow("open area with a dark point: ratio unbounded")
            << open << "0 0.6 | 0.8 1.0" << 0.0 << "0.00 1.00 none 0.50 | no no none no";
        QTest::newRow("high risk: 10 % of 500 lx")
            << risk << "52 60 | 55 70" << 500.0 << "52.00 70.00 1.35 50.00 | yes yes none yes";
        QTest::newRow("high risk: at least 15 lx")
            << risk << "14 20 | 16 18" << 100.0 << "14.00 20.00 1.43 15.00 | no yes none no";
        QTest::newRow("high risk: Emax / Emin above 10")
            << risk << "16 200 | 20 20" << 100.0 << "16.00 200.00 12.50 15.00 | yes no none no";
        QTest::newRow("high risk without the normal lighting: no Emin verdict")
            << risk << "16 20 | 20 20" << 0.0 << "16.00 20.00 1.25 none | none yes none none";
    }
    void gridVerdicts()
    {
        QFETCH(int, kind);
        QFETCH(QString, points);
        QFETCH(double, normal);
        QFETCH(QString, figures);
        tEmergencyCheck check;
        check.Kind = tEmergencyKind(kind);
        check.Points = Laid(SurveyOf(points, UnitLux));
        if (normal > 0) check.NormalLux = normal;
        const tEmergencyFigures f = EmergencyFigures(check);
        const QString shown =
            QStringList{Number(f.Emin), Number(f.Emax), Number(f.Ratio), Number(f.RequiredMin)}
                .join(u' ') +
            QStringLiteral(" | ") +
            QStringList{VerdictText(f.MinMet), VerdictText(f.RatioMet), VerdictText(f.BandMet),
                        VerdictText(f.AllMet())}
                .join(u' ');
        QCOMPARE(shown, figures);
    }

    // Points not laid yet are none to count: no figures, no verdict.
    void notLaid()
    {
        tEmergencyCheck check;
        check.Kind = tEmergencyKind::Route;
        check.Points = SurveyOf("1.2 1.1", UnitLux);
        QVERIFY(!GridLaid(check));
        const tEmergencyFigures f = EmergencyFigures(check);
        QCOMPARE(f.Total, 0);
        QVERIFY(!f.Emin && !f.AllMet());
    }

    // Footcandles count in lux.
    void footcandlesInLux()
    {
        tEmergencyCheck check;
        check.Kind = tEmergencyKind::OpenArea;
        check.Points = Laid(SurveyOf("0.05 0.1", UnitFootcandle));
        const tEmergencyFigures f = EmergencyFigures(check);
        QVERIFY(std::fabs(*f.Emin - 0.05 * 10.763910416709722) < 1e-6);
        QCOMPARE(f.MinMet, std::optional<bool>(true));
    }

    // The grids: a route's points at the centres of stretches no longer than the spacing,
    // with the band's edges a quarter of the width either side (and the ends of the route
    // left out by as much as the band's edge lies from the wall); an open area with its border
    // left out and planned by the survey's rule; a border that leaves nothing gives none.
    void grids_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<bool>("band");
        QTest::addColumn<QString>("grid"); // rows x columns, first point x;y, or "none"
        const int route = int(tEmergencyKind::Route), open = int(tEmergencyKind::OpenArea),
                  risk = int(tEmergencyKind::HighRisk);
        QTest::newRow("route 10 m, every metre")
            << route << 10.0 << 2.0 << 1.0 << false << "1x10 0.50;1.00";
        QTest::newRow("route 10.5 m, every 2 m")
            << route << 10.5 << 2.0 << 2.0 << false << "1x6 0.88;1.00";
        QTest::newRow("route with band pairs")
            << route << 4.0 << 2.0 << 1.0 << true << "3x4 0.69;0.50";
        QTest::newRow("route without spacing") << route << 4.0 << 2.0 << 0.0 << false << "none";
        QTest::newRow("open area 10 x 6, 0.5 m border")
            << open << 10.0 << 6.0 << 1.0 << false << "6x10 0.95;0.92";
        QTest::newRow("open area narrower than its borders")
            << open << 10.0 << 0.9 << 1.0 << false << "none";
        QTest::newRow("high-risk area 3 x 2, no border")
            << risk << 3.0 << 2.0 << 1.0 << false << "5x7 0.21;0.20";
    }
    void grids()
    {
        QFETCH(int, kind);
        QFETCH(double, length);
        QFETCH(double, width);
        QFETCH(double, spacing);
        QFETCH(bool, band);
        QFETCH(QString, grid);
        tEmergencyCheck check;
        check.Kind = tEmergencyKind(kind);
        check.LengthM = length;
        check.WidthM = width;
        check.SpacingM = spacing;
        check.BandPairs = band;
        if (!PlanEmergencyGrid(check)) {
            QCOMPARE(QStringLiteral("none"), grid);
            return;
        }
        const tSurveySetup& s = check.Points.Setup();
        const QString shown = QStringLiteral("%1x%2 %3;%4")
                                  .arg(check.Points.Rows())
                                  .arg(check.Points.Columns())
                                  .arg(s.Band + s.SpacingX / 2, 0, 'f', 2)
                                  .arg(s.Band + s.SpacingY / 2, 0, 'f', 2);
        QCOMPARE(shown, grid);
        QCOMPARE(check.Points.MeasuredCount(), 0);
        QCOMPARE(s.Unit, uint8_t(UnitLux));
        if (band) { // the band's edges at a quarter and three quarters of the width
            QCOMPARE(s.Band + s.SpacingY * 2.5, 0.75 * width);
            QCOMPARE(RouteCentreRow(check.Points), 1);
        }
    }

    // Switch-over times from a ramp on the virtual clock: a reading a second (then the
    // curve's resolution is a second), the first reaching half and all of 1 lx.
    void switchOver_data()
    {
        QTest::addColumn<int>("halfAtS");
        QTest::addColumn<int>("fullAtS");
        QTest::addColumn<int>("untilS");
        QTest::addColumn<QString>("verdicts");
        QTest::newRow("50 % at 4 s, 100 % at 61 s") << 4 << 61 << 90 << "4.00 61.00 yes no";
        QTest::newRow("both in time") << 2 << 30 << 90 << "2.00 30.00 yes yes";
        QTest::newRow("half too late") << 6 << 30 << 90 << "6.00 30.00 no yes";
        QTest::newRow("on the limits") << 5 << 60 << 90 << "5.00 60.00 yes yes";
        QTest::newRow("still rising: no verdict on the full value")
            << 3 << 1000 << 40 << "3.00 none yes none";
        QTest::newRow("never reached, past both limits") << 1000 << 1000 << 70 << "none none no no";
    }
    void switchOver()
    {
        QFETCH(int, halfAtS);
        QFETCH(int, fullAtS);
        QFETCH(int, untilS);
        QFETCH(QString, verdicts);
        const int64_t mark = 10000;
        tEmergencyCheck check = Ramp(mark, 1000, mark + untilS * 1000 + 500, 1.0, [&](int64_t t) {
            const double s = t / 1000.0;
            return s >= fullAtS ? 1.2 : s >= halfAtS ? 0.6 : 0.0;
        });
        const tSwitchOverResult r = SwitchOver(check);
        const auto seconds = [](const std::optional<double>& s) {
            return s ? QString::number(*s, 'f', 2) : QStringLiteral("none");
        };
        QCOMPARE(QStringList({seconds(r.HalfS), seconds(r.FullS), VerdictText(r.HalfMet),
                              VerdictText(r.FullMet)})
                     .join(u' '),
                 verdicts);
        QCOMPARE(r.ResolutionMs, 1000);
        // Before the mark the normal lighting counts for nothing.
        QVERIFY(!r.HalfS || *r.HalfS >= 0);
    }

    // The reading in progress at the mark still holds the normal lighting: it reaches nothing.
    void switchOverReadingInProgress()
    {
        tEmergencyCheck check = Ramp(10000, 139, 20000, 1.0, [](int64_t t) {
            return t < 139 ? 505.0 : t < 1500 ? 0.0 : 3.0;
        });
        check.MarkMs = 10000 - 60; // pressed 60 ms before a reading came in
        const tSwitchOverResult r = SwitchOver(check);
        QCOMPARE(r.ResolutionMs, 139);
        QVERIFY(r.HalfS && *r.HalfS > 1.4);
        QCOMPARE(r.FullMet, std::optional<bool>(true));
    }

    void switchOverWithoutMark()
    {
        tEmergencyCheck check = Ramp(0, 250, 5000, 1.0, [](int64_t) { return 2.0; });
        check.MarkMs.reset();
        const tSwitchOverResult r = SwitchOver(check);
        QVERIFY(!r.HalfS && !r.HalfMet && !r.FullMet);
    }

    // The rated duration: no verdict before its end; then the last minute's lowest reading.
    void duration_data()
    {
        QTest::addColumn<int>("nowMin");
        QTest::addColumn<double>("lastMinute"); // the value of the readings from 59 min on
        QTest::addColumn<QString>("result");    // progress remaining lowest last verdict
        QTest::newRow("half way") << 30 << 1.5 << "0.50 1800 1.20 none none";
        QTest::newRow("at the end, met") << 60 << 1.5 << "1.00 0 1.20 1.50 yes";
        QTest::newRow("at the end, too dark") << 60 << 0.8 << "1.00 0 0.80 0.80 no";
        QTest::newRow("past the end") << 75 << 1.5 << "1.00 0 1.20 1.50 yes";
    }
    void duration()
    {
        QFETCH(int, nowMin);
        QFETCH(double, lastMinute);
        QFETCH(QString, result);
        tEmergencyCheck check;
        check.Kind = tEmergencyKind::Duration;
        check.StartMs = 1000000;
        check.IntervalMs = 10000;
        check.RequiredLux = 1.0;
        for (int64_t t = 0; t <= int64_t(nowMin) * 60000 && t <= 75 * 60000; t += 10000) {
            const float v = t >= 59 * 60000 ? float(lastMinute) : t < 60000 ? 1.2f : 2.0f;
            check.Series.push_back({check.StartMs + t, v, UnitLux, false});
        }
        const tDurationResult r = Duration(check, check.StartMs + int64_t(nowMin) * 60000);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(r.Progress, 0, 'f', 2)
                     .arg(r.RemainingMs / 1000)
                     .arg(Number(r.Lowest), Number(r.LastMinuteLowest), VerdictText(r.Met)),
                 result);
    }

    // The user's presets: a block per name, the shipped one replaced by its own name, lines
    // that cannot be read named and left out.
    void presets()
    {
        tEmergencyLimits own;
        own.Name = QStringLiteral("DIN VDE 0108 (alt)");
        own.RouteMinLux = 1;
        own.RatedHours = 3;
        tEmergencyLimits shipped = ShippedEmergencyLimits();
        shipped.HighRiskMinLux = 20;
        const QByteArray bytes = WriteEmergencyPresets({shipped, own});
        QStringList bad;
        const std::vector<tEmergencyLimits> back = ReadEmergencyPresets(bytes, &bad);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));
        QCOMPARE(back.size(), size_t(2));
        QVERIFY(back[0] == shipped);
        QVERIFY(back[1] == own);
        // The shipped name with other figures is told apart from the shipped preset.
        QVERIFY(ShippedNameOtherValues(shipped));
        QVERIFY(!ShippedNameOtherValues(ShippedEmergencyLimits()));
        QVERIFY(!ShippedNameOtherValues(own));
        const std::vector<tEmergencyLimits> merged = MergedEmergencyPresets(back);
        QCOMPARE(merged.size(), size_t(2));
        QCOMPARE(merged[0].HighRiskMinLux, 20.0);

        const std::vector<tEmergencyLimits> broken =
            ReadEmergencyPresets("route_min_lx 2\nname A\nroute_min_lx x\nfoo 1\nopen_min_lx 0.8\n"
                                 "name B\nroute_band_share 1.5\nname C\nrated_hours 1e300\n",
                                 &bad);
        QCOMPARE(broken.size(), size_t(1));
        QCOMPARE(broken[0].Name, QStringLiteral("A"));
        QCOMPARE(broken[0].OpenMinLux, 0.8);
        QCOMPARE(bad, QStringList({"1: route_min_lx", "3: route_min_lx", "4: foo",
                                   "6: route_band_share", "8: rated_hours"}));
    }
};

QTEST_APPLESS_MAIN(TestEmergency)
#include "test_emergency.moc"
