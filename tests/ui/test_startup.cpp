// The main window's start: what the meter receives, what "AutoConfig" finds and shows, the
// page buttons, and meter operations that must not overlap.
#include "ui/devicepicture.h"
#include "formrig.h"
#include "meter/meter.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

using Lines = QByteArrayList;
using Pauses = std::vector<uint32_t>;

// What a new meter object sends while it connects.
Lines Construction(bool spotMeter)
{
    // The reply-free command sequence a meter object sends while it connects: for a spot meter it
    // is 6 lines, and for any other model it is 7, because the spot meter skips "UNIT:PHOT LX".
    Lines lines{"*IDN?"};
    if (!spotMeter) lines << "UNIT:PHOT LX";
    return lines << "SENSE:PHOTRANGE:AUTO ON"
                 << "SENSE:PHOTRANGE:AUTO ON"
                 << "MEASURE:PHOT?"
                 << "*IDN?"
                 << "VER?";
}

// The clock pauses that match Construction: 500 and 100, one more 100 when not a spot meter, then
// nine fixed pauses. That gives 12 entries for a non-spot meter and 11 for the spot meter.
Pauses ConstructionPauses(bool spotMeter)
{
    Pauses pauses{500, 100};
    if (!spotMeter) pauses.push_back(100);
    for (uint32_t p : {50, 100, 50, 100, 50, 100, 100, 50, 100})
        pauses.push_back(p);
    return pauses;
}

// One identify-then-version exchange; three pauses go with its two lines.
const Lines kVersion{"*IDN?", "VER?"};
const Pauses kVersionPauses{100, 50, 100};

// T is deduced from the first argument only, so a braced list such as {100, 500} as the second
// argument becomes a Pauses value.
template <class T> void Append(T& to, const T& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The picture the window is expected to show for a device id, loaded through the same loader the
// comparisons rely on.
QImage Picture(int id)
{
    QImage picture;
    LoadDevicePicture(id, picture);
    return picture;
}

// The range list the combo keeps when the found model changes nothing (item 0), when no meter
// answers, or when the model is unknown.
const QStringList kDesignRanges{QStringLiteral("Auto"),
                                QStringLiteral("Meßbereich 1 (0.1  ..      200 lx)"),
                                QStringLiteral("Meßbereich 2 (1     ..    2000 lx)"),
                                QStringLiteral("Meßbereich 3 (10   ..  20000 lx)"),
                                QStringLiteral("Meßbereich 4 (100 ..200000 lx)")};

// Index of the visible page of the named stacked widget, used to tell which page a button left on
// screen.
int Page(const tFormRig& rig, const char* name)
{
    return rig.Find<QStackedWidget>(name)->currentIndex();
}

} // namespace

