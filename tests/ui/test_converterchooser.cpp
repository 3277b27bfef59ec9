// The start page's converter chooser: it lists the converters present as the watch finds
// them, connects to the one chosen and remembers it by serial number; a converter chosen by
// a script is shown but not changed.
#include "converterfixtures.h"
#include "formrig.h"
#include "meter/converterwatch.h"
#include "ui/converterchoice.h"
#include "ui/settings.h"

#include <QtTest>

namespace {

struct tChooserRig : tFormRig {
    std::vector<tConverterInfo> Present{kA, kB};
    tConverterWatch Watch{[this] { return Present; }, {}};

    explicit tChooserRig(const QString& selection = QStringLiteral("auto"), bool fixed = false)
    {
        Ftdi.Choosable = true;
        Start();
        Form->FollowConverters(Watch, selection, fixed);
    }
    QComboBox* Combo() const { return Find<QComboBox>("ConvCombo"); }
    QString Chosen() const { return Combo()->currentData().toString(); }
};
} // namespace

class TestConverterChooser : public QObject {
    Q_OBJECT
private slots:
    void ListsConvertersWithTheMeterFound()
    {
        tChooserRig rig;
        QVERIFY(rig.Combo()->isVisibleTo(rig.Form.get()));
        QVERIFY(rig.Combo()->isEnabled());
        const QStringList items = tFormRig::Items(rig.Combo());
        QCOMPARE(items.size(), 3);
        QCOMPARE(rig.Chosen(), QStringLiteral("auto"));
        // The meter answered on the scripted port, /dev/ttyUSB0: its model shows there.
        const QString model = QLatin1String(ModelTraits(rig.Session->FoundModel())->Name);
        QVERIFY2(items[1].contains(QStringLiteral("FTA1")) && items[1].contains(model),
                 qPrintable(items[1]));
        QVERIFY(items[2].contains(QStringLiteral("1-1.3")) && !items[2].contains(model));
        // Accessible by the label's name.
        QCOMPARE(rig.Find<QLabel>("ConvLabel")->buddy(), rig.Combo());
    }

    void ChoosingConnectsAndIsRemembered()
    {
        tChooserRig rig;
        const int opens = rig.Ftdi.Opens;
        tFormRig::Choose(rig.Combo(), 2);
        QCOMPARE(rig.Ftdi.Chosen, QStringList{QStringLiteral("serial:FTB2")});
        QVERIFY(rig.Ftdi.Opens > opens);
        QCOMPARE(ConverterSetting(), QStringLiteral("serial:FTB2"));
        QCOMPARE(rig.Chosen(), QStringLiteral("serial:FTB2"));

        // Pulled out: the choice stays, said to be absent; plugged in again, it is listed.
        rig.Present = {kA};
        rig.Watch.Look();
        QCOMPARE(rig.Chosen(), QStringLiteral("serial:FTB2"));
        QVERIFY(rig.Combo()->currentText().contains(QStringLiteral("FTB2")));
        QCOMPARE(rig.Combo()->count(), 3);
        rig.Present = {kA, kB};
        rig.Watch.Look();
        QCOMPARE(rig.Combo()->count(), 3);
        QCOMPARE(rig.Chosen(), QStringLiteral("serial:FTB2"));
    }

    void RefusedWhileMeasuringContinuously()
    {
        tChooserRig rig;
        rig.Press("MeaBtn");
        rig.Press("cbtn");
        QVERIFY(rig.Session->Continuous());
        tFormRig::Choose(rig.Combo(), 2);
        QVERIFY(rig.Ftdi.Chosen.isEmpty());
        QCOMPARE(rig.Chosen(), QStringLiteral("auto"));
        rig.Press("cbtn");
    }

    // What "Weitere Messgeräte" offers: the converters but the window's own, simulated meters
    // beside a simulated one, and open meters that are not plugged in (said so) or that hang
    // on a serial port of another kind (shown as they are).
    void FurtherMeterEntries_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("mainPath");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("absent");
        const QString a = QStringLiteral("serial:FTA1"), b = QStringLiteral("serial:FTB2");
        QTest::newRow("own by serial") << a << QString() << QStringList() << QStringList{b} << 0;
        QTest::newRow("own found by path")
            << QStringLiteral("auto") << kA.Path << QStringList() << QStringList{b} << 0;
        QTest::newRow("auto, not found") << QStringLiteral("auto") << QString() << QStringList()
                                         << QStringList{a, b} << 0;
        QTest::newRow("simulated")
            << QStringLiteral("sim:502") << QString() << QStringList()
            << QStringList{a, b, QStringLiteral("sim:502"), QStringLiteral("sim:503"),
                           QStringLiteral("sim:504"), QStringLiteral("sim:508")}
            << 0;
        QTest::newRow("open, pulled out")
            << a << QString() << QStringList{QStringLiteral("serial:GONE")}
            << QStringList{b, QStringLiteral("serial:GONE")} << 1;
        QTest::newRow("open on another serial port")
            << a << QString() << QStringList{QStringLiteral("/dev/null")}
            << QStringList{b, QStringLiteral("/dev/null")} << 0;
    }
    void FurtherMeterEntries()
    {
        QFETCH(QString, main);
        QFETCH(QString, mainPath);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, offered);
        QFETCH(int, absent);
        tFormRig rig; // the messages the entries are made of
        QStringList selections;
        int absentShown = 0;
        const QString notThere = QStringLiteral("nicht angeschlossen");
        for (const tConverterEntry& e : ::FurtherMeterEntries({kA, kB}, main, mainPath, opened)) {
            selections << e.Selection;
            absentShown += e.Text.contains(notThere);
        }
        QCOMPARE(selections, offered);
        QCOMPARE(absentShown, absent);
    }

    void ChosenByScriptIsShownOnly()
    {
        tChooserRig rig(QStringLiteral("serial:FTA1"), true);
        QCOMPARE(rig.Combo()->count(), 1);
        QVERIFY(!rig.Combo()->isEnabled());
        QVERIFY(rig.Combo()->currentText().contains(QStringLiteral("serial:FTA1")));
    }
};

QTEST_MAIN(TestConverterChooser)
#include "test_converterchooser.moc"
