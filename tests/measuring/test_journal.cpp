// The reading journal: what a damaged file still gives back, the fields that survive, one
// slot per instance, and a file that follows the list through clears and saves.
#include "common/clock.h"
#include "measuring/journal.h"
#include "measuring/readings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A journal's bytes: the header and readings 1, 2, 3 ... in lux, a second apart.
QByteArray Journal(int readings)
{
    tMeasList list;
    for (int i = 0; i < readings; ++i)
        list.Add(float(i + 1), 0, 1780000000000 + i * 1000);
    QByteArray bytes = JournalHeaderLine();
    for (int i = 0; i < readings; ++i)
        bytes += JournalReadingLine(list, i);
    return bytes;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("unsaved");
        const QByteArray three = Journal(3);
        QTest::newRow("sound") << three << 3 << 0 << false << true;
        QTest::newRow("empty file") << QByteArray() << 0 << 0 << false << false;
        QTest::newRow("header only") << Journal(0) << 0 << 0 << false << false;
        QTest::newRow("torn last line") << three.left(three.size() - 9) << 2 << 1 << false << true;
        QTest::newRow("line feed missing only") << three.chopped(1) << 3 << 0 << false << true;
        QList<QByteArray> lines = Journal(5).split('\n');
        lines[3][2] = '9'; // the third reading's time, not its check
        const QByteArray flipped = lines.join('\n');
        QTest::newRow("bad check in the middle") << flipped << 2 << 3 << false << true;
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage\n\n;;;;\n") << 0 << 3 << false
                                 << false;
        QTest::newRow("garbage after the header")
            << Journal(1) + QByteArray(5000, 'x') + "\n" + Journal(2) << 1 << 4 << false << true;
        QByteArray longLine = Journal(2);
        longLine.insert(longLine.indexOf('\n') + 1, QByteArray(1 << 20, '7'));
        QTest::newRow("a megabyte line") << longLine << 0 << 2 << false << false;
        QByteArray newer = "quirrel2-journal;2";
        newer += ';' + QByteArray::number(qChecksum(QByteArrayView(newer)), 16).rightJustified(4, '0') +
                 '\n' + Journal(2).mid(Journal(0).size());
        QTest::newRow("newer format") << newer << 0 << 0 << true << false;
        QTest::newRow("saved mark") << Journal(3) + JournalSavedLine(3) << 3 << 0 << false << false;
        QTest::newRow("readings after the mark")
            << Journal(2) + JournalSavedLine(2) + Journal(3).mid(Journal(2).size()) << 3 << 0
            << false << true;
        QTest::newRow("mark beyond the readings")
            << Journal(2) + JournalSavedLine(5) << 2 << 1 << false << true;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, readings);
        QFETCH(int, unreadable);
        QFETCH(bool, newer);
        QFETCH(bool, unsaved);
        const tJournalContents left = ReadJournalBytes(bytes);
        QCOMPARE(left.Readings.Count(), readings);
        QCOMPARE(left.Unreadable, unreadable);
        QCOMPARE(left.Newer, newer);
        QCOMPARE(left.Unsaved(), unsaved);
        for (int i = 0; i < left.Readings.Count(); ++i) // the good ones, in order
            QCOMPARE(left.Readings.ValueAt(i), float(i + 1));
    }

    // Every field of a listed reading comes back as it was.
    void fieldsSurvive()
    {
        tMeasList list;
        list.Add(123.456789f, 0, 1780000000123, tReadingSource::Single, kNoMemoryBank, 1.25f);
        list.Add(1e-7f, 3, -5, tReadingSource::Continuous, kNoMemoryBank, 1);
        list.Add(199999.9f, 1, 1780000000999, tReadingSource::Memory, 7, 1);
        list.Add(0.5f, 2, 0, tReadingSource::Memory, kNoMemoryBank, 0.1f);
        QByteArray bytes = JournalHeaderLine();
        for (int i = 0; i < list.Count(); ++i)
            bytes += JournalReadingLine(list, i);
        const tMeasList back = ReadJournalBytes(bytes).Readings;
        QCOMPARE(back.Count(), list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            QCOMPARE(back.ValueAt(i), list.ValueAt(i));
            QCOMPARE(back.UnitAt(i), list.UnitAt(i));
            QCOMPARE(back.StampMsAt(i), list.StampMsAt(i));
            QCOMPARE(back.SourceAt(i), list.SourceAt(i));
            QCOMPARE(back.BankAt(i), list.BankAt(i));
            QCOMPARE(back.FactorAt(i), list.FactorAt(i));
        }
    }

    // The file follows the list: every reading at once, a clear starts over, a save marks
    // the readings decided, and a journal destroyed without being discarded stays.
    void fileFollowsTheList()
    {
        QTemporaryDir folder;
        tVirtualClock clock;
        tReadings readings(clock);
        readings.Add(1, 0);
        QString path;
        {
            tJournal journal(folder.path(), clock);
            QVERIFY(journal.Active());
            path = journal.FilePath();
            journal.Follow(readings); // catches up with what is listed
            QCOMPARE(ReadJournalBytes(ReadAll(path)).Readings.Count(), 1);
            readings.Add(2, 0, tReadingSource::Continuous);
            QCOMPARE(ReadJournalBytes(ReadAll(path)).Readings.Count(), 2);
            QVERIFY(journal.Undecided());

            readings.Clear();
            QVERIFY(!QFile::exists(path));
            QVERIFY(!journal.Undecided());
            readings.Add(3, 0);
            journal.MarkSaved();
            QVERIFY(!journal.Undecided());
            QVERIFY(!journal.Left().Unsaved());
            readings.Add(4, 0);
            QVERIFY(journal.Undecided());
        } // destroyed without a decision, as in a crash
        const tJournalContents left = ReadJournalBytes(ReadAll(path));
        QCOMPARE(left.Readings.Count(), 2);
        QVERIFY(left.Unsaved());
    }

    // A second instance takes a slot of its own and never sees the first one's journal; a
    // slot whose instance is gone is taken again, with what it left.
    void oneSlotPerInstance()
    {
        QTemporaryDir folder;
        tVirtualClock clock;
        tReadings first(clock), second(clock);
        auto one = std::make_unique<tJournal>(folder.path(), clock);
        one->Follow(first);
        first.Add(1, 0);
        tJournal two(folder.path(), clock);
        QVERIFY(two.Active());
        QVERIFY(two.FilePath() != one->FilePath());
        QCOMPARE(two.Left().Readings.Count(), 0);
        two.Follow(second);
        second.Add(2, 0);
        QCOMPARE(ReadJournalBytes(ReadAll(one->FilePath())).Readings.ValueAt(0), 1.0f);
        const QString firstPath = one->FilePath();
        one.reset();
        tJournal three(folder.path(), clock);
        QCOMPARE(three.FilePath(), firstPath);
        QCOMPARE(three.Left().Readings.Count(), 1);
    }

    // A newer program's journal is left alone and named; this instance takes another slot.
    void newerJournalLeftAlone()
    {
        QTemporaryDir folder;
        tVirtualClock clock;
        QString slot0;
        {
            tJournal probe(folder.path(), clock);
            slot0 = probe.FilePath();
        }
        QByteArray newer = "quirrel2-journal;9";
        newer += ';' + QByteArray::number(qChecksum(QByteArrayView(newer)), 16).rightJustified(4, '0') + '\n';
        QFile f(slot0);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(newer);
        f.close();
        tJournal journal(folder.path(), clock);
        QVERIFY(journal.Active());
        QCOMPARE(journal.NewerLeft(), slot0);
        QVERIFY(journal.FilePath() != slot0);
        QCOMPARE(ReadAll(slot0), newer);
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
