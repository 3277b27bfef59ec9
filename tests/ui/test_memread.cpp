// Reading and clearing the meter's memory: ten banks for the spot meter, one memory for the
// others, on a scripted meter.
#include "memorymeter.h"
#include "meterrig.h"
#include "measuring/memread.h"
#include "ui/meterstatus.h"

#include <QMap>
#include <QtTest>

namespace {

// A meter memory behind the scripted converter.
struct tMemoryRig : tMeterRig, tMemoryMeter {
    // Empty means the meter never falls silent. Otherwise the line that matches is still answered,
    // and every line after it gets an empty reply.
    QByteArray SilentAfter;          // the meter stops answering after this line

    explicit tMemoryRig(const QByteArray& model)
    {
        Connect(model);
        // Each line sent to the converter is answered by MemoryReply from the scripted memory,
        // unless the rig has fallen silent.
        Ftdi.Responder = [this](const QByteArray& line) -> QByteArray {
            if (FSilent) return QByteArray();
            // This check runs after the FSilent test, so the matching line itself still gets its
            // reply. Silence starts with the next line.
            FSilent = !SilentAfter.isEmpty() && line == SilentAfter;
            return MemoryReply(line);
        };
    }

    // Every read-out handed over: its readings as "value unit".
    QList<QStringList> ReadOuts;
    // The third argument of the callback is ignored. The unit is printed as its number: in the
    // expectations below, LX shows as 0, cd/m2 and CD/M2 as 2, and FL as 3.
    tStoredReadingsSink Sink()
    {
        return [this](const tStoredReading* r, int count, int) {
            QStringList out;
            for (int i = 0; i < count; ++i)
                out << QStringLiteral("%1 %2").arg(double(r[i].Value)).arg(r[i].Unit);
            ReadOuts << out;
        };
    }

private:
    // Once set, this stays set for the rest of the rig's life.
    bool FSilent = false;
};

// Record i reads "i:(10·i) E-1 unit". For example, i = 3 gives "3:30 E-1 LX", which is the value 3
// in the expectations.
QByteArrayList Records(int count, const QByteArray& unit = "LX")
{
    QByteArrayList records;
    for (int i = 1; i <= count; ++i)
        records << QByteArray::number(i) + ":" + QByteArray::number(i * 10) + " E-1 " + unit;
    return records;
}

QByteArrayList Lines(std::initializer_list<const char*> lines)
{
    QByteArrayList out;
    for (const char* l : lines)
        out << QByteArray(l);
    return out;
}

// These are the ten free-space queries, banks 0 to 9, that the spot meter is asked before any bank
// is read.
QByteArrayList BankQueries()
{
    QByteArrayList out;
    for (int n = 0; n < 10; ++n)
        out << "mem:free? " + QByteArray::number(n);
    return out;
}

} // namespace

class TestMemRead : public QObject {
    Q_OBJECT
private slots:
    void twelveReadingsOfOneMemory();
    void emptyMemory();
    void banksTwoAndSeven();
    void noBankHoldsReadings();
    void meterFallsSilentBetweenBanks();
    void oversizedAndGarbageDump();
    void clearing_data();
    void clearing();
    void texts();
};

void TestMemRead::twelveReadingsOfOneMemory()
{
    tMemoryRig rig("502");
    rig.Banks[-1] = Records(12);
    // 1234 E-1 must arrive as 123.4, and the second record keeps its own unit, cd/m2, rather than
    // the memory's usual LX.
    rig.Banks[-1][0] = "1:1234 E-1 LX";
    rig.Banks[-1][1] = "2:5 E0 cd/m2";

    QCOMPARE(ReadMeterMemory(*rig.Meter, tModel::Orbitel7718C, rig.Sink()), 12);
    // A single-memory model asks how much is stored, then fetches the dump once.
    QCOMPARE(rig.Ftdi.Lines, Lines({"mem:free?", "mem:dat?"}));
    QCOMPARE(rig.ReadOuts.size(), 1);
    QCOMPARE(rig.ReadOuts[0].size(), 12);
    // Stored values come over unchanged, with their own units.
    QCOMPARE(rig.ReadOuts[0].mid(0, 3), QStringList({"123.4 0", "5 2", "3 0"}));
    // The count and the word are joined with no space between them.
    QCOMPARE(MemoryReadText(12), QStringLiteral("12Werte ausgelesen"));
}

void TestMemRead::emptyMemory()
{
    tMemoryRig rig("504");
    QCOMPARE(ReadMeterMemory(*rig.Meter, tModel::ZentaMonitor, rig.Sink()), 0);
    // With nothing stored, no dump is asked for and the sink is never called.
    QCOMPARE(rig.Ftdi.Lines, Lines({"mem:free?"}));
    QVERIFY(rig.ReadOuts.isEmpty());
}

