// Several meters in one window: a further meter ticked in "Weitere Messgeräte" measures beside
// the first and is remembered; "Meßwert anzeigen" reads all of them with one time stamp;
// continuous measuring runs on all; the daylight factor of the two marked inside and outside.
#include "converterfixtures.h"
#include "formrig.h"
#include "measuring/daylightrun.h"
#include "meter/converterwatch.h"
#include "ui/daylightform.h"
#include "ui/metersdialog.h"
#include "ui/settings.h"

#include <QFile>
#include <QLineSeries>
#include <QListWidget>
#include <QtTest>

namespace {
// The window's own meter answers 51.7 lx; the further one, on "serial:FTB2", is a simulated
// meter of the model given (an ORBITEL reads 517 lx).
struct tMetersRig : tFormRig {
    std::vector<tConverterInfo> Present{kA, kB};
    tConverterWatch Watch{[this] { return Present; }, {}};

    explicit tMetersRig(const QString& furtherModel = QStringLiteral("sim:502"))
    {
        Ftdi.Responder = [](const QByteArray& line) -> QByteArray {
            if (line == "*IDN?") return "KESTROM METER,502\r\n";
            if (line == "MEASURE:PHOT?") return "PHOT 517 E-1 LX\r\n";
            return "OK\r\n";
        };
        Start();
        Form->Meters().SetConverterMaker(
            [this, furtherModel](const QString&) { return CreateConverter(furtherModel, Clock); },
            tMeasuringSession::tWorker::Inline);
        Form->FollowConverters(Watch, QStringLiteral("auto"), false);
        Press("MeaBtn");
    }
    QListWidget* MetersList() const
    {
        auto* dialog = Form->findChild<TMetersDialog*>();
        return dialog ? dialog->findChild<QListWidget*>(QStringLiteral("MetersList")) : nullptr;
    }
    void OpenFurther()
    {
        Press("MetersBtn");
        QListWidget* list = MetersList();
        QVERIFY(list);
        // The window's own converter is not offered again.
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().contains(QStringLiteral("FTB2")));
        list->item(0)->setCheckState(Qt::Checked);
    }
};
} // namespace

class TestSeveralMeters : public QObject {
    Q_OBJECT
private slots:
    void tickedMeterMeasuresBesideAndIsRemembered()
    {
        tMetersRig rig;
        rig.OpenFurther();
        QCOMPARE(rig.Form->Meters().OpenCount(), 2);
        QCOMPARE(FurtherMetersSetting(), QStringList{QStringLiteral("serial:FTB2")});
        QVERIFY(rig.Find("MetersStrip")->isVisibleTo(rig.Form.get()));

        rig.Clock.Advance(1000);
        rig.Press("mBtn");
        const tMeasList& list = rig.Session->List();
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.MeterAt(0), 0);
        QCOMPARE(list.MeterAt(1), 1);
        QCOMPARE(list.StampMsAt(1), list.StampMsAt(0));
        QCOMPARE(list.ValueAt(0), 51.7f);
        QCOMPARE(list.ValueAt(1), 517.0f);
        const QString line = rig.Find<QLabel>("MetersLine")->text();
        QVERIFY2(line.contains(list.MeterName(0)) && line.contains(list.MeterName(1)) &&
                     line.contains(QStringLiteral("517")),
                 qPrintable(line));

        // Unticked: it closes, its reading stays, and it is no longer remembered.
        rig.MetersList()->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(rig.Form->Meters().OpenCount(), 1);
        QVERIFY(FurtherMetersSetting().isEmpty());
        QCOMPARE(list.Count(), 2);
        rig.Press("mBtn");
        QCOMPARE(list.Count(), 3);
    }

    void continuousRunsOnAllAndHoldsTheMeters()
    {
        tMetersRig rig(QStringLiteral("sim:508"));
        rig.OpenFurther();
        rig.Press("cbtn");
        tMeterSet& meters = rig.Form->Meters();
        QVERIFY(meters.Session(0).Continuous() && meters.Session(1).Continuous());
        // A meter is not taken away in the middle of a run.
        rig.MetersList()->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(meters.OpenCount(), 2);
        meters.Session(1).Tick();
        meters.Session(0).Tick();
        meters.Session(1).Tick();
        rig.Press("cbtn");
        QVERIFY(!meters.Continuous());
        const tMeasList& list = rig.Session->List();
        int byMeter[2] = {0, 0};
        for (int i = 0; i < list.Count(); ++i)
            ++byMeter[list.MeterAt(i)];
        QVERIFY(byMeter[0] >= 2 && byMeter[1] >= 3);
        QCOMPARE(list.UnitAt(list.Count() - 1), uint8_t(2)); // the spot meter reads cd/m²
    }

    void daylightOfTheTwoMarked()
    {
        tMetersRig rig;
        rig.OpenFurther();
        rig.Press("mBtn");
        auto* inside = rig.Find<QComboBox>("InsideCombo");
        auto* outside = rig.Find<QComboBox>("OutsideCombo");
        QCOMPARE(inside->count(), 3); // none, and both illuminance meters
        // Screen readers name the choices by their captions.
        QCOMPARE(rig.Find<QLabel>("InsideLabel")->buddy(), inside);
        QCOMPARE(rig.Find<QLabel>("OutsideLabel")->buddy(), outside);
        tFormRig::Choose(inside, 1);
        tFormRig::Choose(outside, 2);
        QCOMPARE(rig.Form->Daylight().Inside(), 0);
        QCOMPARE(rig.Form->Daylight().Outside(), 1);
        const QString shown = rig.Find<QLabel>("DaylightValue")->text();
        QVERIFY2(shown.contains(QStringLiteral("10,00")), qPrintable(shown));

        rig.Press("DaylightBtn");
        auto* window = rig.Form->findChild<TDaylightForm*>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->Table().rowCount(), 1);
        QCOMPARE(window->Table().Text(0, 3), QStringLiteral("10,00"));
        QCOMPARE(window->Series()->count(), 1);

        // Saved as CSV in the user's style (the language's: ";" and ",").
        const QString path = rig.Folder.filePath(QStringLiteral("daylight.csv"));
        window->SetFileChooser([&path](QWidget*) { return path; });
        window->findChild<QPushButton*>(QStringLiteral("SaveBtn"))->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.contains("# inside: " + rig.Session->List().MeterName(0).toUtf8()));
        QVERIFY(lines.contains("date_time;utc_offset;inside_lx;outside_lx;daylight_factor_percent"));
        QVERIFY2(lines.at(lines.size() - 2).endsWith(";51,7;517;10"), lines.at(lines.size() - 2));
    }
};

QTEST_MAIN(TestSeveralMeters)
#include "test_severalmeters.moc"
