// The language switch: Qt's own texts, the default locale and the open widgets follow it.
#include "i18n/language.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <QtTest>

namespace {

// Qt's translation of its own texts, or empty when the language needs none.
QString QtTranslationFile(const QString& language)
{
    if (language == QLatin1String("en")) return {};
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" + language + ".qm";
}

bool QtTranslationMissing(const QString& language)
{
    const QString file = QtTranslationFile(language);
    return !file.isEmpty() && !QFileInfo::exists(file);
}

QString CancelText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

// Counts the language changes a widget is told of.
class tLanguageWatcher : public QWidget {
public:
    int Changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) ++Changes;
        QWidget::changeEvent(event);
    }
};

} // namespace

class TestInstallLanguage : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { InstallLanguage(1); }

    void qtTextsAndFormatsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QChar>("decimalPoint");
        QTest::addColumn<QString>("thousand");
        QTest::newRow("German") << 0 << "de" << "Abbrechen" << QChar(',') << "1.234,5";
        QTest::newRow("English") << 1 << "en" << "Cancel" << QChar('.') << "1,234.5";
        QTest::newRow("French") << 2 << "fr" << "Annuler" << QChar(',')
                                << QString::fromUtf8("1\u202f234,5");
        QTest::newRow("Spanish") << 3 << "es" << "Cancelar" << QChar(',') << "1234,5";
        QTest::newRow("out of range is German") << 4 << "de" << "Abbrechen" << QChar(',')
                                                << "1.234,5";
        QTest::newRow("negative is German") << -1 << "de" << "Abbrechen" << QChar(',')
                                            << "1.234,5";
    }
    void qtTextsAndFormatsFollowTheLanguage()
    {
        QFETCH(int, index);
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        QFETCH(QChar, decimalPoint);
        QFETCH(QString, thousand);
        InstallLanguage(index);
        QCOMPARE(LanguageIndex, index >= 0 && index < kLanguageCount ? index : 0);
        QCOMPARE(QLocale().decimalPoint(), QString(decimalPoint));
        QCOMPARE(QLocale().toString(1234.5, 'f', 1), thousand);
        QCOMPARE(QLocale().name().left(2), language);
        if (QtTranslationMissing(language))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        QCOMPARE(CancelText(), cancel);
    }

    // Each language replaces the one before: no text of an earlier one shows through.
    void aSwitchReplacesThePreviousLanguage()
    {
        if (QtTranslationMissing("de") || QtTranslationMissing("fr"))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        InstallLanguage(0);
        InstallLanguage(2);
        QCOMPARE(CancelText(), QStringLiteral("Annuler"));
        InstallLanguage(1);
        QCOMPARE(CancelText(), QStringLiteral("Cancel"));
        InstallLanguage(0);
        QCOMPARE(CancelText(), QStringLiteral("Abbrechen"));
    }

    // An open window is told of every switch, English after English too (no translator comes
    // or goes then), so that it can show its own language file's texts anew; its buttons
    // and its locale follow by themselves.
    void openWidgetsFollowEverySwitch()
    {
        InstallLanguage(1);
        tLanguageWatcher window;
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &window);
        auto* own = new QWidget(&window);
        own->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        QCoreApplication::sendPostedEvents();
        window.Changes = 0;

        InstallLanguage(1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.Changes, 1);

        InstallLanguage(0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(window.Changes >= 2);
        QCOMPARE(window.locale().language(), QLocale::German);
        QCOMPARE(buttons->locale().language(), QLocale::German);
        QCOMPARE(own->locale().language(), QLocale::Japanese);
        if (QtTranslationMissing("de"))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }
};

QTEST_MAIN(TestInstallLanguage)
#include "test_installlanguage.moc"
