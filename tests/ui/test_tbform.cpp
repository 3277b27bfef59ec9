// The test-picture window: its layout on two screens, the grey levels, the key commands and
// the poll on a scripted spot meter, closing, and a meter that is busy or replaced; the
// guided nine-point measurement with the polled spot meter and with "Messen", and its result;
// and the model that decides whether the picture polls.
#include "common/unit.h"
#include "common/valuetext.h"
#include "measurerig.h"
#include "measuring/session.h"
#include "meter/model.h"
#include "meterrig.h"
#include "ui/displaytexts.h"
#include "ui/ninepanel.h"
#include "ui/settings.h"
#include "ui/tb.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// An inline measuring session on a scripted converter, without a meter: every operation has
// ended when the call that asked for it returns.
struct tPictureRig : tMeterRig {
    tMeasuringSession Session{Ftdi, Clock, tMeasuringSession::tWorker::Inline};

    // The pictures use the session: they go before it.
    ~tPictureRig()
    {
        // Found first: a picture takes its question box, another top-level window, along.
        QList<TtbForm*> pictures;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* picture = qobject_cast<TtbForm*>(w)) pictures << picture;
        qDeleteAll(pictures);
    }
};

// A spot meter (or another model) in the session, with the model "AutoConfig" would have
// found for it; the test sets its status and readings.
struct tSpotRig : tPictureRig {
    QByteArray Status = "RMS 00\r\n";
    QByteArray Reading = "12345 E-3 CD\r\n";
    QByteArray Measured = "PHOT 12345 E-3 CD\r\n"; // the reply to "MEASURE:PHOT?"

    explicit tSpotRig(const QByteArray& model = "508")
    {
        Ftdi.Responder = [this, model](const QByteArray& line) -> QByteArray {
            if (line == "*IDN?") return "KESTROM METER " + model + "\r\n";
            if (line == "VER?") return "VER 1.07\r\n";
            if (line == "RMS?") return Status;
            if (line == "?") return Reading;
            if (line == "MEASURE:PHOT?") return Measured;
            return "OK\r\n";
        };
        Session.AdoptMeter(std::make_unique<tMeter>(Ftdi, Clock),
                           ModelOfIdCode(model.toInt())->Model);
        Forget();
    }
};

// Lets the window go as the event loop would after it closed itself.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* Part(TtbForm* form, const char* name)
{
    return form->findChild<QWidget*>(QString::fromLatin1(name));
}

QString Reading(TtbForm* form)
{
    return form->findChild<QLabel*>(QStringLiteral("Label1"))->text();
}

QColor PixelAt(TtbForm* form, QPoint p)
{
    return form->grab(QRect(p, QSize(1, 1))).toImage().pixelColor(0, 0);
}

// A point of the background: between the top-left patch and the centre patch.
const QPoint kBackground(300, 100);

template <class T = QPushButton> T* Control(TtbForm* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}

// How far a point lies outside a rectangle, in the larger direction.
int Outside(const QRect& r, QPoint p)
{
    return std::max({r.left() - p.x(), p.x() - r.right(), r.top() - p.y(), p.y() - r.bottom(), 0});
}

// The target and the panel of the step the window shows: the target where the step's point
// lies, the control panel well clear of it, the field white or, for the last step, black.
void CheckStep(TtbForm* form, int step)
{
    QCOMPARE(form->Mode(), TtbForm::tMode::Guided);
    QCOMPARE(form->NineRun().Step(), step);
    const bool black = step == tNinePointRun::kBlackStep;
    const QPoint target = NinePointPosition(black ? kCentrePoint : step, form->size());
    QCOMPARE(form->TargetPosition(), target);
    QVERIFY(Outside(Part(form, "Panel6")->geometry(), target) > 100);
    const QColor field = black ? QColor(Qt::black) : QColor(Qt::white);
    const QColor ink = black ? QColor(Qt::white) : QColor(Qt::black);
    // Plain field where the meter reads, the ring around it.
    QCOMPARE(PixelAt(form, target), field);
    QCOMPARE(PixelAt(form, target + QPoint(20, 0)), field);
    QCOMPARE(PixelAt(form, target + QPoint(44, 0)), ink);
    QCOMPARE(PixelAt(form, target + QPoint(0, -70)), ink); // an arm of the cross
    for (const char* patch : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5"})
        QVERIFY(Part(form, patch)->isHidden());
}

// The default locale, which the chosen language sets, for one test.
struct tDefaultLocale {
    QLocale Before;
    explicit tDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~tDefaultLocale() { QLocale::setDefault(Before); }
};

// Answers the question whether to drop the measured points with "&Ja" or "&Nein".
void AnswerQuitQuestion(TtbForm* form, bool drop)
{
    QMessageBox* box = form->QuitQuestion();
    QVERIFY(box && box->isVisible());
    const QString caption = drop ? QStringLiteral("&Ja") : QStringLiteral("&Nein");
    for (QAbstractButton* button : box->buttons())
        if (button->text() == caption) return button->click();
    QFAIL("no such button");
}

// The readings of the steps in cd/m²: 101 .. 109 on white, 0.5 on black.
QByteArray StepReading(int step)
{
    return step == tNinePointRun::kBlackStep ? QByteArray("5 E-1 CD")
                                             : QByteArray::number(101 + step) + " E0 CD";
}

} // namespace

