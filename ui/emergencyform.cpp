// The emergency-lighting window: layout and wiring, and short handlers on the emergency
// domain. Every figure and verdict it shows comes from survey/emergency.h.
#include "ui/emergencyform.h"

#include "common/clock.h"
#include "common/unit.h"
#include "common/valuetext.h"
#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/journal.h"
#include "measuring/session.h"
#include "meter/model.h"
#include "meter/readingrule.h"
#include "survey/emergencyfile.h"
#include "survey/emergencyjournal.h"
#include "survey/emergencypicture.h"
#include "ui/editorhook.h"
#include "ui/emergencydialogs.h"
#include "ui/emergencyreport.h"
#include "ui/meterstatus.h"
#include "ui/savelist.h"
#include "ui/settings.h"
#include "ui/surveydialogs.h"
#include "ui/surveyreport.h"
#include "ui/surveyview.h"
#include "ui/widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor kSilver(192, 192, 192);
// Indices into Pages, in the order CreateControls adds the pages: the grid page first, then the
// timed page.
constexpr int kGridPage = 0;
constexpr int kTimedPage = 1;
// A switch-over run ends by itself this long after the time allowed for all of the light.
constexpr double kSwitchOverTail = 2.0;
// A duration run's last reading is taken this long before its end, so that the last minute
// always holds one.
constexpr int64_t kLastCallMs = 1000;
// Failed readings in a row after which a run gives up.
constexpr int kMostMisses = 5;

// The buddy lets the label's mnemonic move the focus to its control.
QLabel* AttachedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = Named(new QLabel(text, parent), name);
    label->setBuddy(buddy);
    return label;
}

// QString::number always writes '.', so the point is swapped for the shown one. For example,
// Fixed(2.5, 1) with a comma shown gives "2,5".
QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(u'.', ShownDecimalPoint());
}

// Illuminances to two decimals below 10 lx, one above: emergency lighting lives at 0.5 to 15 lx.
QString Lux(double value)
{
    // The test uses the absolute value. For example, 0.456 gives "0.46 lx", 9.5 gives "9.50 lx"
    // and 12.34 gives "12.3 lx", each with the shown decimal point.
    return Fixed(value, std::abs(value) < 10 ? 2 : 1) + QStringLiteral(" lx");
}

QString Seconds(double s)
{
    return Fixed(s, 1) + QStringLiteral(" s");
}

// "1:02:03" or "2:03".
QString Clock(int64_t ms)
{
    // Milliseconds are rounded up to whole seconds, so any positive time shows at least "0:01".
    // For example, 123400 ms gives 124 s, shown as "2:04", and 3723000 ms gives "1:02:03".
    const int64_t s = (ms + 999) / 1000;
    return s >= 3600 ? QStringLiteral("%1:%2:%3")
                           .arg(s / 3600)
                           .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString MetText(const std::optional<bool>& met)
{
    // An empty optional means no verdict can be given yet, and it reads as open.
    if (!met) return Msg("emergOpenMsg", QStringLiteral("offen"));
    return *met ? Msg("surveyVerdictMetMsg", QString::fromUtf8("erfüllt"))
                : Msg("surveyVerdictNotMetMsg", QString::fromUtf8("nicht erfüllt"));
}

QString PartText(int measured, int total)
{
    return Msg("surveyPartMsg", QStringLiteral("%1 von %2 gemessen")).arg(measured).arg(total);
}

// One line of the results table. Rows without Verdict stay black whatever Met holds.
struct tRow {
    QString Caption;
    QString Value;
    std::optional<bool> Met;
    bool Verdict = false; // a requirement's row: coloured by Met
};

// A check holds values once any grid point has a value or any timed reading was taken. This
// decides whether edits make the document unsaved and whether removing the check asks first.
bool HasValues(const tEmergencyCheck& c)
{
    return c.Points.AnyValue() || !c.Series.empty();
}

// True if any one check holds values; false for a document with no checks.
bool HasValues(const tEmergencyDoc& doc)
{
    return std::any_of(doc.Checks.begin(), doc.Checks.end(),
                       [](const tEmergencyCheck& c) { return HasValues(c); });
}

// A duration run that has begun and not reached its rated end.
bool Unfinished(const tEmergencyCheck& c, int64_t nowMs)
{
    // Covers a duration check that has readings and whose elapsed time, as Duration works it out
    // for nowMs, is still short of its rated time. StartBtnclick resumes such a check instead of
    // clearing it, and Restore selects it.
    if (c.Kind != tEmergencyKind::Duration || c.Series.empty()) return false;
    const tDurationResult r = Duration(c, nowMs);
    return r.ElapsedMs < r.RatedMs;
}

// Turns a failed read into a sentence for the info box. The errors that name a field or a format
// put r.Field into the text, and None gives an empty string.
QString FileError(const tEmergencyFileResult& r)
{
    switch (r.Error) {
    case tEmergencyFileError::None:
        return QString();
    case tEmergencyFileError::TooLarge:
        return Msg("emergErrLargeMsg",
                   QString::fromUtf8("Die Datei ist zu groß für eine Notbeleuchtungsprüfung."));
    case tEmergencyFileError::NotJson:
        return Msg("emergErrJsonMsg", QStringLiteral("Die Datei ist keine Notbeleuchtungsprüfung: "
                                                     "sie ist kein lesbares JSON."));
    case tEmergencyFileError::NotEmergency:
        return Msg("emergErrKindMsg",
                   QStringLiteral("Die Datei ist keine Notbeleuchtungsprüfung."));
    case tEmergencyFileError::NewerVersion:
        return Msg("surveyErrVersionMsg",
                   QStringLiteral(
                       "Die Datei stammt aus einer neueren Programmversion (Format %1)."))
            .arg(r.Field);
    case tEmergencyFileError::MissingField:
        return Msg("surveyErrMissingMsg",
                   QString::fromUtf8("Die Datei ist beschädigt: das Feld „%1“ fehlt."))
            .arg(r.Field);
    case tEmergencyFileError::WrongType:
        return Msg("surveyErrTypeMsg",
                   QString::fromUtf8(
                       "Die Datei ist beschädigt: das Feld „%1“ hat den falschen Typ."))
            .arg(r.Field);
    case tEmergencyFileError::BadValue:
        return Msg("surveyErrValueMsg",
                   QString::fromUtf8(
                       "Die Datei ist beschädigt: das Feld „%1“ hat einen ungültigen Wert."))
            .arg(r.Field);
    case tEmergencyFileError::GridMismatch:
        return Msg("surveyErrGridMsg",
                   QString::fromUtf8("Die Datei ist beschädigt: „%1“ passt nicht zum Raster."))
            .arg(r.Field);
    }
    // Reached only for a value that none of the cases above lists.
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Outside the window.

QString ChooseEmergencyFile(QWidget* parent, tEmergencyFileKind kind, bool save)
{
    // This one static string is handed to ChooseFileOfTypes on every call, whatever the kind and
    // whether opening or saving.
    static QString last;
    tFileType type;
    switch (kind) {
    case tEmergencyFileKind::Doc:
        type = {Msg("emergFilterMsg", QString::fromUtf8("Notbeleuchtungsprüfung")),
                QStringLiteral("q2emergency")};
        break;
    case tEmergencyFileKind::Csv:
        type = {Msg("surveyCsvFilterMsg", QStringLiteral("CSV-Dateien")), QStringLiteral("csv")};
        break;
    case tEmergencyFileKind::Pdf:
        type = {Msg("surveyPdfFilterMsg", QStringLiteral("PDF-Dateien")), QStringLiteral("pdf")};
        break;
    }
    return ChooseFileOfTypes(parent, save, {type}, last).Path;
}

namespace {

// A function-local static, so it exists before the first use. An empty path means no override.
QString& LimitsFileForTesting()
{
    static QString path;
    return path;
}

} // namespace

// A set override wins. Otherwise the presets file lies in the journal's default folder.
QString EmergencyLimitsFile()
{
    const QString& testing = LimitsFileForTesting();
    return testing.isEmpty()
               ? QDir(DefaultJournalFolder()).filePath(QStringLiteral("emergency-limits.txt"))
               : testing;
}

void SetEmergencyLimitsFileForTesting(const QString& path)
{
    LimitsFileForTesting() = path;
}

// Estimates the shortest time between readings. It adds the model's wait to the time for 34
// characters at 9600 baud and 11 bits each, about 1.146 ms per character. The characters take
// 38.96 ms, rounded up to 39, so a wait of 100 ms gives 139 ms.
int FastestReadingMs(const tModelTraits& model)
{
    // "MEASURE:PHOT?" and its line end out, "PHOT 123456 E-3 LX" and CR LF back.
    constexpr int kCharacters = 14 + 20;
    constexpr double kCharacterMs = 11 * 1000.0 / 9600;
    return model.MeasureWaitMs + int(std::ceil(kCharacters * kCharacterMs));
}

// ---------------------------------------------------------------------------------------
// The curve.

TEmergencyCurve::TEmergencyCurve(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TEmergencyCurve::Show(const tEmergencyCheck* check)
{
    // Only a pointer is kept. ShowTimed calls Show again on every refresh, with null for other
    // kinds, so the pointer is replaced whenever the page changes.
    FCheck = check;
    QString name = Msg("emergCurveMsg", QStringLiteral("Verlauf nach Netz aus"));
    QString description;
    // Without a mark there is no time zero, so the description gives no figures. Readings taken
    // before the mark are not counted.
    if (check && check->MarkMs) {
        const tSwitchOverResult r = SwitchOver(*check);
        description =
            Msg("emergCurveTextMsg",
                QString::fromUtf8("%1 Messwerte; 50 %: %2; 100 %: %3; Zeitauflösung %4 ms"))
                .arg(std::count_if(
                    check->Series.begin(), check->Series.end(),
                    [m = *check->MarkMs](const tTimedReading& t) { return t.StampMs >= m; }))
                .arg(r.HalfS ? Seconds(*r.HalfS) : QStringLiteral("–"),
                     r.FullS ? Seconds(*r.FullS) : QStringLiteral("–"))
                .arg(r.ResolutionMs);
    } else {
        description = Msg("emergCurveNoMarkMsg", QStringLiteral("Noch keine Markierung"));
    }
    setAccessibleName(name);
    setAccessibleDescription(description);
    setToolTip(description);
    update();
}

void TEmergencyCurve::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is cleared before the null test, so the curve disappears once no check is shown.
    painter.fillRect(rect(), Qt::white);
    if (!FCheck) return;
    tCurveStyle look;
    // Text is 80 % of the font's line height; a 15 px line gives 12 px.
    look.TextPx = QFontMetricsF(font()).height() * 0.8;
    look.DecimalPoint = ShownDecimalPoint();
    DrawEmergencyCurve(painter, QRectF(rect()), *FCheck, look);
}

// ---------------------------------------------------------------------------------------
// The window.

TEmergencyForm::TEmergencyForm(tMeasuringSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), FSession(session)
{
    setObjectName(QStringLiteral("EmergencyForm"));
    // CreateControls must run first, since every later step uses its widgets. FNewLimits takes the
    // first preset, so ReadPresets has to fill FPresets before it.
    CreateControls();
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
    ReadPresets();
    FNewLimits = FPresets.front();
    Changed();
    // Activating the layout first makes totalMinimumSize count every control. The window opens at
    // 900 by 640, or larger where the controls need more room.
    layout()->activate();
    setMinimumSize(QSize(900, 640).expandedTo(layout()->totalMinimumSize()));
    resize(minimumSize());
}

TEmergencyForm::~TEmergencyForm() = default;

// Every stamp, due time and elapsed time in the window comes from the session's wall clock.
int64_t TEmergencyForm::NowMs() const
{
    return FSession.Clock().WallMs();
}

// Gives the check selected in the list. It gives null when FCurrent is -1 or past the end. The
// pointer points into FDoc.Checks, so it goes stale when checks are added, removed or the document
// is replaced.
tEmergencyCheck* TEmergencyForm::Check()
{
    return FCurrent >= 0 && FCurrent < int(FDoc.Checks.size()) ? &FDoc.Checks[size_t(FCurrent)]
                                                               : nullptr;
}

const tEmergencyCheck* TEmergencyForm::Check() const
{
    // Reuses the non-const lookup; nothing is changed through it.
    return const_cast<TEmergencyForm*>(this)->Check();
}

namespace {

// The mark's button: its key marks at the moment it is pressed, not after the button's
// animated click.
class tMarkButton : public TRoundButton {
public:
    using TRoundButton::TRoundButton;

protected:
    // QAbstractButton answers a Shortcut event with animateClick, whose clicked signal comes late.
    // Clicking here at once stamps the mark when M is pressed.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            click();
            return true;
        }
        return TRoundButton::event(event);
    }
};

} // namespace

