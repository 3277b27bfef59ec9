// The display measurement's plan dialog: layout, presets and the checks of its fields.
#include "ui/displaydialogs.h"

#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "ui/editorhook.h"
#include "ui/surveydialogs.h"
#include "ui/widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cmath>

namespace {

// The dialog's background colour, applied through the window palette in the constructor.
const QColor kSilver(192, 192, 192);

// The grey scale's choices in the order the list offers them; 18 is DICOM's.
constexpr int kGreyLevels[] = {9, 17, 33, 18};
// Grid sizes in the same order as the PointsCombo items. Plan reads kUniformityN[index], so index
// 0 gives 3 × 3, index 1 gives 5 × 5 and index 2 gives 7 × 7. This array and the combo's items
// must keep the same order.
constexpr int kUniformityN[] = {3, 5, 7};

// A number field's allowed range; an optional field may stay empty.
struct tRange {
    // The lower bound. It is inclusive unless MinOpen is set.
    double Min;
    double Max;
    bool MinOpen; // the least is not allowed itself (a limit of 0 means nothing)
};

// The std::isfinite test comes first, so NaN and infinities are refused before any comparison.
// Example with {0, 100, true}: 0 fails, 0.01 passes, 100 passes and 100.5 fails.
bool InRange(double v, const tRange& r)
{
    return std::isfinite(v) && (r.MinOpen ? v > r.Min : v >= r.Min) && v <= r.Max;
}

// Every number written into a field, and every range bound named in the note, goes through this
// one formatter, SurveyFieldText.
QString Number(double value)
{
    return SurveyFieldText(value);
}

} // namespace

// Holds the widget pointers together with the plan and record the dialog was opened with. The
// dialog owns it through F and deletes it in its destructor.
struct TDisplayPlanDialog::tControls {
    // Plan() starts from this copy, so settings the dialog does not show pass through unchanged.
    // It is also the fallback for a field holding a refused entry.
    tDisplayPlan StartPlan;
    tDisplayRecord StartRecord;

    QLineEdit* DisplayEdit = nullptr;
    QLineEdit* SettingsEdit = nullptr;
    QLineEdit* OperatorEdit = nullptr;
    QLineEdit* AmbientEdit = nullptr;
    QLineEdit* ReflectionEdit = nullptr;
    QPlainTextEdit* NotesEdit = nullptr;

    // The checked state of each checkable group is the choice of that test. Counts uses it to drop
    // the group's number fields from validation.
    QGroupBox* WarmUpGroup = nullptr;
    QLineEdit* WarmUpLimitEdit = nullptr;
    QLineEdit* WarmUpWindowEdit = nullptr;
    QLineEdit* WarmUpIntervalEdit = nullptr;

    QGroupBox* GreyGroup = nullptr;
    QComboBox* LevelsCombo = nullptr;
    QComboBox* PatternCombo = nullptr;
    QLineEdit* BackgroundEdit = nullptr;
    QComboBox* ReferenceCombo = nullptr;
    QLineEdit* GammaEdit = nullptr;
    QLineEdit* DicomLimitEdit = nullptr;

    QGroupBox* UniformityGroup = nullptr;
    QComboBox* PointsCombo = nullptr;
    QCheckBox* HalfBox = nullptr;
    QLineEdit* ShallEdit = nullptr;
    QLineEdit* ShouldEdit = nullptr;
    QLineEdit* ContrastLimitEdit = nullptr;

    QGroupBox* ContrastGroup = nullptr;
    QCheckBox* CheckerBox = nullptr;

    QLabel* NoteLabel = nullptr;
    TRoundButton* OkBtn = nullptr;
    TRoundButton* CancelBtn = nullptr;

