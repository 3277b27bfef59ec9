// The test picture: five patches, a control panel with the reading and the grey level, and
// the poll that reads the spot meter while the window is open; and the guided nine-point
// measurement with its target, its steps and its result; the button that starts a display
// measurement over the picture, and the scene the picture tells the session.
#include "ui/tb.h"

#include "common/clock.h"
#include "common/displayscene.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "meter/meter.h"
#include "measuring/session.h"
#include "common/unit.h"
#include "meter/readingrule.h"
#include "meter/model.h"
#include "ui/displaydialogs.h"
#include "ui/displayview.h"
#include "ui/ninepanel.h"
#include "ui/savelist.h"
#include "ui/settings.h"
#include "ui/widgets.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kPollMs = 200;

constexpr int kPatchWidth = 257;
constexpr int kPatchHeight = 241;
constexpr int kPanelWidth = 257;
constexpr int kPanelHeight = 209;
// The centre patch is anchored on all sides: it keeps the margins it has at the design size
// (336 left, 341 right, 216 top, 217 bottom of a 934 by 674 client area).
constexpr int kCentreMarginsX = 336 + 341;
constexpr int kCentreMarginsY = 216 + 217;

const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);

// The control panel keeps clear of the target's arms and the meter.
constexpr int kPanelClearance = kTargetClearance;
// Around the result.
constexpr int kResultMargin = 24;