void TEmergencyForm::CreateControls()
{
    setWindowTitle(QStringLiteral("Notbeleuchtung"));
    setFont(ArialFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* page = new QVBoxLayout(this);
    auto* checks = new QHBoxLayout;
    auto* limits = new QHBoxLayout;
    page->addLayout(checks);
    page->addLayout(limits);

    // Lists the program fills in the chosen language carry no name (the forms file would
    // otherwise hold their items too).
    CheckCombo = new QComboBox(this);
    // Sized for 30 characters rather than for the longest item, so long check names do not widen
    // the window.
    CheckCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CheckCombo->setMinimumContentsLength(30);
    checks->addWidget(
        AttachedLabel(this, "CheckComboLabel", QStringLiteral("Prüfung"), CheckCombo));
    checks->addWidget(CheckCombo, 1);
    KindCombo = new QComboBox(this);
    checks->addWidget(AttachedLabel(this, "KindComboLabel", QStringLiteral("Art"), KindCombo));
    checks->addWidget(KindCombo);
    AddBtn = Named(new TRoundButton(QString::fromUtf8("Hinzufügen"), this), "AddBtn");
    AddBtn->setToolTip(QString::fromUtf8("Eine Prüfung der gewählten Art hinzufügen"));
    checks->addWidget(AddBtn);
    RemoveBtn = Named(new TRoundButton(QStringLiteral("Entfernen"), this), "RemoveBtn");
    checks->addWidget(RemoveBtn);

    NameEdit = Named(new QLineEdit(this), "NameEdit");
    NameEdit->setMaxLength(200);
    limits->addWidget(AttachedLabel(this, "NameEditLabel", QStringLiteral("Name"), NameEdit));
    limits->addWidget(NameEdit, 1);
    PresetCombo = new QComboBox(this);
    PresetCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PresetCombo->setMinimumContentsLength(20);
    limits->addWidget(
        AttachedLabel(this, "PresetComboLabel", QStringLiteral("Grenzwerte"), PresetCombo));
    limits->addWidget(PresetCombo);
    LimitsBtn =
        Named(new TRoundButton(QString::fromUtf8("Grenzwerte bearbeiten …"), this), "LimitsBtn");
    LimitsBtn->setToolTip(
        QString::fromUtf8("Die Grenzwerte dieser Prüfung ändern, auf Wunsch als eigene Vorgabe"));
    limits->addWidget(LimitsBtn);
    LimitsLabel = Named(new QLabel(this), "LimitsLabel");
    LimitsLabel->setProperty("tag", kRunTimeTextTag);
    LimitsLabel->setWordWrap(true);
    LimitsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->addWidget(LimitsLabel);

    auto* body = new QHBoxLayout;
    page->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);
    Pages = new QStackedWidget(this);
    left->addWidget(Pages, 1);

    // The grid checks' page.
    auto* gridPage = new QWidget(Pages);
    auto* gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* size = new QHBoxLayout;
    gridLayout->addLayout(size);
    // Each size field goes into the one row together with its label. labelOut hands back the label
    // for the fields whose visibility ShowCheck changes with the kind, namely SpacingLabel and
    // NormalLabel.
    const auto field = [gridPage, size](const char* name, const char* label, const QString& caption,
                                        QLabel** labelOut = nullptr) {
        auto* edit = Named(new QLineEdit(gridPage), name);
        edit->setMaximumWidth(70);
        QLabel* l = AttachedLabel(gridPage, label, caption, edit);
        size->addWidget(l);
        size->addWidget(edit);
        if (labelOut) *labelOut = l;
        return edit;
    };
    LengthEdit = field("LengthEdit", "LengthEditLabel", QStringLiteral("Länge / m"));
    WidthEdit = field("WidthEdit", "WidthEditLabel", QStringLiteral("Breite / m"));
    SpacingEdit =
        field("SpacingEdit", "SpacingEditLabel", QStringLiteral("Punktabstand / m"), &SpacingLabel);
    BandBox = Named(new QCheckBox(QStringLiteral("Mittelband (Punktpaare)"), gridPage), "BandBox");
    BandBox->setToolTip(QString::fromUtf8(
        "Neben jedem Punkt der Mittellinie die beiden Ränder des Mittelbands messen"));
    size->addWidget(BandBox);
    NormalEdit = field("NormalEdit", "NormalEditLabel",
                       QStringLiteral("Allgemeinbeleuchtung Em / lx"), &NormalLabel);
    PlanBtn = Named(new TRoundButton(QStringLiteral("Raster anlegen"), gridPage), "PlanBtn");
    PlanBtn->setToolTip(QString::fromUtf8("Die Messpunkte aus den Maßen anlegen"));
    size->addWidget(PlanBtn);
    size->addStretch(1);
    auto* gridRow = new QHBoxLayout;
    gridLayout->addLayout(gridRow, 1);
    Grid = Named(new TSurveyGrid(gridPage), "Grid");
    gridRow->addWidget(Grid, 1);
    auto* gridButtons = new QVBoxLayout;
    gridRow->addLayout(gridButtons);
    MeasureBtn = Named(new TRoundButton(QStringLiteral("Punkt messen"), gridPage), "MeasureBtn");
    MeasureBtn->setToolTip(QStringLiteral("Den aktuellen Punkt messen (Leertaste, Eingabe)"));
    SkipBtn = Named(new TRoundButton(QString::fromUtf8("Überspringen"), gridPage), "SkipBtn");
    SkipBtn->setToolTip(QStringLiteral("Den aktuellen Punkt leer lassen"));
    for (TRoundButton* b : {MeasureBtn, SkipBtn}) {
        b->setMinimumSize(160, 30);
        gridButtons->addWidget(b);
    }
    gridButtons->addStretch(1);
    Pages->addWidget(gridPage);

    // The timed checks' page.
    auto* timedPage = new QWidget(Pages);
    auto* timed = new QVBoxLayout(timedPage);
    timed->setContentsMargins(0, 0, 0, 0);
    auto* required = new QHBoxLayout;
    timed->addLayout(required);
    RequiredEdit = Named(new QLineEdit(timedPage), "RequiredEdit");
    RequiredEdit->setMaximumWidth(70);
    required->addWidget(AttachedLabel(timedPage, "RequiredEditLabel",
                                      QStringLiteral("Gefordert am Punkt / lx"), RequiredEdit));
    required->addWidget(RequiredEdit);
    RatedCombo = new QComboBox(timedPage);
    required->addWidget(AttachedLabel(timedPage, "RatedComboLabel",
                                      QStringLiteral("Bemessungsbetriebsdauer"), RatedCombo));
    required->addWidget(RatedCombo);
    RatedEdit = Named(new QLineEdit(timedPage), "RatedEdit");
    RatedEdit->setMaximumWidth(60);
    required->addWidget(AttachedLabel(timedPage, "RatedEditLabel", QStringLiteral("h"), RatedEdit));
    required->addWidget(RatedEdit);
    IntervalCombo = new QComboBox(timedPage);
    required->addWidget(AttachedLabel(timedPage, "IntervalComboLabel",
                                      QStringLiteral("Messintervall"), IntervalCombo));
    required->addWidget(IntervalCombo);
    required->addStretch(1);
    RateLabel = Named(new QLabel(timedPage), "RateLabel");
    RateLabel->setProperty("tag", kRunTimeTextTag);
    RateLabel->setWordWrap(true);
    timed->addWidget(RateLabel);
    auto* run = new QHBoxLayout;
    timed->addLayout(run);
    StartBtn = Named(new TRoundButton(QStringLiteral("Start"), timedPage), "StartBtn");
    MarkBtn = Named(new tMarkButton(QStringLiteral("Netz aus (Markierung)"), timedPage), "MarkBtn");
    MarkBtn->setToolTip(QStringLiteral(
        "Den Augenblick markieren, in dem die allgemeine Versorgung abgeschaltet wird (Taste M "
        "oder Leertaste)"));
    // M is the button's shortcut in the whole window. Space, when no field has the focus, is
    // handled in keyPressEvent.
    MarkBtn->setShortcut(QKeySequence(Qt::Key_M));
    StopBtn = Named(new TRoundButton(QStringLiteral("Stopp"), timedPage), "StopBtn");
    for (TRoundButton* b : {StartBtn, MarkBtn, StopBtn}) {
        b->setMinimumSize(160, 30);
        run->addWidget(b);
    }
    run->addStretch(1);
    Curve = Named(new TEmergencyCurve(timedPage), "Curve");
    timed->addWidget(Curve, 1);
    Progress = Named(new QProgressBar(timedPage), "Progress");
    // A range of 0 to 1000 gives per-mille steps, which ShowTimed fills from Progress × 1000. The
    // text shows one decimal of percent.
    Progress->setRange(0, 1000);
    Progress->setTextVisible(true);
    timed->addWidget(Progress);
    RemainingLabel = Named(new QLabel(timedPage), "RemainingLabel");
    RemainingLabel->setProperty("tag", kRunTimeTextTag);
    timed->addWidget(RemainingLabel);
    LastLabel = Named(new QLabel(timedPage), "LastLabel");
    LastLabel->setProperty("tag", kRunTimeTextTag);
    LastLabel->setWordWrap(true);
    LastLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    timed->addWidget(LastLabel, 1);
    Pages->addWidget(timedPage);

    auto* resultsTitle = Named(new QLabel(QStringLiteral("Ergebnisse"), this), "ResultsTitle");
    resultsTitle->setFont(ArialFont(13, true));
    left->addWidget(resultsTitle);
    ResultsLabel = Named(new QLabel(this), "ResultsLabel");
    ResultsLabel->setProperty("tag", kRunTimeTextTag);
    ResultsLabel->setTextFormat(Qt::RichText);
    ResultsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ResultsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ignored horizontal size hint keeps a wide table from widening the window. The height
    // keeps room for eight lines.
    ResultsLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ResultsLabel->setMinimumHeight(ResultsLabel->fontMetrics().height() * 8);
    left->addWidget(ResultsLabel);

    auto* side = new QVBoxLayout;
    body->addLayout(side);
    const auto button = [this, side](const char* name, const QString& caption,
                                     const QString& hint = QString()) {
        auto* b = Named(new TRoundButton(caption, this), name);
        b->setMinimumSize(170, 30);
        if (!hint.isEmpty()) b->setToolTip(hint);
        side->addWidget(b);
        return b;
    };
    RecordBtn = button("RecordBtn", QString::fromUtf8("Messprotokoll …"),
                       QString::fromUtf8("Objekt, Auftraggeber, Messgerät und Bemerkungen"));
    side->addStretch(1);
    OpenBtn = button("OpenBtn", QString::fromUtf8("Öffnen …"));
    SaveBtn = button("SaveBtn", QString::fromUtf8("Speichern …"));
    CsvBtn = button("CsvBtn", QString::fromUtf8("CSV-Export …"));
    PdfBtn = button("PdfBtn", QString::fromUtf8("PDF-Bericht …"));
    CloseBtn = button("CloseBtn", QString::fromUtf8("Schließen"));

    StatusLine = Named(new QLabel(this), "StatusLine");
    StatusLine->setFont(ArialFont(12, true));
    StatusLine->setTextFormat(Qt::PlainText);
    StatusLine->setProperty("tag", kRunTimeTextTag);
    // Long status texts are cut rather than widening the window.
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    StatusLine->setMinimumHeight(StatusLine->fontMetrics().height());
    page->addWidget(StatusLine);

    DurationTimer = new QTimer(this);
    DurationTimer->setObjectName(QStringLiteral("DurationTimer"));
    // The timer only polls, once a second. DurationTick itself decides whether a reading is due,
    // so this period is independent of the measuring interval.
    DurationTimer->setInterval(1000);
    connect(DurationTimer, &QTimer::timeout, this, &TEmergencyForm::DurationTick);

    // activated fires only on a choice by the user. The program's own refills of the lists
    // therefore never reach these slots, and the change slots see only real selections.
    connect(CheckCombo, &QComboBox::activated, this, &TEmergencyForm::CheckComboChange);
    connect(AddBtn, &QPushButton::clicked, this, &TEmergencyForm::AddBtnclick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TEmergencyForm::RemoveBtnclick);
    // editingFinished comes on Enter or on losing focus, not on setText. ShowCheck can therefore
    // fill the fields without writing back into the check.
    connect(NameEdit, &QLineEdit::editingFinished, this, &TEmergencyForm::NameEdited);
    connect(PresetCombo, &QComboBox::activated, this, &TEmergencyForm::PresetComboChange);
    connect(LimitsBtn, &QPushButton::clicked, this, &TEmergencyForm::LimitsBtnclick);
    for (QLineEdit* edit : {LengthEdit, WidthEdit, SpacingEdit, NormalEdit})
        connect(edit, &QLineEdit::editingFinished, this, &TEmergencyForm::SizeEdited);
    // A toggle writes at once. ShowCheck blocks this signal when it sets the box.
    connect(BandBox, &QCheckBox::toggled, this, &TEmergencyForm::SizeEdited);
    connect(PlanBtn, &QPushButton::clicked, this, &TEmergencyForm::PlanBtnclick);
    connect(MeasureBtn, &QPushButton::clicked, this, &TEmergencyForm::MeasureBtnclick);
    connect(SkipBtn, &QPushButton::clicked, this, &TEmergencyForm::SkipBtnclick);
    connect(Grid, &TSurveyGrid::CellClicked, this, &TEmergencyForm::GridCellClick);
    connect(RequiredEdit, &QLineEdit::editingFinished, this, &TEmergencyForm::RequiredEdited);
    connect(RatedCombo, &QComboBox::activated, this, &TEmergencyForm::RatedComboChange);
    connect(RatedEdit, &QLineEdit::editingFinished, this, &TEmergencyForm::RatedEdited);
    connect(IntervalCombo, &QComboBox::activated, this, &TEmergencyForm::IntervalComboChange);
    connect(StartBtn, &QPushButton::clicked, this, &TEmergencyForm::StartBtnclick);
    connect(MarkBtn, &QPushButton::clicked, this, &TEmergencyForm::MarkBtnclick);
    connect(StopBtn, &QPushButton::clicked, this, &TEmergencyForm::StopBtnclick);
    connect(RecordBtn, &QPushButton::clicked, this, &TEmergencyForm::RecordBtnclick);
    connect(OpenBtn, &QPushButton::clicked, this, &TEmergencyForm::OpenBtnclick);
    connect(SaveBtn, &QPushButton::clicked, this, &TEmergencyForm::SaveBtnclick);
    connect(CsvBtn, &QPushButton::clicked, this, &TEmergencyForm::CsvBtnclick);
    connect(PdfBtn, &QPushButton::clicked, this, &TEmergencyForm::PdfBtnclick);
    // Closing goes through closeEvent, so the questions about a run and unsaved values still come.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

// ---------------------------------------------------------------------------------------
// Showing the checks.

void TEmergencyForm::Changed()
{
    // Redraws everything after a structural change: the list, the presets and limits text, the
    // page for the current check, and finally the journal, which receives the document.
    ShowChecks();
    ShowPresets();
    ShowCheck();
    Follow();
}

void TEmergencyForm::Follow()
{
    // Before SetJournal, or with a null journal, nothing is followed.
    if (FJournal) FJournal->Follow(FDoc);
}

namespace {

// A check's verdict in a word, from the domain's figures.
QString VerdictWord(const tEmergencyCheck& c, int64_t nowMs)
{
    // A grid check with no points gives no word. A partly measured one gives the part count, e.g.
    // 7 of 12, instead of a verdict. Timed checks are judged by EmergencyCheckMet at nowMs.
    if (IsGridCheck(c.Kind)) {
        const tEmergencyFigures f = EmergencyFigures(c);
        if (f.Total == 0) return QString();
        if (f.Measured < f.Total) return PartText(f.Measured, f.Total);
        return MetText(f.AllMet());
    }
    return MetText(EmergencyCheckMet(c, nowMs));
}

} // namespace

void TEmergencyForm::ShowChecks()
{
    // Signals are blocked so that clearing and refilling reach no slot.
    const QSignalBlocker b1(CheckCombo), b2(KindCombo);
    CheckCombo->clear();
    const int64_t now = NowMs();
    for (size_t i = 0; i < FDoc.Checks.size(); ++i) {
        const tEmergencyCheck& c = FDoc.Checks[i];
        // Items are numbered from 1 and show the kind, then the trimmed name if there is one, then
        // the verdict word in brackets if there is one.
        QString text = QStringLiteral("%1: %2").arg(i + 1).arg(EmergencyKindText(c.Kind));
        if (!c.Name.trimmed().isEmpty()) text += QStringLiteral(" – ") + c.Name.trimmed();
        const QString verdict = VerdictWord(c, now);
        if (!verdict.isEmpty()) text += QStringLiteral(" (%1)").arg(verdict);
        CheckCombo->addItem(text);
    }
    // An FCurrent of -1 leaves the list with no selection.
    CheckCombo->setCurrentIndex(FCurrent);
    CheckCombo->setAccessibleName(Msg("emergCheckListMsg", QStringLiteral("Prüfung")));
    // The kind chosen for the next check survives the refill. Before the first fill currentIndex
    // is -1, so the list starts at the first kind.
    const int kind = std::max(0, KindCombo->currentIndex());
    KindCombo->clear();
    for (int k = 0; k < kEmergencyKinds; ++k)
        KindCombo->addItem(EmergencyKindText(tEmergencyKind(k)));
    KindCombo->setCurrentIndex(kind);
    KindCombo->setAccessibleName(Msg("emergKindListMsg", QStringLiteral("Art der neuen Prüfung")));
}

void TEmergencyForm::ShowPresets()
{
    const QSignalBlocker b(PresetCombo);
    PresetCombo->clear();
    // With no check selected, the limits for the next new check are shown and matched.
    const tEmergencyLimits& shown = Check() ? Check()->Limits : FNewLimits;
    int chosen = -1;
    for (size_t i = 0; i < FPresets.size(); ++i) {
        PresetCombo->addItem(EmergencyPresetText(FPresets[i]));
        // A match needs full equality, name included. If several presets are equal, the last of
        // them is selected.
        if (FPresets[i] == shown) chosen = int(i);
    }
    // Limits changed for this check alone: their own item, named as they are.
    if (chosen < 0) {
        PresetCombo->addItem(
            Msg("emergLimitsOwnMsg", QStringLiteral("%1 (geändert)")).arg(shown.Name));
        chosen = PresetCombo->count() - 1;
    }
    PresetCombo->setCurrentIndex(chosen);
    PresetCombo->setAccessibleName(Msg("emergPresetListMsg", QStringLiteral("Grenzwerte")));
    // Limits cannot be changed while any run is going, for the running check or for any other.
    PresetCombo->setEnabled(!Running());
    const tEmergencyLimits& l = shown;
    // With no check selected, the limits text is written as for a route.
    const tEmergencyKind kind = Check() ? Check()->Kind : tEmergencyKind::Route;
    QString text;
    switch (kind) {
    case tEmergencyKind::Route:
        text = Msg("emergLimitsRouteMsg",
                   QString::fromUtf8("Mittellinie Emin mind. %1, Emax / Emin höchstens %2; "
                                     "Mittelband mind. %3 × Emin"))
                   .arg(Lux(l.RouteMinLux), Fixed(l.RouteMaxRatio, 0), Fixed(l.RouteBandShare, 2));
        break;
    case tEmergencyKind::OpenArea:
        text = Msg("emergLimitsOpenMsg",
                   QString::fromUtf8(
                       "Emin mind. %1, Emax / Emin höchstens %2, Randstreifen %3 m frei"))
                   .arg(Lux(l.OpenMinLux), Fixed(l.OpenMaxRatio, 0), Fixed(l.OpenBorderM, 2));
        break;
    case tEmergencyKind::HighRisk:
        text = Msg("emergLimitsHighMsg",
                   QString::fromUtf8("Emin mind. %1 % der Allgemeinbeleuchtung, mindestens %2; "
                                     "Emax / Emin höchstens %3"))
                   .arg(Fixed(l.HighRiskShare * 100, 0), Lux(l.HighRiskMinLux),
                        Fixed(l.HighRiskMaxRatio, 0));
        break;
    case tEmergencyKind::SwitchOver:
        text = Msg("emergLimitsSwitchMsg",
                   QString::fromUtf8("50 % nach höchstens %1, 100 % nach höchstens %2"))
                   .arg(Seconds(l.HalfWithinS), Seconds(l.FullWithinS));
        break;
    case tEmergencyKind::Duration:
        // Whole hours are shown without decimals and others with two. For example, 3 gives "3" and
        // 1.5 gives "1.50", with the shown point.
        text = Msg("emergLimitsDurationMsg", QStringLiteral("Bemessungsbetriebsdauer %1 h"))
                   .arg(Fixed(l.RatedHours, l.RatedHours == std::floor(l.RatedHours) ? 0 : 2));
        break;
    }
    LimitsLabel->setText(QStringLiteral("%1: %2").arg(l.Name, text));
    LimitsLabel->setAccessibleName(LimitsLabel->text());
}

void TEmergencyForm::ShowCheck()
{
    const tEmergencyCheck* c = Check();
    // With no check selected, the grid page is shown with an empty grid.
    const bool grid = !c || IsGridCheck(c->Kind);
    Pages->setCurrentIndex(grid ? kGridPage : kTimedPage);
    {
        // Only BandBox needs blocking. The line edits emit editingFinished only on user input, so
        // setting their text writes nothing back into the check.
        const QSignalBlocker b(BandBox);
        NameEdit->setText(c ? c->Name : QString());
        // Sizes of 0 or less are shown as empty fields rather than as "0". A check with no normal
        // illuminance also leaves its field empty.
        LengthEdit->setText(c && c->LengthM > 0 ? SurveyFieldText(c->LengthM) : QString());
        WidthEdit->setText(c && c->WidthM > 0 ? SurveyFieldText(c->WidthM) : QString());
        SpacingEdit->setText(c ? SurveyFieldText(c->SpacingM) : QString());
        BandBox->setChecked(c && c->BandPairs);
        NormalEdit->setText(c && c->NormalLux ? SurveyFieldText(*c->NormalLux) : QString());
        RequiredEdit->setText(c ? SurveyFieldText(c->RequiredLux) : QString());
    }
    // Marks left over from an earlier check are cleared. RatedEdit is included, although ShowTimed
    // may leave its text as it is.
    for (QLineEdit* edit :
         {LengthEdit, WidthEdit, SpacingEdit, NormalEdit, RequiredEdit, RatedEdit})
        MarkSurveyField(edit, false);
    // Spacing and band pairs belong to routes only, and normal illuminance to high-risk areas
    // only. Length and width stay visible for every grid kind.
    const bool route = c && c->Kind == tEmergencyKind::Route;
    const bool highRisk = c && c->Kind == tEmergencyKind::HighRisk;
    SpacingLabel->setVisible(route);
    SpacingEdit->setVisible(route);
    BandBox->setVisible(route);
    NormalLabel->setVisible(highRisk);
    NormalEdit->setVisible(highRisk);
    // FView is rebuilt from the points on each show. It is a member rather than a local because
    // Grid is handed its address together with the points'.
    if (c && GridLaid(*c)) {
        FView = SurveyView(c->Points);
        Grid->Show(&c->Points, &FView);
    } else {
        Grid->Show(nullptr, nullptr);
    }
    ShowTimed();
    ShowResults();
    ShowButtons();
}

void TEmergencyForm::ShowButtons()
{
    const tEmergencyCheck* c = Check();
    const bool running = Running();
    // runHere means a run is going and it belongs to the selected check. Other checks stay
    // editable during a run.
    const bool runHere = running && FRunCheck == FCurrent;
    const bool grid = c && IsGridCheck(c->Kind);
    for (QWidget* w : {static_cast<QWidget*>(LengthEdit), static_cast<QWidget*>(WidthEdit),
                       static_cast<QWidget*>(SpacingEdit), static_cast<QWidget*>(BandBox),
                       static_cast<QWidget*>(NormalEdit), static_cast<QWidget*>(PlanBtn)})
        w->setEnabled(grid);
    // A duration run leaves the meter free between its readings: the routes can be measured
    // in emergency mode meanwhile. A switch-over keeps it busy.
    MeasureBtn->setEnabled(grid && GridLaid(*c) && FRun != tRun::SwitchOver);
    SkipBtn->setEnabled(grid && GridLaid(*c));
    RemoveBtn->setEnabled(c && !runHere);
    NameEdit->setEnabled(c);
    LimitsBtn->setEnabled(!running);
    // Only one run can go at a time, and it can be for a timed check only.
    StartBtn->setEnabled(c && !IsGridCheck(c->Kind) && !running);
    StopBtn->setEnabled(runHere);
    // The mark is taken once per run. Once MarkMs is set, the button stays off until the next
    // Start clears it.
    MarkBtn->setEnabled(runHere && FRun == tRun::SwitchOver && !c->MarkMs);
    RequiredEdit->setEnabled(c && !runHere);
    RatedCombo->setEnabled(!runHere);
    // RatedEdit is editable only while the third item, the user's own duration, is selected.
    RatedEdit->setEnabled(!runHere && RatedCombo->currentIndex() == 2);
    IntervalCombo->setEnabled(!runHere);
    // Opening would replace FDoc under a running run, so it waits until the run has ended.
    OpenBtn->setEnabled(!running);
}

// The timed page: what the kind shows, the rate or the run's progress.
void TEmergencyForm::ShowTimed()
{
    const tEmergencyCheck* c = Check();
    const bool duration = c && c->Kind == tEmergencyKind::Duration;
    const bool switchOver = c && c->Kind == tEmergencyKind::SwitchOver;
    for (QWidget* w : {static_cast<QWidget*>(RatedCombo), static_cast<QWidget*>(RatedEdit),
                       static_cast<QWidget*>(IntervalCombo), static_cast<QWidget*>(Progress),
                       static_cast<QWidget*>(RemainingLabel)})
        w->setVisible(duration);
    // The labels are found by their object names. These names must match the ones CreateControls
    // gives, or findChild returns null.
    for (const char* name : {"RatedComboLabel", "RatedEditLabel", "IntervalComboLabel"})
        findChild<QLabel*>(QLatin1String(name))->setVisible(duration);
    MarkBtn->setVisible(switchOver);
    Curve->setVisible(switchOver);
    // Other kinds pass null, so the curve holds no pointer to a check it does not show.
    Curve->Show(switchOver ? c : nullptr);
    // Grid checks and an empty selection stop here. Everything below reads c and needs a timed
    // check.
    if (!c || IsGridCheck(c->Kind)) return;
    {
        const QSignalBlocker b1(RatedCombo), b2(IntervalCombo);
        RatedCombo->clear();
        RatedCombo->addItems({QStringLiteral("1 h"), QStringLiteral("3 h"),
                              Msg("emergRatedOwnMsg", QStringLiteral("eigene"))});
        const double hours = c->Limits.RatedHours;
        // Exactly 1 or 3 hours select the fixed items. Any other duration, e.g. 8, selects the
        // user's own item.
        RatedCombo->setCurrentIndex(hours == 1 ? 0 : hours == 3 ? 1 : 2);
        RatedCombo->setAccessibleName(
            Msg("emergRatedListMsg", QStringLiteral("Bemessungsbetriebsdauer")));
        // The field is left alone while the user types in it, so the once-a-second refresh from
        // DurationTick does not overwrite the entry.
        if (!RatedEdit->hasFocus()) RatedEdit->setText(SurveyFieldText(hours));
        IntervalCombo->clear();
        // The second interval is selected when the check's interval is not in the list, e.g. the 0
        // of a switch-over.
        int chosen = 1;
        for (int i = 0; i < int(std::size(kIntervals)); ++i) {
            // Intervals under a minute are shown in seconds, longer ones in whole minutes. For
            // example, 30000 gives "30 s" and 300000 gives "5 min".
            IntervalCombo->addItem(kIntervals[i] < 60000
                                       ? QStringLiteral("%1 s").arg(kIntervals[i] / 1000)
                                       : QStringLiteral("%1 min").arg(kIntervals[i] / 60000));
            if (kIntervals[i] == c->IntervalMs) chosen = i;
        }
        IntervalCombo->setCurrentIndex(chosen);
        IntervalCombo->setAccessibleName(
            Msg("emergIntervalListMsg", QStringLiteral("Messintervall")));
    }
    const tModelTraits* model = FSession.Model();
    if (switchOver) {
        const tSwitchOverResult r = SwitchOver(*c);
        // Once readings exist, the measured spacing is shown. Before that, an estimate from the
        // meter model is shown, and without a model the rate is said to be unknown.
        RateLabel->setText(
            r.ResolutionMs > 0
                ? Msg("emergResolutionMsg",
                      QString::fromUtf8("Zeitauflösung der Kurve: %1 ms (Abstand der Messwerte)"))
                      .arg(r.ResolutionMs)
            : model
                ? Msg("emergRateMsg",
                      QString::fromUtf8("Schnellste Messfolge des %1: etwa alle %2 ms (aus seiner "
                                        "Wartezeit von %3 ms und der Übertragung bei 9600 Baud "
                                        "errechnet)"))
                      .arg(QString::fromLatin1(model->Name))
                      .arg(FastestReadingMs(*model))
                      .arg(model->MeasureWaitMs)
                : Msg("emergRateNoneMsg",
                      QString::fromUtf8("Kein Messgerät erkannt: die Messfolge ist unbekannt.")));
    } else {
        RateLabel->setText(
            Msg("emergDurationHintMsg",
                QString::fromUtf8("Messung in festen Abständen über die "
                                  "Bemessungsbetriebsdauer; jeder Messwert wird sofort "
                                  "gesichert.")));
    }
    RateLabel->setAccessibleName(RateLabel->text());
    if (duration) {
        // Before the first reading the run is judged at its start. Progress then shows 0 and the
        // remaining time is the full rated time.
        const tDurationResult r = Duration(*c, c->Series.empty() ? c->StartMs : NowMs());
        const bool begun = !c->Series.empty();
        Progress->setValue(begun ? int(std::lround(r.Progress * 1000)) : 0);
        Progress->setFormat(QStringLiteral("%1 %").arg(Fixed(begun ? r.Progress * 100 : 0, 1)));
        Progress->setAccessibleName(Msg("emergProgressMsg", QStringLiteral("Fortschritt")));
        RemainingLabel->setText(
            Msg("emergRemainingMsg", QStringLiteral("Gelaufen %1 von %2, verbleibend %3"))
                .arg(Clock(begun ? r.ElapsedMs : 0), Clock(r.RatedMs),
                     Clock(begun ? r.RemainingMs : r.RatedMs)));
        RemainingLabel->setAccessibleName(RemainingLabel->text());
    }
    // The last readings, newest first.
    QStringList last;
    // Times count from the mark once one is set, otherwise from the start. A reading 12.0 s after
    // the start shows as 4.0 s after a mark set at 8 s, and readings before the mark show negative
    // times.
    const int64_t origin = c->MarkMs ? *c->MarkMs : c->StartMs;
    for (auto it = c->Series.rbegin(); it != c->Series.rend() && last.size() < 5; ++it)
        last << QStringLiteral("%1 s: %2")
                    .arg(Fixed((it->StampMs - origin) / 1000.0, 1),
                         it->Overload ? QStringLiteral("OVL") : Lux(InLux(it->Value, it->Unit)));
    LastLabel->setText(last.isEmpty() ? QString()
                                      : Msg("emergLastMsg", QStringLiteral("Letzte Messwerte: %1"))
                                            .arg(last.join(QStringLiteral("; "))));
    LastLabel->setAccessibleName(LastLabel->text());
}

void TEmergencyForm::ShowResults()
{
    const tEmergencyCheck* c = Check();
    std::vector<tRow> rows;
    // With no check selected the table is emptied.
    if (!c) {
        ResultsLabel->setText(QString());
        ResultsLabel->setAccessibleName(QString());
        return;
    }
    const QString none = QStringLiteral("–");
    const auto lux = [&none](const std::optional<double>& v) { return v ? Lux(*v) : none; };
    if (IsGridCheck(c->Kind)) {
        const tEmergencyFigures f = EmergencyFigures(*c);
        const bool route = c->Kind == tEmergencyKind::Route;
        const bool missing = f.Measured < f.Total;
        // The points row is a plain row: it has no verdict and stays black.
        rows.push_back({Msg("surveyColPointsMsg", QStringLiteral("Punkte")),
                        f.Total > 0 ? PartText(f.Measured, f.Total) : none, std::nullopt});
        rows.push_back({route ? Msg("emergEminRouteMsg", QStringLiteral("Emin (Mittellinie)"))
                              : Msg("surveyMinMsg", QStringLiteral("Minimum Emin")),
                        lux(f.Emin), std::nullopt});
        rows.push_back({route ? Msg("emergEmaxRouteMsg", QStringLiteral("Emax (Mittellinie)"))
                              : Msg("surveyMaxMsg", QStringLiteral("Maximum Emax")),
                        lux(f.Emax), std::nullopt});
        rows.push_back(
            {QStringLiteral("Emax / Emin"), f.Ratio ? Fixed(*f.Ratio, 1) : none, std::nullopt});
        // While points are missing the requirements' rows say how many, and judge nothing.
        const auto verdict = [&](const std::optional<bool>& met) {
            return missing ? PartText(f.Measured, f.Total) : MetText(met);
        };
        // Without a required minimum the row asks for the normal illuminance instead of naming a
        // value, and its verdict is whatever MinMet holds.
        rows.push_back({f.RequiredMin
                            ? Msg("emergReqMinMsg", QString::fromUtf8("Emin mind. %1"))
                                  .arg(Lux(*f.RequiredMin))
                            : Msg("emergReqNormalMsg",
                                  QStringLiteral("Emin: Allgemeinbeleuchtung Em eingeben")),
                        verdict(f.MinMet), f.MinMet, true});
        rows.push_back({Msg("emergReqRatioMsg", QString::fromUtf8("Emax / Emin höchstens %1"))
                            .arg(Fixed(f.AllowedRatio, 0)),
                        verdict(f.RatioMet), f.RatioMet, true});
        if (f.HasBand) {
            rows.push_back({Msg("emergBandMinMsg", QStringLiteral("Mittelband, kleinster Wert")),
                            lux(f.BandMin), std::nullopt});
            rows.push_back({Msg("emergReqBandMsg", QString::fromUtf8("Mittelband mind. %1"))
                                .arg(lux(f.BandRequired)),
                            verdict(f.BandMet), f.BandMet, true});
        }
        // The overall row is coloured only once every point is measured. Before that it shows the
        // part count in black.
        rows.push_back({Msg("emergVerdictMsg", QStringLiteral("Ergebnis")), verdict(f.AllMet()),
                        missing ? std::optional<bool>() : f.AllMet(), true});
    } else if (c->Kind == tEmergencyKind::SwitchOver) {
        const tSwitchOverResult r = SwitchOver(*c);
        rows.push_back({Msg("emergReadingsMsg", QStringLiteral("Messwerte")),
                        QString::number(c->Series.size()), std::nullopt});
        rows.push_back({Msg("emergMarkMsg", QStringLiteral("Netz aus markiert")),
                        c->MarkMs ? QDateTime::fromMSecsSinceEpoch(*c->MarkMs)
                                        .toString(QStringLiteral("HH:mm:ss.zzz"))
                                        .replace(u'.', ShownDecimalPoint())
                                  : Msg("emergNoMarkMsg", QStringLiteral("noch nicht")),
                        std::nullopt});
        // The row names the half value, e.g. 0.50 lx when 1 lx is required.
        rows.push_back({Msg("emergHalfMsg", QString::fromUtf8("50 % (%1) erreicht nach"))
                            .arg(Lux(0.5 * c->RequiredLux)),
                        r.HalfS ? Seconds(*r.HalfS) : none, std::nullopt});
        rows.push_back({Msg("emergReqHalfMsg", QString::fromUtf8("50 % nach höchstens %1"))
                            .arg(Seconds(c->Limits.HalfWithinS)),
                        MetText(r.HalfMet), r.HalfMet, true});
        rows.push_back({Msg("emergFullMsg", QString::fromUtf8("100 % (%1) erreicht nach"))
                            .arg(Lux(c->RequiredLux)),
                        r.FullS ? Seconds(*r.FullS) : none, std::nullopt});
        rows.push_back({Msg("emergReqFullMsg", QString::fromUtf8("100 % nach höchstens %1"))
                            .arg(Seconds(c->Limits.FullWithinS)),
                        MetText(r.FullMet), r.FullMet, true});
        rows.push_back({Msg("emergResolutionRowMsg", QStringLiteral("Zeitauflösung")),
                        r.ResolutionMs > 0 ? QStringLiteral("%1 ms").arg(r.ResolutionMs) : none,
                        std::nullopt});
    } else {
        // Before the first reading the run is judged at its start time, the same way ShowTimed
        // judges it.
        const tDurationResult r = Duration(*c, c->Series.empty() ? c->StartMs : NowMs());
        rows.push_back({Msg("emergReadingsMsg", QStringLiteral("Messwerte")),
                        QString::number(c->Series.size()), std::nullopt});
        rows.push_back(
            {Msg("emergLowestMsg", QStringLiteral("Kleinster Wert")), lux(r.Lowest), std::nullopt});
        rows.push_back(
            {Msg("emergLastMinuteMsg", QStringLiteral("Kleinster Wert der letzten Minute")),
             lux(r.LastMinuteLowest), std::nullopt});
        rows.push_back({Msg("emergReqDurationMsg", QString::fromUtf8("Nach %1 h noch mind. %2"))
                            .arg(Fixed(c->Limits.RatedHours, 2), Lux(c->RequiredLux)),
                        MetText(r.Met), r.Met, true});
    }
    QString html = QStringLiteral("<table cellspacing=\"2\">");
    QStringList spoken;
    for (const tRow& row : rows) {
        // Met rows are green, unmet rows red. Open verdicts and plain rows stay black.
        const QString colour = !row.Verdict || !row.Met ? QStringLiteral("black")
                               : *row.Met               ? QStringLiteral("#007000")
                                                        : QStringLiteral("#c00000");
        // Captions and values are HTML-escaped because the label shows rich text, so a value
        // holding "<" stays literal.
        html += QStringLiteral("<tr><td style=\"padding-right:12px\">%1</td>"
                               "<td style=\"color:%2\"><b>%3</b></td></tr>")
                    .arg(row.Caption.toHtmlEscaped(), colour, row.Value.toHtmlEscaped());
        // Screen readers get the same rows as plain "caption: value" text.
        spoken << QStringLiteral("%1: %2").arg(row.Caption, row.Value);
    }
    ResultsLabel->setText(html + QStringLiteral("</table>"));
    ResultsLabel->setAccessibleName(spoken.join(QStringLiteral("; ")));
}

void TEmergencyForm::SetStatus(std::function<QString()> text)
{
    // The function is kept rather than its text, so Retranslate can run it again and the status
    // follows a language change.
    FStatus = std::move(text);
    StatusLine->setText(FStatus());
    StatusLine->setAccessibleName(StatusLine->text());
}

QString TEmergencyForm::StatusText() const
{
    return StatusLine->text();
}

void TEmergencyForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Several LanguageChange events in one pass collapse into a single queued Retranslate. The
    // flag is set on the first event and cleared when Retranslate runs.
    if (event->type() == QEvent::LanguageChange && !std::exchange(FRetranslating, true))
        QTimer::singleShot(0, this, &TEmergencyForm::Retranslate);
}

