// The emergency-lighting window's dialog: layout, and the check of its fields.
#include "ui/emergencydialogs.h"

#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "ui/editorhook.h"
#include "ui/surveydialogs.h"
#include "ui/widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

// The shipped preset is recognised only when its name and every limit equal
// ShippedEmergencyLimits(). A copy with the same name but one changed value shows its own stored
// name instead of the translated text.
QString EmergencyPresetText(const tEmergencyLimits& limits)
{
    return limits.Name == ShippedEmergencyLimits().Name && limits == ShippedEmergencyLimits()
               ? Msg("emergPresetShippedMsg", QStringLiteral("EN 1838 (mitgeliefert)"))
               : limits.Name;
}

namespace {

const QColor kSilver(192, 192, 192);

// One dialog row per limit. It ties together the edit's object name, the presets-file key that
// EmergencyLimitsValid reports for a fault, and the tEmergencyLimits member that the edit reads
// and writes.
struct tLimitField {
    const char* Name; // the field's object name
    const char* Key;  // the presets file's key, as EmergencyLimitsValid names it
    double tEmergencyLimits::*Value;
    const char* Caption; // German, UTF-8
};

// Fields is filled in this order, and FieldOf, Limits and MarkFields pair Fields[i] with
// kLimitFields[i]. A row added here therefore gets its edit, its check and its key lookup
// together.
const tLimitField kLimitFields[] = {
    {"RouteMinEdit", "route_min_lx", &tEmergencyLimits::RouteMinLux,
     "Rettungsweg: Emin Mittellinie / lx"},
    {"RouteBandEdit", "route_band_share", &tEmergencyLimits::RouteBandShare,
     "Rettungsweg: Mittelband, Anteil an Emin"},
    {"RouteRatioEdit", "route_max_ratio", &tEmergencyLimits::RouteMaxRatio,
     "Rettungsweg: höchstes Emax / Emin"},
    {"OpenMinEdit", "open_min_lx", &tEmergencyLimits::OpenMinLux, "Antipanikbereich: Emin / lx"},
    {"OpenRatioEdit", "open_max_ratio", &tEmergencyLimits::OpenMaxRatio,
     "Antipanikbereich: höchstes Emax / Emin"},
    {"OpenBorderEdit", "open_border_m", &tEmergencyLimits::OpenBorderM,
     "Antipanikbereich: Randstreifen / m"},
    {"HighShareEdit", "high_risk_share", &tEmergencyLimits::HighRiskShare,
     "Besondere Gefährdung: Anteil der Allgemeinbeleuchtung"},
    {"HighMinEdit", "high_risk_min_lx", &tEmergencyLimits::HighRiskMinLux,
     "Besondere Gefährdung: mindestens / lx"},
    {"HighRatioEdit", "high_risk_max_ratio", &tEmergencyLimits::HighRiskMaxRatio,
     "Besondere Gefährdung: höchstes Emax / Emin"},
    {"HalfEdit", "half_within_s", &tEmergencyLimits::HalfWithinS,
     "50 % erreicht nach höchstens / s"},
    {"FullEdit", "full_within_s", &tEmergencyLimits::FullWithinS,
     "100 % erreicht nach höchstens / s"},
    {"RatedEdit", "rated_hours", &tEmergencyLimits::RatedHours, "Bemessungsbetriebsdauer / h"},
};

} // namespace

TEmergencyLimitsForm::TEmergencyLimitsForm(const tEmergencyLimits& limits, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EmergencyLimitsForm"));
    setWindowTitle(QStringLiteral("Grenzwerte"));
    setFont(ArialFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* page = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    page->addLayout(form);
    // Each edit gets a buddy label whose object name is the edit's name with "Label" appended,
    // e.g. "RouteMinEditLabel".
    const auto field = [this, form](const char* name, const QString& caption) {
        auto* edit = Named(new QLineEdit(this), name);
        auto* label = Named(new QLabel(caption, this), (QByteArray(name) + "Label").constData());
        label->setBuddy(edit);
        form->addRow(label, edit);
        return edit;
    };
    NameEdit = field("NameEdit", QStringLiteral("Name der Vorgabe"));
    NameEdit->setMaxLength(100);
    NameEdit->setText(limits.Name);
    // Limits are written with SurveyFieldText and read back with SurveyFieldNumber, so the two
    // must agree on the decimal point.
    for (const tLimitField& f : kLimitFields) {
        QLineEdit* edit = field(f.Name, QString::fromUtf8(f.Caption));
        edit->setText(SurveyFieldText(limits.*f.Value));
        Fields.push_back(edit);
    }
    KeepBox = Named(new QCheckBox(QStringLiteral("Als eigene Vorgabe speichern"), this), "KeepBox");
    page->addWidget(KeepBox);
    NoteLabel = Named(new QLabel(this), "NoteLabel");
    NoteLabel->setProperty("tag", kRunTimeTextTag);
    NoteLabel->setWordWrap(true);
    // Room for two lines of note is kept even while the note is empty.
    NoteLabel->setMinimumHeight(NoteLabel->fontMetrics().height() * 2);
    page->addWidget(NoteLabel);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    OkBtn = Named(new TRoundButton(QStringLiteral("OK"), this), "OkBtn");
    CancelBtn = Named(new TRoundButton(QStringLiteral("Abbrechen"), this), "CancelBtn");
    for (TRoundButton* b : {OkBtn, CancelBtn}) {
        b->setMinimumSize(100, 30);
        row->addWidget(b);
    }
    OkBtn->setDefault(true);
    page->addLayout(row);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkBtn, &QPushButton::clicked, this, &TEmergencyLimitsForm::OkBtnclick);
    // Every keystroke in any field reruns the whole check, so the OK button follows the fields as
    // they are typed.
    connect(NameEdit, &QLineEdit::textChanged, this, &TEmergencyLimitsForm::MarkFields);
    for (QLineEdit* edit : Fields)
        connect(edit, &QLineEdit::textChanged, this, &TEmergencyLimitsForm::MarkFields);
    TranslateForm(1, FormsLanguageFile(), this);
    // WatchFormEditorKey reaches only the children that exist when it runs, so it comes after
    // every widget is built. MarkFields comes last, so a preset that is refused is marked as soon
    // as the dialog opens.
    WatchFormEditorKey(this);
    MarkFields();
}

