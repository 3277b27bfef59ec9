// The check whether a language or settings file is read as it stands, and the record of the
// files left alone.
#include "common/textfault.h"

#include <QDir>
#include <QtTest>

// Lets the fault be a column of the data-driven test.
Q_DECLARE_METATYPE(tTextFault)

class TestTextFault : public QObject {
    Q_OBJECT
private slots:
    void verdict_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<tTextFault>("fault");
        const auto row = [](const char* name, const QByteArray& bytes, tTextFault fault) {
            QTest::newRow(name) << bytes << fault;
        };
        using F = tTextFault;
        row("empty", "", F::None);
        row("CR LF", "[S]\r\nk=v\r\n", F::None);
        row("LF", "[S]\nk=v\n", F::None);
        row("CR LF and LF mixed", "[S]\r\nk=v\nx=y\r\n", F::None);
        // A CR as the last byte may still be followed by an LF in a later piece; at the end of the
        // text it counts as no fault.
        row("a CR as the last byte", "[S]\r\nk=v\r", F::None);
        row("Windows-1252", "[S]\r\nk=Me\xDFwert \x80 \xE4\r\n", F::None);
        row("a CR alone", "[S]\rk=v\r\n", F::LoneCr);
        row("CR CR LF", "[S]\r\r\nk=v", F::LoneCr);
        // The order LF CR leaves the CR followed by a letter, so it counts as alone.
        row("LF CR inside", "[S]\n\rk=v\n", F::LoneCr);
        row("NUL", QByteArray("[S]\r\nk=v\0w\r\n", 12), F::Nul);
        row("NUL first", QByteArray("\0[S]", 4), F::Nul);
        row("UTF-8 mark", "\xEF\xBB\xBF[S]\r\n", F::Utf8Bom);
        row("UTF-8 mark alone", "\xEF\xBB\xBF", F::Utf8Bom);
        row("UTF-16 LE mark", QByteArray("\xFF\xFE[\0S\0]\0", 8), F::Utf16LE);
        row("UTF-16 LE mark alone", "\xFF\xFE", F::Utf16LE);
        row("UTF-16 BE mark", QByteArray("\xFE\xFF\0[\0S\0]", 8), F::Utf16BE);
        // FF FE 00 00 counts as the UTF-32 LE mark rather than as UTF-16 LE followed by a NUL.
        row("UTF-32 LE mark", QByteArray("\xFF\xFE\0\0[\0\0\0", 8), F::Utf32LE);
        row("UTF-32 BE mark", QByteArray("\0\0\xFE\xFF\0\0\0[", 8), F::Utf32BE);
        // Without a mark, UTF-16 text shows up only through its zero bytes.
        row("UTF-16 without a mark", QByteArray("[\0S\0]\0", 6), F::Nul);
        row("UTF-8, two bytes",
            "[S]\r\nk=Gr\xC3\xBC\xC3\x9F"
            "e\r\n",
            F::Utf8);
        row("UTF-8, three and four bytes", "k=\xE2\x82\xAC \xF0\x9F\x98\x80", F::Utf8);
        // A text holding both a valid UTF-8 sequence and a lone CR is reported here as UTF-8.
        row("UTF-8 with a lone CR", "k=\xC3\xA4\rx", F::Utf8);
        row("ASCII only is no UTF-8", "k=plain", F::None);
        // These rows count only well-formed UTF-8 sequences as UTF-8; a cut, stray, overlong,
        // surrogate or out-of-range sequence leaves the bytes read as Windows-1252.
        row("a lead byte then ASCII", "k=\xC3x", F::None);
        row("a lead byte at the end", "k=\xC3\xA4\xC3", F::None);
        row("a continuation byte alone", "k=\xC3\xA4\xA4", F::None);
        row("overlong", "k=\xC0\xAF", F::None);
        row("overlong, three bytes", "k=\xE0\x80\xAF", F::None);
        row("a surrogate", "k=\xED\xA0\x80", F::None);
        row("beyond U+10FFFF", "k=\xF4\x90\x80\x80", F::None);
        row("German in Windows-1252",
            "k=Gr\xFC\xDF"
            "e",
            F::None);
    }
    // The whole at once, and every cut into two pieces and into single bytes, give the same.
    void verdict()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(tTextFault, fault);
        QCOMPARE(TextFaultOf(bytes), fault);
        // Cuts run from 0 to the full size, so an empty first or last piece is tried too, as are a
        // CR LF pair or a UTF-8 sequence split across two pieces.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            tTextCheck check;
            check.Feed(bytes.constData(), cut);
            check.Feed(bytes.constData() + cut, bytes.size() - cut);
            QCOMPARE(check.Finish(), fault);
        }
        tTextCheck single;
        for (char c : bytes) {
            single.Feed(&c, 1);
            // Once the check is settled, feeding stops; Finish must still give the verdict of the
            // whole text.
            if (single.Settled()) break; // as a reader stops
        }
        QCOMPARE(single.Finish(), fault);
    }

    void eachFileIsNotedOnce()
    {
        // Empties the record of anything noted by earlier tests.
        TakeLeftAlone();
        int told = 0;
        SetLeftAloneListener([&told] { ++told; });
        const QString a = QDir::current().absoluteFilePath("a.LMG");
        NoteLeftAlone(a, tTextFault::Utf16LE);
        // The relative path names the same file as a, so it is not noted again, the first fault
        // stays and the listener is not called: two calls in all.
        NoteLeftAlone("a.LMG", tTextFault::Nul); // the same file by a relative path
        NoteLeftAlone("b.INI", tTextFault::LoneCr);
        SetLeftAloneListener({});
        QCOMPARE(told, 2);
        const std::vector<tLeftAlone> files = TakeLeftAlone();
        QCOMPARE(files.size(), size_t(2));
        // Paths are kept absolute and with native separators.
        QCOMPARE(files[0].Path, QDir::toNativeSeparators(a));
        QCOMPARE(files[0].Fault, tTextFault::Utf16LE);
        QCOMPARE(files[1].Path,
                 QDir::toNativeSeparators(QDir::current().absoluteFilePath("b.INI")));
        QCOMPARE(files[1].Fault, tTextFault::LoneCr);
        QVERIFY(TakeLeftAlone().empty());
        // Taking the record does not forget the files noted, so noting a again adds nothing.
        NoteLeftAlone(a, tTextFault::Utf16LE);
        QVERIFY(TakeLeftAlone().empty()); // told once a run
    }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestTextFault)
#include "test_textfault.moc"
