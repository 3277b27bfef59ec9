// The manual launcher: the table lookup by device and language, the path rules, what is
// opened, and the box when there is nothing to open; and the table that ships with the program.
#include "ui/manual.h"
#include "common/progfolder.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "tools/langtable.h"
#include "modalanswer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The table each test starts from, written as QRX.INI by init. Its lines cover the lookup rules
// that lookup_data checks: section names in different cases, blanks around "=", a trailing blank,
// a key in mixed case, an empty value, tabs around a value, backslashes, a blank inside a path and
// a path that climbs a folder. For example, "ESP=\t sub\\dir\\spot es.pdf\t" must come back as
// "sub/dir/spot es.pdf" under the folder.
const QByteArray kTable = "; manuals\r\n"
                          "[ORBITEL]\r\n"
                          "GER=manuals\\orbitel_de.html\r\n"
                          "ENG =   manuals/orbitel_en.html   \r\n"
                          "[zentamon]\r\n"
                          "gEr=zm.html\r\n"
                          "FRA=\r\n"
                          "[ZENTASPOT]\r\n"
                          "ESP=\t sub\\dir\\spot es.pdf\t\r\n"
                          "ENG=..\\elsewhere.html\r\n";

// Answers the next modal box with OK and keeps its text.
void ReadNextBox(QString& text, int triesLeft = 200)
{
    // The check runs from the event loop, which turns inside the modal box's own loop. If no
    // visible modal dialog is up yet, it posts itself again, up to triesLeft times (200 by
    // default), and then gives up with text unchanged. text is captured by reference, so the
    // caller's string must outlive the box.
    QTimer::singleShot(0, [&text, triesLeft] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (triesLeft > 0) ReadNextBox(text, triesLeft - 1);
            return;
        }
        // Only a QLabel child named "message" supplies the text; without one the box is still
        // closed, and done(1) ends its loop.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("message"))) text = label->text();
        box->done(1);
    });
}

// The boxes that say the desktop could not open the manual, each closed once read.
QStringList TakeNotOpenedBoxes()
{
    QStringList texts;
    // The box is not modal and nothing waits on it, so it is found among the top-level widgets.
    // Only visible QMessageBoxes named "ManualBox" count.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || box->objectName() != QLatin1String("ManualBox")) continue;
        // It holds nothing: no loop of its own, and the windows go on.
        [&] { QCOMPARE(box->windowModality(), Qt::NonModal); }();
        texts << box->text();
        // Closing it keeps a later call from reading the same box again.
        box->close();
    }
    return texts;
}

} // namespace

// Each slot gets a fresh temporary folder through init and cleanup, and the program path points
// into it, so QRX.INI and every relative manual path resolve against that folder.
class TestManual : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void names_data();
    void names();
    void lookup_data();
    void lookup();
    void unusableTable_data();
    void unusableTable();
    void readAtEveryPress();
    void opensTheDocument();
    void nothingToOpen_data();
    void nothingToOpen();
    void boxWhenNothingToOpen();
    void boxWhenTheDesktopCannotOpen_data();
    void boxWhenTheDesktopCannotOpen();
    void shippedTable_data();
    void shippedTable();
    void quotedTextsExist_data();
    void quotedTextsExist();
    void unknownQuoteStopsTheBuild();

private:
    void WriteTable(const QByteArray& bytes);
    QString InFolder(const QString& relative) const { return FFolder->path() + u'/' + relative; }

    std::unique_ptr<QTemporaryDir> FFolder;
};

void TestManual::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    // The program path names a file inside the folder; the expected paths in lookup show that
    // entries resolve against the folder that holds it.
    SetProgramPathForTesting(FFolder->filePath(QStringLiteral("quirrel2")));
    WriteTable(kTable);
}

void TestManual::cleanup()
{
    // The program path is cleared before the folder is deleted.
    SetProgramPathForTesting(QString());
    FFolder.reset();
}