void TEmergencyForm::Retranslate()
{
    FRetranslating = false;
    TranslateForm(1, FormsLanguageFile(), this);
    Changed();
    // The stored text function runs again in the new language.
    if (FStatus) SetStatus(FStatus);
}

// ---------------------------------------------------------------------------------------
// The list of checks.

void TEmergencyForm::AddBtnclick()
{
    tEmergencyCheck c;
    // The clamp makes an unset kind list (index -1) add the first kind.
    c.Kind = tEmergencyKind(std::clamp(KindCombo->currentIndex(), 0, kEmergencyKinds - 1));
    c.Limits = FNewLimits;
    // Duration checks start with the second interval. Other kinds get 0, which a run reads as "as
    // fast as the meter answers".
    c.IntervalMs = c.Kind == tEmergencyKind::Duration ? kIntervals[1] : 0;
    // The required illuminance of a timed check starts at the route minimum of the limits.
    c.RequiredLux = c.Limits.RouteMinLux;
    FDoc.Checks.push_back(c);
    // The new check becomes the selected one.
    FCurrent = int(FDoc.Checks.size()) - 1;
    Changed();
    if (IsGridCheck(c.Kind))
        SetStatus([] {
            return Msg("emergPlanFirstMsg",
                       QString::fromUtf8("Länge und Breite eingeben, dann „Raster anlegen“."));
        });
    else
        SetStatus([] { return QString(); });
    (IsGridCheck(c.Kind) ? static_cast<QWidget*>(LengthEdit) : RequiredEdit)->setFocus();
}

