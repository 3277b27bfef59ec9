// The main window: layout, creation, first showing, "AutoConfig", page switching, the
// language switch and the device catalogue's handlers.
#include "ui/mainform.h"

#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/chartscale.h"
#include "common/unit.h"
#include "measuring/daylightrun.h"
#include "measuring/journal.h"
#include "measuring/readings.h"
#include "meter/converterwatch.h"
#include "meter/model.h"
#include "survey/emergencyjournal.h"
#include "survey/surveyjournal.h"
#include "ui/converterchoice.h"
#include "ui/daylightform.h"
#include "ui/metersdialog.h"
#include "ui/devicepicture.h"
#include "ui/graphscrollbox.h"
#include "ui/meterstatus.h"
#include "ui/readingchart.h"
#include "ui/settings.h"
#include "ui/statspanel.h"
#include "ui/emergencyform.h"
#include "ui/surveyform.h"
#include "ui/valtable.h"
#include "ui/widgets.h"

#include <QApplication>
#include <algorithm>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

const QColor kSilver(192, 192, 192);
constexpr int kBarHeight = 74;
constexpr int kPageWidth = 755;  // the design width of the page area
constexpr int kStatsHeight = 88; // the figures' header and up to four unit rows
const QString kDesignCaption = QStringLiteral("KESTROM - Quirrel");
const QString kTitle = QStringLiteral("Kestrom Quirrel  V 2.10");

// A fixed picture stretched over its whole area.
class tPictureBox : public QWidget {
public:
    explicit tPictureBox(QWidget* parent) : QWidget(parent) {}
    void SetPicture(const QImage& picture)
    {
        FPicture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (FPicture.isNull()) return;
        QPainter painter(this);
        painter.drawImage(rect(), FPicture);
    }

private:
    QImage FPicture;
};

// The meter ends each line with CR LF; a label breaks its lines at LF.
QString ShownLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    return text;
}

// A radio group with its caption on the frame line, so that the small ones still have room
// for their items. (A style sheet does not pass the window's font on, so it names it.)
TRadioGroup* Framed(TRadioGroup* group)
{
    group->setStyleSheet(QStringLiteral(
        "TRadioGroup, QRadioButton { font-family: Arial; font-size: 11px; }"
        "TRadioGroup { border: 1px solid rgb(150,150,150); margin-top: 6px; padding-top: 2px; }"
        "TRadioGroup::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 7px; padding: 0px 2px; background-color: rgb(192,192,192); }"));
    return group;
}

TRoundButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& at,
                     int pixelSize = 13, const QString& hint = QString())
{
    auto* button = Named(new TRoundButton(caption, parent, pixelSize), name);
    button->setGeometry(at);
    if (!hint.isEmpty()) button->setToolTip(hint);
    return button;
}

// An area of the design's size whose controls keep their design places; the layouts around
// it give the room a larger window has to the table, the chart and the picture.
QWidget* DesignArea(QWidget* parent, int width, int height)
{
    auto* area = new QWidget(parent);
    area->setFixedSize(width, height);
    return area;
}

} // namespace

namespace {
QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}
} // namespace

TForm1::TForm1(tMeasuringSession& session, QWidget* parent)
    : QWidget(parent),
      FSession(session),
      FMeters(std::make_unique<tMeterSet>(session)),
      FDaylight(std::make_unique<tDaylightRun>(session.Readings()))
{
    CreateControls();
    WatchHotKeys();
    CreateShortcuts();
    FormCreate();
    CreateReadings();
    connect(&FSession, &tMeasuringSession::ConditionChanged, this, &TForm1::UpdateMeterStatus);
    connect(&FSession, &tMeasuringSession::Identified, this, &TForm1::Identified);
    connect(&FSession, &tMeasuringSession::VersionRead, this, &TForm1::ShowVersion);
    connect(&FSession, &tMeasuringSession::ReadingTaken, this, &TForm1::ReadingTaken);
    connect(FMeters.get(), &tMeterSet::ContinuousChanged, this, &TForm1::SetMeasuringControls);
    connect(FMeters.get(), &tMeterSet::MetersChanged, this, &TForm1::ShowMeters);
    connect(FMeters.get(), &tMeterSet::MeterReading, this,
            [this](int meter, const tReadingOutcome& reading) { MeterReading(meter, reading); });
    connect(FMeters.get(), &tMeterSet::AllMeasured, this, &TForm1::AllMeasured);
    connect(&FSession.Readings(), &tReadings::MeterNamed, this, &TForm1::ShowMeters);
    connect(FDaylight.get(), &tDaylightRun::Changed, this, [this] {
        if (!FDaylightTimer->isActive()) FDaylightTimer->start();
    });
    connect(&FSession, &tMeasuringSession::QuantityApplied, this, &TForm1::QuantityApplied);
    connect(&FSession, &tMeasuringSession::MemoryReadDone, this, &TForm1::MemoryReadDone);
    connect(&FSession, &tMeasuringSession::MemoryCleared, this, &TForm1::MemoryCleared);
    connect(&FSession, &tMeasuringSession::JournalStateChanged, this, &TForm1::ShowJournalState);
    connect(&FSession, &tMeasuringSession::UndoChanged, this, &TForm1::ShowUndo);
    connect(&FSession, &tMeasuringSession::OutageChanged, this, &TForm1::ShowOutage);
    connect(&FSession, &tMeasuringSession::PaceChanged, this, &TForm1::ShowPace);
    // The survey's journal lies beside the readings' one, in the slot this instance holds.
    const tJournal* journal = FSession.Journal();
    FSurveyJournal = std::make_unique<tSurveyJournal>(
        journal && !journal->FilePath().isEmpty() ? journal->FilePath() + QStringLiteral(".survey")
                                                  : QString());
    connect(FSurveyJournal.get(), &tSurveyJournal::Failed, this, &TForm1::ShowJournalState);
    connect(FSurveyJournal.get(), &tSurveyJournal::Resumed, this, &TForm1::ShowJournalState);
    FEmergencyJournal = std::make_unique<tEmergencyJournal>(
        journal && !journal->FilePath().isEmpty() ? journal->FilePath() + QStringLiteral(".emergency")
                                                  : QString());
    connect(FEmergencyJournal.get(), &tEmergencyJournal::Failed, this, &TForm1::ShowJournalState);
    connect(FEmergencyJournal.get(), &tEmergencyJournal::Resumed, this, &TForm1::ShowJournalState);
    ShowJournalState();
    connect(&FSession, &tMeasuringSession::Started, this, &TForm1::StartEnded);
    // The meter's start may have told its condition before the window was made.
    UpdateMeterStatus();
    // Queued: the close goes ahead after the operation's end has been shown.
    connect(
        &FSession, &tMeasuringSession::CloseDue, this, [this] { close(); }, Qt::QueuedConnection);
}