class TestTbForm : public QObject {
    Q_OBJECT
private slots:
    void layoutOnTheMainWindowsScreen_data();
    void layoutOnTheMainWindowsScreen();
    void greyLevels_data();
    void greyLevels();
    void keyOnBeforeShowing();
    void poll_data();
    void poll();
    void closingSendsKeyOff_data();
    void closingSendsKeyOff();
    void closedByTheWindowSystem();
    void withoutMeter();
    void busyMeterIsLeftAlone();
    void keyOnWhileMeterBusy();
    void forgottenMeter_data();
    void forgottenMeter();
    void followsTheModelAutoConfigFound_data();
    void followsTheModelAutoConfigFound();

    void ninePointsWithThePolledSpotMeter();
    void ninePointsWithMessen();
    void messenWhileTheMeterIsBusy();
    void nineResult();
    void nineResultSaveFails();
    void guidedReadingsAreNotListed();
    void spaceAndReturnKeepTheMeasurement_data();
    void spaceAndReturnKeepTheMeasurement();
    void quittingAsksBeforeDroppingPoints_data();
    void quittingAsksBeforeDroppingPoints();
    void darkPanelOnTheBlackStep();
    void resultTakesTheRoom();
};

void TestTbForm::layoutOnTheMainWindowsScreen_data()
{
    QTest::addColumn<int>("screen");
    QTest::newRow("1024 x 768") << 0;
    QTest::newRow("1920 x 1080") << 1;
}

void TestTbForm::layoutOnTheMainWindowsScreen()
{
    QFETCH(int, screen);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    const QRect area = screens[screen]->geometry();

    tPictureRig rig;
    QWidget mainWindow;
    mainWindow.setGeometry(area.x() + 50, area.y() + 50, 763, 476);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QCOMPARE(mainWindow.screen(), screens[screen]);

    TtbForm* form = ShowTestPicture(rig.Session, &mainWindow);
    QVERIFY(form->isVisible());
    QCOMPARE(form->geometry(), area);
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);

    const int w = area.width(), h = area.height();
    QCOMPARE(Part(form, "Panel1")->geometry(), QRect(0, -8, 257, 241));
    QCOMPARE(Part(form, "Panel2")->geometry(), QRect(0, h - 241, 257, 241));
    QCOMPARE(Part(form, "Panel3")->geometry(), QRect(w - 259, 0, 257, 241));
    QCOMPARE(Part(form, "Panel4")->geometry(), QRect(w - 259, h - 241, 257, 241));
    QCOMPARE(Part(form, "Panel6")->geometry(), QRect((w - 257) / 2, h - 209, 257, 209));
    // The centre patch grows with the screen and stays centred.
    const QRect centre = Part(form, "Panel5")->geometry();
    QCOMPARE(centre.size(), QSize(w - 677, h - 433));
    QVERIFY(qAbs(centre.center().x() - w / 2) <= 1);
    QVERIFY(qAbs(centre.center().y() - h / 2) <= 1);
    form->close();
}

void TestTbForm::greyLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("patches"); // invalid: hidden
    QTest::newRow("0 %") << 0 << QColor(Qt::black) << QColor();
    QTest::newRow("50 %") << 1 << QColor(192, 192, 192) << QColor(128, 128, 128);
    QTest::newRow("100 %") << 2 << QColor(192, 192, 192) << QColor(Qt::white);
}

void TestTbForm::greyLevels()
{
    QFETCH(int, level);
    QFETCH(QColor, background);
    QFETCH(QColor, patches);

    tPictureRig rig;
    TtbForm* form = ShowTestPicture(rig.Session);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* colGrp = form->findChild<TRadioGroup*>(QStringLiteral("colGrp"));
    QCOMPARE(colGrp->Items(), QStringList({"0 %", "50 %", "100 %"}));
    QCOMPARE(colGrp->ItemIndex(), 1); // opens as "50 %"
    if (level != 1) {
        QAbstractButton* item = colGrp->ItemButton(level);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2)); // its circle
    }

    QCOMPARE(PixelAt(form, kBackground), background);
    for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5"}) {
        QWidget* patch = Part(form, name);
        QCOMPARE(patch->isVisible(), patches.isValid());
        const QRect r = patch->geometry();
        const QPoint inside(r.center().x(), std::max(r.center().y(), 0));
        QCOMPARE(PixelAt(form, inside), patches.isValid() ? patches : background);
    }
    // The control panel keeps its look.
    QWidget* panel = Part(form, "Panel6");
    QVERIFY(panel->isVisible());
    QCOMPARE(PixelAt(form, panel->geometry().topLeft() + QPoint(2, 2)), QColor(192, 192, 192));
}

void TestTbForm::keyOnBeforeShowing()
{
    tSpotRig rig;
    bool shownAtKeyOn = true;
    rig.Clock.DuringPause = [&](uint32_t) {
        shownAtKeyOn = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TtbForm*>(w) && w->isVisible()) shownAtKeyOn = true;
    };
    TtbForm* form = ShowTestPicture(rig.Session);
    rig.Clock.DuringPause = nullptr;

    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"KEY 1"});
    QCOMPARE(rig.Clock.Pauses, std::vector<uint32_t>{2000});
    QVERIFY(!shownAtKeyOn);
    QVERIFY(form->isVisible());
    QCOMPARE(form->PollTimer()->interval(), 200);
    QVERIFY(form->PollTimer()->isActive());
    QVERIFY(Reading(form).isEmpty());
}