void TEmergencyForm::RemoveBtnclick()
{
    const tEmergencyCheck* c = Check();
    // The running check cannot be removed. Other checks can be removed during a run.
    if (!c || (Running() && FRunCheck == FCurrent)) return;
    if (HasValues(*c) &&
        YesNoCancelBox(Msg("emergRemoveAskMsg",
                           QString::fromUtf8("Die Prüfung „%1“ mit ihren Messwerten entfernen?"))
                           .arg(CheckCombo->currentText())) != mrYes)
        return;
    FDoc.Checks.erase(FDoc.Checks.begin() + FCurrent);
    // FLayout counts changes of layout. A grid reading asked for before this no longer matches,
    // and MeasureBtnclick's callback drops it.
    ++FLayout;
    // When an earlier check goes, the running check's index moves down. If check 1 is removed
    // while check 3 runs, FRunCheck becomes 2 and still means the same check.
    if (Running() && FRunCheck > FCurrent) --FRunCheck;
    // The next check moves into the place. When the last check was removed, the new last one is
    // selected, and an empty list gives -1.
    FCurrent = std::min(FCurrent, int(FDoc.Checks.size()) - 1);
    FUnsaved = FUnsaved || HasValues(FDoc);
    if (!HasValues(FDoc)) FUnsaved = false;
    Changed();
}

