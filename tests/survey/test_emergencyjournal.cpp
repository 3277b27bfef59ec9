// The emergency-lighting journal: a record followed step by step comes back whole from the
// file a killed program left; a one-hour duration run on the virtual clock keeps every reading
// taken before the kill, a reading costing one line; a torn or damaged line costs only itself;
// a damaged file is set aside, never written over, and a newer one left alone.
#include "../support/filebytes.h"
#include "common/clock.h"
#include "common/journalline.h"
#include "survey/emergencyfile.h"
#include "survey/emergencyjournal.h"

#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {

constexpr int64_t kStartMs = 1780293600000;
constexpr size_t kRoute = 0, kRun = 1, kSwitch = 2;

tEmergencyDoc Sample()
{
    tEmergencyDoc doc;
    doc.Record.Site = QStringLiteral("Lager Nord");
    tEmergencyCheck route;
    route.Kind = tEmergencyKind::Route;
    route.Name = QStringLiteral("Flur");
    route.LengthM = 6.5;
    route.WidthM = 2;
    route.SpacingM = 2;
    route.BandPairs = true;
    PlanEmergencyGrid(route);
    tEmergencyCheck run;
    run.Kind = tEmergencyKind::Duration;
    run.Name = QStringLiteral("Dauer");
    run.StartMs = kStartMs;
    run.IntervalMs = 10000;
    tEmergencyCheck sw;
    sw.Kind = tEmergencyKind::SwitchOver;
    sw.Name = QStringLiteral("Ausgang");
    doc.Checks = {route, run, sw};
    return doc;
}

tTimedReading Reading(int64_t at, float value, bool overload = false)
{
    tTimedReading r;
    r.StampMs = at;
    r.Value = value;
    r.Overload = overload;
    return r;
}

// Applies the steps to the record, following each with the journal:
//   P a point of the route             O an overload there            S skip the point
//   T a timed reading of the run       F five at once                 U an overload there
//   W a reading of the switch-over     K the supply cut (the mark)    X the run started anew
//   R the record changes               N a check renamed              A a check added
//   V the record was saved
void Walk(tEmergencyDoc& doc, tEmergencyJournal& journal, const QString& steps)
{
    int n = 0;
    for (const QChar step : steps) {
        const int64_t at = kStartMs + 1000 * ++n;
        tSurvey& points = doc.Checks[kRoute].Points;
        std::vector<tTimedReading>& run = doc.Checks[kRun].Series;
        switch (step.toLatin1()) {
        case 'P': points.Place(1.25f + float(n), 0, 1.0f, at); break;
        case 'O': points.PlaceOverload(0, at); break;
        case 'S': points.Skip(); break;
        case 'T': run.push_back(Reading(at, 2.5f + 0.125f * float(n))); break;
        case 'F':
            for (int i = 0; i < 5; ++i) run.push_back(Reading(at + 100 * i, 3.0f + float(i)));
            break;
        case 'U': run.push_back(Reading(at, 0, true)); break;
        case 'W': doc.Checks[kSwitch].Series.push_back(Reading(at, 0.5f * float(n))); break;
        case 'K': doc.Checks[kSwitch].MarkMs = at; break;
        case 'X':
            run.clear();
            doc.Checks[kRun].StartMs = at;
            break;
        case 'R': doc.Record.Notes += QStringLiteral("Netz getrennt; "); break;
        case 'N': doc.Checks[kRoute].Name += QStringLiteral("x"); break;
        case 'A': doc.Checks.push_back(doc.Checks[kSwitch]); break;
        case 'V': journal.MarkSaved(); continue;
        default: QFAIL("unknown step");
        }
        journal.Follow(doc);
    }
}

// Lines of a file, each with its line feed.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype feed = bytes.indexOf('\n', start);
        const qsizetype end = feed < 0 ? bytes.size() : feed + 1;
        lines << bytes.mid(start, end - start);
        start = end;
    }
    return lines;
}

} // namespace

class TestEmergencyJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // The object goes without MarkSaved or Discard, as in a kill (its destructor only waits
    // for the disk): a new one finds the record as last followed and offers it while it holds
    // readings not saved since.
    void backAfterKill_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("readings");
        QTest::addColumn<bool>("offered");
        QTest::newRow("nothing measured") << "" << 0 << false;
        QTest::newRow("points, an overload, a skip") << "PPOSP" << 4 << true;
        QTest::newRow("timed readings, one an overload") << "TTUT" << 4 << true;
        QTest::newRow("several readings in one step") << "TFT" << 7 << true;
        QTest::newRow("points and readings by turns") << "PTPTWT" << 6 << true;
        QTest::newRow("the mark between readings") << "WWKWW" << 4 << true;
        QTest::newRow("record and name after readings") << "PTRTNP" << 4 << true;
        QTest::newRow("a check added, then readings") << "TAWT" << 3 << true;
        QTest::newRow("the run started anew") << "TTTXTT" << 2 << true;
        QTest::newRow("saved") << "PTTV" << 3 << false;
        QTest::newRow("saved, then a reading") << "PTVT" << 3 << true;
        QTest::newRow("saved, then the mark") << "WVK" << 1 << true;
    }
    void backAfterKill()
    {
        QFETCH(QString, steps);
        QFETCH(int, readings);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal-0.q2j.emergency"));
        tEmergencyDoc doc = Sample();
        {
            tEmergencyJournal journal(path);
            QVERIFY(!journal.Left().Doc);
            journal.Follow(doc);
            Walk(doc, journal, steps);
            QCOMPARE(journal.State(), tEmergencyJournalState::Writing);
        }
        tEmergencyJournal again(path);
        const tEmergencyJournalLeft& left = again.Left();
        QVERIFY(left.Doc);
        QCOMPARE(left.Unreadable, 0);
        QCOMPARE(left.Readings, readings);
        QVERIFY(SameEmergencyDoc(*left.Doc, doc));
        QCOMPARE(left.Offer(), offered);
    }

    // A one-hour duration run, a reading every 10 s on the virtual clock, the program killed
    // at some point: every reading taken before comes back, and the figures of the run as far
    // as it got. A line torn by the kill is dropped, the rest kept; the file so left is set
    // aside when the next run starts, never written over.
    void durationRunKilled_data()
    {
        QTest::addColumn<int>("killedAtS");
        QTest::addColumn<bool>("torn");
        QTest::newRow("killed after 37 minutes") << 37 * 60 << false;
        QTest::newRow("killed at the rated end") << 3600 << false;
        QTest::newRow("killed after 59 minutes, last line torn") << 59 * 60 << true;
        QTest::newRow("killed after the first reading, its line torn") << 10 << true;
    }
    void durationRunKilled()
    {
        QFETCH(int, killedAtS);
        QFETCH(bool, torn);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal-3.q2j.emergency"));
        tVirtualClock clock;
        tEmergencyDoc doc;
        tEmergencyCheck run;
        run.Kind = tEmergencyKind::Duration;
        run.Name = QStringLiteral("Notleuchte 4");
        run.RequiredLux = 1;
        run.IntervalMs = 10000;
        run.StartMs = clock.WallMs();
        doc.Checks.push_back(run);
        std::vector<tTimedReading>& series = doc.Checks[0].Series;
        {
            tEmergencyJournal journal(path);
            journal.Follow(doc);
            while (clock.NowMs() < int64_t(killedAtS) * 1000) {
                clock.Advance(run.IntervalMs);
                // The battery fading slowly, never below the requirement.
                const float lux = 2.5f - 0.0001f * float(clock.NowMs() / 1000);
                series.push_back(Reading(clock.WallMs(), lux));
                journal.Follow(doc);
            }
        }
        const int taken = killedAtS / 10;
        QCOMPARE(int(series.size()), taken);
        QByteArray bytes = ReadAll(path);
        // One line per reading after the header and the record.
        const QList<QByteArray> lines = Lines(bytes);
        QCOMPARE(lines.size(), taken + 2);
        QVERIFY2(lines.last().size() < 80, lines.last().constData());
        if (torn) {
            bytes.chop(lines.last().size() / 2);
            WriteAll(path, bytes);
        }

        const tEmergencyJournalLeft left = ReadEmergencyJournal(bytes);
        QVERIFY(left.Doc);
        QCOMPARE(left.Unreadable, torn ? 1 : 0);
        const int kept = torn ? taken - 1 : taken;
        QCOMPARE(left.Readings, kept);
        QCOMPARE(left.Offer(), kept > 0);
        const tEmergencyCheck& back = left.Doc->Checks[0];
        QCOMPARE(int(back.Series.size()), kept);
        QVERIFY(std::equal(back.Series.begin(), back.Series.end(), series.begin()));
        QVERIFY(back.StartMs == run.StartMs && back.IntervalMs == run.IntervalMs);

        const int64_t last = back.Series.empty() ? back.StartMs : back.Series.back().StampMs;
        const tDurationResult r = Duration(back, last);
        QCOMPARE(r.ElapsedMs, int64_t(kept) * 10000);
        QCOMPARE(r.RemainingMs, 3600000 - int64_t(kept) * 10000);
        if (kept * 10 >= 3600) {
            QVERIFY(r.Met.has_value() && *r.Met);
        } else {
            QVERIFY(!r.Met);
        }

        // The next start finds it, offers it, and sets a damaged file aside before writing.
        tEmergencyJournal next(path);
        QCOMPARE(next.Left().Readings, kept);
        QCOMPARE(next.Left().Damaged(), torn);
        next.Follow(*left.Doc);
        QCOMPARE(next.AsidePath().isEmpty(), !torn);
        if (torn) QCOMPARE(ReadAll(next.AsidePath()), bytes);
        const tEmergencyJournalLeft now = ReadEmergencyJournal(ReadAll(path));
        QCOMPARE(now.Unreadable, 0);
        QVERIFY(now.Doc && SameEmergencyDoc(*now.Doc, *left.Doc));
    }

    // A damaged line costs itself; the lines after a damaged record line that belong to it
    // cost themselves too, as they may not fit the record before it.
    void damagedLines_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<bool>("renamed");
        // The file: 0 header, 1 record, 2-6 five readings, 7 record (renamed), 8-9 two
        // readings: seven readings.
        QTest::newRow("sound") << -1 << 7 << 0 << true;
        QTest::newRow("header") << 0 << 7 << 1 << true;
        QTest::newRow("a reading before the new record") << 3 << 7 << 1 << true;
        QTest::newRow("a reading after it") << 8 << 6 << 1 << true;
        QTest::newRow("the new record") << 7 << 5 << 3 << false;
        QTest::newRow("the first record") << 1 << 7 << 6 << true;
    }
    void damagedLines()
    {
        QFETCH(int, line);
        QFETCH(int, readings);
        QFETCH(int, unreadable);
        QFETCH(bool, renamed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal-0.q2j.emergency"));
        tEmergencyDoc doc = Sample();
        {
            tEmergencyJournal journal(path);
            journal.Follow(doc);
            Walk(doc, journal, QStringLiteral("TTTTTNTT"));
        }
        QList<QByteArray> lines = Lines(ReadAll(path));
        QCOMPARE(lines.size(), 10);
        if (line >= 0) {
            QByteArray& l = lines[line];
            l[l.size() / 2] = char(l[l.size() / 2] ^ 0x01);
        }
        const tEmergencyJournalLeft left = ReadEmergencyJournal(lines.join());
        QVERIFY(left.Doc);
        QCOMPARE(left.Readings, readings);
        QCOMPARE(left.Unreadable, unreadable);
        QCOMPARE(left.Doc->Checks[kRoute].Name == doc.Checks[kRoute].Name, renamed);
    }

    // Saving marks the file; closing the record removes it; a newer program's file is left
    // alone.
    void savedDiscardedNewer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal-1.q2j.emergency"));
        tEmergencyDoc doc = Sample();
        {
            tEmergencyJournal journal(path);
            journal.Follow(doc);
            Walk(doc, journal, QStringLiteral("PTV"));
        }
        {
            tEmergencyJournal journal(path);
            QVERIFY(journal.Left().Doc && !journal.Left().Offer());
            journal.Discard();
            QVERIFY(!QFile::exists(path));
        }
        const QByteArray newer = CheckedLine("quirrel2-emergency-journal;2") +
                                 CheckedLine("doc;1;whatever");
        WriteAll(path, newer);
        tEmergencyJournal journal(path);
        QCOMPARE(journal.State(), tEmergencyJournalState::Newer);
        QVERIFY(journal.Left().Newer && !journal.Left().Doc);
        journal.Follow(doc);
        QCOMPARE(ReadAll(path), newer);
    }
};

QTEST_GUILESS_MAIN(TestEmergencyJournal)
#include "test_emergencyjournal.moc"
