// The survey window: layout and wiring, and short handlers on the survey domain.
#include "ui/surveyform.h"

#include "common/clock.h"
#include "common/valuetext.h"
#include "i18n/dialogtool.h"
#include "common/filesave.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "meter/meter.h"
#include "measuring/session.h"
#include "meter/readingrule.h"
#include "survey/surveyfile.h"
#include "ui/editorhook.h"
#include "measuring/memread.h"
#include "ui/meterstatus.h"
#include "ui/savelist.h"
#include "ui/surveyreport.h"
#include "ui/surveyview.h"
#include "ui/widgets.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCloseEvent>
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

bool CountText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && ValidCount(n);
}

// A number as typed, with "." or "," as the decimal separator.
std::optional<double> FieldNumber(const QLineEdit* field)
{
    QString text = field->text().trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok); // the C locale, whatever the user's
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString FieldText(double value)
{
    QString text = QString::number(value, 'g', 10);
    return text.replace(u'.', ShownDecimalPoint());
}

// As the settings dialog marks a refused entry: red text and the "bad" property.
void Mark(QWidget* field, bool bad)
{
    if (field->property("bad").toBool() == bad && field->property("bad").isValid()) return;
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text,
                     bad ? QColor(Qt::red) : field->parentWidget()->palette().color(QPalette::Text));
    field->setPalette(palette);
    field->setProperty("bad", bad);
}

// Rows and columns: the arrows stay within 1 to 50, but a number typed outside stays in the
// field, marked, so that the user sees it was refused rather than silently changed.
class tCountBox : public QSpinBox {
public:
    explicit tCountBox(QWidget* parent) : QSpinBox(parent)
    {
        setRange(kSurveyMinCount, kSurveyMaxCount);
        setKeyboardTracking(false); // "12" lays one grid, not a grid of 1 and then of 12
        connect(lineEdit(), &QLineEdit::textChanged, this,
                [this](const QString& text) { Mark(this, !CountText(text)); });
    }
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        return state == QValidator::Invalid && digits.match(text).hasMatch()
                   ? QValidator::Intermediate
                   : state;
    }
};

QLabel* AttachedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = Named(new QLabel(text, parent), name);
    label->setBuddy(buddy);
    return label;
}