void TEmergencyForm::CheckComboChange(int index)
{
    // Selecting the same check again does nothing. The list itself is unchanged, so it is not
    // refilled.
    if (index == FCurrent || index < 0 || index >= int(FDoc.Checks.size())) return;
    FCurrent = index;
    ShowPresets();
    ShowCheck();
}

void TEmergencyForm::NameEdited()
{
    tEmergencyCheck* c = Check();
    // editingFinished also fires on losing focus without an edit, so an unchanged name returns
    // here.
    if (!c || c->Name == NameEdit->text()) return;
    c->Name = NameEdit->text();
    // Naming a check that holds no values does not count as unsaved work.
    if (HasValues(*c)) FUnsaved = true;
    ShowChecks();
    Follow();
}

// ---------------------------------------------------------------------------------------
// Limits.

void TEmergencyForm::ReadPresets()
{
    FUserPresets.clear();
    QFile file(EmergencyLimitsFile());
    // A missing or unreadable file leaves only what MergedEmergencyPresets makes of an empty user
    // list.
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        QStringList bad;
        // At most 1 MiB is read. Lines that cannot be read are reported in the status and skipped,
        // and the rest are used.
        FUserPresets = ReadEmergencyPresets(file.read(1024 * 1024), &bad);
        if (!bad.isEmpty())
            SetStatus([path = file.fileName(), lines = bad.join(QStringLiteral(", "))] {
                return Msg("emergPresetBadMsg",
                           QString::fromUtf8("Grenzwertdatei %1: Zeile %2 nicht lesbar und "
                                             "übergangen."))
                    .arg(path, lines);
            });
    }
    // FPresets is the list that PresetComboChange and ShowPresets index into.
    FPresets = MergedEmergencyPresets(FUserPresets);
}

