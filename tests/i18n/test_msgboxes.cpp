// The message boxes, answered by the test from inside their own event loop.
#include "common/progfolder.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "filebytes.h"
#include "languagefolder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

using tAnswer = std::function<void(QDialog*)>;

// Waits, from zero-delay timers, for the box to become the active modal window, looks at
// it and answers it.
void AnswerNextBox(tAnswer answer, int triesLeft = 100)
{
    // A zero-delay timer runs the check once the box's own event loop is spinning. Each miss
    // queues a new try, up to 100 in all.
    QTimer::singleShot(0, [answer, triesLeft] {
        // qobject_cast gives null when there is no modal widget or when it is not a dialog.
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            answer(box);
        } else if (triesLeft > 0) {
            AnswerNextBox(answer, triesLeft - 1);
        } else {
            // After the last try the test fails from inside the timer.
            QFAIL("no message box came up");
        }
    });
}

QList<QPushButton*> Buttons(QDialog* box)
{
    QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    // Sorting by x puts the buttons in the order shown, whatever the order in which they were
    // created.
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

QStringList Captions(QDialog* box)
{
    QStringList captions;
    for (QPushButton* b : Buttons(box))
        captions << b->text();
    return captions;
}

tAnswer Click(const QString& caption)
{
    // Clicks the first button with that caption. If none matches, the box ends with -1, so the
    // test fails on the result instead of hanging.
    return [caption](QDialog* box) {
        for (QPushButton* b : Buttons(box))
            if (b->text() == caption) return QTest::mouseClick(b, Qt::LeftButton);
        box->done(-1);
    };
}

tAnswer Key(Qt::Key key)
{
    return [key](QDialog* box) { QTest::keyClick(box, key); };
}

tAnswer CloseIt()
{
    // close has the same effect as the title bar's close button.
    return [](QDialog* box) { box->close(); };
}

enum tBox { Info, Question, Centered };

// Any value other than Info or Question opens the centred box.
int Show(int box, const QString& text)
{
    switch (box) {
    case Info:
        return InfoBox(text);
    case Question:
        return YesNoCancelBox(text);
    default:
        return CenteredYesNoCancelBox(text);
    }
}

// The box that came up without waiting: the one visible dialog of the parent.
QDialog* OpenBox(QWidget* parent)
{
    // If several dialogs are visible, the last one found is returned.
    QDialog* open = nullptr;
    for (QDialog* dialog : parent->findChildren<QDialog*>())
        if (dialog->isVisible()) open = dialog;
    return open;
}

QString TextOf(QDialog* box)
{
    // The text is looked up by the object name "message"; a null box or a missing label gives an
    // empty string.
    const auto* label = box ? box->findChild<QLabel*>("message") : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// Lets a std::function travel in a QTest data column.
Q_DECLARE_METATYPE(tAnswer)

class TestMsgBoxes : public QObject {
    Q_OBJECT
private slots:
    void results_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<tAnswer>("answer");
        QTest::addColumn<int>("result");
        // Each way out of the info box gives 1. For the question boxes, Enter counts as Ja, and
        // Esc or closing counts as Abbrechen.
        QTest::newRow("info OK") << int(Info) << Click("OK") << 1;
        QTest::newRow("info Enter") << int(Info) << Key(Qt::Key_Return) << 1;
        QTest::newRow("info Esc") << int(Info) << Key(Qt::Key_Escape) << 1;
        QTest::newRow("info closed") << int(Info) << CloseIt() << 1;
        for (int box : {int(Question), int(Centered)}) {
            const char* name = box == Question ? "question" : "centred";
            QTest::addRow("%s Ja", name) << box << Click("&Ja") << 6;
            QTest::addRow("%s Nein", name) << box << Click("&Nein") << 7;
            QTest::addRow("%s Abbrechen", name) << box << Click("Abbrechen") << 2;
            QTest::addRow("%s Esc", name) << box << Key(Qt::Key_Escape) << 2;
            QTest::addRow("%s Enter", name) << box << Key(Qt::Key_Return) << 6;
            QTest::addRow("%s closed", name) << box << CloseIt() << 2;
        }
    }
    void results()
    {
        QFETCH(int, box);
        QFETCH(tAnswer, answer);
        QFETCH(int, result);
        // The answer is queued before Show, because Show does not return until the box is closed.
        AnswerNextBox(answer);
        QCOMPARE(Show(box, "Meßwerte verwerfen ?"), result);
        // No modal box remains open once Show has returned.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // With a messages file the boxes speak its language: the shipped files give each
    // language's words, and a file without the entries gets the German ones written into it.
    void captionsInTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        // The expected captions and titles are indexed by language, 0 to 3, in the same order as
        // the loop below.
        const QStringList yesNoCancel[] = {{"&Ja", "&Nein", "Abbrechen"},
                                           {"&Yes", "&No", "Cancel"},
                                           {"&Oui", "&Non", "Annuler"},
                                           {"&Sí", "&No", "Cancelar"}};
        const QString questions[] = {"Bestätigung", "Confirmation", "Confirmation",
                                     "Confirmación"};
        const QString infos[] = {"Information", "Information", "Information", "Información"};
        const QString oks[] = {"OK", "OK", "OK", "Aceptar"};
        const char* const names[] = {"German", "English", "French", "Spanish"};
        for (int language = 0; language < kLanguageCount; ++language) {
            QTest::addRow("%s question", names[language])
                << language << true << int(Question) << questions[language]
                << yesNoCancel[language];
            QTest::addRow("%s info", names[language])
                << language << true << int(Info) << infos[language] << QStringList{oks[language]};
        }
        // Without a shipped file, the German words are shown, even when the language is French.
        QTest::newRow("new file, question")
            << 0 << false << int(Centered) << questions[0] << yesNoCancel[0];
        QTest::newRow("new file, info") << 0 << false << int(Info) << infos[0]
                                        << QStringList{oks[0]};
        QTest::newRow("new French file") << 2 << false << int(Question) << questions[0]
                                         << yesNoCancel[0];
    }
    void captionsInTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(bool, shipped);
        QFETCH(int, box);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        tLanguageFolder folder(language);
        QTemporaryDir& dir = folder.Dir;
        const QString name = QFileInfo(MessagesLanguageFile()).fileName();
        // The shipped file is copied from the source tree's language folder under the name the
        // current language expects.
        if (shipped)
            QVERIFY(QFile::copy(QStringLiteral(QUIRREL2_LANG_DIR "/") + name,
                                dir.filePath(name)));
        // The manager is created after the file is in place, so it can read it.
        CreateMsgManager();

        QString shownTitle;
        QStringList shownCaptions;
        AnswerNextBox([&](QDialog* dialog) {
            shownTitle = dialog->windowTitle();
            shownCaptions = Captions(dialog);
            // reject closes the box once its title and captions have been taken.
            dialog->reject();
        });
        Show(box, QStringLiteral("?"));
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownCaptions, captions);
        if (shipped) return;
        // The German defaults went into the file, byte for byte.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An info box is checked for its title and OK entries, and a question box for its title
        // and three button entries.
        if (box == Info) {
            QVERIFY(bytes.contains("\r\ninfoTitleMsg=Information\r\n"));
            QVERIFY(bytes.contains("\r\nokBtnMsg=OK\r\n"));
        } else {
            QVERIFY(bytes.contains("\r\nquestionTitleMsg=Best\xE4tigung\r\n"));
            QVERIFY(bytes.contains("\r\nyesBtnMsg=&Ja\r\n"));
            QVERIFY(bytes.contains("\r\nnoBtnMsg=&Nein\r\n"));
            QVERIFY(bytes.contains("\r\ncancelBtnMsg=Abbrechen\r\n"));
        }
    }

    // Told in the language of the shipped messages files, each file with its reason; the box
    // comes up and the caller goes on, with no event loop of the box's own.
    void theNoticeOfFilesLeftAloneWaitsForNothing_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnds");
        // Each row gives the head line and the reasons for a UTF-16 LE file and for CR-only line
        // ends, in the language of the shipped file.
        QTest::newRow("German") << 0 << "Diese Dateien liest das Programm nicht so"
                                << "ist in UTF-16 LE gespeichert; gelesen wird nur Windows-1252"
                                << "hat Zeilenenden aus CR allein";
        QTest::newRow("English") << 1 << "The program cannot read these files"
                                 << "is saved in UTF-16 LE; only Windows-1252 is read"
                                 << "has line ends of CR alone";
        QTest::newRow("French") << 2 << "Le programme ne peut pas lire ces fichiers"
                                << "est enregistré en UTF-16 LE ; seul Windows-1252 est lu"
                                << "a des fins de ligne en CR seul";
        QTest::newRow("Spanish") << 3 << "El programa no puede leer estos archivos"
                                 << "está guardado en UTF-16 LE; solo se lee Windows-1252"
                                 << "tiene finales de línea de solo CR";
    }
    void theNoticeOfFilesLeftAloneWaitsForNothing()
    {
        QFETCH(int, language);
        QFETCH(QString, head);
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnds);
        tLanguageFolder folder(language);
        const QString name = QFileInfo(MessagesLanguageFile()).fileName();
        QVERIFY(QFile::copy(QStringLiteral(QUIRREL2_LANG_DIR "/") + name,
                            folder.Dir.filePath(name)));
        CreateMsgManager();

        // Two faulty files give three lines: the head, then "path: reason" for each file in the
        // order given.
        const QString text = LeftAloneText({{"/p/QRXLANG.LMF", tTextFault::Utf16LE},
                                            {"/p/quirrel2.INI", tTextFault::LoneCr}});
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(head), qPrintable(lines[0]));
        QCOMPARE(lines[1], "/p/QRXLANG.LMF: " + encoding);
        // The line-end reason may carry more text after it, so only the start of the line is
        // compared.
        QVERIFY2(lines[2].startsWith("/p/quirrel2.INI: " + lineEnds), qPrintable(lines[2]));

        QWidget window;
        window.show();
        // ShowInfoBox returns at once with no modal box; the box is then found as a visible child
        // dialog of the window.
        ShowInfoBox(text, &window);
        QVERIFY(!QApplication::activeModalWidget());
        const QPointer<QDialog> box = OpenBox(&window);
        QVERIFY(box);
        QCOMPARE(TextOf(box), text);
        box->close();
        // No event loop is running, so deferred deletes are run by hand; the QPointer turning null
        // shows that closing deleted the box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!box); // gone once closed
    }

    // The editors refuse a file they would write over unread, and say why; a sound or a
    // missing file is theirs to edit.
    void editingAFileLeftAloneIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Each row gives the file's bytes (empty means no file) and the German reason expected,
        // which is empty when editing is allowed.
        QTest::newRow("sound") << QByteArray("[general]\r\nk=Me\xDFwert\r\n") << "";
        QTest::newRow("missing") << QByteArray() << "";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[general]\r\nk=v\r\n")
                                        << "ist in UTF-8 gespeichert";
        QTest::newRow("NUL") << QByteArray("[general]\r\nk=v\0\r\n", 17)
                             << "enthält Null-Bytes";
    }
    void editingAFileLeftAloneIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        tLanguageFolder folder(0);
        const QString file = folder.Dir.filePath("QRXLANG.LMG");
        // An empty row leaves the file absent.
        if (!bytes.isEmpty()) WriteAll(file, bytes);
        QWidget window;
        window.show();
        // The notice is looked for among this window's children, so the window is made active
        // first.
        QApplication::setActiveWindow(&window);
        QCOMPARE(RefusedForEditing(file), !reason.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QDialog* box = OpenBox(&window);
        QCOMPARE(box != nullptr, !reason.isEmpty());
        // An absent file reads as "<missing>" here. Either way, the check neither creates nor
        // changes the file.
        QCOMPARE(ReadAll(file), bytes.isEmpty() ? QByteArray("<missing>") : bytes);
        if (!box) return;
        const QStringList lines = TextOf(box).split(u'\n');
        // The text has two lines: the head, then the native path with its reason.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("Diese Datei liest das Programm nicht so"));
        QVERIFY2(lines[1].startsWith(QDir::toNativeSeparators(file) + ": " + reason),
                 qPrintable(lines[1]));
    }

    void layout_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("defaultButton");
        QTest::newRow("info") << int(Info) << "Information" << QStringList{"OK"} << "OK";
        QTest::newRow("question") << int(Question) << "Bestätigung"
                                  << QStringList{"&Ja", "&Nein", "Abbrechen"} << "&Ja";
        QTest::newRow("centred") << int(Centered) << "Bestätigung"
                                 << QStringList{"&Ja", "&Nein", "Abbrechen"} << "&Ja";
    }
    void layout()
    {
        QFETCH(int, box);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(QString, defaultButton);
        // Forty repeats of a sentence with HTML-like markup make the text long enough to wrap. The
        // tags must show literally because the label is plain text.
        const QString text = QString("Bitte zunächst Messung beenden <b>&amp;</b> ").repeated(40);
        bool looked = false;
        AnswerNextBox([&](QDialog* dialog) {
            looked = true;
            // The scope guard closes the box even when a QCOMPARE returns early from the lambda,
            // so Show cannot block forever.
            const auto closeIt = qScopeGuard([dialog] { dialog->done(0); });
            QCOMPARE(dialog->windowTitle(), title);
            QCOMPARE(Captions(dialog), captions);
            const QList<QPushButton*> buttons = Buttons(dialog);
            for (QPushButton* b : buttons) {
                // All buttons share one width and one row, and only the expected button is the
                // default.
                QCOMPARE(b->width(), buttons[0]->width());
                QCOMPARE(b->isDefault(), b->text() == defaultButton);
                QCOMPARE(b->y(), buttons[0]->y());
            }
            // The row is centred under the text.
            const int left = buttons.first()->geometry().left();
            // right() is inclusive, so the right margin is the width minus right() minus 1. For
            // example, width 400 with the last button's right() at 349 gives a margin of 50.
            const int right = dialog->width() - buttons.last()->geometry().right() - 1;
            QVERIFY2(qAbs(left - right) <= 2, qPrintable(QString("%1 %2").arg(left).arg(right)));
            // The text is shown as it is, wrapped within half the screen.
            const auto* label = dialog->findChild<QLabel*>("message");
            QVERIFY(label);
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            const QRect screen = dialog->screen()->geometry();
            // The label wraps within half the screen width and is taller than two lines of text.
            QVERIFY(label->width() <= screen.width() / 2);
            QVERIFY(label->height() > label->fontMetrics().height() * 2);
            // The text ends above the button row.
            QVERIFY(label->geometry().bottom() < buttons[0]->y());
            // At 96 dots per inch the box stands at the centre of the screen.
            if (qFuzzyCompare(dialog->screen()->logicalDotsPerInch(), 96.0)) {
                const QPoint offset = dialog->frameGeometry().center() - screen.center();
                QVERIFY(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1);
            }
        });
        Show(box, text);
        // looked shows that the answer ran before Show returned.
        QVERIFY(looked);
    }
};

QTEST_MAIN(TestMsgBoxes)
#include "test_msgboxes.moc"