// Start-up checks run against a tFormRig, whose recorded lines (Ftdi.Lines and Written), clock
// pauses and splash closes are the observable results.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Model 502 connects as an illuminance meter; 508 connects as a spot meter, which changes both
    // the sent lines and the pauses.
    void meterReceivesAtStart_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<bool>("spotMeter");
        QTest::newRow("ORBITEL 7718 C") << QByteArray("502") << false;
        QTest::newRow("ZENTA-SPOT 2") << QByteArray("508") << true;
    }
    void meterReceivesAtStart()
    {
        QFETCH(QByteArray, model);
        QFETCH(bool, spotMeter);
        // Create builds the window but sends nothing; the start only begins once the window is
        // shown.
        tFormRig rig(model);
        rig.Create();
        QVERIFY(rig.Ftdi.Lines.isEmpty()); // nothing before the first showing
        QCOMPARE(rig.SplashCloses, 0);
        rig.Form->show();

        // Connect; "AutoConfig": reset, a new meter, identify, version; version once more.
        Lines lines = Construction(spotMeter);
        // AutoConfig's reset, after which a second meter object connects with the same sequence as
        // the first.
        lines << "*RST";
        lines += Construction(spotMeter);
        // Three identify/version exchanges: for the non-spot case, 7 + 1 + 7 + 6 = 21 lines in
        // all.
        lines += kVersion + kVersion + kVersion;
        QCOMPARE(rig.Ftdi.Lines, lines);
        // The written bytes are the same lines, each ended by a newline, with no other bytes
        // between them.
        QCOMPARE(rig.Ftdi.Written, lines.join('\n') + '\n');

        Pauses pauses = ConstructionPauses(spotMeter);
        // The two pauses around the reset, the second one 500.
        Append(pauses, {100, 500});
        Append(pauses, ConstructionPauses(spotMeter));
        // The 750 pause comes after the second construction and before the version exchanges. For
        // 502 the full list is 12 + 2 + 12 + 1 + 9 = 36 pauses.
        pauses.push_back(750);
        for (int i = 0; i < 3; ++i)
            Append(pauses, kVersionPauses);
        QCOMPARE(rig.Clock.Pauses, pauses);
        QCOMPARE(rig.SplashCloses, 1);
        QCOMPARE(rig.Ftdi.OpenHandle, -1); // the converter is closed between operations
    }

    void autoConfigShows_data()
    {
        QTest::addColumn<QByteArray>("meter");
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<bool>("rangesEnabled");
        QTest::addColumn<bool>("testPicture");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("version");

        // The meter's identify/version reply as the label shows it; %1 is filled with the model's
        // number.
        const QString version = QStringLiteral("KESTROM METER,%1\n\nVER 1.07\n");
        // Item 0 is the design choice: finding model 0 changes nothing, so the design list
        // stays.
        QTest::newRow("502") << QByteArray("502") << 0 << kDesignRanges << true << false << 1
                             << version.arg(502);
        // Model 503 selects item 1 and replaces the design list with six ranges of its own.
        QTest::newRow("503") << QByteArray("503") << 1
                             << QStringList{"Auto",
                                            "  0.01.. 19.9 lx",
                                            "  0.1 .. 199 lx",
                                            "  1   .. 1999 lx",
                                            " 10   .. 19900 lx",
                                            "100   ..199900 lx"}
                             << true << false << 1 << version.arg(503);
        QTest::newRow("504") << QByteArray("504") << 2
                             << QStringList{"Auto", "  0.01.. 19.9  cd/m²", "  0.1 .. 199   cd/m²",
                                            "  1   .. 1999  cd/m²", " 10   .. 19900 cd/m²"}
                             << true << true << 2 << version.arg(504);
        // Model 508 disables the range combo, shows the test button and uses picture 4.
        QTest::newRow("508") << QByteArray("508") << 3
                             << QStringList{"Auto", "  0.01.. 99.99 cd/m²", "  0.1 .. 999.9 cd/m²",
                                            "  1   .. 9999  cd/m²", " 10   .. 99990 cd/m²"}
                             << false << true << 4 << version.arg(508);
        // With no meter there is no version text, item -1 and the design list; an unknown model
        // differs only in its version text.
        QTest::newRow("no meter") << QByteArray("none") << -1 << kDesignRanges << true << false << 1
                                  << QString();
        QTest::newRow("unknown model")
            << QByteArray("777") << -1 << kDesignRanges << true << false << 1 << version.arg(777);
    }
    void autoConfigShows()
    {
        QFETCH(QByteArray, meter);
        QFETCH(int, item);
        QFETCH(QStringList, ranges);
        QFETCH(bool, rangesEnabled);
        QFETCH(bool, testPicture);
        QFETCH(int, picture);
        QFETCH(QString, version);
        tFormRig rig(meter);
        rig.Start();
        // For item -1, the found model must equal what ModelOfDeviceItem gives for -1.
        QCOMPARE(rig.Session->FoundModel(), ModelOfDeviceItem(item));
        QCOMPARE(rig.DeviceGrp()->ItemIndex(), item);
        // Only the button at the expected item is checked, so for item -1 no button is checked.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(rig.DeviceGrp()->ItemButton(i)->isChecked(), i == item);
        QCOMPARE(tFormRig::Items(rig.mbCombo()), ranges);
        QCOMPARE(rig.mbCombo()->currentIndex(), 0);
        QCOMPARE(rig.mbCombo()->isEnabled(), rangesEnabled);
        QCOMPARE(rig.ButtonNamed("tbBtn")->isHidden(), !testPicture);
        QCOMPARE(rig.Form->CurrentDevicePicture(), Picture(picture));
        QCOMPARE(rig.Find<QLabel>("Label1")->text(), version);
        QCOMPARE(rig.SplashCloses, 1);
        QCOMPARE(Page(rig, "NBK"), 0);
        QCOMPARE(rig.Form->windowTitle(), QStringLiteral("Kestrom Quirrel  V 2.10"));
    }

    // The program submits the meter's start before it builds the window: a window made after
    // the start ended shows what a window that started the meter itself shows.
    void windowMadeAfterTheStart_data()
    {
        QTest::addColumn<QByteArray>("meter");
        QTest::newRow("504") << QByteArray("504");
        QTest::newRow("508") << QByteArray("508");
        QTest::newRow("no meter") << QByteArray("none");
        QTest::newRow("unknown model") << QByteArray("777");
    }
    // "itself" starts the meter through its own showing. "first" has its start finished before it
    // is shown, so its window must come out identical.
    void windowMadeAfterTheStart()
    {
        QFETCH(QByteArray, meter);
        tFormRig itself(meter);
        itself.Start();
        tFormRig first(meter);
        first.Create(true);
        // The start is already done before the show, yet the splash has not closed; it closes only
        // when the window appears.
        QCOMPARE(first.Session->StartState(), tMeasuringSession::tStartState::Done);
        QCOMPARE(first.SplashCloses, 0);
        first.Form->show();

        QCOMPARE(first.Ftdi.Lines, itself.Ftdi.Lines); // started once
        QCOMPARE(first.DeviceGrp()->ItemIndex(), itself.DeviceGrp()->ItemIndex());
        QCOMPARE(tFormRig::Items(first.mbCombo()), tFormRig::Items(itself.mbCombo()));
        QCOMPARE(first.mbCombo()->isEnabled(), itself.mbCombo()->isEnabled());
        QCOMPARE(first.ButtonNamed("tbBtn")->isHidden(), itself.ButtonNamed("tbBtn")->isHidden());
        QCOMPARE(first.Form->CurrentDevicePicture(), itself.Form->CurrentDevicePicture());
        for (const char* label : {"Label1", "StatusLine", "MeterHelp"})
            QCOMPARE(first.Find<QLabel>(label)->text(), itself.Find<QLabel>(label)->text());
        QCOMPARE(first.Find<QWidget>("MeterPanel")->isVisible(),
                 itself.Find<QWidget>("MeterPanel")->isVisible());
        QCOMPARE(first.SplashCloses, 1);
    }

    // With nothing connected, only the 500 and 750 pauses are taken; the session still reports a
    // meter afterwards.
    void startWithoutMeterTakesOnlyThePauses()
    {
        tFormRig rig("none");
        rig.Start();
        QVERIFY(rig.Ftdi.Lines.isEmpty());
        QCOMPARE(rig.Clock.Pauses, (Pauses{500, 750}));
        QVERIFY(rig.Session->HasMeter());
    }

    void autoConfigWithTheChosenModelChangesNothing()
    {
        // Found model 504 equals item 2, so AutoConfig finds the model that is already chosen.
        tFormRig rig("504");
        rig.Start();
        rig.Press("MeaBtn"); // the quantity table's list replaces the device table's
        const QStringList measuring = tFormRig::Items(rig.mbCombo());
        // The measuring table's last range (19990) differs from the device table's (19900), which
        // shows which list the combo holds.
        QCOMPARE(measuring.last(), QStringLiteral(" 10   .. 19990 cd/m²"));
        rig.Press("InfoBtn");
        rig.Forget();
        rig.Press("ConfigBtn");
        QCOMPARE(rig.DeviceGrp()->ItemIndex(), 2);
        QCOMPARE(tFormRig::Items(rig.mbCombo()), measuring);
        QVERIFY(!rig.ButtonNamed("tbBtn")->isHidden());
        QCOMPARE(rig.Form->CurrentDevicePicture(), Picture(2));
        // After Forget, AutoConfig takes 1 + 1 + 12 + 1 + 2 × 3 = 21 pauses: reset, 500,
        // construction, 750, two version exchanges.
        QCOMPARE(rig.Clock.Pauses.size(),
                 size_t(1 + 1 + ConstructionPauses(false).size() + 1 + 2 * kVersionPauses.size()));
    }

    // The meter answers at start as 508 and is gone before AutoConfig. The choice is cleared, but
    // the test button and picture 4 stay from the start.
    void autoConfigAfterTheMeterIsGone()
    {
        tFormRig rig("508");
        rig.Start();
        rig.SetMeter("none");
        rig.Press("ConfigBtn");
        QCOMPARE(rig.DeviceGrp()->ItemIndex(), -1);
        QCOMPARE(rig.Session->FoundModel(), tModel::None);
        QVERIFY(!rig.ButtonNamed("tbBtn")->isHidden()); // keeps its visibility
        QCOMPARE(rig.Find<QLabel>("Label1")->text(), QString());
        QCOMPARE(rig.Form->CurrentDevicePicture(), Picture(4)); // no device choice ran
        QVERIFY(rig.mbCombo()->isEnabled());
    }

    void autoConfigReplacesTheMeter()
    {
        tFormRig rig("503");
        rig.Start();
        rig.Forget();
        rig.Press("ConfigBtn");
        // AutoConfig by itself sends the reset, one construction and two version exchanges.
        QCOMPARE(rig.Ftdi.Lines, Lines{"*RST"} + Construction(false) + kVersion + kVersion);
        // Index 1 is the 500 pause after the reset, and index 14 (1 + 1 + 12) is the 750 pause
        // before the versions.
        QCOMPARE(rig.Clock.Pauses[1], 500u);
        QCOMPARE(rig.Clock.Pauses[1 + 1 + ConstructionPauses(false).size()], 750u);
    }

    void deviceChosenByHandKeepsTheModel()
    {
        tFormRig rig("508");
        rig.Start();
        rig.Forget();
        // Picking item 0 by hand changes the shown item but keeps the found model and sends
        // nothing to the meter.
        tFormRig::Pick(rig.DeviceGrp(), 0);
        QCOMPARE(rig.DeviceGrp()->ItemIndex(), 0);
        QCOMPARE(rig.Session->FoundModel(), tModel::ZentaSpot2);
        QVERIFY(rig.Ftdi.Lines.isEmpty());
    }

    void versionButton()
    {
        tFormRig rig("503");
        rig.Start();
        // The label is cleared first, so the text checked afterwards can only come from the press.
        rig.Find<QLabel>("Label1")->clear();
        rig.Forget();
        rig.Press("VersBtn");
        QCOMPARE(rig.Ftdi.Lines, kVersion);
        QCOMPARE(rig.Find<QLabel>("Label1")->text(),
                 QStringLiteral("KESTROM METER,503\n\nVER 1.07\n"));
    }

    void infoAndMeasure()
    {
        tFormRig rig("502");
        rig.Start();
        rig.Forget();
        rig.Press("MeaBtn");
        QCOMPARE(Page(rig, "NBK"), 1);
        QCOMPARE(Page(rig, "NBK2"), 0);
        // "Messen" sends a version exchange and then the unit line, and opens page 1 of NBK with
        // page 0 of NBK2.
        QCOMPARE(rig.Ftdi.Lines, kVersion + Lines{"UNIT:PHO LX"});
        rig.Forget();
        rig.Press("InfoBtn");
        QCOMPARE(Page(rig, "NBK"), 0);
        // "Info" only switches the page, sends nothing, and pressing it again stays on page 0.
        QVERIFY(rig.Ftdi.Lines.isEmpty());
        rig.Press("InfoBtn");
        QCOMPARE(Page(rig, "NBK"), 0);
    }

    // A press of "AutoConfig" or "Version" or a close request while the meter answers must
    // neither replace the meter under the running operation nor start another one; the close
    // is carried out once the operation has ended.
    void nothingReplacesTheMeterDuringAnExchange_data()
    {
        QTest::addColumn<QByteArray>("button");
        // AutoConfig sends "VER?" three times by itself; Version and Messen send it once each.
        QTest::addColumn<int>("versions"); // "VER?" the operation itself sends
        QTest::newRow("during Version") << QByteArray("VersBtn") << 1;
        QTest::newRow("during Messen") << QByteArray("MeaBtn") << 1;
        QTest::newRow("during AutoConfig") << QByteArray("ConfigBtn") << 3;
    }
    void nothingReplacesTheMeterDuringAnExchange()
    {
        QFETCH(QByteArray, button);
        QFETCH(int, versions);
        tFormRig rig("504");
        rig.Start();
        rig.Forget();
        QSignalSpy replaced(rig.Session.get(), &tMeasuringSession::MeterReplaced);
        int nested = 0;
        bool closed = false;
        // Runs inside every clock pause of the running exchange, so the presses and the close
        // request all land mid-operation; nested proves at least one pause ran.
        rig.Clock.DuringPause = [&](uint32_t) {
            ++nested;
            rig.Press("ConfigBtn");
            rig.Press("VersBtn");
            // Once a close has returned true, the short-circuit stops further close calls.
            closed = closed || rig.Form->close();
        };
        rig.Press(button.constData());
        rig.Clock.DuringPause = nullptr;
        QVERIFY(nested > 0);
        QVERIFY(!closed);
        QVERIFY(rig.Form->isVisible());
        // Only a pressed AutoConfig resets; the nested AutoConfig presses add neither a reset nor
        // a replacement.
        QCOMPARE(int(rig.Ftdi.Lines.count("*RST")), button == "ConfigBtn" ? 1 : 0);
        QCOMPARE(int(rig.Ftdi.Lines.count("VER?")), versions);
        QCOMPARE(replaced.count(), button == "ConfigBtn" ? 1 : 0);
        // 504's model survives every nested press.
        QCOMPARE(rig.Session->FoundModel(), tModel::ZentaMonitor);
        // The request held meanwhile closes the window once the operation is over.
        QCoreApplication::processEvents();
        QVERIFY(!rig.Form->isVisible());
        // The held close has run by now, which also ended the session's meter.
        QVERIFY(!rig.Session->HasMeter());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
