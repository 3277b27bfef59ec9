// The survey window: layout and wiring, and short handlers on the survey domain.
#include "ui/surveyform.h"

#include "common/clock.h"
#include "common/filesave.h"
#include "common/unit.h"
#include "common/valuetext.h"
#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/journal.h"
#include "measuring/memread.h"
#include "measuring/session.h"
#include "meter/meter.h"
#include "meter/readingrule.h"
#include "survey/surveyfile.h"
#include "survey/surveyjournal.h"
#include "survey/surveyxlsx.h"
#include "ui/editorhook.h"
#include "ui/meterstatus.h"
#include "ui/savelist.h"
#include "ui/settings.h"
#include "ui/surveydialogs.h"
#include "ui/surveyreport.h"
#include "ui/surveyview.h"
#include "ui/widgets.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QColor kSilver(192, 192, 192);

// True only when the trimmed text parses as a whole number and ValidCount accepts it. For example,
// " 12 " gives 12 and is then judged by ValidCount, while "1,5" fails toInt and is marked at once.
// The count boxes call this on every keystroke to mark themselves.
bool CountText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && ValidCount(n);
}

// A local name for SurveyFieldText. It also serves as ShowNumbers' default formatter, passed there
// as a plain function pointer.
QString FieldText(double value)
{
    return SurveyFieldText(value);
}

// A planned spacing (3 m / 7) to six digits, which the field has room for; the field changes
// the spacing only when its text was changed, so the exact one stays.
QString SpacingText(double value)
{
    // With 'g' and 6 significant digits, 3 / 7 = 0.4285714… becomes "0.428571". The point is then
    // swapped for the shown separator, giving "0,428571" when the language uses a comma.
    return QString::number(value, 'g', 6).replace(u'.', ShownDecimalPoint());
}

// A local name for MarkSurveyField, so the count boxes and the form mark refused entries the same
// way.
void Mark(QWidget* field, bool bad)
{
    MarkSurveyField(field, bad);
}

// Rows and columns: the arrows stay within 1 to 50, but a number typed outside stays in the
// field, marked, so that the user sees it was refused rather than silently changed.
class tCountBox : public QSpinBox {
public:
    explicit tCountBox(QWidget* parent) : QSpinBox(parent)
    {
        // The range bounds the arrows and QSpinBox's own validation. The validate override below
        // relaxes the validation for typed digits.
        setRange(kSurveyMinCount, kSurveyMaxCount);
        setKeyboardTracking(false); // "12" lays one grid, not a grid of 1 and then of 12
        // Marks on the inner line edit's every text change. With keyboard tracking off, the spin
        // value stays put until the entry ends, so the mark reflects the typed text rather than
        // the value.
        connect(lineEdit(), &QLineEdit::textChanged, this,
                [this](const QString& text) { Mark(this, !CountText(text)); });
    }
    // QSpinBox calls an out-of-range number Invalid and would swallow the keystroke. One to three
    // digits are turned into Intermediate, so they are kept as typed without being taken as the
    // value. For example, with the range ending below 75, typing "75" stays visible and marked.
    // Four or more digits, or any non-digit, keep the base verdict.
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        return state == QValidator::Invalid && digits.match(text).hasMatch()
                   ? QValidator::Intermediate
                   : state;
    }
};

// Holds the two passes' buttons in one place, one shown at a time: without a layout of its
// own, so that a switch moves nothing and lays nothing out anew.
class tPassHolder : public QWidget {
public:
    using QWidget::QWidget;
    // The base of 190×30 matches the side buttons' minimum. It is widened to the largest direct
    // child's hint, hidden or not, so the holder is always as big as the larger of the two pass
    // buttons, whichever is shown.
    QSize sizeHint() const override
    {
        QSize size(190, 30);
        for (const QWidget* b : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            size = size.expandedTo(b->sizeHint());
        return size;
    }
    // The minimum equals the hint, so the column layout can never squeeze the holder below the
    // larger button.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Every direct child is given the whole rectangle, so the two pass buttons lie exactly on top
    // of each other. ShowPass only toggles visibility, and nothing around the holder has to be
    // laid out again.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget* b : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            b->setGeometry(rect());
    }
};

// Makes a named label with the field as its buddy, so a mnemonic in the caption moves focus to
// that field. The name is what the forms file's translation finds the label by.
QLabel* AttachedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = Named(new QLabel(text, parent), name);
    label->setBuddy(buddy);
    return label;
}

// Turns a failed read into the message shown under "Messraster nicht geöffnet". r.Field fills %1:
// the file's format for NewerVersion, and the offending field's name for the damage cases. None
// gives an empty text, and so does the final return, which covers a value outside the listed ones.
QString FileError(const tSurveyFileResult& r)
{
    switch (r.Error) {
    case tSurveyFileError::None:
        return QString();
    case tSurveyFileError::TooLarge:
        return Msg("surveyErrLargeMsg",
                   QString::fromUtf8("Die Datei ist zu groß für ein Messraster."));
    case tSurveyFileError::NotJson:
        return Msg("surveyErrJsonMsg",
                   QStringLiteral("Die Datei ist kein Messraster: sie ist kein lesbares JSON."));
    case tSurveyFileError::NotSurvey:
        return Msg("surveyErrKindMsg", QStringLiteral("Die Datei ist kein Messraster."));
    case tSurveyFileError::NewerVersion:
        return Msg("surveyErrVersionMsg",
                   QStringLiteral(
                       "Die Datei stammt aus einer neueren Programmversion (Format %1)."))
            .arg(r.Field);
    case tSurveyFileError::MissingField:
        return Msg("surveyErrMissingMsg",
                   QString::fromUtf8("Die Datei ist beschädigt: das Feld „%1“ fehlt."))
            .arg(r.Field);
    case tSurveyFileError::WrongType:
        return Msg("surveyErrTypeMsg",
                   QString::fromUtf8(
                       "Die Datei ist beschädigt: das Feld „%1“ hat den falschen Typ."))
            .arg(r.Field);
    case tSurveyFileError::BadValue:
        return Msg("surveyErrValueMsg",
                   QString::fromUtf8(
                       "Die Datei ist beschädigt: das Feld „%1“ hat einen ungültigen Wert."))
            .arg(r.Field);
    case tSurveyFileError::GridMismatch:
        return Msg("surveyErrGridMsg",
                   QString::fromUtf8("Die Datei ist beschädigt: „%1“ passt nicht zum Raster."))
            .arg(r.Field);
    }
    return QString();
}

// The symbols of the measured average and of the requirement, put in by the program since the
// language files' code page has no macron.
QString AverageSymbol(uint8_t unit)
{
    // The measured average: L with a combining macron for a luminance unit, Ē otherwise.
    // MeanSymbol below gives the requirement's symbol (Lm or Ēm), so the workbook keeps measured
    // and required values apart.
    return IsLuminanceUnit(unit) ? QString::fromUtf8("L\u0304") : QString::fromUtf8("Ē");
}

QString MeanSymbol(uint8_t unit)
{
    return IsLuminanceUnit(unit) ? QStringLiteral("Lm") : QString::fromUtf8("Ēm");
}