void TestMemRead::banksTwoAndSeven()
{
    tMemoryRig rig("508");
    rig.Banks[2] = Records(3, "CD/M2");
    rig.Banks[7] = Records(2, "FL");

    QCOMPARE(ReadMeterMemory(*rig.Meter, tModel::ZentaSpot2, rig.Sink()), 5);
    // All ten banks are asked first. Then each non-empty bank is asked again and dumped, in bank
    // order, and each dump becomes one read-out, giving 3 + 2 = 5 readings.
    QCOMPARE(rig.Ftdi.Lines,
             BankQueries() + Lines({"mem:free? 2", "mem:dat? 2", "mem:free? 7", "mem:dat? 7"}));
    QCOMPARE(rig.ReadOuts, QList<QStringList>({{"1 2", "2 2", "3 2"}, {"1 3", "2 3"}}));
}

void TestMemRead::noBankHoldsReadings()
{
    tMemoryRig rig("508");
    QCOMPARE(ReadMemoryBanks(*rig.Meter, rig.Sink()), 0);
    QCOMPARE(rig.Ftdi.Lines, BankQueries());
    QVERIFY(rig.ReadOuts.isEmpty());
}

void TestMemRead::meterFallsSilentBetweenBanks()
{
    tMemoryRig rig("508");
    rig.Banks[2] = Records(3);
    rig.Banks[7] = Records(2);
    // Bank 2's dump is still answered. Bank 7's queries then get empty replies, yet the readings
    // already handed over are kept and counted.
    rig.SilentAfter = "mem:dat? 2";

    QCOMPARE(ReadMemoryBanks(*rig.Meter, rig.Sink()), 3);
    QCOMPARE(rig.ReadOuts, QList<QStringList>({{"1 0", "2 0", "3 0"}})); // bank 2 stays
}

void TestMemRead::oversizedAndGarbageDump()
{
    tMemoryRig rig("502");
    rig.Banks[-1] = Records(130);
    rig.Banks[-1][1] = "garbage";
    rig.Banks[-1][2] = "3:x y z";

    // The 130 records are cut to the capacity.
    QCOMPARE(ReadWholeMemory(*rig.Meter, rig.Sink()), StoredReadingCapacity);
    QCOMPARE(rig.ReadOuts.size(), 1);
    QCOMPARE(rig.ReadOuts[0].size(), StoredReadingCapacity);
    // Unreadable lines still take their slots as "0 0", so slot k holds record k. The last value
    // kept, 101, shows the records past the capacity being dropped.
    QCOMPARE(rig.ReadOuts[0].mid(0, 4), QStringList({"1 0", "0 0", "0 0", "4 0"}));
    QCOMPARE(rig.ReadOuts[0].last(), QStringLiteral("101 0"));
}

void TestMemRead::clearing_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("modelIndex");
    // failAt names the clear command that fails: a bank number, -1 for the single memory, or -2,
    // which matches none.
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("cleared");

    QByteArrayList allBanks;
    for (int n = 0; n < 10; ++n)
        allBanks << "MEM:CLE " + QByteArray::number(n);

    QTest::newRow("ten banks") << QByteArray("508") << 3 << -2 << allBanks << true;
    // Clearing stops at the failing bank, so banks 0 to 4 are sent and 5 to 9 are not.
    QTest::newRow("bank 4 fails") << QByteArray("508") << 3 << 4 << allBanks.mid(0, 5) << false;
    QTest::newRow("bank 0 fails") << QByteArray("508") << 3 << 0 << allBanks.mid(0, 1) << false;
    QTest::newRow("one memory") << QByteArray("502") << 0 << -2 << Lines({"MEM:CLE"}) << true;
    QTest::newRow("one memory fails")
        << QByteArray("503") << 1 << -1 << Lines({"MEM:CLE"}) << false;
    // With no model found, a single MEM:CLE is sent, as for a one-memory meter.
    QTest::newRow("no model found") << QByteArray("999") << -1 << -2 << Lines({"MEM:CLE"}) << true;
}

void TestMemRead::clearing()
{
    QFETCH(QByteArray, model);
    QFETCH(int, modelIndex);
    QFETCH(int, failAt);
    QFETCH(QByteArrayList, lines);
    QFETCH(bool, cleared);

    tMemoryRig rig(model);
    rig.FailClearAt = failAt;
    QCOMPARE(ClearMeterMemory(*rig.Meter, ModelOfDeviceItem(modelIndex)), cleared);
    QCOMPARE(rig.Ftdi.Lines, lines);
}

void TestMemRead::texts()
{
    QCOMPARE(MemoryReadText(1), QStringLiteral("1Werte ausgelesen"));
    QCOMPARE(MemoryEmptyText(), QString::fromUtf8("Meßwertspeicher leer"));
    // The cleared text ends with a trailing space.
    QCOMPARE(MemoryClearedText(), QString::fromUtf8("Der Meßwertspeicher wurde gelöscht "));
}

QTEST_MAIN(TestMemRead)
#include "test_memread.moc"
