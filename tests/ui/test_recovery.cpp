// Readings survive the window: after a crash the next start offers them back, and the
// journal goes only once the user has decided about them.
#include "measurerig.h"
#include "measuring/journal.h"
#include "measuring/readings.h"

#include <QDir>
#include <QtTest>

namespace {

const QString kRecover =
    QString::fromUtf8("Meßwerte der letzten Sitzung wurden nicht gespeichert. %1 Meßwerte "
                      "wiederherstellen?");

int JournalFiles(const tMeasureRig& rig)
{
    return int(QDir(rig.JournalFolder).entryList({QStringLiteral("*.q2j")}, QDir::Files).size());
}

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

    // A torn last line: what is sound comes back, the rest is counted in the question.
    void tornJournal()
    {
        tMeasureRig rig("502", 0, true);
        rig.Measure({"1 E0 LX", "2 E0 LX"});
        const QString path = rig.Session->Journal()->FilePath();
        rig.Form.reset();
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("1780000000000;3;0;0;;1;ab"); // cut off in the middle of a line
        f.close();
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Restart();
        QCOMPARE(rig.Answers.Texts,
                 QStringList{kRecover.arg(2) + QStringLiteral("\n1 Zeilen unlesbar")});
        QCOMPARE(rig.List().Count(), 2);
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