// Maps a key as EmergencyLimitsValid reports it to its edit. "name" maps to NameEdit, and each
// table key maps to the edit at the same index. A key not known here gives null.
QLineEdit* TEmergencyLimitsForm::FieldOf(const QString& key) const
{
    if (key == QLatin1String("name")) return NameEdit;
    for (size_t i = 0; i < std::size(kLimitFields); ++i)
        if (key == QLatin1String(kLimitFields[i].Key)) return Fields[i];
    return nullptr;
}

// Gives none at the first field that is not a number, or when EmergencyLimitsValid refuses the
// whole set. The name is trimmed before it is judged.
std::optional<tEmergencyLimits> TEmergencyLimitsForm::Limits() const
{
    tEmergencyLimits l;
    l.Name = NameEdit->text().trimmed();
    for (size_t i = 0; i < std::size(kLimitFields); ++i) {
        const std::optional<double> v = SurveyFieldNumber(Fields[i]);
        if (!v) return std::nullopt;
        l.*kLimitFields[i].Value = *v;
    }
    if (!EmergencyLimitsValid(l)) return std::nullopt;
    return l;
}

// Unlike Limits, this does not stop at the first unreadable field. It goes through all of them,
// and it asks EmergencyLimitsValid only when every field parsed. At most one edit is marked at a
// time.
bool TEmergencyLimitsForm::MarkFields()
{
    QLineEdit* bad = nullptr;
    tEmergencyLimits l;
    l.Name = NameEdit->text().trimmed();
    for (size_t i = 0; i < std::size(kLimitFields); ++i) {
        const std::optional<double> v = SurveyFieldNumber(Fields[i]);
        // Only the first unreadable field is remembered, so the topmost one in the dialog is
        // marked.
        if (!v && !bad) bad = Fields[i];
        l.*kLimitFields[i].Value = v.value_or(1);
    }
    QString key;
    // The validity check names the offending key, e.g. "half_within_s", and FieldOf turns that key
    // into the edit to mark.
    if (!bad && !EmergencyLimitsValid(l, &key)) bad = FieldOf(key);
    MarkSurveyField(NameEdit, bad == NameEdit);
    for (QLineEdit* edit : Fields)
        MarkSurveyField(edit, bad == edit);
    NoteLabel->setText(
        bad ? Msg("emergLimitsBadMsg",
                  QString::fromUtf8("Jeder Wert größer als 0 (Anteile höchstens 1), 50 % nicht "
                                    "später als 100 %, ein Name."))
            : QString());
    // Screen readers get the note's text as its name.
    NoteLabel->setAccessibleName(NoteLabel->text());
    OkBtn->setEnabled(!bad);
    return !bad;
}

// Checks the fields again instead of relying on the button's enabled state.
void TEmergencyLimitsForm::OkBtnclick()
{
    if (MarkFields()) accept();
}

// Runs the dialog modally. Cancelling gives none, and so does a set that Limits refuses after
// acceptance. Keep is read from the check box only when the dialog was accepted.
std::optional<tEmergencyLimitsChoice> EditEmergencyLimits(const tEmergencyLimits& limits,
                                                          QWidget* parent)
{
    TEmergencyLimitsForm form(limits, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    const std::optional<tEmergencyLimits> l = form.Limits();
    if (!l) return std::nullopt;
    return tEmergencyLimitsChoice{*l, form.KeepBox->isChecked()};
}
