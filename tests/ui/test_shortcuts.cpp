// The main window's everyday keys, and the figures under the table that follow the list.
#include "measurerig.h"
#include "measuring/readings.h"
#include "ui/statspanel.h"

#include <QtTest>

class TestShortcuts : public QObject {
    Q_OBJECT
private slots:
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("setup"); // "", "start page", "continuous"
        QTest::addColumn<int>("readings");     // listed after the key (one listed before)
        QTest::addColumn<int>("saves");
        QTest::addColumn<QString>("answer"); // to the box the key brings up
        QTest::addColumn<QStringList>("boxes");
        const int ctrl = int(Qt::ControlModifier);
        const QStringList none;
        const QString noBox;
        QTest::newRow("F5 reads") << int(Qt::Key_F5) << 0 << QByteArray() << 2 << 0 << noBox
                                  << none;
        QTest::newRow("Return reads") << int(Qt::Key_Return) << 0 << QByteArray() << 2 << 0
                                      << noBox << none;
        QTest::newRow("F5 on the start page") << int(Qt::Key_F5) << 0 << QByteArray("start page")
                                              << 1 << 0 << noBox << none;
        QTest::newRow("F5 while continuous") << int(Qt::Key_F5) << 0 << QByteArray("continuous")
                                             << 1 << 0 << noBox << none; // the start's reading
        QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << ctrl << QByteArray() << 1 << 1
                                      << noBox << none;
        // No manual in the program folder: the box that says so shows that F1 ran "Anleitung".
        QTest::newRow("F1 opens the manual")
            << int(Qt::Key_F1) << 0 << QByteArray("start page") << 1 << 0 << "OK"
            << QStringList{QStringLiteral("Keine Anleitung für dieses Gerät gefunden")};
        QTest::newRow("Ctrl+L asks, then clears")
            << int(Qt::Key_L) << ctrl << QByteArray() << 0 << 0 << "&Ja"
            << QStringList{QStringLiteral("Alle Meßwerte löschen?")};
        QTest::newRow("Ctrl+L, Nein keeps the list")
            << int(Qt::Key_L) << ctrl << QByteArray() << 1 << 0 << "&Nein"
            << QStringList{QStringLiteral("Alle Meßwerte löschen?")};
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, setup);
        QFETCH(int, readings);
        QFETCH(int, saves);
        QFETCH(QString, answer);
        QFETCH(QStringList, boxes);
        tMeasureRig rig;
        int saved = 0;
        rig.Form->SetSaveFileChooser([&saved](QWidget*) {
            ++saved;
            return QString(); // cancelled
        });
        if (setup == "continuous") {
            rig.Replies.push_back(Phot("1 E0 LX")); // the reading at the start
            rig.Press("cbtn");
        } else {
            rig.Measure({"1 E0 LX"});
        }
        if (setup == "start page") rig.Press("InfoBtn");
        if (!answer.isEmpty()) rig.Answers.Box(answer);
        rig.Replies.push_back(Phot("3 E0 LX"));
        rig.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.Form.get()));
        QTest::keyClick(rig.Form.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(rig.List().Count(), readings);
        QCOMPARE(saved, saves);
        QCOMPARE(rig.Answers.Texts, boxes);
        QVERIFY(rig.Answers.AllUsed());
        if (setup == "continuous") rig.Press("cbtn");
    }

    // The figures under the table and the chart follow the list: per unit, and gone with a
    // cleared list.
    void figuresFollowTheList()
    {
        tMeasureRig rig;
        const auto* panel = rig.Find<TStatsPanel>("StatsPanel");
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->Rows().size(), 1); // the header alone
        rig.Measure({"300 E0 LX", "500 E0 LX", "700 E0 LX"});
        QCOMPARE(panel->Rows().size(), 2);
        QCOMPARE(panel->Rows()[1],
                 (QStringList{"lx", "3", Local("300.00"), Local("700.00"), Local("500.00"),
                              Local("200.00"), Local("0.60"), Local("0.43")}));
        QCOMPARE(panel->Rows()[0][6], QString::fromUtf8("Gleichmäßigkeit U0"));
        // Shown on the chart page too.
        rig.Pick(rig.Find<TRadioGroup>("RadioGroup1"), 1);
        QVERIFY(panel->isVisible());
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Press("DelListBtn");
        QCOMPARE(panel->Rows().size(), 1);
    }
};

QTEST_MAIN(TestShortcuts)
#include "test_shortcuts.moc"