    // Every number field with its range and whether it counts now (its test chosen).
    struct tNumber {
        QLineEdit* Field;
        tRange Range;
        // An optional field accepts empty or whitespace-only text and then yields no value. In
        // Numbers only AmbientEdit is optional.
        bool Optional;
        QGroupBox* Group; // nullptr: always counts
    };
    // Rebuilt from the current pointers on each call. The order matters in two places: Record
    // reads index 0 as the ambient field and index 1 as the reflection field, and Check names the
    // first refused field in this order. Example: {1, 3600, false} for the interval accepts 1 to
    // 3600 s inclusive, while {0, 100, true} for the drift limit refuses 0.
    std::vector<tNumber> Numbers() const
    {
        return {
            {AmbientEdit, {0, 200000, false}, true, nullptr},
            {ReflectionEdit, {0, 1, false}, false, nullptr},
            {WarmUpLimitEdit, {0, 100, true}, false, WarmUpGroup},
            {WarmUpWindowEdit, {0, 240, true}, false, WarmUpGroup},
            {WarmUpIntervalEdit, {1, 3600, false}, false, WarmUpGroup},
            {BackgroundEdit, {0, 100, false}, false, GreyGroup},
            {GammaEdit, {0.5, 5, false}, false, GreyGroup},
            {DicomLimitEdit, {0, 100, true}, false, GreyGroup},
            {ShallEdit, {0, 100, true}, false, UniformityGroup},
            {ShouldEdit, {0, 100, true}, false, UniformityGroup},
            {ContrastLimitEdit, {0, 1, true}, false, UniformityGroup},
        };
    }

    // A field that does not count is not validated at all, so a bad entry in a greyed field or an
    // unchecked test never blocks OK.
    bool Counts(const tNumber& n) const
    {
        if (!n.Field->isEnabled()) return false; // the option it belongs to is off
        // Fields outside any test group, such as ambient and reflection, count whenever they are
        // enabled.
        return !n.Group || n.Group->isChecked();
    }

    // The field's value, or none when it holds a refused entry (or stays empty, optional).
    static std::optional<double> Value(const tNumber& n, bool* ok)
    {
        // Returns ok with no value, so callers can tell an empty optional field (ok true, nullopt)
        // from a refused entry (ok false, nullopt).
        if (n.Optional && n.Field->text().trimmed().isEmpty()) {
            *ok = true;
            return std::nullopt;
        }
        // Text that yields no number leaves v empty, so ok becomes false.
        const std::optional<double> v = SurveyFieldNumber(n.Field);
        *ok = v && InRange(*v, n.Range);
        // An out-of-range number is reported like unreadable text. Example: gamma 6 against {0.5,
        // 5} gives ok false and no value.
        return *ok ? v : std::nullopt;
    }
};

namespace {

// Searches every label in the field's window for the one whose buddy is the field, and returns the
// caption as currently shown.
QString CaptionOf(QWidget* field)
{
    // The caption the user reads beside the field, in the chosen language.
    for (QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field) return label->text();
    // Used when no label has the field as its buddy; the field's accessible name then stands in.
    return field->accessibleName();
}

} // namespace

