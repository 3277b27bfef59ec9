/*
 * Reads an .xlsx workbook back so tests can check it. UnzipAll walks the zip's central directory
 * and returns each stored or deflated member by name. ReadXlsx then reads the shared strings, the
 * cell formats and the relationship targets, and maps each sheet of workbook.xml to its file to
 * fill cells keyed by references such as "B3". A failure stops the read with a message in Error
 * and keeps only the sheets read before it. ReadXlsxFile puts opening the file in front of this.
 */
#include "xlsxread.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <zlib.h>

namespace {

// Reads little-endian zip fields. The caller keeps at plus the field's width inside b, as the
// bounds checks in UnzipAll do.
uint32_t U32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}
uint16_t U16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

// Inflates raw deflate data (negative window bits, so no zlib header is expected) into exactly
// plainSize bytes. It succeeds only when the stream ends and fills out completely, so data longer
// or shorter than the directory's size fails.
bool Inflate(const char* data, qsizetype size, qsizetype plainSize, QByteArray& out)
{
    out.resize(plainSize);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(plainSize);
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == uLong(plainSize);
    inflateEnd(&stream);
    return whole;
}

// Built-in number formats the writer may use.
QString BuiltinFormat(int id)
{
    // Ids not listed come back as "builtin N", which still names the id.
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 14:
        return QStringLiteral("m/d/yyyy");
    case 22:
        return QStringLiteral("m/d/yyyy h:mm");
    default:
        return QStringLiteral("builtin %1").arg(id);
    }
}

// A format shows a date or time when it has y, m, d, h or s outside quotes and brackets.
bool IsDateFormat(const QString& code)
{
    // A backslash escapes the next character, and quoted text and [..] parts are skipped. So
    // "yyyy-mm-dd" is a date, while "[Red]0.00" is not even though it holds a d.
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']')
            --bracket;
        else if (!quoted && bracket == 0 && QStringLiteral("ymdhsYMDHS").contains(c))
            return true;
    }
    return false;
}

QString Attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

} // namespace

QString CellReference(int row, int col)
{
    // Columns counted from 1 become letters in bijective base 26. Column 28 gives n=28 → 'B', then
    // n=1 → 'A', so row 3 gives "AB3". Column 26 gives "Z", and column 0 gives no letters.
    QString letters;
    for (int n = col; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row);
}

tXlsxCell tXlsxReadSheet::Cell(int row, int col) const
{
    return Cell(CellReference(row, col));
}

QStringList tXlsxRead::Names() const
{
    QStringList names;
    for (const tXlsxReadSheet& sheet : Sheets)
        names << sheet.Name;
    return names;
}

const tXlsxReadSheet* tXlsxRead::Sheet(const QString& name) const
{
    for (const tXlsxReadSheet& sheet : Sheets)
        if (sheet.Name == name) return &sheet;
    return nullptr;
}

