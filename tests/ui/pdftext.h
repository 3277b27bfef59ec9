// The text a PDF written by QPdfWriter shows: its content streams inflated and every glyph
// mapped back to its character through its font's ToUnicode table. Enough for what Qt
// writes (Identity-H fonts, one glyph number per "Tj"), so that a test can look for the
// figures in a report without a PDF tool; not a PDF reader.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

namespace pdftext {

inline QByteArray Inflate(const QByteArray& data)
{
    // qUncompress wants the expected size in front; it grows its buffer when that is short.
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(quint32(data.size() * 8 + 1024), framed.data());
    return qUncompress(framed + data);
}

// The objects' bodies by number, their streams inflated where they are compressed.
inline QMap<int, QByteArray> Objects(const QByteArray& pdf)
{
    QMap<int, QByteArray> objects;
    static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj\\b"));
    const QString latin = QString::fromLatin1(pdf);
    for (auto m = start.globalMatch(latin); m.hasNext();) {
        const auto match = m.next();
        const qsizetype from = match.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", from);
        QByteArray body = pdf.mid(from, end < 0 ? -1 : end - from);
        const qsizetype s = body.indexOf("stream\n");
        const qsizetype e = body.lastIndexOf("endstream");
        if (s >= 0 && e > s) {
            QByteArray data = body.mid(s + 7, e - s - 7);
            if (body.left(s).contains("/FlateDecode")) data = Inflate(data);
            body = body.left(s) + "stream\n" + data;
        }
        objects.insert(match.captured(1).toInt(), body);
    }
    return objects;
}

// Glyph number to text, from a ToUnicode CMap.
inline QMap<int, QString> CMap(const QByteArray& cmap)
{
    QMap<int, QString> map;
    const auto text = [](const QString& hex) {
        QString out;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) out += QChar(hex.mid(i, 4).toUShort(nullptr, 16));
        return out;
    };
    const QString s = QString::fromLatin1(cmap);
    static const QRegularExpression chars(
        QStringLiteral("beginbfchar(.*?)endbfchar"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (auto m = chars.globalMatch(s); m.hasNext();)
        for (auto p = pair.globalMatch(m.next().captured(1)); p.hasNext();) {
            const auto e = p.next();
            map.insert(e.captured(1).toInt(nullptr, 16), text(e.captured(2)));
        }
    static const QRegularExpression ranges(
        QStringLiteral("beginbfrange(.*?)endbfrange"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(QStringLiteral(
        "<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto m = ranges.globalMatch(s); m.hasNext();)
        for (auto r = range.globalMatch(m.next().captured(1)); r.hasNext();) {
            const auto e = r.next();
            const int first = e.captured(1).toInt(nullptr, 16);
            const int last = e.captured(2).toInt(nullptr, 16);
            if (!e.captured(3).isEmpty()) {
                const int base = e.captured(3).toInt(nullptr, 16);
                for (int g = first; g <= last; ++g) map.insert(g, QString(QChar(base + g - first)));
            } else {
                int g = first;
                for (auto i = item.globalMatch(e.captured(4)); i.hasNext() && g <= last; ++g)
                    map.insert(g, text(i.next().captured(1)));
            }
        }
    return map;
}

} // namespace pdftext

// One line per text object ("BT" ... "ET") of the document. Qt's tables give the blank's
// glyph the tab's code, so control characters read as blanks.
inline QString PdfText(const QByteArray& pdf)
{
    using namespace pdftext;
    const QMap<int, QByteArray> objects = Objects(pdf);
    // Font resource names ("/F7 7 0 R") to the glyph tables of those fonts.
    static const QRegularExpression resource(QStringLiteral("/(F\\d+) (\\d+) 0 R"));
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    QMap<QString, QMap<int, QString>> fonts;
    for (const QByteArray& body : objects)
        for (auto m = resource.globalMatch(QString::fromLatin1(body)); m.hasNext();) {
            const auto r = m.next();
            const auto u = toUnicode.match(QString::fromLatin1(objects.value(r.captured(2).toInt())));
            if (u.hasMatch()) fonts.insert(r.captured(1), CMap(objects.value(u.captured(1).toInt())));
        }
    static const QRegularExpression op(
        QStringLiteral("/(F\\d+) [0-9.]+ Tf|<([0-9A-Fa-f]*)> Tj|\\bET\\b"));
    QString text;
    for (const QByteArray& body : objects) {
        if (!body.contains("BT\n")) continue;
        QString font;
        for (auto m = op.globalMatch(QString::fromLatin1(body)); m.hasNext();) {
            const auto o = m.next();
            if (!o.captured(1).isEmpty()) {
                font = o.captured(1);
            } else if (o.capturedLength(0) == 2) {
                text += u'\n';
            } else {
                const QString hex = o.captured(2);
                for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
                    const QString c = fonts.value(font).value(hex.mid(i, 4).toInt(nullptr, 16),
                                                             QStringLiteral("?"));
                    text += c.size() == 1 && c[0] < u' ' ? QStringLiteral(" ") : c;
                }
            }
        }
    }
    return text;
}
