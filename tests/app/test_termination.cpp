// A termination signal (logout, kill, Ctrl+C) ends the program at once through the path the
// program sets up: measuring stops, the journal is synced and its readings are offered at the
// next start, and nothing is asked, whatever runs or is open. "Ende" and the frame's close
// keep their questions.
#include "../ui/measurerig.h"
#include "app/sigclose.h"
#include "ui/surveyform.h"

#include <QDir>
#include <QPointer>
#include <QtTest>
#include <csignal>

namespace {

const QString kDiscard = QStringLiteral("Meßwerte verwerfen ?");
const QString kStopFirst = QStringLiteral("Bitte zunächst Messung beenden");
const QString kSurveyAsk =
    QStringLiteral("Das Messraster hat ungespeicherte Messwerte. Trotzdem schließen?");
const QString kRecover =
    QString::fromUtf8("Meßwerte der letzten Sitzung wurden nicht gespeichert. %1 Meßwerte "
                      "wiederherstellen?");
const QString kRecoverSurvey = QString::fromUtf8(
    "Das Messraster der letzten Sitzung wurde nicht gespeichert (%1 Meßwerte). Wiederherstellen?");

int JournalFiles(const tMeasureRig& rig)
{
    return int(QDir(rig.JournalFolder).entryList({QStringLiteral("*.q2j")}, QDir::Files).size());
}

// The program's event loop, run until something ends it. The watchdog ends it with 1 only
// when the termination path did not.
int RunProgramLoop()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    return QCoreApplication::exec();
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { CatchTerminationSignals(); }

    // One reading listed, and then: nothing more ("listed"), continuous measuring ("measuring")
    // or the survey window with a value no file holds ("survey"). The end: the signal, the
    // signal while "Ende" waits for its question to be answered, "Ende" or the frame's close.
    void ending_data()
    {
        QTest::addColumn<QByteArray>("situation");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("listed, signal") << QByteArray("listed") << QByteArray("signal")
                                        << QStringList();
        QTest::newRow("measuring, signal") << QByteArray("measuring") << QByteArray("signal")
                                           << QStringList();
        QTest::newRow("unsaved survey, signal")
            << QByteArray("survey") << QByteArray("signal") << QStringList();
        QTest::newRow("measuring, signal while Ende asks")
            << QByteArray("measuring") << QByteArray("signal in question")
            << QStringList{kDiscard, kStopFirst};
        QTest::newRow("measuring, Ende") << QByteArray("measuring") << QByteArray("Ende")
                                         << QStringList{kDiscard, kStopFirst};
        QTest::newRow("measuring, frame") << QByteArray("measuring") << QByteArray("frame")
                                          << QStringList{kStopFirst};
        QTest::newRow("unsaved survey, Ende") << QByteArray("survey") << QByteArray("Ende")
                                              << QStringList{kDiscard, kSurveyAsk};
        QTest::newRow("unsaved survey, frame") << QByteArray("survey") << QByteArray("frame")
                                               << QStringList{kSurveyAsk};
    }
    void ending()
    {
        QFETCH(QByteArray, situation);
        QFETCH(QByteArray, end);
        QFETCH(QStringList, asked);
        tMeasureRig rig("502", 0, true);
        if (situation == "measuring") {
            rig.Replies = {Phot("1 E0 LX")};
            rig.Press("cbtn");
            QVERIFY(rig.Session->Continuous());
        } else {
            rig.Measure({"1 E0 LX"});
        }
        QPointer<TSurveyForm> survey;
        if (situation == "survey") {
            rig.Press("SurveyBtn");
            survey = rig.Form->SurveyWindow();
            QVERIFY(survey);
            rig.Replies = {Phot("2 E0 LX")};
            survey->MeasureBtn->click();
            QVERIFY(survey->Unsaved());
        }
        QCOMPARE(rig.List().Count(), 1);

        if (end == "Ende" || end == "frame") {
            if (end == "Ende") rig.Answers.Box(QStringLiteral("&Ja"));
            rig.Answers.Box(situation == "survey" ? QStringLiteral("&Nein") : QStringLiteral("OK"));
            if (end == "Ende") rig.Press("QuitBtn");
            else QVERIFY(!rig.Form->close());
            QCOMPARE(rig.Answers.Texts, asked);
            QVERIFY(rig.Answers.AllUsed());
            QVERIFY(rig.Form->isVisible());
            QCOMPARE(rig.Session->Continuous(), situation == "measuring");
            QVERIFY(situation != "survey" || (survey && survey->isVisible()));
            return;
        }

        if (end == "signal in question") {
            // The signal comes while the answer to "Ende" is on the screen.
            EndOnTerminationSignal(rig.Form.get());
            rig.Answers.Box(QStringLiteral("&Ja"));
            rig.Answers.KeepOpen([] { raise(SIGTERM); });
            QTimer::singleShot(0, rig.Form.get(), [&rig] { rig.Press("QuitBtn"); });
        } else {
            // Before the loop runs: the signal waits for it.
            raise(SIGTERM);
            EndOnTerminationSignal(rig.Form.get());
        }
        QCOMPARE(RunProgramLoop(), 0);
        QCOMPARE(rig.Answers.Texts, asked);
        QVERIFY(rig.Answers.AllUsed());
        QCOMPARE(rig.Answers.Unanswered, 0);
        QVERIFY(!rig.Session->Continuous());
        QVERIFY(!rig.Timer1()->isActive());
        if (end == "signal") QVERIFY(!rig.Form->isVisible());
        QVERIFY(!survey || !survey->isVisible());
        QCOMPARE(JournalFiles(rig), 1);

        // The next start offers the reading back, and the survey's point.
        rig.Answers.Texts.clear();
        rig.Answers.Box(QStringLiteral("&Ja"));
        if (situation == "survey") rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Restart();
        const QStringList offered = situation == "survey"
                                        ? QStringList{kRecover.arg(1), kRecoverSurvey.arg(1)}
                                        : QStringList{kRecover.arg(1)};
        QCOMPARE(rig.Answers.Texts, offered);
        QCOMPARE(rig.List().Count(), 1);
        QCOMPARE(rig.List().ValueAt(0), 1.0f);
        if (situation == "survey") {
            QVERIFY(rig.Form->SurveyWindow());
            QCOMPARE(rig.Form->SurveyWindow()->Survey().Cell(0).Value, 2.0f);
            QVERIFY(rig.Form->SurveyWindow()->Unsaved());
        }
    }
};

QTEST_MAIN(TestTermination)
#include "test_termination.moc"
