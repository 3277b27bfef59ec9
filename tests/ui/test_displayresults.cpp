// The display measurement's plan dialog and results window, offscreen, on runs measured on a
// synthetic display: the dialog's presets and the values it gives back, numbers it refuses
// while it stays open; the window's tabs for what was measured, its tables, the warning for
// steps measured cold, copy, CSV and PDF through the file chooser, a failed save reported,
// charts that follow the window's size and say what they show to screen readers.
#include "common/biginifile.h"
#include "common/displayscene.h"
#include "common/unit.h"
#include "i18n/dialogtool.h"
#include "modalanswer.h"
#include "pdftext.h"
#include "ui/displaycharts.h"
#include "ui/displaydialogs.h"
#include "ui/displayresults.h"
#include "ui/displaytexts.h"
#include "ui/savelist.h"
#include "ui/settings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

// Registers tDisplayPlan with Qt's meta-type system so that it can be used as a QTest data column
// and read back with QFETCH.
Q_DECLARE_METATYPE(tDisplayPlan)

namespace {

// The synthetic display: a power law of 2.2 from 0.5 to 250 cd/m², its corners darker.
constexpr double kBlack = 0.5;
constexpr double kWhite = 250;
constexpr double kGamma = 2.2;

// Gives the relative brightness at a spot: 1 at the centre (0.5, 0.5), falling with the squared
// distance. At the corner (0.1, 0.1) it is 1 − 0.4 × (0.16 + 0.16) = 0.872, which is 12.8 % darker
// and is what tableValues expects as "-12,8".
double Falloff(double x, double y)
{
    return 1 - 0.4 * ((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
}

// Takes the level the scene shows at the spot, maps it through the power law between black and
// white, and then dims it by the falloff. A full-level centre gives 0.5 + 249.5 × 1 = 250 cd/m²,
// and level 0 gives 0.5 × Falloff.
float Luminance(const tDisplayScene& s)
{
    const double v = SceneLevelAt(s, s.SpotX, s.SpotY);
    return float((kBlack + (kWhite - kBlack) * std::pow(v, kGamma)) * Falloff(s.SpotX, s.SpotY));
}

// Stable readings stay at the white level. Early readings start at 90 % of white and are still
// climbing when they stop after a minute, so the warm-up never levels off.
enum class tWarm { Stable, Early };

// Every step measured; the warm-up (when planned) until stable or ended after a minute.
tDisplayRun Measured(const tDisplayPlan& plan, tWarm warm = tWarm::Stable)
{
    // The run is built with only the plan here, so it keeps whatever its own default is for the
    // second argument.
    tDisplayRun run(plan);
    // Timestamps start at 1,000,000 ms and only move forward. Warm-up readings come first, and
    // every step follows them.
    int64_t ms = 1000000;
    if (plan.WarmUp) {
        // A stable warm-up lasts a whole stability window plus a minute, so the window can fill
        // with constant readings. An early one lasts only 60 s.
        const int64_t until = warm == tWarm::Stable ? plan.WarmUpSettings.WindowMs + 60000 : 60000;
        // The bound is inclusive, so readings fall at 0, one interval, and so on up to and
        // including the last multiple of the interval not past `until`.
        for (int64_t t = 0; t <= until; t += plan.WarmUpSettings.IntervalMs)
            run.AddWarmUp(ms + t, float(warm == tWarm::Stable ? kWhite : kWhite * (0.9 + t / 1e6)),
                          UnitCandela);
        // Closes the warm-up phase before the loop below takes the steps.
        run.EndWarmUp();
        // Moves the clock past the warm-up so that the first step is stamped after the last
        // warm-up reading.
        ms += until;
    }
    // Stops after 1000 takes even if the run never reports Finished, so the helper cannot loop
    // forever.
    for (int guard = 0; guard < 1000 && !run.Finished(); ++guard)
        run.Take(Luminance(run.Current().Scene), UnitCandela, ms += 1000);
    return run;
}

// Builds a small plan that is fast to measure: 9 grey levels against a power law of kGamma, 3 × 3
// uniformity points with a 50 % pass, and a checkerboard. The four flags choose which tests run.
tDisplayPlan Plan(bool warmUp, bool grey, bool uniformity, bool contrast)
{
    tDisplayPlan p;
    p.WarmUp = warmUp;
    p.GreyScale = grey;
    // Nine levels put grey 128 in the middle row, index 4, which tableValues checks.
    p.GreyLevels = 9;
    p.Grey = {tGreyReference::PowerLaw, kGamma};
    p.Uniformity = uniformity;
    // Three points per side gives the nine rows of the uniformity table.
    p.UniformityN = 3;
    // The half-level pass is what gives the form a Uniformity50 chart and the table its 50 %
    // column.
    p.UniformityHalf = true;
    p.Contrast = contrast;
    p.Checker = true;
    return p;
}

// Tests compare what the dialog and form show against a fresh call of this function, so these
// values must stay fixed.
tDisplayRecord Record()
{
    tDisplayRecord r;
    r.DisplayName = QStringLiteral("Eizo CG2700S");
    r.Settings = QStringLiteral("sRGB, 120 cd/m²");
    r.Meter = QStringLiteral("ZENTA-SPOT 2, 1.07");
    r.Operator = QStringLiteral("A. Prüfer");
    // A reflection of 0.02 differs from the dialog's preset of 0.01, so the round trip proves that
    // the record's own value is carried through.
    r.Reflection = 0.02;
    // With the German locale set in init, this appears as "50,0 lx".
    r.AmbientLux = 50;
    r.StartMs = 1765000000000;
    return r;
}

// Warns with the object name when the child is missing, so a renamed widget shows its name in the
// log and not only as a failed test.
template <class T> T* Child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child) qWarning("no child %s", name);
    return child;
}

// Finds a test's tab by comparing tab titles with DisplayTestText, so it depends on the titles
// being exactly those texts. It returns nullptr when the test has no tab.
QWidget* Tab(TDisplayResultsForm& form, tDisplayTest test)
{
    QTabWidget* tabs = form.Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == DisplayTestText(test)) return tabs->widget(i);
    return nullptr;
}

