// The figures of a display measurement: grey scale and gamma, GSDF conformance, uniformity,
// contrast and warm-up, each against displays whose answer is known.
#include "measuring/displayfigures.h"

#include <QtTest>
#include <cmath>
#include <functional>

// Checks each figure of a display measurement against simulated displays whose answer follows from
// how they were built. Levels samples any luminance curve at given signals, GsdfDisplay spaces
// levels evenly in JND index, and Even fills an n x n grid with one value. Each `_data` slot fills
// a table that QTest runs through the slot of the same name, which reads it back with QFETCH. The
// metatype declarations let these vectors, enums and structs travel as table columns.
Q_DECLARE_METATYPE(tGreyReference)
Q_DECLARE_METATYPE(tDisplayVerdict)
Q_DECLARE_METATYPE(tContrast::tKind)
Q_DECLARE_METATYPE(std::vector<tGreyLevel>)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<bool>)
Q_DECLARE_METATYPE(std::vector<std::optional<double>>)

namespace {

// How a simulated display answers a signal.
enum class tCurve { Bt1886, PowerLaw, Gsdf };

// Keeps the order of the signals given and calls the curve once per signal, so an empty list gives
// no levels.
std::vector<tGreyLevel> Levels(const std::vector<double>& levelSignals,
                               const std::function<double(double)>& luminance)
{
    std::vector<tGreyLevel> levels;
    for (const double s : levelSignals)
        levels.push_back({s, luminance(s)});
    return levels;
}

// A display calibrated to the GSDF from black to white, as seen with the room's light.
std::vector<tGreyLevel> GsdfDisplay(int count, double black, double white, double ambient)
{
    // The room's light is added before taking the JND index, because the GSDF judges what reaches
    // the eye. Each level sits at an even share of the JND span and has the ambient subtracted
    // again, so the level holds only the display's own light. With count 18, level i sits at i/17
    // of the span and signal i/17; count must be at least 2 because the step divides by count - 1.
    const double j0 = GsdfJnd(black + ambient), j1 = GsdfJnd(white + ambient);
    std::vector<tGreyLevel> levels;
    for (int i = 0; i < count; ++i)
        levels.push_back(
            {double(i) / (count - 1), GsdfLuminance(j0 + (j1 - j0) * i / (count - 1)) - ambient});
    return levels;
}

// One entry per grid point, n * n of them, so 5 gives 25; the tests index them row by row, with
// column point % n and row point / n.
std::vector<std::optional<double>> Even(int n, double value)
{
    return std::vector<std::optional<double>>(size_t(n * n), value);
}

} // namespace

class tdisplayfiguresTest : public QObject {
    Q_OBJECT
private slots:
    void greyScale_data();
    void greyScale();
    void greyScaleMonotonic_data();
    void greyScaleMonotonic();
    void greyScaleWithoutBlackOrWhite();
    void gsdf_data();
    void gsdf();
    void gsdfRoundTrip();
    void dicom_data();
    void dicom();
    void uniformityPoints_data();
    void uniformityPoints();
    void uniformity_data();
    void uniformity();
    void contrast_data();
    void contrast();
    void checkerContrast();
    void warmUp_data();
    void warmUp();
};

