// The form editor on a live window: its table by tab, typing and moving between cells,
// storing on tab changes and "OK", and leaving with "abort".
#include "common/cp1252.h"
#include "ui/editgrid.h"
#include "common/filesave.h"
#include "ui/formeditor.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include "answerbox.h"

#include <QtTest>
#include <functional>

// A titled window with a label, a round button that has a tooltip, and a two-item radio group; the
// editor makes one row for each of these texts, and the group's items get a row each.
class TEdForm : public QWidget {
    Q_OBJECT
public:
    TEdForm()
    {
        setWindowTitle(QStringLiteral("Einstellungen"));
        Label1 = new QLabel(QStringLiteral("Intervall"), this);
        Label1->setObjectName(QStringLiteral("Label1"));
        SaveBtn = new TRoundButton(QStringLiteral("Speichern"), this);
        SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
        SaveBtn->setToolTip(QStringLiteral("Liste speichern"));
        // Each item of the group gets its own row, shown as "ModeGrp [1]" and "ModeGrp [2]" but
        // stored as ModeGrp0 and ModeGrp1.
        ModeGrp = new TRadioGroup(QStringLiteral("Modus"),
                                  {QStringLiteral("einzeln"), QStringLiteral("fortlaufend")}, this);
        ModeGrp->setObjectName(QStringLiteral("ModeGrp"));
    }
    QLabel* Label1;
    TRoundButton* SaveBtn;
    TRadioGroup* ModeGrp;
};

// Rows of TEdForm in the table.
enum { kWindowRow, kLabelRow, kSaveRow, kGroupRow, kItem1Row, kItem2Row, kRows };

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that can't be opened reads as "<missing>", so it never compares equal to a file that
    // exists but is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The entries of a forms file as "key=value" lines, in its code page decoded.
