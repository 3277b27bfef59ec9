// The model table: finding a model by each of its numbers, and which code wins in a text
// that names two.
#include "common/unit.h"
#include "meter/model.h"

#include <QtTest>

Q_DECLARE_METATYPE(tModel)

class TestModel : public QObject {
    Q_OBJECT
private slots:
    // Every model is found again by its index, its link code and its identification code.
    void lookups_data()
    {
        QTest::addColumn<tModel>("model");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("idCode");
        QTest::newRow("7718 C") << tModel::Orbitel7718C << 0 << 1 << 502;
        QTest::newRow("7718 B") << tModel::Orbitel7718B << 1 << 2 << 503;
        QTest::newRow("monitor") << tModel::ZentaMonitor << 2 << 3 << 504;
        QTest::newRow("spot") << tModel::ZentaSpot2 << 3 << 4 << 508;
    }
    void lookups()
    {
        QFETCH(tModel, model);
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(int, idCode);
        const tModelTraits* traits = ModelTraits(model);
        QVERIFY(traits);
        QCOMPARE(traits->Index(), index);
        QCOMPARE(ModelAtIndex(index), traits);
        QCOMPARE(ModelOfCode(uint8_t(code)), traits);
        QCOMPARE(ModelOfIdCode(idCode), traits);
        QCOMPARE(FirstModelIn(QStringLiteral("KESTROM X,%1\r\n").arg(idCode)), model);
    }

    void nothingOutsideTheTable()
    {
        QVERIFY(!ModelTraits(tModel::None));
        QVERIFY(!ModelAtIndex(-1));
        QVERIFY(!ModelAtIndex(kModelCount));
        QVERIFY(!ModelOfCode(0));
        QVERIFY(!ModelOfCode(5));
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
            const tModelTraits& m = *ModelAtIndex(i);
            const bool spot = m.Model == tModel::ZentaSpot2;
            QCOMPARE(m.HasBanks(), spot);
            QCOMPARE(m.TestPicturePolls, spot);
            QCOMPARE(m.RangeChoice, !spot);
            QCOMPARE(m.MeasureWaitMs, spot ? 2000 : 100);
            QCOMPARE(m.TestPicture, m.Luminance);
        }
        QCOMPARE(IdCodeList(), QStringLiteral("502|503|504|508"));
        QVERIFY(IsLuminanceUnit(UnitCandela) && IsLuminanceUnit(UnitFootlambert));
        QVERIFY(!IsLuminanceUnit(UnitLux) && !IsLuminanceUnit(UnitFootcandle));
        QVERIFY(!IsLuminanceUnit(kUnitCount));
    }
};

QTEST_APPLESS_MAIN(TestModel)
#include "test_model.moc"