// Builds the two-column form, fills it from plan and record, and connects the rechecks. It then
// translates the form, names fields for screen readers, and finally calls Options to set which
// fields are enabled.
TDisplayPlanDialog::TDisplayPlanDialog(const tDisplayPlan& plan, const tDisplayRecord& record,
                                       QWidget* parent)
    : QDialog(parent), F(new tControls)
{
    F->StartPlan = plan;
    F->StartRecord = record;
    setObjectName(QStringLiteral("DisplayPlanDialog"));
    setWindowTitle(QStringLiteral("Bildschirm messen"));
    // In front of the full-screen test picture, which stays on top itself.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(ArialFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    setPalette(palette);
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // dialog.
    setAutoFillBackground(true);

    // Two equal-stretch columns 12 px apart. The note label and the button row sit beneath them.
    auto* page = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    page->addLayout(columns, 1);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);

    // Returns the box and its form layout. Only the four test groups are checkable; the record
    // group is not.
    const auto group = [this](QVBoxLayout* column, const char* name, const QString& caption,
                              bool checkable) {
        auto* box = Named(new QGroupBox(caption, this), name);
        // Qt disables a checkable group box's children while it is unchecked. Counts therefore
        // already drops them through isEnabled, and its isChecked test covers the same case a
        // second time.
        box->setCheckable(checkable);
        auto* form = new QFormLayout(box);
        // Fields as wide as the column, whatever the style's habit.
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        column->addWidget(box);
        return std::pair<QGroupBox*, QFormLayout*>(box, form);
    };
    // Gives the field its object name and adds a label named after it plus "Label" (GammaEdit gets
    // GammaEditLabel). The label's buddy link is what CaptionOf and the accessible names rely on.
    const auto labelled = [this](QFormLayout* form, QWidget* field, const char* name,
                                 const QString& caption) {
        field->setObjectName(QString::fromLatin1(name));
        auto* label = Named(new QLabel(caption, this), (QByteArray(name) + "Label").constData());
        label->setBuddy(field);
        form->addRow(label, field);
    };
    // Creates a line edit, adds it to the form through labelled, and returns it so it can be
    // stored in F.
    const auto edit = [this, &labelled](QFormLayout* form, const char* name,
                                        const QString& caption) {
        auto* field = new QLineEdit(this);
        labelled(form, field, name, caption);
        return field;
    };

    // The record.
    auto [recordBox, recordForm] =
        group(left, "RecordGroup", QStringLiteral("Messprotokoll"), false);
    F->DisplayEdit =
        edit(recordForm, "DisplayEdit", QStringLiteral("Bildschirm (Hersteller, Modell)"));
    F->SettingsEdit =
        edit(recordForm, "SettingsEdit", QStringLiteral("Einstellungen (Modus, Helligkeit …)"));
    F->OperatorEdit = edit(recordForm, "OperatorEdit", QStringLiteral("Messung durch"));
    F->AmbientEdit =
        edit(recordForm, "AmbientEdit", QString::fromUtf8("Beleuchtungsstärke am Bildschirm / lx"));
    // The dash shows that an empty ambient field is allowed; it means "not measured".
    F->AmbientEdit->setPlaceholderText(QStringLiteral("-"));
    F->ReflectionEdit = edit(recordForm, "ReflectionEdit",
                             QString::fromUtf8("Reflexion des Bildschirms / (cd/m²)/lx"));
    F->NotesEdit = new QPlainTextEdit(this);
    // Makes Tab move on to the next field instead of typing a tab into the notes.
    F->NotesEdit->setTabChangesFocus(true);
    F->NotesEdit->setMinimumHeight(60);
    labelled(recordForm, F->NotesEdit, "NotesEdit", QStringLiteral("Bemerkungen"));
    (void)recordBox;

    // The warm-up.
    auto [warmBox, warmForm] =
        group(left, "WarmUpGroup", QStringLiteral("Aufwärmen abwarten"), true);
    F->WarmUpGroup = warmBox;
    F->WarmUpLimitEdit =
        edit(warmForm, "WarmUpLimitEdit", QStringLiteral("Stabil bei Drift höchstens / %"));
    F->WarmUpWindowEdit =
        edit(warmForm, "WarmUpWindowEdit", QStringLiteral("Drift gemessen über / min"));
    F->WarmUpIntervalEdit = edit(warmForm, "WarmUpIntervalEdit", QStringLiteral("Messabstand / s"));
    // Pushes the left column's groups to the top.
    left->addStretch(1);

    // The grey scale.
    auto [greyBox, greyForm] =
        group(right, "GreyGroup", QStringLiteral("Graustufen und Gamma"), true);
    F->GreyGroup = greyBox;
    F->LevelsCombo = new QComboBox(this);
    // Must match kGreyLevels. Index 3, the DICOM entry, is the one Options tests for the DICOM
    // limit and the one from which Plan sets Dicom.
    F->LevelsCombo->addItems({QStringLiteral("9"), QStringLiteral("17"), QStringLiteral("33"),
                              QStringLiteral("18 (DICOM)")});
    labelled(greyForm, F->LevelsCombo, "LevelsCombo", QStringLiteral("Stufen"));
    F->PatternCombo = new QComboBox(this);
    // Index 1, the centre field, enables BackgroundEdit and sets GreyPatch.
    F->PatternCombo->addItems({QStringLiteral("Vollbild"), QStringLiteral("Feld in der Mitte")});
    labelled(greyForm, F->PatternCombo, "PatternCombo", QStringLiteral("Darstellung"));
    F->BackgroundEdit =
        edit(greyForm, "BackgroundEdit", QStringLiteral("Hintergrund um das Feld / %"));
    F->ReferenceCombo = new QComboBox(this);
    // Index 1 selects the power law; any other index selects BT.1886.
    F->ReferenceCombo->addItems({QStringLiteral("ITU-R BT.1886"), QStringLiteral("Potenzgesetz")});
    labelled(greyForm, F->ReferenceCombo, "ReferenceCombo", QStringLiteral("Bezug"));
    F->GammaEdit = edit(greyForm, "GammaEdit", QStringLiteral("Exponent (Gamma)"));
    F->DicomLimitEdit =
        edit(greyForm, "DicomLimitEdit", QStringLiteral("DICOM: Abweichung höchstens / %"));

    // Uniformity.
    auto [uniBox, uniForm] =
        group(right, "UniformityGroup", QStringLiteral("Gleichmäßigkeit"), true);
    F->UniformityGroup = uniBox;
    F->PointsCombo = new QComboBox(this);
    F->PointsCombo->addItems({QString::fromUtf8("3 × 3 (IDMS)"), QString::fromUtf8("5 × 5"),
                              QString::fromUtf8("7 × 7 (ISO 12646)")});
    labelled(uniForm, F->PointsCombo, "PointsCombo", QStringLiteral("Messpunkte"));
    F->HalfBox =
        Named(new QCheckBox(QStringLiteral("Auch bei 50 % Grau (Kontrastgleichmäßigkeit)"), this),
              "HalfBox");
    // A row without a label, so HalfBox is no label's buddy. Toggling it runs Options, which
    // enables ContrastLimitEdit.
    uniForm->addRow(F->HalfBox);
    F->ShallEdit =
        edit(uniForm, "ShallEdit", QStringLiteral("Abweichung von der Mitte höchstens (muss) / %"));
    F->ShouldEdit = edit(uniForm, "ShouldEdit",
                         QStringLiteral("Abweichung von der Mitte höchstens (soll) / %"));
    F->ContrastLimitEdit =
        edit(uniForm, "ContrastLimitEdit", QStringLiteral("Kontrastgleichmäßigkeit T höchstens"));

    // Contrast.
    auto [contrastBox, contrastForm] =
        group(right, "ContrastGroup", QStringLiteral("Kontrast (Vollbild weiß und schwarz)"), true);
    F->ContrastGroup = contrastBox;
    F->CheckerBox = Named(new QCheckBox(QString::fromUtf8("Auch ANSI-Schachbrett (4 × 4)"), this),
                          "CheckerBox");
    contrastForm->addRow(F->CheckerBox);
    right->addStretch(1);

    F->NoteLabel = Named(new QLabel(this), "NoteLabel");
    F->NoteLabel->setProperty("tag", kRunTimeTextTag);
    F->NoteLabel->setWordWrap(true);
    // Reserves room for two lines of note text.
    F->NoteLabel->setMinimumHeight(F->NoteLabel->fontMetrics().height() * 2);
    QPalette red = F->NoteLabel->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    F->NoteLabel->setPalette(red);
    page->addWidget(F->NoteLabel);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    F->OkBtn = Named(new TRoundButton(QStringLiteral("OK"), this), "OkBtn");
    F->CancelBtn = Named(new TRoundButton(QStringLiteral("Abbrechen"), this), "CancelBtn");
    for (TRoundButton* b : {F->OkBtn, F->CancelBtn}) {
        b->setMinimumSize(100, 30);
        row->addWidget(b);
    }
    // Makes Enter press OK, which runs the full check.
    F->OkBtn->setDefault(true);
    page->addLayout(row);

    // The values.
    F->DisplayEdit->setText(record.DisplayName);
    F->SettingsEdit->setText(record.Settings);
    F->OperatorEdit->setText(record.Operator);
    for (QLineEdit* e : {F->DisplayEdit, F->SettingsEdit, F->OperatorEdit}) {
        // Caps the three free-text fields at 200 characters.
        e->setMaxLength(200);
        e->setMinimumWidth(220);
    }
    F->NotesEdit->setMinimumWidth(220);
    // Stays empty when no ambient value was recorded, matching the optional field.
    F->AmbientEdit->setText(record.AmbientLux ? Number(*record.AmbientLux) : QString());
    F->ReflectionEdit->setText(Number(record.Reflection));
    F->NotesEdit->setPlainText(record.Notes);

    F->WarmUpGroup->setChecked(plan.WarmUp);
    F->WarmUpLimitEdit->setText(Number(plan.WarmUpSettings.LimitPercent));
    // The window is shown in minutes: 300000 ms becomes 5. Plan multiplies by 60000 and rounds on
    // the way back.
    F->WarmUpWindowEdit->setText(Number(double(plan.WarmUpSettings.WindowMs) / 60000));
    // The interval is shown in seconds: 2500 ms becomes 2.5.
    F->WarmUpIntervalEdit->setText(Number(double(plan.WarmUpSettings.IntervalMs) / 1000));

    F->GreyGroup->setChecked(plan.GreyScale);
    // Falls back to index 1 when nothing matches. A DICOM plan selects index 3 whatever GreyLevels
    // holds. Example: GreyLevels 33 without DICOM selects index 2.
    int levels = 1; // 17
    for (int i = 0; i < int(std::size(kGreyLevels)); ++i)
        if (plan.Dicom ? kGreyLevels[i] == 18 : kGreyLevels[i] == plan.GreyLevels) levels = i;
    F->LevelsCombo->setCurrentIndex(levels);
    F->PatternCombo->setCurrentIndex(plan.GreyPatch ? 1 : 0);
    // The background is stored as a fraction and shown in percent: 0.2 becomes 20. Plan divides by
    // 100.
    F->BackgroundEdit->setText(Number(plan.PatchBackground * 100));
    F->ReferenceCombo->setCurrentIndex(plan.Grey.Reference == tGreyReference::PowerLaw ? 1 : 0);
    F->GammaEdit->setText(Number(plan.Grey.Gamma));
    F->DicomLimitEdit->setText(Number(plan.DicomLimitPercent));

    F->UniformityGroup->setChecked(plan.Uniformity);
    // Falls back to 5 × 5 when UniformityN is not 3, 5 or 7.
    int points = 1; // 5 x 5
    for (int i = 0; i < int(std::size(kUniformityN)); ++i)
        if (kUniformityN[i] == plan.UniformityN) points = i;
    F->PointsCombo->setCurrentIndex(points);
    F->HalfBox->setChecked(plan.UniformityHalf);
    F->ShallEdit->setText(Number(plan.UniformityLimits.ShallPercent));
    F->ShouldEdit->setText(Number(plan.UniformityLimits.ShouldPercent));
    F->ContrastLimitEdit->setText(Number(plan.UniformityLimits.ContrastLimit));

    F->ContrastGroup->setChecked(plan.Contrast);
    F->CheckerBox->setChecked(plan.Checker);

    connect(F->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(F->OkBtn, &QPushButton::clicked, this, &TDisplayPlanDialog::OkBtnclick);
    // Combo and HalfBox changes go through Options, which updates which fields are enabled before
    // the quiet check runs.
    connect(F->LevelsCombo, &QComboBox::currentIndexChanged, this, &TDisplayPlanDialog::Options);
    connect(F->PatternCombo, &QComboBox::currentIndexChanged, this, &TDisplayPlanDialog::Options);
    connect(F->HalfBox, &QCheckBox::toggled, this, &TDisplayPlanDialog::Options);
    for (const tControls::tNumber& n : F->Numbers())
        connect(n.Field, &QLineEdit::textChanged, this, [this] { Check(false); });
    for (QGroupBox* g : {F->WarmUpGroup, F->GreyGroup, F->UniformityGroup, F->ContrastGroup})
        connect(g, &QGroupBox::toggled, this, [this] { Check(false); });

    // Runs before the accessible-name loop below, which copies the label texts as they stand after
    // this call.
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
    // Hints of plain fields are the messages file's: the forms file has none for them.
    F->AmbientEdit->setToolTip(
        Msg("dispPlanAmbientHintMsg", QStringLiteral("Leer lassen, wenn nicht gemessen")));
    F->ReflectionEdit->setToolTip(
        Msg("dispPlanReflectionHintMsg",
            QString::fromUtf8("Leuchtdichte des ausgeschalteten Bildschirms je lx "
                              "Beleuchtungsstärke, in cd/m²")));
    // Screen readers name each field by its caption, in the chosen language.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy()) label->buddy()->setAccessibleName(label->text());
    // Sets field enablement from the loaded values and runs a quiet check. The note is still empty
    // at this point, so nothing is shown.
    Options();
}