void TestTbForm::poll_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("shown");

    const QString point = LocaleDecimalPoint();
    QTest::newRow("0x41: fetched") << QByteArray("RMS 41\r\n") << QByteArray("12345 E-3 CD\r\n")
                                   << QByteArrayList{"RMS?", "?"} << "12" + point + "35 cd/m\u00b2";
    QTest::newRow("0x00: nothing new") << QByteArray("RMS 00\r\n") << QByteArray("1 E0 CD\r\n")
                                       << QByteArrayList{"RMS?"} << QString();
    QTest::newRow("0xBF: bit 6 clear") << QByteArray("RMS BF\r\n") << QByteArray("1 E0 CD\r\n")
                                       << QByteArrayList{"RMS?"} << QString();
    QTest::newRow("silent meter") << QByteArray() << QByteArray() << QByteArrayList{"RMS?"}
                                  << QString();
    // What is not a reading is named, as in the main window's value display.
    QTest::newRow("overload") << QByteArray("RMS 40\r\n") << QByteArray("OVL\r\n")
                              << QByteArrayList{"RMS?", "?"} << QStringLiteral("OVL");
    QTest::newRow("error reply") << QByteArray("RMS 40\r\n") << QByteArray("ERR\r\n")
                                 << QByteArrayList{"RMS?", "?"} << QStringLiteral("ERR");
    QTest::newRow("no reading after the status") << QByteArray("RMS 40\r\n") << QByteArray()
                                                 << QByteArrayList{"RMS?", "?"}
                                                 << QStringLiteral("ERR");
    QTest::newRow("footcandle") << QByteArray("RMS 40\r\n") << QByteArray("5 E0 FC\r\n")
                                << QByteArrayList{"RMS?", "?"} << "5" + point + "00 fc";
}

void TestTbForm::poll()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, reading);
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, shown);

    tSpotRig rig;
    rig.Status = status;
    rig.Reading = reading;
    TtbForm* form = ShowTestPicture(rig.Session);
    rig.Forget();

    form->mTimerTimer();
    QCOMPARE(rig.Ftdi.Lines, lines);
    QCOMPARE(Reading(form), shown);
    QVERIFY(form->PollTimer()->isActive()); // polling goes on
    QVERIFY(form->isVisible());
}

void TestTbForm::closingSendsKeyOff_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("quit") << "quit";
    QTest::newRow("double click") << "double click";
    QTest::newRow("Esc") << "Esc";
    // Keys reach the focused control first; Esc must still get through to the window.
    QTest::newRow("Esc on the grey levels") << "Esc on colGrp";
}

void TestTbForm::closingSendsKeyOff()
{
    QFETCH(QString, how);
    tSpotRig rig;
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    rig.Forget();

    if (how == "double click")
        QTest::mouseDClick(form, Qt::LeftButton, {}, kBackground);
    else if (how == "Esc")
        QTest::keyClick(form, Qt::Key_Escape);
    else if (how == "Esc on colGrp")
        QTest::keyClick(form->findChild<TRadioGroup*>(QStringLiteral("colGrp"))->ItemButton(1),
                        Qt::Key_Escape);
    else
        form->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    // The close waits for the next poll.
    QVERIFY(form->IsQuitRequested());
    QVERIFY(form->isVisible());
    QVERIFY(rig.Ftdi.Lines.isEmpty());

    bool shownAtKeyOff = true;
    rig.Clock.DuringPause = [&](uint32_t) { shownAtKeyOff = form && form->isVisible(); };
    form->mTimerTimer();
    rig.Clock.DuringPause = nullptr;
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"KEY 0"});
    QCOMPARE(rig.Clock.Pauses, std::vector<uint32_t>{500});
    QVERIFY(!shownAtKeyOff);
    RunDeferredDeletes();
    QVERIFY(!form);
}

void TestTbForm::closedByTheWindowSystem()
{
    tSpotRig rig;
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    rig.Forget();
    QVERIFY(!form->close()); // refused: the keys must be switched off first
    QVERIFY(form->isVisible());
    form->mTimerTimer();
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"KEY 0"});
    RunDeferredDeletes();
    QVERIFY(!form);
}

void TestTbForm::withoutMeter()
{
    tPictureRig rig;
    QVERIFY(!rig.Session.HasMeter());
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    QVERIFY(form->isVisible());
    QVERIFY(!form->Polls());
    QVERIFY(!form->PollTimer()->isActive());
    form->mTimerTimer(); // a stray tick does nothing
    QVERIFY(form->isVisible());

    // "Messen" has nothing to ask: the step says so and stays.
    Control(form, "NineBtn")->click();
    Control(form, "MeasBtn")->click();
    QCOMPARE(form->NineRun().Step(), 0);
    QVERIFY(Control<QLabel>(form, "NinePrompt")
                ->text()
                .contains(QString::fromUtf8("Kein Meßwert")));
    QCOMPARE(Reading(form), QStringLiteral("ERR"));
    Control(form, "CancelBtn")->click();
    QVERIFY(rig.Ftdi.Lines.isEmpty());

    // A double click on a patch is not one on the background.
    QTest::mouseDClick(Part(form, "Panel5"), Qt::LeftButton);
    QVERIFY(form->isVisible());
    QTest::mouseDClick(form, Qt::LeftButton, {}, kBackground);
    QVERIFY(!form->isVisible());
    RunDeferredDeletes();
    QVERIFY(!form);

    form = ShowTestPicture(rig.Session);
    form->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    QVERIFY(!form->isVisible());
    RunDeferredDeletes();

    // Esc closes at once too; other keys do not close.
    form = ShowTestPicture(rig.Session);
    QTest::keyClick(form, Qt::Key_Q);
    QTest::keyClick(form, Qt::Key_Return);
    QVERIFY(form->isVisible());
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QVERIFY(rig.Ftdi.Lines.isEmpty());
}

