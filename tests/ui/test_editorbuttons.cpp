// The translation editors' button row: English texts, OK takes Enter, abort rejects.
#include "ui/editorbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tEditorButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void row()
    {
        QDialog dialog;
        int oks = 0;
        const tEditorButtons buttons = MakeEditorButtons(&dialog, [&oks] { ++oks; });
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(buttons.Row);

        QCOMPARE(buttons.Ok->text(), QStringLiteral("OK"));
        QCOMPARE(buttons.Abort->text(), QStringLiteral("abort"));
        // Controls are known by their item names, the same as the other dialogs' buttons.
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("OkBtn")), buttons.Ok);
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("AbortBtn")), buttons.Abort);
        QVERIFY(buttons.Ok->isDefault());
        QVERIFY(!buttons.Abort->autoDefault());
        // Right-aligned, OK first.
        QCOMPARE(buttons.Row->count(), 3);
        QVERIFY(buttons.Row->itemAt(0)->spacerItem());
        QCOMPARE(buttons.Row->itemAt(1)->widget(), buttons.Ok);
        QCOMPARE(buttons.Row->itemAt(2)->widget(), buttons.Abort);

        QSignalSpy rejected(&dialog, &QDialog::rejected);
        buttons.Ok->click();
        QCOMPARE(oks, 1);
        QCOMPARE(rejected.count(), 0);
        buttons.Abort->click();
        QCOMPARE(oks, 1);
        QCOMPARE(rejected.count(), 1);
    }
};

QTEST_MAIN(tEditorButtonsTest)
#include "test_editorbuttons.moc"