void TestManual::WriteTable(const QByteArray& bytes)
{
    // This overwrites QRX.INI with exactly these bytes; the file closes when f leaves scope, so
    // the next lookup sees them.
    QFile f(FFolder->filePath(QStringLiteral("QRX.INI")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TestManual::names_data()
{
    // One index serves both as a device item, through ModelOfDeviceItem, for the section, and as a
    // language for the key. -1 and 4 lie outside both and give empty strings.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("0") << 0 << "ORBITEL"
                       << "GER";
    QTest::newRow("1") << 1 << "ORBITEL"
                       << "ENG";
    QTest::newRow("2") << 2 << "ZENTAMON"
                       << "FRA";
    QTest::newRow("3") << 3 << "ZENTASPOT"
                       << "ESP";
    QTest::newRow("none") << -1 << ""
                          << "";
    QTest::newRow("past the end") << 4 << ""
                                  << "";
}

void TestManual::names()
{
    QFETCH(int, index);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QCOMPARE(ManualSection(ModelOfDeviceItem(index)), section);
    QCOMPARE(ManualKey(index), key);
}

void TestManual::lookup_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("relative"); // empty: no manual

    // Device 0 with language 0 is ORBITEL/GER, so the backslashes of "manuals\\orbitel_de.html"
    // come back as slashes. "monitor, any case" finds [zentamon] and gEr, so sections and keys
    // match whatever their case. FRA= is empty and ZENTAMON has no ENG, and each gives no path.
    QTest::newRow("7718 C, German, backslash") << 0 << 0 << "manuals/orbitel_de.html";
    QTest::newRow("7718 B, English, blanks") << 1 << 1 << "manuals/orbitel_en.html";
    QTest::newRow("monitor, any case") << 2 << 0 << "zm.html";
    QTest::newRow("spot, Spanish, tabs") << 3 << 3 << "sub/dir/spot es.pdf";
    QTest::newRow("spot, English, up a folder") << 3 << 1 << "../elsewhere.html";
    QTest::newRow("empty entry") << 2 << 2 << "";
    QTest::newRow("missing key") << 2 << 1 << "";
    QTest::newRow("spot, German missing") << 3 << 0 << "";
    QTest::newRow("no device chosen") << -1 << 0 << "";
    QTest::newRow("language outside") << 0 << 4 << "";
}

void TestManual::lookup()
{
    QFETCH(int, device);
    QFETCH(int, language);
    QFETCH(QString, relative);
    // An empty expected path means ManualPath returns QString().
    QCOMPARE(ManualPath(ModelOfDeviceItem(device), language), relative.isEmpty() ? QString() : InFolder(relative));
}

void TestManual::unusableTable_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "<none>": no file
    QTest::newRow("missing") << QByteArray("<none>");
    QTest::newRow("empty") << QByteArray();
    // The explicit length keeps the zero bytes, where the char-pointer constructor would stop at
    // the first.
    QTest::newRow("binary") << QByteArray("\x00\xff[ORB\x00ITEL]\x01GER\x02=\xfe", 17);
    QTest::newRow("entry without section") << QByteArray("GER=orbitel_de.html\r\n");
}

void TestManual::unusableTable()
{
    QFETCH(QByteArray, bytes);
    if (bytes == "<none>")
        QVERIFY(QFile::remove(FFolder->filePath(QStringLiteral("QRX.INI"))));
    else
        WriteTable(bytes);
    // Each of these tables gives no path even for ORBITEL in German, which kTable has.
    QCOMPARE(ManualPath(ModelOfDeviceItem(0), 0), QString());
}

void TestManual::readAtEveryPress()
{
    // The table is read anew at each lookup: after the rewrite, with LF line ends only, the same
    // call gives neu.pdf.
    QCOMPARE(ManualPath(ModelOfDeviceItem(0), 0), InFolder(QStringLiteral("manuals/orbitel_de.html")));
    WriteTable("[ORBITEL]\nGER=neu.pdf\n");
    QCOMPARE(ManualPath(ModelOfDeviceItem(0), 0), InFolder(QStringLiteral("neu.pdf")));
}

void TestManual::opensTheDocument()
{
    // The manual file must exist, here as an empty file. Without it, as the "document missing" row
    // shows, the result is NoDocument and the opener is never called.
    QVERIFY(QDir(FFolder->path()).mkpath(QStringLiteral("manuals")));
    QFile doc(InFolder(QStringLiteral("manuals/orbitel_en.html")));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.close();

    QList<QUrl> opened;
    // The opener records each URL and reports success, so the test sees exactly what OpenManual
    // asks the desktop to open.
    const tOpenDocument open = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QCOMPARE(OpenManual(ModelOfDeviceItem(1), 1, open), tManualResult::Opened);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(doc.fileName())});
}

void TestManual::nothingToOpen_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("result");
    // Device 2 with language 1 is ZENTAMON, which has no ENG; -1 is no device; ORBITEL/GER has an
    // entry, but no file is made for it here.
    QTest::newRow("no entry") << 2 << 1 << int(tManualResult::NoEntry);
    QTest::newRow("no device") << -1 << 1 << int(tManualResult::NoEntry);
    QTest::newRow("document missing") << 0 << 0 << int(tManualResult::NoDocument);
}

void TestManual::nothingToOpen()
{
    QFETCH(int, device);
    QFETCH(int, language);
    QFETCH(int, result);
    int opened = 0;
    // ++opened > 0 is always true, so any call would count as a success. opened must stay 0 for
    // every row, so none of them reaches the opener.
    const tOpenDocument open = [&](const QUrl&) { return ++opened > 0; };
    QCOMPARE(int(OpenManual(ModelOfDeviceItem(device), language, open)), result);
    QCOMPARE(opened, 0);
}