QHash<QString, QByteArray> UnzipAll(const QByteArray& zip, QString& error)
{
    QHash<QString, QByteArray> files;
    // The end of the central directory: its signature within the last 64 KiB + 22 bytes.
    qsizetype end = -1;
    // The scan runs backwards from the last place a 22-byte record fits, so the first signature
    // found from the end wins.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 65557; --at)
        if (U32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0) {
        error = QStringLiteral("no zip directory");
        return files;
    }
    // The end record gives the entry count and the directory's offset, and at then steps through
    // the directory one entry at a time.
    const int entries = U16(zip, end + 10);
    qsizetype at = U32(zip, end + 16);
    for (int i = 0; i < entries; ++i) {
        // A bad entry stops the read, and the members inserted so far are returned along with the
        // error.
        if (at + 46 > zip.size() || U32(zip, at) != 0x02014b50) {
            error = QStringLiteral("bad directory entry %1").arg(i);
            return files;
        }
        const int method = U16(zip, at + 10);
        const qsizetype packed = U32(zip, at + 20);
        const qsizetype plain = U32(zip, at + 24);
        const int nameLength = U16(zip, at + 28);
        const int extra = U16(zip, at + 30);
        const int comment = U16(zip, at + 32);
        const qsizetype local = U32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // Skips the variable name, extra and comment fields to reach the next entry.
        at += 46 + nameLength + extra + comment;
        if (local + 30 > zip.size() || U32(zip, local) != 0x04034b50) {
            error = QStringLiteral("bad local header of %1").arg(name);
            return files;
        }
        // The data starts after the local header's own name and extra fields, whose lengths are
        // read from the local header because they need not match the directory's.
        const qsizetype data = local + 30 + U16(zip, local + 26) + U16(zip, local + 28);
        if (data + packed > zip.size()) {
            error = QStringLiteral("%1 cut short").arg(name);
            return files;
        }
        QByteArray bytes;
        // Method 0 is stored and copied as is, and 8 is deflate. Any other method is reported as
        // one that cannot be inflated.
        if (method == 0) {
            bytes = zip.mid(data, packed);
        } else if (method != 8 || !Inflate(zip.constData() + data, packed, plain, bytes)) {
            error = QStringLiteral("cannot inflate %1").arg(name);
            return files;
        }
        // A name that appears twice keeps the later member's bytes.
        files.insert(name, bytes);
    }
    return files;
}