void TEmergencyForm::PresetComboChange(int item)
{
    // The "(changed)" item lies past the end of FPresets, so choosing it is ignored here. Nothing
    // changes during a run.
    if (item < 0 || item >= int(FPresets.size()) || Running()) return;
    // Both the selected check and the next new check take the chosen preset.
    FNewLimits = FPresets[size_t(item)];
    if (tEmergencyCheck* c = Check()) {
        c->Limits = FNewLimits;
        if (HasValues(*c)) FUnsaved = true;
    }
    Changed();
}

void TEmergencyForm::LimitsBtnclick()
{
    if (Running()) return;
    // The dialog starts from the selected check's limits, or from those for the next new check
    // when none is selected.
    const std::optional<tEmergencyLimitsChoice> choice =
        EditEmergencyLimits(Check() ? Check()->Limits : FNewLimits, this);
    if (!choice) return;
    FNewLimits = choice->Limits;
    if (tEmergencyCheck* c = Check()) {
        c->Limits = choice->Limits;
        if (HasValues(*c)) FUnsaved = true;
    }
    // The set is kept under its name: a user preset with the same name is replaced, otherwise one
    // is added. The whole user list is then written to the file.
    if (choice->Keep) {
        std::vector<tEmergencyLimits> own = FUserPresets;
        const auto same = std::find_if(own.begin(), own.end(), [&](const tEmergencyLimits& l) {
            return l.Name == choice->Limits.Name;
        });
        if (same != own.end())
            *same = choice->Limits;
        else
            own.push_back(choice->Limits);
        const QString path = EmergencyLimitsFile();
        // The presets file's folder may not exist yet, so it is created first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (SaveFileOrReport(path, WriteEmergencyPresets(own), [] {
                return Msg("emergPresetSaveErrMsg",
                           QStringLiteral("Die Grenzwerte konnten nicht gespeichert werden"));
            }))
            ReadPresets();
    }
    Changed();
}

// ---------------------------------------------------------------------------------------
// Grid checks.

void TEmergencyForm::SizeEdited()
{
    tEmergencyCheck* c = Check();
    if (!c || !IsGridCheck(c->Kind)) return;
    // A value must parse and lie above 0 and at most 1000. An empty field is not marked, and an
    // empty or refused field leaves the stored value. Typing 0, for example, marks the field and
    // keeps the old length.
    const auto positive = [](QLineEdit* edit, double& value) {
        const std::optional<double> v = SurveyFieldNumber(edit);
        const bool ok = v && *v > 0 && *v <= 1000;
        MarkSurveyField(edit, !ok && !edit->text().trimmed().isEmpty());
        if (ok) value = *v;
    };
    positive(LengthEdit, c->LengthM);
    positive(WidthEdit, c->WidthM);
    positive(SpacingEdit, c->SpacingM);
    c->BandPairs = BandBox->isChecked();
    // A copy of the normal illuminance from before the edit, used to see whether the high-risk
    // verdict has to be redrawn.
    const std::optional<std::optional<double>> was = c->NormalLux;
    if (NormalEdit->text().trimmed().isEmpty()) {
        c->NormalLux.reset();
        MarkSurveyField(NormalEdit, false);
    } else {
        double normal = 0;
        positive(NormalEdit, normal);
        // A refused entry leaves normal at 0, so NormalLux keeps its old value.
        if (normal > 0) c->NormalLux = normal;
    }
    // The requirement of a high-risk area follows its normal illuminance at once.
    if (*was != c->NormalLux) {
        if (c->Points.AnyValue()) FUnsaved = true;
        ShowChecks();
        ShowResults();
    }
    // Other size changes only reach the journal here. They show in the grid once PlanBtnclick lays
    // it anew.
    Follow();
}

void TEmergencyForm::PlanBtnclick()
{
    // The fields are taken in first, so pressing the button right after typing uses the typed
    // sizes.
    SizeEdited();
    tEmergencyCheck* c = Check();
    // A duration run leaves the grids alone: they may be laid meanwhile.
    if (!c || !IsGridCheck(c->Kind) || (Running() && FRunCheck == FCurrent)) return;
    if (c->Points.AnyValue() &&
        YesNoCancelBox(Msg("surveyRelayAskMsg",
                           QString::fromUtf8("Das Raster neu anlegen? Die %1 gemessenen Punkte "
                                             "werden verworfen."))
                           .arg(c->Points.MeasuredCount())) != mrYes)
        return;
    // Planning works on a copy, so a failed plan leaves the check and its points untouched.
    tEmergencyCheck planned = *c;
    if (!PlanEmergencyGrid(planned)) {
        SetStatus([] {
            return Msg(
                "emergPlanNoneMsg",
                QString::fromUtf8("Mit diesen Maßen entsteht kein Raster: Länge und Breite in "
                                  "m eingeben (ein Antipanikbereich größer als sein "
                                  "Randstreifen)."));
        });
        return;
    }
    *c = planned;
    // Pending readings for the old grid are dropped, since the callback compares FLayout.
    ++FLayout;
    // Laying a grid anew leaves FUnsaved set only while some check still holds values.
    FUnsaved = FUnsaved && HasValues(FDoc);
    Changed();
    SetStatus([n = planned.Points.CellCount()] {
        return Msg("emergPlannedMsg", QStringLiteral("%1 Messpunkte angelegt.")).arg(n);
    });
    Grid->setFocus();
}