void TestManual::boxWhenNothingToOpen()
{
    // With German and a fresh message manager, the box text comes from the German general/manMsg
    // message, which the last check also reads.
    LanguageIndex = 0;
    CreateMsgManager();
    int opened = 0;
    const tOpenDocument open = [&](const QUrl&) { return ++opened > 0; };
    QString shown;
    // This must be armed before ShowManual, which blocks in the modal box until the timer closes
    // it.
    ReadNextBox(shown);
    ShowManual(ModelOfDeviceItem(2), 1, open);
    QCOMPARE(shown, QString::fromUtf8("Keine Anleitung für dieses Gerät gefunden"));
    QCOMPARE(opened, 0);
    QVERIFY(MsgManager->ReadMsg(QStringLiteral("general"), QStringLiteral("manMsg"), QString())
                .startsWith(QStringLiteral("Keine Anleitung")));
    FreeMsgManager();
}

void TestManual::boxWhenTheDesktopCannotOpen_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("how"); // the start of the text
    QTest::newRow("German") << 0
                            << QString::fromUtf8("Die Anleitung konnte nicht geöffnet werden");
    QTest::newRow("English") << 1 << QStringLiteral("The manual could not be opened");
}

// Without a program for the document's kind of file the desktop opens nothing: the box names
// the file and says how to open it by hand, in a box that holds no window.
void TestManual::boxWhenTheDesktopCannotOpen()
{
    QFETCH(int, language);
    QFETCH(QString, how);
    // The copies of QRX.INI and the language files go into this folder before the message manager
    // is made again, so the box speaks the row's language.
    tProgramFolder folder(language);
    QFile::copy(FFolder->filePath(QStringLiteral("QRX.INI")),
                folder.Folder.filePath(QStringLiteral("QRX.INI")));
    for (const char* extension : {".LMG", ".LME"})
        QFile::copy(QStringLiteral(QUIRREL2_RESOURCES "/lang/QRXLANG") + QLatin1String(extension),
                    folder.Folder.filePath(QStringLiteral("QRXLANG") + QLatin1String(extension)));
    FreeMsgManager();
    CreateMsgManager();
    QVERIFY(QDir(folder.Folder.path()).mkpath(QStringLiteral("manuals")));
    const QString doc = folder.Folder.filePath(QStringLiteral("manuals/orbitel_en.html"));
    QFile file(doc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    int tries = 0;
    const tOpenDocument refuse = [&](const QUrl&) {
        ++tries;
        return false;
    };
    // OpenManual only reports NotOpened, and ShowManual alone shows the box: one box in all. tries
    // is 2, one attempt per call.
    QCOMPARE(OpenManual(ModelOfDeviceItem(1), 1, refuse), tManualResult::NotOpened);
    ShowManual(ModelOfDeviceItem(1), 1, refuse);
    QCOMPARE(tries, 2);
    const QStringList texts = TakeNotOpenedBoxes();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(how), qPrintable(texts[0]));
    // The text ends with a blank line and the path in native separators, and it equals
    // ManualNotOpenedText for the same path.
    QVERIFY(texts[0].endsWith(QStringLiteral("\n\n") + QDir::toNativeSeparators(doc)));
    QCOMPARE(texts[0], ManualNotOpenedText(doc));
}

void TestManual::shippedTable_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("language");
    // This gives 4 devices × 4 languages = 16 rows, each named by its section and key, such as
    // "ORBITEL GER".
    for (int device = 0; device < 4; ++device)
        for (int language = 0; language < 4; ++language)
            QTest::addRow("%s %s", qPrintable(ManualSection(ModelOfDeviceItem(device))),
                          qPrintable(ManualKey(language)))
                << device << language;
}

