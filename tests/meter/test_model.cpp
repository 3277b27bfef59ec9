// The model table: finding a model by each of its numbers, and which code wins in a text
// that names two.
#include "common/unit.h"
#include "meter/model.h"

#include <QtTest>

class TestModel : public QObject {
    Q_OBJECT
private slots:
    // Every model is found again by its device item and its identification code.
    void lookups_data()
    {
        QTest::addColumn<tModel>("model");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("idCode");
        QTest::newRow("7718 C") << tModel::Orbitel7718C << 0 << 502;
        QTest::newRow("7718 B") << tModel::Orbitel7718B << 1 << 503;
        QTest::newRow("monitor") << tModel::ZentaMonitor << 2 << 504;
        QTest::newRow("spot") << tModel::ZentaSpot2 << 3 << 508;
    }
    void lookups()
    {
        QFETCH(tModel, model);
        QFETCH(int, item);
        QFETCH(int, idCode);
        const tModelTraits* traits = ModelTraits(model);
        QVERIFY(traits);
        QCOMPARE(traits->Model, model);
        QCOMPARE(ModelOfDeviceItem(item), model);
        QCOMPARE(DeviceItemOf(model), item);
        QCOMPARE(ModelOfIdCode(idCode), traits);
        QCOMPARE(FirstModelIn(QStringLiteral("KESTROM X,%1\r\n").arg(idCode)), model);
    }

    void nothingOutsideTheTable()
    {
        QVERIFY(!ModelTraits(tModel::None));
        QCOMPARE(ModelOfDeviceItem(-1), tModel::None);
        QCOMPARE(ModelOfDeviceItem(kModelCount), tModel::None);
        QCOMPARE(DeviceItemOf(tModel::None), -1);
        QVERIFY(!ModelOfIdCode(505));
        QCOMPARE(FirstModelIn(QStringLiteral("KESTROM METER,777")), tModel::None);
        QCOMPARE(LastModelIn(QString()), tModel::None);
    }

    // Identification takes the first code in table order, the connect sequence the last.
    void textNamingTwoModels()
    {
        const QString text = QStringLiteral("KESTROM 508 REV 502");
        QCOMPARE(FirstModelIn(text), tModel::Orbitel7718C);
        QCOMPARE(LastModelIn(text), tModel::ZentaSpot2);
    }

    // What the windows and the link rely on: the spot meter alone has banks, long pauses,
    // no range choice and the test picture's poll; the luminance meters measure in their
    // own units.
    void traits()
    {
        for (int i = 0; i < kModelCount; ++i) {
            const tModelTraits& m = *ModelTraits(ModelOfDeviceItem(i));
            const bool spot = m.Model == tModel::ZentaSpot2;
            QCOMPARE(m.HasBanks(), spot);
            QCOMPARE(m.TestPicturePolls, spot);
            QCOMPARE(m.RangeChoice, !spot);
            QCOMPARE(m.MeasureWaitMs, spot ? 2000 : 100);
            QCOMPARE(m.TestPicture, m.Luminance);
            // Each range list is "Auto" and the model's fixed ranges, in the quantity's unit:
            // lux or cd/m² first, footcandle or footlambert second.
            const uint8_t metric = m.Luminance ? UnitCandela : UnitLux;
            const uint8_t imperial = m.Luminance ? UnitFootlambert : UnitFootcandle;
            for (const tRangeList* list :
                 {&m.DeviceRanges, &m.QuantityRanges[0], &m.QuantityRanges[1]}) {
                QCOMPARE(list->Ranges.size(), m.FixedRanges + 1);
                QCOMPARE(list->Ranges.first(), QStringLiteral("Auto"));
            }
            QCOMPARE(m.DeviceRanges.UnitCode, metric);
            QCOMPARE(m.QuantityRanges[0].UnitCode, metric);
            QCOMPARE(m.QuantityRanges[1].UnitCode, imperial);
            QVERIFY(m.QuantityRanges[1].Ranges.last().endsWith(m.Luminance ? u"fL" : u"fc"));
            QVERIFY(*m.ManualSection);
            QVERIFY(!m.Quantity(-1) && !m.Quantity(kQuantityCount));
            QCOMPARE(m.Quantity(1), &m.QuantityRanges[1]);
        }
        QCOMPARE(IdCodeList(), QStringLiteral("502|503|504|508"));
        QVERIFY(IsLuminanceUnit(UnitCandela) && IsLuminanceUnit(UnitFootlambert));
        QVERIFY(!IsLuminanceUnit(UnitLux) && !IsLuminanceUnit(UnitFootcandle));
        QVERIFY(!IsLuminanceUnit(kUnitCount));
    }

    // The finest step each model reads, from its lowest range; nothing in a foreign unit.
    void readingStep_data()
    {
        QTest::addColumn<tModel>("model");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("step");
        QTest::newRow("monitor cd/m2") << tModel::ZentaMonitor << int(UnitCandela) << 0.01;
        QTest::newRow("monitor fL") << tModel::ZentaMonitor << int(UnitFootlambert) << 0.001;
        QTest::newRow("spot cd/m2") << tModel::ZentaSpot2 << int(UnitCandela) << 0.01;
        QTest::newRow("spot fL") << tModel::ZentaSpot2 << int(UnitFootlambert) << 0.001;
        QTest::newRow("7718 C lx") << tModel::Orbitel7718C << int(UnitLux) << 0.1;
        QTest::newRow("monitor in lx") << tModel::ZentaMonitor << int(UnitLux) << 0.0;
        QTest::newRow("7718 C in cd/m2") << tModel::Orbitel7718C << int(UnitCandela) << 0.0;
    }
    void readingStep()
    {
        QFETCH(tModel, model);
        QFETCH(int, unit);
        QFETCH(double, step);
        QCOMPARE(ReadingStep(*ModelTraits(model), uint8_t(unit)), step);
    }
};

QTEST_APPLESS_MAIN(TestModel)
#include "test_model.moc"
