// Closing the main window: the question before readings are given up, the refusal while
// continuous measurement runs, a close held while a meter operation is under way, and what a
// close frees and keeps.
#include "measurerig.h"
#include "ui/tb.h"

#include <QDir>
#include <QtTest>

namespace {

const QString kDiscard = QStringLiteral("Meßwerte verwerfen ?");
const QString kStopFirst = QStringLiteral("Bitte zunächst Messung beenden");
const QString kRecover =
    QString::fromUtf8("Meßwerte der letzten Sitzung wurden nicht gespeichert. %1 Meßwerte "
                      "wiederherstellen?");

bool Closed(const tMeasureRig& rig)
{
    return !rig.Form->isVisible() && !rig.Session->HasMeter() &&
           rig.Form->CurrentDevicePicture().isNull();
}

int JournalFiles(const tMeasureRig& rig)
{
    return int(QDir(rig.JournalFolder).entryList({QStringLiteral("*.q2j")}, QDir::Files).size());
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
private slots:
    void endWithEmptyListAsksNothing()
    {
        tMeasureRig rig;
        rig.Press("QuitBtn");
        QVERIFY(Closed(rig));
        QCOMPARE(rig.Answers.Texts, QStringList());
        QCOMPARE(rig.Answers.Unanswered, 0);
    }

    void endWithReadingsAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Ja") << "&Ja" << true;
        QTest::newRow("Nein") << "&Nein" << false;
        QTest::newRow("Abbrechen") << "Abbrechen" << false;
    }
    void endWithReadingsAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        tMeasureRig rig;
        rig.Measure({"1 E0 LX"});
        rig.Answers.Box(answer);
        rig.Press("QuitBtn");
        QCOMPARE(rig.Answers.Texts, QStringList{kDiscard});
        QCOMPARE(Closed(rig), closed);
        QCOMPARE(rig.List().Count(), 1); // nothing is deleted either way
    }

    // The frame's close button and Alt+F4 ask nothing about the readings.
    void frameCloseWithReadings()
    {
        tMeasureRig rig;
        rig.Measure({"1 E0 LX"});
        QVERIFY(rig.Form->close());
        QVERIFY(Closed(rig));
        QCOMPARE(rig.Answers.Texts, QStringList());
    }

    void refusedWhileMeasuring()
    {
        tMeasureRig rig;
        rig.Replies = {Phot("1 E0 LX")};
        rig.Press("cbtn");

        rig.Answers.Box(QStringLiteral("OK"));
        QVERIFY(!rig.Form->close());
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Press("QuitBtn");
        QCOMPARE(rig.Answers.Texts, (QStringList{kStopFirst, kDiscard, kStopFirst}));
        QVERIFY(rig.Form->isVisible());
        QVERIFY(rig.Session->HasMeter());
        QVERIFY(rig.Session->Continuous());
        QVERIFY(rig.Timer1()->isActive());

        rig.Press("cbtn");
        QVERIFY(rig.Form->close());
        QVERIFY(Closed(rig));
        QCOMPARE(rig.Answers.Unanswered, 0);
    }

    // A close request that comes while the meter answers is held, and carried out once the
    // operation has ended, by the usual rules: while measuring continuously that is the
    // request to stop first. Two requests make one close.
    void heldDuringAnExchange_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::newRow("single reading") << false;
        QTest::newRow("timer reading") << true;
    }
    void heldDuringAnExchange()
    {
        QFETCH(bool, continuous);
        tMeasureRig rig;
        if (continuous) {
            rig.Replies = {Phot("1 E0 LX")};
            rig.Press("cbtn");
        }
        int requests = 0;
        bool closed = false;
        rig.Clock.DuringPause = [&](uint32_t) {
            ++requests;
            closed = closed || rig.Form->close();
            closed = closed || rig.Form->close();
        };
        rig.Replies = {Phot("2 E0 LX")};
        if (continuous)
            rig.Tick();
        else
            rig.Press("mBtn");
        rig.Clock.DuringPause = nullptr;
        QCOMPARE(requests, 1);
        QVERIFY(!closed);
        QVERIFY(rig.Form->isVisible());
        QCOMPARE(rig.Answers.Texts, QStringList());
        QCOMPARE(rig.List().ValueAt(rig.List().Count() - 1), 2.0f);

        if (continuous) rig.Answers.Box(QStringLiteral("OK"));
        QCoreApplication::processEvents(); // the held close
        QCoreApplication::processEvents();
        if (continuous) {
            QCOMPARE(rig.Answers.Texts, QStringList{kStopFirst});
            QVERIFY(rig.Form->isVisible());
            rig.Press("cbtn");
            QVERIFY(rig.Form->close());
        } else {
            QVERIFY(Closed(rig));
            QCOMPARE(rig.Answers.Texts, QStringList());
        }
        QCOMPARE(rig.Answers.Unanswered, 0);
    }

    // While the spot meter's banks are read one after another, a close must not free the
    // meter that the next bank is read from.
    void refusedWhileReadingBanks()
    {
        tMeasureRig rig("508");
        rig.Banks[2] = Records(3);
        rig.Banks[7] = Records(2);
        int refused = 0;
        rig.Clock.DuringPause = [&](uint32_t) { refused += rig.Form->close() ? 0 : 1; };
        rig.Press("MemBtn");
        rig.Clock.DuringPause = nullptr;
        QVERIFY(refused > 0);
        QVERIFY(rig.Session->HasMeter());
        QCOMPARE(rig.List().Count(), 5);
        QCOMPARE(rig.Sent("mem:dat? 7"), 1);
        QCOMPARE(rig.Answers.Texts, QStringList());
        QCoreApplication::processEvents(); // then the held close
        QVERIFY(Closed(rig));
    }

    // A test picture that polls the meter stops polling when the meter is freed.
    void closeLetsTheTestPictureGo()
    {
        tMeasureRig rig("508");
        rig.Press("tbBtn");
        QPointer<TtbForm> picture = rig.Form->findChild<TtbForm*>();
        QVERIFY(picture);
        QVERIFY(picture->Polls());
        QVERIFY(rig.Form->close());
        QVERIFY(!rig.Session->HasMeter());
        QVERIFY(!picture || !picture->Polls());
        QVERIFY(!picture || !picture->PollTimer()->isActive());
    }

    // A close held while the meter answers keeps the answer given with it: "Ende" answered
    // "Ja" lets the readings go, journal and all; the frame's close asks nothing and keeps
    // them for the next start.
    void heldCloseKeepsItsAnswer_data()
    {
        QTest::addColumn<bool>("ende");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("journalFiles");
        QTest::addColumn<int>("offered"); // readings the next start offers back
        QTest::newRow("Ende, Ja") << true << QStringList{kDiscard} << 0 << 0;
        QTest::newRow("frame") << false << QStringList() << 1 << 2;
    }
    void heldCloseKeepsItsAnswer()
    {
        QFETCH(bool, ende);
        QFETCH(QStringList, asked);
        QFETCH(int, journalFiles);
        QFETCH(int, offered);
        tMeasureRig rig("502", 0, true);
        rig.Measure({"1 E0 LX"});
        bool requested = false;
        rig.Clock.DuringPause = [&](uint32_t) {
            if (requested) return;
            requested = true;
            if (ende) {
                rig.Answers.Box(QStringLiteral("&Ja"));
                rig.Press("QuitBtn");
            } else {
                QVERIFY(!rig.Form->close());
            }
        };
        rig.Measure({"2 E0 LX"});
        rig.Clock.DuringPause = nullptr;
        QVERIFY(requested);
        QVERIFY(rig.Form->isVisible()); // held until the reading is in
        QCOMPARE(rig.List().Count(), 2);
        QCoreApplication::processEvents();
        QVERIFY(Closed(rig));
        QCOMPARE(rig.Answers.Texts, asked);
        QCOMPARE(JournalFiles(rig), journalFiles);

        rig.Answers.Texts.clear();
        if (offered > 0) rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Restart();
        QCOMPARE(rig.Answers.Texts, offered > 0 ? QStringList{kRecover.arg(offered)} : QStringList());
        QCOMPARE(rig.List().Count(), offered);
        QCOMPARE(rig.Answers.Unanswered, 0);
    }
};

QTEST_MAIN(TestClosing)
#include "test_closing.moc"