QStringList Entries(const QString& path)
{
    // Lines end in CR LF; empty parts are skipped, so a trailing line end adds no entry.
    return DecodeCp1252(ReadAll(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString Cell(TTranslatorSimpleDlg& editor, int row, int column)
{
    QTableWidgetItem* item = editor.Grid->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

bool Editable(TTranslatorSimpleDlg& editor, int row)
{
    // Call this only for a row the grid has, because the destination item is used directly.
    return editor.Grid->item(row, 1)->flags() & Qt::ItemIsEditable;
}

} // namespace

class TestFormEditor : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run; cleanup removes the forms file after each test, so each
    // test starts with no file on disk.
    QTemporaryDir Dir;
    // Every test passes this same path to Prepare as both of its file arguments.
    QString File() const { return Dir.filePath(QStringLiteral("QRXLANG.LCE")); }

    void Type(TTranslatorSimpleDlg& editor, int row, const QString& text)
    {
        // Going to the destination column first leaves the previous current cell, and leaving a
        // cell is when the editor applies that cell's text to the window.
        editor.Grid->GoTo(row, 1);
        // The item's text is set directly, with no cell editor open; the destination list takes it
        // at once, as typingThenMovingOn checks.
        editor.Grid->item(row, 1)->setText(text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // A local-disk check that answers true for every path lets storing go ahead; refusedSave
        // makes it answer false instead.
        SetLocalDiskCheckForTesting([](const QString&) { return true; });
    }
    // An empty function removes the test hook again at the end of the run.
    void cleanupTestCase() { SetLocalDiskCheckForTesting({}); }
    void cleanup()
    {
        // Puts the true answer back after refusedSave and deletes whatever file the test wrote.
        SetLocalDiskCheckForTesting([](const QString&) { return true; });
        QFile::remove(File());
    }

    // Opening collects the rows and stores once, which writes the window's section.
    void opening()
    {
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Translation"));
        QCOMPARE(editor.CurrentTab(), TTranslatorSimpleDlg::kCaptionTab);
        QCOMPARE(editor.TabSet->currentIndex(), 0);
        // The grid has one row per text: window, label, button, group and the two group items.
        QCOMPARE(editor.Grid->rowCount(), int(kRows));
        QVERIFY(!editor.Grid->isHidden());
        QStringList items, origins, dests;
        for (int r = 0; r < kRows; ++r) {
            origins << Cell(editor, r, 0);
            dests << Cell(editor, r, 1);
            items << Cell(editor, r, 2);
        }
        QCOMPARE(items, (QStringList{"TEdForm", "Label1", "SaveBtn", "ModeGrp", "ModeGrp [1]",
                                     "ModeGrp [2]"}));
        QCOMPARE(origins, (QStringList{"Einstellungen", "Intervall", "Speichern", "Modus",
                                       "einzeln", "fortlaufend"}));
        // With no file to read, each destination starts out as its origin text.
        QCOMPARE(dests, origins);
        QStringList labels;
        for (QLabel* l : editor.findChildren<QLabel*>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("TEdForm")));
        QVERIFY(labels.contains(File()));
        // Prepare has already written the section: keys come in name order, the window title is
        // stored as CAPTION, the tooltip as SaveBtnHint, group items are numbered from 0, and the
        // label has no hint key.
        QCOMPARE(Entries(File()),
                 (QStringList{"[TEdForm]", "CAPTION=Einstellungen", "Label1=Intervall",
                              "ModeGrp=Modus", "ModeGrp0=einzeln", "ModeGrp1=fortlaufend",
                              "SaveBtn=Speichern", "SaveBtnHint=Liste speichern"}));
    }

    // Read-only destination cells are grey; which ones depends on the tab.
    void editableCells_data()
    {
        // Tab 0 shows captions and tab 1 shows hints; a row whose object has no hint on that tab
        // is read-only and has an empty destination.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("dest");
        QTest::newRow("label, caption") << 0 << int(kLabelRow) << true << "Intervall";
        QTest::newRow("label, hint") << 1 << int(kLabelRow) << false << "";
        QTest::newRow("button, caption") << 0 << int(kSaveRow) << true << "Speichern";
        // The button's hint row is editable and shows its tooltip, while the group's hint row is
        // editable but empty.
        QTest::newRow("button, hint") << 1 << int(kSaveRow) << true << "Liste speichern";
        QTest::newRow("group, hint") << 1 << int(kGroupRow) << true << "";
        QTest::newRow("group item, caption") << 0 << int(kItem1Row) << true << "einzeln";
        QTest::newRow("group item, hint") << 1 << int(kItem1Row) << false << "";
        QTest::newRow("window, hint") << 1 << int(kWindowRow) << false << "";
    }
    void editableCells()
    {
        QFETCH(int, tab);
        QFETCH(int, row);
        QFETCH(bool, editable);
        QFETCH(QString, dest);
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        editor.TabSet->setCurrentIndex(tab);
        QCOMPARE(editor.CurrentTab(), tab);
        QCOMPARE(Editable(editor, row), editable);
        QCOMPARE(Cell(editor, row, 1), dest);
        // Read-only destination cells take the palette's Button colour as their background;
        // editable cells never do.
        const QColor grey = editor.palette().color(QPalette::Button);
        QCOMPARE(editor.Grid->item(row, 1)->background().color() == grey, !editable);
        // The origin and item-name columns are never editable, on either tab.
        QVERIFY(!(editor.Grid->item(row, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(editor.Grid->item(row, 2)->flags() & Qt::ItemIsEditable));
    }

    // Typing changes the destination list; the window follows when the cell is left; nothing
    // is stored yet.
    void typingThenMovingOn()
    {
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        // The snapshot is taken after Prepare's own store, to show that typing alone writes
        // nothing.
        const QByteArray stored = ReadAll(File());
        Type(editor, kSaveRow, QStringLiteral("Save"));
        Type(editor, kItem2Row, QStringLiteral("continuous"));
        QCOMPARE(editor.DestList()->Items(kSaveRow)->Caption, QStringLiteral("Save"));
        QCOMPARE(editor.OriginList()->Items(kSaveRow)->Caption, QStringLiteral("Speichern"));
        // Typing into the item row meant leaving the save row, so the button already shows its new
        // text.
        QCOMPARE(form.SaveBtn->text(), QStringLiteral("Save")); // applied when the cell was left
        // The second item's row is still current, so the group keeps its old text until that cell
        // is left below.
        QCOMPARE(form.ModeGrp->ItemText(1), QStringLiteral("fortlaufend"));
        editor.Grid->GoTo(kLabelRow, 1);
        QCOMPARE(form.ModeGrp->ItemText(1), QStringLiteral("continuous"));
        QCOMPARE(ReadAll(File()), stored);
    }

    // The tab change stores what was typed, and the table then shows the hints.
    void tabChangeStores()
    {
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        Type(editor, kSaveRow, QStringLiteral("Save"));
        // Changing tab stores the typed texts before the table switches to hints.
        editor.TabSet->setCurrentIndex(TTranslatorSimpleDlg::kHintTab);
        QVERIFY(Entries(File()).contains(QStringLiteral("SaveBtn=Save")));
        QCOMPARE(form.SaveBtn->text(), QStringLiteral("Save"));
        QCOMPARE(editor.TabSet->currentIndex(), 1);
        // On the hint tab, both the origin and destination columns show the button's tooltip.
        QCOMPARE(Cell(editor, kSaveRow, 0), QStringLiteral("Liste speichern"));
        QCOMPARE(Cell(editor, kSaveRow, 1), QStringLiteral("Liste speichern"));

        Type(editor, kSaveRow, QStringLiteral("Save the list"));
        // Going back stores the typed hint, and the caption column shows the caption typed
        // earlier.
        editor.TabSet->setCurrentIndex(TTranslatorSimpleDlg::kCaptionTab);
        QVERIFY(Entries(File()).contains(QStringLiteral("SaveBtnHint=Save the list")));
        QCOMPARE(Cell(editor, kSaveRow, 1), QStringLiteral("Save"));
    }

    // "abort" asks; "&Nein" stays, "&Ja" leaves without storing, and what the tab change
    // stored stays in the file.
    void abortAfterTabChange()
    {
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        QSignalSpy finished(&editor, &QDialog::finished);
        Type(editor, kSaveRow, QStringLiteral("Save"));
        editor.TabSet->setCurrentIndex(TTranslatorSimpleDlg::kHintTab);
        Type(editor, kSaveRow, QStringLiteral("Save the list"));

        // The answer is set before the click because the question box is modal.
        AnswerNextBox<TTranslatorSimpleDlg>(QStringLiteral("&Nein"));
        editor.AbortBtn->click();
        // "&Nein" keeps the editor open, so no finished signal is sent.
        QCOMPARE(finished.count(), 0);

        AnswerNextBox<TTranslatorSimpleDlg>(QStringLiteral("&Ja"));
        editor.AbortBtn->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        const QStringList entries = Entries(File());
        QVERIFY(entries.contains(QStringLiteral("SaveBtn=Save")));
        // The hint typed after the tab change never reached the file; the stored hint is still the
        // one Prepare wrote.
        QVERIFY(entries.contains(QStringLiteral("SaveBtnHint=Liste speichern")));
    }

    void okStores()
    {
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        QSignalSpy finished(&editor, &QDialog::finished);
        editor.TabSet->setCurrentIndex(TTranslatorSimpleDlg::kHintTab);
        Type(editor, kSaveRow, QStringLiteral("Save the list"));
        editor.OkBtn->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(Entries(File()).contains(QStringLiteral("SaveBtnHint=Save the list")));
        // OK both stores the hint and applies it to the button's tooltip.
        QCOMPARE(form.SaveBtn->toolTip(), QStringLiteral("Save the list"));
    }

    // "OK" with the window gone stores nothing and stays open.
    void okWithoutWindow()
    {
        auto* form = new TEdForm;
        TTranslatorSimpleDlg editor;
        editor.Prepare(form, File(), File());
        // The form is deleted while the editor still holds the pointer it got from Prepare.
        delete form;
        // Store reports failure, and OK then leaves the editor open.
        QVERIFY(!editor.Store());
        QSignalSpy finished(&editor, &QDialog::finished);
        editor.OkBtn->click();
        QCOMPARE(finished.count(), 0);
    }

    void windowWithoutTexts()
    {
        QWidget form;
        auto* tagged = new QLabel(QStringLiteral("Wert"), &form);
        tagged->setObjectName(QStringLiteral("Label1"));
        // When the window has only this label, tagged 9, the editor finds no rows and hides the
        // grid.
        tagged->setProperty("tag", 9);
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        QCOMPARE(editor.Grid->rowCount(), 0);
        QVERIFY(editor.Grid->isHidden());
    }

    // A refused save: the translation from the unchanged file sets back the edited texts
    // that have an entry there; the others stay in the window.
    void refusedSave()
    {
        QFile f(File());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file already holds a translation for the button but none for the label.
        f.write("[TEdForm]\r\nSaveBtn=Sichern\r\n");
        f.close();
        // The local-disk check now refuses every path, so storing is refused.
        SetLocalDiskCheckForTesting([](const QString&) { return false; });
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        // Prepare has applied the file's text to the window.
        QCOMPARE(form.SaveBtn->text(), QStringLiteral("Sichern"));
        Type(editor, kSaveRow, QStringLiteral("Save"));
        Type(editor, kLabelRow, QStringLiteral("Interval"));
        editor.TabSet->setCurrentIndex(TTranslatorSimpleDlg::kHintTab);
        // After the store refused on the tab change, the button is set back to the file's text,
        // while the label, which has no entry there, keeps what was typed.
        QCOMPARE(form.SaveBtn->text(), QStringLiteral("Sichern"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Interval"));
        // The file's bytes stay exactly as they were written.
        QCOMPARE(ReadAll(File()), QByteArray("[TEdForm]\r\nSaveBtn=Sichern\r\n"));
    }

    // The whole round: opened modally, the window's caption typed into the open cell
    // editor, "OK".
    void openFormEditor()
    {
        TEdForm form;
        QString typedInto;
        // Queued with zero delay, this runs inside OpenFormEditor's modal loop, once the editor is
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TTranslatorSimpleDlg*>(QApplication::activeModalWidget());
            if (!editor) return;
            // The editor is expected to open with a cell editor already active on the window's
            // row, whose item name is recorded below.
            auto* cell = editor->Grid->findChild<QLineEdit*>();
            if (!cell) return editor->done(QDialog::Rejected); // not asked: the test fails
            typedInto = editor->Grid->item(editor->Grid->currentRow(), 2)->text();
            cell->setText(QStringLiteral("Settings"));
            editor->OkBtn->click(); // ends the cell edit first
        });
        // Blocks until the timer's click ends the dialog.
        OpenFormEditor(&form, File(), File());
        QCOMPARE(typedInto, QStringLiteral("TEdForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Settings"));
        QVERIFY(Entries(File()).contains(QStringLiteral("CAPTION=Settings")));
    }

    // In a cell editor, Enter keeps the text and moves on; Esc keeps it and asks.
    void keysInACell()
    {
        TEdForm form;
        TTranslatorSimpleDlg editor;
        editor.Prepare(&form, File(), File());
        // The editor is shown and exposed so that the cell editor can take keyboard focus.
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.Grid->GoTo(kSaveRow, 1);
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(cell);
        // Cell editors accept at most 100 characters.
        QCOMPARE(cell->maxLength(), 100);
        cell->setText(QStringLiteral("Save"));
        // Return commits the text to the destination list and moves to column 2 of the same row,
        // leaving the dialog open.
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(editor.DestList()->Items(kSaveRow)->Caption, QStringLiteral("Save"));
        QCOMPARE(editor.Grid->currentRow(), int(kSaveRow));
        QCOMPARE(editor.Grid->currentColumn(), 2);
        QVERIFY(editor.isVisible());

        editor.Grid->GoTo(kLabelRow, 1);
        cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(cell);
        cell->setText(QStringLiteral("Interval"));
        QSignalSpy finished(&editor, &QDialog::finished);
        // Esc asks the abort question, so "&Ja" is queued for it in advance.
        AnswerNextBox<TTranslatorSimpleDlg>(QStringLiteral("&Ja"));
        QTest::keyClick(cell, Qt::Key_Escape);
        // QTRY_COMPARE polls, since the dialog may finish after the key event returns.
        QTRY_COMPARE(finished.count(), 1);
        // The typed text is kept even though the editor was left by abort.
        QCOMPARE(editor.DestList()->Items(kLabelRow)->Caption, QStringLiteral("Interval"));
    }
};

// Creates the QApplication that the widgets need.
QTEST_MAIN(TestFormEditor)
#include "test_formeditor.moc"
