// An installed copy's language files: the user's copy lies over the shipped file key by key,
// and a save puts only the user's own texts into that copy, so that what an update of the
// shipped files adds or corrects reaches the user.
#include "common/filesave.h"
#include "common/progfolder.h"
#include "common/biginifile.h"
#include "i18n/dialogtool.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "common/textfault.h"
#include "ui/msgeditor.h"
#include "ui/editgrid.h"

#include "filebytes.h"
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The shipped English files of an update: "newmsg" and "newBtn" are new since the user's
// copies were made.
const QByteArray kShippedMessages = "[general]\r\n"
                                    "endmsg=Stop measuring first\r\n"
                                    "newmsg=New text\r\n";
const QByteArray kShippedForms = "[QWidget]\r\n"
                                 "mBtn=Measure\r\n"
                                 "newBtn=New button\r\n";
// The user's copies, made before the update: one edited text each, and a section of their own.
const QByteArray kUserMessages = "[general]\r\n"
                                 "ENDMSG=Please stop first\r\n"
                                 "[mine]\r\n"
                                 "x=1\r\n";
const QByteArray kUserForms = "[QWidget]\r\n"
                              "mBtn=Take reading\r\n";

} // namespace

class TestUserCopy : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString Program() const { return Dir->filePath("program"); }
    QString Shipped(const char* name) const { return Program() + u'/' + QLatin1String(name); }
    QString UserCopy(const char* name) const
    {
        return Dir->filePath("config/quirrel2/") + QLatin1String(name);
    }
    void SetProgramFolderWritable(bool writable)
    {
        QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        if (writable) mode |= QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(Program(), mode));
    }
    // An update of the package replaces a shipped file.
    void Ship(const char* name, const QByteArray& bytes)
    {
        SetProgramFolderWritable(true);
        WriteAll(Shipped(name), bytes);
        SetProgramFolderWritable(false);
    }

    // A window with a button of each name, its texts from the forms file.
    static std::unique_ptr<QWidget> TranslatedWindow()
    {
        auto window = std::make_unique<QWidget>();
        for (const char* name : {"mBtn", "newBtn"}) {
            auto* button = new QPushButton(QStringLiteral("-"), window.get());
            button->setObjectName(QLatin1String(name));
        }
        TranslateForm(1, FormsLanguageFile(), window.get());
        return window;
    }
    static QString Text(const QWidget& window, const char* button)
    {
        return window.findChild<QPushButton*>(QLatin1String(button))->text();
    }