// A tick that comes while another operation of the session runs (the main window's reading)
// sends nothing, and the next tick polls; a quit that comes meanwhile closes the window at
// once, and "KEY 0" follows the running operation.
void TestTbForm::busyMeterIsLeftAlone()
{
    tSpotRig rig;
    rig.Status = "RMS 41\r\n";
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    rig.Forget();

    bool inside = false;
    rig.Clock.DuringPause = [&](uint32_t) {
        if (std::exchange(inside, true)) return;
        QVERIFY(rig.Session.Busy());
        form->mTimerTimer();
    };
    QVERIFY(rig.Session.MeasureSingle());
    rig.Clock.DuringPause = nullptr;
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"MEASURE:PHOT?"});
    QVERIFY(form->isVisible());
    QVERIFY(form->PollTimer()->isActive());
    QVERIFY(Reading(form).isEmpty());

    rig.Forget();
    form->mTimerTimer();
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList({"RMS?", "?"}));
    QCOMPARE(Reading(form), Local("12.35 cd/m²"));

    rig.Forget();
    bool shownAtKeyOff = true;
    inside = false;
    rig.Clock.DuringPause = [&](uint32_t) {
        if (!std::exchange(inside, true)) {
            form->Button1Click();
            QVERIFY(form->isVisible()); // the close waits for a tick
            form->mTimerTimer();
            QVERIFY(!form->isVisible());
        } else if (rig.Ftdi.Lines.endsWith("KEY 0")) {
            shownAtKeyOff = form && form->isVisible();
        }
    };
    QVERIFY(rig.Session.MeasureSingle());
    rig.Clock.DuringPause = nullptr;
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList({"MEASURE:PHOT?", "KEY 0"}));
    QVERIFY(!shownAtKeyOff);
    RunDeferredDeletes();
    QVERIFY(!form);
}

// The picture opened while another operation runs: "KEY 1" goes as soon as that operation has
// ended, before the first poll.
void TestTbForm::keyOnWhileMeterBusy()
{
    tSpotRig rig;
    QPointer<TtbForm> form;
    rig.Clock.DuringPause = [&](uint32_t) {
        if (!form) form = ShowTestPicture(rig.Session);
    };
    QVERIFY(rig.Session.MeasureSingle());
    rig.Clock.DuringPause = nullptr;
    QVERIFY(form && form->isVisible());
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList({"MEASURE:PHOT?", "KEY 1"}));
    QVERIFY(form->PollTimer()->isActive());

    rig.Forget();
    form->mTimerTimer();
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"RMS?"});
}

void TestTbForm::forgottenMeter_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("quitFirst");
    QTest::newRow("AutoConfig") << "AutoConfig" << false;
    QTest::newRow("another meter adopted") << "adopt" << false;
    QTest::newRow("AutoConfig while a quit waits for the poll") << "AutoConfig" << true;
}

// A meter replaced while the picture is open is not polled and gets no "KEY 0": the picture
// neither polls the new one, even of the same model, nor switches its keys.
void TestTbForm::forgottenMeter()
{
    QFETCH(QString, how);
    QFETCH(bool, quitFirst);
    tSpotRig rig;
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    QPointer<TtbForm> other = ShowTestPicture(rig.Session);
    QVERIFY(form->Polls() && other->Polls());
    Control(other, "NineBtn")->click();
    QVERIFY(Control(other, "MeasBtn")->isHidden()); // the meter's key measures
    if (quitFirst) form->Button1Click();
    QVERIFY(form->isVisible());

    if (how == "AutoConfig") {
        QVERIFY(rig.Session.AutoConfig());
    } else {
        rig.Session.AdoptMeter(std::make_unique<tMeter>(rig.Ftdi, rig.Clock),
                               tModel::ZentaSpot2);
    }
    QVERIFY(rig.Session.PollsTestPicture()); // a new picture would poll the new meter
    rig.Forget();

    // Without its meter the window closes at once, or by itself when a quit waited for the
    // poll.
    if (quitFirst) {
        QCoreApplication::processEvents();
        QVERIFY(!form || !form->isVisible());
    } else {
        QVERIFY(!form->Polls());
        QVERIFY(!form->PollTimer()->isActive());
        form->mTimerTimer();
        QVERIFY(form->isVisible());
        form->Button1Click();
        QVERIFY(!form->isVisible());
    }
    QVERIFY(!other->Polls());
    QVERIFY(!other->PollTimer()->isActive());
    other->mTimerTimer();
    QVERIFY(other->isVisible());
    // Without polling, the guided measurement goes on with "Messen".
    QVERIFY(Control(other, "MeasBtn")->isVisible());
    QVERIFY(rig.Ftdi.Lines.isEmpty());
}

void TestTbForm::followsTheModelAutoConfigFound_data()
{
    QTest::addColumn<QByteArray>("found");
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<bool>("polls");
    QTest::newRow("spot meter found, named as the monitor later") << QByteArray("508")
                                                                  << QByteArray("504") << true;
    QTest::newRow("monitor found, named as the spot meter later") << QByteArray("504")
                                                                  << QByteArray("508") << false;
}