void tdisplayfiguresTest::greyScale_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<double>("white");
    QTest::addColumn<double>("black");
    QTest::addColumn<double>("exponent");
    QTest::addColumn<int>("count");
    QTest::addColumn<tGreyReference>("reference");
    QTest::addColumn<double>("referenceGamma");
    QTest::addColumn<double>("gamma");        // the overall fit
    QTest::addColumn<double>("levelGamma");   // every level's; NaN: not checked
    QTest::addColumn<double>("maxDeviation"); // at most, percent

    // Stored as int because the column is int; greyScale casts them back to tCurve.
    const int bt = int(tCurve::Bt1886), pl = int(tCurve::PowerLaw);
    // NaN in a gamma column marks a figure the row does not check.
    const double none = std::nan("");
    // A BT.1886 display must fit back to the 2.4 it was built with, whatever its white, its black
    // and its number of levels.
    QTest::newRow("BT.1886 100/0.1, 17 levels")
        << bt << 100.0 << 0.1 << 2.4 << 17 << tGreyReference::Bt1886 << 2.4 << 2.4 << none << 0.5;
    QTest::newRow("BT.1886 100/0.1, 9 levels")
        << bt << 100.0 << 0.1 << 2.4 << 9 << tGreyReference::Bt1886 << 2.4 << 2.4 << none << 0.5;
    QTest::newRow("BT.1886 350/1.2, 33 levels")
        << bt << 350.0 << 1.2 << 2.4 << 33 << tGreyReference::Bt1886 << 2.4 << 2.4 << none << 0.5;
    // With a black of 0 the power law is exact at every level, so each inner level's gamma is 2.2
    // and the deviation stays below 0.001 %.
    QTest::newRow("power law 2.2, black 0")
        << pl << 200.0 << 0.0 << 2.2 << 17 << tGreyReference::PowerLaw << 2.2 << 2.2 << 2.2
        << 0.001;
    // Per-level gamma takes the black off; the overall fit keeps BT.1886's offset.
    QTest::newRow("power law 2.2, black 1")
        << pl << 200.0 << 1.0 << 2.2 << 17 << tGreyReference::PowerLaw << 2.2 << none << 2.2
        << 0.001;
    // Judged against a reference it does not follow: the deviation shows it.
    QTest::newRow("power law 1.8 against BT.1886")
        << pl << 200.0 << 0.0 << 1.8 << 9 << tGreyReference::Bt1886 << 2.4 << 1.8 << 1.8 << 1000.0;
}

void tdisplayfiguresTest::greyScale()
{
    QFETCH(int, curve);
    QFETCH(double, white);
    QFETCH(double, black);
    QFETCH(double, exponent);
    QFETCH(int, count);
    QFETCH(tGreyReference, reference);
    QFETCH(double, referenceGamma);
    QFETCH(double, gamma);
    QFETCH(double, levelGamma);
    QFETCH(double, maxDeviation);

    // GreySignals spreads the signals evenly from 0 to 1, as the front and back checks below show.
    // The lambda captures the fetched values by reference and picks the curve per row.
    const auto levels = Levels(GreySignals(count), [&](double v) {
        return tCurve(curve) == tCurve::Bt1886 ? Bt1886Luminance(v, white, black, exponent)
                                               : PowerLawLuminance(v, white, black, exponent);
    });
    // Handed in out of order: the figures sort them.
    std::vector<tGreyLevel> shuffled(levels.rbegin(), levels.rend());
    // The reference goes in as its kind and its gamma; the reversed order checks that GreyFigures
    // sorts by signal.
    const tGreyFigures f = GreyFigures(shuffled, {reference, referenceGamma});

    QVERIFY(f.Valid);
    QVERIFY(f.Monotonic);
    QCOMPARE(f.Levels.size(), size_t(count));
    QCOMPARE(f.Levels.front().Signal, 0.0);
    QCOMPARE(f.Levels.back().Signal, 1.0);
    QCOMPARE(f.Black, black);
    QCOMPARE(f.White, white);
    QVERIFY(f.Gamma);
    if (!std::isnan(gamma))
        QVERIFY2(std::abs(*f.Gamma - gamma) <= 0.01, qPrintable(QString::number(*f.Gamma)));
    QVERIFY(f.MaxDeviationPercent <= maxDeviation);
    for (const tGreyLevelFigures& level : f.Levels) {
        // Only levels strictly between black and white carry a gamma of their own; the two ends
        // have none.
        const bool inner = level.Signal > 0 && level.Signal < 1;
        QCOMPARE(level.Gamma.has_value(), inner);
        if (inner && !std::isnan(levelGamma)) QVERIFY(std::abs(*level.Gamma - levelGamma) < 1e-9);
        if (level.DeviationPercent)
            QVERIFY(std::abs(*level.DeviationPercent) <= maxDeviation);
        else
            QCOMPARE(level.Reference, 0.0); // only black against a black of 0
    }
    // The BT.1886 formula itself: through black and white at both ends.
    QVERIFY(std::abs(Bt1886Luminance(0, white, black) - black) < 1e-9);
    QVERIFY(std::abs(Bt1886Luminance(1, white, black) - white) < 1e-9);
}

