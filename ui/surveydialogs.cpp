// The survey window's dialogs: layouts, and the checks of their fields.
#include "ui/surveydialogs.h"

#include "common/memini.h"
#include "common/valuetext.h"
#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "ui/editorhook.h"
#include "ui/widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <cmath>

std::optional<double> SurveyFieldNumber(const QLineEdit* field)
{
    QString text = field->text().trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok); // the C locale, whatever the user's
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString SurveyFieldText(double value)
{
    QString text = QString::number(value, 'g', 10);
    return text.replace(u'.', ShownDecimalPoint());
}

// Keeps the field's state in its dynamic "bad" property and touches the palette only when that
// state changes. An unmarked field takes the parent's text colour, so the field needs a parent
// widget.
void MarkSurveyField(QWidget* field, bool bad)
{
    // The isValid test lets the first call through even when bad is false, because an unset
    // property also reads as false.
    if (field->property("bad").toBool() == bad && field->property("bad").isValid()) return;
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text,
                     bad ? QColor(Qt::red) : field->parentWidget()->palette().color(QPalette::Text));
    field->setPalette(palette);
    field->setProperty("bad", bad);
}

// Gives Ok with no value for an empty optional field, and Ok with the value when it parses and
// passes valid. Anything else, including empty text in a required field, gives a
// default-constructed entry.
tSurveyEntry SurveyEntry(const QLineEdit* field, bool optional, bool (*valid)(double))
{
    if (optional && field->text().trimmed().isEmpty()) return {true, std::nullopt};
    const std::optional<double> v = SurveyFieldNumber(field);
    return v && valid(*v) ? tSurveyEntry{true, v} : tSurveyEntry{};
}

// General, and any value not listed in the switch, reaches the general text after the switch.
QString SurveyRoleName(tAreaRole role)
{
    switch (role) {
    case tAreaRole::Task:
        return Msg("surveyRoleTaskMsg", QStringLiteral("Aufgabenbereich"));
    case tAreaRole::Surrounding:
        return Msg("surveyRoleSurroundingMsg", QStringLiteral("Unmittelbarer Umgebungsbereich"));
    case tAreaRole::Background:
        return Msg("surveyRoleBackgroundMsg", QStringLiteral("Hintergrundbereich"));
    case tAreaRole::General:
        break;
    }
    return Msg("surveyRoleGeneralMsg", QStringLiteral("Gesamter Raum"));
}

// Gives the role's index in kSurveyRoles, which is also its item in RoleCombo, since the items are
// added in that order. A role not in the list gives item 0.
int SurveyRoleItem(tAreaRole role)
{
    for (int i = 0; i < int(std::size(kSurveyRoles)); ++i)
        if (kSurveyRoles[i] == role) return i;
    return 0;
}

// A preset with a message key takes its shown name from the messages, with Name as the fallback. A
// preset without a key, as a user's own, shows Name unchanged.
QString TaskPresetName(const tTaskPreset& preset)
{
    return preset.Key.isEmpty() ? preset.Name : Msg(preset.Key.toLatin1().constData(), preset.Name);
}

// Looks the stored name up among the shipped presets and takes the first match's shown name. A
// name no shipped preset has comes back as given.
QString TaskPresetName(const QString& name)
{
    for (const tTaskPreset& shipped : ShippedTaskPresets())
        if (shipped.Name == name) return TaskPresetName(shipped);
    return name;
}

namespace {

const QColor kSilver(192, 192, 192);

// Gives each dialog its object name, title, 12-point Arial font and a silver background that the
// widget fills itself.
void DialogLook(QDialog* dialog, const char* name, const QString& title)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setFont(ArialFont(12));
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, kSilver);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
}

// The label's object name is the field's with "Label" appended, so "LengthEdit" gets
// "LengthEditLabel". The label becomes the field's buddy and goes into the form row beside it.
QLineEdit* Field(QDialog* dialog, QFormLayout* form, const char* name, const QString& caption)
{
    auto* field = Named(new QLineEdit(dialog), name);
    auto* label = Named(new QLabel(caption, dialog), (QByteArray(name) + "Label").constData());
    label->setBuddy(field);
    form->addRow(label, field);
    return field;
}

