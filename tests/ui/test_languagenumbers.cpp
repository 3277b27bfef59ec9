// Numbers in the window follow the chosen language; the saved reading list keeps the system's
// decimal separator, since other programs on this system read it.
#include "common/valuetext.h"
#include "i18n/language.h"
#include "measuring/measlist.h"
#include "ui/listexport.h"
#include "ui/savelist.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Unlike the helper in the forms test, a missing file yields a visible marker, so a failed
// comparison shows why.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The value is saved with two decimals, so 123.456 is written as 123, separator, 46, and -999 as
// -999, separator, 00.
tMeasList TwoReadings()
{
    tMeasList list;
    list.Add(tMeasRec{123.456f, UnitLux, QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9))});
    list.Add(tMeasRec{-999.0f, UnitCandela, QDateTime(QDate(2024, 3, 1), QTime(14, 5, 14))});
    return list;
}

const tCsvContext kContext{QStringLiteral("2.10"), QStringLiteral("ZENTA-Monitor"),
                           QStringLiteral("VER 1.07"), 1.0f, 5000, 0, tCsvStyle{}};

} // namespace

class TestLanguageNumbers : public QObject {
    Q_OBJECT
private:
    // Taken once before any language is installed, since later reads may reflect the installed
    // language.
    QChar FSystemPoint;
    QByteArray FCsv; // the CSV file before any language was chosen
    QTemporaryDir FDir;

    QByteArray Saved(const QString& name)
    {
        const QString path = FDir.filePath(name);
        // The dialog callback returns the path directly, so no dialog opens; a false result from
        // saving gives a marker text instead of file bytes.
        if (!SaveListWithDialog(nullptr, TwoReadings(), kContext,
                                [path](QWidget*) { return tChosenFile(path); }))
            return "<not saved>";
        return Read(path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FSystemPoint = QLocale::system().decimalPoint().at(0);
        // The CSV bytes made before any language is installed; each row checks that a language
        // choice leaves them unchanged.
        FCsv = ReadingListCsv(TwoReadings(), kContext);
    }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // Both languages are tried: one of them has a separator other than the system's.
    void windowNumbersFollowTheSavedListDoesNot_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << 0 << "1234,50" << QString::fromUtf8("-999,00 cd/m²");
        QTest::newRow("English") << 1 << "1234.50" << QString::fromUtf8("-999.00 cd/m²");
    }
    void windowNumbersFollowTheSavedListDoesNot()
    {
        QFETCH(int, index);
        QFETCH(QString, number);
        QFETCH(QString, text);
        InstallLanguage(index);
        QCOMPARE(ValueNumber(1234.5, 2), number);
        QCOMPARE(ValueText(-999.0, UnitCandela, 2), text);
        // Index 4 is the separator in "1234,50" or "1234.50".
        QCOMPARE(ShownDecimalPoint(), number.at(4));
        // The locale separator stays the system's whatever language is shown.
        QCOMPARE(LocaleDecimalPoint(), FSystemPoint);

        // The saved text list uses the system's separator, not the one shown in the window.
        const QByteArray point(1, char(FSystemPoint.unicode()));
        QCOMPARE(Saved("list.txt"), "123" + point + "46;lx;14:05:09\r\n-999" + point +
                                        "00;cd/m\xB2;14:05:14\r\n");
        QCOMPARE(Saved("list.csv"), FCsv);
    }
};

QTEST_MAIN(TestLanguageNumbers)
#include "test_languagenumbers.moc"