void tdisplayfiguresTest::greyScaleMonotonic_data()
{
    QTest::addColumn<std::vector<double>>("luminances"); // at evenly spread levelSignals
    QTest::addColumn<std::vector<bool>>("rises");

    // Each level is compared with the one below it, and the first level counts as rising.
    QTest::newRow("rising") << std::vector<double>{0.2, 5, 20, 60, 120}
                            << std::vector<bool>{true, true, true, true, true};
    QTest::newRow("one level darker") << std::vector<double>{0.2, 5, 4, 60, 120}
                                      << std::vector<bool>{true, true, false, true, true};
    // An equal luminance is not a rise: the rise must be strict.
    QTest::newRow("one level as bright") << std::vector<double>{0.2, 5, 20, 20, 120}
                                         << std::vector<bool>{true, true, true, false, true};
}

void tdisplayfiguresTest::greyScaleMonotonic()
{
    QFETCH(std::vector<double>, luminances);
    QFETCH(std::vector<bool>, rises);
    // One evenly spread signal per luminance, so five luminances get signals 0, 0.25, 0.5, 0.75
    // and 1.
    const auto levelSignals = GreySignals(int(luminances.size()));
    std::vector<tGreyLevel> levels;
    for (size_t i = 0; i < luminances.size(); ++i)
        levels.push_back({levelSignals[i], luminances[i]});
    // An empty reference is enough here, because only Rises and Monotonic are checked.
    const tGreyFigures f = GreyFigures(levels, {});
    QVERIFY(f.Valid);
    // Monotonic is expected to hold only when every level rises.
    bool all = true;
    for (size_t i = 0; i < rises.size(); ++i) {
        QCOMPARE(f.Levels[i].Rises, bool(rises[i]));
        all = all && rises[i];
    }
    QCOMPARE(f.Monotonic, all);
}

void tdisplayfiguresTest::greyScaleWithoutBlackOrWhite()
{
    // No white, then white as dark as black: nothing to judge against, levels still listed.
    const std::vector<std::vector<tGreyLevel>> cases = {
        {{0, 0.1}, {0.5, 20}},
        {{0, 5}, {0.5, 5}, {1, 5}},
        {},
    };
    // The first case has no level at signal 1, the second has white equal to black, and the third
    // is empty; each must give no figures while still returning one entry per level handed in.
    for (const auto& levels : cases) {
        const tGreyFigures f = GreyFigures(levels, {});
        QVERIFY(!f.Valid);
        QVERIFY(!f.Gamma);
        QCOMPARE(f.Levels.size(), levels.size());
        for (const auto& level : f.Levels)
            QVERIFY(!level.Gamma && !level.DeviationPercent);
    }
}

void tdisplayfiguresTest::gsdf_data()
{
    QTest::addColumn<double>("jnd");
    QTest::addColumn<double>("luminance");
    QTest::addColumn<double>("tolerance"); // relative
    // The table of DICOM PS3.14 at both ends.
    QTest::newRow("j 1") << 1.0 << 0.05 << 0.001;
    QTest::newRow("j 1023") << 1023.0 << 3993.4 << 0.001;
}

void tdisplayfiguresTest::gsdf()
{
    QFETCH(double, jnd);
    QFETCH(double, luminance);
    QFETCH(double, tolerance);
    // Relative tolerance: the luminance must lie within 0.1 % of the table's value.
    QVERIFY(std::abs(GsdfLuminance(jnd) / luminance - 1) < tolerance);
    // The inverse only has to land within half a JND index.
    QVERIFY(std::abs(GsdfJnd(luminance) - jnd) < 0.5);
}