bool TEmergencyForm::MeterRefused()
{
    // A busy meter is reported before a missing one.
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

void TEmergencyForm::MeasureBtnclick()
{
    const tEmergencyCheck* c = Check();
    if (!c || !GridLaid(*c)) return;
    // A negative current cell means every point has been measured.
    const int cell = c->Points.Current();
    if (cell < 0) {
        SetStatus([] {
            return Msg(
                "surveyNoCurrentMsg",
                QStringLiteral("Alle Punkte gemessen – zum Wiederholen eine Zelle anklicken."));
        });
        return;
    }
    // During a switch-over the meter belongs to the run.
    if (FRun == tRun::SwitchOver || MeterRefused()) return;
    // A window closed while the meter answered gets nothing; the reading goes to the check
    // and point that were current when asked.
    // A point whose grid was laid anew, or whose check went, meanwhile gets nothing either.
    if (!FSession.MeasureFor(
            this, [this, check = FCurrent, cell, layout = FLayout](float result, uint8_t unit) {
                if (isVisible() && layout == FLayout) TakePoint(check, cell, result, unit);
            }))
        MeterRefused();
}

void TEmergencyForm::TakePoint(int check, int cell, float result, uint8_t unit)
{
    // check and cell were captured when the reading was asked for, and the checks may have changed
    // since.
    if (check >= int(FDoc.Checks.size()) || !IsGridCheck(FDoc.Checks[size_t(check)].Kind)) return;
    tSurvey& points = FDoc.Checks[size_t(check)].Points;
    if (cell >= points.CellCount()) return;
    const float factor = FSession.Factor();
    const tReadingOutcome reading =
        ApplyReadingRule(result, unit, factor, FSession.Device(), tReadingMode::Single);
    const QString at = SurveyCellName(points, cell);
    // Place and PlaceOverload take no cell, so the cell that was asked for becomes current first.
    // The value lands there even if the user clicked another cell meanwhile.
    points.SetCurrent(cell);
    if (!reading.Listed) {
        // An overload is recorded in the cell. Any other failure leaves the cell as it was.
        if (reading.State == tReadingState::Overload) {
            points.PlaceOverload(unit, NowMs());
            SetStatus([at] {
                return Msg("surveyOverloadMsg",
                           QString::fromUtf8("%1: Überlauf (OVL) – Messbereich ändern und den "
                                             "Punkt noch einmal messen."))
                    .arg(at);
            });
            Changed();
        } else {
            SetStatus([at] {
                return Msg("surveyFailedMsg",
                           QString::fromUtf8("%1: kein Messwert erhalten, die Zelle bleibt, wie "
                                             "sie war."))
                    .arg(at);
            });
        }
        return;
    }
    // A reading in another unit than the grid's is not placed.
    if (reading.Unit != points.Setup().Unit) {
        SetStatus([got = reading.Unit] {
            return Msg("emergUnitMsg",
                       QString::fromUtf8("Messwert in %1: die Notbeleuchtung wird in lx geprüft – "
                                         "nicht übernommen."))
                .arg(UnitSuffix(got).trimmed());
        });
        return;
    }
    // The meter is recorded only when a reading is actually placed.
    RememberMeter();
    points.Place(reading.Value, reading.Unit, factor, NowMs());
    FUnsaved = true;
    Changed();
    // The display text was written with the point shown at that moment. Each rerun of the status
    // after a language change swaps it for the current point.
    SetStatus([at, display = reading.Display, written = ShownDecimalPoint()] {
        return QStringLiteral("%1: %2").arg(at,
                                            QString(display).replace(written, ShownDecimalPoint()));
    });
}

void TEmergencyForm::RememberMeter()
{
    const tModelTraits* model = ModelTraits(FSession.Device());
    // An unknown model leaves the name empty. The version text has its whitespace collapsed.
    FDoc.Record.MeterModel = model ? QString::fromLatin1(model->Name) : QString();
    FDoc.Record.MeterVersion = FSession.VersionText().simplified();
}

void TEmergencyForm::SkipBtnclick()
{
    tEmergencyCheck* c = Check();
    if (!c || !GridLaid(*c)) return;
    // Skipping changes no value, so the unsaved flag is left alone.
    c->Points.Skip();
    ShowCheck();
}

void TEmergencyForm::GridCellClick(int index)
{
    tEmergencyCheck* c = Check();
    if (!c || !IsGridCheck(c->Kind)) return;
    // Any cell can become current, including a measured one that is to be measured again.
    c->Points.SetCurrent(index);
    ShowCheck();
}

// ---------------------------------------------------------------------------------------
// Timed checks.

void TEmergencyForm::RequiredEdited()
{
    tEmergencyCheck* c = Check();
    if (!c || IsGridCheck(c->Kind)) return;
    const std::optional<double> v = SurveyFieldNumber(RequiredEdit);
    // The value must be above 0 and below 1e6. A refused value marks the field and leaves the
    // check unchanged.
    const bool ok = v && *v > 0 && *v < 1e6;
    MarkSurveyField(RequiredEdit, !ok);
    // An unchanged value returns at once, since editingFinished also fires when the field only
    // loses focus.
    if (!ok || *v == c->RequiredLux) return;
    c->RequiredLux = *v;
    if (HasValues(*c)) FUnsaved = true;
    ShowChecks();
    ShowTimed();
    ShowResults();
    Follow();
}

void TEmergencyForm::RatedComboChange(int item)
{
    tEmergencyCheck* c = Check();
    if (!c || c->Kind != tEmergencyKind::Duration) return;
    // The fixed items apply at once. The user's own item only enables RatedEdit and moves the
    // focus there; its value is taken in RatedEdited.
    if (item == 0 || item == 1) {
        c->Limits.RatedHours = item == 0 ? 1 : 3;
        Changed();
    } else {
        ShowButtons();
        RatedEdit->setFocus();
    }
}

void TEmergencyForm::RatedEdited()
{
    tEmergencyCheck* c = Check();
    if (!c || c->Kind != tEmergencyKind::Duration) return;
    const std::optional<double> v = SurveyFieldNumber(RatedEdit);
    // The rated duration must be above 0 and at most 24 h.
    const bool ok = v && *v > 0 && *v <= 24;
    MarkSurveyField(RatedEdit, !ok);
    if (!ok || *v == c->Limits.RatedHours) return;
    c->Limits.RatedHours = *v;
    Changed();
}

void TEmergencyForm::IntervalComboChange(int item)
{
    tEmergencyCheck* c = Check();
    if (!c || item < 0 || item >= int(std::size(kIntervals))) return;
    // Only the journal is told. For a switch-over check, Start replaces this value with 0.
    c->IntervalMs = kIntervals[item];
    Follow();
}

void TEmergencyForm::StartBtnclick()
{
    tEmergencyCheck* c = Check();
    // Only one run at a time, and the meter must be free and present.
    if (!c || IsGridCheck(c->Kind) || Running() || MeterRefused()) return;
    // A required illuminance that was typed but not yet confirmed is taken in before the run.
    RequiredEdited();
    const int64_t now = NowMs();
    const bool resume = Unfinished(*c, now);
    // Starting over discards readings, so it asks first. Resuming a duration run does not ask.
    if (!resume && !c->Series.empty() &&
        YesNoCancelBox(Msg("emergRestartAskMsg",
                           QString::fromUtf8("Die %1 Messwerte dieser Prüfung verwerfen und neu "
                                             "beginnen?"))
                           .arg(c->Series.size())) != mrYes)
        return;
    if (!resume) {
        // A fresh start clears the mark and sets the start, which every time shown later counts
        // from.
        c->Series.clear();
        c->MarkMs.reset();
        c->StartMs = now;
    }
    if (c->Kind == tEmergencyKind::Duration)
        c->IntervalMs = kIntervals[std::clamp(IntervalCombo->currentIndex(), 0,
                                              int(std::size(kIntervals)) - 1)];
    else
        c->IntervalMs = 0; // as fast as the meter gives them
    FRun = c->Kind == tEmergencyKind::SwitchOver ? tRun::SwitchOver : tRun::Duration;
    FRunCheck = FCurrent;
    FMisses = 0;
    // A duration run's first reading is due at its start, and a resumed run's at its next interval
    // step. A switch-over asks at once.
    FDueMs = c->Kind == tEmergencyKind::Duration ? NextDue(*c) : now;
    RememberMeter();
    Changed();
    if (FRun == tRun::SwitchOver) {
        SetStatus([] {
            return Msg(
                "emergSwitchRunMsg",
                QString::fromUtf8("Messung läuft. Beim Abschalten der allgemeinen Versorgung "
                                  "„Netz aus“ drücken (Taste M oder Leertaste)."));
        });
        MarkBtn->setFocus();
        // The switch-over asks directly. From then on each answer queues the next request in
        // TakeTimed.
        AskReading();
    } else {
        SetStatus([resume] {
            return resume ? Msg("emergDurationResumeMsg",
                                QStringLiteral("Dauerprüfung wird fortgesetzt."))
                          : Msg("emergDurationRunMsg", QStringLiteral("Dauerprüfung läuft."));
        });
        DurationTimer->start();
        // The first tick runs now instead of one second later.
        DurationTick();
    }
}

// The next reading of a duration run is due at the next multiple of the interval from the
// start; the last one shortly before the rated end, so that the last minute holds one.
int64_t TEmergencyForm::NextDue(const tEmergencyCheck& c) const
{
    // The interval is at least 1 s. Take start 0, interval 60000 and rated 1 h: end is 3600000 and
    // the last call is 3599000. A last reading at 125000 gives a due time of 180000. One at
    // 3590000 gives 3600000, capped to 3599000. A reading at or after 3599000 gives no further due
    // time.
    const int64_t interval = std::max(1000, c.IntervalMs);
    const int64_t end = c.StartMs + int64_t(std::llround(c.Limits.RatedHours * 3600000.0));
    const int64_t lastCall = end - kLastCallMs;
    if (c.Series.empty()) return c.StartMs;
    const int64_t last = c.Series.back().StampMs;
    if (last >= lastCall) return std::numeric_limits<int64_t>::max();
    // Due times stay on the steps of start plus whole intervals, so one late reading does not
    // shift the ones after it.
    const int64_t due = c.StartMs + ((last - c.StartMs) / interval + 1) * interval;
    return std::min(due, lastCall);
}

void TEmergencyForm::DurationTick()
{
    // Ticks do nothing unless a duration run is going for a check that still exists.
    if (FRun != tRun::Duration || FRunCheck >= int(FDoc.Checks.size())) return;
    const tEmergencyCheck& c = FDoc.Checks[size_t(FRunCheck)];
    const int64_t now = NowMs();
    const tDurationResult r = Duration(c, now);
    // The run ends at its rated time, but not while a reading is out. The last answer is stored
    // first, and the next tick ends the run.
    if (r.ElapsedMs >= r.RatedMs && !FAsked) {
        EndRun([met = r.Met] {
            return Msg("emergDurationDoneMsg",
                       QStringLiteral("Bemessungsbetriebsdauer erreicht: %1"))
                .arg(MetText(met));
        });
        return;
    }
    // A reading is asked for only when one is due, none is pending and the meter is free. A busy
    // meter just means a later tick asks.
    if (!FAsked && now >= FDueMs && !FSession.Busy()) AskReading();
    // The figures are redrawn only while the running check is the one shown.
    if (FCurrent == FRunCheck) {
        ShowTimed();
        ShowResults();
    }
}

void TEmergencyForm::AskReading()
{
    // The flag is set before asking because the answer can arrive inside MeasureFor and clear it.
    FAsked = true;
    // With a worker on this thread the answer comes before MeasureFor returns.
    const bool asked =
        FSession.MeasureFor(this, [this, check = FRunCheck](float result, uint8_t unit) {
            FAsked = false;
            TakeTimed(check, result, unit);
        });
    if (asked) return;
    // A refused request ends a switch-over at once.
    FAsked = false;
    if (FRun == tRun::SwitchOver)
        EndRun([] {
            return Msg("emergMeterLostMsg",
                       QString::fromUtf8("Messung beendet: das Messgerät antwortet nicht."));
        });
    // A duration run asks again at its next tick.
}

void TEmergencyForm::TakeTimed(int check, float result, uint8_t unit)
{
    // Answers for a run that has ended, or that now belongs to another check, are dropped.
    if (!Running() || check != FRunCheck || check >= int(FDoc.Checks.size())) return;
    tEmergencyCheck& c = FDoc.Checks[size_t(check)];
    const tReadingOutcome reading =
        ApplyReadingRule(result, unit, FSession.Factor(), FSession.Device(), tReadingMode::Single);
    const int64_t now = NowMs();
    // A luminance meter chosen meanwhile gives no illuminance to judge.
    if (reading.Listed && IsLuminanceUnit(reading.Unit)) {
        EndRun([got = reading.Unit] {
            return Msg("emergUnitMsg",
                       QString::fromUtf8("Messwert in %1: die Notbeleuchtung wird in lx geprüft – "
                                         "nicht übernommen."))
                .arg(UnitSuffix(got).trimmed());
        });
        return;
    }
    // An overload is stored as a flagged reading with value 0 and the raw unit. Any answer,
    // overload included, resets the count of misses.
    if (reading.Listed || reading.State == tReadingState::Overload) {
        FMisses = 0;
        tTimedReading t;
        t.StampMs = now;
        t.Value = reading.Listed ? reading.Value : 0;
        t.Unit = reading.Listed ? reading.Unit : unit;
        t.Overload = !reading.Listed;
        c.Series.push_back(t);
        FUnsaved = true;
        Follow();
    } else if (++FMisses >= kMostMisses) {
        FMisses = 0;
        EndRun([] {
            return Msg("emergMeterLostMsg",
                       QString::fromUtf8("Messung beendet: das Messgerät antwortet nicht."));
        });
        return;
    }
    if (FCurrent == check) {
        ShowTimed();
        ShowResults();
    }
    // A duration run only sets its next due time and waits for the timer.
    if (FRun == tRun::Duration) {
        FDueMs = NextDue(c);
        return;
    }
    // The switch-over: done once all of the light has come, or long after it should have.
    const tSwitchOverResult r = SwitchOver(c);
    // With 5 s allowed for the full light, the run stops 10 s after the mark even if 100 % never
    // came. Without a mark it goes on until Stop.
    if (r.FullS || (c.MarkMs && now - *c.MarkMs > kSwitchOverTail * c.Limits.FullWithinS * 1000)) {
        const std::optional<bool> met = EmergencyCheckMet(c, now);
        EndRun([met] {
            return Msg("emergSwitchDoneMsg", QString::fromUtf8("Umschaltzeit gemessen: %1"))
                .arg(MetText(met));
        });
        return;
    }
    // The next reading as soon as this one is handled: the meter sets the pace.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FRun == tRun::SwitchOver && !FAsked) AskReading();
        },
        Qt::QueuedConnection);
}

