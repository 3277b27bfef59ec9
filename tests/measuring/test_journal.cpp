// The reading journal: what a damaged file still gives back, the fields and meters that
// survive, files of the format before, one slot per instance, and a file that follows the
// list through clears, saves and names of meters.
#include "common/clock.h"
#include "measuring/journal.h"
#include "measuring/readings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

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

// The bytes with one byte of a line changed: line 0 is the header; at counts from the line's
// start, or from its end when negative.
QByteArray Damaged(QByteArray bytes, int line, int at, char flip)
{
    qsizetype start = 0;
    for (int i = 0; i < line; ++i)
        start = bytes.indexOf('\n', start) + 1;
    const qsizetype end = bytes.indexOf('\n', start);
    bytes[at >= 0 ? start + at : end + at] ^= flip;
    return bytes;
}

// Readings first to last, as Journal() writes them.
QList<float> Values(int first, int last)
{
    QList<float> values;
    for (int v = first; v <= last; ++v)
        values << float(v);
    return values;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A line as some program wrote it: the body with its check.
QByteArray Line(const QByteArray& body)
{
    return body + ';' +
           QByteArray::number(qChecksum(QByteArrayView(body)), 16).rightJustified(4, '0') + '\n';
}

// A file of the first format, which knew one meter only.
const QByteArray kFormat1 = Line("quirrel2-journal;1") + Line("1780000000123;123.45;0;0;;1.5") +
                            Line("1780000001123;2;3;2;4;1") + Line("saved;2") +
                            Line("1780000002123;7;1;1;;1");

// Two meters, named (one name with the characters a field cannot hold as they are), and
// readings of both, a memory reading among them.
tMeasList TwoMeters()
{
    tMeasList list;
    list.SetMeterName(0, QStringLiteral("ZENTA-SPOT 2 USB"));
    list.SetMeterName(1, QString::fromUtf8("ORBITEL 7718 C; serial FT12AB\n100 % cd/m² \u00e9"));
    list.Add(12.5f, 0, 1780000000000, tReadingSource::Continuous, kNoMemoryBank, 1.0f, 0);
    list.Add(13.5f, 0, 1780000000001, tReadingSource::Continuous, kNoMemoryBank, 1.0f, 1);
    list.Add(3.25f, 2, 1780000000500, tReadingSource::Memory, 4, 1.0f, 1);
    list.Add(14.5f, 0, 1780000001000, tReadingSource::Continuous, kNoMemoryBank, 2.5f, 0);
    return list;
}

QByteArray JournalOf(const tMeasList& list)
{
    QByteArray bytes = JournalHeaderLine();
    for (int meter = 0; meter < int(list.MeterNames().size()); ++meter)
        bytes += JournalMeterLine(meter, list.MeterName(meter));
    for (int i = 0; i < list.Count(); ++i)
        bytes += JournalReadingLine(list, i);
    return bytes;
}

QList<int> MetersOf(const tMeasList& list)
{
    QList<int> meters;
    for (int i = 0; i < list.Count(); ++i)
        meters << list.MeterAt(i);
    return meters;
}

QStringList NamesOf(const tMeasList& list)
{
    return QStringList(list.MeterNames().begin(), list.MeterNames().end());
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT
private slots:
    // Damage costs the damaged lines only: every sound reading on either side comes back, in
    // order, and a saved mark never covers a reading it was not written after.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<int>("unsaved");
        const QByteArray three = Journal(3);
        QTest::newRow("sound") << three << Values(1, 3) << 0 << false << 3;
        QTest::newRow("empty file") << QByteArray() << QList<float>() << 0 << false << 0;
        QTest::newRow("header only") << Journal(0) << QList<float>() << 0 << false << 0;
        QTest::newRow("torn last line") << three.left(three.size() - 9) << Values(1, 2) << 1 << false << 2;
        QTest::newRow("line feed missing only") << three.chopped(1) << Values(1, 3) << 0 << false << 3;
        QTest::newRow("header bit flipped") << Damaged(Journal(5), 0, 3, 0x04) << Values(1, 5) << 1 << false << 5;
        QTest::newRow("header's check flipped") << Damaged(Journal(5), 0, -2, 0x01) << Values(1, 5) << 1 << false << 5;
        QTest::newRow("first reading's check") << Damaged(Journal(5), 1, -1, 0x10) << Values(2, 5) << 1 << false << 4;
        QTest::newRow("middle reading's time") << Damaged(Journal(5), 3, 2, 0x02)
                                               << (QList<float>{1, 2, 4, 5}) << 1 << false << 4;
        QList<float> but29 = Values(1, 28) + Values(30, 56);
        QTest::newRow("reading 29 of 56") << Damaged(Journal(56), 29, 15, 0x01) << but29 << 1 << false << 55;
        QTest::newRow("last reading") << Damaged(Journal(5), 5, 0, 0x01) << Values(1, 4) << 1 << false << 4;
        QByteArray random = Journal(4);
        random.insert(random.indexOf('\n', random.indexOf("\n") + 1) + 5, QByteArray("\x00\xff\x13\n\x7f", 5));
        QTest::newRow("random bytes inside a line") << random << (QList<float>{1, 3, 4}) << 2 << false << 3;
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage\n\n;;;;\n") << QList<float>() << 3 << false << 0;
        QTest::newRow("garbage after the header")
            << Journal(1) + QByteArray(5000, 'x') + "\n" + Journal(2) << (QList<float>{1, 1, 2}) << 2 << false << 3;
        QByteArray longLine = Journal(2);
        longLine.insert(longLine.indexOf('\n') + 1, QByteArray(1 << 20, '7'));
        QTest::newRow("a megabyte line") << longLine << Values(2, 2) << 1 << false << 1;
        const QByteArray newer =
            Line("quirrel2-journal;" + QByteArray::number(kJournalFormat + 1)) +
            Journal(2).mid(Journal(0).size());
        QTest::newRow("newer format") << newer << QList<float>() << 0 << true << 0;
        QTest::newRow("saved mark") << Journal(3) + JournalSavedLine(3) << Values(1, 3) << 0 << false << 0;
        const QByteArray afterMark = Journal(2) + JournalSavedLine(2) + Journal(3).mid(Journal(2).size());
        QTest::newRow("readings after the mark") << afterMark << Values(1, 3) << 0 << false << 1;
        QTest::newRow("damaged reading before the mark")
            << Damaged(Journal(3), 2, 0, 0x01) + JournalSavedLine(3) + Journal(4).mid(Journal(3).size())
            << (QList<float>{1, 3, 4}) << 1 << false << 1;
        QTest::newRow("mark beyond the readings")
            << Journal(2) + JournalSavedLine(5) << Values(1, 2) << 1 << false << 2;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<float>, values);
        QFETCH(int, unreadable);
        QFETCH(bool, newer);
        QFETCH(int, unsaved);
        const tJournalContents left = ReadJournalBytes(bytes);
        QList<float> back;
        for (int i = 0; i < left.Readings.Count(); ++i)
            back << left.Readings.ValueAt(i);
        QCOMPARE(back, values);
        QCOMPARE(left.Unreadable, unreadable);
        QCOMPARE(left.Newer, newer);
        QCOMPARE(left.UnsavedCount(), unsaved);
    }

    // Every field of a listed reading comes back as it was.
    void fieldsSurvive()
    {
        tMeasList list;
        list.Add(123.456789f, 0, 1780000000123, tReadingSource::Single, kNoMemoryBank, 1.25f);
        list.Add(1e-7f, 3, -5, tReadingSource::Continuous, kNoMemoryBank, 1);
        list.Add(199999.9f, 1, 1780000000999, tReadingSource::Memory, 7, 1);
        list.Add(0.5f, 2, 0, tReadingSource::Memory, kNoMemoryBank, 0.1f);
        // An overflowing factor lists an infinite reading; a meter other than the first.
        list.Add(std::numeric_limits<float>::infinity(), 0, 1780000002000,
                 tReadingSource::Continuous, kNoMemoryBank, 1e30f, 17);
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
            QCOMPARE(back.MeterAt(i), list.MeterAt(i));
        }
    }

    // Meters and their names come back as written, from this format and the one before; a
    // damaged name or meter field costs its line only, and the last name of a meter counts.
    void meters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QList<int>>("meters");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("unreadable");
        const tMeasList two = TwoMeters();
        const QByteArray twoBytes = JournalOf(two);
        const QList<float> twoValues{12.5f, 13.5f, 3.25f, 14.5f};
        QTest::newRow("format 1: the first meter's")
            << kFormat1 << QList<float>{123.45f, 2, 7} << QList<int>{0, 0, 0} << QStringList{} << 0;
        QTest::newRow("two meters") << twoBytes << twoValues << MetersOf(two) << NamesOf(two) << 0;
        // Line 1 is meter 0's name, line 4 the first reading of meter 1.
        QTest::newRow("damaged name") << Damaged(twoBytes, 1, 7, 0x01) << twoValues << MetersOf(two)
                                      << QStringList{QString(), two.MeterName(1)} << 1;
        QTest::newRow("damaged meter field")
            << Damaged(twoBytes, 4, -6, 0x02) << QList<float>{12.5f, 3.25f, 14.5f}
            << QList<int>{0, 1, 0} << NamesOf(two) << 1;
        QTest::newRow("renamed, then forgotten")
            << twoBytes + JournalMeterLine(0, QStringLiteral("other")) +
                   JournalMeterLine(1, QString())
            << twoValues << MetersOf(two) << QStringList{"other"} << 0;
        QTest::newRow("meter beyond the indices")
            << Journal(1) + Line("1780000001000;2;0;0;;1;256") + Line("meter;256;x") +
                   Line("meter;-1;x") + Line("1780000002000;3;0;0;;1;255")
            << QList<float>{1, 3} << QList<int>{0, 255} << QStringList{} << 3;
        QTest::newRow("name line of too few or many fields")
            << Journal(1) + Line("meter;1") + Line("meter;1;a;b") + Line("meter;;a")
            << QList<float>{1} << QList<int>{0} << QStringList{} << 3;
        const QString longName = QString(300, u'\u00e9') + QStringLiteral("END");
        QTest::newRow("a long name kept to its start")
            << Journal(1) + JournalMeterLine(0, longName) << QList<float>{1} << QList<int>{0}
            << QStringList{longName.left(256)} << 0; // two bytes each
    }
    void meters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<float>, values);
        QFETCH(QList<int>, meters);
        QFETCH(QStringList, names);
        QFETCH(int, unreadable);
        const tJournalContents left = ReadJournalBytes(bytes);
        QList<float> back;
        for (int i = 0; i < left.Readings.Count(); ++i)
            back << left.Readings.ValueAt(i);
        QCOMPARE(back, values);
        QCOMPARE(MetersOf(left.Readings), meters);
        QCOMPARE(NamesOf(left.Readings), names);
        QCOMPARE(left.Unreadable, unreadable);
        QVERIFY(!left.Newer);
    }

    // The first meter's readings are written as before there were meters; a format-1 file's
    // lines are those of this format but for the header.
    void firstMeterLinesUnchanged()
    {
        const tJournalContents left = ReadJournalBytes(kFormat1);
        QCOMPARE(left.SavedCount, 2);
        QByteArray again = JournalHeaderLine();
        for (int i = 0; i < left.Readings.Count(); ++i) {
            if (i == 2) again += JournalSavedLine(2);
            again += JournalReadingLine(left.Readings, i);
        }
        QCOMPARE(again.mid(again.indexOf('\n')), kFormat1.mid(kFormat1.indexOf('\n')));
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

    // The names go into the file with the readings and whenever one changes, also after a
    // clear (the meters are still there) and when a failed file is written anew; a name set
    // while the list is empty makes no file.
    void fileFollowsTheMeters()
    {
        QTemporaryDir folder;
        tVirtualClock clock;
        tReadings readings(clock);
        tJournal journal(folder.path(), clock);
        const QString path = journal.FilePath();
        journal.Follow(readings);
        readings.SetMeterName(0, QStringLiteral("A"));
        QVERIFY(!QFile::exists(path));
        readings.Add(1, 0, tReadingSource::Single, 1.0f, 0);
        readings.SetMeterName(1, QStringLiteral("B;1"));
        readings.Add(2, 0, tReadingSource::Single, 1.0f, 1);
        readings.SetMeterName(0, QStringLiteral("A2"));
        tJournalContents left = journal.Left();
        QCOMPARE(MetersOf(left.Readings), (QList<int>{0, 1}));
        QCOMPARE(NamesOf(left.Readings), (QStringList{"A2", "B;1"}));

        readings.Clear();
        QVERIFY(!QFile::exists(path));
        readings.Add(3, 0, tReadingSource::Single, 1.0f, 1);
        left = journal.Left();
        QCOMPARE(MetersOf(left.Readings), (QList<int>{1}));
        QCOMPARE(NamesOf(left.Readings), (QStringList{"A2", "B;1"}));
        QCOMPARE(left.Unreadable, 0);

        // Restored from what was left, as after a crash with a damaged file.
        tReadings restored(clock);
        restored.Restore(TwoMeters());
        QVERIFY(journal.Adopt(restored.List()));
        left = journal.Left();
        QCOMPARE(MetersOf(left.Readings), MetersOf(TwoMeters()));
        QCOMPARE(NamesOf(left.Readings), NamesOf(TwoMeters()));
    }

    // A save covers the readings it began with: those listed while the file was written stay
    // undecided, in the journal too.
    void saveCoversTheReadingsItBeganWith()
    {
        QTemporaryDir folder;
        tVirtualClock clock;
        tReadings readings(clock);
        tJournal journal(folder.path(), clock);
        journal.Follow(readings);
        for (int i = 1; i <= 3; ++i)
            readings.Add(float(i), 0);
        journal.MarkSaved(2);
        QVERIFY(journal.Undecided());
        QCOMPARE(journal.Left().UnsavedCount(), 1);
        readings.Add(4, 0);
        journal.MarkSaved(4);
        QVERIFY(!journal.Undecided());
        const tJournalContents left = journal.Left();
        QCOMPARE(left.Readings.Count(), 4);
        QCOMPARE(left.UnsavedCount(), 0);
        QCOMPARE(left.Unreadable, 0);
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