tXlsxRead ReadXlsx(const QByteArray& bytes)
{
    tXlsxRead book;
    const QHash<QString, QByteArray> files = UnzipAll(bytes, book.Error);
    if (!book.Ok()) return book;
    for (const char* needed : {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml"})
        if (!files.contains(QLatin1String(needed))) {
            book.Error = QStringLiteral("no %1").arg(QLatin1String(needed));
            return book;
        }

    // Shared strings: each <si> the text of its <t> elements.
    QStringList shared;
    {
        // sharedStrings.xml is not required. Without it the reader finds no <si>, so shared stays
        // empty.
        QXmlStreamReader xml(files.value(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            // Each <t> adds to the last <si>, so a string split into runs joins back into one.
            // Later, shared.value gives an empty string for an index out of range.
            if (xml.isStartElement() && xml.name() == u"si")
                shared << QString();
            else if (xml.isStartElement() && xml.name() == u"t" && !shared.isEmpty())
                shared.last() += xml.readElementText();
        }
    }

    // Styles: per cell format its number format and whether its font is bold.
    struct tXf {
        QString Code;
        bool Bold = false;
    };
    QList<tXf> xfs;
    {
        QHash<int, QString> codes;
        QList<bool> boldFonts;
        QXmlStreamReader xml(files.value(QStringLiteral("xl/styles.xml")));
        QString section;
        // section remembers the last list entered, so <font> and <b> count only under <fonts> and
        // <xf> only under <cellXfs>. That keeps xfs in cellXfs order, which is the order a cell's
        // s attribute indexes.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            const auto name = xml.name();
            if (name == u"numFmts" || name == u"fonts" || name == u"cellXfs" ||
                name == u"cellStyleXfs")
                section = name.toString();
            else if (name == u"numFmt")
                codes.insert(Attribute(xml, "numFmtId").toInt(), Attribute(xml, "formatCode"));
            else if (name == u"font" && section == u"fonts")
                boldFonts << false;
            else if (name == u"b" && section == u"fonts" && !boldFonts.isEmpty())
                boldFonts.last() = true;
            else if (name == u"xf" && section == u"cellXfs") {
                const int id = Attribute(xml, "numFmtId").toInt();
                // A numFmt defined in the file wins over the built-in code for its id, and a
                // fontId with no font read counts as not bold.
                xfs << tXf{codes.value(id, BuiltinFormat(id)),
                           boldFonts.value(Attribute(xml, "fontId").toInt())};
            }
        }
    }

    // The sheets' names and files.
    QHash<QString, QString> targets; // relation id -> "xl/worksheets/sheet1.xml"
    {
        QXmlStreamReader xml(files.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                QString target = Attribute(xml, "Target");
                // Targets become paths inside the zip: "/xl/worksheets/sheet1.xml" loses its
                // slash, and "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
                target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(Attribute(xml, "Id"), target);
            }
        }
    }
    QXmlStreamReader workbook(files.value(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        workbook.readNext();
        // Each <sheet> becomes one tXlsxReadSheet, in workbook order, found through its r:id.
        if (!workbook.isStartElement() || workbook.name() != u"sheet") continue;
        tXlsxReadSheet sheet;
        sheet.Name = Attribute(workbook, "name");
        const QString path =
            targets.value(workbook.attributes().value(QLatin1String("r:id")).toString());
        // An unknown r:id gives an empty path and ends up here as well.
        if (!files.contains(path)) {
            book.Error = QStringLiteral("no file for sheet %1").arg(sheet.Name);
            return book;
        }
        QXmlStreamReader xml(files.value(path));
        QString reference, type;
        tXf xf{QStringLiteral("General"), false};
        tXlsxCell cell;
        bool frozenOther = false;
        static const QRegularExpression rowOf(QStringLiteral("[0-9]+$"));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto name = xml.name();
                if (name == u"pane") {
                    const bool frozen = Attribute(xml, "state") == u"frozen";
                    // HeaderFrozen needs a frozen pane split under row 1. It is cleared at the end
                    // when the pane also has an xSplit, so ySplit 1 with xSplit 2 gives false.
                    sheet.HeaderFrozen = frozen && Attribute(xml, "ySplit") == u"1";
                    frozenOther = !Attribute(xml, "xSplit").isEmpty();
                } else if (name == u"c") {
                    reference = Attribute(xml, "r");
                    type = Attribute(xml, "t");
                    const QString style = Attribute(xml, "s");
                    // A cell without s takes General, and s indexes the cellXfs list read above.
                    // Each <c> starts a fresh cell, so nothing carries over from the one before.
                    xf = style.isEmpty() ? tXf{QStringLiteral("General"), false}
                                         : xfs.value(style.toInt());
                    cell = tXlsxCell();
                    cell.FormatCode = xf.Code;
                    cell.Bold = xf.Bold;
                    cell.Date = IsDateFormat(xf.Code);
                } else if (name == u"v") {
                    const QString v = xml.readElementText();
                    // For type s, v is an index into shared. For str it is the text itself, and
                    // any other type is read as a number.
                    if (type == u"s") {
                        cell.Type = tXlsxCell::tType::String;
                        cell.Text = shared.value(v.toInt());
                    } else if (type == u"str" || type == u"inlineStr") {
                        cell.Type = tXlsxCell::tType::String;
                        cell.Text = v;
                    } else {
                        cell.Type = tXlsxCell::tType::Number;
                        cell.Number = v.toDouble();
                    }
                } else if (name == u"t" && type == u"inlineStr") {
                    cell.Type = tXlsxCell::tType::String;
                    cell.Text += xml.readElementText();
                }
            } else if (xml.isEndElement() && xml.name() == u"c") {
                // A cell is stored when its element closes, so the <v> and <t> inside it are
                // already in. The trailing digits of its reference give its row ("AB12" gives 12),
                // and LastRow keeps the largest.
                sheet.Cells.insert(reference, cell);
                const int row = rowOf.match(reference).captured().toInt();
                sheet.LastRow = std::max(sheet.LastRow, row);
            }
        }
        // A malformed sheet ends the read with its path and the parser's message, and the sheets
        // read before it stay in Sheets.
        if (xml.hasError()) {
            book.Error = QStringLiteral("%1: %2").arg(path, xml.errorString());
            return book;
        }
        sheet.HeaderFrozen = sheet.HeaderFrozen && !frozenOther;
        book.Sheets << sheet;
    }
    return book;
}

tXlsxRead ReadXlsxFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a book with only Error set.
    if (!file.open(QIODevice::ReadOnly)) {
        tXlsxRead book;
        book.Error = QStringLiteral("cannot open %1").arg(path);
        return book;
    }
    return ReadXlsx(file.readAll());
}