// Deletes only the holder. The widgets are children of the dialog, so Qt deletes them with it.
TDisplayPlanDialog::~TDisplayPlanDialog()
{
    delete F;
}

// Enables the DICOM limit only for the 18-level choice, the background only for the centre field,
// and the contrast limit only with the 50 % pass. Disabled fields drop out of Counts.
void TDisplayPlanDialog::Options()
{
    // The options that do not apply to the choice are greyed, their values kept.
    const bool dicom = F->LevelsCombo->currentIndex() == 3;
    F->DicomLimitEdit->setEnabled(dicom);
    F->BackgroundEdit->setEnabled(F->PatternCombo->currentIndex() == 1);
    F->ContrastLimitEdit->setEnabled(F->HalfBox->isChecked());
    Check(false);
}

// Marks every counted field that holds a refused entry, names the first of them with its range,
// and otherwise asks for a test when none is chosen. Returns true only when no field is refused
// and at least one test is checked.
bool TDisplayPlanDialog::Check(bool report)
{
    QLineEdit* first = nullptr;
    const tControls::tNumber* firstNumber = nullptr;
    std::vector<tControls::tNumber> numbers = F->Numbers();
    for (const tControls::tNumber& n : numbers) {
        bool ok = true;
        // A field that does not count keeps ok true, so MarkSurveyField clears any earlier mark on
        // it.
        if (F->Counts(n)) tControls::Value(n, &ok);
        MarkSurveyField(n.Field, !ok);
        if (!ok && !first) {
            first = n.Field;
            // Points into numbers, which lives until Check returns.
            firstNumber = &n;
        }
    }
    const bool anyTest = F->WarmUpGroup->isChecked() || F->GreyGroup->isChecked() ||
                         F->UniformityGroup->isChecked() || F->ContrastGroup->isChecked();
    QString note;
    if (first) {
        const tRange& r = firstNumber->Range;
        // The wording follows the range type. An optional field gets "leave empty or …"; a MinOpen
        // bound gets "greater than". Example: 0 in the drift limit reads "greater than 0 and up to
        // 100".
        if (firstNumber->Optional)
            note =
                Msg("dispPlanBadOptionalMsg",
                    QString::fromUtf8("„%1“: leer lassen oder eine Zahl von %2 bis %3 eingeben."));
        else if (r.MinOpen)
            note = Msg("dispPlanBadAboveMsg",
                       QString::fromUtf8("„%1“: eine Zahl größer als %2 und bis %3 eingeben."));
        else
            note =
                Msg("dispPlanBadMsg", QString::fromUtf8("„%1“: eine Zahl von %2 bis %3 eingeben."));
        // The caption fills %1 and the bounds, formatted by Number, fill %2 and %3.
        note = note.arg(CaptionOf(first), Number(r.Min), Number(r.Max));
    } else if (!anyTest) {
        note = Msg("dispPlanNoTestMsg", QStringLiteral("Mindestens eine Messung wählen."));
    }
    // The note stays quiet while typing until OK was pressed once.
    if (report || !F->NoteLabel->text().isEmpty()) {
        F->NoteLabel->setText(note);
        // Screen readers receive the note as the label's accessible name.
        F->NoteLabel->setAccessibleName(note);
    }
    // Focus moves to the first refused field only when OK was pressed, never while typing.
    if (report && first) first->setFocus();
    return !first && anyTest;
}