// Whether the picture polls follows the model "AutoConfig" (here the start) found, not the
// identification that choosing the quantity ("Messen") runs afterwards.
void TestTbForm::followsTheModelAutoConfigFound()
{
    QFETCH(QByteArray, found);
    QFETCH(QByteArray, later);
    QFETCH(bool, polls);
    tFormRig rig(found);
    rig.Start();
    QCOMPARE(rig.Session->FoundModel(), ModelOfIdCode(found.toInt())->Model);
    rig.SetMeter(later);
    rig.Forget();
    rig.Press("MeaBtn");
    QVERIFY(rig.Ftdi.Lines.contains("*IDN?")); // the meter named itself anew
    rig.Forget();

    QVERIFY(rig.ButtonNamed("tbBtn")->isVisibleTo(rig.Form.get()));
    rig.Press("tbBtn");
    QPointer<TtbForm> form = rig.Form->findChild<TtbForm*>();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->Polls(), polls);
    QCOMPARE(rig.Ftdi.Lines, polls ? QByteArrayList{"KEY 1"} : QByteArrayList());
    QCOMPARE(form->PollTimer()->isActive(), polls);
    form->mTimerTimer();
    QCOMPARE(rig.Ftdi.Lines, polls ? QByteArrayList({"KEY 1", "RMS?"}) : QByteArrayList());
    Control(form, "NineBtn")->click();
    QCOMPARE(Control(form, "MeasBtn")->isVisible(), !polls);
}

// The spot meter brings each reading with status bit 6 when its key is pressed: each new
// reading goes to the target's point and the target moves on; what is no reading keeps it.
void TestTbForm::ninePointsWithThePolledSpotMeter()
{
    tSpotRig rig;
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"KEY 1"});
    QVERIFY(QTest::qWaitForWindowExposed(form));
    Control(form, "NineBtn")->click();
    QVERIFY(Control(form, "MeasBtn")->isHidden()); // the meter's key measures
    QVERIFY(Control<QWidget>(form, "colGrp")->isHidden());

    for (int step = 0; step < tNinePointRun::kSteps; ++step) {
        CheckStep(form, step);
        if (QTest::currentTestFailed()) return;
        rig.Forget();
        rig.Status = "RMS 00\r\n"; // the key not pressed yet
        form->mTimerTimer();
        rig.Status = "RMS 40\r\n";
        rig.Reading = "OVL CD\r\n";
        form->mTimerTimer();
        QCOMPARE(Reading(form), QStringLiteral("OVL"));
        QCOMPARE(form->NineRun().Step(), step);
        rig.Reading = StepReading(step) + "\r\n";
        form->mTimerTimer();
        QCOMPARE(rig.Ftdi.Lines, QByteArrayList({"RMS?", "RMS?", "?", "RMS?", "?"}));
        QVERIFY(form->PollTimer()->isActive());
        // Backspace once on the way: the point is measured again.
        if (step == 3) {
            QTest::keyClick(form, Qt::Key_Backspace);
            CheckStep(form, step);
            form->mTimerTimer();
        }
    }
    QCOMPARE(form->Mode(), TtbForm::tMode::Result);
    QVERIFY(Control<QWidget>(form, "NineResult")->isVisible());
    const tNineResult result = form->NineRun().Result();
    QCOMPARE(result.White, (std::array<float, 9>{101, 102, 103, 104, 105, 106, 107, 108, 109}));
    QCOMPARE(result.Black, 0.5f);
    QCOMPARE(result.Unit, uint8_t(2));

    // A reading after the result belongs to no point.
    form->mTimerTimer();
    QCOMPARE(form->Mode(), TtbForm::tMode::Result);
    // Esc asks, as the result was neither copied nor saved; the close goes through the poll,
    // which switches the keys off.
    rig.Forget();
    QTest::keyClick(form, Qt::Key_Escape);
    AnswerQuitQuestion(form, true);
    QVERIFY(form->isVisible());
    form->mTimerTimer();
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"KEY 0"});
    RunDeferredDeletes();
    QVERIFY(!form);
}

// The monitor is not polled: "Messen" takes one reading for the target's point.
void TestTbForm::ninePointsWithMessen()
{
    tSpotRig rig("504");
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(!form->Polls());
    QVERIFY(!form->PollTimer()->isActive());
    QVERIFY(rig.Ftdi.Lines.isEmpty()); // no key commands either
    Control(form, "NineBtn")->click();
    QPushButton* measure = Control(form, "MeasBtn");
    QVERIFY(measure->isVisible());
    QCOMPARE(measure->text(), QStringLiteral("Messen"));
    QVERIFY(!Control(form, "BackBtn")->isEnabled()); // nothing to go back to

    for (int step = 0; step < tNinePointRun::kSteps; ++step) {
        CheckStep(form, step);
        if (QTest::currentTestFailed()) return;
        rig.Forget();
        rig.Measured = "PHOT OVL CD\r\n";
        measure->click();
        QCOMPARE(form->NineRun().Step(), step);
        rig.Measured = "PHOT " + StepReading(step) + "\r\n";
        measure->click();
        QCOMPARE(rig.Ftdi.Lines, QByteArrayList({"MEASURE:PHOT?", "MEASURE:PHOT?"}));
        QCOMPARE(rig.Clock.Pauses, std::vector<uint32_t>({100, 100}));
    }
    QCOMPARE(form->Mode(), TtbForm::tMode::Result);
    QCOMPARE(form->NineRun().Result().Black, 0.5f);
    // Backspace on the result measures black again.
    QTest::keyClick(form, Qt::Key_Backspace);
    CheckStep(form, tNinePointRun::kBlackStep);
    // Going back to the picture shows the grey level again.
    Control(form, "CancelBtn")->click();
    QCOMPARE(form->Mode(), TtbForm::tMode::Picture);
    QVERIFY(Part(form, "Panel5")->isVisible());
    QCOMPARE(PixelAt(form, kBackground), QColor(192, 192, 192));
    QVERIFY(Control(form, "NineBtn")->isVisible());
    form->close();
    QVERIFY(!form->isVisible()); // no meter to switch off: at once
}

