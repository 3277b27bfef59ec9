// Language and settings files the program cannot read as they stand (another encoding, NULs,
// line ends of CR alone): what the start and a language switch do with them.
#include "common/filesave.h"
#include "common/progfolder.h"
#include "common/biginifile.h"
#include "common/cp1252.h"
#include "i18n/dialogtool.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"

#include "filebytes.h"
#include <QDir>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QWidget>

#include <QtTest>

Q_DECLARE_METATYPE(tTextFault)

// A window with German design texts, as the program's windows have them.
class TStartForm : public QWidget {
    Q_OBJECT
public:
    TStartForm()
    {
        setWindowTitle(QStringLiteral("Start"));
        OkBtn = new QPushButton(QStringLiteral("Gut"), this);
        OkBtn->setObjectName(QStringLiteral("OkBtn"));
    }
    QPushButton* OkBtn;
};

namespace {

// Sound French files, as the program writes them: nothing is missing, so a start that
// reads them faithfully writes the same bytes or nothing.
const QByteArray kMessages("[general]\r\nendmsg=Arr\xEAtez d'abord la mesure\r\n"
                           "relmsg=Lire la m\xE9moire ?\r\n");
const QByteArray kForms("[TStartForm]\r\nCAPTION=D\xE9marrage\r\nOkBtn=Tr\xE8s bien\r\n");
const QByteArray kSettings("; r\xE9glages\r\n[LANG]\r\nID=2\r\n");

QByteArray Encode(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    return encoder(text);
}

// The sound file's text as another program might have saved it.
QByteArray Encoded(const QString& how, const QByteArray& cp1252)
{
    const QString text = DecodeCp1252(cp1252);
    QByteArray bytes = cp1252;
    if (how == "LF") return bytes.replace("\r\n", "\n");
    if (how == "CR") return bytes.replace("\r\n", "\r");
    if (how == "UTF-16 LE") return "\xFF\xFE" + Encode(text, QStringConverter::Utf16LE);
    if (how == "UTF-16 BE") return "\xFE\xFF" + Encode(text, QStringConverter::Utf16BE);
    if (how == "UTF-16 LE, no BOM") return Encode(text, QStringConverter::Utf16LE);
    if (how == "UTF-32 LE")
        return QByteArray("\xFF\xFE\0\0", 4) + Encode(text, QStringConverter::Utf32LE);
    if (how == "UTF-8 BOM") return "\xEF\xBB\xBF" + text.toUtf8();
    if (how == "UTF-8") return text.toUtf8();
    if (how == "NUL") return bytes.insert(bytes.size() - 4, '\0'); // inside the last text
    if (how == "CR in a text") return bytes.insert(bytes.size() - 4, '\r');
    return bytes; // Windows-1252 with CR LF
}

void AddEncodings()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<tTextFault>("fault");
    using F = tTextFault;
    QTest::newRow("Windows-1252, CR LF") << "" << F::None;
    QTest::newRow("Windows-1252, LF") << "LF" << F::None;
    QTest::newRow("UTF-16 LE with BOM") << "UTF-16 LE" << F::Utf16LE;
    QTest::newRow("UTF-16 BE with BOM") << "UTF-16 BE" << F::Utf16BE;
    QTest::newRow("UTF-16 LE without BOM") << "UTF-16 LE, no BOM" << F::Nul;
    QTest::newRow("UTF-32 LE with BOM") << "UTF-32 LE" << F::Utf32LE;
    QTest::newRow("UTF-8 with BOM") << "UTF-8 BOM" << F::Utf8Bom;
    QTest::newRow("UTF-8 without BOM") << "UTF-8" << F::Utf8;
    QTest::newRow("NUL inside") << "NUL" << F::Nul;
    QTest::newRow("CR line ends") << "CR" << F::LoneCr;
    QTest::newRow("CR LF file with a CR inside a text") << "CR in a text" << F::LoneCr;
}

} // namespace

class TestUnreadableFiles : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString File(const char* name) const { return Dir->filePath(QLatin1String(name)); }