void TForm1::UpdateMeterStatus()
{
    const tMeterCondition& meter = FSession.Condition();
    if (!meter.Exists) return;
    ShowMeterPanel();
    if (FSession.SilentSinceMs() != 0) {
        SetStatus(OutageText(FSession.SilentSinceMs()));
        return;
    }
    SetStatus(MeterStatusText(IdentifiedModel(), meter.Reached, meter.Answered, meter.Failure,
                              meter.Port));
}

// Not while continuous measuring runs: the status line tells of a meter lost then, and the
// page does not change under the mouse.
void TForm1::ShowMeterPanel()
{
    const tMeterCondition& meter = FSession.Condition();
    if (FSession.Continuous() && !MeterPanel->isVisible()) return;
    const QString help = meter.Exists ? MeterHelpText(meter) : QString();
    MeterHelp->setText(help);
    MeterPanel->setAccessibleName(help);
    MeterPanel->setVisible(!help.isEmpty());
}

void TForm1::SetStatus(const QString& text)
{
    if (StatusLine->text() != text) StatusLine->setText(text);
}

// Kept in view until the journal writes again: the status line below is the meter's.
void TForm1::ShowJournalState()
{
    const QString folder = QDir::toNativeSeparators(FSession.JournalFolder());
    QString text;
    switch (FSession.JournalState()) {
    case tJournalState::Off:
    case tJournalState::Writing:
        break;
    case tJournalState::Failing:
        text = Msg("journalRetryMsg", QString::fromUtf8("Meßwerte werden zur Zeit nicht gesichert "
                                                        "(%1). Das Programm versucht es weiter."))
                   .arg(FSession.JournalFailReason());
        break;
    case tJournalState::NoFolder:
        text = Msg("journalNoFolderMsg",
                   QString::fromUtf8("Meßwerte werden nicht gesichert: der Ordner %1 kann nicht "
                                     "angelegt werden."))
                   .arg(folder);
        break;
    case tJournalState::FolderLocked:
        text = Msg("journalLockedMsg",
                   QString::fromUtf8("Meßwerte werden nicht gesichert: im Ordner %1 kann nicht "
                                     "geschrieben werden."))
                   .arg(folder);
        break;
    }
    if (FSurveyJournal && FSurveyJournal->State() == tSurveyJournalState::Failing) {
        if (!text.isEmpty()) text += u' ';
        text += Msg("surveyJournalRetryMsg",
                    QString::fromUtf8("Das Messraster wird zur Zeit nicht gesichert (%1). Das "
                                      "Programm versucht es weiter."))
                    .arg(FSurveyJournal->FailReason());
    }
    if (FEmergencyJournal && FEmergencyJournal->State() == tEmergencyJournalState::Failing) {
        if (!text.isEmpty()) text += u' ';
        text += Msg("emergJournalRetryMsg",
                    QString::fromUtf8("Die Notbeleuchtungsprüfung wird zur Zeit nicht gesichert "
                                      "(%1). Das Programm versucht es weiter."))
                    .arg(FEmergencyJournal->FailReason());
    }
    // The whole text for the tooltip and for assistive technology; the row shows what fits.
    JournalWarning->setText(text);
    JournalWarning->setToolTip(text);
    JournalWarning->setAccessibleName(text);
    JournalWarning->setVisible(!text.isEmpty());
}

TForm1::~TForm1()
{
    // Windows that show the daylight run go before it.
    delete FDaylightForm;
    // The survey window (a child) goes after the journal it was given.
    if (FSurvey) FSurvey->SetJournal(nullptr);
    if (FEmergency) FEmergency->SetJournal(nullptr);
}

void TForm1::SetSplashCloser(std::function<void()> closeSplash)
{
    FCloseSplash = std::move(closeSplash);
}

const tModelTraits* TForm1::IdentifiedModel() const
{
    return FSession.Model();
}

// ---------------------------------------------------------------------------------------
// Layout, in design order: the order in which the controls are created is the order in
// which translation visits them.