// Returns an empty array when the file cannot be opened, so a file that was never written fails
// the comparison that follows.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a window writes into a forms file: its section's keys and texts.
QMap<QString, QString> FormTexts(QWidget* form, const QString& file)
{
    // Removes the file first because two forms of the same class write to the same section.
    // Without this, entries left by the previous call would mix into the comparison.
    QFile::remove(file);
    WriteFormTexts(file, form);
    // Reads the written file back and keeps only the section that FormSection names for this form.
    const TBigInifile store(file);
    QMap<QString, QString> texts;
    for (int i = 0; i < store.SectionCount(); ++i) {
        const tsection* s = store.Sections(i);
        if (s->Name() != FormSection(form)) continue;
        // If a key appears twice, the later value wins in the map.
        for (int k = 0; k < s->Count(); ++k)
            texts[s->Keys(k)] = s->Values(k);
    }
    return texts;
}

} // namespace

class TestDisplayResults : public QObject {
    Q_OBJECT
private slots:
    // The German locale makes every expected number use a decimal comma. Each test also gets a
    // fresh program folder, and its Folder is where saved files go.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        FFolder = std::make_unique<tProgramFolder>();
    }
    void cleanup()
    {
        // Releases the folder before the locale is restored, so the next test starts from the
        // system locale and a new folder.
        FFolder.reset();
        QLocale::setDefault(QLocale::system());
    }

    // ---- the plan dialog

    // The fields show the plan and record they were opened with, in the user's decimal sign,
    // and give them back unchanged.
    void planRoundTrip_data()
    {
        QTest::addColumn<tDisplayPlan>("plan");
        // The untouched default plan must survive the round trip too.
        QTest::newRow("preset") << tDisplayPlan();
        // Eighteen levels with DICOM on: the dialog only enables the DICOM limit for this level
        // count, so this row exercises that field.
        tDisplayPlan dicom;
        dicom.GreyLevels = 18;
        dicom.Dicom = true;
        dicom.GreyPatch = true;
        // A patch background is only editable with the patch pattern, and its value must still
        // come back unchanged.
        dicom.PatchBackground = 0.25;
        dicom.Grey = {tGreyReference::PowerLaw, 2.2};
        dicom.DicomLimitPercent = 15;
        dicom.WarmUp = false;
        QTest::newRow("DICOM on a patch, power law") << dicom;
        tDisplayPlan iso;
        iso.UniformityN = 7;
        iso.UniformityHalf = false;
        iso.UniformityLimits = {15, 7.5, 0.2};
        // These values replace the preset's limit, window and interval, each of which is compared
        // separately below.
        iso.WarmUpSettings = {0.5, 600000, 30000};
        iso.Checker = false;
        // With 33 levels, the level combo has to offer 33 for this round trip to pass.
        iso.GreyLevels = 33;
        QTest::newRow("7 x 7, own limits, slow warm-up") << iso;
        tDisplayPlan contrast;
        contrast.WarmUp = contrast.GreyScale = contrast.Uniformity = false;
        // Uniformity is off yet its point count is changed, so the dialog must give back settings
        // of a test that was not chosen.
        contrast.UniformityN = 3;
        QTest::newRow("contrast only") << contrast;
    }
    void planRoundTrip()
    {
        QFETCH(tDisplayPlan, plan);
        // Plan() and Record() are read without opening the dialog or pressing OK, so the fields
        // must already hold the values from construction.
        TDisplayPlanDialog dialog(plan, Record());
        const tDisplayPlan p = dialog.Plan();
        QCOMPARE(p.WarmUp, plan.WarmUp);
        QCOMPARE(p.WarmUpSettings.LimitPercent, plan.WarmUpSettings.LimitPercent);
        QCOMPARE(p.WarmUpSettings.WindowMs, plan.WarmUpSettings.WindowMs);
        QCOMPARE(p.WarmUpSettings.IntervalMs, plan.WarmUpSettings.IntervalMs);
        QCOMPARE(p.GreyScale, plan.GreyScale);
        QCOMPARE(p.GreyLevels, plan.GreyLevels);
        QCOMPARE(p.Dicom, plan.Dicom);
        QCOMPARE(p.GreyPatch, plan.GreyPatch);
        QCOMPARE(p.PatchBackground, plan.PatchBackground);
        QCOMPARE(p.Grey.Reference, plan.Grey.Reference);
        QCOMPARE(p.Grey.Gamma, plan.Grey.Gamma);
        QCOMPARE(p.DicomLimitPercent, plan.DicomLimitPercent);
        QCOMPARE(p.Uniformity, plan.Uniformity);
        QCOMPARE(p.UniformityN, plan.UniformityN);
        QCOMPARE(p.UniformityHalf, plan.UniformityHalf);
        QCOMPARE(p.UniformityLimits.ShallPercent, plan.UniformityLimits.ShallPercent);
        QCOMPARE(p.UniformityLimits.ShouldPercent, plan.UniformityLimits.ShouldPercent);
        QCOMPARE(p.UniformityLimits.ContrastLimit, plan.UniformityLimits.ContrastLimit);
        QCOMPARE(p.Contrast, plan.Contrast);
        QCOMPARE(p.Checker, plan.Checker);
        const tDisplayRecord r = dialog.Record();
        QCOMPARE(r.DisplayName, Record().DisplayName);
        QCOMPARE(r.AmbientLux, Record().AmbientLux);
        QCOMPARE(r.Reflection, Record().Reflection);
        QCOMPARE(r.Meter, Record().Meter); // not the dialog's to change
        QCOMPARE(r.StartMs, Record().StartMs);
    }

    void planPresetsShown()
    {
        tDisplayRecord record;
        TDisplayPlanDialog dialog(tDisplayPlan(), record);
        // The preset reflection is shown with the German decimal comma.
        QCOMPARE(Child<QLineEdit>(&dialog, "ReflectionEdit")->text(), QStringLiteral("0,01"));
        // A default record has no ambient value, and the field then stays empty instead of showing
        // 0.
        QCOMPARE(Child<QLineEdit>(&dialog, "AmbientEdit")->text(), QString()); // not measured
        QCOMPARE(Child<QLineEdit>(&dialog, "GammaEdit")->text(), QStringLiteral("2,4"));
        QCOMPARE(Child<QLineEdit>(&dialog, "WarmUpWindowEdit")->text(), QStringLiteral("5"));
        QCOMPARE(Child<QLineEdit>(&dialog, "WarmUpIntervalEdit")->text(), QStringLiteral("15"));
        QCOMPARE(Child<QLineEdit>(&dialog, "ContrastLimitEdit")->text(), QStringLiteral("0,1"));
        // The level and point combos show the preset's 17 levels and 5 × 5 points as their current
        // entries.
        QCOMPARE(Child<QComboBox>(&dialog, "LevelsCombo")->currentText(), QStringLiteral("17"));
        QCOMPARE(Child<QComboBox>(&dialog, "PointsCombo")->currentText(),
                 QString::fromUtf8("5 × 5"));
        // The dialog stays on top of the full-screen test picture.
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        // The DICOM limit only with DICOM's 18 levels, the background only around a patch.
        QVERIFY(!Child<QLineEdit>(&dialog, "DicomLimitEdit")->isEnabled());
        QVERIFY(!Child<QLineEdit>(&dialog, "BackgroundEdit")->isEnabled());
        // Index 3 is expected to be the level entry that enables the DICOM limit.
        Child<QComboBox>(&dialog, "LevelsCombo")->setCurrentIndex(3);
        // Pattern index 1 is expected to be the entry that enables the background edit.
        Child<QComboBox>(&dialog, "PatternCombo")->setCurrentIndex(1);
        QVERIFY(Child<QLineEdit>(&dialog, "DicomLimitEdit")->isEnabled());
        QVERIFY(Child<QLineEdit>(&dialog, "BackgroundEdit")->isEnabled());
        // Every field named for screen readers by its caption.
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QPlainTextEdit*>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        // Checks one name exactly, because it is also the caption that refusal notes quote.
        QCOMPARE(Child<QLineEdit>(&dialog, "GammaEdit")->accessibleName(),
                 QStringLiteral("Exponent (Gamma)"));
    }

    // Typed with either decimal sign, confirmed with OK: the dialog closes accepted with the
    // values.
    void planValuesBack()
    {
        // A default plan and record, so only the fields typed below differ from the preset.
        TDisplayPlanDialog dialog{tDisplayPlan(), tDisplayRecord()};
        // open() shows the dialog without blocking as exec() would, so the test can type and
        // click.
        dialog.open();
        // The surrounding spaces must be trimmed, and the name comes back as "Monitor 1".
        Child<QLineEdit>(&dialog, "DisplayEdit")->setText(QStringLiteral(" Monitor 1 "));
        Child<QLineEdit>(&dialog, "AmbientEdit")->setText(QStringLiteral("64,5"));
        // A decimal point is typed here while the ambient field uses a comma; both must parse,
        // giving 0.015 and 64.5.
        Child<QLineEdit>(&dialog, "ReflectionEdit")->setText(QStringLiteral("0.015"));
        // Index 1 must be the power-law reference, as the check below expects.
        Child<QComboBox>(&dialog, "ReferenceCombo")->setCurrentIndex(1);
        Child<QLineEdit>(&dialog, "GammaEdit")->setText(QStringLiteral("2,2"));
        // Index 2 must be 7 × 7 points, as UniformityN 7 below shows.
        Child<QComboBox>(&dialog, "PointsCombo")->setCurrentIndex(2);
        Child<QLineEdit>(&dialog, "ShallEdit")->setText(QStringLiteral("12"));
        Child<QGroupBox>(&dialog, "WarmUpGroup")->setChecked(false);
        Child<QCheckBox>(&dialog, "CheckerBox")->setChecked(false);
        // Clicking OK must both accept and hide the dialog.
        Child<QPushButton>(&dialog, "OkBtn")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        const tDisplayPlan p = dialog.Plan();
        QCOMPARE(p.Grey.Reference, tGreyReference::PowerLaw);
        QCOMPARE(p.Grey.Gamma, 2.2);
        QCOMPARE(p.UniformityN, 7);
        QCOMPARE(p.UniformityLimits.ShallPercent, 12.0);
        QVERIFY(!p.WarmUp);
        QVERIFY(!p.Checker);
        const tDisplayRecord r = dialog.Record();
        QCOMPARE(r.DisplayName, QStringLiteral("Monitor 1"));
        QCOMPARE(r.AmbientLux, std::optional<double>(64.5));
        QCOMPARE(r.Reflection, 0.015);
    }

    // A refused entry keeps the dialog open, says which field, and puts the cursor there; a
    // field of a test not chosen (or an option not taken) is not checked.
    void planRefuses_data()
    {
        // The field to type into, by object name; empty means no field is typed into.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // "*" unchecks every checkable group; a name unchecks only that group.
        QTest::addColumn<QString>("off");     // a group unchecked first, or empty
        // The caption the note must quote; empty means OK is expected to accept.
        QTest::addColumn<QString>("caption"); // named in the note; empty: accepted
        QTest::newRow("gamma not a number") << "GammaEdit"
                                            << "zwei"
                                            << ""
                                            << "Exponent (Gamma)";
        // The reflection must not be negative.
        QTest::newRow("negative reflection") << "ReflectionEdit"
                                             << "-0,01"
                                             << ""
                                             << "Reflexion des Bildschirms / (cd/m²)/lx";
        // A measuring interval of 0 s is refused.
        QTest::newRow("interval 0 s") << "WarmUpIntervalEdit"
                                      << "0"
                                      << ""
                                      << "Messabstand / s";
        QTest::newRow("ambient not a number") << "AmbientEdit"
                                              << "hell"
                                              << ""
                                              << "Beleuchtungsstärke am Bildschirm / lx";
        // A uniformity limit of 0 % is refused.
        QTest::newRow("limit 0 %") << "ShallEdit"
                                   << "0"
                                   << ""
                                   << "Abweichung von der Mitte höchstens (muss) / %";
        // The contrast uniformity T above 1 is refused.
        QTest::newRow("T above 1") << "ContrastLimitEdit"
                                   << "1,5"
                                   << ""
                                   << "Kontrastgleichmäßigkeit T höchstens";
        // Nonsense in the gamma field is ignored once the grey-scale group is unchecked.
        QTest::newRow("gamma of a grey scale not chosen") << "GammaEdit"
                                                          << "zwei"
                                                          << "GreyGroup"
                                                          << "";
        // Whitespace only counts as "not measured", not as a bad number.
        QTest::newRow("ambient may stay empty") << "AmbientEdit"
                                                << "  "
                                                << ""
                                                << "";
        // With every group unchecked there is nothing to measure, and the note asks for at least
        // one test.
        QTest::newRow("no test chosen") << ""
                                        << ""
                                        << "*"
                                        << "Mindestens eine Messung";
    }
    void planRefuses()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, off);
        QFETCH(QString, caption);
        TDisplayPlanDialog dialog(tDisplayPlan(), Record());
        dialog.open();
        // Only checkable groups are touched, so groups that merely frame fields stay as they are.
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
            if (group->isCheckable() && (off == QLatin1String("*") || group->objectName() == off))
                group->setChecked(false);
        // Uses findChild directly because rows with an empty field name have no edit, and Child
        // would warn.
        QLineEdit* edit = field.isEmpty() ? nullptr : dialog.findChild<QLineEdit*>(field);
        // Keeps the preset text so that the same field can be put right afterwards.
        const QString before = edit ? edit->text() : QString();
        if (edit) edit->setText(text);
        Child<QPushButton>(&dialog, "OkBtn")->click();
        // Rows expected to pass must close accepted with no note at all.
        if (caption.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(dialog.Note().isEmpty());
            return;
        }
        // A refusal keeps the dialog visible and not accepted.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY2(dialog.Note().contains(caption), qPrintable(dialog.Note()));
        // The note label needs an accessible name so screen readers announce the refusal.
        QVERIFY(!Child<QLabel>(&dialog, "NoteLabel")->accessibleName().isEmpty());
        // Focus moves to the refused field so the user can correct it straight away.
        if (edit) QCOMPARE(dialog.focusWidget(), edit);
        // Put right, OK goes through.
        if (edit) edit->setText(before);
        // When every group was unchecked, turning the contrast group back on gives the one test
        // needed.
        if (off == QLatin1String("*")) Child<QGroupBox>(&dialog, "ContrastGroup")->setChecked(true);
        QVERIFY(dialog.Note().isEmpty()); // the note follows the typing once shown
        Child<QPushButton>(&dialog, "OkBtn")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // ---- the results window

    // A tab per test measured; the cold warning when a step came before a stable warm-up
    // (or without one).
    void tabsForMeasuredTests_data()
    {
        // The plan the run follows.
        QTest::addColumn<tDisplayPlan>("plan");
        // True ends the warm-up before it is stable.
        QTest::addColumn<bool>("early");
        // The tests as ints, in the order their tabs must appear.
        QTest::addColumn<QList<int>>("tests");
        // Whether the cold-display warning must show.
        QTest::addColumn<bool>("cold");
        const QList<int> all{int(tDisplayTest::WarmUp), int(tDisplayTest::GreyScale),
                             int(tDisplayTest::Uniformity), int(tDisplayTest::Contrast)};
        QTest::newRow("everything, warmed up")
            << Plan(true, true, true, true) << false << all << false;
        QTest::newRow("warm-up ended early") << Plan(true, true, true, true) << true << all << true;
        // Without any warm-up, no step can follow a stable warm-up, so this row expects the cold
        // warning.
        QTest::newRow("contrast only, no warm-up")
            << Plan(false, false, false, true) << false << QList<int>{int(tDisplayTest::Contrast)}
            << true;
        // With a stable warm-up, leaving contrast out changes the tabs but not the warning.
        QTest::newRow("grey and uniformity")
            << Plan(true, true, true, false) << false
            << QList<int>{int(tDisplayTest::WarmUp), int(tDisplayTest::GreyScale),
                          int(tDisplayTest::Uniformity)}
            << false;
    }
    void tabsForMeasuredTests()
    {
        QFETCH(tDisplayPlan, plan);
        QFETCH(bool, early);
        QFETCH(QList<int>, tests);
        QFETCH(bool, cold);
        // The early warm-up gives a run whose steps follow an unstable warm-up.
        const tDisplayRun run = Measured(plan, early ? tWarm::Early : tWarm::Stable);
        TDisplayResultsForm form(run, Record());
        QStringList shown, expected;
        // The lists are compared as a whole, so both the set of tabs and their order count.
        for (int i = 0; i < form.Tabs()->count(); ++i)
            shown << form.Tabs()->tabText(i);
        for (int test : tests)
            expected << DisplayTestText(tDisplayTest(test));
        QCOMPARE(shown, expected);
        // isVisibleTo is used because the form is never shown; isVisible would be false whatever
        // the label's own state.
        QCOMPARE(form.ColdLabel()->isVisibleTo(&form), cold);
        QCOMPARE(form.ColdLabel()->text().isEmpty(), !cold);
        // The label's accessible name must track its text, including being empty when there is no
        // warning.
        QCOMPARE(form.ColdLabel()->accessibleName(), form.ColdLabel()->text());
        QCOMPARE(form.Chart(tDisplayChart::WarmUp) != nullptr,
                 tests.contains(int(tDisplayTest::WarmUp)));
        QCOMPARE(form.Chart(tDisplayChart::Gamma) != nullptr,
                 tests.contains(int(tDisplayTest::GreyScale)));
        // The 50 % chart exists whenever uniformity is measured, because Plan always asks for the
        // half-level pass.
        QCOMPARE(form.Chart(tDisplayChart::Uniformity50) != nullptr,
                 tests.contains(int(tDisplayTest::Uniformity)));
        QCOMPARE(Child<QLabel>(&form, "DisplayValue")->text(), Record().DisplayName);
        QCOMPARE(Child<QLabel>(&form, "AmbientValue")->text(), QStringLiteral("50,0 lx"));
    }

    void recordWithoutAmbient()
    {
        tDisplayRecord record = Record();
        record.AmbientLux.reset();
        record.Settings.clear();
        TDisplayResultsForm form(Measured(Plan(false, false, false, true)), record);
        // An unset ambient value reads "nicht gemessen", and empty settings read as an en dash
        // instead of a blank.
        QCOMPARE(Child<QLabel>(&form, "AmbientValue")->text(), QStringLiteral("nicht gemessen"));
        QCOMPARE(Child<QLabel>(&form, "SettingsValue")->text(), QStringLiteral("\u2013"));
    }

    // The tables hold the synthetic display's figures: the grey scale on its power law, the
    // darker corners against the centre, the contrast of black and white.
    void tableValues()
    {
        const tDisplayRun run = Measured(Plan(true, true, true, true));
        TDisplayResultsForm form(run, Record());

        // Takes the first table inside the tab; each tab is expected to hold one.
        QTableWidget* grey = Tab(form, tDisplayTest::GreyScale)->findChild<QTableWidget*>();
        QCOMPARE(grey->rowCount(), 9);
        QCOMPARE(grey->columnCount(), 7);
        // The middle level is grey 128 of 255, as the screen shows it.
        const double half = kBlack + (kWhite - kBlack) * std::pow(128.0 / 255, kGamma);
        // The middle row's columns are: signal %, grey value, measured luminance (stored as
        // float), reference luminance (double), deviation, gamma, and whether it rises.
        const QStringList middle{
            QStringLiteral("50,2"),      QStringLiteral("128"), LuminanceNumber(float(half), u','),
            LuminanceNumber(half, u','), QStringLiteral("0,0"), QStringLiteral("2,20"),
            QStringLiteral("ja")};
        for (int column = 0; column < 7; ++column)
            QCOMPARE(grey->item(4, column)->text(), middle[column]);
        // At black there is no gamma to compute, so the cell shows an en dash.
        QCOMPARE(grey->item(0, 5)->text(), QStringLiteral("\u2013")); // no gamma at black
        QVERIFY(grey->horizontalHeaderItem(2)->text().contains(QString::fromUtf8("cd/m²")));

        // 3 x 3 at 10, 50 and 90 %: the corners 12,8 % darker than the centre.
        QTableWidget* points = Tab(form, tDisplayTest::Uniformity)->findChild<QTableWidget*>();
        QCOMPARE(points->rowCount(), 9);
        QCOMPARE(points->columnCount(), 7);
        QCOMPARE(points->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(points->item(8, 1)->text(), QStringLiteral("3"));
        // Row 4 is the centre point, where the falloff of 1 leaves full white.
        QCOMPARE(points->item(4, 2)->text(), LuminanceNumber(float(kWhite), u','));
        QCOMPARE(points->item(0, 3)->text(), QStringLiteral("-12,8"));
        QCOMPARE(points->item(4, 3)->text(), QStringLiteral("0,0"));
        // The 50 % pass at the level the run asks for.
        const double uniformHalf = kBlack + (kWhite - kBlack) * std::pow(0.5, kGamma);
        QCOMPARE(points->item(0, 4)->text(),
                 LuminanceNumber(float(uniformHalf * Falloff(0.1, 0.1)), u','));
        // The last label in the tab holds the summary figures. Corners 12.8 % down are expected to
        // fail the preset limit.
        const QString figures =
            Tab(form, tDisplayTest::Uniformity)->findChildren<QLabel*>().last()->text();
        QVERIFY2(figures.contains(DisplayVerdictText(tDisplayVerdict::Failed)),
                 qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral("3 × 3")), qPrintable(figures));

        QTableWidget* contrast = Tab(form, tDisplayTest::Contrast)->findChild<QTableWidget*>();
        // Two rows: full-on/full-off and the checkerboard that Plan switches on.
        QCOMPARE(contrast->rowCount(), 2);
        QCOMPARE(contrast->item(0, 1)->text(), LuminanceNumber(float(kWhite), u','));
        QCOMPARE(contrast->item(0, 2)->text(), LuminanceNumber(float(kBlack), u','));
        // 250 over 0.5 gives a ratio of 500 : 1, passed through the same text function the form
        // uses.
        QCOMPARE(contrast->item(0, 3)->text(),
                 ContrastText(ContrastOf(float(kWhite), float(kBlack), 0), u','));
        for (QTableWidget* table : {grey, points, contrast})
            QVERIFY(!table->accessibleName().isEmpty());
    }

    void copyToClipboard()
    {
        const tDisplayRun run = Measured(Plan(true, true, true, true));
        // The clipboard is cleared first so that text left over from earlier cannot satisfy the
        // comparison.
        QGuiApplication::clipboard()->clear();
        TDisplayResultsForm form(run, Record());
        form.CopyBtn()->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, DisplayClipboardText(run, Record(), u','));
        QVERIFY(copied.contains(Record().DisplayName));
        // Copying must leave a note in the window.
        QVERIFY(!form.NoteLabel()->text().isEmpty());
    }

    // CSV and PDF go where the chooser says, with the chooser asked for the file's type.
    void saved_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("CSV") << "csv";
        QTest::newRow("PDF") << "pdf";
    }
    void saved()
    {
        QFETCH(QString, suffix);
        const tDisplayRun run = Measured(Plan(true, true, true, true));
        TDisplayResultsForm form(run, Record());
        QStringList asked;
        QString path;
        // Replaces the file chooser. An empty path stands for a cancelled chooser, and each call
        // records the file type asked for.
        form.SetFileChooser([&](QWidget* parent, const QString& type) {
            // QCOMPARE returns on failure, so it runs in an inner lambda returning void. The
            // chooser itself must return a QString.
            [&] { QCOMPARE(parent, &form); }();
            asked << type;
            return path;
        });
        QPushButton* button = suffix == QLatin1String("csv") ? form.CsvBtn() : form.PdfBtn();
        button->click(); // cancelled: nothing written, nothing said
        QCOMPARE(asked, QStringList{suffix});
        QVERIFY(form.NoteLabel()->text().isEmpty());
        // The second click gets a real path in the test's folder.
        path = FFolder->Folder.filePath(QStringLiteral("display.") + suffix);
        button->click();
        const QByteArray bytes = Read(path);
        if (suffix == QLatin1String("csv")) {
            // The saved CSV must match DisplayCsv byte for byte, in the user's CSV style.
            QCOMPARE(bytes, DisplayCsv(run, Record(), UserCsvStyle()));
        } else {
            QVERIFY(bytes.startsWith("%PDF-"));
            const QString text = PdfText(bytes);
            QVERIFY2(text.contains(Record().DisplayName), qPrintable(text));
        }
        // A successful save names the written path in the note.
        QVERIFY2(form.NoteLabel()->text().contains(path), qPrintable(form.NoteLabel()->text()));
    }

    void failedSaveReported()
    {
        TDisplayResultsForm form(Measured(Plan(false, false, false, true)), Record());
        // The folder in this path does not exist, so the save is expected to fail as NoFolder.
        form.SetFileChooser([this](QWidget*, const QString&) {
            return FFolder->Folder.filePath(QStringLiteral("no such folder/display.csv"));
        });
        QString said;
        // Answers the next dialog that opens: it reads the label named "message" and rejects the
        // box, so the click below can return.
        AnswerNextDialog<QDialog>([&](QDialog* box) {
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("message")))
                said = label->text();
            box->reject();
        });
        form.CsvBtn()->click();
        // The message is a fixed first line followed by the reason for a missing folder with code
        // 0.
        QCOMPARE(said, QStringLiteral("Die Datei konnte nicht gespeichert werden\n") +
                           SaveFailureReason({tSaveFailure::NoFolder, 0}));
        QVERIFY(!form.NoteLabel()->text().contains(QStringLiteral("Gespeichert")));
    }

    // Each chart says what it shows; its picture is drawn at the size the window gives it.
    void chartsFollowTheWindow()
    {
        // No contrast, but every chart type from warm-up to uniformity is present.
        const tDisplayRun run = Measured(Plan(true, true, true, false));
        TDisplayResultsForm form(run, Record());
        // Showing the form and waiting for exposure lets the layout give each chart label a real
        // size.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const tDisplayChart charts[] = {tDisplayChart::WarmUp, tDisplayChart::Grey,
                                        tDisplayChart::Gamma, tDisplayChart::Uniformity100,
                                        tDisplayChart::Uniformity50};
        for (tDisplayChart chart : charts) {
            QLabel* label = form.Chart(chart);
            QVERIFY(label);
            QVERIFY(!label->accessibleName().isEmpty());
            // A screen reader hears the same description the charts module produces for this run.
            QCOMPARE(label->accessibleDescription(), DisplayChartDescription(chart, run, u','));
        }
        QLabel* grey = form.Chart(tDisplayChart::Grey);
        // The grey tab must be current for its chart label to be laid out at its real size.
        form.Tabs()->setCurrentWidget(Tab(form, tDisplayTest::GreyScale));
        for (const QSize size : {QSize(900, 700), QSize(1400, 1000)}) {
            form.resize(size);
            // After each resize, the pixmap must be redrawn to the label's new size.
            QCOMPARE(grey->pixmap().size(), grey->size());
        }
        QVERIFY(grey->width() > 500); // wider with the window
    }

    // Its own window in front of the test picture, gone when closed.
    void shownOnTop()
    {
        QWidget main;
        // QPointer becomes null once the form is deleted, which is how the check below sees the
        // close.
        QPointer<TDisplayResultsForm> form =
            ShowDisplayResults(Measured(Plan(false, false, false, true)), Record(), &main);
        QVERIFY(form->isWindow() && form->isVisible());
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form->CloseBtn()->isEnabled());
        form->CloseBtn()->click();
        // Deletion is deferred, so posted DeferredDelete events must run before the pointer can
        // read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
    }

    // The forms file gets the windows' fixed texts only: whatever the run, the same entries.
    void formsTextsFixed()
    {
        const QString file = FFolder->Folder.filePath(QStringLiteral("forms.LCG"));
        // A run and record with nothing in them, compared against a full run measured cold.
        TDisplayResultsForm empty{tDisplayRun(), tDisplayRecord()};
        TDisplayResultsForm full(Measured(Plan(true, true, true, true), tWarm::Early), Record());
        const QMap<QString, QString> texts = FormTexts(&empty, file);
        // Writing from a run that was measured cold must give exactly the same entries as writing
        // from an empty one.
        QCOMPARE(FormTexts(&full, file), texts);
        QCOMPARE(texts.value(QStringLiteral("CopyBtn")), QStringLiteral("Kopieren"));
        // Values taken from the record are not written to the forms file.
        QVERIFY(!texts.contains(QStringLiteral("DisplayValue")));
        TDisplayPlanDialog plain{tDisplayPlan(), tDisplayRecord()};
        TDisplayPlanDialog other(Plan(false, true, false, true), Record());
        // The dialog's entries must likewise not depend on the plan or record it was opened with.
        QCOMPARE(FormTexts(&other, file), FormTexts(&plain, file));
    }

private:
    // Recreated in init and released in cleanup, so every test saves into its own folder.
    std::unique_ptr<tProgramFolder> FFolder;
};

QTEST_MAIN(TestDisplayResults)
#include "test_displayresults.moc"