// A plain coloured area that keeps clicks to itself, so that a double click closes the
// window only on its background.
class TPatch : public QWidget {
public:
    TPatch(QWidget* parent, const QColor& colour) : QWidget(parent)
    {
        setAutoFillBackground(true);
        SetColour(colour);
    }
    void SetColour(const QColor& colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

void SetBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

double LevelOf(const QColor& grey)
{
    return grey.red() / 255.0;
}

} // namespace

tDisplayPlan& LastDisplayPlan()
{
    static tDisplayPlan plan;
    return plan;
}

tDisplayRecord& LastDisplayRecord()
{
    static tDisplayRecord record;
    return record;
}

TtbForm::TtbForm(tMeasuringSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FSession(session)
{
    setObjectName(QStringLiteral("tbForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Testbild"));
    setAutoFillBackground(true);
    SetBackground(this, kSilver);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    resize(942, 701);
    // The window holds the keyboard focus while measuring, so that Space and Return reach no
    // button that would close it or drop the points.
    setFocusPolicy(Qt::StrongFocus);

    const auto patch = [this](const char* name, int x, int y) {
        auto* p = new TPatch(this, kGrey);
        p->setObjectName(QString::fromLatin1(name));
        p->setGeometry(x, y, kPatchWidth, kPatchHeight);
        return p;
    };
    Panel1 = patch("Panel1", 0, -8);
    Panel2 = patch("Panel2", 0, 432);
    Panel3 = patch("Panel3", 672, 0);
    Panel4 = patch("Panel4", 672, 432);
    Panel5 = patch("Panel5", 336, 216);

    Panel6 = new TPatch(this, kSilver);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setGeometry(336, 464, kPanelWidth, kPanelHeight);

    Label1 = new QLabel(Panel6);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(32);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setGeometry(8, 56, kPanelWidth - 16, 40);

    colGrp = new TRadioGroup(
        QStringLiteral("mode"),
        {QStringLiteral("0 %"), QStringLiteral("50 %"), QStringLiteral("100 %")}, Panel6);
    colGrp->setObjectName(QStringLiteral("colGrp"));
    colGrp->setGeometry(8, 104, 241, 81);
    colGrp->SetItemIndex(1);
    connect(colGrp, &TRadioGroup::Click, this, &TtbForm::colGrpClick);

    Button1 = new TRoundButton(QStringLiteral("quit"), Panel6, 11);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(96, 192, 75, 17);
    Button1->setFocusPolicy(Qt::TabFocus);
    connect(Button1, &QPushButton::clicked, this, &TtbForm::Button1Click);

    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("mTimer"));
    mTimer->setInterval(kPollMs);
    connect(mTimer, &QTimer::timeout, this, &TtbForm::mTimerTimer);

    // The nine-point measurement. Its texts are the program's translated ones, unlike the
    // rest of this window's.
    NineBtn = new TRoundButton(Msg("tb9Btn", QStringLiteral("9 Punkte")), Panel6, 13);
    NineBtn->setObjectName(QStringLiteral("NineBtn"));
    NineBtn->setToolTip(Msg("tb9BtnHint", QString::fromUtf8("Gleichmäßigkeit an neun Punkten "
                                                            "und Kontrast messen")));
    NineBtn->setGeometry(8, 12, 116, 30);
    NineBtn->setFocusPolicy(Qt::TabFocus);
    connect(NineBtn, &QPushButton::clicked, this, &TtbForm::NineBtnclick);

    DisplayBtn = new TRoundButton(
        Msg("tbDisplayBtn", QString::fromUtf8("Displaymessung …")), Panel6, 11);
    DisplayBtn->setObjectName(QStringLiteral("DisplayBtn"));
    DisplayBtn->setToolTip(Msg("tbDisplayBtnHint",
                               QString::fromUtf8("Display messen: Aufwärmen, Graustufen, "
                                                 "Gleichmäßigkeit und Kontrast")));
    DisplayBtn->setGeometry(133, 12, 116, 30);
    DisplayBtn->setFocusPolicy(Qt::TabFocus);
    connect(DisplayBtn, &QPushButton::clicked, this, &TtbForm::DisplayBtnclick);

    NinePrompt = new QLabel(Panel6);
    NinePrompt->setObjectName(QStringLiteral("NinePrompt"));
    NinePrompt->setGeometry(8, 2, 241, 54);
    NinePrompt->setWordWrap(true);
    NinePrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    NinePrompt->hide();

    NineGuide = new QWidget(Panel6);
    NineGuide->setObjectName(QStringLiteral("NineGuide"));
    NineGuide->setGeometry(8, 104, 241, 81);
    NineGuide->hide();
    const auto guideButton = [this](const char* name, const QRect& r, auto handler) {
        auto* b = new TRoundButton(QString(), NineGuide, 13);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(r);
        // A click leaves the focus with the window: Space then presses nothing.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    MeasBtn = guideButton("MeasBtn", QRect(0, 4, 241, 34), &TtbForm::MeasBtnclick);
    BackBtn = guideButton("BackBtn", QRect(0, 48, 116, 28), &TtbForm::BackBtnclick);
    CancelBtn = guideButton("CancelBtn", QRect(125, 48, 116, 28), &TtbForm::CancelBtnclick);

    NineResult = new TNineResultPanel(this);
    NineResult->hide();
    connect(NineResult->CopyBtn(), &QPushButton::clicked, this, &TtbForm::CopyBtnclick);
    connect(NineResult->SaveBtn(), &QPushButton::clicked, this, &TtbForm::SaveBtnclick);
    connect(NineResult->RepeatBtn(), &QPushButton::clicked, this, &TtbForm::NineBtnclick);
    connect(NineResult->CloseBtn(), &QPushButton::clicked, this, &TtbForm::CancelBtnclick);

    ApplyGreyLevel();

    // The model "AutoConfig" found decides, not whatever "Messen" identified since.
    FPolls = FSession.PollsTestPicture();
    connect(&FSession, &tMeasuringSession::MeterReplaced, this, &TtbForm::ForgetMeter);
    connect(&FSession, &tMeasuringSession::BusyChanged, this, &TtbForm::SetPanelLook);
}

TtbForm::~TtbForm()
{
    // The picture is gone: a simulated meter reads the room again.
    FSession.HideScene();
}

void TtbForm::ForgetMeter()
{
    if (!FPolls) return;
    FPolls = false;
    mTimer->stop();
    // Nothing is left to switch off: a quit that waited for the poll happens now.
    if (QuitRequested) QTimer::singleShot(0, this, &QWidget::close);
    // Without polling, a guided measurement goes on with "Messen".
    else if (FMode == tMode::Guided) ShowNineStep();
    if (FDisplay) FDisplay->StopPolling();
}

void TtbForm::ArrangeControls()
{
    const int w = width();
    const int h = height();
    Panel1->move(0, -8);
    Panel2->move(0, h - Panel2->height());
    Panel3->move(w - kPatchWidth - 2, 0);
    Panel4->move(w - kPatchWidth - 2, h - Panel4->height());
    Panel6->move((w - Panel6->width()) / 2, h - Panel6->height());
    const int cw = std::max(0, w - kCentreMarginsX);
    const int ch = std::max(0, h - kCentreMarginsY);
    Panel5->setGeometry((w - cw) / 2, (h - ch) / 2, cw, ch);

    if (FMode == tMode::Guided)
        Panel6->move(
            PanelPlaceAwayFrom(size(), Panel6->size(), TargetPosition(), kPanelClearance).topLeft());
    if (FMode == tMode::Result) {
        // The room above the control panel, never less than the panel's design size; the
        // window's size alone decides, so that the result's texts move nothing.
        const QSize room(w - 2 * kResultMargin, h - Panel6->height() - 2 * kResultMargin);
        const QSize r = room.expandedTo(NineResult->minimumSize())
                            .expandedTo(NineResult->minimumSizeHint());
        NineResult->setGeometry(std::max(0, (w - r.width()) / 2),
                                std::max(0, (h - Panel6->height() - r.height()) / 2), r.width(),
                                r.height());
    }
    if (FDisplay) FDisplay->setGeometry(rect());
    // The centre patch follows the window's size.
    else if (FMode == tMode::Picture) TellScene();
}

void TtbForm::colGrpClick()
{
    // A grey level chosen under a result goes back to the picture.
    if (FMode != tMode::Picture) ShowPicture();
    else ApplyGreyLevel();
}

void TtbForm::ApplyGreyLevel()
{
    const int level = colGrp->ItemIndex();
    SetBackground(this, level == 0 ? Qt::black : kSilver);
    const QColor patchColour = level == 2 ? QColor(Qt::white) : kGrey;
    for (QWidget* p : {Panel1, Panel2, Panel3, Panel4, Panel5}) {
        static_cast<TPatch*>(p)->SetColour(patchColour);
        p->setVisible(level != 0);
    }
    TellScene();
}

void TtbForm::TellScene()
{
    if (FDisplay) return; // the display measurement tells its own
    tDisplayScene scene;
    if (FMode == tMode::Guided) {
        // The nine-point step: a white field, or black, the meter at the step's point.
        const int point = FRun.Finished() ? kCentrePoint : FRun.Point();
        scene.Level = FRun.OnBlack() ? 0 : 1;
        scene.SpotX = PointPercentX(point) / 100.0;
        scene.SpotY = PointPercentY(point) / 100.0;
    } else if (FMode == tMode::Result) {
        scene.Level = LevelOf(kSilver);
    } else if (colGrp->ItemIndex() == 0) {
        scene.Level = 0;
    } else {
        // The centre patch on the silver background, the meter on it.
        scene.Pattern = tScenePattern::Patch;
        scene.Level = colGrp->ItemIndex() == 2 ? 1.0 : LevelOf(kGrey);
        scene.Background = LevelOf(kSilver);
        const double area = double(std::max(1, width())) * std::max(1, height());
        scene.PatchShare = std::clamp(Panel5->width() * double(Panel5->height()) / area, 0.0, 1.0);
    }
    FSession.ShowScene(scene);
}

void TtbForm::SwitchKeysOn()
{
    if (FPolls) FSession.SendKeys(true);
}

void TtbForm::mTimerTimer()
{
    mTimer->stop();
    if (QuitRequested) {
        // The window goes first; "KEY 0" follows as soon as the meter is free.
        const bool keysOff = FPolls;
        FPolls = false;
        close();
        if (keysOff) FSession.SendKeys(false);
        return;
    }
    if (!FPolls) return;
    // While another operation uses the meter, the next poll asks.
    if (!FSession.Poll(this, [this](bool ready, float value, uint8_t unit) {
            Polled(ready, value, unit);
        }))
        mTimer->start();
}

void TtbForm::Polled(bool ready, float value, uint8_t unit)
{
    if (ready) {
        ShowReading(value, unit);
        if (FDisplay) FDisplay->Polled(value, unit);
        else if (FMode == tMode::Guided) TakeReading(value, unit);
    }
    // A meter forgotten meanwhile is not polled again; a quit is carried out by the next poll.
    if (FPolls) mTimer->start();
}

void TtbForm::ShowReading(float value, uint8_t unit)
{
    // "OVL" and "ERR" as the main window shows them, never the link's sentinel values.
    const tReadingOutcome reading = ApplyReadingRule(value, unit, 1.0f, tModel::None, tReadingMode::Single);
    Label1->setText(reading.Listed ? NineValueText(value, unit, NineDecimalPoint())
                                   : reading.Display);
}

void TtbForm::RequestQuit()
{
    QuitRequested = true;
    if (!FPolls) close();
    // With a meter the next poll closes the window and switches the keys off.
}

QMessageBox* TtbForm::QuitQuestion() const
{
    return FQuitQuestion;
}

bool TtbForm::HoldsUnkeptPoints() const
{
    if (FDisplay && FDisplay->HoldsReadings()) return true;
    return FMode != tMode::Picture && FRun.Step() > 0 && !FResultKept;
}

void TtbForm::AskToQuit()
{
    if (!HoldsUnkeptPoints()) {
        RequestQuit();
        return;
    }
    // One closed a moment ago may still wait to be deleted.
    if (FQuitQuestion && FQuitQuestion->isVisible()) return;
    FQuitQuestion = OpenDropQuestion(
        this, QStringLiteral("QuitQuestion"),
        Msg("tb9QuitAsk", QString::fromUtf8("Die gemessenen Punkte gehen beim Schließen "
                                            "verloren. Testbild trotzdem schließen?")),
        [this] { RequestQuit(); });
}

void TtbForm::FormDblClick()
{
    AskToQuit();
}

void TtbForm::Button1Click()
{
    AskToQuit();
}

void TtbForm::FormShow()
{
    if (FPolls && !QuitRequested && !mTimer->isActive()) mTimer->start();
}

// ---- the nine-point measurement

QPoint TtbForm::TargetPosition() const
{
    return NinePointPosition(FRun.Finished() ? kCentrePoint : FRun.Point(), size());
}

int64_t TtbForm::NowMs() const
{
    return FSession.Clock().WallMs();
}

void TtbForm::SetPanelLook()
{
    const bool guided = FMode == tMode::Guided;
    NineBtn->setVisible(!guided);
    DisplayBtn->setVisible(!guided);
    colGrp->setVisible(!guided);
    NinePrompt->setVisible(guided);
    NineGuide->setVisible(guided);
    // A polled meter brings its readings itself, when its key is pressed.
    MeasBtn->setVisible(guided && !FPolls);
    MeasBtn->setEnabled(!FSession.Busy());
    SetPanelDark(Panel6, guided && FRun.OnBlack());
}

void TtbForm::ShowPicture()
{
    FMode = tMode::Picture;
    NineResult->hide();
    SetPanelLook();
    ApplyGreyLevel();
    ArrangeControls();
    update();
}

void TtbForm::NineBtnclick()
{
    if (FSession.Busy() || FDisplay) return;
    FRun.Restart();
    // A black below the meter's finest step gives the contrast's lower bound.
    FRun.SetResolution(FSession.Resolution());
    Label1->clear();
    ShowNineStep();
}

void TtbForm::ShowNineStep(const QString& note)
{
    FMode = tMode::Guided;
    FResultKept = false;
    NineResult->hide();
    // Off whatever control had it, which may be hidden now or close the window on Space.
    setFocus();
    SetBackground(this, FRun.OnBlack() ? Qt::black : Qt::white);
    for (QWidget* p : {Panel1, Panel2, Panel3, Panel4, Panel5})
        p->hide();
    SetPanelLook();
    TellScene();

    const QString title =
        FRun.OnBlack()
            ? Msg("tb9Black", QStringLiteral("Mitte auf Schwarz (Kontrast)"))
            : Msg("tb9Point", QStringLiteral("Punkt %1 von 9")).arg(FRun.Step() + 1);
    const QString hint =
        !note.isEmpty() ? note
        : FPolls ? Msg("tb9KeyHint", QString::fromUtf8("Messgerät auf das Ziel halten und die "
                                                       "Taste am Messgerät drücken."))
                : Msg("tb9MeasHint", QString::fromUtf8("Messgerät auf das Ziel halten und "
                                                       "„Messen“ drücken."));
    NinePrompt->setText(QStringLiteral("<b style=\"font-size:14px\">%1</b><br>%2")
                            .arg(title.toHtmlEscaped(), hint.toHtmlEscaped()));
    MeasBtn->setText(Msg("tb9MeasBtn", QStringLiteral("Messen")));
    MeasBtn->setToolTip(
        Msg("tb9MeasBtnHint", QString::fromUtf8("Meßwert für das Ziel nehmen")));
    BackBtn->setText(Msg("tb9BackBtn", QString::fromUtf8("Zurück")));
    BackBtn->setToolTip(
        Msg("tb9BackBtnHint", QString::fromUtf8("Einen Punkt zurück (Rücktaste)")));
    BackBtn->setEnabled(FRun.Step() > 0);
    CancelBtn->setText(Msg("tb9CancelBtn", QStringLiteral("Abbrechen")));
    CancelBtn->setToolTip(Msg("tb9CloseHint", QStringLiteral("Zurück zum Testbild")));

    ArrangeControls();
    update();
}

void TtbForm::ShowNineResult()
{
    FMode = tMode::Result;
    SetBackground(this, kSilver);
    SetPanelLook();
    NineResult->ShowResult(FRun.Result(), NineDecimalPoint());
    NineResult->show();
    NineResult->raise();
    setFocus();
    ArrangeControls();
    TellScene();
    update();
}

void TtbForm::TakeReading(float value, uint8_t unit)
{
    switch (FRun.Take(value, unit, NowMs())) {
    case tNineTake::Taken:
        if (FRun.Finished()) ShowNineResult();
        else ShowNineStep();
        break;
    case tNineTake::Overload:
        ShowNineStep(Msg("tb9Overload",
                         QString::fromUtf8("Überlauf: nicht gemessen. Bitte noch einmal.")));
        break;
    case tNineTake::NoReading:
        ShowNineStep(
            Msg("tb9NoReading", QString::fromUtf8("Kein Meßwert. Bitte noch einmal.")));
        break;
    case tNineTake::OtherUnit:
        ShowNineStep(Msg("tb9OtherUnit",
                         QString::fromUtf8("Andere Einheit als bei Punkt 1: nicht übernommen.")));
        break;
    case tNineTake::Finished:
        break;
    }
}

void TtbForm::MeasBtnclick()
{
    if (FMode != tMode::Guided) return;
    // Busy or without a meter, nothing is measured, and the step says so.
    if (!FSession.MeasureFor(this, [this](float value, uint8_t unit) { Measured(value, unit); }))
        Measured(ReadingNone, UnitLux);
}

void TtbForm::Measured(float value, uint8_t unit)
{
    ShowReading(value, unit);
    // Cancelled or quit while the meter answered: the reading belongs to no point.
    if (FMode == tMode::Guided && !QuitRequested) TakeReading(value, unit);
}

void TtbForm::BackBtnclick()
{
    if (FSession.Busy()) return;
    if (FMode == tMode::Result || (FMode == tMode::Guided && FRun.Step() > 0)) {
        FRun.Back();
        ShowNineStep();
    }
}

void TtbForm::CancelBtnclick()
{
    if (FSession.Busy()) return;
    ShowPicture();
}

void TtbForm::CopyBtnclick()
{
    if (FMode != tMode::Result) return;
    QGuiApplication::clipboard()->setText(NineClipboardText(FRun.Result(), NineDecimalPoint()));
    FResultKept = true;
    NineResult->SetNote(Msg("tb9Copied", QStringLiteral("In die Zwischenablage kopiert.")));
}

namespace {

QString ChooseCsvFile(QWidget* parent)
{
    static QString last;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Msg("tb9CsvFilter", QStringLiteral("CSV-Dateien")) +
                         QStringLiteral(" (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (!last.isEmpty()) dialog.selectFile(last);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    last = dialog.selectedFiles().first();
    return last;
}

} // namespace

void TtbForm::SaveBtnclick()
{
    if (FMode != tMode::Result) return;
    const QByteArray bytes = NinePointCsv(FRun, UserCsvStyle());
    const QString path = FChooseCsv ? FChooseCsv(this) : ChooseCsvFile(this);
    if (path.isEmpty()) return;
    if (!SaveFileOrReport(path, bytes, [] {
            return Msg("tb9SaveErr", QStringLiteral("Die Messung konnte nicht gespeichert werden"));
        }))
        return;
    FResultKept = true;
    NineResult->SetNote(Msg("tb9Saved", QStringLiteral("Gespeichert: %1")).arg(path));
}

// ---- the display measurement

TDisplayView* TtbForm::DisplayView() const
{
    return FDisplay;
}

void TtbForm::DisplayBtnclick()
{
    if (FDisplay || FPlanDialog || QuitRequested) return;
    auto* dialog = new TDisplayPlanDialog(LastDisplayPlan(), LastDisplayRecord(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // In front of the picture, which stays on top.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        LastDisplayPlan() = dialog->Plan();
        LastDisplayRecord() = dialog->Record();
        StartDisplay(LastDisplayPlan(), LastDisplayRecord());
    });
    FPlanDialog = dialog;
    dialog->open();
}

void TtbForm::StartDisplay(const tDisplayPlan& plan, const tDisplayRecord& record)
{
    if (FDisplay || QuitRequested) return;
    // A nine-point measurement in progress gives way, as a grey level chosen does.
    if (FMode != tMode::Picture) ShowPicture();
    tDisplayRecord r = record;
    const tModelTraits* model = FSession.Model();
    const QString name = model ? QString::fromLatin1(model->Name) : QString();
    // The version reply has a line for the identification and one for the firmware.
    const QString version = FSession.VersionText().simplified();
    r.Meter = version.isEmpty() ? name : QStringLiteral("%1, %2").arg(name, version);
    r.StartMs = FSession.Clock().WallMs();
    FDisplay = new TDisplayView(FSession, plan, FSession.Resolution(), r, FPolls, parentWidget(),
                                this);
    connect(FDisplay, &TDisplayView::Finished, this, &TtbForm::DisplayEnded);
    FDisplay->setGeometry(rect());
    // Out of the way of Tab and Space while the view covers it.
    Panel6->hide();
    FDisplay->show();
    FDisplay->raise();
    FDisplay->Start();
}

void TtbForm::DisplayEnded()
{
    if (TDisplayView* view = FDisplay) {
        FDisplay = nullptr;
        view->hide();
        // It may be the caller of this signal, deep in its handler.
        view->deleteLater();
    }
    Panel6->show();
    ShowPicture();
    setFocus();
}

void TtbForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (FMode != tMode::Guided) return;
    QPainter painter(this);
    DrawMeterTarget(painter, TargetPosition(),
                    FRun.OnBlack() ? QColor(Qt::white) : QColor(Qt::black));
}

void TtbForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TtbForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

void TtbForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    FormDblClick();
}

void TtbForm::keyPressEvent(QKeyEvent* event)
{
    // While a display measurement runs, its keys go to it, whichever control has the focus.
    if (FDisplay && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace)) {
        QCoreApplication::sendEvent(FDisplay, event);
        return;
    }
    // Esc quits like the "quit" button, so that the spot meter still gets its keys back.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        AskToQuit();
        return;
    }
    if (event->key() == Qt::Key_Backspace && FMode != tMode::Picture) {
        event->accept();
        BackBtnclick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TtbForm::closeEvent(QCloseEvent* event)
{
    // While polling only the poll may close the window, so that "KEY 0" follows the close.
    if (FPolls) {
        event->ignore();
        QuitRequested = true;
        return;
    }
    event->accept();
    FSession.HideScene();
}

TtbForm* ShowTestPicture(tMeasuringSession& session, QWidget* mainWindow)
{
    auto* form = new TtbForm(session, mainWindow);
    QScreen* screen = mainWindow ? mainWindow->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) form->setGeometry(screen->geometry());
    form->ArrangeControls();
    form->SwitchKeysOn();
    form->showFullScreen();
    return form;
}
