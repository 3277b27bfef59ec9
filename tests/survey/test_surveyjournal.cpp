// The survey journal: a survey followed step by step comes back whole from the file a killed
// program left, daylight pass included; damage costs the damaged lines only; a saved survey
// is not offered; damaged files are set aside and newer ones left alone; a failing disk is
// reported and caught up with; a reading costs one short line.
#include "../support/filebytes.h"
#include "survey/surveyfile.h"
#include "survey/surveyjournal.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int64_t kStartMs = 1780293600000;

// Applies the steps to the survey, following each with the journal:
//   P a reading into the current cell    O an overload         S skip the current cell
//   D the daylight pass                  R the record changes  N the area is renamed
//   L the grid is laid anew at 3 × 3     A an area is added and becomes the active one
//   M ten memory readings                V the survey was saved
void Walk(tSurveyDoc& doc, tSurveyJournal& journal, const QString& steps)
{
    int n = 0;
    for (const QChar step : steps) {
        tSurvey& area = doc.EditActive();
        const int64_t at = kStartMs + 1000 * ++n;
        switch (step.toLatin1()) {
        case 'P': area.Place(100.25f + float(n), 0, 0.93f, at); break;
        case 'O': area.PlaceOverload(0, at); break;
        case 'S': area.Skip(); break;
        case 'D': area.SetPass(tSurveyPass::Dark); break;
        case 'R': doc.Record.Notes += QStringLiteral("Fenster offen; "); break;
        case 'N': {
            tSurveySetup s = area.Setup();
            s.Name += QStringLiteral("x");
            area.SetDetails(s);
            break;
        }
        case 'L': area.Lay(3, 3); break;
        case 'A': doc.SetActive(doc.AddArea(tSurveySetup())); break;
        case 'M': area.PlaceStored(std::vector<float>(10, 42.5f), 0, at); break;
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

int Points(const tSurveyDoc& doc)
{
    int points = 0;
    for (const tSurvey& area : doc.Areas()) {
        for (int i = 0; i < area.CellCount(); ++i)
            points += int(area.Cell(i).HasValue()) + int(area.Cell(i).HasDark());
    }
    return points;
}

} // namespace

class TestSurveyJournal : public QObject {
    Q_OBJECT
private slots:
    // The object goes without Discard, as in a crash: a new one finds the survey as it was
    // last followed, to the bit, and offers it while it holds points not saved since.
    void backAfterKill_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("offered");
        QTest::newRow("nothing measured") << "" << false;
        QTest::newRow("a few readings") << "PPP" << true;
        QTest::newRow("overload and skip") << "POSPP" << true;
        QTest::newRow("daylight pass") << "PPPPDPPS" << true;
        QTest::newRow("memory readings") << "PMP" << true;
        QTest::newRow("record after points") << "PPRP" << true;
        QTest::newRow("set-up after points") << "PPNPNP" << true;
        QTest::newRow("laid anew after points") << "PPLPP" << true;
        QTest::newRow("second area") << "PPAPPDP" << true;
        QTest::newRow("saved") << "PPPV" << false;
        QTest::newRow("saved, then a reading") << "PPPVP" << true;
        QTest::newRow("saved, then the record") << "PPVR" << true;
        QTest::newRow("saved twice") << "PVPPV" << false;
    }
    void backAfterKill()
    {
        QFETCH(QString, steps);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal-0.q2j.survey"));
        tSurveyDoc doc;
        {
            tSurveyJournal journal(path);
            QVERIFY(!journal.Left().Survey);
            journal.Follow(doc);
            Walk(doc, journal, steps);
            QCOMPARE(journal.State(), tSurveyJournalState::Writing);
        }
        tSurveyJournal again(path);
        const tSurveyJournalLeft& left = again.Left();
        QVERIFY(left.Survey);
        QCOMPARE(left.Unreadable, 0);
        QCOMPARE(Points(*left.Survey), Points(doc));
        QVERIFY(*left.Survey == doc);
        QCOMPARE(left.Offer(), offered);
    }

    // A damaged line costs itself; the cell lines that followed a damaged whole-survey line
    // cost themselves too, as they may not fit the survey before it.
    void damagedLines_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<bool>("renamed");
        // The file: 0 header, 1 survey, 2-4 three readings, 5 survey (renamed), 6-7 two
        // readings, 8 an overload: five points.
        QTest::newRow("sound") << "" << 0 << 5 << 0 << true;
        QTest::newRow("header") << "flip" << 0 << 5 << 1 << true;
        QTest::newRow("a reading before the new survey") << "flip" << 3 << 5 << 1 << true;
        QTest::newRow("a reading after it") << "flip" << 6 << 4 << 1 << true;
        QTest::newRow("a reading's check") << "check" << 7 << 4 << 1 << true;
        QTest::newRow("the new survey") << "flip" << 5 << 3 << 4 << false;
        QTest::newRow("the first survey") << "flip" << 1 << 5 << 4 << true;
        QTest::newRow("torn last line") << "tear" << 8 << 5 << 1 << true;
        QTest::newRow("torn reading") << "tear" << 7 << 4 << 1 << true;
        QTest::newRow("two lines joined") << "join" << 6 << 3 << 1 << true;
        QTest::newRow("garbage between") << "garbage" << 4 << 5 << 1 << true;
        QTest::newRow("empty line between") << "empty" << 4 << 5 << 1 << true;
        QTest::newRow("a line twice") << "twice" << 3 << 5 << 0 << true;
    }
    void damagedLines()
    {
        QFETCH(QString, damage);
        QFETCH(int, line);
        QFETCH(int, points);
        QFETCH(int, unreadable);
        QFETCH(bool, renamed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("j.survey"));
        tSurveyDoc doc;
        {
            tSurveyJournal journal(path);
            journal.Follow(doc);
            Walk(doc, journal, QStringLiteral("PPPNPPO"));
        }
        QList<QByteArray> lines = Lines(ReadAll(path));
        QCOMPARE(lines.size(), 9);
        QByteArray& at = lines[line];
        if (damage == QLatin1String("flip")) at[at.size() / 2] = char(at[at.size() / 2] ^ 0x08);
        if (damage == QLatin1String("check")) at[at.size() - 2] = at[at.size() - 2] == '0' ? '1' : '0';
        if (damage == QLatin1String("tear")) at.truncate(at.size() / 2);
        if (damage == QLatin1String("join")) at.chop(1);
        if (damage == QLatin1String("garbage")) at += "cell;1;0;3;1;5;0;1;1;0;0;0;0;beef\n";
        if (damage == QLatin1String("empty")) at += "\n";
        if (damage == QLatin1String("twice")) at += at;
        if (damage == QLatin1String("tear")) lines = lines.mid(0, line + 1);
        WriteAll(path, lines.join());

        const tSurveyJournalLeft left = tSurveyJournal(path).Left();
        QVERIFY(left.Survey);
        QCOMPARE(Points(*left.Survey), points);
        QCOMPARE(left.Unreadable, unreadable);
        QCOMPARE(left.Survey->Area(0).Setup().Name == doc.Area(0).Setup().Name, renamed);
        QVERIFY(left.Offer());
    }

    // A damaged file is never written over: the next survey or the user's answer sets it
    // aside, whole, and the journal goes on in a new file.
    void damagedFileSetAside_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("restored or a new survey") << false;
        QTest::newRow("refused at the start") << true;
    }
    void damagedFileSetAside()
    {
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal-0.q2j.survey"));
        tSurveyDoc doc;
        {
            tSurveyJournal journal(path);
            journal.Follow(doc);
            Walk(doc, journal, QStringLiteral("PP"));
        }
        const QByteArray damaged = ReadAll(path) + "half a li";
        WriteAll(path, damaged);
        tSurveyJournal journal(path);
        QVERIFY(journal.Left().Damaged());
        QVERIFY(journal.Left().Offer());
        if (refused) journal.Discard();
        else journal.Follow(*journal.Left().Survey);
        QVERIFY(journal.AsidePath().startsWith(dir.filePath(QStringLiteral("journal-0-damaged-"))));
        QVERIFY(journal.AsidePath().endsWith(QStringLiteral(".q2j.survey")));
        QCOMPARE(ReadAll(journal.AsidePath()), damaged);
        QCOMPARE(QFile::exists(path), !refused);
        if (!refused) QVERIFY(*tSurveyJournal(path).Left().Survey == doc);
    }

    // A newer program's journal is left as it is: nothing read, nothing written.
    void newerLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("j.survey"));
        const QByteArray newer = "quirrel2-survey-journal;2;" +
                                 QByteArray::number(qChecksum("quirrel2-survey-journal;2"), 16)
                                     .rightJustified(4, '0') +
                                 "\ndoc;7;whatever comes in format 2\n";
        WriteAll(path, newer);
        tSurveyJournal journal(path);
        QVERIFY(journal.Left().Newer);
        QVERIFY(!journal.Left().Offer());
        QCOMPARE(journal.State(), tSurveyJournalState::Newer);
        tSurveyDoc doc;
        journal.Follow(doc);
        Walk(doc, journal, QStringLiteral("PPV"));
        journal.Discard();
        QCOMPARE(ReadAll(path), newer);
    }

    // Discard: the user decided; the file goes and the next survey starts a new one.
    void discardStartsAnew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("j.survey"));
        tSurveyJournal journal(path);
        tSurveyDoc first;
        journal.Follow(first);
        Walk(first, journal, QStringLiteral("PPP"));
        journal.Discard();
        QVERIFY(!QFile::exists(path));
        tSurveyDoc second;
        journal.Follow(second);
        Walk(second, journal, QStringLiteral("P"));
        QVERIFY(*tSurveyJournal(path).Left().Survey == second);
    }

    // A write that fails is said once, with the system's reason, and the survey as last
    // followed goes in whole once writing works again (a save marked meanwhile with it).
    void failingDiskCaughtUp_data()
    {
        QTest::addColumn<bool>("savedMeanwhile");
        QTest::newRow("readings meanwhile") << false;
        QTest::newRow("saved meanwhile") << true;
    }
    void failingDiskCaughtUp()
    {
        QFETCH(bool, savedMeanwhile);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("not yet"));
        const QString path = folder + QStringLiteral("/j.survey");
        tSurveyJournal journal(path);
        QSignalSpy failed(&journal, &tSurveyJournal::Failed);
        QSignalSpy resumed(&journal, &tSurveyJournal::Resumed);
        tSurveyDoc doc;
        journal.Follow(doc);
        Walk(doc, journal, QStringLiteral("PPP"));
        QCOMPARE(journal.State(), tSurveyJournalState::Failing);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!journal.FailReason().isEmpty());
        if (savedMeanwhile) journal.MarkSaved();
        QVERIFY(QDir().mkpath(folder));
        if (savedMeanwhile) journal.Follow(doc); // the retry, as the timer would
        else Walk(doc, journal, QStringLiteral("P"));
        QCOMPARE(journal.State(), tSurveyJournalState::Writing);
        QCOMPARE(resumed.count(), 1);
        const tSurveyJournalLeft left = tSurveyJournal(path).Left();
        QVERIFY(*left.Survey == doc);
        QCOMPARE(left.Offer(), !savedMeanwhile);
        // Going on after the retry: lines again.
        Walk(doc, journal, QStringLiteral("PS"));
        QVERIFY(*tSurveyJournal(path).Left().Survey == doc);
    }

    // A reading into a large survey costs one short line, the daylight reading too; only a
    // change beyond the cells writes the whole survey again, and the file does not grow
    // without end with such changes.
    void smallLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("j.survey"));
        tSurveyJournal journal(path);
        tSurveyDoc doc;
        tSurveySetup big;
        big.Rows = big.Columns = 50;
        doc.EditActive() = tSurvey(big);
        journal.Follow(doc);
        Walk(doc, journal, QString(2500, u'P'));
        const qint64 whole = QFileInfo(path).size();
        Walk(doc, journal, QStringLiteral("D"));
        const qint64 before = QFileInfo(path).size();
        Walk(doc, journal, QStringLiteral("P"));
        QVERIFY2(QFileInfo(path).size() - before < 100,
                 qPrintable(QString::number(QFileInfo(path).size() - before)));
        QVERIFY(QFileInfo(path).size() - before > 40);
        const qint64 afterReading = QFileInfo(path).size();
        journal.Follow(doc); // nothing changed: nothing written
        QCOMPARE(QFileInfo(path).size(), afterReading);
        const qint64 docLine = before - whole;
        for (int i = 0; i < 40; ++i) Walk(doc, journal, QStringLiteral("N"));
        QVERIFY2(QFileInfo(path).size() <= 3 * docLine + 1024 * 1024 + 100 * 2600,
                 qPrintable(QString::number(QFileInfo(path).size())));
        QVERIFY(*tSurveyJournal(path).Left().Survey == doc);
    }

    // Without a path (no journal slot) nothing is written anywhere.
    void offWithoutPath()
    {
        tSurveyJournal journal{QString()};
        QCOMPARE(journal.State(), tSurveyJournalState::Off);
        tSurveyDoc doc;
        journal.Follow(doc);
        Walk(doc, journal, QStringLiteral("PV"));
        QCOMPARE(journal.State(), tSurveyJournalState::Off);
    }
};

QTEST_GUILESS_MAIN(TestSurveyJournal)
#include "test_surveyjournal.moc"
