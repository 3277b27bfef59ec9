// The language file store: reading rules, lookups, changes and the written form.
#include "common/biginifile.h"
#include "common/filesave.h"

#include "filebytes.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>
#include <unistd.h>

namespace {

// The store as "[section]" and "key=value" lines, in the store's order.
QStringList Dump(const TBigInifile& store)
{
    QStringList lines;
    // Sections are walked by index from 0 to SectionCount(), and each key is paired with the value
    // at the same index, so a compared Dump checks both the order the store keeps and the spelling
    // it kept for every key.
    for (int s = 0; s < store.SectionCount(); ++s) {
        const tsection* sec = store.Sections(s);
        // The brackets are added here, so an expected "[S]" in a row means a section whose stored
        // name is S, and "[ S ]" a name with its blanks.
        lines << u'[' + sec->Name() + u']';
        for (int k = 0; k < sec->Count(); ++k)
            lines << sec->Keys(k) + u'=' + sec->Values(k);
    }
    return lines;
}

} // namespace

// Qt runs these private slots in order on one object, so all of them share the temporary
// directory; each data row counts as its own run for cleanup().
class TestBigIniFile : public QObject {
    Q_OBJECT
private:
    // Created with the test object and removed together with its contents when that object is
    // destroyed, so files left under other names do not outlive the run.
    QTemporaryDir Dir;
    // cleanup() removes only the default name; the folder test removes its own folder, and
    // copy.LMG stays until the directory goes.
    QString File(const QString& name = QStringLiteral("QRXLANG.LCG")) const
    {
        return Dir.filePath(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // Every path counts as passing the local-disk check while these tests run;
        // cleanupTestCase() hands back an empty value to drop the replacement.
        SetLocalDiskCheckForTesting([](const QString&) { return true; });
    }
    void cleanupTestCase() { SetLocalDiskCheckForTesting({}); }
    // Runs after every data row, so no row finds the previous row's file; reading() writes the
    // default file each time, and several tests expect it to be absent at the start.
    void cleanup() { QFile::remove(File()); }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("store");
        // The cut is 255 characters per line: "k=" leaves 253 for the value, and "[" leaves 254
        // for a header name whose closing bracket falls beyond the cut.
        const QString v253(253, u'v'), x253(253, u'x'), n254(254, u'n');

        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("lines before the first header are skipped")
            << QByteArray("a=1\r\n[S]\r\nb=2") << QStringList{"[S]", "b=2"};
        QTest::newRow("CR LF, LF and CR end lines")
            << QByteArray("[S]\r\na=1\nb=2\rc=3\r\n") << QStringList{"[S]", "a=1", "b=2", "c=3"};
        QTest::newRow("empty lines")
            << QByteArray("\r\n\n[S]\r\r\n\n\na=1\n\r") << QStringList{"[S]", "a=1"};
        QTest::newRow("nothing is trimmed around =")
            << QByteArray("[S]\nkey = value \n") << QStringList{"[S]", "key = value "};
        QTest::newRow("the first = splits")
            << QByteArray("[S]\na=b=c") << QStringList{"[S]", "a=b=c"};
        QTest::newRow("empty key and empty value")
            << QByteArray("[S]\n=v\nk=") << QStringList{"[S]", "=v", "k="};
        QTest::newRow("comments and stray text are dropped")
            << QByteArray("; top\n[S]\n; comment\nk=v\nstray text\n// x\n")
            << QStringList{"[S]", "k=v"};
        // Keys match without regard to case: RELMSG overwrites relmsg's value but keeps the
        // spelling read first, and the sort puts relmsg before x.
        QTest::newRow("a repeated key keeps its first spelling and its last value")
            << QByteArray("[S]\nrelmsg=a\nx=1\nRELMSG=b\n")
            << QStringList{"[S]", "relmsg=b", "x=1"};
        // The bytes are read as Windows-1252 (C4 is Ä, E4 is ä), and the case-blind match works
        // beyond ASCII: the second line overwrites the first.
        QTest::newRow("non-ASCII keys differ only in case")
            << QByteArray("[S]\n\xC4rger=1\n\xE4RGER=2\n") << QStringList{"[S]", "Ärger=2"};
        // Unlike a key, a repeated section takes the later spelling and drops a=1 of the earlier
        // copy; Other sorts before TFORM1.
        QTest::newRow("a repeated section replaces the earlier one")
            << QByteArray("[TForm1]\na=1\n[Other]\nz=9\n[TFORM1]\nb=2\n")
            << QStringList{"[Other]", "z=9", "[TFORM1]", "b=2"};
        // None of these lines starts a new section, so b=2 still lands in S.
        QTest::newRow("a line of brackets only is nothing")
            << QByteArray("[S]\na=1\n[]\n[[]]\n]\nb=2\n") << QStringList{"[S]", "a=1", "b=2"};
        // A line that starts with brackets is a header even when it holds =, so "=x" is a section
        // name here and k=v belongs to it.
        QTest::newRow("brackets then = make a header")
            << QByteArray("[]=x\nk=v") << QStringList{"[=x]", "k=v"};
        QTest::newRow("no closing bracket needed")
            << QByteArray("[S\nk=v") << QStringList{"[S]", "k=v"};
        QTest::newRow("text after the closing bracket is ignored")
            << QByteArray("[S] ; note [x]\nk=v") << QStringList{"[S]", "k=v"};
        QTest::newRow("blanks belong to the name")
            << QByteArray("[ S ]\nk=v") << QStringList{"[ S ]", "k=v"};
        QTest::newRow("leading brackets") << QByteArray("[[S]]\nk=v") << QStringList{"[S]", "k=v"};
        QTest::newRow("a section without entries")
            << QByteArray("[S]\n[T]\nk=v") << QStringList{"[S]", "[T]", "k=v"};
        // "k=" plus 298 v's is 300 characters; only the first 255 are kept, and the rest is
        // dropped rather than read as the next line, so z=1 follows.
        QTest::newRow("a line of 300 characters is read as 255")
            << QByteArray("[S]\nk=" + QByteArray(298, 'v') + "\nz=1")
            << QStringList{"[S]", "k=" + v253, "z=1"};
        // The first 255 characters are all k, so what is kept has no = and is dropped as stray
        // text.
        QTest::newRow("= beyond the cut makes no entry")
            << QByteArray("[S]\n" + QByteArray(260, 'k') + "=v\nz=1") << QStringList{"[S]", "z=1"};
        QTest::newRow("a line of 100,000 characters")
            << QByteArray("[S]\nk=" + QByteArray(100000, 'x') + "\r\nz=1")
            << QStringList{"[S]", "k=" + x253, "z=1"};
        QTest::newRow("a long header") << QByteArray("[" + QByteArray(300, 'n') + "]\nk=v")
                                       << QStringList{"[" + n254 + "]", "k=v"};
        // The length 19 takes in every byte through "d=4", so the lines after the NUL are in the
        // data and are still not read.
        QTest::newRow("NUL ends the text")
            << QByteArray("[S]\na=1\nb=2\0c=3\nd=4", 19) << QStringList{"[S]", "a=1", "b=2"};
        QTest::newRow("NUL first") << QByteArray("\0[S]\na=1", 8) << QStringList();
        // Each byte becomes its Windows-1252 character: DF is ß, 80 is €, 9F is Ÿ, and 81, which
        // has no character there, becomes U+0081.
        QTest::newRow("Windows-1252") << QByteArray("[Me\xDFwert]\nk=\x80 \x81 \x9F \xE4")
                                      << QStringList{"[Meßwert]", QStringLiteral("k=€ \u0081 Ÿ ä")};
        // The first line falls before any header, the text after "]" on the header line is
        // ignored, and the last line neither starts with "[" nor holds "=".
        QTest::newRow("binary junk")
            << QByteArray("\xFF\xFE\x01=\x02\r\n[\x7F\x03]\x1B\n\x05=\x06\n\x1B[\x80\x81")
            << QStringList{"[\x7F\x03]", "\x05=\x06"};
    }
    // The same bytes go into a store once through LoadFromBytes and once from a file, and both
    // results are checked against the row.
    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, store);
        // An empty path: this store holds only what LoadFromBytes puts into it.
        TBigInifile fromBytes(QString{});
        fromBytes.LoadFromBytes(file);
        QCOMPARE(Dump(fromBytes), store);
        // From the file the same, unless it is one the store would not read as it stands.
        WriteAll(File(), file);
        const TBigInifile ini(File());
        // The fault is whatever TextFaultOf reports for the bytes, and any fault leaves the store
        // read from the file empty.
        QCOMPARE(ini.Fault(), TextFaultOf(file));
        QCOMPARE(Dump(ini), ini.Fault() == tTextFault::None ? store : QStringList());
    }

    // Sections and keys are ordered without regard to case: A, b, c and a, B, C; a written key
    // takes its sorted place, b0 after B and Y before z.
    void sectionsAndKeysAreSortedWithoutRegardToCase()
    {
        TBigInifile ini(QString{});
        ini.LoadFromBytes("[b]\nB=1\na=2\nC=3\n[A]\nz=1\n[c]\n");
        // The section c has no entries and is still kept and listed.
        QCOMPARE(Dump(ini), (QStringList{"[A]", "z=1", "[b]", "a=2", "B=1", "C=3", "[c]"}));
        ini.WriteString("B", "b0", "x");
        ini.WriteString("a", "Y", "y");
        QCOMPARE(Dump(ini),
                 (QStringList{"[A]", "Y=y", "z=1", "[b]", "a=2", "B=1", "b0=x", "C=3", "[c]"}));
    }

    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        QTest::newRow("present") << "TForm1"
                                 << "ConfigBtn"
                                 << "AutoConfig";
        QTest::newRow("section and key in other case") << "tform1"
                                                       << "CONFIGBTN"
                                                       << "AutoConfig";
        QTest::newRow("present but empty") << "TForm1"
                                           << "Empty"
                                           << "";
        QTest::newRow("missing key") << "TForm1"
                                     << "Nothing"
                                     << "<default>";
        QTest::newRow("missing section") << "general"
                                         << "ConfigBtn"
                                         << "<default>";
        // The file line "Blank =b" stores the key "Blank " with its blank, so a lookup without the
        // blank misses.
        QTest::newRow("a trailing blank is part of the key") << "TForm1"
                                                             << "Blank"
                                                             << "<default>";
        QTest::newRow("the key with its blank") << "TForm1"
                                                << "Blank "
                                                << "b";
        // Matches the key read from the byte E4 as "ärger", in the other case.
        QTest::newRow("non-ASCII key in other case") << "TForm1"
                                                     << "ÄRGER"
                                                     << "ä";
        // The key written below is cut to 255 L's, and the 300-L lookup is cut the same way, so
        // the two meet.
        QTest::newRow("long key is cut like the stored one")
            << "TForm1" << QString(300, u'L') << "long";
        QTest::newRow("empty section") << ""
                                       << "ConfigBtn"
                                       << "<default>";
    }
    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, result);
        TBigInifile ini(QString{});
        ini.LoadFromBytes("[TForm1]\nConfigBtn=AutoConfig\nEmpty=\nBlank =b\n\xE4rger=\xE4\n");
        // 255 L's plus "xyz" is stored as 255 L's alone.
        ini.WriteString("TForm1", QString(255, u'L') + "xyz", "long");
        QCOMPARE(ini.ReadString(section, key, "<default>"), result);
    }

    void writeStringSetsAndKeepsTheFirstSpelling()
    {
        TBigInifile ini(QString{});
        ini.WriteString("TForm1", "InfoBtn", "Info");
        // Overwrites the value of the key written just before, and both names keep their first
        // spelling.
        ini.WriteString("tform1", "INFOBTN", "Start");
        QCOMPARE(Dump(ini), (QStringList{"[TForm1]", "InfoBtn=Start"}));
        ini.WriteString("TForm1", "InfoBtn", "");
        // A key set to an empty value is present, so the empty value comes back rather than the
        // default.
        QCOMPARE(ini.ReadString("TForm1", "InfoBtn", "<default>"), QString());
    }

    void textsAreCutTo255Characters()
    {
        TBigInifile ini(File());
        // Section name, key and value are each 300 characters, and each is kept as its first 255.
        ini.WriteString(QString(300, u's'), QString(300, u'k'), QString(300, u'a'));
        const tsection* s = ini.Sections(0);
        QVERIFY(s);
        QCOMPARE(s->Name(), QString(255, u's'));
        QCOMPARE(s->Keys(0), QString(255, u'k'));
        QCOMPARE(s->Values(0), QString(255, u'a'));
    }

    void aLongValueIsSavedWithItsFirst255Characters()
    {
        TBigInifile ini(File());
        ini.WriteString("S", "k", QString(300, u'a'));
        QVERIFY(ini.UpdateFile());
        // The written line is "k=" plus all 255 kept characters and CR LF, 259 bytes in all.
        QCOMPARE(ReadAll(File()), "[S]\r\nk=" + QByteArray(255, 'a') + "\r\n");
    }

    void emptyKeyRemovesTheSection_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty value") << QString();
        QTest::newRow("some value") << QStringLiteral("x");
    }
    void emptyKeyRemovesTheSection()
    {
        QFETCH(QString, value);
        TBigInifile ini(QString{});
        ini.LoadFromBytes("[TForm1]\na=1\nb=2\n[general]\nc=3\n");
        // An empty key removes the named section whatever the value; the name matches without
        // regard to case.
        ini.WriteString("tform1", QString(), value);
        QCOMPARE(Dump(ini), (QStringList{"[general]", "c=3"}));
    }

    void allThreeEmptySavesTheFile()
    {
        TBigInifile ini(File());
        ini.WriteString("S", "k", "v");
        // WriteString on its own does not write the file.
        QVERIFY(!QFile::exists(File()));
        // Three empty arguments write the whole store to its own path.
        ini.WriteString({}, {}, {});
        QCOMPARE(ReadAll(File()), QByteArray("[S]\r\nk=v\r\n"));
    }

    void eraseSection()
    {
        TBigInifile ini(QString{});
        ini.LoadFromBytes("[A]\na=1\n[B]\nb=2\n");
        // Erasing a section that is not there changes nothing; "b" removes "B" because names match
        // without regard to case.
        ini.EraseSection("missing");
        ini.EraseSection("b");
        QCOMPARE(Dump(ini), (QStringList{"[A]", "a=1"}));
    }

    void savingSortsDropsCommentsAndEndsLinesWithCrLf()
    {
        WriteAll(File(),
                 "; translated by hand\n[TForm1]\nInfoBtn=Info\nConfigBtnHint=Werkseinstellungen "
                 "setzen\n\n[general]\r\nrelmsg=Me\xDF"
                 "werte verwerfen ?\r\nConfigBtn=x\n"
                 "[TForm1]\nInfoBtn=Info\nConfigBtnHint=Werkseinstellungen setzen\n"
                 "ConfigBtn=AutoConfig");
        // The second [TForm1] replaces the first, the comment is dropped, sections and keys are
        // sorted without regard to case, and the mixed LF and CR LF line ends all come out as CR
        // LF.
        TBigInifile ini(File());
        QVERIFY(ini.UpdateFile());
        QCOMPARE(ReadAll(File()), QByteArray("[general]\r\nConfigBtn=x\r\n"
                                             "relmsg=Me\xDF"
                                             "werte verwerfen ?\r\n"
                                             "[TForm1]\r\nConfigBtn=AutoConfig\r\n"
                                             "ConfigBtnHint=Werkseinstellungen setzen\r\n"
                                             "InfoBtn=Info\r\n"));
    }

    void savingEncodesWindows1252()
    {
        TBigInifile ini(File());
        ini.WriteString("general", "endmsg", "Bitte zunächst Messung beenden");
        ini.WriteString("general", "euro", "5 € Ω");
        ini.WriteString("general", "nul", QStringLiteral("a") + QChar(0) + u'b');
        QVERIFY(ini.UpdateFile());
        // ä becomes the single byte E4 and € becomes 80; Ω has no Windows-1252 byte and becomes
        // "?", and so does the NUL character.
        QCOMPARE(ReadAll(File()), QByteArray("[general]\r\nendmsg=Bitte zun\xE4"
                                             "chst Messung "
                                             "beenden\r\neuro=5 \x80 ?\r\nnul=a?b\r\n"));
    }

    void everyByteOfAValueSurvives()
    {
        QByteArray value;
        // Bytes 1 to 255 without CR and LF: 253 bytes, so "k=" and the value make exactly the 255
        // characters a line keeps.
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n') value.append(char(b));
        const QByteArray file = "[S]\r\nk=" + value + "\r\n";
        WriteAll(File(), file);
        TBigInifile ini(File());
        // Nothing is cut, and each byte stays one character.
        QCOMPARE(ini.ReadString("S", "k", {}).size(), 253);
        QVERIFY(ini.UpdateFile());
        // Written back byte for byte, including 81 and the other bytes without a Windows-1252
        // character.
        QCOMPARE(ReadAll(File()), file);
    }

    void aValueWithALineBreakSpreadsOverTwoLines()
    {
        TBigInifile ini(File());
        ini.WriteString("S", "a", "first\r\ny=2");
        ini.WriteString("S", "b", "one\ntwo");
        QVERIFY(ini.UpdateFile());
        // Line breaks inside a value are written as they are.
        QCOMPARE(ReadAll(File()), QByteArray("[S]\r\na=first\r\ny=2\r\nb=one\ntwo\r\n"));
        // Reread, "y=2" becomes a key of its own, sorted after b, and "two" has no =, so it is
        // dropped.
        QCOMPARE(Dump(TBigInifile(File())), (QStringList{"[S]", "a=first", "b=one", "y=2"}));
    }

    void aMissingFileGivesAnEmptyStoreAndIsNotCreated()
    {
        const TBigInifile ini(File());
        QCOMPARE(ini.SectionCount(), 0);
        QCOMPARE(ini.ReadString("S", "k", "default"), QString("default"));
        QVERIFY(!QFile::exists(File()));
        // An index outside the range, negative included, gives nullptr.
        QCOMPARE(ini.Sections(0), nullptr);
        QCOMPARE(ini.Sections(-1), nullptr);
    }

    void aFileThatCannotBeReadIsNotOverwritten()
    {
        // A folder where the file should be: it exists but cannot be read as a file.
        QVERIFY(QDir(Dir.path()).mkdir("QRXLANG.LMG"));
        TBigInifile ini(File("QRXLANG.LMG"));
        QCOMPARE(ini.SectionCount(), 0);
        ini.WriteString("general", "k", "v");
        // The folder can't be replaced by a file: the update fails, and the folder is left as it
        // was.
        QVERIFY(!ini.UpdateFile());
        QVERIFY(QFileInfo(File("QRXLANG.LMG")).isDir());
        // Elsewhere the store may still be saved.
        QVERIFY(ini.SaveToFile(File("copy.LMG")));
        QCOMPARE(ReadAll(File("copy.LMG")), QByteArray("[general]\r\nk=v\r\n"));
        // Removing the folder frees the name again.
        QVERIFY(QDir(Dir.path()).rmdir("QRXLANG.LMG"));
    }

    void anUnreadableFileReadsAsEmptyAndIsKept()
    {
        // As the superuser the file could be read despite its permissions, and the check would
        // mean nothing.
        if (geteuid() == 0) QSKIP("the superuser reads every file");
        WriteAll(File(), "[S]\nk=v\n");
        // Write permission only, so the store can't read the file.
        QVERIFY(QFile::setPermissions(File(), QFileDevice::WriteOwner));
        TBigInifile ini(File());
        QCOMPARE(ini.SectionCount(), 0);
        ini.WriteString("T", "x", "y");
        // A file that could not be read is not replaced by the store's contents.
        QVERIFY(!ini.UpdateFile());
        // Read permission is restored so that ReadAll can check what is in the file.
        QVERIFY(QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(ReadAll(File()), QByteArray("[S]\nk=v\n"));
    }

    void aHugeFileIsReadByItsEntries()
    {
        // 2 MB in one line between two entries, and another long run at the end.
        QByteArray file("[S]\na=1\nbig=");
        // 2 << 20 is 2 MiB of x; only "big=" and 251 x's, 255 characters in all, are kept.
        file.append(QByteArray(2 << 20, 'x'));
        file.append("\nz=2\n");
        // A trailing run of 1 MiB "[" with no line end makes no section; with it the file is over
        // 3 MiB and is still read.
        file.append(QByteArray(1 << 20, '['));
        WriteAll(File(), file);
        const TBigInifile ini(File());
        QCOMPARE(Dump(ini), (QStringList{"[S]", "a=1", "big=" + QString(251, u'x'), "z=2"}));
    }

    void anOversizedFileIsNeitherReadNorRewritten_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << kMaxLanguageFileSize << true;
        QTest::newRow("one byte over") << kMaxLanguageFileSize + 1 << false;
        // 50 << 20 is 52,428,800 bytes.
        QTest::newRow("50 MB") << qint64(50 << 20) << false;
    }

    void anOversizedFileIsNeitherReadNorRewritten()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        // An entry, then a comment line up to the size; the filling is sparse where the file
        // is too big to be read anyway.
        const QByteArray head("[S]\r\nk=v\r\n;");
        if (read) {
            // Filled with c up to the exact size, so the whole file is one that can be read.
            WriteAll(File(), head + QByteArray(size - head.size(), 'c'));
        } else {
            WriteAll(File(), head);
            QFile file(File());
            QVERIFY(file.resize(size));
        }
        // Taken before the store is made, so the later checks show that nothing touched the file.
        const QDateTime stamp = QFileInfo(File()).lastModified();

        TBigInifile ini(File());
        QCOMPARE(ini.ReadString("S", "k", "default"), QString(read ? "v" : "default"));
        ini.WriteString("S", "new", "entry");
        // Saving fails exactly where reading was refused; a file that was read is written.
        QCOMPARE(ini.UpdateFile(), read);
        if (read) return;
        // Only section S, made by WriteString, with nothing of the file in it.
        QCOMPARE(ini.SectionCount(), 1); // what was set since, and nothing of the file
        QCOMPARE(QFileInfo(File()).size(), size);
        QCOMPARE(QFileInfo(File()).lastModified(), stamp);
        // No other file under this name, hidden ones included, is left behind either.
        QCOMPARE(QDir(Dir.path()).entryList({"QRXLANG.LCG*"}, QDir::Files | QDir::Hidden),
                 QStringList{"QRXLANG.LCG"});
    }

    // A line end where the file is cut into the pieces it is read in (64 KiB): a CR LF pair
    // split there is one line end; a CR alone there makes the file one that is left alone.
    void readingIsTheSameFromBytesAndFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("read");
        QTest::newRow("CR LF across two pieces") << QByteArray("\r\n") << true;
        QTest::newRow("a lone CR ending a piece") << QByteArray("\r") << false;
    }
    void readingIsTheSameFromBytesAndFromTheFile()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, read);
        constexpr int kPiece = 1 << 16;
        QByteArray file;
        int lines = 0;
        // A comment padded until a line's CR is the last byte of the first piece.
        for (int pad = 0; file.size() <= kPiece || file[kPiece - 1] != '\r'; ++pad) {
            file = "[S]\r\n;" + QByteArray(pad, 'p') + "\r\n";
            lines = 0;
            // Entries are added until the file is past 200,000 bytes, more than three pieces.
            while (file.size() < 200000)
                file.append("key" + QByteArray::number(lines++) + "=v" + lineEnd);
        }
        // The line end starts at the last byte of the first piece: for CR LF, the LF opens the
        // second piece.
        QCOMPARE(file.mid(kPiece - 1, lineEnd.size()), lineEnd);
        WriteAll(File(), file);
        TBigInifile fromFile(File()), fromBytes(QString{});
        fromBytes.LoadFromBytes(file);
        // From bytes, a lone CR still ends a line, so every key is an entry.
        QCOMPARE(fromBytes.Sections(0)->Count(), lines);
        // Read from the file, the lone CR at a piece's end gives the LoneCr fault, and the store
        // stays empty.
        QCOMPARE(fromFile.Fault(), read ? tTextFault::None : tTextFault::LoneCr);
        QCOMPARE(Dump(fromFile), read ? Dump(fromBytes) : QStringList());
    }

    void destroyingDoesNotSave()
    {
        {
            // The change is never saved: the store goes at the end of this block without
            // UpdateFile.
            TBigInifile ini(File());
            ini.WriteString("S", "k", "v");
        }
        QVERIFY(!QFile::exists(File()));
    }
};

// Runs the tests without a graphical application.
QTEST_GUILESS_MAIN(TestBigIniFile)
#include "test_biginifile.moc"