// The workbook's texts in the window's language, for a survey in that unit.
tSurveyWorkbookTexts WorkbookTexts(uint8_t unit)
{
    // Each text comes from the messages file with the German default as fallback. Symbols and the
    // OVL mark are fixed, because they read the same in every language. The unit only decides the
    // symbols and the Min/Max captions.
    const bool luminance = IsLuminanceUnit(unit);
    tSurveyWorkbookTexts t;
    t.GridSheet = Msg("surveyXlsxGridSheetMsg", QStringLiteral("Raster %1"));
    t.PointsSheet = Msg("surveyXlsxPointsSheetMsg", QStringLiteral("Messpunkte"));
    t.FiguresSheet = Msg("surveyReportResultsMsg", QStringLiteral("Ergebnisse"));
    t.RecordSheet = Msg("surveyXlsxRecordSheetMsg", QStringLiteral("Messprotokoll"));
    // Roles is indexed by the role's enum value. All four roles are filled, so whatever role an
    // area has, its index holds a name.
    for (tAreaRole role :
         {tAreaRole::General, tAreaRole::Task, tAreaRole::Surrounding, tAreaRole::Background})
        t.Roles[size_t(role)] = SurveyRoleName(role);
    // Three placeholders, filled by the workbook code: presumably the area's number, the count of
    // areas and its name or role, following the text "Bereich %1 von %2: %3".
    t.AreaHead = Msg("surveyAreaHeadMsg", QStringLiteral("Bereich %1 von %2: %3"));
    t.GridNote =
        Msg("surveyXlsxGridNoteMsg",
            QStringLiteral("Werte in %1; Reihen von oben, Spalten von links gezählt wie "
                           "im Plan; x und y: Mitte der Zelle in m vom Rand des Bereichs"));
    // One "Tageslicht: %1" template is filled twice: once for a survey whose daylight pass was
    // subtracted, once for one where it was kept.
    const QString daylight = Msg("surveyAreaDaylightMsg", QStringLiteral("Tageslicht: %1"));
    t.DaylightSubtracted =
        daylight.arg(Msg("surveyDaylightOnMsg",
                         QStringLiteral("abgezogen: die Werte sind die des Kunstlichts allein")));
    t.DaylightKept = daylight.arg(Msg("surveyDaylightOffMsg", QStringLiteral("nicht abgezogen")));
    t.Corner = Msg("surveyXlsxCornerMsg", QStringLiteral("y (Reihen) / x (Spalten) in m"));
    t.Overload = QStringLiteral("OVL"); // as the grid shows it
    t.Row = Msg("surveyXlsxRowMsg", QStringLiteral("Reihe"));
    t.Column = Msg("surveyXlsxColumnMsg", QStringLiteral("Spalte"));
    t.X = QStringLiteral("x / m");
    t.Y = QStringLiteral("y / m");
    t.Value = Msg("surveyXlsxValueMsg", QStringLiteral("Wert"));
    t.Unit = Msg("surveyXlsxUnitMsg", QStringLiteral("Einheit"));
    t.DateTime = Msg("surveyXlsxDateTimeMsg", QStringLiteral("Datum und Uhrzeit"));
    t.UtcOffset = Msg("xlsxUtcOffsetMsg", QStringLiteral("UTC-Versatz"));
    t.Area = Msg("surveyColAreaMsg", QStringLiteral("Bereich"));
    t.Lit = Msg("surveyXlsxLitMsg", QStringLiteral("Beleuchtung an"));
    t.Dark = Msg("surveyXlsxDarkMsg", QStringLiteral("Beleuchtung aus (Tageslicht)"));
    t.Name = Msg("surveyXlsxNameMsg", QStringLiteral("Name"));
    t.Role = Msg("surveyColRoleMsg", QStringLiteral("Art"));
    t.Measured = Msg("surveyXlsxMeasuredMsg", QStringLiteral("gemessen"));
    t.Total = Msg("surveyColPointsMsg", QStringLiteral("Punkte"));
    // The mean row uses the measured average's symbol, while RequiredMean below uses the
    // requirement's. For lux this gives "Mittelwert Ē" against "Anforderung Ēm (Wartungswert)".
    t.Mean = Msg("surveyMeanMsg", QStringLiteral("Mittelwert %1")).arg(AverageSymbol(unit));
    t.Min = luminance ? Msg("surveyMinLMsg", QStringLiteral("Minimum Lmin"))
                      : Msg("surveyMinMsg", QStringLiteral("Minimum Emin"));
    t.Max = luminance ? Msg("surveyMaxLMsg", QStringLiteral("Maximum Lmax"))
                      : Msg("surveyMaxMsg", QStringLiteral("Maximum Emax"));
    t.U0 = QStringLiteral("U0");
    t.Ud = QStringLiteral("Ud");
    t.RequiredMean = Msg("surveyReqMaintOnlyMsg", QStringLiteral("Anforderung %1 (Wartungswert)"))
                         .arg(MeanSymbol(unit));
    t.MaintenanceFactor = Msg("surveyXlsxFactorMsg", QStringLiteral("Wartungsfaktor"));
    t.JudgedAgainst = Msg("surveyXlsxJudgedMsg", QStringLiteral("bewertet gegen"));
    t.RequiredU0 = Msg("surveyXlsxReqU0Msg", QStringLiteral("Anforderung U0"));
    // One template makes both verdict captions, e.g. "Ergebnis Ē" and "Ergebnis U0".
    const QString verdict = Msg("surveyXlsxVerdictMsg", QStringLiteral("Ergebnis %1"));
    t.MeanVerdict = verdict.arg(AverageSymbol(unit));
    t.U0Verdict = verdict.arg(QStringLiteral("U0"));
    t.Met = Msg("surveyVerdictMetMsg", QString::fromUtf8("erfüllt"));
    t.NotMet = Msg("surveyVerdictNotMetMsg", QString::fromUtf8("nicht erfüllt"));
    t.Part = Msg("surveyPartMsg", QStringLiteral("%1 von %2 gemessen"));
    t.Site = Msg("surveyRecSiteMsg", QStringLiteral("Standort"));
    t.Room = Msg("surveyRecRoomMsg", QStringLiteral("Raum"));
    t.Client = Msg("surveyRecClientMsg", QStringLiteral("Auftraggeber"));
    t.Surveyor = Msg("surveyRecSurveyorMsg", QStringLiteral("Gemessen von"));
    t.Meter = Msg("surveySecMeterMsg", QString::fromUtf8("Messgerät"));
    t.MeterVersion = Msg("surveyRecVersionMsg", QStringLiteral("Version"));
    t.Serial = Msg("surveyRecSerialMsg", QStringLiteral("Seriennummer"));
    t.Calibrated = Msg("surveyRecCalibratedMsg", QStringLiteral("Kalibriert am"));
    t.Height = Msg("surveyRecHeightMsg", QString::fromUtf8("Messhöhe"));
    t.Temperature = Msg("surveyRecTemperatureMsg", QStringLiteral("Umgebungstemperatur"));
    t.Mains = Msg("surveyRecMainsMsg", QStringLiteral("Netzspannung"));
    t.BurnIn = Msg("surveyRecBurnInMsg", QStringLiteral("Betriebsstunden der Lampen"));
    t.WarmUp = Msg("surveyRecWarmUpMsg", QString::fromUtf8("Einschaltdauer vor der Messung"));
    t.NoDaylight = Msg("surveyXlsxNoDaylightMsg", QStringLiteral("Ohne Tageslicht gemessen"));
    t.Yes = Msg("surveyXlsxYesMsg", QStringLiteral("ja"));
    t.No = Msg("surveyXlsxNoMsg", QStringLiteral("nein"));
    t.FirstPoint = Msg("surveyRecFirstMsg", QStringLiteral("Erster Messpunkt"));
    t.LastPoint = Msg("surveyRecLastMsg", QStringLiteral("Letzter Messpunkt"));
    t.Notes = Msg("surveyRecNotesMsg", QStringLiteral("Bemerkungen"));
    return t;
}

// The survey's workbook; when it cannot be made, the box says why, as a failed save does.
std::optional<QByteArray> WorkbookOrReport(const tSurveyDoc& doc)
{
    QByteArray bytes;
    // The texts follow the unit of area 0, so the whole workbook uses the symbols of the first
    // area's quantity. The bytes are returned only when SurveyWorkbook reports success.
    const tSaveOutcome made = SurveyWorkbook(doc, WorkbookTexts(doc.Area(0).Setup().Unit), bytes);
    if (made) return bytes;
    // Failure is reported like a failed save: the general message, a line break, then the reason
    // SaveFailureReason gives for the outcome.
    InfoBox(Msg("surveySaveErrMsg", QStringLiteral("Die Datei konnte nicht gespeichert werden")) +
            u'\n' + SaveFailureReason(made));
    return std::nullopt;
}

} // namespace

QString ChooseSurveyFile(QWidget* parent, tSurveyFileKind kind, bool save)
{
    // A single remembered location for every kind and every call, so open, save, export and PDF
    // dialogs all start where the last choice was made.
    static QString last;
    std::vector<tFileType> types;
    switch (kind) {
    case tSurveyFileKind::Survey:
        types = {
            {Msg("surveyFilterMsg", QStringLiteral("Messraster")), QStringLiteral("q2survey")}};
        break;
    case tSurveyFileKind::Csv:
        types = {
            {Msg("surveyCsvFilterMsg", QStringLiteral("CSV-Dateien")), QStringLiteral("csv")},
            {Msg("xlsxFilterMsg", QStringLiteral("Excel-Arbeitsmappe")), QStringLiteral("xlsx")}};
        break;
    case tSurveyFileKind::Pdf:
        types = {{Msg("surveyPdfFilterMsg", QStringLiteral("PDF-Dateien")), QStringLiteral("pdf")}};
        break;
    }
    // chosen.Type is the index of the picked filter. For the Csv kind, 1 is the second entry, the
    // workbook.
    const tChosenPath chosen = ChooseFileOfTypes(parent, save, types, last);
    // Survey and PDF paths are returned as chosen, and so is an empty path from a cancelled
    // dialog. Only exports get an ending added from the picked filter.
    if (kind != tSurveyFileKind::Csv || chosen.Path.isEmpty()) return chosen.Path;
    return SurveyExportPath(chosen.Path,
                            chosen.Type == 1 ? tSurveyExport::Workbook : tSurveyExport::Csv);
}

tSurveyExport SurveyExportOf(const QString& path)
{
    // Only a case-insensitive ".xlsx" ending means a workbook. ".csv", ".txt", any other ending
    // and no ending all export as CSV.
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? tSurveyExport::Workbook
                                                                       : tSurveyExport::Csv;
}

