// Readings survive the window: after a crash the next start offers them back, and the
// journal goes only once the user has decided about them.
#include "filebytes.h"
#include "measurerig.h"
#include "measuring/journal.h"
#include "measuring/readings.h"
#include "survey/surveyjournal.h"
#include "ui/surveyform.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

const QString kSurveyRecover = QString::fromUtf8(
    "Das Messraster der letzten Sitzung wurde nicht gespeichert (%1 Meßwerte). Wiederherstellen?");

const QString kRecover =
    QString::fromUtf8("Meßwerte der letzten Sitzung wurden nicht gespeichert. %1 Meßwerte "
                      "wiederherstellen?");

int JournalFiles(const tMeasureRig& rig)
{
    return int(
        QDir(rig.JournalFolder).entryList({QStringLiteral("journal-?.q2j")}, QDir::Files).size());
}

QStringList SetAsideFiles(const tMeasureRig& rig)
{
    QStringList paths;
    const QDir folder(rig.JournalFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*damaged*")}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

// Files of this process cannot grow beyond the limit while it is held, as on a full disk.
class tFileSizeLimit {
public:
    explicit tFileSizeLimit(qint64 bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending us
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        limited.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~tFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &FOld); }

private:
    rlimit FOld;
};

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private slots:
    // Three readings, then an end of the session, then a new start.
    void nextStart_data()
    {
        QTest::addColumn<QByteArray>("end");   // how the session ended
        QTest::addColumn<QString>("answer");   // to the recovery question; "" none asked
        QTest::addColumn<int>("listed");       // after the new start
        QTest::addColumn<int>("journalFiles"); // after the new start's question
        QTest::newRow("crash, Ja") << QByteArray("crash") << "&Ja" << 3 << 1;
        QTest::newRow("crash, Nein") << QByteArray("crash") << "&Nein" << 0 << 0;
        QTest::newRow("crash, box closed keeps them")
            << QByteArray("crash") << "Abbrechen" << 3 << 1;
        QTest::newRow("closed by the frame") << QByteArray("frame") << "&Ja" << 3 << 1;
        QTest::newRow("saved, then crash") << QByteArray("saved") << "" << 0 << 0;
        QTest::newRow("cleared, then crash") << QByteArray("cleared") << "" << 0 << 0;
        QTest::newRow("Ende, Ja") << QByteArray("Ende") << "" << 0 << 0;
    }
    void nextStart()
    {
        QFETCH(QByteArray, end);
        QFETCH(QString, answer);
        QFETCH(int, listed);
        QFETCH(int, journalFiles);
        tMeasureRig rig("502", 0, true);
        QTemporaryDir saveFolder;
        rig.Form->SetSaveFileChooser(
            [&saveFolder](QWidget*) { return saveFolder.filePath(QStringLiteral("l.txt")); });
        rig.Measure({"1 E0 LX", "2 E0 LX"});
        rig.Settings(QStringLiteral("2"), 2);
        rig.Measure({"3 E0 LX"});
        if (end == "saved") rig.Press("SaveListBtn");
        if (end == "cleared") {
            rig.Answers.Box(QStringLiteral("&Ja"));
            rig.Press("DelListBtn");
        }
        if (end == "frame") QVERIFY(rig.Form->close());
        if (end == "Ende") {
            rig.Answers.Box(QStringLiteral("&Ja"));
            rig.Press("QuitBtn");
            QVERIFY(!rig.Form->isVisible());
        }
        QCOMPARE(JournalFiles(rig), end == "crash" || end == "frame" ? 1 : end == "saved");
        const int64_t firstStamp = rig.List().Count() ? rig.List().StampMsAt(0) : 0;
        rig.Clock.Advance(60000);

        rig.Answers.Texts.clear();
        if (!answer.isEmpty()) rig.Answers.Box(answer);
        rig.Restart();
        QCOMPARE(rig.Answers.Texts,
                 answer.isEmpty() ? QStringList() : QStringList{kRecover.arg(3)});
        QVERIFY(rig.Answers.AllUsed());
        QCOMPARE(rig.List().Count(), listed);
        QCOMPARE(JournalFiles(rig), journalFiles);
        if (listed == 0) return;
        // Back as they were: values, factor and stamps; the table and the figures follow.
        QCOMPARE(rig.List().ValueAt(2), 6.0f);
        QCOMPARE(rig.List().FactorAt(2), 2.0f);
        QCOMPARE(rig.List().StampMsAt(0), firstStamp);
        QCOMPARE(rig.DataRows(), 3);
        QCOMPARE(rig.Session->Readings().Stats().Of(0).Count, int64_t(3));
        // Still journalled: a crash now offers all four.
        rig.Measure({"4 E0 LX"});
        rig.Answers.Texts.clear();
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Restart();
        QCOMPARE(rig.Answers.Texts, QStringList{kRecover.arg(4)});
        QCOMPARE(rig.List().Count(), 4);
    }

    // Saved, then one more reading, then a crash: the question counts the one not saved and
    // offers the whole list back.
    void questionCountsWhatWasNotSaved()
    {
        tMeasureRig rig("502", 0, true);
        QTemporaryDir saveFolder;
        rig.Form->SetSaveFileChooser(
            [&saveFolder](QWidget*) { return saveFolder.filePath(QStringLiteral("l.txt")); });
        rig.Measure({"1 E0 LX", "2 E0 LX", "3 E0 LX"});
        rig.Press("SaveListBtn");
        rig.Measure({"4 E0 LX"});
        rig.Answers.Texts.clear();
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Restart();
        QCOMPARE(rig.Answers.Texts,
                 QStringList{QString::fromUtf8("1 von 4 Meßwerten der letzten Sitzung wurden nicht "
                                               "gespeichert. Alle 4 Meßwerte wiederherstellen?")});
        QCOMPARE(rig.List().Count(), 4);
        QCOMPARE(rig.Session->SavedCount(), 3);
    }

    // A window closed before it could ask keeps the previous session's readings for the next.
    void closedBeforeTheQuestion()
    {
        tMeasureRig rig("502", 0, true);
        rig.Measure({"1 E0 LX", "2 E0 LX"});
        rig.Form.reset();
        rig.Start();
        QVERIFY(rig.Form->close()); // before the question's turn came
        QCOMPARE(JournalFiles(rig), 1);
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Restart();
        QCOMPARE(rig.Answers.Texts, QStringList{kRecover.arg(2)});
        QCOMPARE(rig.List().Count(), 2);
    }

    // A damaged journal: every sound reading on either side of the damage is offered, the
    // damaged lines are counted in the question, and the file is set aside unchanged whatever
    // the answer, under a name the next start does not read.
    void damagedJournal_data()
    {
        QTest::addColumn<int>("line"); // the damaged line: 0 the header; -1 a torn end
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<float>>("offered");
        QTest::newRow("torn last line, Ja") << -1 << "&Ja" << QList<float>{1, 2, 3};
        QTest::newRow("header, Ja") << 0 << "&Ja" << QList<float>{1, 2, 3};
        QTest::newRow("first reading, Ja") << 1 << "&Ja" << QList<float>{2, 3};
        QTest::newRow("middle reading, Ja") << 2 << "&Ja" << QList<float>{1, 3};
        QTest::newRow("middle reading, Nein") << 2 << "&Nein" << QList<float>{1, 3};
        QTest::newRow("last reading, box closed") << 3 << "Abbrechen" << QList<float>{1, 2};
    }
    void damagedJournal()
    {
        QFETCH(int, line);
        QFETCH(QString, answer);
        QFETCH(QList<float>, offered);
        tMeasureRig rig("502", 0, true);
        rig.Measure({"1 E0 LX", "2 E0 LX", "3 E0 LX"});
        const QString path = rig.Session->Journal()->FilePath();
        rig.Form.reset(); // a crash
        QByteArray bytes = ReadAll(path);
        if (line < 0) {
            bytes += "1780000000000;4;0;0;;1;ab"; // cut off in the middle of a line
        } else {
            qsizetype at = 0;
            for (int i = 0; i < line; ++i)
                at = bytes.indexOf('\n', at) + 1;
            bytes[at + 1] = bytes[at + 1] ^ 0x01;
        }
        WriteAll(path, bytes);

        rig.Answers.Box(answer);
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Restart();
        QVERIFY(rig.Answers.AllUsed());
        QCOMPARE(rig.Answers.Texts.size(), 2);
        QCOMPARE(rig.Answers.Texts[0],
                 kRecover.arg(offered.size()) + QStringLiteral("\n1 Zeilen unlesbar"));
        const QStringList aside = SetAsideFiles(rig);
        QCOMPARE(aside.size(), 1);
        QVERIFY(rig.Answers.Texts[1].contains(QString::fromUtf8("beschädigt (1 Zeilen unlesbar)")));
        QVERIFY(rig.Answers.Texts[1].contains(aside[0]));
        QCOMPARE(ReadAll(aside[0]), bytes);

        const bool restored = answer != QStringLiteral("&Nein");
        QCOMPARE(rig.List().Count(), restored ? offered.size() : 0);
        for (int i = 0; restored && i < offered.size(); ++i)
            QCOMPARE(rig.List().ValueAt(i), offered[i]);
        // The restored list goes on being journalled, in a sound file of its own.
        const tJournalContents now =
            QFile::exists(path) ? ReadJournalBytes(ReadAll(path)) : tJournalContents();
        QCOMPARE(now.Readings.Count(), restored ? offered.size() : 0);
        QCOMPARE(now.Unreadable, 0);
    }

    // A file of nothing but garbage asks nothing and loses nothing: it is set aside and named.
    void garbageJournal()
    {
        tMeasureRig rig("502", 0, true);
        rig.Measure({"1 E0 LX"});
        const QString path = rig.Session->Journal()->FilePath();
        rig.Form.reset();
        const QByteArray garbage("\xff\xfeq\0u\0i\0\n\x01\x02\x03", 12);
        WriteAll(path, garbage);
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Restart();
        QCOMPARE(rig.Answers.Texts.size(), 1);
        QVERIFY(rig.Answers.Texts[0].contains(QString::fromUtf8("beschädigt (2 Zeilen unlesbar)")));
        QCOMPARE(rig.List().Count(), 0);
        const QStringList aside = SetAsideFiles(rig);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadAll(aside[0]), garbage);
    }

    // A journal that cannot be written is said beside the status line until it writes again;
    // the meter's status stays in view, and nothing on the pages moves. A full disk: the readings
    // taken meanwhile, and a save made meanwhile, reach the file once there is room again.
    void fullDiskWhileMeasuring()
    {
        tMeasureRig rig("502", 0, true);
        QTemporaryDir saveFolder;
        rig.Form->SetSaveFileChooser(
            [&saveFolder](QWidget*) { return saveFolder.filePath(QStringLiteral("l.txt")); });
        QLabel* warning = rig.Find<QLabel>("JournalWarning");
        QVERIFY(warning && !warning->isVisible());
        const QRect pages = rig.Find<QWidget>("NBK")->geometry();
        auto* status = rig.Find<QLabel>("StatusLine");
        rig.Measure({"1 E0 LX", "2 E0 LX"});
        const QString path = rig.Session->Journal()->FilePath();
        {
            tFileSizeLimit full(QFileInfo(path).size() + 10);
            rig.Measure({"3 E0 LX", "4 E0 LX"});
            QVERIFY(warning->isVisible());
            QVERIFY(warning->accessibleName().startsWith(
                QString::fromUtf8("Meßwerte werden zur Zeit nicht gesichert (")));
            QCOMPARE(warning->toolTip(), warning->accessibleName());
            QVERIFY(status->isVisible() && !status->text().isEmpty());
            QVERIFY(!status->geometry().intersects(warning->geometry()));
            QCOMPARE(rig.Find<QWidget>("NBK")->geometry(), pages);
        }
        rig.Press("SaveListBtn"); // there is room again
        QVERIFY(!warning->isVisible());
        rig.Measure({"5 E0 LX"});
        const tJournalContents left = ReadJournalBytes(ReadAll(path));
        QCOMPARE(left.Readings.Count(), 5);
        QCOMPARE(left.Unreadable, 0);
        QCOMPARE(left.UnsavedCount(), 1);
    }

    // A journal folder that cannot be made is named at the start.
    void noJournalFolder()
    {
        tFormRig rig;
        const QString blocker = rig.Folder.filePath(QStringLiteral("file"));
        WriteAll(blocker, "x");
        rig.JournalFolder = blocker + QStringLiteral("/journal");
        rig.Start();
        auto* warning = rig.Find<QLabel>("JournalWarning");
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->accessibleName(),
                 QString::fromUtf8("Meßwerte werden nicht gesichert: der Ordner %1 kann nicht "
                                   "angelegt werden.")
                     .arg(QDir::toNativeSeparators(rig.JournalFolder)));
        // In the language chosen.
        WriteAll(rig.Folder.filePath(QStringLiteral("QRXLANG.LME")),
                 "[general]\r\njournalNoFolderMsg=No folder %1\r\n");
        tFormRig::Pick(rig.LangGrp(), 1);
        QCOMPARE(warning->accessibleName(),
                 QStringLiteral("No folder ") + QDir::toNativeSeparators(rig.JournalFolder));
    }

    // A survey measured in the survey window, then an end; the next start asks after the
    // readings' question and opens the survey window with the survey as it was.
    void surveyAtNextStart_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("answer"); // "" none asked
        QTest::newRow("crash, Ja") << "crash" << "&Ja";
        QTest::newRow("crash, Nein") << "crash" << "&Nein";
        QTest::newRow("crash, box closed keeps it") << "crash" << "Abbrechen";
        QTest::newRow("saved, then crash") << "saved" << "";
        QTest::newRow("damaged, Ja") << "damaged" << "&Ja";
        QTest::newRow("damaged, Nein") << "damaged" << "&Nein";
    }
    void surveyAtNextStart()
    {
        QFETCH(QString, end);
        QFETCH(QString, answer);
        tMeasureRig rig("502", 0, true);
        SetSurveyPresetsFileForTesting(rig.Folder.filePath(QStringLiteral("survey-presets.txt")));
        const auto presetsBack = qScopeGuard([] { SetSurveyPresetsFileForTesting(QString()); });
        rig.Measure({"1 E0 LX"}); // the readings' question comes first
        rig.Press("SurveyBtn");
        QVERIFY(rig.Form->SurveyWindow());
        tSurveyDoc doc;
        for (int i = 0; i < 3; ++i)
            doc.EditActive().Place(510.5f + float(i), 0, 1.0f, 1780000000000 + i);
        doc.EditActive().SetPass(tSurveyPass::Dark);
        doc.EditActive().Place(12.25f, 0, 1.0f, 1780000009000);
        rig.Form->SurveyWindow()->Restore(doc); // as if measured there
        const QString path = rig.Form->SurveyJournal()->Path();
        QCOMPARE(path, rig.Session->Journal()->FilePath() + QStringLiteral(".survey"));
        if (end == QLatin1String("saved")) rig.Form->SurveyJournal()->MarkSaved();
        rig.Form.reset(); // a crash
        if (end == QLatin1String("damaged")) WriteAll(path, ReadAll(path) + "cell;1;0;7;1;5");
        const QByteArray left = ReadAll(path);

        rig.Answers.Texts.clear();
        rig.Answers.Box(QStringLiteral("&Nein")); // the readings
        if (!answer.isEmpty()) rig.Answers.Box(answer);
        if (end == QLatin1String("damaged")) rig.Answers.Box(QStringLiteral("OK"));
        rig.Restart();
        QVERIFY(rig.Answers.AllUsed());
        QStringList asked{kRecover.arg(1)};
        if (!answer.isEmpty()) asked << kSurveyRecover.arg(4);
        if (end == QLatin1String("damaged")) {
            asked.last() += QStringLiteral("\n1 Zeilen unlesbar");
            const QString aside = rig.Form->SurveyJournal()->AsidePath();
            asked << QString::fromUtf8("Die Messraster-Sicherungsdatei der letzten Sitzung war "
                                       "beschädigt (1 Zeilen unlesbar). Sie bleibt unverändert "
                                       "erhalten als %1")
                         .arg(aside);
            QCOMPARE(ReadAll(aside), left);
        }
        QCOMPARE(rig.Answers.Texts, asked);
        const bool restored = !answer.isEmpty() && answer != QStringLiteral("&Nein");
        QCOMPARE(rig.Form->SurveyWindow() != nullptr, restored);
        QCOMPARE(QFile::exists(path), restored);
        if (!restored) return;
        QVERIFY(rig.Form->SurveyWindow()->Doc() == doc);
        // Still journalled: a crash now offers it again.
        QVERIFY(*ReadSurveyJournal(ReadAll(path)).Survey == doc);
    }

    // A survey journal that cannot write says so in the warning row until it writes again,
    // with the survey as it is then.
    void surveyJournalFailingShown()
    {
        tMeasureRig rig("502", 0, true);
        SetSurveyPresetsFileForTesting(rig.Folder.filePath(QStringLiteral("survey-presets.txt")));
        const auto presetsBack = qScopeGuard([] { SetSurveyPresetsFileForTesting(QString()); });
        rig.Press("SurveyBtn");
        TSurveyForm* survey = rig.Form->SurveyWindow();
        QVERIFY(survey);
        auto* warning = rig.Find<QLabel>("JournalWarning");
        const QString path = rig.Form->SurveyJournal()->Path();
        tSurveyDoc doc;
        {
            tFileSizeLimit full(QFileInfo(path).size() + 10);
            doc.EditActive().Place(510.5f, 0, 1.0f, 1780000000000);
            survey->Restore(doc);
            QVERIFY(warning->isVisible());
            QVERIFY(warning->accessibleName().startsWith(
                QStringLiteral("Das Messraster wird zur Zeit nicht gesichert (")));
        }
        doc.EditActive().Place(511.5f, 0, 1.0f, 1780000001000);
        survey->Restore(doc);
        QVERIFY(!warning->isVisible());
        QVERIFY(*ReadSurveyJournal(ReadAll(path)).Survey == doc);
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