// OK and Cancel, right-aligned under the dialog's fields.
QHBoxLayout* OkCancel(QDialog* dialog, TRoundButton*& ok, TRoundButton*& cancel)
{
    // Cancel rejects directly, while each form connects OK to its own check. OK is the default
    // button, so Return goes through that check.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = Named(new TRoundButton(QStringLiteral("OK"), dialog), "OkBtn");
    cancel = Named(new TRoundButton(QStringLiteral("Abbrechen"), dialog), "CancelBtn");
    for (TRoundButton* b : {ok, cancel}) {
        b->setMinimumSize(100, 30);
        row->addWidget(b);
    }
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// Each constructor calls this last, after every named widget exists.
void Translated(QDialog* dialog)
{
    TranslateForm(1, FormsLanguageFile(), dialog);
    WatchFormEditorKey(dialog);
}

// No value gives an empty field, which SurveyEntry reads back as "no value" for an optional field.
QString Text(const std::optional<double>& value)
{
    return value ? SurveyFieldText(*value) : QString();
}

// Always shows two decimals: 1.5 gives "1.50", shown as "1,50" with a comma.
QString Metres(double value)
{
    return QString::number(value, 'f', 2).replace(u'.', ShownDecimalPoint());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Planning.

TSurveyPlanForm::TSurveyPlanForm(const tSurveyPlanChoice& start, QWidget* parent)
    : QDialog(parent)
{
    DialogLook(this, "SurveyPlanForm", QStringLiteral("Raster planen"));
    auto* page = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    page->addLayout(form);
    LengthEdit = Field(this, form, "LengthEdit", QStringLiteral("Länge / m"));
    WidthEdit = Field(this, form, "WidthEdit", QStringLiteral("Breite / m"));
    // Lists filled by the program, in the chosen language: no name, so that the forms file
    // does not hold their items twice.
    BandCombo = new QComboBox(this);
    // Item 0 is the half-metre band and item 1 is no band; Choice and the start value rely on this
    // order.
    BandCombo->addItems({Msg("surveyBandHalfMsg", QStringLiteral("0,5 m")),
                         Msg("surveyBandNoneMsg", QStringLiteral("keiner (Aufgabenbereich an der Wand)"))});
    auto* bandLabel = Named(new QLabel(QStringLiteral("Wandabstand"), this), "BandComboLabel");
    bandLabel->setBuddy(BandCombo);
    form->addRow(bandLabel, BandCombo);
    RoleCombo = new QComboBox(this);
    // Items are added in kSurveyRoles order, so the combo index is an index into kSurveyRoles.
    for (tAreaRole role : kSurveyRoles) RoleCombo->addItem(SurveyRoleName(role));
    auto* roleLabel = Named(new QLabel(QStringLiteral("Art des Bereichs"), this), "RoleComboLabel");
    roleLabel->setBuddy(RoleCombo);
    form->addRow(roleLabel, RoleCombo);
    ProposalLabel = Named(new QLabel(this), "ProposalLabel");
    ProposalLabel->setProperty("tag", kRunTimeTextTag);
    ProposalLabel->setWordWrap(true);
    // Leaves room for five lines of the wrapped proposal.
    ProposalLabel->setMinimumSize(420, ProposalLabel->fontMetrics().height() * 5);
    ProposalLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    page->addWidget(ProposalLabel);
    page->addLayout(OkCancel(this, OkBtn, CancelBtn));

    // A zero or negative start size leaves the field empty, so the prompt shows instead of "0".
    LengthEdit->setText(start.Length > 0 ? SurveyFieldText(start.Length) : QString());
    WidthEdit->setText(start.Width > 0 ? SurveyFieldText(start.Width) : QString());
    // Any positive band selects item 0; Choice then turns that item back into kWallBandM.
    BandCombo->setCurrentIndex(start.Band > 0 ? 0 : 1);
    RoleCombo->setCurrentIndex(SurveyRoleItem(start.Role));
    // RoleCombo is not connected: the role does not enter PlanGrid, so changing it leaves the
    // proposal as it is.
    for (QLineEdit* field : {LengthEdit, WidthEdit})
        connect(field, &QLineEdit::textChanged, this, &TSurveyPlanForm::ShowProposal);
    connect(BandCombo, &QComboBox::currentIndexChanged, this, &TSurveyPlanForm::ShowProposal);
    connect(OkBtn, &QPushButton::clicked, this, &TSurveyPlanForm::OkBtnclick);
    Translated(this);
    // Called once here so the label and the OK button match the start values before the dialog
    // opens.
    ShowProposal();
}

// Unreadable or empty sides become 0. Plan is computed only when both sides are positive and pass
// ValidAreaSide; otherwise it keeps its default.
tSurveyPlanChoice TSurveyPlanForm::Choice() const
{
    tSurveyPlanChoice c;
    c.Length = SurveyFieldNumber(LengthEdit).value_or(0);
    c.Width = SurveyFieldNumber(WidthEdit).value_or(0);
    c.Band = BandCombo->currentIndex() == 0 ? kWallBandM : 0;
    // The max guards against index -1 from a combo without a current item.
    c.Role = kSurveyRoles[std::max(0, RoleCombo->currentIndex())];
    if (c.Length > 0 && c.Width > 0 && ValidAreaSide(c.Length) && ValidAreaSide(c.Width))
        c.Plan = PlanGrid(c.Length, c.Width, c.Band);
    return c;
}

void TSurveyPlanForm::ShowProposal()
{
    const tSurveyPlanChoice c = Choice();
    for (QLineEdit* field : {LengthEdit, WidthEdit}) {
        const std::optional<double> v = SurveyFieldNumber(field);
        // Empty text is not marked; text that fails to parse or is not a positive valid side is.
        // For example, "abc" and "-3" turn red, but "" does not.
        MarkSurveyField(field, !field->text().trimmed().isEmpty() &&
                                   !(v && *v > 0 && ValidAreaSide(*v)));
    }
    if (!c.Plan.Valid) {
        ProposalLabel->setText(
            Msg("surveyPlanNoneMsg",
                QString::fromUtf8("Länge und Breite in m eingeben (jede Seite länger als zweimal "
                                  "der Wandabstand).")));
    } else {
        // The count markers are filled one call at a time. The five metre texts go into a single
        // multi-argument arg call, in the order of markers %3 to %7.
        QString text = Msg("surveyPlanMsg",
                           QString::fromUtf8("Vorschlag: %1 × %2 Punkte, Abstand %3 m × %4 m; "
                                             "erster Punkt %5 m und %6 m von der Wand "
                                             "(größter Abstand nach der Regel %7 m)."))
                           .arg(c.Plan.Columns)
                           .arg(c.Plan.Rows)
                           .arg(Metres(c.Plan.SpacingX), Metres(c.Plan.SpacingY),
                                Metres(c.Plan.FirstX), Metres(c.Plan.FirstY),
                                Metres(c.Plan.RuleSpacing));
        if (c.Plan.Capped)
            text += u'\n' + Msg("surveyPlanCappedMsg",
                                QString::fromUtf8("Mehr Punkte, als ein Raster hält: die Abstände "
                                                  "sind weiter als nach der Regel – den Bereich "
                                                  "besser teilen."));
        ProposalLabel->setText(text);
    }
    // The accessible name follows the new text so a screen reader gets the current proposal.
    ProposalLabel->setAccessibleName(ProposalLabel->text());
    OkBtn->setEnabled(c.Plan.Valid);
}

// Checks the plan again before accepting rather than trusting the button's enabled state.
void TSurveyPlanForm::OkBtnclick()
{
    if (Choice().Plan.Valid) accept();
}

// Reads the choice from the form after exec returns, while the form still exists; Cancel gives
// nullopt.
std::optional<tSurveyPlanChoice> AskSurveyPlan(const tSurveyPlanChoice& start, QWidget* parent)
{
    TSurveyPlanForm form(start, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Choice();
}

// ---------------------------------------------------------------------------------------
// The record.

namespace {

const QString kCalibrationSection = QStringLiteral("SurveyCalibration");

// A serial as a key of the settings file: anything but letters and digits escaped, so that
// no serial can end a key or start a section.
QString SerialKey(const QString& serial)
{
    // Trims the serial, encodes it as UTF-8 and percent-encodes everything except letters, digits
    // and "-_.", so "AB 12/3" becomes "AB%2012%2F3".
    return QString::fromLatin1(serial.trimmed().toUtf8().toPercentEncoding("-_."));
}

// Pairs a field with the range check its number must pass.
struct tNumberField {
    QLineEdit* Field;
    bool (*Valid)(double);
};

} // namespace

// An invalid date gives empty text, which CalibrationDate reads back as an invalid date.
QString CalibrationText(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// There are three outcomes. Empty text gives an invalid QDate, meaning no date. A date in ISO form
// or in day.month.year form (leading zeros optional) is returned. Any other text gives nullopt,
// meaning refused.
std::optional<QDate> CalibrationDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QDate();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")}) {
        const QDate date = QDate::fromString(t, format);
        if (date.isValid()) return date;
    }
    return std::nullopt;
}

QDate RememberedCalibration(const QString& serial)
{
    // A blank serial has no key, so it gives no date without reading the settings file.
    if (serial.trimmed().isEmpty()) return QDate();
    const tMyMemIniFile settings(SettingsFile());
    // A missing key reads as empty text, which parses to an invalid date.
    return QDate::fromString(settings.ReadString(kCalibrationSection, SerialKey(serial), QString()),
                             Qt::ISODate);
}

void RememberCalibration(const QString& serial, const QDate& date)
{
    // Writes only when the stored date differs, so an unchanged date leaves the file alone.
    if (serial.trimmed().isEmpty() || RememberedCalibration(serial) == date) return;
    tMyMemIniFile settings(SettingsFile());
    settings.WriteString(kCalibrationSection, SerialKey(serial), CalibrationText(date));
    settings.UpdateFile(); // a settings file that cannot be written only forgets the date
}

TSurveyRecordForm::TSurveyRecordForm(const tSurveyRecord& record, QWidget* parent)
    : QDialog(parent), FStart(record)
{
    DialogLook(this, "SurveyRecordForm", QStringLiteral("Messprotokoll"));
    auto* page = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    page->addLayout(columns);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addSpacing(16);
    columns->addLayout(right);
    SiteEdit = Field(this, left, "SiteEdit", QStringLiteral("Objekt, Anschrift"));
    RoomEdit = Field(this, left, "RoomEdit", QStringLiteral("Raum"));
    ClientEdit = Field(this, left, "ClientEdit", QStringLiteral("Auftraggeber"));
    SurveyorEdit = Field(this, left, "SurveyorEdit", QStringLiteral("Messung durch"));
    MeterLabel = Named(new QLabel(this), "MeterLabel");
    MeterLabel->setProperty("tag", kRunTimeTextTag);
    auto* meterCaption = Named(new QLabel(QStringLiteral("Messgerät"), this), "MeterLabelLabel");
    meterCaption->setBuddy(MeterLabel);
    left->addRow(meterCaption, MeterLabel);
    SerialEdit = Field(this, left, "SerialEdit", QStringLiteral("Seriennummer"));
    CalibrationEdit = Field(this, left, "CalibrationEdit",
                            QStringLiteral("Kalibriert am (JJJJ-MM-TT)"));
    HeightEdit = Field(this, right, "HeightEdit", QString::fromUtf8("Messhöhe / m"));
    TemperatureEdit = Field(this, right, "TemperatureEdit", QString::fromUtf8("Raumtemperatur / °C"));
    VoltageEdit = Field(this, right, "VoltageEdit", QStringLiteral("Netzspannung / V"));
    BurnInEdit = Field(this, right, "BurnInEdit", QStringLiteral("Betriebsstunden der Lampen / h"));
    WarmUpEdit = Field(this, right, "WarmUpEdit", QStringLiteral("Einschaltdauer vor Messbeginn / min"));
    NorthEdit = Field(this, right, "NorthEdit", QStringLiteral("Nordrichtung / °"));
    DaylightBox = Named(new QCheckBox(QStringLiteral("Ohne Tageslicht gemessen"), this), "DaylightBox");
    right->addRow(DaylightBox);
    NotesEdit = Named(new QPlainTextEdit(this), "NotesEdit");
    NotesEdit->setTabChangesFocus(true);
    NotesEdit->setMinimumHeight(80);
    auto* notesLabel = Named(new QLabel(QStringLiteral("Bemerkungen"), this), "NotesEditLabel");
    notesLabel->setBuddy(NotesEdit);
    page->addWidget(notesLabel);
    page->addWidget(NotesEdit, 1);
    page->addLayout(OkCancel(this, OkBtn, CancelBtn));

    SiteEdit->setText(record.Site);
    RoomEdit->setText(record.Room);
    ClientEdit->setText(record.Client);
    SurveyorEdit->setText(record.Surveyor);
    // Keeps only the parts that hold a non-blank character and joins them with ", "; when both are
    // blank the label shows a dash.
    const QString meter = QStringList{record.MeterModel, record.MeterVersion}.filter(
                              QRegularExpression(QStringLiteral("\\S"))).join(QStringLiteral(", "));
    MeterLabel->setText(meter.isEmpty() ? QString::fromUtf8("–") : meter);
    MeterLabel->setAccessibleName(MeterLabel->text());
    SerialEdit->setText(record.MeterSerial);
    CalibrationEdit->setText(CalibrationText(record.CalibrationDate));
    HeightEdit->setText(Text(record.HeightM));
    TemperatureEdit->setText(Text(record.TemperatureC));
    VoltageEdit->setText(Text(record.MainsVoltageV));
    BurnInEdit->setText(Text(record.BurnInHours));
    WarmUpEdit->setText(Text(record.WarmUpMinutes));
    NorthEdit->setText(Text(record.NorthDeg));
    DaylightBox->setChecked(record.DaylightExcluded);
    NotesEdit->setPlainText(record.Notes);
    // Only the free-text fields get a length limit; the number fields are bounded by their checks.
    for (QLineEdit* f : {SiteEdit, RoomEdit, ClientEdit, SurveyorEdit, SerialEdit}) f->setMaxLength(200);

    // Only fields with a check are re-marked while the user types; the plain text fields and the
    // serial are not.
    for (QLineEdit* f : {CalibrationEdit, HeightEdit, TemperatureEdit, VoltageEdit, BurnInEdit,
                         WarmUpEdit, NorthEdit})
        connect(f, &QLineEdit::textChanged, this, &TSurveyRecordForm::MarkFields);
    // When the user leaves the serial field, a date remembered for that serial can fill an empty
    // calibration field.
    connect(SerialEdit, &QLineEdit::editingFinished, this, &TSurveyRecordForm::SerialEntered);
    connect(OkBtn, &QPushButton::clicked, this, &TSurveyRecordForm::OkBtnclick);
    Translated(this);
}

// Builds the record from the fields and gives nullopt at the first refused entry. An empty
// calibration is accepted as an invalid date, and every number field may be left empty.
std::optional<tSurveyRecord> TSurveyRecordForm::Record() const
{
    tSurveyRecord r = FStart;
    r.Site = SiteEdit->text().trimmed();
    r.Room = RoomEdit->text().trimmed();
    r.Client = ClientEdit->text().trimmed();
    r.Surveyor = SurveyorEdit->text().trimmed();
    r.MeterSerial = SerialEdit->text().trimmed();
    const std::optional<QDate> date = CalibrationDate(CalibrationEdit->text());
    if (!date) return std::nullopt;
    r.CalibrationDate = *date;
    // Ties each record member to its field and check, so one loop reads all six numbers.
    const std::pair<std::optional<double>*, tNumberField> numbers[] = {
        {&r.HeightM, {HeightEdit, ValidHeight}},
        {&r.TemperatureC, {TemperatureEdit, ValidTemperature}},
        {&r.MainsVoltageV, {VoltageEdit, ValidMainsVoltage}},
        {&r.BurnInHours, {BurnInEdit, ValidHours}},
        {&r.WarmUpMinutes, {WarmUpEdit, ValidMinutes}},
        {&r.NorthDeg, {NorthEdit, ValidNorth}},
    };
    for (const auto& [value, field] : numbers) {
        const tSurveyEntry e = SurveyEntry(field.Field, true, field.Valid);
        if (!e.Ok) return std::nullopt;
        *value = e.Value;
    }
    r.DaylightExcluded = DaylightBox->isChecked();
    r.Notes = NotesEdit->toPlainText();
    return r;
}

void TSurveyRecordForm::MarkFields()
{
    // Uses the same checks as Record, so the red marks are exactly the entries Record refuses.
    MarkSurveyField(CalibrationEdit, !CalibrationDate(CalibrationEdit->text()));
    const tNumberField numbers[] = {{HeightEdit, ValidHeight},       {TemperatureEdit, ValidTemperature},
                                    {VoltageEdit, ValidMainsVoltage}, {BurnInEdit, ValidHours},
                                    {WarmUpEdit, ValidMinutes},       {NorthEdit, ValidNorth}};
    for (const tNumberField& n : numbers)
        MarkSurveyField(n.Field, !SurveyEntry(n.Field, true, n.Valid).Ok);
}

void TSurveyRecordForm::SerialEntered()
{
    // A calibration date the user has typed is never overwritten.
    if (!CalibrationEdit->text().trimmed().isEmpty()) return;
    const QDate known = RememberedCalibration(SerialEdit->text());
    if (known.isValid()) CalibrationEdit->setText(CalibrationText(known));
}

void TSurveyRecordForm::OkBtnclick()
{
    // The remembered date is filled in first so Record sees it, and the fields are marked before
    // Record so any refusal is visible.
    SerialEntered();
    MarkFields();
    const std::optional<tSurveyRecord> r = Record();
    if (!r) return; // the refused entries are marked
    // Only a valid date is remembered; RememberCalibration also ignores a blank serial.
    if (r->CalibrationDate.isValid()) RememberCalibration(r->MeterSerial, r->CalibrationDate);
    accept();
}

std::optional<tSurveyRecord> EditSurveyRecord(const tSurveyRecord& record, QWidget* parent)
{
    TSurveyRecordForm form(record, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    // Record is read again after exec; OkBtnclick accepts only when it succeeded.
    return form.Record();
}

// ---------------------------------------------------------------------------------------
// The user's presets.

TSurveyPresetsForm::TSurveyPresetsForm(const std::vector<tTaskPreset>& presets, QWidget* parent)
    : QDialog(parent)
{
    DialogLook(this, "SurveyPresetsForm", QStringLiteral("Eigene Vorgaben"));
    auto* page = new QVBoxLayout(this);
    auto* note = Named(new QLabel(QString::fromUtf8(
                                      "Eigene Sehaufgaben mit Em (Wartungswert, lx) und U0. Eine "
                                      "Zeile mit dem Namen einer mitgelieferten Vorgabe ersetzt "
                                      "deren Werte."),
                                  this),
                       "NoteLabel");
    note->setWordWrap(true);
    page->addWidget(note);
    // One row per preset, with three columns: name, Em and U0.
    Table = Named(new QTableWidget(int(presets.size()), 3, this), "Table");
    // The header's captions in the chosen language, not from the forms file.
    Table->setHorizontalHeaderLabels({Msg("surveyPresetNameMsg", QStringLiteral("Sehaufgabe")),
                                      Msg("surveyPresetMeanMsg", QString::fromUtf8("Em / lx")),
                                      Msg("surveyPresetU0Msg", QStringLiteral("U0"))});
    Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Table->setAccessibleName(Msg("surveyPresetTableMsg", QStringLiteral("Eigene Vorgaben")));
    Table->setMinimumSize(520, 240);
    for (int row = 0; row < int(presets.size()); ++row) {
        const tTaskPreset& p = presets[size_t(row)];
        Table->setItem(row, 0, new QTableWidgetItem(p.Name));
        // Values are shown with the window's decimal point; Presets turns commas back into points
        // when it reads them.
        Table->setItem(row, 1, new QTableWidgetItem(SurveyFieldText(p.Mean)));
        Table->setItem(row, 2, new QTableWidgetItem(SurveyFieldText(p.U0)));
    }
    page->addWidget(Table, 1);
    auto* rows = new QHBoxLayout;
    AddBtn = Named(new TRoundButton(QStringLiteral("Zeile hinzufügen"), this), "AddBtn");
    RemoveBtn = Named(new TRoundButton(QStringLiteral("Zeile entfernen"), this), "RemoveBtn");
    for (TRoundButton* b : {AddBtn, RemoveBtn}) {
        b->setMinimumSize(150, 30);
        rows->addWidget(b);
    }
    rows->addStretch(1);
    page->addLayout(rows);
    page->addLayout(OkCancel(this, OkBtn, CancelBtn));
    OkBtn->setDefault(false); // Return ends a cell's entry, not the dialog
    connect(AddBtn, &QPushButton::clicked, this, &TSurveyPresetsForm::AddBtnclick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TSurveyPresetsForm::RemoveBtnclick);
    connect(OkBtn, &QPushButton::clicked, this, &TSurveyPresetsForm::OkBtnclick);
    Translated(this);
}

std::optional<std::vector<tTaskPreset>> TSurveyPresetsForm::Presets() const
{
    // Every row is checked even after a bad cell, so all refused cells turn red in one pass.
    // Presets is const, but it recolours the table's items through their pointers.
    std::vector<tTaskPreset> presets;
    bool sound = true;
    const auto text = [this](int row, int column) {
        const QTableWidgetItem* item = Table->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    for (int row = 0; row < Table->rowCount(); ++row) {
        // A wholly empty row, such as one added and left blank, is dropped rather than refused.
        if (text(row, 0).isEmpty() && text(row, 1).isEmpty() && text(row, 2).isEmpty()) continue;
        tTaskPreset p;
        p.Name = text(row, 0);
        bool okMean = false, okU0 = false;
        // Copies the text before replacing commas with points; unlike SurveyFieldNumber, this
        // reading has no isfinite test.
        p.Mean = QString(text(row, 1)).replace(u',', u'.').toDouble(&okMean);
        p.U0 = QString(text(row, 2)).replace(u',', u'.').toDouble(&okU0);
        // The name must be non-empty, contain no tab and have at most 200 characters. Em must
        // parse, be positive and pass ValidRequiredMean; U0 must parse and pass ValidRequiredU0.
        const bool cells[3] = {!p.Name.isEmpty() && !p.Name.contains(u'\t') && p.Name.size() <= 200,
                               okMean && p.Mean > 0 && ValidRequiredMean(p.Mean),
                               okU0 && ValidRequiredU0(p.U0)};
        for (int column = 0; column < 3; ++column) {
            if (QTableWidgetItem* item = Table->item(row, column))
                item->setForeground(cells[column] ? QBrush() : QBrush(Qt::red));
            // Once any cell fails, sound stays false for the rest of the loop.
            sound = sound && cells[column];
        }
        presets.push_back(p);
    }
    if (!sound) return std::nullopt;
    return presets;
}

void TSurveyPresetsForm::AddBtnclick()
{
    const int row = Table->rowCount();
    Table->insertRow(row);
    // All three items are created so that Presets can colour them; editing then starts on the name
    // cell.
    for (int column = 0; column < 3; ++column) Table->setItem(row, column, new QTableWidgetItem);
    Table->setCurrentCell(row, 0);
    Table->editItem(Table->item(row, 0));
}

void TSurveyPresetsForm::RemoveBtnclick()
{
    // Does nothing when there is no current row, since currentRow is then -1.
    if (Table->currentRow() >= 0) Table->removeRow(Table->currentRow());
}

void TSurveyPresetsForm::OkBtnclick()
{
    // Presets also marks the bad cells red, so a refused OK shows what to correct.
    if (Presets()) accept();
}

std::optional<std::vector<tTaskPreset>> EditTaskPresets(const std::vector<tTaskPreset>& presets,
                                                        QWidget* parent)
{
    TSurveyPresetsForm form(presets, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    // Presets runs once more after exec to hand back the accepted list.
    return form.Presets();
}