// "Messen" goes through the session: never while another operation runs, and keys that come
// while the meter answers do not move the target under the reading.
void TestTbForm::messenWhileTheMeterIsBusy()
{
    tSpotRig rig("504");
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    Control(form, "NineBtn")->click();
    QPushButton* measure = Control(form, "MeasBtn");
    const auto prompt = [&] { return Control<QLabel>(form, "NinePrompt")->text(); };

    // During the main window's reading the button is off; a press that reaches the handler
    // all the same is refused, and the step says there is no reading.
    bool inside = false;
    rig.Clock.DuringPause = [&](uint32_t) {
        if (std::exchange(inside, true)) return;
        QVERIFY(!measure->isEnabled());
        measure->click();
        form->MeasBtnclick();
    };
    QVERIFY(rig.Session.MeasureSingle());
    rig.Clock.DuringPause = nullptr;
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"MEASURE:PHOT?"});
    QCOMPARE(form->NineRun().Step(), 0);
    QVERIFY(prompt().contains(QString::fromUtf8("Kein Meßwert")));
    QVERIFY(measure->isEnabled());

    measure->click();
    QCOMPARE(form->NineRun().Step(), 1);
    rig.Forget();
    inside = false;
    rig.Clock.DuringPause = [&](uint32_t) {
        if (std::exchange(inside, true)) return;
        QTest::keyClick(form, Qt::Key_Backspace);
        measure->click();
        form->MeasBtnclick();
    };
    measure->click();
    rig.Clock.DuringPause = nullptr;
    QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"MEASURE:PHOT?"});
    QCOMPARE(form->NineRun().Step(), 2);

    // Esc, and "Ja" to dropping the points, while the meter answers: the window closes and
    // the reading goes nowhere.
    rig.Clock.DuringPause = [&](uint32_t) {
        QTest::keyClick(form, Qt::Key_Escape);
        AnswerQuitQuestion(form, true);
    };
    measure->click();
    rig.Clock.DuringPause = nullptr;
    QVERIFY(!form->isVisible());
    QCOMPARE(form->NineRun().Step(), 2);
}

// The result: the readings where their points lie, the figures, copied and saved.
void TestTbForm::nineResult()
{
    const tDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    tSpotRig rig("504");
    rig.Session.SetUnitCode(UnitCandela); // the meter's finest step is known
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    Control(form, "NineBtn")->click();
    for (int step = 0; step < tNinePointRun::kSteps; ++step) {
        rig.Measured = "PHOT " + (step == 9 ? QByteArray("0 E0 CD") : StepReading(step)) + "\r\n";
        Control(form, "MeasBtn")->click();
    }
    QCOMPARE(form->Mode(), TtbForm::tMode::Result);
    // Numbers as the chosen language writes them, whatever the system's language.
    QCOMPARE(Reading(form), QString::fromUtf8("0,00 cd/m²"));
    const auto text = [&](const char* name) { return Control<QLabel>(form, name)->text(); };
    auto* points = form->findChild<QTableWidget*>(QStringLiteral("NinePoints"));
    QCOMPARE(points->item(0, 0)->text(), QString::fromUtf8("101,00 cd/m²"));
    QCOMPARE(points->item(2, 2)->text(), QString::fromUtf8("109,00 cd/m²"));
    QCOMPARE(text("LminValue"), QString::fromUtf8("101,00 cd/m²"));
    QCOMPARE(text("LmaxValue"), QString::fromUtf8("109,00 cd/m²"));
    QCOMPARE(text("UniformityValue"), QStringLiteral("0,93"));
    QCOMPARE(text("NonUniformityValue"), QStringLiteral("7,3 %"));
    QCOMPARE(text("CentreBlackValue"), QString::fromUtf8("0,00 cd/m²"));
    // Black below the meter's finest step: the contrast is a lower bound, never infinite,
    // and the words say so.
    const tContrast contrast = form->NineRun().Result().Contrast;
    QCOMPARE(int(contrast.Kind), int(tContrast::tKind::LowerBound));
    QCOMPARE(contrast.Ratio, 105.0 / rig.Session.Resolution());
    QCOMPARE(text("ContrastValue"), ContrastText(contrast, u','));
    QVERIFY(text("ContrastValue").startsWith(QStringLiteral("> ")));
    QVERIFY(Control<QLabel>(form, "ContrastWords")->isVisible());
    QVERIFY(text("ContrastWords").startsWith(QStringLiteral("Schwarz unter")));
    // The panel lies on the screen, clear of the control panel.
    const QRect panel = Control<QWidget>(form, "NineResult")->geometry();
    QVERIFY(form->rect().contains(panel));
    QVERIFY(!panel.intersects(Part(form, "Panel6")->geometry()));

    Control(form, "CopyBtn")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             NineClipboardText(form->NineRun().Result(), u','));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nine.csv"));
    int asked = 0;
    form->SetCsvChooser([&](QWidget* parent) {
        ++asked;
        // The dialog belongs to the picture, so that it comes up in front of it.
        return parent == form.data() ? path : QString();
    });
    Control(form, "SaveBtn")->click();
    QCOMPARE(asked, 1);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), NinePointCsv(form->NineRun(), UserCsvStyle()));
    QVERIFY(text("NineNote").contains(path));

    // Cancelled: nothing written, nothing said.
    form->SetCsvChooser([](QWidget*) { return QString(); });
    QVERIFY(saved.remove());
    Control(form, "SaveBtn")->click();
    QVERIFY(!QFile::exists(path));

    Control(form, "RepeatBtn")->click();
    CheckStep(form, 0);
    QVERIFY(form->NineRun().Reading(0) == std::nullopt);
}