private slots:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        QVERIFY(QDir().mkpath(Program()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Dir->filePath("config")));
        SetProgramPathForTesting(Program() + "/quirrel2");
        LanguageIndex = 1;
        WriteAll(Shipped("QRXLANG.LME"), kShippedMessages);
        WriteAll(Shipped("QRXLANG.LCE"), kShippedForms);
        SetProgramFolderWritable(false);
        QVERIFY(!ProgramFolderWritable());
        QVERIFY(QDir().mkpath(Dir->filePath("config/quirrel2")));
        WriteAll(UserCopy("QRXLANG.LME"), kUserMessages);
        WriteAll(UserCopy("QRXLANG.LCE"), kUserForms);
        TakeLeftAlone();
    }
    void cleanup()
    {
        SetProgramFolderWritable(true);
        SetProgramPathForTesting({});
        LanguageIndex = 0;
        TakeLeftAlone();
        Dir.reset();
    }

    void theUsersTextsLieOverTheShippedOnes_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("a text the update added") << "general" << "newmsg" << "New text";
        QTest::newRow("the user's text, whatever the case of its key")
            << "general" << "endmsg" << "Please stop first";
        QTest::newRow("the user's own section") << "mine" << "x" << "1";
    }
    void theUsersTextsLieOverTheShippedOnes()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, text);
        TMsgManager messages(MessagesLanguageFile());
        QCOMPARE(messages.ReadMsg(section, key, QStringLiteral("Vorgabe")), text);
        QVERIFY(!QFileInfo::exists(UserCopy("QRXLANG.LME")) ||
                ReadAll(UserCopy("QRXLANG.LME")) == kUserMessages);
    }

    void aWindowShowsTheUpdatesTextsAndTheUsers()
    {
        const std::unique_ptr<QWidget> window = TranslatedWindow();
        QCOMPARE(Text(*window, "mBtn"), QStringLiteral("Take reading"));
        QCOMPARE(Text(*window, "newBtn"), QStringLiteral("New button"));
    }

    // What the form editor does on "OK": the window's texts back into the file, then read anew.
    void theFormEditorsTextsGoIntoTheUsersCopyAlone()
    {
        std::unique_ptr<QWidget> window = TranslatedWindow();
        window->findChild<QPushButton*>("newBtn")->setText(QStringLiteral("My button"));
        WriteFormTexts(FormsLanguageFile(), window.get());
        QCOMPARE(ReadAll(UserCopy("QRXLANG.LCE")),
                 QByteArray("[QWidget]\r\nmBtn=Take reading\r\nnewBtn=My button\r\n"));
        QCOMPARE(ReadAll(Shipped("QRXLANG.LCE")), kShippedForms);
        window = TranslatedWindow();
        QCOMPARE(Text(*window, "mBtn"), QStringLiteral("Take reading"));
        QCOMPARE(Text(*window, "newBtn"), QStringLiteral("My button"));
    }

    // The message editor saves the user's texts only: the next update's corrections of the
    // others still arrive.
    void theMessageEditorsTextsGoIntoTheUsersCopyAlone()
    {
        {
            TTrnsmsgForm editor(MessagesLanguageFile(), MessagesLanguageFile());
            const int row = editor.List().Keys.indexOf(QStringLiteral("newmsg"));
            QVERIFY(row >= 0);
            editor.Grid->item(row, 1)->setText(QStringLiteral("My new text"));
            editor.StoreAll();
        }
        QCOMPARE(ReadAll(UserCopy("QRXLANG.LME")),
                 QByteArray("[general]\r\nendmsg=Please stop first\r\nnewmsg=My new text\r\n"
                            "[mine]\r\nx=1\r\n"));
        Ship("QRXLANG.LME", "[general]\r\nendmsg=Stop measuring first\r\nnewmsg=New text\r\n"
                            "thirdmsg=Third\r\n");
        TMsgManager messages(MessagesLanguageFile());
        QCOMPARE(messages.ReadMsg("general", "newmsg", "x"), QStringLiteral("My new text"));
        QCOMPARE(messages.ReadMsg("general", "thirdmsg", "x"), QStringLiteral("Third"));
    }

    // A text set back to the shipped one leaves the copy; a text the shipped file lacks (a
    // default) goes into it. A user who never changed a text gets no copy at all.
    void theCopyHoldsWhatDiffersFromTheShippedFile()
    {
        {
            TMsgManager messages(MessagesLanguageFile());
            messages.WriteMsg("general", "endmsg", "Stop measuring first");
            QCOMPARE(messages.ReadMsg("general", "brandnew", "Neu"), QStringLiteral("Neu"));
        }
        QCOMPARE(ReadAll(UserCopy("QRXLANG.LME")),
                 QByteArray("[general]\r\nbrandnew=Neu\r\n[mine]\r\nx=1\r\n"));

        QVERIFY(QFile::remove(UserCopy("QRXLANG.LCE")));
        std::unique_ptr<QWidget> window = TranslatedWindow();
        WriteFormTexts(FormsLanguageFile(), window.get());
        QVERIFY(!QFileInfo::exists(UserCopy("QRXLANG.LCE")));
    }

    // A user's copy the program would not read as it stands is neither read nor written; the
    // shipped texts show meanwhile.
    void anUnreadableUsersCopyIsLeftAlone()
    {
        const QByteArray copy = "\xEF\xBB\xBF" + kUserMessages;
        WriteAll(UserCopy("QRXLANG.LME"), copy);
        TMsgManager messages(MessagesLanguageFile());
        QCOMPARE(messages.ReadMsg("general", "endmsg", "x"), QStringLiteral("Stop measuring first"));
        messages.WriteMsg("general", "newmsg", "changed");
        QVERIFY(!messages.UpdateFile());
        QCOMPARE(ReadAll(UserCopy("QRXLANG.LME")), copy);
        const std::vector<tLeftAlone> noted = TakeLeftAlone();
        QCOMPARE(noted.size(), size_t(1));
        QCOMPARE(noted[0].Path, UserCopy("QRXLANG.LME"));
        QCOMPARE(noted[0].Fault, tTextFault::Utf8Bom);
    }

    // A damaged shipped file is told of; the user's texts still show and are still saved.
    void anUnreadableShippedFileLeavesTheUsersTexts()
    {
        Ship("QRXLANG.LME", "[general]\r\nendmsg=Stop\rfirst\r\n");
        TMsgManager messages(MessagesLanguageFile());
        QCOMPARE(messages.ReadMsg("general", "endmsg", "x"), QStringLiteral("Please stop first"));
        QCOMPARE(messages.ReadMsg("general", "newmsg", "Neu"), QStringLiteral("Neu"));
        QCOMPARE(ReadAll(UserCopy("QRXLANG.LME")),
                 QByteArray("[general]\r\nENDMSG=Please stop first\r\nnewmsg=Neu\r\n"
                            "[mine]\r\nx=1\r\n"));
        const std::vector<tLeftAlone> noted = TakeLeftAlone();
        QCOMPARE(noted.size(), size_t(1));
        QCOMPARE(noted[0].Path, Shipped("QRXLANG.LME"));
    }
};

QTEST_MAIN(TestUserCopy)
#include "test_usercopy.moc"