private slots:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        SetProgramPathForTesting(Dir->filePath("quirrel2"));
        SetLocalDiskCheckForTesting([](const QString&) { return true; });
        LanguageIndex = 0;
        TakeLeftAlone();
    }
    void cleanup()
    {
        FreeMsgManager();
        SetLocalDiskCheckForTesting({});
        SetProgramPathForTesting({});
        Dir.reset();
    }

    // The start in French, a switch to English and back, as the main window makes them: the
    // window is translated and writes its texts back, and messages are looked up with their
    // German defaults.
    void languageFilesAtStartAndOnASwitch_data() { AddEncodings(); }
    void languageFilesAtStartAndOnASwitch()
    {
        QFETCH(QString, how);
        QFETCH(tTextFault, fault);
        const bool readable = fault == tTextFault::None;
        const QByteArray messages = Encoded(how, kMessages), forms = Encoded(how, kForms);
        WriteAll(File("QRXLANG.LMF"), messages);
        WriteAll(File("QRXLANG.LCF"), forms);

        TStartForm form;
        QString shown;
        for (int language : {2, 1, 2}) {
            LanguageIndex = language;
            TranslateForm(1, FormsLanguageFile(), &form);
            WriteFormTexts(FormsLanguageFile(), &form);
            CreateMsgManager();
            shown = Msg("endmsg", QStringLiteral("Bitte zunächst Messung beenden"));
            Msg("relmsg", QStringLiteral("Speicher auslesen ?"));
        }

        if (readable) {
            QCOMPARE(shown, QStringLiteral("Arrêtez d'abord la mesure"));
            QCOMPARE(form.windowTitle(), QStringLiteral("Démarrage"));
            QCOMPARE(form.OkBtn->text(), QStringLiteral("Très bien"));
            // Every entry is kept (LF line ends may have become CR LF).
            QCOMPARE(TBigInifile(File("QRXLANG.LMF")).SaveToBytes(), kMessages);
            QCOMPARE(TBigInifile(File("QRXLANG.LCF")).SaveToBytes(), kForms);
            if (how.isEmpty()) {
                QCOMPARE(ReadAll(File("QRXLANG.LMF")), messages);
                QCOMPARE(ReadAll(File("QRXLANG.LCF")), forms);
            }
            QVERIFY(TakeLeftAlone().empty());
            return;
        }
        // The program speaks its defaults and leaves the files as they were.
        QCOMPARE(shown, QStringLiteral("Bitte zunächst Messung beenden"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Start"));
        QCOMPARE(form.OkBtn->text(), QStringLiteral("Gut"));
        QCOMPARE(ReadAll(File("QRXLANG.LMF")), messages);
        QCOMPARE(ReadAll(File("QRXLANG.LCF")), forms);
        // Each is told once, however often it was read.
        const std::vector<tLeftAlone> files = TakeLeftAlone();
        QCOMPARE(files.size(), size_t(2));
        QCOMPARE(files[0].Path, QDir::toNativeSeparators(File("QRXLANG.LCF")));
        QCOMPARE(files[1].Path, QDir::toNativeSeparators(File("QRXLANG.LMF")));
        QCOMPARE(files[0].Fault, fault);
        QCOMPARE(files[1].Fault, fault);
    }

    // The language is read at start and stored at the end.
    void settingsFileAtStartAndEnd_data() { AddEncodings(); }
    void settingsFileAtStartAndEnd()
    {
        QFETCH(QString, how);
        QFETCH(tTextFault, fault);
        const bool readable = fault == tTextFault::None;
        const QByteArray settings = Encoded(how, kSettings);
        WriteAll(File("quirrel2.INI"), settings);

        LanguageIndex = 3;
        ReadLanguageIndex();
        QCOMPARE(LanguageIndex, readable ? 2 : 0);
        LanguageIndex = 1; // chosen by the user meanwhile
        WriteLanguageIndex();

        if (readable) {
            ReadLanguageIndex();
            QCOMPARE(LanguageIndex, 1);
            QVERIFY(ReadAll(File("quirrel2.INI")).startsWith("; r\xE9glages"));
            QVERIFY(TakeLeftAlone().empty());
            return;
        }
        QCOMPARE(ReadAll(File("quirrel2.INI")), settings);
        const std::vector<tLeftAlone> files = TakeLeftAlone();
        QCOMPARE(files.size(), size_t(1));
        QCOMPARE(files[0].Path, QDir::toNativeSeparators(File("quirrel2.INI")));
        QCOMPARE(files[0].Fault, fault);
    }
};

QTEST_MAIN(TestUnreadableFiles)
#include "test_unreadablefiles.moc"