void TestTbForm::nineResultSaveFails()
{
    tSpotRig rig("504");
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    Control(form, "NineBtn")->click();
    for (int step = 0; step < tNinePointRun::kSteps; ++step)
        Control(form, "MeasBtn")->click();
    QCOMPARE(form->Mode(), TtbForm::tMode::Result);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("old.csv"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(old.setPermissions(QFile::ReadOwner));
    tModalAnswers answers;
    answers.Box(QStringLiteral("OK"));
    form->SetCsvChooser([&](QWidget*) { return target; });
    Control(form, "SaveBtn")->click();
    QCOMPARE(answers.Texts,
             QStringList{QString::fromUtf8("Die Messung konnte nicht gespeichert werden\nKeine "
                                           "Schreibberechtigung für diese Datei oder diesen "
                                           "Ordner.")});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QVERIFY(Control<QLabel>(form, "NineNote")->text().isEmpty());
}

// The main window hands the picture its session; what the picture measures stays out of the
// reading list.
void TestTbForm::guidedReadingsAreNotListed()
{
    tMeasureRig rig("504");
    rig.Press("tbBtn");
    QPointer<TtbForm> form = rig.Form->findChild<TtbForm*>();
    QVERIFY(form);
    QVERIFY(rig.Ftdi.Lines.isEmpty());
    Control(form, "NineBtn")->click();
    rig.Replies = {Phot("100 E0 CD"), Phot("101 E0 CD")};
    Control(form, "MeasBtn")->click();
    Control(form, "MeasBtn")->click();
    QCOMPARE(rig.Sent("MEASURE:PHOT?"), 2);
    QCOMPARE(form->NineRun().Step(), 2);
    QCOMPARE(rig.List().Count(), 0);
    delete form;
}

// Measures the steps up to `steps` with "Messen" (the readings of StepReading).
void MeasureSteps(tSpotRig& rig, TtbForm* form, int steps)
{
    for (int step = form->NineRun().Step(); step < steps; ++step) {
        rig.Measured = "PHOT " + StepReading(step) + "\r\n";
        QTest::mouseClick(Control(form, "MeasBtn"), Qt::LeftButton);
    }
    QCOMPARE(form->NineRun().Step(), steps);
}

void TestTbForm::spaceAndReturnKeepTheMeasurement_data()
{
    QTest::addColumn<QString>("before"); // what the mouse did last
    QTest::newRow("a grey level, then 9 Punkte") << "grey level";
    QTest::newRow("Messen") << "Messen";
    QTest::newRow("Zurück") << "Zurück";
    QTest::newRow("on the black step") << "black";
    QTest::newRow("on the result") << "result";
}

// Keys go to the control with the focus: whatever the mouse clicked, Space and Return close
// nothing and drop no point.
void TestTbForm::spaceAndReturnKeepTheMeasurement()
{
    QFETCH(QString, before);
    tSpotRig rig("504");
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    if (before == "grey level") {
        QAbstractButton* item =
            form->findChild<TRadioGroup*>(QStringLiteral("colGrp"))->ItemButton(2);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }
    QTest::mouseClick(Control(form, "NineBtn"), Qt::LeftButton);
    const int steps = before == "black"    ? int(tNinePointRun::kBlackStep)
                      : before == "result" ? int(tNinePointRun::kSteps)
                                           : 3;
    MeasureSteps(rig, form, steps);
    if (before == "Zurück") QTest::mouseClick(Control(form, "BackBtn"), Qt::LeftButton);
    const int step = form->NineRun().Step();
    const TtbForm::tMode mode = form->Mode();

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
        QVERIFY(form && form->isVisible());
        QVERIFY(!form->IsQuitRequested());
        QVERIFY(!form->QuitQuestion());
        QCOMPARE(form->Mode(), mode);
        QCOMPARE(form->NineRun().Step(), step);
    }
}

void TestTbForm::quittingAsksBeforeDroppingPoints_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("steps");    // measured before
    QTest::addColumn<QString>("answer"); // empty: no question
    QTest::newRow("Esc, Nein") << "Esc" << 2 << "Nein";
    QTest::newRow("Esc, Esc again") << "Esc" << 2 << "Esc";
    QTest::newRow("Esc, Return") << "Esc" << 2 << "Return";
    QTest::newRow("Esc, Ja") << "Esc" << 2 << "Ja";
    QTest::newRow("quit, Nein") << "quit" << 9 << "Nein";
    QTest::newRow("double click, Nein") << "double click" << 1 << "Nein";
    QTest::newRow("Esc on the result, Nein") << "Esc" << 10 << "Nein";
    QTest::newRow("Esc before the first point") << "Esc" << 0 << "";
    QTest::newRow("Esc on a copied result") << "Esc copied" << 10 << "";
}

