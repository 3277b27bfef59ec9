// The reply grammar: reply lines, readings, status, memory fill words and memory dumps.
#include "meter/replies.h"

#include <QtTest>

// Each data function feeds its rows to the slot of the same name through QtTest's data-driven
// mechanism; the slot fetches the columns and compares the parser's answer with them.
class TestReplies : public QObject {
    Q_OBJECT
private slots:
    // What a meter sends is printable 7-bit text in one line; noise is not.
    void replyLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("line");
        // A line is accepted only when it ends in LF, with at most one CR just before it, and
        // holds no other CR or LF, no control character, no DEL and no byte above 127; a tab is
        // allowed. For example, "502\r\r\n" fails because its first CR is not at the line end.
        QTest::newRow("CR LF") << QByteArray("KESTROM ZENTA-SPOT 2 USB,508\r\n") << true;
        QTest::newRow("LF alone") << QByteArray("VER 1.40\n") << true;
        QTest::newRow("tab and symbols") << QByteArray("A\t~!#$%&/()=?*+,-.:;<>@[]^_{|}\n") << true;
        QTest::newRow("empty line") << QByteArray("\r\n") << true;
        QTest::newRow("no line end") << QByteArray("KESTROM 502") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("CR inside") << QByteArray("KESTROM\r502\n") << false;
        QTest::newRow("two CRs") << QByteArray("502\r\r\n") << false;
        QTest::newRow("LF inside") << QByteArray("502\nX\n") << false;
        QTest::newRow("control character") << QByteArray("50\x02" "2\r\n") << false;
        QTest::newRow("escape sequence") << QByteArray("\x1b[0m502\n") << false;
        QTest::newRow("DEL") << QByteArray("502\x7f\n") << false;
        QTest::newRow("8-bit byte") << QByteArray("502 \xb0\n") << false;
    }
    void replyLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, line);
        // fromLatin1 maps each byte to the character of the same value, so 0xb0 and 0x7f reach the
        // check unchanged.
        QCOMPARE(IsReplyLine(QString::fromLatin1(bytes)), line);
    }

    void reading_data()
    {
        // wordPos is the word that holds the mantissa: 2 after a command echo such as "PHOT", 1
        // for a bare fetch reply. The next word is the exponent, so "1234 E-1" gives 1234 × 10⁻¹ =
        // 123.4.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("wordPos");
        QTest::addColumn<float>("value");
        // Unit codes as these rows use them: 0 lux, 1 footcandle, 2 cd/m², 3 footlambert; with no
        // unit token the code is 0.
        QTest::addColumn<int>("unit");
        QTest::newRow("mantissa and exponent") << "PHOT 1234 E-1 LX\r\n" << 2 << 123.4f << 0;
        QTest::newRow("comma decimal") << "PHOT 12 ,5 LX\n" << 2 << 12.5f << 0;
        QTest::newRow("complete number then unit") << "PHOT 12.5 LX\n" << 2 << 0.0f << 0;
        // Overload, as "OVL" or 32767, reads as -1 and still sets the unit; an error word reads as
        // -999 and leaves the code alone, even when OVL follows.
        QTest::newRow("overload word") << "PHOT OVL CD/M2\n" << 2 << -1.0f << 9;
        QTest::newRow("32767 keeps unit") << "PHOT 32767 E0 FC\n" << 2 << -1.0f << 1;
        QTest::newRow("32767 as last word") << "PHOT  32767\n" << 2 << -1.0f << 0;
        QTest::newRow("ERR beats OVL") << "ERR OVL\n" << 2 << -999.0f << 9;
        QTest::newRow("ERROR counts") << "ERROR 5\n" << 2 << -999.0f << 9;
        QTest::newRow("CD and FL gives fL") << "X 5 E0 CD FL\n" << 2 << 5.0f << 3;
        QTest::newRow("no token gives lux") << "X 5 E0\n" << 2 << 5.0f << 0;
        QTest::newRow("CD/M2") << "X 25 E-1 CD/M2\n" << 2 << 2.5f << 2;
        // A negative, unreadable, exponent-less or out-of-range number reads as 0, not as an error
        // value.
        QTest::newRow("negative becomes 0") << "X -5 E0 LX\n" << 2 << 0.0f << 0;
        QTest::newRow("not a number") << "X abc def LX\n" << 2 << 0.0f << 0;
        QTest::newRow("exponent only") << "X E5 LX\n" << 2 << 0.0f << 0;
        QTest::newRow("beyond single precision") << "X 1 E39 LX\n" << 2 << 0.0f << 0;
        QTest::newRow("beyond double") << "X 1 E999 LX\n" << 2 << 0.0f << 0;
        QTest::newRow("fetch: first word") << "1234 E-1 LX\r\n" << 1 << 123.4f << 0;
        QTest::newRow("fetch grammar on measure reply") << "PHOT 1234 E-1 LX\r\n" << 1 << 0.0f << 0;
        // Unit tokens are matched in upper case only, so "cd" leaves lux.
        QTest::newRow("lower-case tokens are no tokens") << "X 5 E0 cd\n" << 2 << 5.0f << 0;
        QTest::newRow("empty") << "" << 2 << 0.0f << 0;
        QTest::newRow("huge word") << "X " + QString(10000, u'9') + " LX\n" << 2 << 0.0f << 0;
    }
    void reading()
    {
        QFETCH(QString, reply);
        QFETCH(int, wordPos);
        QFETCH(float, value);
        QFETCH(int, unit);
        // 9 is a code that no unit token produces, so the rows that expect 9 show that the parser
        // did not write the code.
        uint8_t code = 9; // untouched by ERR and OVL
        QCOMPARE(ParseReading(reply, wordPos, code), value);
        QCOMPARE(int(code), unit);
    }

    void status_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        // The second word is read as hexadecimal and cut to its low 8 bits: 0x41 = 65 and 0x1FF
        // becomes 0xFF = 255. A word that is not hex, a missing second word or nine digits all
        // give 0.
        QTest::newRow("bit 6") << "RMS 41\r\n" << 65;
        QTest::newRow("low 8 bits") << "RMS 1FF\n" << 255;
        QTest::newRow("zero") << "RMS 0\n" << 0;
        QTest::newRow("not hex") << "RMS XYZ\n" << 0;
        QTest::newRow("one word") << "41\n" << 0;
        QTest::newRow("too long") << "RMS 123456789\n" << 0;
    }
    void status()
    {
        QFETCH(QString, reply);
        QFETCH(int, status);
        QCOMPARE(int(ParseStatus(reply)), status);
    }

    void fill_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("wordPos");
        QTest::addColumn<bool>("has");
        // The word at wordPos is "a,b". The answer is false when both numbers are equal (0,0 or
        // 5,5) and true for 3,10. An unreadable number counts as 0, so "a,5" gives true and "a,b"
        // gives false; a word without a comma gives false.
        QTest::newRow("empty 0,0") << "FREE 0,0\n" << 2 << false;
        QTest::newRow("full 5,5") << "FREE 5,5\n" << 2 << false;
        QTest::newRow("readings 3,10") << "FREE 3,10\r\n" << 2 << true;
        QTest::newRow("bank: third word") << "FREE 3 3,10\r\n" << 3 << true;
        QTest::newRow("bank reply read at word 2") << "FREE 3 3,10\r\n" << 2 << false;
        QTest::newRow("two words read at word 3") << "FREE 3,10\n" << 3 << false;
        QTest::newRow("no comma") << "FREE -3\n" << 2 << false;
        QTest::newRow("unreadable numbers") << "FREE a,b\n" << 2 << false;
        QTest::newRow("unreadable first") << "FREE a,5\n" << 2 << true;
    }
    void fill()
    {
        QFETCH(QString, reply);
        QFETCH(int, wordPos);
        QFETCH(bool, has);
        QCOMPARE(ParseFill(reply, wordPos), has);
    }

    void dump_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QList<int>>("units");
        // Records are separated by ';' and each one is "index:mantissa E exponent unit". Here
        // "cd/m2" in lower case is recognised, unlike in a reading.
        QTest::newRow("two records")
            << "MEM:DAT 1:1234 E-1 LX;2:5 E0 cd/m2\r\n" << false << QList<float>{123.4f, 5.0f}
            << QList<int>{0, 2};
        // With bank set, the bank number after the prefix is skipped; 25 E1 gives 250.
        QTest::newRow("bank loses 10")
            << "MEM:DAT 3 1:25 E1 FC\n" << true << QList<float>{250.0f} << QList<int>{1};
        // Eight digits stand where "MEM:DAT " would be and the record still parses, so these rows
        // show no check on the prefix's content.
        QTest::newRow("one record, no ;") << "12345678" "1:7 E0 FL\n" << false << QList<float>{7.0f}
                                           << QList<int>{3};
        QTest::newRow("CD is not CD/M2") << "MEM:DAT 1:5 E0 CD\n" << false << QList<float>{5.0f}
                                          << QList<int>{0};
        // Empty records between semicolons are skipped, but a record with no colon, or with
        // nothing before its colon, still counts as a reading of 0 in lux.
        QTest::newRow("empty records skipped")
            << "MEM:DAT ;1:1 E0 LX;;2:2 E0 LX;\n" << false << QList<float>{1.0f, 2.0f}
            << QList<int>{0, 0};
        QTest::newRow("record without colon counts as 0")
            << "MEM:DAT 1:1 E0 LX;garbage;\n" << false << QList<float>{1.0f, 0.0f}
            << QList<int>{0, 0};
        QTest::newRow("leading colon") << "MEM:DAT :5 E0 FC\n" << false << QList<float>{0.0f}
                                        << QList<int>{0};
        QTest::newRow("unknown unit") << "MEM:DAT 1:5 E0 XX\n" << false << QList<float>{5.0f}
                                       << QList<int>{0};
        // An exponent beyond float range gives 0, as in readings.
        QTest::newRow("huge exponent") << "MEM:DAT 1:5 E99999 LX\n" << false << QList<float>{0.0f}
                                        << QList<int>{0};
        QTest::newRow("empty dump") << "MEM:DAT \r\n" << false << QList<float>{} << QList<int>{};
        QTest::newRow("short reply") << "MEM\n" << true << QList<float>{} << QList<int>{};
    }
    void dump()
    {
        QFETCH(QString, reply);
        QFETCH(bool, bank);
        QFETCH(QList<float>, values);
        QFETCH(QList<int>, units);
        tStoredReadings records;
        // The return value is the number of records stored, and it must match the expected list
        // length before each record is compared.
        QCOMPARE(ParseDump(reply, bank, records), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(records[i].Value, values[i]);
            QCOMPARE(int(records[i].Unit), units[i]);
        }
    }

    void dumpOfMoreThan101RecordsIsCut()
    {
        QString reply = QStringLiteral("MEM:DAT ");
        // The reply holds 150 records whose value equals their index, so a cut is visible by
        // value.
        for (int i = 1; i <= 150; ++i) reply += QStringLiteral("%1:%1 E0 LX;").arg(i);
        reply += u'\n';
        tStoredReadings records;
        // The count stops at StoredReadingCapacity, and index 100 holds 101, so the 101st record
        // is still kept.
        QCOMPARE(ParseDump(reply, false, records), StoredReadingCapacity);
        QCOMPARE(records[100].Value, 101.0f);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReplies)
#include "test_replies.moc"