void tdisplayfiguresTest::gsdfRoundTrip()
{
    double previous = 0;
    // Over the whole index range, luminance must rise strictly, and the inverse must come back
    // within 0.2 of each index.
    for (int j = 1; j <= 1023; ++j) {
        const double l = GsdfLuminance(j);
        QVERIFY(l > previous); // rises all the way
        previous = l;
        QVERIFY2(std::abs(GsdfJnd(l) - j) < 0.2, qPrintable(QString::number(j)));
    }
}

void tdisplayfiguresTest::dicom_data()
{
    QTest::addColumn<std::vector<tGreyLevel>>("levels");
    QTest::addColumn<double>("ambient");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("met");

    // Built to the GSDF and judged in the same room, so every step matches.
    QTest::newRow("GSDF display") << GsdfDisplay(18, 0.5, 350, 0.0) << 0.0 << true << true;
    // The display was built for an ambient of 0.3 and is judged with 0.3, so its steps match
    // again.
    QTest::newRow("GSDF display for its room")
        << GsdfDisplay(18, 0.4, 350, 0.3) << 0.3 << true << true;
    // Calibrated for a bright room, judged in the dark: its dark steps are too steep.
    QTest::newRow("GSDF display for another room")
        << GsdfDisplay(18, 0.4, 350, 3.0) << 0.0 << true << false;
    // A 2.2 power law does not follow the GSDF's steps, so the display is judged but fails.
    QTest::newRow("power law, low black")
        << Levels(GreySignals(18), [](double v) { return PowerLawLuminance(v, 300, 0.3, 2.2); })
        << 0.1 << true << false;
    // Swapping levels 8 and 9 makes one step fall while the rest stay on the GSDF; the figures are
    // still computed but not met.
    auto falling = GsdfDisplay(18, 0.5, 350, 0.0);
    std::swap(falling[8].Luminance, falling[9].Luminance);
    QTest::newRow("a level darker than the one below") << falling << 0.0 << true << false;
    // A black of 0.01 lies below the 0.05 the GSDF gives at index 1, so there is nothing to judge.
    QTest::newRow("black below the GSDF")
        << Levels(GreySignals(18), [](double v) { return PowerLawLuminance(v, 300, 0.01, 2.2); })
        << 0.0 << false << false;
    // A single level has no step to judge.
    QTest::newRow("one level") << std::vector<tGreyLevel>{{0, 1}} << 0.0 << false << false;
}

void tdisplayfiguresTest::dicom()
{
    QFETCH(std::vector<tGreyLevel>, levels);
    QFETCH(double, ambient);
    QFETCH(bool, valid);
    QFETCH(bool, met);
    // The third argument is the step limit in percent, returned as LimitPercent.
    const tDicomFigures f = DicomFigures(levels, ambient, 10);
    QCOMPARE(f.Valid, valid);
    QCOMPARE(f.Met, met);
    QCOMPARE(f.AmbientLuminance, ambient);
    QCOMPARE(f.LimitPercent, 10.0);
    if (!valid) return;
    // One deviation per pair of neighbouring levels: 18 levels give 17 steps.
    QCOMPARE(f.StepDeviationPercent.size(), levels.size() - 1);
    double worst = 0;
    for (const double d : f.StepDeviationPercent)
        worst = std::max(worst, std::abs(d));
    // MaxDeviationPercent is the largest absolute step deviation, kept with no sign.
    QCOMPARE(f.MaxDeviationPercent, worst);
    if (met) QVERIFY(worst < 1); // exact but for the inverse's rounding
}

void tdisplayfiguresTest::uniformityPoints_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<std::vector<double>>("shares");
    // For 3 the outer points sit at 0.1 and 0.9, the same as for 5; for 5 and 7 each point is the
    // centre of one of n equal bands, (2i + 1) / (2n), so 7 with i = 1 gives 3/14.
    QTest::newRow("3 x 3") << 3 << std::vector<double>{0.1, 0.5, 0.9};
    QTest::newRow("5 x 5") << 5 << std::vector<double>{0.1, 0.3, 0.5, 0.7, 0.9};
    QTest::newRow("7 x 7") << 7 << std::vector<double>{1 / 14.0, 3 / 14.0,  5 / 14.0, 0.5,
                                                       9 / 14.0, 11 / 14.0, 13 / 14.0};
}