// Quitting the picture during a nine-point measurement asks before the points are dropped,
// in a box that holds no event loop of its own; keeping them is the default.
void TestTbForm::quittingAsksBeforeDroppingPoints()
{
    QFETCH(QString, how);
    QFETCH(int, steps);
    QFETCH(QString, answer);
    tSpotRig rig("504");
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    Control(form, "NineBtn")->click();
    MeasureSteps(rig, form, steps);
    const TtbForm::tMode mode = form->Mode();

    if (how == "quit")
        Control(form, "Button1")->click();
    else if (how == "double click")
        QTest::mouseDClick(form, Qt::LeftButton, {}, QPoint(2, 2));
    else {
        if (how == "Esc copied") Control(form, "CopyBtn")->click();
        QTest::keyClick(form, Qt::Key_Escape);
    }
    if (answer.isEmpty()) {
        QVERIFY(!form->QuitQuestion());
        QVERIFY(!form->isVisible());
        return;
    }
    QMessageBox* box = form->QuitQuestion();
    QVERIFY(box && box->isVisible());
    QVERIFY(box->text().startsWith(QStringLiteral("Die gemessenen Punkte")));
    QCOMPARE(box->parentWidget(), form.data());
    // Asked once, however often the user presses Esc meanwhile.
    form->FormDblClick();
    QCOMPARE(form->QuitQuestion(), box);

    if (answer == "Esc" || answer == "Return")
        QTest::keyClick(box, answer == "Esc" ? Qt::Key_Escape : Qt::Key_Return);
    else
        AnswerQuitQuestion(form, answer == "Ja");
    QVERIFY(box->isHidden());
    if (answer == "Ja") {
        QVERIFY(!form->isVisible());
        return;
    }
    QVERIFY(form->isVisible());
    QCOMPARE(form->Mode(), mode);
    QCOMPARE(form->NineRun().Step(), steps);
    // The measurement goes on.
    if (steps < tNinePointRun::kSteps) {
        MeasureSteps(rig, form, steps + 1);
        QVERIFY(form->NineRun().Reading(0).has_value());
    }
}

// The control panel beside the target is dark on black, and silver again on white.
void TestTbForm::darkPanelOnTheBlackStep()
{
    tSpotRig rig("504");
    QPointer<TtbForm> form = ShowTestPicture(rig.Session);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QWidget* panel = Part(form, "Panel6");
    // The brightest pixel of the panel, over its three channels.
    const auto brightest = [&] {
        const QImage image = panel->grab().toImage();
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                most = std::max({most, c.red(), c.green(), c.blue()});
            }
        return most;
    };
    const auto silver = [&] {
        return PixelAt(form, panel->geometry().topLeft() + QPoint(2, 2)) == QColor(192, 192, 192);
    };
    Control(form, "NineBtn")->click();
    MeasureSteps(rig, form, tNinePointRun::kBlackStep - 1);
    QVERIFY(silver());

    MeasureSteps(rig, form, tNinePointRun::kBlackStep);
    CheckStep(form, tNinePointRun::kBlackStep);
    QVERIFY(panel->isVisible() && Control(form, "MeasBtn")->isVisible());
    QVERIFY(!Control<QLabel>(form, "NinePrompt")->text().isEmpty());
    QVERIFY2(brightest() <= 100, qPrintable(QString::number(brightest())));

    QTest::keyClick(form, Qt::Key_Backspace);
    QVERIFY(silver());
    MeasureSteps(rig, form, tNinePointRun::kSteps);
    QVERIFY(silver());
}

// The result takes the room above the control panel, at least its design size; what it
// shows moves nothing.
void TestTbForm::resultTakesTheRoom()
{
    tSpotRig rig("504");
    TtbForm form(rig.Session);
    form.resize(1024, 768);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    rig.Session.SetUnitCode(UnitCandela); // the meter's finest step is known
    Control(&form, "NineBtn")->click();
    MeasureSteps(rig, &form, tNinePointRun::kBlackStep);
    rig.Measured = "PHOT 0 E0 CD\r\n"; // black 0: a lower bound, in words
    QTest::mouseClick(Control(&form, "MeasBtn"), Qt::LeftButton);
    QCOMPARE(form.Mode(), TtbForm::tMode::Result);

    auto* result = form.findChild<TNineResultPanel*>();
    auto* points = form.findChild<QTableWidget*>(QStringLiteral("NinePoints"));
    const QRect control = Part(&form, "Panel6")->geometry();
    const auto checkPlace = [&] {
        const QRect r = result->geometry();
        QVERIFY(form.rect().contains(r));
        QVERIFY(!r.intersects(control.translated(0, form.height() - control.bottom() - 1)));
        QVERIFY(r.width() >= TNineResultPanel::DesignSize().width());
        QVERIFY(r.height() >= TNineResultPanel::DesignSize().height());
    };
    checkPlace();
    const QRect small = result->geometry();
    const QSize smallTable = points->size();
    const auto places = [&] {
        QList<QRect> rects{result->geometry(), points->geometry()};
        for (const char* name : {"CopyBtn", "SaveBtn", "RepeatBtn", "CloseBtn", "LminValue"})
            rects << Control<QWidget>(&form, name)->geometry();
        return rects;
    };
    const QList<QRect> before = places();
    QVERIFY(Control<QLabel>(&form, "ContrastWords")->isVisible());

    // A note, a long one, and a result without the contrast in words: nothing moves.
    Control(&form, "CopyBtn")->click();
    QCOMPARE(places(), before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(200, u'x') + QStringLiteral(".csv"));
    form.SetCsvChooser([&](QWidget*) { return path; });
    Control(&form, "SaveBtn")->click();
    QCOMPARE(places(), before);
    QVERIFY(Control<QLabel>(&form, "NineNote")->toolTip().endsWith(path));
    QTest::keyClick(&form, Qt::Key_Backspace);
    rig.Measured = "PHOT 5 E-1 CD\r\n";
    Control(&form, "MeasBtn")->click();
    QCOMPARE(form.Mode(), TtbForm::tMode::Result);
    QVERIFY(Control<QLabel>(&form, "ContrastWords")->text().isEmpty());
    QCOMPARE(places(), before);

    // A larger window: more room for the result and its table.
    form.resize(1920, 1080);
    checkPlace();
    QVERIFY(result->width() > small.width() && result->height() > small.height());
    QVERIFY(points->width() > smallTable.width() && points->height() > smallTable.height());
}

// Two screens side by side, so that the window can be seen to open on the main window's.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
        {"name": "large", "x": 1024, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));

    QApplication app(argc, argv);
    TestTbForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tbform.moc"