void TDisplayPlanDialog::OkBtnclick()
{
    // When the check fails, the dialog stays open and the note is shown; from then on it updates
    // on each edit.
    if (Check(true)) accept();
}

// Empty until OK has been refused once. After that it follows the quiet checks, and becomes empty
// again once everything passes.
QString TDisplayPlanDialog::Note() const
{
    return F->NoteLabel->text();
}

tDisplayPlan TDisplayPlanDialog::Plan() const
{
    tDisplayPlan p = F->StartPlan;
    // A field that holds a refused entry keeps the value the dialog was opened with.
    const auto value = [this](QLineEdit* field, double fallback) {
        for (const tControls::tNumber& n : F->Numbers())
            if (n.Field == field) {
                bool ok = false;
                const std::optional<double> v = tControls::Value(n, &ok);
                return ok && v ? *v : fallback;
            }
        return fallback;
    };
    p.WarmUp = F->WarmUpGroup->isChecked();
    p.WarmUpSettings.LimitPercent = value(F->WarmUpLimitEdit, p.WarmUpSettings.LimitPercent);
    // Minutes back to milliseconds, rounded: 2.5 becomes 150000. The fallback is converted to
    // minutes first, so an untouched field yields the start value again.
    p.WarmUpSettings.WindowMs = int64_t(std::llround(
        value(F->WarmUpWindowEdit, double(p.WarmUpSettings.WindowMs) / 60000) * 60000));
    p.WarmUpSettings.IntervalMs = int64_t(std::llround(
        value(F->WarmUpIntervalEdit, double(p.WarmUpSettings.IntervalMs) / 1000) * 1000));

    p.GreyScale = F->GreyGroup->isChecked();
    // std::max maps index -1 (no current item) to the first entry.
    const int levels = kGreyLevels[std::max(0, F->LevelsCombo->currentIndex())];
    p.GreyLevels = levels;
    // DICOM is implied by the 18-level choice alone.
    p.Dicom = levels == 18;
    p.GreyPatch = F->PatternCombo->currentIndex() == 1;
    // Percent back to a fraction: 20 becomes 0.2.
    p.PatchBackground = value(F->BackgroundEdit, p.PatchBackground * 100) / 100;
    p.Grey.Reference =
        F->ReferenceCombo->currentIndex() == 1 ? tGreyReference::PowerLaw : tGreyReference::Bt1886;
    p.Grey.Gamma = value(F->GammaEdit, p.Grey.Gamma);
    p.DicomLimitPercent = value(F->DicomLimitEdit, p.DicomLimitPercent);

    p.Uniformity = F->UniformityGroup->isChecked();
    p.UniformityN = kUniformityN[std::max(0, F->PointsCombo->currentIndex())];
    p.UniformityHalf = F->HalfBox->isChecked();
    p.UniformityLimits.ShallPercent = value(F->ShallEdit, p.UniformityLimits.ShallPercent);
    p.UniformityLimits.ShouldPercent = value(F->ShouldEdit, p.UniformityLimits.ShouldPercent);
    p.UniformityLimits.ContrastLimit =
        value(F->ContrastLimitEdit, p.UniformityLimits.ContrastLimit);

    p.Contrast = F->ContrastGroup->isChecked();
    p.Checker = F->CheckerBox->isChecked();
    return p;
}

tDisplayRecord TDisplayPlanDialog::Record() const
{
    // Texts are trimmed except the notes.
    tDisplayRecord r = F->StartRecord; // the meter and the start come from the session
    r.DisplayName = F->DisplayEdit->text().trimmed();
    r.Settings = F->SettingsEdit->text().trimmed();
    r.Operator = F->OperatorEdit->text().trimmed();
    r.Notes = F->NotesEdit->toPlainText();
    const std::vector<tControls::tNumber> numbers = F->Numbers();
    bool ok = false;
    // Index 0 of Numbers is AmbientEdit. Empty text clears AmbientLux; a refused entry keeps the
    // start value.
    const std::optional<double> ambient = tControls::Value(numbers[0], &ok);
    r.AmbientLux = ok ? ambient : F->StartRecord.AmbientLux;
    // Reflection is not optional, so ok implies a value. A refused entry keeps the start value.
    const std::optional<double> reflection = tControls::Value(numbers[1], &ok);
    if (ok && reflection) r.Reflection = *reflection;
    return r;
}