QString FileError(const tSurveyFileResult& r)
{
    switch (r.Error) {
    case tSurveyFileError::None:
        return QString();
    case tSurveyFileError::TooLarge:
        return Msg("surveyErrLargeMsg", QString::fromUtf8("Die Datei ist zu groß für ein Messraster."));
    case tSurveyFileError::NotJson:
        return Msg("surveyErrJsonMsg",
                   QStringLiteral("Die Datei ist kein Messraster: sie ist kein lesbares JSON."));
    case tSurveyFileError::NotSurvey:
        return Msg("surveyErrKindMsg", QStringLiteral("Die Datei ist kein Messraster."));
    case tSurveyFileError::NewerVersion:
        return Msg("surveyErrVersionMsg",
                   QStringLiteral("Die Datei stammt aus einer neueren Programmversion (Format %1)."))
            .arg(r.Field);
    case tSurveyFileError::MissingField:
        return Msg("surveyErrMissingMsg",
                   QString::fromUtf8("Die Datei ist beschädigt: das Feld „%1“ fehlt."))
            .arg(r.Field);
    case tSurveyFileError::WrongType:
        return Msg("surveyErrTypeMsg",
                   QString::fromUtf8("Die Datei ist beschädigt: das Feld „%1“ hat den falschen Typ."))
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

} // namespace

QString ChooseSurveyFile(QWidget* parent, tSurveyFileKind kind, bool save)
{
    static QString last;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Only the names are translated: the patterns stay out of the translators' hands.
    QString suffix;
    switch (kind) {
    case tSurveyFileKind::Survey:
        suffix = QStringLiteral("q2survey");
        dialog.setNameFilter(Msg("surveyFilterMsg", QStringLiteral("Messraster")) +
                             QStringLiteral(" (*.q2survey)"));
        break;
    case tSurveyFileKind::Csv:
        suffix = QStringLiteral("csv");
        dialog.setNameFilter(Msg("surveyCsvFilterMsg", QStringLiteral("CSV-Dateien")) +
                             QStringLiteral(" (*.csv)"));
        break;
    case tSurveyFileKind::Pdf:
        suffix = QStringLiteral("pdf");
        dialog.setNameFilter(Msg("surveyPdfFilterMsg", QStringLiteral("PDF-Dateien")) +
                             QStringLiteral(" (*.pdf)"));
        break;
    }
    dialog.setDefaultSuffix(suffix);
    if (!last.isEmpty()) dialog.setDirectory(last);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().first();
    last = QFileInfo(chosen).absolutePath();
    return chosen;
}

TSurveyForm::TSurveyForm(tMeasuringSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), FSession(session)
{
    setObjectName(QStringLiteral("SurveyForm"));
    CreateControls();
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
    FollowHostUnit();
    ShowSetup();
    Changed();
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

    auto* page = new QVBoxLayout(this);
    auto* setup = new QHBoxLayout;
    auto* limits = new QHBoxLayout;
    page->addLayout(setup);
    page->addLayout(limits);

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

    MeanEdit = Named(new QLineEdit(this), "MeanEdit");
    MeanEdit->setMaximumWidth(90);
    limits->addWidget(
        AttachedLabel(this, "MeanEditLabel", QStringLiteral("Soll-Mittelwert Em"), MeanEdit));
    limits->addWidget(MeanEdit);
    U0Edit = Named(new QLineEdit(this), "U0Edit");
    U0Edit->setMaximumWidth(70);
    limits->addWidget(AttachedLabel(this, "U0EditLabel", QStringLiteral("Soll-U0"), U0Edit));
    limits->addWidget(U0Edit);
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
    CsvBtn = button("CsvBtn", QString::fromUtf8("CSV exportieren …"));
    PdfBtn = button("PdfBtn", QString::fromUtf8("PDF-Bericht …"));
    CloseBtn = button("CloseBtn", QString::fromUtf8("Schließen"));

    StatusLine = Named(new QLabel(this), "StatusLine");
    StatusLine->setFont(ArialFont(12, true));
    StatusLine->setTextFormat(Qt::PlainText);
    StatusLine->setProperty("tag", kRunTimeTextTag);
    // Its line is there before the first message, and a long path does not widen the window.
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    StatusLine->setMinimumHeight(StatusLine->fontMetrics().height());
    page->addWidget(new TSteadyHolder(StatusLine, this));

    connect(MeasureBtn, &QPushButton::clicked, this, &TSurveyForm::MeasureBtnclick);
    connect(SkipBtn, &QPushButton::clicked, this, &TSurveyForm::SkipBtnclick);
    connect(MemoryBtn, &QPushButton::clicked, this, &TSurveyForm::MemoryBtnclick);
    connect(OpenBtn, &QPushButton::clicked, this, &TSurveyForm::OpenBtnclick);
    connect(SaveBtn, &QPushButton::clicked, this, &TSurveyForm::SaveBtnclick);
    connect(CsvBtn, &QPushButton::clicked, this, &TSurveyForm::CsvBtnclick);
    connect(PdfBtn, &QPushButton::clicked, this, &TSurveyForm::PdfBtnclick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(Grid, &TSurveyGrid::CellClicked, this, &TSurveyForm::GridCellClick);
    for (QSpinBox* box : {RowsBox, ColumnsBox})
        connect(box, &QSpinBox::valueChanged, this, &TSurveyForm::CountBoxChange);
    // An entry is marked while it is typed and taken when it ends (Return, or the focus
    // leaves), so that "1" on the way to "1,5" never becomes the requirement.
    for (QLineEdit* field : {NameEdit, SpacingXEdit, SpacingYEdit, MeanEdit, U0Edit}) {
        connect(field, &QLineEdit::textEdited, this, &TSurveyForm::MarkSetupFields);
        connect(field, &QLineEdit::editingFinished, this, &TSurveyForm::SetupFieldEdit);
    }
}

// ---------------------------------------------------------------------------------------
// Showing the survey.

void TSurveyForm::Changed()
{
    FView = SurveyView(FSurvey);
    Grid->Show(&FSurvey, &FView);
    ShowResults();
}

void TSurveyForm::ShowSetup()
{
    const tSurveySetup& s = FSurvey.Setup();
    const QSignalBlocker b1(RowsBox), b2(ColumnsBox);
    RowsBox->setValue(s.Rows);
    ColumnsBox->setValue(s.Columns);
    NameEdit->setText(s.Name);
    SpacingXEdit->setText(FieldText(s.SpacingX));
    SpacingYEdit->setText(FieldText(s.SpacingY));
    MeanEdit->setText(s.RequiredMean ? FieldText(*s.RequiredMean) : QString());
    U0Edit->setText(s.RequiredU0 ? FieldText(*s.RequiredU0) : QString());
    for (QWidget* field : {static_cast<QWidget*>(RowsBox), static_cast<QWidget*>(ColumnsBox),
                           static_cast<QWidget*>(SpacingXEdit), static_cast<QWidget*>(SpacingYEdit),
                           static_cast<QWidget*>(MeanEdit), static_cast<QWidget*>(U0Edit)})
        Mark(field, false);
    ShowUnit();
}

void TSurveyForm::ShowUnit()
{
    UnitLabel->setText(Msg("surveyUnitMsg", QStringLiteral("Einheit: %1"))
                           .arg(UnitSuffix(FSurvey.Setup().Unit).trimmed()));
}

void TSurveyForm::ShowResults()
{
    QString html = QStringLiteral("<table cellspacing=\"2\">");
    const QList<tSurveyResultRow> rows =
        SurveyResultRows(FSurvey, FView.Figures, ShownDecimalPoint());
    for (const tSurveyResultRow& row : rows) {
        const QString colour = !row.Met ? QStringLiteral("black")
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
    if (FSurvey.AnyValue()) return;
    tSurveySetup s = FSurvey.Setup();
    if (s.Unit == FSession.UnitCode()) return;
    s.Unit = FSession.UnitCode();
    FSurvey.SetDetails(s);
    ShowUnit();
    Changed();
}

void TSurveyForm::SetStatus(std::function<QString()> text)
{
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FollowHostUnit();
    // Installed translators send this before the main window has read the new messages, and
    // more than once (to each window, and from a parent to its children): one retranslation,
    // once the switch is done.
    if (event->type() == QEvent::LanguageChange && !std::exchange(FRetranslating, true))
        QTimer::singleShot(0, this, &TSurveyForm::Retranslate);
}

void TSurveyForm::Retranslate()
{
    FRetranslating = false;
    TranslateForm(1, FormsLanguageFile(), this);
    KeepDesignSize();
    ShowUnit();
    ShowNumbers();
    FFitResults = true;
    ShowResults();
    if (FStatus) StatusLine->setText(FStatus());
    Grid->update(); // its numbers in the new language's format
}

// The set-up's numbers in the chosen language's format, except an entry being typed or refused.
void TSurveyForm::ShowNumbers()
{
    const tSurveySetup& s = FSurvey.Setup();
    const auto show = [](QLineEdit* field, std::optional<double> value) {
        if (field->property("bad").toBool() || (field->hasFocus() && field->isModified())) return;
        field->setText(value ? FieldText(*value) : QString());
    };
    show(SpacingXEdit, s.SpacingX);
    show(SpacingYEdit, s.SpacingY);
    show(MeanEdit, s.RequiredMean);
    show(U0Edit, s.RequiredU0);
}

// The window never gets smaller than designed, nor than its captions need in this language.
void TSurveyForm::KeepDesignSize()
{
    layout()->activate();
    setMinimumSize(QSize(900, 620).expandedTo(layout()->totalMinimumSize()));
}

// ---------------------------------------------------------------------------------------
// Measuring.

bool TSurveyForm::MeterRefused()
{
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

void TSurveyForm::MeasureBtnclick()
{
    const int cell = FSurvey.Current();
    if (cell < 0) {
        SetStatus([] {
            return Msg("surveyNoCurrentMsg",
                       QStringLiteral("Alle Punkte gemessen – zum Wiederholen eine Zelle anklicken."));
        });
        return;
    }
    if (MeterRefused()) return;
    FollowHostUnit();
    // A window closed while the meter answered gets nothing.
    if (!FSession.MeasureFor(this, [this, cell](float result, uint8_t unit) {
            if (isVisible()) TakeResult(cell, result, unit);
        }))
        MeterRefused();
}

// The reading rule of a single reading decides; the reading goes to the cell that was current
// when "Punkt messen" was pressed, whatever was clicked while the meter answered.
void TSurveyForm::TakeResult(int cell, float result, uint8_t unit)
{
    const float factor = FSession.Factor();
    const tReadingOutcome reading =
        ApplyReadingRule(result, unit, factor, FSession.Device(), tReadingMode::Single);
    // The cell's name in the language shown when the status is shown again.
    const tSurvey* survey = &FSurvey;
    const auto name = [survey, cell] { return SurveyCellName(*survey, cell); };
    FSurvey.SetCurrent(cell);
    if (!reading.Listed) {
        if (reading.State == tReadingState::Overload) {
            FSurvey.PlaceOverload(unit, NowMs());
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
    if (!FSurvey.Accepts(reading.Unit)) {
        const uint8_t own = FSurvey.Setup().Unit;
        SetStatus([got = reading.Unit, own] {
            return Msg("surveyUnitMismatchMsg",
                       QString::fromUtf8("Messwert in %1 passt nicht zum Messraster in %2 – "
                                         "nicht übernommen."))
                .arg(UnitSuffix(got).trimmed(), UnitSuffix(own).trimmed());
        });
        return;
    }
    RememberMeter();
    FSurvey.Place(reading.Value, reading.Unit, factor, NowMs());
    FUnsaved = true;
    ShowUnit();
    Changed();
    // The reading as the rule wrote it, with the separator of the language then; after a switch
    // with the new one (digits, sign, exponent and unit hold no other separator).
    SetStatus([name, display = reading.Display, written = ShownDecimalPoint()] {
        return QStringLiteral("%1: %2").arg(
            name(), QString(display).replace(written, ShownDecimalPoint()));
    });
}

void TSurveyForm::RememberMeter()
{
    const tModelTraits* model = ModelTraits(FSession.Device());
    FSurvey.MeterModel = model ? QString::fromLatin1(model->Name) : QString();
    FSurvey.MeterVersion = FSession.VersionText().simplified();
}

void TSurveyForm::SkipBtnclick()
{
    FSurvey.Skip();
    Changed();
}

void TSurveyForm::GridCellClick(int index)
{
    FSurvey.SetCurrent(index);
    Changed();
}

void TSurveyForm::keyPressEvent(QKeyEvent* event)
{
    const bool measureKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                            event->key() == Qt::Key_Enter;
    // In a field, Return ends the entry and Space is a character.
    QWidget* focus = focusWidget();
    const bool inField = qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
    if (measureKey && !inField && event->modifiers() == Qt::NoModifier) {
        MeasureBtnclick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSurveyForm::MemoryBtnclick()
{
    if (FSurvey.Current() < 0) {
        SetStatus([] {
            return Msg("surveyNoCurrentMsg",
                       QStringLiteral("Alle Punkte gemessen – zum Wiederholen eine Zelle anklicken."));
        });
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
    const uint8_t unit = FSurvey.Setup().Unit;
    std::vector<float> values;
    for (const tStoredReading& r : stored)
        if (r.Unit == unit && r.Value >= 0) values.push_back(r.Value);
    if (values.empty()) {
        const bool none = stored.empty();
        SetStatus([none, failed, unit] {
            return none ? MemoryReadStatus(0, failed)
                        : Msg("surveyNoMatchMsg", QStringLiteral("Keine Messwerte in %1 im Speicher."))
                              .arg(UnitSuffix(unit).trimmed());
        });
        return;
    }
    const int placeable = FSurvey.PlaceableFromCurrent(int(values.size()));
    if (placeable == 0) {
        const tSurvey* survey = &FSurvey;
        SetStatus([survey, cell = FSurvey.Current()] {
            return Msg("surveyNoRoomMsg", QStringLiteral("Keine leere Zelle ab %1."))
                .arg(SurveyCellName(*survey, cell));
        });
        return;
    }
    if (YesNoCancelBox(Msg("surveyImportAskMsg",
                           QString::fromUtf8("%1 von %2 Messwerten aus dem Speicher in die leeren "
                                             "Zellen ab %3 übernehmen?"))
                           .arg(placeable)
                           .arg(stored.size())
                           .arg(SurveyCellName(FSurvey, FSurvey.Current()))) != mrYes)
        return;
    RememberMeter();
    const int placed = FSurvey.PlaceStored(values, unit, NowMs());
    FUnsaved = true;
    Changed();
    SetStatus([placed] {
        return Msg("surveyImportedMsg", QString::fromUtf8("%1 Messwerte aus dem Speicher übernommen."))
            .arg(placed);
    });
}

// ---------------------------------------------------------------------------------------
// Set-up.

void TSurveyForm::CountBoxChange()
{
    const int rows = RowsBox->value();
    const int columns = ColumnsBox->value();
    if (rows == FSurvey.Rows() && columns == FSurvey.Columns()) return;
    const bool refused =
        FSession.Busy() ||
        (FSurvey.AnyValue() &&
         YesNoCancelBox(Msg("surveyRelayAskMsg",
                            QString::fromUtf8("Das Raster neu anlegen? Die %1 gemessenen Punkte "
                                              "werden verworfen."))
                            .arg(FSurvey.MeasuredCount())) != mrYes);
    if (refused) {
        ShowSetup();
        return;
    }
    FSurvey.Lay(rows, columns);
    FUnsaved = false; // nothing measured is left to lose
    FollowHostUnit();
    ShowSetup();
    Changed();
}

namespace {

// A field's entry when the survey can use it: none for an empty optional field.
struct tEntry {
    bool Ok = false;
    std::optional<double> Value;
};

tEntry EntryOf(const QLineEdit* field, bool optional, bool (*valid)(double))
{
    if (optional && field->text().trimmed().isEmpty()) return {true, std::nullopt};
    const std::optional<double> v = FieldNumber(field);
    return v && valid(*v) ? tEntry{true, v} : tEntry{};
}

} // namespace

void TSurveyForm::MarkSetupFields()
{
    Mark(SpacingXEdit, !EntryOf(SpacingXEdit, false, ValidSpacing).Ok);
    Mark(SpacingYEdit, !EntryOf(SpacingYEdit, false, ValidSpacing).Ok);
    Mark(MeanEdit, !EntryOf(MeanEdit, true, ValidRequiredMean).Ok);
    Mark(U0Edit, !EntryOf(U0Edit, true, ValidRequiredU0).Ok);
}

// The fields whose entries the survey can use are taken; the others keep the survey's value
// and stay marked.
void TSurveyForm::SetupFieldEdit()
{
    MarkSetupFields();
    tSurveySetup s = FSurvey.Setup();
    s.Name = NameEdit->text();
    if (const tEntry e = EntryOf(SpacingXEdit, false, ValidSpacing); e.Ok) s.SpacingX = *e.Value;
    if (const tEntry e = EntryOf(SpacingYEdit, false, ValidSpacing); e.Ok) s.SpacingY = *e.Value;
    if (const tEntry e = EntryOf(MeanEdit, true, ValidRequiredMean); e.Ok) s.RequiredMean = e.Value;
    if (const tEntry e = EntryOf(U0Edit, true, ValidRequiredU0); e.Ok) s.RequiredU0 = e.Value;
    if (s == FSurvey.Setup()) return;
    FSurvey.SetDetails(s);
    if (FSurvey.AnyValue()) FUnsaved = true;
    Changed();
}

// ---------------------------------------------------------------------------------------
// Files.

bool TSurveyForm::SaveBytes(const QString& path, const QByteArray& bytes)
{
    if (!SaveFileOrReport(path, bytes, [] {
            return Msg("surveySaveErrMsg",
                       QStringLiteral("Die Datei konnte nicht gespeichert werden"));
        }))
        return false;
    SetStatus([path] { return Msg("surveySavedMsg", QStringLiteral("Gespeichert: %1")).arg(path); });
    return true;
}

void TSurveyForm::SaveBtnclick()
{
    const QString path = FChoose(this, tSurveyFileKind::Survey, true);
    if (path.isEmpty()) return;
    if (SaveBytes(path, SurveyFileBytes(FSurvey))) FUnsaved = false;
}

void TSurveyForm::CsvBtnclick()
{
    const QString path = FChoose(this, tSurveyFileKind::Csv, true);
    if (!path.isEmpty()) SaveBytes(path, SurveyCsvBytes(FSurvey));
}

void TSurveyForm::PdfBtnclick()
{
    const QString path = FChoose(this, tSurveyFileKind::Pdf, true);
    if (path.isEmpty()) return;
    SaveBytes(path, SurveyReportPdf(FSurvey, FView, NowMs(), ShownDecimalPoint()));
}

void TSurveyForm::OpenBtnclick()
{
    if (FSession.Busy()) {
        MeterRefused();
        return;
    }
    if (FUnsaved &&
        YesNoCancelBox(Msg("surveyOpenAskMsg",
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
    FSurvey = read.Survey;
    FUnsaved = false;
    ShowSetup();
    Changed();
    SetStatus([name = QFileInfo(path).fileName()] { return name; });
}

void TSurveyForm::closeEvent(QCloseEvent* event)
{
    if (FUnsaved &&
        YesNoCancelBox(Msg("surveyCloseAskMsg",
                           QString::fromUtf8("Das Messraster hat ungespeicherte Messwerte. "
                                             "Trotzdem schließen?"))) != mrYes) {
        event->ignore();
        return;
    }
    event->accept();
}

void TSurveyForm::Discard()
{
    FUnsaved = false;
    close();
}