QString SurveyExportPath(const QString& chosen, tSurveyExport fileType)
{
    // A path already ending in one of the three known endings is kept, even if it disagrees with
    // the filter. For example, "room.xlsx" chosen under the CSV filter stays as it is and is later
    // written as a workbook by SurveyExportOf.
    for (const char* ending : {".csv", ".txt", ".xlsx"})
        if (chosen.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return chosen;
    // Otherwise the filter's ending is appended: "room" with the workbook filter becomes
    // "room.xlsx", and "room.dat" with the CSV filter becomes "room.dat.csv".
    return chosen +
           (fileType == tSurveyExport::Workbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

TSurveyForm::TSurveyForm(tMeasuringSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), FSession(session)
{
    setObjectName(QStringLiteral("SurveyForm"));
    // The controls must exist before TranslateForm can find them by name. The presets are read
    // before ShowSetup, because ShowPresets lists FPresets.
    CreateControls();
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
    ReadPresets();
    // An empty survey takes the main window's unit before the first display. ShowSetup and Changed
    // then show the set-up, build the view and fill the grid and results.
    FollowHostUnit();
    ShowSetup();
    Changed();
    // The minimum size is fixed only after the translated captions are in place. The window then
    // opens at exactly that size.
    KeepDesignSize();
    resize(minimumSize());
    Grid->setFocus();
}

TSurveyForm::~TSurveyForm() = default;

tClock& TSurveyForm::Clock() const
{
    return FSession.Clock();
}

int64_t TSurveyForm::NowMs() const
{
    // Wall-clock milliseconds from the session's clock. These are the timestamps given to placed
    // readings, overloads and memory imports, and the PDF's time.
    return Clock().WallMs();
}

// ---------------------------------------------------------------------------------------
// Layout, in design order: the order translation visits the controls in.

void TSurveyForm::CreateControls()
{
    setWindowTitle(QStringLiteral("Messraster"));
    setFont(ArialFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    setPalette(palette);
    setAutoFillBackground(true);

    // Three rows (areas, set-up, requirements) above the body that holds the grid, results and
    // button column, then the status line at the foot.
    auto* page = new QVBoxLayout(this);
    auto* areas = new QHBoxLayout;
    auto* setup = new QHBoxLayout;
    auto* limits = new QHBoxLayout;
    page->addLayout(areas);
    page->addLayout(setup);
    page->addLayout(limits);

    // Lists the program fills in the chosen language carry no name: the forms file would
    // otherwise hold their items as well and put back stale ones.
    AreaCombo = new QComboBox(this);
    // The width comes from 24 characters, not from the longest item, so a long area name or role
    // never widens the window.
    AreaCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    AreaCombo->setMinimumContentsLength(24);
    areas->addWidget(AttachedLabel(this, "AreaComboLabel", QStringLiteral("Bereich"), AreaCombo));
    areas->addWidget(AreaCombo, 1);
    AddAreaBtn =
        Named(new TRoundButton(QString::fromUtf8("Bereich hinzufügen …"), this), "AddAreaBtn");
    AddAreaBtn->setToolTip(
        QString::fromUtf8("Einen weiteren Bereich des Raums mit eigenem Raster anlegen"));
    areas->addWidget(AddAreaBtn);
    RemoveAreaBtn =
        Named(new TRoundButton(QStringLiteral("Bereich entfernen"), this), "RemoveAreaBtn");
    areas->addWidget(RemoveAreaBtn);
    RoleCombo = new QComboBox(this);
    areas->addWidget(AttachedLabel(this, "RoleComboLabel", QStringLiteral("Art"), RoleCombo));
    areas->addWidget(RoleCombo);

    NameEdit = Named(new QLineEdit(this), "NameEdit");
    NameEdit->setMaxLength(200);
    setup->addWidget(AttachedLabel(this, "NameEditLabel", QStringLiteral("Name"), NameEdit));
    setup->addWidget(NameEdit, 1);
    RowsBox = Named(new tCountBox(this), "RowsBox");
    setup->addWidget(AttachedLabel(this, "RowsBoxLabel", QStringLiteral("Reihen"), RowsBox));
    setup->addWidget(RowsBox);
    ColumnsBox = Named(new tCountBox(this), "ColumnsBox");
    setup->addWidget(AttachedLabel(this, "ColumnsBoxLabel", QStringLiteral("Spalten"), ColumnsBox));
    setup->addWidget(ColumnsBox);
    SpacingXEdit = Named(new QLineEdit(this), "SpacingXEdit");
    SpacingXEdit->setMaximumWidth(70);
    setup->addWidget(
        AttachedLabel(this, "SpacingXEditLabel", QStringLiteral("Abstand x / m"), SpacingXEdit));
    setup->addWidget(SpacingXEdit);
    SpacingYEdit = Named(new QLineEdit(this), "SpacingYEdit");
    SpacingYEdit->setMaximumWidth(70);
    setup->addWidget(
        AttachedLabel(this, "SpacingYEditLabel", QStringLiteral("Abstand y / m"), SpacingYEdit));
    setup->addWidget(SpacingYEdit);

    PresetCombo = new QComboBox(this);
    PresetCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PresetCombo->setMinimumContentsLength(26);
    limits->addWidget(
        AttachedLabel(this, "PresetComboLabel", QStringLiteral("Sehaufgabe"), PresetCombo));
    limits->addWidget(PresetCombo, 1);
    // Ēm is the maintained value the standard requires, not the average measured.
    MeanEdit = Named(new QLineEdit(this), "MeanEdit");
    MeanEdit->setMaximumWidth(90);
    // Its caption follows the survey's quantity (ShowUnit).
    MeanLabel =
        AttachedLabel(this, "MeanEditLabel", QString::fromUtf8("Em (Wartungswert)"), MeanEdit);
    // Set on every label whose text the program writes at run time: this one, UnitLabel,
    // ResultsLabel and StatusLine.
    MeanLabel->setProperty("tag", kRunTimeTextTag);
    limits->addWidget(MeanLabel);
    limits->addWidget(MeanEdit);
    U0Edit = Named(new QLineEdit(this), "U0Edit");
    U0Edit->setMaximumWidth(70);
    limits->addWidget(AttachedLabel(this, "U0EditLabel", QStringLiteral("Soll-U0"), U0Edit));
    limits->addWidget(U0Edit);
    FactorEdit = Named(new QLineEdit(this), "FactorEdit");
    FactorEdit->setMaximumWidth(60);
    limits->addWidget(
        AttachedLabel(this, "FactorEditLabel", QStringLiteral("Wartungsfaktor"), FactorEdit));
    limits->addWidget(FactorEdit);
    UnitLabel = Named(new QLabel(this), "UnitLabel");
    UnitLabel->setProperty("tag", kRunTimeTextTag);
    limits->addSpacing(16);
    limits->addWidget(UnitLabel);
    limits->addStretch(1);

    // The grid takes the room; the results under it keep the height of their longest list
    // from the start, and the buttons a column of their own: a reading changes only texts,
    // nothing moves under the mouse while a room is measured.
    auto* body = new QHBoxLayout;
    page->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);
    Grid = Named(new TSurveyGrid(this), "Grid");
    left->addWidget(Grid, 1);
    auto* side = new QVBoxLayout;
    body->addLayout(side);
    // Each side button is at least 190×30, the same base tPassHolder uses, so the pass buttons
    // line up with the others. A tooltip is set only when one is given.
    const auto button = [this, side](const char* name, const QString& caption,
                                     const QString& hint = QString()) {
        auto* b = Named(new TRoundButton(caption, this), name);
        b->setMinimumSize(190, 30);
        if (!hint.isEmpty()) b->setToolTip(hint);
        side->addWidget(b);
        return b;
    };
    MeasureBtn = button("MeasureBtn", QStringLiteral("Punkt messen"),
                        QStringLiteral("Die aktuelle Zelle messen (Leertaste, Eingabe)"));
    SkipBtn = button("SkipBtn", QString::fromUtf8("Überspringen"),
                     QStringLiteral("Die aktuelle Zelle leer lassen"));
    MemoryBtn = button("MemoryBtn", QString::fromUtf8("Aus Speicher übernehmen"),
                       QString::fromUtf8("Messwerte aus dem Speicher des Messgeräts in die leeren "
                                         "Zellen übernehmen"));
    // One place for both passes' buttons: a switch moves nothing.
    PassHolder = new tPassHolder(this);
    PassHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    DarkPassBtn =
        Named(new TRoundButton(QStringLiteral("Tageslichtdurchgang (Licht aus)"), PassHolder),
              "DarkPassBtn");
    DarkPassBtn->setToolTip(QString::fromUtf8(
        "Jeden Punkt bei ausgeschalteter Beleuchtung noch einmal messen: gewertet wird der "
        "Unterschied"));
    LitPassBtn =
        Named(new TRoundButton(QStringLiteral("Beleuchtungsdurchgang"), PassHolder), "LitPassBtn");
    LitPassBtn->setToolTip(QStringLiteral("Wieder mit eingeschalteter Beleuchtung messen"));
    // It starts hidden. ShowPass decides from the active area's pass which of the two stacked
    // buttons is visible.
    LitPassBtn->hide();
    side->addWidget(PassHolder);
    side->addSpacing(8);
    PlanBtn =
        button("PlanBtn", QString::fromUtf8("Raster planen …"),
               QString::fromUtf8("Das Raster aus Länge und Breite des Bereichs nach EN 12464-1 "
                                 "vorschlagen lassen"));
    RecordBtn = button("RecordBtn", QString::fromUtf8("Messprotokoll …"),
                       QString::fromUtf8("Objekt, Auftraggeber, Messgerät und Messbedingungen"));
    PresetsBtn = button("PresetsBtn", QString::fromUtf8("Vorgaben bearbeiten …"),
                        QString::fromUtf8("Eigene Sehaufgaben mit Em und U0"));
    auto* resultsTitle = Named(new QLabel(QStringLiteral("Ergebnisse"), this), "ResultsTitle");
    resultsTitle->setFont(ArialFont(13, true));
    left->addWidget(resultsTitle);
    ResultsLabel = Named(new QLabel(this), "ResultsLabel");
    ResultsLabel->setProperty("tag", kRunTimeTextTag);
    ResultsLabel->setTextFormat(Qt::RichText);
    ResultsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ResultsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wider values never widen the window (the grid would give way).
    ResultsLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // New results at every reading lay nothing out anew.
    ResultsHolder = new TSteadyHolder(ResultsLabel, this);
    left->addWidget(ResultsHolder);
    side->addStretch(1);
    OpenBtn = button("OpenBtn", QString::fromUtf8("Öffnen …"));
    SaveBtn = button("SaveBtn", QString::fromUtf8("Speichern …"));
    CsvBtn =
        button("CsvBtn", QString::fromUtf8("Exportieren …"),
               QStringLiteral("Die Messwerte als CSV-Datei oder Excel-Arbeitsmappe speichern"));
    PdfBtn = button("PdfBtn", QString::fromUtf8("PDF-Bericht …"));
    CloseBtn = button("CloseBtn", QString::fromUtf8("Schließen"));

    StatusLine = Named(new QLabel(this), "StatusLine");
    StatusLine->setFont(ArialFont(12, true));
    StatusLine->setTextFormat(Qt::PlainText);
    StatusLine->setProperty("tag", kRunTimeTextTag);
    // Its line is there before the first message, and a long path does not widen the window.
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The status line is one text line high from the start, so the first message does not push the
    // layout.
    StatusLine->setMinimumHeight(StatusLine->fontMetrics().height());
    page->addWidget(new TSteadyHolder(StatusLine, this));

    connect(MeasureBtn, &QPushButton::clicked, this, &TSurveyForm::MeasureBtnclick);
    connect(SkipBtn, &QPushButton::clicked, this, &TSurveyForm::SkipBtnclick);
    connect(MemoryBtn, &QPushButton::clicked, this, &TSurveyForm::MemoryBtnclick);
    connect(OpenBtn, &QPushButton::clicked, this, &TSurveyForm::OpenBtnclick);
    connect(SaveBtn, &QPushButton::clicked, this, &TSurveyForm::SaveBtnclick);
    connect(CsvBtn, &QPushButton::clicked, this, &TSurveyForm::CsvBtnclick);
    connect(PdfBtn, &QPushButton::clicked, this, &TSurveyForm::PdfBtnclick);
    // Closing goes through closeEvent, which asks before unsaved values are lost.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(Grid, &TSurveyGrid::CellClicked, this, &TSurveyForm::GridCellClick);
    // activated fires only on the user's choice, not on setCurrentIndex or refills, so ShowAreas
    // and ShowPresets never trigger these handlers. The signal blockers there cover the other
    // signals.
    connect(AreaCombo, &QComboBox::activated, this, &TSurveyForm::AreaComboChange);
    connect(AddAreaBtn, &QPushButton::clicked, this, &TSurveyForm::AddAreaBtnclick);
    connect(RemoveAreaBtn, &QPushButton::clicked, this, &TSurveyForm::RemoveAreaBtnclick);
    connect(RoleCombo, &QComboBox::activated, this, &TSurveyForm::RoleComboChange);
    connect(PresetCombo, &QComboBox::activated, this, &TSurveyForm::PresetComboChange);
    connect(PlanBtn, &QPushButton::clicked, this, &TSurveyForm::PlanBtnclick);
    connect(RecordBtn, &QPushButton::clicked, this, &TSurveyForm::RecordBtnclick);
    connect(PresetsBtn, &QPushButton::clicked, this, &TSurveyForm::PresetsBtnclick);
    connect(DarkPassBtn, &QPushButton::clicked, this, &TSurveyForm::DarkPassBtnclick);
    connect(LitPassBtn, &QPushButton::clicked, this, &TSurveyForm::LitPassBtnclick);
    // With keyboard tracking off, valueChanged fires on an arrow step or when a typed entry ends,
    // not on each digit.
    for (QSpinBox* box : {RowsBox, ColumnsBox})
        connect(box, &QSpinBox::valueChanged, this, &TSurveyForm::CountBoxChange);
    // An entry is marked while it is typed and taken when it ends (Return, or the focus
    // leaves), so that "1" on the way to "1,5" never becomes the requirement.
    for (QLineEdit* field : {NameEdit, SpacingXEdit, SpacingYEdit, MeanEdit, U0Edit, FactorEdit}) {
        // textEdited is emitted only for the user's typing, so the setText calls in ShowSetup and
        // ShowNumbers neither mark nor apply anything.
        connect(field, &QLineEdit::textEdited, this, &TSurveyForm::MarkSetupFields);
        connect(field, &QLineEdit::editingFinished, this, &TSurveyForm::SetupFieldEdit);
    }
}

// ---------------------------------------------------------------------------------------
// Showing the survey.

void TSurveyForm::Changed()
{
    // The view is rebuilt from the active area first, because the grid and ShowResults read FView.
    // The grid gets pointers into FDoc and FView, so this runs after every change to FDoc,
    // including a wholesale replacement in Restore and OpenBtnclick.
    FView = SurveyView(FDoc.ActiveArea());
    Grid->Show(&FDoc.ActiveArea(), &FView);
    ShowResults();
    Follow();
}

void TSurveyForm::Follow()
{
    // Without a journal this does nothing. With one, it is handed the whole document after each
    // change.
    if (FJournal) FJournal->Follow(FDoc);
}

void TSurveyForm::ShowSetup()
{
    const tSurveySetup& s = FDoc.ActiveArea().Setup();
    // The blockers keep setValue from reaching CountBoxChange, which would otherwise try to re-lay
    // the grid with the values just shown.
    const QSignalBlocker b1(RowsBox), b2(ColumnsBox);
    RowsBox->setValue(s.Rows);
    ColumnsBox->setValue(s.Columns);
    NameEdit->setText(s.Name);
    SpacingXEdit->setText(SpacingText(s.SpacingX));
    SpacingYEdit->setText(SpacingText(s.SpacingY));
    MeanEdit->setText(s.RequiredMean ? FieldText(*s.RequiredMean) : QString());
    U0Edit->setText(s.RequiredU0 ? FieldText(*s.RequiredU0) : QString());
    FactorEdit->setText(s.MaintenanceFactor ? FieldText(*s.MaintenanceFactor) : QString());
    // Every number field now holds the survey's own value, so earlier refusal marks are cleared.
    for (QWidget* field : {static_cast<QWidget*>(RowsBox), static_cast<QWidget*>(ColumnsBox),
                           static_cast<QWidget*>(SpacingXEdit), static_cast<QWidget*>(SpacingYEdit),
                           static_cast<QWidget*>(MeanEdit), static_cast<QWidget*>(U0Edit),
                           static_cast<QWidget*>(FactorEdit)})
        Mark(field, false);
    // The surrounding's and the background's requirements follow from the task area's.
    const bool derived = (s.Role == tAreaRole::Surrounding || s.Role == tAreaRole::Background) &&
                         FDoc.TaskArea() >= 0;
    // Read-only fields are skipped by SetupFieldEdit, and they disable the preset list. This is
    // why ShowPresets runs only after this step.
    for (QLineEdit* field : {MeanEdit, U0Edit, FactorEdit})
        field->setReadOnly(derived);
    ShowAreas();
    ShowPresets();
    ShowPass();
    ShowUnit();
}

// The areas in the list, the active one chosen, its role.
void TSurveyForm::ShowAreas()
{
    const QSignalBlocker b1(AreaCombo), b2(RoleCombo);
    AreaCombo->clear();
    for (int i = 0; i < FDoc.AreaCount(); ++i) {
        const tSurveySetup& s = FDoc.Area(i).Setup();
        const QString role = SurveyRoleName(s.Role);
        // For example, "2: Umgebung" for an unnamed area, or "1: Schreibtisch (Sehaufgabe)" with a
        // name, assuming the language's role names. Names are trimmed for the list.
        AreaCombo->addItem(
            s.Name.trimmed().isEmpty()
                ? QStringLiteral("%1: %2").arg(i + 1).arg(role)
                : QStringLiteral("%1: %2 (%3)").arg(i + 1).arg(s.Name.trimmed(), role));
    }
    AreaCombo->setCurrentIndex(FDoc.Active());
    AreaCombo->setAccessibleName(Msg("surveyAreaListMsg", QStringLiteral("Bereich")));
    // A field's hint is not in the forms file: from the messages, in the chosen language.
    FactorEdit->setToolTip(
        Msg("surveyFactorHintMsg", QString::fromUtf8("Leer: bewertet mit dem Wartungswert Em. Mit "
                                                     "Faktor: neue Anlage, bewertet gegen Em / "
                                                     "Wartungsfaktor.")));
    FactorEdit->setAccessibleDescription(FactorEdit->toolTip());
    // One area always remains, and no more than kMaxSurveyAreas can be added. The add and remove
    // handlers repeat the same checks.
    RemoveAreaBtn->setEnabled(FDoc.AreaCount() > 1);
    AddAreaBtn->setEnabled(FDoc.AreaCount() < kMaxSurveyAreas);
    RoleCombo->clear();
    for (tAreaRole role : kSurveyRoles)
        RoleCombo->addItem(SurveyRoleName(role));
    RoleCombo->setCurrentIndex(SurveyRoleItem(FDoc.ActiveArea().Setup().Role));
    RoleCombo->setAccessibleName(Msg("surveyRoleListMsg", QStringLiteral("Art des Bereichs")));
}

// The presets for the active area: item 0 the requirements as typed. They are in lx, so a
// luminance survey, and an area whose requirements are derived, choose none.
void TSurveyForm::ShowPresets()
{
    const QSignalBlocker b(PresetCombo);
    const tSurveySetup& s = FDoc.ActiveArea().Setup();
    PresetCombo->clear();
    PresetCombo->addItem(Msg("surveyPresetTypedMsg", QStringLiteral("eigene Werte")));
    int chosen = 0;
    // Each preset gets its item after item 0, in FPresets order, which PresetComboChange relies
    // on. count() − 1 right after adding is that preset's item.
    for (const tTaskPreset& p : FPresets) {
        PresetCombo->addItem(QStringLiteral("%1 (%2 lx, U0 %3)")
                                 .arg(TaskPresetName(p), FieldText(p.Mean), FieldText(p.U0)));
        // An area with no preset, or with a preset name no longer in the list, keeps item 0,
        // "eigene Werte".
        if (!s.Preset.isEmpty() && p.Name == s.Preset) chosen = PresetCombo->count() - 1;
    }
    PresetCombo->setCurrentIndex(chosen);
    PresetCombo->setToolTip(PresetCombo->currentText()); // the whole name where it is cut
    // Presets hold lx values, so the list is usable only for a lux survey whose requirements are
    // not derived. For that reason MeanEdit's read-only state must already be set.
    PresetCombo->setEnabled(s.Unit == UnitLux && !MeanEdit->isReadOnly());
    PresetCombo->setAccessibleName(Msg("surveyPresetListMsg", QStringLiteral("Sehaufgabe")));
}

void TSurveyForm::ShowPass()
{
    // Exactly one of the two stacked buttons is visible: in the dark pass the way back to the lit
    // one is offered, otherwise the daylight pass.
    const bool dark = FDoc.ActiveArea().Pass() == tSurveyPass::Dark;
    DarkPassBtn->setVisible(!dark);
    LitPassBtn->setVisible(dark);
}

void TSurveyForm::ShowUnit()
{
    // The caption follows the active area's quantity, "Lm (gefordert)" for luminance. The unit
    // label's suffix is trimmed of its padding.
    MeanLabel->setText(IsLuminanceUnit(FDoc.ActiveArea().Setup().Unit)
                           ? Msg("surveyMeanLumLabelMsg", QStringLiteral("Lm (gefordert)"))
                           : Msg("surveyMeanLabelMsg", QString::fromUtf8("Em (Wartungswert)")));
    UnitLabel->setText(Msg("surveyUnitMsg", QStringLiteral("Einheit: %1"))
                           .arg(UnitSuffix(FDoc.ActiveArea().Setup().Unit).trimmed()));
}

void TSurveyForm::ShowResults()
{
    QString html = QStringLiteral("<table cellspacing=\"2\">");
    // While cells are missing the requirements' rows say how many, and judge nothing.
    const QList<tSurveyResultRow> rows =
        SurveyResultRows(FDoc.ActiveArea(), FView.Figures, ShownDecimalPoint());
    for (const tSurveyResultRow& row : rows) {
        // An unjudged row is black, a met requirement green and an unmet one red. Captions and
        // values are escaped, so a '<' in a name cannot break the table.
        const QString colour = !row.Met   ? QStringLiteral("black")
                               : *row.Met ? QStringLiteral("#007000")
                                          : QStringLiteral("#c00000");
        html += QStringLiteral("<tr><td style=\"padding-right:12px\">%1</td>"
                               "<td style=\"color:%2\"><b>%3</b></td></tr>")
                    .arg(row.Caption.toHtmlEscaped(), colour, row.Value.toHtmlEscaped());
    }
    // Empty lines up to the longest list (a requirement given later adds its line): the
    // results keep their height, and the grid its size.
    for (qsizetype i = rows.size(); i < kMostSurveyResultRows; ++i)
        html += QStringLiteral("<tr><td>&nbsp;</td><td><b>&nbsp;</b></td></tr>");
    ResultsLabel->setText(html + QStringLiteral("</table>"));
    // Its lines stay as many; the height is measured (a costly layout of the table) only for
    // the first results and in a new language.
    if (std::exchange(FFitResults, false)) ResultsHolder->Refit();
}

// An empty survey follows the main window's quantity; one with values keeps its unit.
void TSurveyForm::FollowHostUnit()
{
    // A single measured value anywhere in the document keeps every area's unit. Otherwise each
    // area that differs from the session's unit is changed.
    if (FDoc.AnyValue()) return;
    const uint8_t unit = FSession.UnitCode();
    bool changed = false;
    for (int i = 0; i < FDoc.AreaCount(); ++i) {
        tSurveySetup s = FDoc.Area(i).Setup();
        if (s.Unit == unit) continue;
        s.Unit = unit;
        FDoc.EditArea(i).SetDetails(s);
        changed = true;
    }
    // With no area changed, nothing is redrawn. Otherwise the preset list is refreshed first,
    // because its enabling depends on lux, then the unit captions and the grid.
    if (!changed) return;
    ShowPresets();
    ShowUnit();
    Changed();
}

void TSurveyForm::SetStatus(std::function<QString()> text)
{
    // A function is stored rather than a text, so Retranslate can produce the same message again
    // in a new language.
    FStatus = std::move(text);
    StatusLine->setText(FStatus());
}

QString TSurveyForm::StatusText() const
{
    return StatusLine->text();
}

void TSurveyForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each time the window becomes active, an empty survey takes up a quantity switched in the
    // main window meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FollowHostUnit();
    // Installed translators send this before the main window has read the new messages, and
    // more than once (to each window, and from a parent to its children): one retranslation,
    // once the switch is done.
    if (event->type() == QEvent::LanguageChange && !std::exchange(FRetranslating, true))
        QTimer::singleShot(0, this, &TSurveyForm::Retranslate);
}

void TSurveyForm::Retranslate()
{
    // The flag is cleared first, so a later language switch schedules a new retranslation.
    FRetranslating = false;
    TranslateForm(1, FormsLanguageFile(), this);
    // The lists are refilled because their items are program-made and carry no name for the forms
    // file. The minimum size is measured again for the new captions' widths.
    ShowAreas();
    ShowPresets();
    PassHolder->updateGeometry(); // its captions' widths
    KeepDesignSize();
    ShowUnit();
    ShowNumbers();
    // The results' height is measured again in the new language, and the status is rebuilt from
    // its stored function.
    FFitResults = true;
    ShowResults();
    if (FStatus) StatusLine->setText(FStatus());
    Grid->update(); // its numbers in the new language's format
}

// The set-up's numbers in the chosen language's format, except an entry being typed or refused.
void TSurveyForm::ShowNumbers()
{
    const tSurveySetup& s = FDoc.ActiveArea().Setup();
    const auto show = [](QLineEdit* field, std::optional<double> value,
                         QString (*text)(double) = FieldText) {
        // A field with its "bad" property set, or one focused and changed by the user, is left as
        // it is. A refusal or an entry in progress is never overwritten with the survey's value.
        if (field->property("bad").toBool() || (field->hasFocus() && field->isModified())) return;
        field->setText(value ? text(*value) : QString());
    };
    // The spacings use SpacingText's six digits; the requirements use the ordinary field format.
    show(SpacingXEdit, s.SpacingX, SpacingText);
    show(SpacingYEdit, s.SpacingY, SpacingText);
    show(MeanEdit, s.RequiredMean);
    show(U0Edit, s.RequiredU0);
    show(FactorEdit, s.MaintenanceFactor);
}

// The window never gets smaller than designed, nor than its captions need in this language.
void TSurveyForm::KeepDesignSize()
{
    // The layout is activated first, so totalMinimumSize reflects the current captions. For
    // example, a language that needs 950 pixels gives a minimum of 950×620.
    layout()->activate();
    setMinimumSize(QSize(900, 620).expandedTo(layout()->totalMinimumSize()));
}

// ---------------------------------------------------------------------------------------
// The journal.

void TSurveyForm::SetJournal(tSurveyJournal* journal)
{
    // The journal is brought up to date at once, not only at the next change.
    FJournal = journal;
    Follow();
}

void TSurveyForm::Restore(const tSurveyDoc& doc)
{
    // A restored document is not in any file, so it counts as unsaved until it is saved or
    // discarded.
    FDoc = doc;
    FUnsaved = true;
    ShowSetup();
    Changed();
}

// ---------------------------------------------------------------------------------------
// Measuring.

bool TSurveyForm::MeterRefused()
{
    // A busy session is reported before a missing meter. Each case puts its message in the status
    // line and refuses.
    if (FSession.Busy()) {
        SetStatus(MeterBusyText);
        return true;
    }
    if (!FSession.HasMeter()) {
        SetStatus(NoMeterText);
        return true;
    }
    return false;
}

namespace {

// A function rather than a text, so the status can be shown again in another language.
QString NoCurrentText()
{
    return Msg("surveyNoCurrentMsg",
               QStringLiteral("Alle Punkte gemessen – zum Wiederholen eine Zelle anklicken."));
}

} // namespace

void TSurveyForm::MeasureBtnclick()
{
    // A negative Current means the area has no current cell, which the message describes as all
    // points measured.
    const int cell = FDoc.ActiveArea().Current();
    if (cell < 0) {
        SetStatus(NoCurrentText);
        return;
    }
    if (MeterRefused()) return;
    // An empty survey takes the session's unit just before the reading is asked for.
    FollowHostUnit();
    // A window closed while the meter answered gets nothing; the reading goes to the area
    // that was active.
    if (!FSession.MeasureFor(this, [this, area = FDoc.Active(), cell](float result, uint8_t unit) {
            if (isVisible()) TakeResult(area, cell, result, unit);
        }))
        MeterRefused();
}

// The reading rule of a single reading decides; the reading goes to the cell that was current
// when "Punkt messen" was pressed, whatever was clicked while the meter answered.
void TSurveyForm::TakeResult(int areaIndex, int cell, float result, uint8_t unit)
{
    // The area index may be past the count if areas were removed while the meter answered. The
    // reading is then dropped.
    if (areaIndex >= FDoc.AreaCount()) return;
    tSurvey& area = FDoc.EditArea(areaIndex);
    const float factor = FSession.Factor();
    const tReadingOutcome reading =
        ApplyReadingRule(result, unit, factor, FSession.Device(), tReadingMode::Single);
    // The cell's name in the language shown when the status is shown again; in the daylight
    // pass the status says so.
    const bool dark = area.Pass() == tSurveyPass::Dark;
    // The name is built again each time the status is shown. The lambda checks the index itself,
    // since the status may be rebuilt after areas are removed.
    const auto name = [this, areaIndex, cell, dark] {
        const QString at =
            areaIndex < FDoc.AreaCount() ? SurveyCellName(FDoc.Area(areaIndex), cell) : QString();
        return dark ? Msg("surveyDarkCellMsg", QStringLiteral("Tageslicht, %1")).arg(at) : at;
    };
    // Set before anything is placed, so the reading or overload lands in the cell captured at the
    // press.
    area.SetCurrent(cell);
    // A reading that is not listed places no value. An overload leaves an OVL mark and redraws;
    // any other failure leaves the cell and the grid as they were.
    if (!reading.Listed) {
        if (reading.State == tReadingState::Overload) {
            area.PlaceOverload(unit, NowMs());
            SetStatus([name] {
                return Msg("surveyOverloadMsg",
                           QString::fromUtf8("%1: Überlauf (OVL) – Messbereich ändern und den "
                                             "Punkt noch einmal messen."))
                    .arg(name());
            });
            Changed();
        } else {
            SetStatus([name] {
                return Msg("surveyFailedMsg",
                           QString::fromUtf8("%1: kein Messwert erhalten, die Zelle bleibt, wie "
                                             "sie war."))
                    .arg(name());
            });
        }
        return;
    }
    // The document decides whether the reading's unit fits. A mismatch places nothing, and the
    // status names the reading's unit and the area's unit.
    if (!FDoc.Accepts(reading.Unit)) {
        const uint8_t own = area.Setup().Unit;
        SetStatus([got = reading.Unit, own] {
            return Msg("surveyUnitMismatchMsg",
                       QString::fromUtf8("Messwert in %1 passt nicht zum Messraster in %2 – "
                                         "nicht übernommen."))
                .arg(UnitSuffix(got).trimmed(), UnitSuffix(own).trimmed());
        });
        return;
    }
    // The record names the meter that gave an accepted value. A refused reading leaves the record
    // unchanged.
    RememberMeter();
    area.Place(reading.Value, reading.Unit, factor, NowMs());
    FUnsaved = true;
    ShowUnit();
    Changed();
    // The reading as the rule wrote it, with the separator of the language then; after a switch
    // with the new one (digits, sign, exponent and unit hold no other separator).
    SetStatus([name, display = reading.Display, written = ShownDecimalPoint()] {
        // For example, "1.234 lx" written while the point was shown becomes "1,234 lx" after a
        // switch to a comma language. Only the old separator is replaced.
        return QStringLiteral("%1: %2").arg(name(),
                                            QString(display).replace(written, ShownDecimalPoint()));
    });
}

void TSurveyForm::RememberMeter()
{
    const tModelTraits* model = ModelTraits(FSession.Device());
    // With no known model the name is left empty. The version text has its whitespace collapsed to
    // single spaces.
    FDoc.Record.MeterModel = model ? QString::fromLatin1(model->Name) : QString();
    FDoc.Record.MeterVersion = FSession.VersionText().simplified();
}

void TSurveyForm::SkipBtnclick()
{
    FDoc.EditActive().Skip();
    Changed();
}

void TSurveyForm::GridCellClick(int index)
{
    FDoc.EditActive().SetCurrent(index);
    Changed();
}

void TSurveyForm::keyPressEvent(QKeyEvent* event)
{
    // Space, Return and Enter measure the current cell. This applies only without modifiers and
    // only when the focus is not in a line edit, a spin box or a list.
    const bool measureKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                            event->key() == Qt::Key_Enter;
    // In a field or a list, Return ends the entry and Space is a character or opens the list.
    QWidget* focus = focusWidget();
    const bool inField = qobject_cast<QLineEdit*>(focus) ||
                         qobject_cast<QAbstractSpinBox*>(focus) || qobject_cast<QComboBox*>(focus);
    if (measureKey && !inField && event->modifiers() == Qt::NoModifier) {
        MeasureBtnclick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSurveyForm::MemoryBtnclick()
{
    // The same refusals as measuring: no current cell, a busy session or no meter. An empty survey
    // then follows the host unit.
    if (FDoc.ActiveArea().Current() < 0) {
        SetStatus(NoCurrentText);
        return;
    }
    if (MeterRefused()) return;
    FollowHostUnit();
    // Closed while the meter answered: no question about a survey that is gone.
    if (!FSession.ReadAllMemory(this, [this](std::vector<tStoredReading> stored, bool failed) {
            if (isVisible()) MemoryRead(stored, failed);
        }))
        MeterRefused();
}

void TSurveyForm::MemoryRead(const std::vector<tStoredReading>& stored, bool failed)
{
    const uint8_t unit = FDoc.ActiveArea().Setup().Unit;
    std::vector<float> values;
    // Only readings in the active area's unit with a non-negative value are kept. For example, 10
    // stored readings, 7 in lx and one of those negative, give 6 values for a lux area.
    for (const tStoredReading& r : stored)
        if (r.Unit == unit && r.Value >= 0) values.push_back(r.Value);
    if (values.empty()) {
        const bool none = stored.empty();
        // An empty memory is reported with the general memory-read status, including failure. A
        // memory holding only other units names the area's unit.
        SetStatus([none, failed, unit] {
            return none ? MemoryReadStatus(0, failed)
                        : Msg("surveyNoMatchMsg",
                              QStringLiteral("Keine Messwerte in %1 im Speicher."))
                              .arg(UnitSuffix(unit).trimmed());
        });
        return;
    }
    // PlaceableFromCurrent counts how many of the values fit into the empty cells from the current
    // one on. The question then shows this count against everything stored, e.g. "6 von 10".
    const int placeable = FDoc.ActiveArea().PlaceableFromCurrent(int(values.size()));
    const QString from = SurveyCellName(FDoc.ActiveArea(), FDoc.ActiveArea().Current());
    if (placeable == 0) {
        SetStatus([from] {
            return Msg("surveyNoRoomMsg", QStringLiteral("Keine leere Zelle ab %1.")).arg(from);
        });
        return;
    }
    if (YesNoCancelBox(Msg("surveyImportAskMsg",
                           QString::fromUtf8("%1 von %2 Messwerten aus dem Speicher in die leeren "
                                             "Zellen ab %3 übernehmen?"))
                           .arg(placeable)
                           .arg(stored.size())
                           .arg(from)) != mrYes)
        return;
    RememberMeter();
    // The status reports what PlaceStored actually placed, not the count asked about.
    const int placed = FDoc.EditActive().PlaceStored(values, unit, NowMs());
    FUnsaved = true;
    Changed();
    SetStatus([placed] {
        return Msg("surveyImportedMsg",
                   QString::fromUtf8("%1 Messwerte aus dem Speicher übernommen."))
            .arg(placed);
    });
}

// ---------------------------------------------------------------------------------------
// Set-up.

bool TSurveyForm::MayRelay()
{
    // A busy session refuses without asking. An area with no values may be re-laid at once;
    // otherwise the user confirms losing its measured points.
    const tSurvey& area = FDoc.ActiveArea();
    return !FSession.Busy() &&
           (!area.AnyValue() ||
            YesNoCancelBox(Msg("surveyRelayAskMsg",
                               QString::fromUtf8("Das Raster neu anlegen? Die %1 gemessenen Punkte "
                                                 "werden verworfen."))
                               .arg(area.MeasuredCount())) == mrYes);
}

void TSurveyForm::CountBoxChange()
{
    const int rows = RowsBox->value();
    const int columns = ColumnsBox->value();
    // Unchanged counts do nothing. A refusal puts the area's own counts back into the boxes.
    if (rows == Survey().Rows() && columns == Survey().Columns()) return;
    if (!MayRelay()) {
        ShowSetup();
        return;
    }
    FDoc.EditActive().Lay(rows, columns);
    FUnsaved = FUnsaved && FDoc.AnyValue(); // nothing measured is left to lose
    // Laying a new grid can leave the document empty, which lets it follow the host unit again.
    FollowHostUnit();
    ShowSetup();
    Changed();
}

void TSurveyForm::MarkSetupFields()
{
    // Spacings must be given; the requirement fields may be empty, which means none. Each field is
    // marked by whether SurveyEntry accepts its text.
    Mark(SpacingXEdit, !SurveyEntry(SpacingXEdit, false, ValidSpacing).Ok);
    Mark(SpacingYEdit, !SurveyEntry(SpacingYEdit, false, ValidSpacing).Ok);
    Mark(MeanEdit, !SurveyEntry(MeanEdit, true, ValidRequiredMean).Ok);
    Mark(U0Edit, !SurveyEntry(U0Edit, true, ValidRequiredU0).Ok);
    Mark(FactorEdit, !SurveyEntry(FactorEdit, true, ValidMaintenanceFactor).Ok);
}

void TSurveyForm::ApplySetup(const tSurveySetup& s)
{
    // An unchanged set-up does nothing, so ending an entry without a change neither marks the
    // survey unsaved nor redraws.
    if (s == Survey().Setup()) return;
    FDoc.EditActive().SetDetails(s);
    // Derived targets are applied after the edit, so a change to the task area's requirements
    // reaches the surrounding and background areas.
    FDoc.ApplyDerivedTargets();
    if (FDoc.AnyValue()) FUnsaved = true;
    Changed();
}

// The fields whose entries the survey can use are taken; the others keep the survey's value
// and stay marked. Requirements typed by hand are no longer the preset's.
void TSurveyForm::SetupFieldEdit()
{
    MarkSetupFields();
    tSurveySetup s = Survey().Setup();
    s.Name = NameEdit->text();
    // Text equal to SpacingText of the current value keeps the exact value. For example, a 3 / 7
    // spacing shown as "0,428571" stays 0.428571428… unless the text is edited. A refused entry
    // keeps the old value.
    const auto spacing = [](QLineEdit* field, double& value) {
        if (field->text() == SpacingText(value)) return;
        if (const tSurveyEntry e = SurveyEntry(field, false, ValidSpacing); e.Ok) value = *e.Value;
    };
    spacing(SpacingXEdit, s.SpacingX);
    spacing(SpacingYEdit, s.SpacingY);
    // Derived requirements are not taken from the fields.
    if (!MeanEdit->isReadOnly()) {
        if (const tSurveyEntry e = SurveyEntry(MeanEdit, true, ValidRequiredMean); e.Ok)
            s.RequiredMean = e.Value;
        if (const tSurveyEntry e = SurveyEntry(U0Edit, true, ValidRequiredU0); e.Ok)
            s.RequiredU0 = e.Value;
        if (const tSurveyEntry e = SurveyEntry(FactorEdit, true, ValidMaintenanceFactor); e.Ok)
            s.MaintenanceFactor = e.Value;
    }
    const tSurveySetup& was = Survey().Setup();
    // Requirements that differ from what the set-up held detach it from its preset. The factor
    // alone does not.
    if (s.RequiredMean != was.RequiredMean || s.RequiredU0 != was.RequiredU0) s.Preset.clear();
    const bool named = s.Name != was.Name;
    ApplySetup(s);
    // The area list shows names, and the preset list shows the chosen preset, so either change
    // refreshes both lists.
    if (named || s.Preset != was.Preset) {
        ShowAreas();
        ShowPresets();
    }
}

void TSurveyForm::AreaComboChange(int index)
{
    // Choosing the area already active does nothing. Otherwise the status shows the chosen item's
    // text, read again when shown, and empty if that item is gone by then.
    if (index == FDoc.Active()) return;
    FDoc.SetActive(index);
    ShowSetup();
    Changed();
    SetStatus([this, index] {
        return index < FDoc.AreaCount() ? AreaCombo->itemText(index) : QString();
    });
}

void TSurveyForm::AddAreaBtnclick()
{
    if (FDoc.AreaCount() >= kMaxSurveyAreas) return;
    // The next area is most often the one round the last.
    tSurveyPlanChoice start;
    // The first area defaults to the task role, and any later one to its surrounding. The dialog's
    // result gives the new area's grid and dimensions.
    start.Role = FDoc.TaskArea() < 0 ? tAreaRole::Task : tAreaRole::Surrounding;
    const std::optional<tSurveyPlanChoice> plan = AskSurveyPlan(start, this);
    if (!plan) return;
    tSurveySetup s;
    s.Role = plan->Role;
    s.Rows = plan->Plan.Rows;
    s.Columns = plan->Plan.Columns;
    s.SpacingX = plan->Plan.SpacingX;
    s.SpacingY = plan->Plan.SpacingY;
    s.Length = plan->Length;
    s.Width = plan->Width;
    s.Band = plan->Band;
    const int added = FDoc.AddArea(s);
    // AddArea refuses with a negative index. Otherwise the new area becomes active.
    if (added < 0) return;
    FDoc.SetActive(added);
    // A new empty area adds nothing to lose, so the document counts as unsaved only when it
    // already holds values.
    if (FDoc.AnyValue()) FUnsaved = true;
    ShowSetup();
    Changed();
}

void TSurveyForm::RemoveAreaBtnclick()
{
    if (FDoc.AreaCount() <= 1) return;
    const tSurvey& area = FDoc.ActiveArea();
    // Only an area with values asks first. The area's list text names it in the question.
    if (area.AnyValue() &&
        YesNoCancelBox(
            Msg("surveyRemoveAskMsg",
                QString::fromUtf8("Den Bereich „%1“ mit %2 gemessenen Punkten entfernen?"))
                .arg(AreaCombo->currentText())
                .arg(area.MeasuredCount())) != mrYes)
        return;
    FDoc.RemoveArea(FDoc.Active());
    if (FDoc.AnyValue()) FUnsaved = true;
    ShowSetup();
    Changed();
}

void TSurveyForm::RoleComboChange(int item)
{
    // The item indexes kSurveyRoles, the order RoleCombo is filled in. ShowSetup afterwards
    // updates the read-only state and the preset list for the new role.
    if (item < 0 || item >= int(std::size(kSurveyRoles))) return;
    tSurveySetup s = Survey().Setup();
    s.Role = kSurveyRoles[item];
    ApplySetup(s);
    ShowSetup();
}

void TSurveyForm::PresetComboChange(int item)
{
    tSurveySetup s = Survey().Setup();
    // Item 0 and out-of-range items only drop the preset's name. Any other item is FPresets[item −
    // 1], whose Ēm and U0 replace the requirements.
    if (item <= 0 || item > int(FPresets.size())) {
        s.Preset.clear(); // the values stay, now as typed
    } else {
        const tTaskPreset& p = FPresets[size_t(item - 1)];
        s.Preset = p.Name;
        s.RequiredMean = p.Mean;
        s.RequiredU0 = p.U0;
    }
    ApplySetup(s);
    ShowSetup();
}

void TSurveyForm::PlanBtnclick()
{
    const tSurveySetup& now = Survey().Setup();
    tSurveyPlanChoice start;
    start.Length = now.Length;
    start.Width = now.Width;
    // An area never planned (length 0) starts with the default wall band, not its stored one.
    start.Band = now.Length > 0 ? now.Band : kWallBandM;
    start.Role = now.Role;
    const std::optional<tSurveyPlanChoice> plan = AskSurveyPlan(start, this);
    // The plan is asked first; permission to discard values comes only when a plan was given.
    if (!plan || !MayRelay()) return;
    tSurveySetup s = Survey().Setup();
    s.Role = plan->Role;
    s.SpacingX = plan->Plan.SpacingX;
    s.SpacingY = plan->Plan.SpacingY;
    s.Length = plan->Length;
    s.Width = plan->Width;
    s.Band = plan->Band;
    // The details are set before the grid is laid, then derived targets are applied. FUnsaved
    // survives only if values remain in some area.
    FDoc.EditActive().SetDetails(s);
    FDoc.EditActive().Lay(plan->Plan.Rows, plan->Plan.Columns);
    FDoc.ApplyDerivedTargets();
    FUnsaved = FUnsaved && FDoc.AnyValue();
    ShowSetup();
    Changed();
    SetStatus([rows = plan->Plan.Rows, columns = plan->Plan.Columns] {
        // The message reads columns by rows: 5 rows and 7 columns give "7 × 5".
        return Msg("surveyPlannedMsg", QString::fromUtf8("Raster mit %1 × %2 Punkten angelegt."))
            .arg(columns)
            .arg(rows);
    });
}

void TSurveyForm::DarkPassBtnclick()
{
    // Switching the pass changes which button is shown and redraws the grid and results. It does
    // not mark the survey unsaved.
    FDoc.EditActive().SetPass(tSurveyPass::Dark);
    ShowPass();
    Changed();
    SetStatus([] {
        return Msg("surveyDarkPassMsg",
                   QString::fromUtf8("Tageslichtdurchgang: Beleuchtung aus, jeden Punkt noch "
                                     "einmal messen."));
    });
}

void TSurveyForm::LitPassBtnclick()
{
    FDoc.EditActive().SetPass(tSurveyPass::Lit);
    ShowPass();
    Changed();
    SetStatus([] {
        return Msg("surveyLitPassMsg", QString::fromUtf8("Beleuchtungsdurchgang: Beleuchtung an."));
    });
}

void TSurveyForm::RecordBtnclick()
{
    const std::optional<tSurveyRecord> record = EditSurveyRecord(FDoc.Record, this);
    // A cancelled or unchanged record does nothing. Only the journal is updated, since the record
    // does not appear in the grid or results.
    if (!record || *record == FDoc.Record) return;
    FDoc.Record = *record;
    if (FDoc.AnyValue()) FUnsaved = true;
    Follow();
}

// ---------------------------------------------------------------------------------------
// The user's presets.

namespace {

QString& PresetsFileForTesting()
{
    // Empty unless a test sets a path. SurveyPresetsFile then uses the file in the default journal
    // folder.
    static QString path;
    return path;
}

} // namespace

QString SurveyPresetsFile()
{
    const QString& testing = PresetsFileForTesting();
    return testing.isEmpty()
               ? QDir(DefaultJournalFolder()).filePath(QStringLiteral("survey-presets.txt"))
               : testing;
}

void SetSurveyPresetsFileForTesting(const QString& path)
{
    PresetsFileForTesting() = path;
}

// A line of the file that cannot be read is named in the status line, never dropped unsaid.
void TSurveyForm::ReadPresets()
{
    // At most 1 MiB is read. A missing or unreadable file leaves no user presets, and the list
    // then holds only what MergedTaskPresets gives.
    FUserPresets.clear();
    QFile file(SurveyPresetsFile());
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const tPresetFileResult read = ReadTaskPresets(file.read(1024 * 1024));
        FUserPresets = read.Presets;
        if (!read.BadLines.empty()) {
            QStringList lines;
            for (int line : read.BadLines)
                lines << QString::number(line);
            // Bad line numbers are joined as, for example, "3, 7".
            SetStatus([path = file.fileName(), lines = lines.join(QStringLiteral(", "))] {
                return Msg("surveyPresetBadMsg",
                           QString::fromUtf8("Vorgabendatei %1: Zeile %2 nicht lesbar und "
                                             "übergangen."))
                    .arg(path, lines);
            });
        }
    }
    FPresets = MergedTaskPresets(FUserPresets);
}

void TSurveyForm::PresetsBtnclick()
{
    // Only the user's own presets are edited. The folder is made if needed, and a failed save
    // keeps the presets as they were.
    const std::optional<std::vector<tTaskPreset>> edited = EditTaskPresets(FUserPresets, this);
    if (!edited) return;
    const QString path = SurveyPresetsFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!SaveFileOrReport(path, TaskPresetBytes(*edited), [] {
            return Msg("surveyPresetSaveErrMsg",
                       QStringLiteral("Die Vorgaben konnten nicht gespeichert werden"));
        }))
        return;
    // The presets are read back from the saved file, so the lists show what was written.
    ReadPresets();
    ShowPresets();
}

// ---------------------------------------------------------------------------------------
// Files.

bool TSurveyForm::SaveBytes(const QString& path, const QByteArray& bytes)
{
    // On success the status names the full path; on failure SaveFileOrReport has already shown its
    // message.
    if (!SaveFileOrReport(path, bytes, [] {
            return Msg("surveySaveErrMsg",
                       QStringLiteral("Die Datei konnte nicht gespeichert werden"));
        }))
        return false;
    SetStatus(
        [path] { return Msg("surveySavedMsg", QStringLiteral("Gespeichert: %1")).arg(path); });
    return true;
}

void TSurveyForm::SaveBtnclick()
{
    const QString path = FChoose(this, tSurveyFileKind::Survey, true);
    if (path.isEmpty()) return;
    // A successful save marks the survey saved and gives the journal the saved document.
    if (!SaveBytes(path, SurveyFileBytes(FDoc))) return;
    FUnsaved = false;
    if (FJournal) {
        FJournal->Follow(FDoc);
        FJournal->MarkSaved();
    }
}

void TSurveyForm::CsvBtnclick()
{
    const QString path = FChoose(this, tSurveyFileKind::Csv, true);
    if (path.isEmpty()) return;
    // CSV is written in the user's CSV style. A workbook is saved only when it could be made.
    if (SurveyExportOf(path) == tSurveyExport::Csv) {
        SaveBytes(path, SurveyCsvBytes(FDoc, UserCsvStyle()));
        return;
    }
    if (const std::optional<QByteArray> bytes = WorkbookOrReport(FDoc)) SaveBytes(path, *bytes);
}

void TSurveyForm::PdfBtnclick()
{
    const QString path = FChoose(this, tSurveyFileKind::Pdf, true);
    if (path.isEmpty()) return;
    // The report gets the current time and the shown decimal separator.
    SaveBytes(path, SurveyReportPdf(FDoc, NowMs(), ShownDecimalPoint()));
}

void TSurveyForm::OpenBtnclick()
{
    // Opening is refused while the meter is busy, and unsaved values are confirmed before they are
    // replaced.
    if (FSession.Busy()) {
        MeterRefused();
        return;
    }
    if (FUnsaved && YesNoCancelBox(Msg(
                        "surveyOpenAskMsg",
                        QString::fromUtf8("Das Messraster hat ungespeicherte Messwerte. Trotzdem "
                                          "eine andere Datei öffnen?"))) != mrYes)
        return;
    const QString path = FChoose(this, tSurveyFileKind::Survey, false);
    if (path.isEmpty()) return;
    const QString failed = Msg("surveyOpenFailMsg", QStringLiteral("Messraster nicht geöffnet"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        InfoBox(failed + u'\n' +
                Msg("surveyErrReadMsg", QStringLiteral("Die Datei kann nicht gelesen werden: %1"))
                    .arg(file.errorString()));
        return;
    }
    // One byte past the limit is enough to know the file is too large.
    const tSurveyFileResult read = ReadSurveyFile(file.read(kMaxSurveyFileBytes + 1));
    if (!read.Ok()) {
        InfoBox(failed + u'\n' + FileError(read));
        return;
    }
    // The read document replaces the whole survey and counts as saved.
    FDoc = read.Survey;
    FUnsaved = false;
    ShowSetup();
    Changed();
    if (FJournal) FJournal->MarkSaved(); // what the journal holds now is in a file
    // The status shows the file's name without its folder.
    SetStatus([name = QFileInfo(path).fileName()] { return name; });
}

void TSurveyForm::closeEvent(QCloseEvent* event)
{
    // Unsaved values must be confirmed; a refusal keeps the window open.
    if (FUnsaved &&
        YesNoCancelBox(Msg("surveyCloseAskMsg",
                           QString::fromUtf8("Das Messraster hat ungespeicherte Messwerte. "
                                             "Trotzdem schließen?"))) != mrYes) {
        event->ignore();
        return;
    }
    // Saved, or not wanted: the journal has nothing left to keep. Ended with the program
    // unasked, it keeps the survey for the next start.
    if (FJournal && !FDiscarding) FJournal->Discard();
    event->accept();
}

void TSurveyForm::Discard()
{
    // Clearing FUnsaved skips the question, and FDiscarding keeps closeEvent from discarding the
    // journal, so it holds the survey for the next start.
    FUnsaved = false;
    FDiscarding = true;
    close();
}
