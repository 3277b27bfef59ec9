// The start page's converter chooser: it lists the converters present as the watch finds
// them, connects to the one chosen and remembers it by serial number; a converter chosen by
// a script is shown but not changed.
#include "formrig.h"
#include "meter/converterwatch.h"
#include "ui/settings.h"

#include <QtTest>

namespace {
const tConverterInfo kA{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FTA1"),
                        QStringLiteral("1-1.2"), QStringLiteral("FT232R USB UART")};
const tConverterInfo kB{QStringLiteral("/dev/ttyUSB1"), QStringLiteral("FTB2"),
                        QStringLiteral("1-1.3"), QStringLiteral("FT232R USB UART")};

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