void TestManual::shippedTable()
{
    QFETCH(int, device);
    QFETCH(int, language);
    // Pointing at the program directory makes the shipped QRX.INI and manuals answer, not kTable.
    SetProgramPathForTesting(QStringLiteral(QUIRREL2_PROGRAM_DIR "/quirrel2"));
    QList<QUrl> opened;
    const tOpenDocument open = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QCOMPARE(OpenManual(ModelOfDeviceItem(device), language, open), tManualResult::Opened);
    QCOMPARE(opened.size(), 1);
    // The suffixes follow the language order of names_data: GER, ENG, FRA, ESP.
    const char* const suffixes[] = {"_de.html", "_en.html", "_fr.html", "_es.html"};
    const QString path = opened[0].toLocalFile();
    QVERIFY2(path.endsWith(QLatin1String(suffixes[language])), qPrintable(path));

    // Every control the manual names is named as that language's files name it (the test
    // picture's "quit" is the same in every language).
    QSet<QString> names{QStringLiteral("quit")};
    // Every value of both of the language's files, the control texts and the messages, is a name
    // the manual may quote.
    for (const bool messages : {false, true}) {
        const TBigInifile texts(QStringLiteral(QUIRREL2_RESOURCES "/lang/") +
                                LangFileName(language, messages));
        for (int i = 0; i < texts.SectionCount(); ++i) {
            const tsection* section = texts.Sections(i);
            for (int k = 0; k < section->Count(); ++k)
                names.insert(section->Values(k).trimmed());
        }
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Each button span's text, with its whitespace collapsed, must be one of those names. More
    // than 10 of them are required, so a manual that has lost its buttons still fails.
    static const QRegularExpression control(QStringLiteral(R"(<span class="btn">([^<]*)</span>)"));
    int controls = 0;
    for (auto m = control.globalMatch(html); m.hasNext(); ++controls) {
        const QString name = m.next().captured(1).simplified();
        QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" is no control")));
    }
    QVERIFY(controls > 10);
    // A leftover "{ctl:" or "{msg:" means the build left a quotation unfilled.
    QVERIFY2(!html.contains(QLatin1String("{ctl:")) && !html.contains(QLatin1String("{msg:")),
             "a quotation left unfilled");
}

void TestManual::quotedTextsExist_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("de") << 0;
    QTest::newRow("en") << 1;
    QTest::newRow("fr") << 2;
    QTest::newRow("es") << 3;
}

// Every control and message a manual source quotes is in that language's table, so a renamed or
// removed key shows here and not as a manual that names a button the program lacks.
void TestManual::quotedTextsExist()
{
    QFETCH(int, language);
    QFile tableFile(QStringLiteral(QUIRREL2_RESOURCES "/lang/translations.tsv"));
    QVERIFY(tableFile.open(QIODevice::ReadOnly));
    QList<tLangRow> rows;
    QString error;
    QVERIFY2(ReadLangTable(tableFile.readAll(), rows, error), qPrintable(error));
    QSet<QString> keys;
    // Only rows with text in this language's column count, keyed as section.key.
    for (const tLangRow& row : rows)
        if (!row.Texts[language].trimmed().isEmpty()) keys.insert(row.Section + u'.' + row.Key);

    // The data tag (de, en, fr, es) picks the source file manual_<tag>.txt.
    const QString name = QStringLiteral("manual_%1.txt").arg(QTest::currentDataTag());
    QFile source(QStringLiteral(QUIRREL2_RESOURCES "/manuals/src/") + name);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Notes for the translator (lines starting with %%) are not part of any manual.
    QString text;
    for (const QString& line : QString::fromUtf8(source.readAll()).split(u'\n'))
        if (!line.startsWith(QLatin1String("%%"))) text += line + u'\n';
    // This captures the key after {ctl: or {msg: up to "}" or "|". A key without a dot gets
    // "general.", so {msg:manMsg} becomes general.manMsg, while TForm1.MeaBtn stays as it is.
    static const QRegularExpression quote(QStringLiteral(R"(\{(?:ctl|msg):([^}|]*))"));
    QSet<QString> quoted;
    for (auto it = quote.globalMatch(text); it.hasNext();) {
        const QString key = it.next().captured(1);
        quoted.insert(key.contains(u'.') ? key : QStringLiteral("general.") + key);
    }
    QVERIFY(quoted.size() > 20);
    for (const QString& key : std::as_const(quoted))
        QVERIFY2(keys.contains(key), qPrintable(name + QStringLiteral(" quotes ") + key));
}

// The build stops on a quotation of a text the program does not have, naming the source, its
// line and the key; the manual is not written.
void TestManual::unknownQuoteStopsTheBuild()
{
    const QString src = FFolder->filePath(QStringLiteral("manual_en.txt"));
    QFile file(src);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("@@ models orbitel\n<p>{ctl:TForm1.MeaBtn}</p>\n<p>{msg:noSuchMsg}</p>\n");
    file.close();
    const QString out = FFolder->filePath(QStringLiteral("out"));
    QProcess tool;
    tool.start(QStringLiteral(QUIRREL2_MAKEMANUALS),
               {QStringLiteral(QUIRREL2_RESOURCES "/lang/translations.tsv"), out, src});
    // waitForFinished waits 30 seconds by default and fails if the tool has not ended by then.
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(said.contains(QLatin1String("manual_en.txt:3")) &&
                 said.contains(QLatin1String("general.noSuchMsg")),
             qPrintable(said));
    QVERIFY(!QFile::exists(out + QStringLiteral("/orbitel_en.html")));
}

// The class is declared in this .cpp, so its moc output is included here.
QTEST_MAIN(TestManual)
#include "test_manual.moc"