void TEmergencyForm::MarkBtnclick()
{
    // The mark goes to the running check, not to the one selected in the list.
    tEmergencyCheck* c =
        Running() && FRun == tRun::SwitchOver && FRunCheck < int(FDoc.Checks.size())
            ? &FDoc.Checks[size_t(FRunCheck)]
            : nullptr;
    if (!c) {
        SetStatus([] {
            return Msg("emergMarkFirstMsg",
                       QString::fromUtf8("Erst „Start“ drücken, dann beim Abschalten markieren."));
        });
        return;
    }
    // Only the first press counts.
    if (c->MarkMs) return;
    c->MarkMs = NowMs();
    Follow();
    SetStatus([] { return Msg("emergMarkedMsg", QStringLiteral("Netz aus markiert.")); });
    ShowButtons();
    ShowTimed();
    ShowResults();
    StopBtn->setFocus();
}

void TEmergencyForm::StopBtnclick()
{
    if (!Running()) return;
    EndRun([] { return Msg("emergStoppedMsg", QStringLiteral("Messung gestoppt.")); });
}

void TEmergencyForm::EndRun(std::function<QString()> why)
{
    // Only the run ends; its readings stay in the check. Stopping the timer does nothing harmful
    // for a switch-over, which never started it.
    FRun = tRun::None;
    DurationTimer->stop();
    Changed();
    SetStatus(std::move(why));
}

void TEmergencyForm::keyPressEvent(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    // Keys typed into a text field or a list stay there.
    const bool inField = qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus);
    if (!inField && event->modifiers() == Qt::NoModifier) {
        const int key = event->key();
        // During a switch-over, M or Space marks, whatever the selected check.
        if (FRun == tRun::SwitchOver && (key == Qt::Key_M || key == Qt::Key_Space)) {
            MarkBtnclick();
            event->accept();
            return;
        }
        const tEmergencyCheck* c = Check();
        // On a grid check, Space or Enter measures the current point.
        if (c && IsGridCheck(c->Kind) &&
            (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            MeasureBtnclick();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// Record and files.

void TEmergencyForm::RecordBtnclick()
{
    const std::optional<tSurveyRecord> record = EditSurveyRecord(FDoc.Record, this);
    // Cancelling, or closing the dialog without a change, leaves the document alone.
    if (!record || *record == FDoc.Record) return;
    FDoc.Record = *record;
    if (HasValues(FDoc)) FUnsaved = true;
    Follow();
}

bool TEmergencyForm::SaveBytes(const QString& path, const QByteArray& bytes)
{
    // A failed save is reported by SaveFileOrReport, and then no status is set.
    if (!SaveFileOrReport(path, bytes, [] {
            return Msg("surveySaveErrMsg",
                       QStringLiteral("Die Datei konnte nicht gespeichert werden"));
        }))
        return false;
    SetStatus(
        [path] { return Msg("surveySavedMsg", QStringLiteral("Gespeichert: %1")).arg(path); });
    return true;
}

void TEmergencyForm::SaveBtnclick()
{
    const QString path = FChoose(this, tEmergencyFileKind::Doc, true);
    if (path.isEmpty()) return;
    if (!SaveBytes(path, EmergencyFileBytes(FDoc))) return;
    // Only saving the document file clears the unsaved flag and tells the journal. CSV and PDF
    // exports leave both alone.
    FUnsaved = false;
    if (FJournal) {
        FJournal->Follow(FDoc);
        FJournal->MarkSaved();
    }
}

void TEmergencyForm::CsvBtnclick()
{
    const QString path = FChoose(this, tEmergencyFileKind::Csv, true);
    if (path.isEmpty()) return;
    SaveBytes(path, EmergencyCsvBytes(FDoc, UserCsvStyle()));
}

void TEmergencyForm::PdfBtnclick()
{
    const QString path = FChoose(this, tEmergencyFileKind::Pdf, true);
    if (path.isEmpty()) return;
    SaveBytes(path, EmergencyReportPdf(FDoc, NowMs(), ShownDecimalPoint()));
}

void TEmergencyForm::OpenBtnclick()
{
    if (Running()) return;
    if (FUnsaved &&
        YesNoCancelBox(Msg("emergOpenAskMsg",
                           QString::fromUtf8("Die Prüfung hat ungespeicherte Messwerte. Trotzdem "
                                             "eine andere Datei öffnen?"))) != mrYes)
        return;
    const QString path = FChoose(this, tEmergencyFileKind::Doc, false);
    if (path.isEmpty()) return;
    const QString failed =
        Msg("emergOpenFailMsg", QString::fromUtf8("Notbeleuchtungsprüfung nicht geöffnet"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        InfoBox(failed + u'\n' +
                Msg("surveyErrReadMsg", QStringLiteral("Die Datei kann nicht gelesen werden: %1"))
                    .arg(file.errorString()));
        return;
    }
    // One byte past the limit is enough to know the file is too large.
    const tEmergencyFileResult read = ReadEmergencyFile(file.read(kMaxEmergencyFileBytes + 1));
    if (!read.Ok()) {
        InfoBox(failed + u'\n' + FileError(read));
        return;
    }
    FDoc = read.Doc;
    // Pending grid readings for the old document are dropped.
    ++FLayout;
    // The first check is selected, or none if the file holds no checks.
    FCurrent = FDoc.Checks.empty() ? -1 : 0;
    FUnsaved = false;
    Changed();
    if (FJournal) FJournal->MarkSaved(); // what the journal holds now is in a file
    SetStatus([name = QFileInfo(path).fileName()] { return name; });
}

// ---------------------------------------------------------------------------------------
// The journal and closing.

void TEmergencyForm::SetJournal(tEmergencyJournal* journal)
{
    FJournal = journal;
    // The journal receives the current document at once.
    Follow();
}

void TEmergencyForm::Restore(const tEmergencyDoc& doc)
{
    // Any run is ended before the document is replaced. The restored checks count as unsaved.
    FRun = tRun::None;
    DurationTimer->stop();
    FDoc = doc;
    ++FLayout;
    FUnsaved = true;
    FCurrent = FDoc.Checks.empty() ? -1 : 0;
    // A duration run the program's end broke off: shown, to be carried on.
    const int64_t now = NowMs();
    for (size_t i = 0; i < FDoc.Checks.size(); ++i)
        if (Unfinished(FDoc.Checks[i], now)) {
            FCurrent = int(i);
            SetStatus([] {
                return Msg("emergDurationBrokenMsg",
                           QString::fromUtf8("Die Dauerprüfung wurde unterbrochen: „Start“ setzt "
                                             "sie fort."));
            });
            break;
        }
    Changed();
}

void TEmergencyForm::closeEvent(QCloseEvent* event)
{
    // There are two questions, first about a running run and then about unsaved values. Discard
    // skips both.
    if (!FDiscarding && Running() &&
        YesNoCancelBox(Msg("emergRunCloseAskMsg",
                           QString::fromUtf8("Eine Messung läuft. Beenden und schließen?"))) !=
            mrYes) {
        event->ignore();
        return;
    }
    if (!FDiscarding && FUnsaved &&
        YesNoCancelBox(Msg("emergCloseAskMsg",
                           QString::fromUtf8("Die Prüfung hat ungespeicherte Messwerte. Trotzdem "
                                             "schließen?"))) != mrYes) {
        event->ignore();
        return;
    }
    // Closing ends any run; its readings stay in the document.
    FRun = tRun::None;
    DurationTimer->stop();
    // Saved, or not wanted: the journal has nothing left to keep. Ended with the program
    // unasked, it keeps the checks for the next start.
    if (FJournal && !FDiscarding) FJournal->Discard();
    event->accept();
}

void TEmergencyForm::Discard()
{
    // Closes without either question and without clearing the journal.
    FDiscarding = true;
    close();
}