void tdisplayfiguresTest::uniformityPoints()
{
    QFETCH(int, n);
    QFETCH(std::vector<double>, shares);
    for (int i = 0; i < n; ++i)
        QVERIFY(std::abs(UniformityPointShare(n, i) - shares[size_t(i)]) < 1e-12);
    // The centre point, (n * n) / 2, lies in the middle.
    const int centre = n * n / 2;
    QCOMPARE(UniformityPointShare(n, centre % n), 0.5);
    QCOMPARE(UniformityPointShare(n, centre / n), 0.5);
}

void tdisplayfiguresTest::uniformity_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<std::vector<std::optional<double>>>("l100");
    QTest::addColumn<std::vector<std::optional<double>>>("l50");
    QTest::addColumn<tDisplayVerdict>("shall");
    QTest::addColumn<tDisplayVerdict>("should");
    QTest::addColumn<tDisplayVerdict>("contrast");
    QTest::addColumn<double>("nonUniformity"); // at 100 %

    const auto met = tDisplayVerdict::Met, failed = tDisplayVerdict::Failed,
               none = tDisplayVerdict::NoVerdict;
    // An even grid has no deviation, so all three verdicts are met; the 50 % value only has to be
    // even as well.
    QTest::newRow("even 5 x 5") << 5 << Even(5, 200) << Even(5, 43) << met << met << met << 0.0;
    // Without a 50 % pass, contrast uniformity has no verdict, while Shall and Should are still
    // judged at full white.
    QTest::newRow("even 3 x 3, no 50 % pass")
        << 3 << Even(3, 200) << std::vector<std::optional<double>>() << met << met << none << 0.0;

    // 176 of 200 in corner 0 is 88 %: 12 % non-uniformity, which fails both Shall and Should under
    // the default limits.
    auto corner88 = Even(5, 200);
    corner88[0] = 176;
    auto corner88Half = Even(5, 40);
    corner88Half[0] = 35.2; // the same ratio: contrast uniform
    QTest::newRow("corner at 88 %")
        << 5 << corner88 << corner88Half << failed << failed << met << 12.0;

    // Index 24 is the last corner. 186 of 200 is 93 %, 7 % non-uniformity, which meets Shall but
    // fails Should; 37.2 of 40 keeps the same ratio.
    auto corner93 = Even(5, 200);
    corner93[24] = 186;
    auto corner93Half = Even(5, 40);
    corner93Half[24] = 37.2;
    QTest::newRow("corner at 93 %") << 5 << corner93 << corner93Half << met << failed << met << 7.0;

    // 8 % brighter at full white but 5 % darker at half: T = |0.95 / 1.08 - 1| = 0.12.
    auto bright = Even(7, 100);
    // Index 6 is row 0, column 6 of the 7 x 7: the top right corner.
    bright[6] = 108;
    auto dim = Even(7, 20);
    dim[6] = 19;
    // Non-uniformity is taken against the brightest point: (108 - 100) / 108 gives about 7.41 %,
    // the same rule as 12 % for 176 against 200.
    QTest::newRow("contrast uniformity over the limit")
        << 7 << bright << dim << met << failed << failed << 100 * (1 - 100 / 108.0);

    // One point missing at full white leaves every verdict open, while the non-uniformity of the
    // points that are there, 0, is still given.
    auto missing = Even(5, 200);
    missing[3].reset();
    QTest::newRow("a point missing") << 5 << missing << Even(5, 40) << none << none << none << 0.0;
    auto missingHalf = Even(5, 40);
    missingHalf[20].reset();
    QTest::newRow("a point missing at 50 %")
        << 5 << Even(5, 200) << missingHalf << none << none << none << 0.0;
}