void TForm1::CreateControls()
{
    setWindowTitle(kDesignCaption);
    setFont(ArialFont(11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    setPalette(palette);
    setAutoFillBackground(true);
    // The design's 763 × 476, and below the pages a strip for the list's figures: the
    // smallest size; the layouts give more room to the table, the chart and the picture.
    resize(763, 476 + kStatsHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    NBK = Named(new QStackedWidget(this), "NBK");
    auto* startPage = new QWidget(NBK);
    auto* measuringPage = new QWidget(NBK);
    NBK->addWidget(startPage);
    NBK->addWidget(measuringPage);
    CreateStartPage(startPage);
    CreateMeasuringPage(measuringPage);
    CreateBottomBar();

    // The status row between the pages and the bar: 22 px, as much as the pages leave.
    StatusLine->setFixedHeight(20);
    JournalWarning->setFixedHeight(20);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(8, 1, 8, 1);
    statusRow->setSpacing(8);
    statusRow->addWidget(StatusLine, 3);
    statusRow->addWidget(UndoBtn);
    statusRow->addWidget(JournalWarning, 2);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(NBK, 1);
    window->addLayout(statusRow);
    window->addWidget(Panel1);
    setMinimumSize(763, 476 + kStatsHeight);

    connect(ConfigBtn, &QPushButton::clicked, this, &TForm1::ConfigBtnclick);
    connect(VersBtn, &QPushButton::clicked, this, &TForm1::VersBtnclick);
    connect(InfoBtn, &QPushButton::clicked, this, &TForm1::InfoBtnclick);
    connect(MeaBtn, &QPushButton::clicked, this, &TForm1::MeaBtnclick);
    connect(QuitBtn, &QPushButton::clicked, this, &TForm1::QuitBtnclick);
    connect(DeviceGrp, &TRadioGroup::Click, this, &TForm1::DeviceGrpClick);
    connect(LangGrp, &TRadioGroup::Click, this, &TForm1::LangGrpClick);
    connect(ConvCombo, qOverload<int>(&QComboBox::activated), this, &TForm1::ConvComboChange);
    connect(MetersBtn, &QPushButton::clicked, this, &TForm1::MetersBtnclick);
    connect(InsideCombo, qOverload<int>(&QComboBox::activated), this,
            &TForm1::DaylightComboChange);
    connect(OutsideCombo, qOverload<int>(&QComboBox::activated), this,
            &TForm1::DaylightComboChange);
    connect(DaylightBtn, &QPushButton::clicked, this, &TForm1::DaylightBtnclick);
    // Only a choice by the user: lists filled by program send nothing to the meter.
    connect(qCombo, qOverload<int>(&QComboBox::activated), this, &TForm1::qComboChange);
    connect(mbCombo, qOverload<int>(&QComboBox::activated), this, &TForm1::mbComboChange);

    connect(mBtn, &QPushButton::clicked, this, &TForm1::mBtnclick);
    connect(cbtn, &QPushButton::clicked, this, &TForm1::cbtnclick);
    connect(setupBtn, &QPushButton::clicked, this, &TForm1::setupBtnclick);
    connect(RadioGroup1, &TRadioGroup::Click, this, &TForm1::RadioGroup1Click);
    connect(ScaleGrp, &TRadioGroup::Click, this, &TForm1::ScaleGrpClick);
    connect(DelListBtn, &QPushButton::clicked, this, &TForm1::DelListBtnclick);
    connect(DelChartBtn, &QPushButton::clicked, this, &TForm1::DelListBtnclick);
    connect(MemBtn, &QPushButton::clicked, this, &TForm1::MemBtnclick);
    connect(DelMemBtn, &QPushButton::clicked, this, &TForm1::DelMemBtnclick);
    connect(SaveListBtn, &QPushButton::clicked, this, &TForm1::SaveListBtnclick);
    connect(tbBtn, &QPushButton::clicked, this, &TForm1::tbBtnclick);
    connect(SurveyBtn, &QPushButton::clicked, this, &TForm1::SurveyBtnclick);
    connect(EmergencyBtn, &QPushButton::clicked, this, &TForm1::EmergencyBtnclick);
    connect(ManualBtn, &QPushButton::clicked, this, &TForm1::ManualBtnclick);
    connect(UndoBtn, &QPushButton::clicked, this, &TForm1::UndoBtnclick);
    connect(RetryBtn, &QPushButton::clicked, this, &TForm1::ConfigBtnclick);
}

void TForm1::CreateStartPage(QWidget* page)
{
    ImgWin = Named(new TDrwWin(page), "ImgWin");
    ImgWin->setFixedSize(305, 377);
    ImgWin->SetColor(Qt::white);
    ImgWin->setMargin(5);
    ImgWin->OnPaint = [this] { ImgWinPaint(); };

    // The controls beside the picture, at their design places shifted by the picture's width.
    QWidget* const controls = DesignArea(page, kPageWidth - 305, 377);
    page = controls;
    const QPoint shift(-305, 0);
    VersBtn = Button(page, "VersBtn", QStringLiteral("Version"),
                     QRect(328, 24, 113, 33).translated(shift), 16,
                     QStringLiteral("Geräteversion abfragen"));
    Label1 = Named(new QLabel(page), "Label1");
    Label1->setFont(ArialFont(13, true));
    Label1->setGeometry(QRect(464, 24, kPageWidth - 464, 120).translated(shift));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextFormat(Qt::PlainText);
    // What the meter said, never read back from a forms file as if current.
    Label1->setProperty("tag", kRunTimeTextTag);
    ManualBtn = Button(page, "ManualBtn", QStringLiteral("Anleitung"),
                       QRect(328, 88, 113, 33).translated(shift), 13,
                       QStringLiteral("Anleitung anzeigen (F1)"));
    // Between "Anleitung" and "AutoConfig": a test of the site, as the survey.
    EmergencyBtn = Button(page, "EmergencyBtn", QStringLiteral("Notbeleuchtung"),
                          QRect(328, 136, 113, 33).translated(shift), 13,
                          QString::fromUtf8("Notbeleuchtung nach EN 1838 prüfen: Rettungswege, "
                                            "Antipanikbereiche, Umschaltzeit und "
                                            "Bemessungsbetriebsdauer (nur mit einem "
                                            "Beleuchtungsstärke-Messgerät)"));
    ConfigBtn = Button(page, "ConfigBtn", QStringLiteral("AutoConfig"),
                       QRect(328, 184, 113, 33).translated(shift), 13,
                       QStringLiteral("Werkseinstellungen setzen"));

    // Which converter the meter hangs on, beside "AutoConfig": choosing one connects to it.
    ConvLabel = Named(new QLabel(QStringLiteral("USB-Adapter"), page), "ConvLabel");
    ConvLabel->setGeometry(QRect(464, 166, kPageWidth - 464 - 16, 16).translated(shift));
    ConvCombo = Named(new QComboBox(page), "ConvCombo");
    ConvCombo->setGeometry(QRect(464, 184, kPageWidth - 464 - 16, 26).translated(shift));
    ConvLabel->setBuddy(ConvCombo);
    ConvLabel->hide();
    ConvCombo->hide();
    // Under it: further meters, each on a converter of its own.
    MetersBtn = Button(page, "MetersBtn", QString::fromUtf8("Weitere Messgeräte …"),
                       QRect(464, 218, kPageWidth - 464 - 16, 28).translated(shift), 13,
                       QString::fromUtf8("Weitere Messgeräte an eigenen USB-Adaptern neben dem "
                                         "ersten messen lassen"));
    MetersBtn->hide();

    DeviceGrp = Framed(
        Named(new TRadioGroup(QStringLiteral(" Gerät wählen "),
                              {QStringLiteral("ORBITEL 7718 C / USB"),
                               QStringLiteral("ORBITEL 7718 B / USB"),
                               QStringLiteral("ZENTA-Monitor"), QStringLiteral("ZENTA-SPOT 2 USB")},
                              page),
              "DeviceGrp"));
    DeviceGrp->setGeometry(QRect(328, 264, 185, 89).translated(shift));
    DeviceGrp->SetItemIndex(0);
    LangGrp =
        Framed(Named(new TRadioGroup(QStringLiteral(" Sprache wählen "),
                                     {QStringLiteral("Deutsch"), QStringLiteral("English"),
                                      QStringLiteral("Französisch"), QStringLiteral("Spanisch")},
                                     page),
                     "LangGrp"));
    LangGrp->setGeometry(QRect(544, 264, 185, 89).translated(shift));

    auto* row = new QHBoxLayout(controls->parentWidget());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(ImgWin, 0, Qt::AlignTop);
    row->addWidget(controls, 0, Qt::AlignTop);
    row->addStretch(1);
}

void TForm1::CreateMeasuringPage(QWidget* measuringPage)
{
    const QFont listFont = ArialFont(13, true);
    // The controls on the left keep their design places; table or chart and the figures
    // take the rest of the page.
    QWidget* const page = DesignArea(measuringPage, 224, 377);

    qComboLabel = Named(new QLabel(QStringLiteral("Meßgröße auswählen"), page), "qComboLabel");
    qComboLabel->setGeometry(16, 10, 193, 14);
    qCombo = Named(new QComboBox(page), "qCombo");
    qCombo->setFont(listFont);
    qCombo->addItems({QStringLiteral("Lux / cd/m²"), QStringLiteral("footcandle, footlambert")});
    qCombo->setGeometry(16, 24, 193, 22);
    qComboLabel->setBuddy(qCombo);

    mbComboLabel = Named(new QLabel(QStringLiteral("Meßbereich auswählen"), page), "mbComboLabel");
    mbComboLabel->setGeometry(16, 58, 193, 14);
    mbCombo = Named(new QComboBox(page), "mbCombo");
    mbCombo->setFont(listFont);
    mbCombo->addItems({QStringLiteral("Auto"), QStringLiteral("Meßbereich 1 (0.1  ..      200 lx)"),
                       QStringLiteral("Meßbereich 2 (1     ..    2000 lx)"),
                       QStringLiteral("Meßbereich 3 (10   ..  20000 lx)"),
                       QStringLiteral("Meßbereich 4 (100 ..200000 lx)")});
    mbCombo->setGeometry(16, 72, 193, 22);
    mbComboLabel->setBuddy(mbCombo);

    Label2 = Named(new QLabel(page), "Label2");
    Label2->setFont(ArialFont(32, true));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setGeometry(0, 112, 193, 44);
    Label2->setProperty("tag", kRunTimeTextTag); // a reading: never in a forms file

    // A weighted value must not be taken for a raw one.
    FactorLabel = Named(new QLabel(page), "FactorLabel");
    FactorLabel->setFont(ArialFont(13, true));
    FactorLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    FactorLabel->setTextFormat(Qt::PlainText);
    FactorLabel->setGeometry(0, 154, 193, 18);
    FactorLabel->setProperty("tag", kRunTimeTextTag);
    FactorLabel->hide();

    mBtn = Button(page, "mBtn", QStringLiteral("Meßwert anzeigen"), QRect(23, 176, 177, 33), 13,
                  QStringLiteral("Einen Meßwert aufnehmen (F5, Eingabe)"));
    cbtn =
        Button(page, "cbtn", QStringLiteral("kontinuierlich messen ein"), QRect(23, 224, 177, 33));
    // Under the button, while continuous measuring cannot keep the interval chosen.
    PaceLabel = Named(new QLabel(page), "PaceLabel");
    PaceLabel->setFont(ArialFont(11));
    PaceLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PaceLabel->setTextFormat(Qt::PlainText);
    PaceLabel->setWordWrap(true);
    PaceLabel->setGeometry(16, 258, 193, 29);
    PaceLabel->setProperty("tag", kRunTimeTextTag);
    setupBtn = Button(page, "setupBtn", QStringLiteral("Einstellungen"), QRect(23, 288, 177, 33));

    RadioGroup1 = Framed(Named(
        new TRadioGroup(QString(), {QStringLiteral("Liste"), QStringLiteral("Grafik")}, page, 2),
        "RadioGroup1"));
    RadioGroup1->setGeometry(20, 326, 185, 37);
    RadioGroup1->SetItemIndex(0);

    NBK2 = Named(new QStackedWidget(measuringPage), "NBK2");
    NBK2->setMinimumWidth(529);
    auto* tablePage = new QWidget(NBK2);
    auto* chartPage = new QWidget(NBK2);
    NBK2->addWidget(tablePage);
    NBK2->addWidget(chartPage);
    CreateTablePage(tablePage);
    CreateChartPage(chartPage);

    // Under the table and the chart alike: the figures of the whole list.
    StatsPanel = Named(new TStatsPanel(measuringPage), "StatsPanel");
    StatsPanel->setMinimumWidth(kPageWidth - 24);
    // Four unit rows at least; several meters need a row per meter and unit.
    StatsPanel->setMinimumHeight(kStatsHeight - 4);
    StatsPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    CreateMeterPanel(measuringPage);
    CreateMetersStrip(measuringPage);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(MeterPanel);
    right->addWidget(MetersStrip);
    right->addWidget(NBK2, 1);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(page, 0, Qt::AlignTop);
    top->addLayout(right, 1);
    auto* column = new QVBoxLayout(measuringPage);
    column->setContentsMargins(0, 0, 10, 0);
    column->setSpacing(5);
    column->addLayout(top, 1);
    auto* figures = new QHBoxLayout;
    figures->setContentsMargins(16, 0, 0, 2);
    figures->addWidget(StatsPanel);
    column->addLayout(figures);
}

void TForm1::CreateTablePage(QWidget* tablePage)
{
    ValTable = Named(new TValTableView(tablePage), "ValTable");
    // Two columns of fixed width: the table takes the height a larger window gives.
    ValTable->setFixedWidth(201);
    QPalette palette = ValTable->palette();
    palette.setColor(QPalette::Base, kSilver);
    ValTable->setPalette(palette);
    ValTable->SetRowHeight(22);
    // The cells come with the reading list, at the first showing.

    QWidget* const page = tablePage;
    MemBtn = Button(page, "MemBtn", QStringLiteral("Speicher auslesen"), QRect(312, 120, 177, 33));
    DelMemBtn =
        Button(page, "DelMemBtn", QStringLiteral("Speicher löschen"), QRect(312, 160, 177, 33));
    SaveListBtn =
        Button(page, "SaveListBtn", QStringLiteral("Liste speichern"), QRect(312, 272, 177, 33), 13,
               QStringLiteral("Liste als Text, CSV oder Excel-Arbeitsmappe speichern (Strg+S)"));
    DelListBtn = Button(page, "DelListBtn", QStringLiteral("Liste löschen"),
                        QRect(312, 312, 177, 33), 13, QStringLiteral("Liste löschen (Strg+L)"));

    // At the design height the buttons sit at their design places; the gaps between them
    // shrink in proportion when the page is lower (the meter panel above it), and grow
    // when it is higher.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    buttons->addStretch(120);
    buttons->addWidget(MemBtn);
    buttons->addSpacing(7);
    buttons->addWidget(DelMemBtn);
    buttons->addStretch(272 - 193);
    buttons->addWidget(SaveListBtn);
    buttons->addSpacing(7);
    buttons->addWidget(DelListBtn);
    buttons->addStretch(377 - 345);
    for (QWidget* button : {MemBtn, DelMemBtn, SaveListBtn, DelListBtn})
        button->setFixedSize(177, 33);
    auto* row = new QHBoxLayout(tablePage);
    row->setContentsMargins(0, 0, 529 - 312 - 177, 0);
    row->setSpacing(0);
    row->addWidget(ValTable);
    TableGap = new QSpacerItem(312 - 201, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(TableGap);
    row->addStretch(1);
    row->addLayout(buttons);
}

void TForm1::CreateChartPage(QWidget* chartPage)
{
    Chart = Named(new TReadingChart(chartPage), "Chart");
    Chart->setMinimumSize(521, 170);
    // The controls under the chart, at their design places shifted by the chart's height.
    QWidget* const page = DesignArea(chartPage, 529, 377 - 321);
    const QPoint shift(0, -321);
    ValueAxis = Chart->ValueAxis();
    ValueAxis->setTitleText(AxisTitle(0, 0));

    DelChartBtn = Button(page, "DelChartBtn", QStringLiteral("löschen"),
                         QRect(64, 328, 121, 33).translated(shift), 13,
                         QStringLiteral("Liste löschen (Strg+L)"));
    XAxisGrp =
        Framed(Named(new TRadioGroup(QStringLiteral(" X-Achse "),
                                     {QStringLiteral("Nr."), QStringLiteral("Zeit")}, page, 2),
                     "XAxisGrp"));
    XAxisGrp->setGeometry(QRect(194, 328, 134, 33).translated(shift));
    XAxisGrp->SetItemIndex(0);
    connect(XAxisGrp, &TRadioGroup::Click, this, &TForm1::XAxisGrpClick);
    ScaleGrp = Framed(
        Named(new TRadioGroup(QStringLiteral(" Skalierung "),
                              {QStringLiteral("0..max"), QStringLiteral("min..max")}, page, 2),
              "ScaleGrp"));
    ScaleGrp->setGeometry(QRect(336, 328, 185, 33).translated(shift));
    ScaleGrp->SetItemIndex(0);

    auto* column = new QVBoxLayout(chartPage);
    column->setContentsMargins(8, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(Chart, 1);
    column->addWidget(page, 0, Qt::AlignLeft);
}

void TForm1::CreateMeterPanel(QWidget* page)
{
    MeterPanel = Named(new QFrame(page), "MeterPanel");
    MeterPanel->setFrameShape(QFrame::StyledPanel);
    MeterPanel->setAutoFillBackground(true);
    QPalette palette = MeterPanel->palette();
    palette.setColor(QPalette::Window, QColor(255, 236, 170));
    palette.setColor(QPalette::WindowText, Qt::black);
    MeterPanel->setPalette(palette);
    MeterHelp = Named(new QLabel(MeterPanel), "MeterHelp");
    MeterHelp->setFont(ArialFont(11));
    MeterHelp->setTextFormat(Qt::PlainText);
    MeterHelp->setWordWrap(true);
    MeterHelp->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MeterHelp->setProperty("tag", kRunTimeTextTag);
    RetryBtn = Button(MeterPanel, "RetryBtn", QStringLiteral("Erneut suchen"), QRect(0, 0, 113, 28),
                      13, QString::fromUtf8("Messgerät erneut suchen und einstellen (AutoConfig)"));
    RetryBtn->setFixedSize(113, 28);
    auto* row = new QHBoxLayout(MeterPanel);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(MeterHelp, 1);
    row->addWidget(RetryBtn, 0, Qt::AlignTop);
    MeterPanel->hide();
}

void TForm1::CreateBottomBar()
{
    Panel1 = Named(new TPanel(this), "Panel1");
    Panel1->setFixedHeight(kBarHeight);
    auto* picture = new tPictureBox(Panel1);
    picture->setObjectName(QStringLiteral("BarImage"));
    picture->setGeometry(0, 7, 305, 63);
    QImage strip;
    LoadStoredPicture(BottomBarPicturePath, strip);
    picture->SetPicture(strip);
    BarImage = picture;

    // Five buttons beside the picture strip; the survey button, shown for every model, stands
    // next to "Messen", so that the optional test picture leaves its gap further right.
    InfoBtn = Button(Panel1, "InfoBtn", QStringLiteral("Info"), QRect(316, 24, 60, 33), 16);
    MeaBtn = Button(Panel1, "MeaBtn", QStringLiteral("Messen"), QRect(384, 24, 84, 33), 16);
    SurveyBtn =
        Button(Panel1, "SurveyBtn", QStringLiteral("Messraster"), QRect(476, 24, 104, 33), 16,
               QString::fromUtf8("Messwerte in einem Raster aufnehmen, mit Mittelwert, "
                                 "Gleichmäßigkeit und Bericht"));
    tbBtn = Button(Panel1, "tbBtn", QStringLiteral("Testbild"), QRect(588, 24, 88, 33), 16);
    tbBtn->hide();
    QuitBtn = Button(Panel1, "QuitBtn", QStringLiteral("Ende"), QRect(684, 24, 64, 33), 16);

    // One line across the window, above the bar, on both pages: what the meter is doing.
    StatusLine = Named(new TElidedLabel(this), "StatusLine");
    StatusLine->setFont(ArialFont(12, true));
    StatusLine->setTextFormat(Qt::PlainText);
    StatusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusLine->setProperty("tag", kRunTimeTextTag);

    // Beside the status line while the readings are not backed up: it stays in view when
    // the meter's status changes, and nothing else moves when it comes or goes.
    JournalWarning = Named(new TElidedLabel(this), "JournalWarning");
    JournalWarning->setFont(ArialFont(9, true));
    JournalWarning->setTextFormat(Qt::PlainText);
    JournalWarning->setIndent(4);
    JournalWarning->setAutoFillBackground(true);
    QPalette warning = JournalWarning->palette();
    warning.setColor(QPalette::Window, QColor(255, 224, 130));
    warning.setColor(QPalette::WindowText, Qt::black);
    JournalWarning->setPalette(warning);
    JournalWarning->setProperty("tag", kRunTimeTextTag);
    JournalWarning->hide();

    UndoBtn = Button(this, "UndoBtn", QStringLiteral("Rückgängig"), QRect(0, 0, 104, 20), 11,
                     QString::fromUtf8("Verworfene Meßwerte zurückholen (Strg+Z)"));
    UndoBtn->setFixedSize(104, 20);
    UndoBtn->hide();
}

// ---------------------------------------------------------------------------------------
// Creation, first showing, closing.

void TForm1::FormCreate()
{
    FreeInterval = 1.0 / 86400;
    // The design state has no language chosen, so this is a change and switches the
    // language once: the window is translated before the pass below.
    LangGrp->SetItemIndex(LanguageIndex);
    TranslateForm(1, FormsLanguageFile(), this);
    WriteFormTexts(FormsLanguageFile(), this);
    setWindowTitle(kTitle);
    LoadDevicePicture(1, DevicePicture);
    qCombo->setCurrentIndex(0);
    FSession.SetFactor(1.0f);
    FSession.SetDevice(ModelOfDeviceItem(DeviceGrp->ItemIndex()));
    NBK->setCurrentIndex(0);
    NBK2->setCurrentIndex(0);
    mbCombo->setCurrentIndex(0);
    IntervalChoice = 2;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FShown) return;
    FShown = true;
    FormShow();
}

void TForm1::FormShow()
{
    // The window is on the screen at once; the meter is connected on the session's worker and
    // the splash goes when that has ended. The program submits the start before it builds the
    // window; a start that ended meanwhile is shown now.
    switch (FSession.StartState()) {
    case tMeasuringSession::tStartState::NotStarted:
        if (!FSession.Start() && FCloseSplash) FCloseSplash();
        break;
    case tMeasuringSession::tStartState::Starting:
        break;
    case tMeasuringSession::tStartState::Done:
        Identified(FSession.FoundModel());
        ShowVersion(FSession.VersionText());
        StartEnded();
        break;
    }
}

void TForm1::StartEnded()
{
    if (FCloseSplash) FCloseSplash();
    // Asked once the window is on the screen.
    QTimer::singleShot(0, this, &TForm1::OfferRecovery);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
}

// ---------------------------------------------------------------------------------------
// Start page.

void TForm1::ConfigBtnclick()
{
    // Refused while another operation runs: it would replace the meter under it.
    if (RefusedBusy()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FWaitCursor = true;
    if (!FSession.AutoConfig()) RestoreCursor();
}

void TForm1::RestoreCursor()
{
    if (!FWaitCursor) return;
    FWaitCursor = false;
    QApplication::restoreOverrideCursor();
}

// "AutoConfig" (or the start) has found its model.
void TForm1::Identified(tModel model)
{
    RestoreCursor();
    if (model == tModel::None) {
        // No model: no item chosen, and no device choice runs.
        const QSignalBlocker quiet(DeviceGrp);
        DeviceGrp->SetItemIndex(-1);
        FSession.SetDevice(tModel::None);
    } else {
        DeviceGrp->SetItemIndex(DeviceItemOf(model)); // runs the device choice only on a change
    }
    UpdateRangeCombo();
    UpdateMeterStatus();
    ShowConverters(); // the model found shows beside its converter
}

void TForm1::VersBtnclick()
{
    if (!FSession.ReadVersion()) RefusedBusy();
}

void TForm1::ShowVersion(const QString& text)
{
    Label1->setText(ShownLines(text));
}

void TForm1::InfoBtnclick()
{
    NBK->setCurrentIndex(0);
}

void TForm1::MeaBtnclick()
{
    qComboChange();
    NBK->setCurrentIndex(1);
}

void TForm1::LangGrpClick()
{
    const int index = LangGrp->ItemIndex();
    if (index < 0) return;
    // Qt's own texts and the number formats follow; every open window is told.
    InstallLanguage(index);
    // The range lists are the same in every language: the file's range items (written
    // from whatever list was shown then) must not replace the list of the chosen model.
    const QStringList ranges = ComboItems(mbCombo);
    TranslateForm(1, FormsLanguageFile(), this);
    for (int i = 0; i < ranges.size() && i < mbCombo->count(); ++i)
        mbCombo->setItemText(i, ranges[i]);
    WriteFormTexts(FormsLanguageFile(), this);
    CreateMsgManager();
    ShowConverters();
    // The forms file holds the caption of a stopped measurement.
    if (FMeters->Continuous()) SetMeasuringControls();
    UpdateMeterStatus();
    ShowJournalState();
    ShowFactor();
    ShowPace();
    UpdateChart();
    StatsPanel->update();
    update();
}

void TForm1::FollowConverters(tConverterWatch& watch, const QString& selection, bool fixed)
{
    FConverters = &watch;
    FConverterChoice = selection;
    FConverterFixed = fixed || !FSession.ConverterChoosable();
    connect(&watch, &tConverterWatch::Changed, this, &TForm1::ShowConverters);
    ConvLabel->show();
    ConvCombo->show();
    ConvCombo->setEnabled(!FConverterFixed);
    MetersBtn->show();
    connect(&watch, &tConverterWatch::Changed, this, &TForm1::ShowFurtherMeters);
    watch.Look();
    ShowConverters();
}

void TForm1::ShowConverters()
{
    if (!FConverters) return;
    const QSignalBlocker quiet(ConvCombo);
    // A list's tool tip is not kept in the forms file: it comes with the entries.
    ConvCombo->setToolTip(Msg("convHint", QString::fromUtf8("USB-Adapter, an dem das Messgerät "
                                                            "hängt; die Wahl gilt auch beim "
                                                            "nächsten Start")));
    ConvCombo->clear();
    if (FConverterFixed) {
        ConvCombo->addItem(Msg("convFixed", QStringLiteral("%1 (gewählt durch QUIRREL2_METER)"))
                               .arg(FConverterChoice),
                           FConverterChoice);
        return;
    }
    const tMeterCondition& meter = FSession.Condition();
    for (const tConverterEntry& entry :
         ConverterEntries(FConverters->Converters(), FConverterChoice,
                          meter.Reached ? meter.Port : QString(), FSession.FoundModel()))
        ConvCombo->addItem(entry.Text, entry.Selection);
    ConvCombo->setCurrentIndex(std::max(0, ConvCombo->findData(FConverterChoice)));
}

void TForm1::ConvComboChange(int index)
{
    const QString selection = ConvCombo->itemData(index).toString();
    if (selection == FConverterChoice) return;
    // Readings of another meter must not run on in the same list unnoticed.
    if (FMeters->Continuous()) {
        SetStatus(Msg("convWhileContinuous",
                      QString::fromUtf8("Den USB-Adapter erst nach dem kontinuierlichen Messen wechseln")));
        ShowConverters();
        return;
    }
    if (RefusedBusy()) {
        ShowConverters();
        return;
    }
    FConverterChoice = selection;
    SetConverterSetting(selection);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FWaitCursor = true;
    if (!FSession.ChooseConverter(selection)) RestoreCursor();
    ShowConverters();
}

void TForm1::ImgWinPaint()
{
    QRect target(QPoint(0, 0), ImgWin->LogicalExtent());
    if (target.isEmpty()) target = QRect(0, 0, 305, 377);
    DrawBitmapFitted(DevicePicture, target, *ImgWin->Canvas(), 4);
}

// ---------------------------------------------------------------------------------------
// Device catalogue and range choice.

void TForm1::DeviceGrpClick()
{
    const tModelTraits* model = ModelTraits(ModelOfDeviceItem(DeviceGrp->ItemIndex()));
    if (!model) return;
    tbBtn->hide();
    mbCombo->clear();
    mbCombo->addItems(model->DeviceRanges.Ranges);
    tbBtn->setVisible(model->TestPicture);
    mbCombo->setCurrentIndex(0);
    FSession.SetUnitCode(model->DeviceRanges.UnitCode);
    FSession.SetDevice(model->Model);
    SetAxisTitle();
    LoadDevicePicture(model->PictureId, DevicePicture);
    ImgWin->viewport()->update();
    ShowEmergencyBtn();
}

void TForm1::qComboChange()
{
    // While another operation runs the meter cannot answer: the lists stay as they are.
    FSession.ChooseQuantity(qCombo->currentIndex());
}

void TForm1::QuantityApplied(const QStringList& ranges, uint8_t)
{
    mbCombo->clear();
    mbCombo->addItems(ranges);
    mbCombo->setCurrentIndex(0);
    SetAxisTitle();
}

void TForm1::mbComboChange(int index)
{
    FSession.ChooseRange(index);
}

void TForm1::UpdateRangeCombo()
{
    mbCombo->setCurrentIndex(0);
    const tModelTraits* model = IdentifiedModel();
    mbCombo->setEnabled(!model || model->RangeChoice);
}

void TForm1::SetAxisTitle()
{
    SetAxisTitleFor(FSession.UnitCode());
}

void TForm1::SetAxisTitleFor(uint8_t unitCode)
{
    FAxisUnit = unitCode;
    ValueAxis->setTitleText(AxisTitle(unitCode, LanguageIndex));
}

// ---------------------------------------------------------------------------------------
// The survey window: it asks the session for the factor, the quantity's unit and the device
// each time it needs them, so that it never keeps anything that a device choice or
// "AutoConfig" replaces.

void TForm1::SurveyBtnclick()
{
    if (FSurvey) {
        FSurvey->showNormal();
        FSurvey->raise();
        FSurvey->activateWindow();
        return;
    }
    // A survey a crash left is offered before a new survey could take its file.
    if (!FSurveyOffered) {
        OfferSurveyRecovery();
        if (FSurvey) return;
    }
    MakeSurveyWindow(nullptr);
}

void TForm1::MakeSurveyWindow(const tSurveyDoc* restored)
{
    FSurvey = new TSurveyForm(FSession, this);
    FSurvey->setAttribute(Qt::WA_DeleteOnClose);
    // Restored before the journal follows, so that its first survey is the one left.
    if (restored) FSurvey->Restore(*restored);
    FSurvey->SetJournal(FSurveyJournal.get());
    FSurvey->show();
}

TSurveyForm* TForm1::SurveyWindow() const
{
    return FSurvey;
}

bool TForm1::CloseSurveyWindow()
{
    return !FSurvey || FSurvey->close();
}

// ---------------------------------------------------------------------------------------
// The emergency-lighting window: as the survey window, for illuminance meters.

void TForm1::ShowEmergencyBtn()
{
    const tModelTraits* model = ModelTraits(FSession.Device());
    EmergencyBtn->setEnabled(!model || !model->Luminance);
}

void TForm1::EmergencyBtnclick()
{
    if (FEmergency) {
        FEmergency->showNormal();
        FEmergency->raise();
        FEmergency->activateWindow();
        return;
    }
    if (!FEmergencyOffered) {
        OfferEmergencyRecovery();
        if (FEmergency) return;
    }
    MakeEmergencyWindow(nullptr);
}

void TForm1::MakeEmergencyWindow(const tEmergencyDoc* restored)
{
    FEmergency = new TEmergencyForm(FSession, this);
    FEmergency->setAttribute(Qt::WA_DeleteOnClose);
    // Restored before the journal follows, so that its first record is the one left.
    if (restored) FEmergency->Restore(*restored);
    FEmergency->SetJournal(FEmergencyJournal.get());
    FEmergency->show();
}

TEmergencyForm* TForm1::EmergencyWindow() const
{
    return FEmergency;
}

bool TForm1::CloseEmergencyWindow()
{
    return !FEmergency || FEmergency->close();
}