void tdisplayfiguresTest::uniformity()
{
    QFETCH(int, n);
    QFETCH(std::vector<std::optional<double>>, l100);
    QFETCH(std::vector<std::optional<double>>, l50);
    QFETCH(tDisplayVerdict, shall);
    QFETCH(tDisplayVerdict, should);
    QFETCH(tDisplayVerdict, contrast);
    QFETCH(double, nonUniformity);

    // tUniformityLimits() gives the default limits that the verdicts above assume.
    const tUniformityFigures f = UniformityFigures(n, l100, l50, tUniformityLimits());
    QCOMPARE(f.N, n);
    QCOMPARE(f.Shall, shall);
    QCOMPARE(f.Should, should);
    QCOMPARE(f.Contrast, contrast);
    // The figures count as complete exactly when Shall has a verdict.
    QCOMPARE(f.Complete, shall != tDisplayVerdict::NoVerdict);
    QVERIFY(f.NonUniformity100Percent);
    QVERIFY(std::abs(*f.NonUniformity100Percent - nonUniformity) < 1e-9);
    QCOMPARE(f.Deviation100Percent.size(), size_t(n * n));
    // Each deviation is taken against the centre point, (L / Lcentre - 1) * 100, so the centre
    // itself reads 0.
    const size_t centre = size_t(n * n / 2);
    QCOMPARE(*f.Deviation100Percent[centre], 0.0);
    for (size_t i = 0; i < l100.size(); ++i) {
        QCOMPARE(f.Deviation100Percent[i].has_value(), l100[i].has_value());
        if (l100[i])
            QVERIFY(std::abs(*f.Deviation100Percent[i] - (*l100[i] / *l100[centre] - 1) * 100) <
                    1e-9);
    }
    // One contrast figure per 50 % entry, and none when there is no 50 % pass.
    QCOMPARE(f.ContrastT.size(), l50.size());
}

void tdisplayfiguresTest::contrast_data()
{
    QTest::addColumn<double>("white");
    QTest::addColumn<double>("black");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<tContrast::tKind>("kind");
    QTest::addColumn<double>("ratio");

    using K = tContrast::tKind;
    // 200 / 0.2 = 1000.
    QTest::newRow("ratio") << 200.0 << 0.2 << 0.01 << K::Ratio << 1000.0;
    // A black of 0 is read as the meter's resolution: 200 / 0.01 = 20000, and it counts only as a
    // lower bound.
    QTest::newRow("black 0: lower bound") << 200.0 << 0.0 << 0.01 << K::LowerBound << 20000.0;
    // With no resolution known, a black of 0 gives no ratio at all.
    QTest::newRow("black 0, resolution unknown") << 200.0 << 0.0 << 0.0 << K::Undefined << 0.0;
    QTest::newRow("both 0") << 0.0 << 0.0 << 0.01 << K::Undefined << 0.0;
    // A black at or above white, while black reads above 0, is a measuring error; with both at 0
    // the ratio is undefined instead.
    QTest::newRow("black brighter") << 1.0 << 2.0 << 0.01 << K::MeasuringError << 0.0;
    QTest::newRow("black as bright") << 5.0 << 5.0 << 0.0 << K::MeasuringError << 0.0;
    QTest::newRow("white 0, black above") << 0.0 << 0.5 << 0.01 << K::MeasuringError << 0.0;
}

void tdisplayfiguresTest::contrast()
{
    QFETCH(double, white);
    QFETCH(double, black);
    QFETCH(double, resolution);
    QFETCH(tContrast::tKind, kind);
    QFETCH(double, ratio);
    const tContrast c = ContrastOf(white, black, resolution);
    QCOMPARE(c.Kind, kind);
    // Ratio is finite in every case and 0 where there is no ratio.
    QVERIFY(std::isfinite(c.Ratio));
    // The tolerance grows with the ratio, so 20000 is checked to 2e-5.
    QVERIFY(std::abs(c.Ratio - ratio) < 1e-9 * std::max(ratio, 1.0));
    QCOMPARE(c.White, white);
    QCOMPARE(c.Black, black);
}

void tdisplayfiguresTest::checkerContrast()
{
    // The means of the squares, not of their ratios.
    const std::vector<double> light{100, 110, 90, 100, 100, 105, 95, 100};
    const std::vector<double> dark{0.4, 0.6, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    tContrast c = CheckerContrastOf(light, dark, 0.01);
    QCOMPARE(c.Kind, tContrast::tKind::Ratio);
    QVERIFY(std::abs(c.Ratio - 200) < 1e-9);
    QVERIFY(std::abs(c.White - 100) < 1e-9);

    // All dark squares at 0: 100 / 0.01 = 10000, as a lower bound.
    c = CheckerContrastOf(light, std::vector<double>(8, 0.0), 0.01);
    QCOMPARE(c.Kind, tContrast::tKind::LowerBound);
    QVERIFY(std::abs(c.Ratio - 10000) < 1e-6);

    // No squares give no means, so the kind is Undefined.
    QCOMPARE(CheckerContrastOf({}, {}, 0.01).Kind, tContrast::tKind::Undefined);
}

void tdisplayfiguresTest::warmUp_data()
{
    QTest::addColumn<int>("seconds");        // readings every 15 s for this long
    QTest::addColumn<double>("rampPercent"); // rise per minute ...
    QTest::addColumn<int>("rampSeconds");    // ... until then
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("stable");
    QTest::addColumn<double>("drift");

    // A flat series never drifts.
    QTest::newRow("steady") << 600 << 0.0 << 0 << true << true << 0.0;
    // A rise of 1 % per minute for 10 minutes. The last 5-minute window goes from 1.05 to 1.10, a
    // rise of 0.05 over the level halfway through the window, 1.075: about 4.65 %, over the 1 %
    // limit.
    QTest::newRow("still rising") << 600 << 1.0 << 600 << true << false << 100 * 0.05 / 1.075;
    // The rise stops at 300 s, so the last window, from 600 to 900 s, is flat.
    QTest::newRow("settled in the last window") << 900 << 2.0 << 300 << true << true << 0.0;
    // 0.005 over 1.0075 is about 0.496 %, under the 1 % limit, so the display counts as stable
    // though still rising.
    QTest::newRow("rising slowly") << 600 << 0.1 << 600 << true << true << 100 * 0.005 / 1.0075;
    // 285 s is less than the 300 s window, so the drift is unknown and not stable.
    QTest::newRow("shorter than a window") << 285 << 0.0 << 0 << false << false << 0.0;
    // Readings that span exactly one window are enough to give a drift.
    QTest::newRow("exactly a window") << 300 << 0.0 << 0 << true << true << 0.0;
}

void tdisplayfiguresTest::warmUp()
{
    QFETCH(int, seconds);
    QFETCH(double, rampPercent);
    QFETCH(int, rampSeconds);
    QFETCH(bool, known);
    QFETCH(bool, stable);
    QFETCH(double, drift);

    const tWarmUpSettings settings; // 1 % over 5 minutes
    std::vector<tWarmUpReading> readings;
    // The stamps include both 0 and `seconds` itself, 15 s apart, given in milliseconds.
    for (int s = 0; s <= seconds; s += 15) {
        const double minutes = std::min(s, rampSeconds) / 60.0;
        // Luminance starts at 100 and rises linearly with the minutes, capped at rampSeconds.
        readings.push_back({int64_t(s) * 1000, 100 * (1 + rampPercent / 100 * minutes)});
    }
    const tWarmUpState state = WarmUpState(readings, settings);
    QCOMPARE(state.DriftPercent.has_value(), known);
    QCOMPARE(state.Stable, stable);
    if (known)
        QVERIFY2(std::abs(*state.DriftPercent - drift) < 1e-9,
                 qPrintable(QString::number(*state.DriftPercent)));
}

QTEST_MAIN(tdisplayfiguresTest)
#include "test_displayfigures.moc"
