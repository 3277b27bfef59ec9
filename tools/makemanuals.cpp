// quirrel2-makemanuals: writes the HTML manuals of every meter model from one source per
// language.
//
//   quirrel2-makemanuals <table.tsv> <output folder> <source> ...
//
// Each source is named manual_<language>.txt (de, en, fr or es) and makes
// <model>_<language>.html for each model it names. Run by the build; the manuals it writes are
// the ones shipped. How a source is written is told at the top of each source and in
// resources/manuals/README.md; in short:
//
//   %% note            a line for the translator, left out of the manuals
//   @@ models a b c    the models the source makes manuals for (before any text)
//   @@ a b             the lines that follow belong to the manuals of models a and b only
//   @@ all             the lines that follow belong to every manual again
//   @@ chapter id Title   a numbered chapter heading; the contents list is made from them
//   {contents}         (a line of its own) the contents list of the model's chapters
//   {section:id}       the number the chapter has in this model's manual
//   {ctl:Section.Key}  the caption of a control as the language files name it, as a button
//   {msg:Key}, {msg:Section.Key}   a message (section general) or other text of the language
//                      files as it stands; |arg after the key fills in %1, a second one %2
//
// Any fault (an unknown key, chapter, model or directive) stops the build with the source,
// its line and what is wrong, so that no manual quotes a text the program does not show.
#include "tools/langtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cstdio>

namespace {

const char* const kLanguages[kLangTableLanguages] = {"de", "en", "fr", "es"};

struct tLine {
    int Number; // in the source, from 1
    QString Text;
};

struct tChapter {
    QString Id;
    QString Title;
};

struct tFault {
    QString Where;
    QString What;
};

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1String("&quot;"), QLatin1String("\""));
}

// The caption as the window shows it: the mnemonic marks ("&Yes") are not seen.
QString Shown(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown.trimmed();
}

class tManualSource {
public:
    tManualSource(QString name, int language, const QList<tLangRow>& table)
        : FName(std::move(name)), FLanguage(language)
    {
        for (const tLangRow& row : table)
            FTexts.insert(row.Section + u'.' + row.Key, row.Texts[language]);
    }

    bool Read(const QString& text, QList<tFault>& faults);
    QStringList Models() const { return FModels; }
    // The manual of one model; false with `faults` filled when a marker cannot be filled in.
    bool Write(const QString& model, QString& html, QList<tFault>& faults) const;

private:
    QString Where(int line) const { return QStringLiteral("%1:%2").arg(FName).arg(line); }
    QString Expand(const QString& model, const tLine& line, QList<tFault>& faults) const;

    QString FName;
    int FLanguage;
    QHash<QString, QString> FTexts; // "Section.Key" -> text
    QStringList FModels;
    QHash<QString, QList<tLine>> FLines; // by model
    QHash<QString, QList<tChapter>> FChapters; // by model
};

bool tManualSource::Read(const QString& text, QList<tFault>& faults)
{
    const int before = faults.size();
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QStringList current; // the models the lines belong to; empty: all
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(QLatin1String("%%"))) continue;
        const tLine source{n + 1, line};
        if (line.startsWith(QLatin1String("@@"))) {
            const QStringList words = line.mid(2).split(u' ', Qt::SkipEmptyParts);
            const QString first = words.value(0);
            if (first == QLatin1String("models")) {
                if (!FModels.isEmpty() || words.size() < 2) {
                    faults.append({Where(n + 1), QStringLiteral("one models line, naming them")});
                    continue;
                }
                FModels = words.mid(1);
            } else if (FModels.isEmpty()) {
                faults.append({Where(n + 1), QStringLiteral("the models line must come first")});
            } else if (first == QLatin1String("all")) {
                current.clear();
            } else if (first == QLatin1String("chapter")) {
                if (words.size() < 3) {
                    faults.append({Where(n + 1), QStringLiteral("a chapter needs an id and a title")});
                    continue;
                }
                static const QRegularExpression heading(QStringLiteral(R"(^@@ *chapter +(\S+) +(.+)$)"));
                const QRegularExpressionMatch h = heading.match(line);
                const tChapter chapter{h.captured(1), h.captured(2)};
                for (const QString& model : FModels) {
                    if (!current.isEmpty() && !current.contains(model)) continue;
                    for (const tChapter& c : FChapters[model])
                        if (c.Id == chapter.Id)
                            faults.append({Where(n + 1), QStringLiteral("chapter %1 twice in %2")
                                                             .arg(chapter.Id, model)});
                    FChapters[model].append(chapter);
                    FLines[model].append(source);
                }
            } else {
                for (const QString& model : words)
                    if (!FModels.contains(model))
                        faults.append({Where(n + 1), QStringLiteral("unknown model or directive ") +
                                                         model});
                current = words;
            }
            continue;
        }
        if (FModels.isEmpty()) {
            faults.append({Where(n + 1), QStringLiteral("the models line must come first")});
            continue;
        }
        for (const QString& model : FModels)
            if (current.isEmpty() || current.contains(model)) FLines[model].append(source);
    }
    if (FModels.isEmpty() && faults.size() == before)
        faults.append({Where(1), QStringLiteral("no models line")});
    return faults.size() == before;
}

QString tManualSource::Expand(const QString& model, const tLine& line,
                              QList<tFault>& faults) const
{
    const QList<tChapter>& chapters = FChapters[model];
    if (line.Text.startsWith(QLatin1String("@@"))) {
        // A chapter heading: its number in this model's manual.
        const QStringList words = line.Text.mid(2).split(u' ', Qt::SkipEmptyParts);
        for (int i = 0; i < chapters.size(); ++i)
            if (chapters[i].Id == words[1])
                return QStringLiteral("<h2 id=\"%1\">%2. %3</h2>")
                    .arg(chapters[i].Id)
                    .arg(i + 1)
                    .arg(chapters[i].Title);
    }
    if (line.Text == QLatin1String("{contents}")) {
        QStringList items;
        for (const tChapter& c : chapters)
            items << QStringLiteral("<li><a href=\"#%1\">%2</a></li>").arg(c.Id, c.Title);
        return items.join(u'\n');
    }

    static const QRegularExpression marker(QStringLiteral(R"(\{(\w+):([^}|]*)((?:\|[^}|]*)*)\})"));
    QString out;
    int done = 0;
    for (auto it = marker.globalMatch(line.Text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += line.Text.mid(done, m.capturedStart() - done);
        done = m.capturedEnd();
        const QString kind = m.captured(1);
        const QString name = m.captured(2);
        const QString fault = QStringLiteral("%1 (%2 manual)").arg(Where(line.Number), model);
        if (kind == QLatin1String("section")) {
            int number = 0;
            for (int i = 0; i < chapters.size() && number == 0; ++i)
                if (chapters[i].Id == name) number = i + 1;
            if (number == 0) faults.append({fault, QStringLiteral("no chapter ") + name});
            out += QString::number(number);
        } else if (kind == QLatin1String("ctl") || kind == QLatin1String("msg")) {
            const QString key = name.contains(u'.') ? name : QStringLiteral("general.") + name;
            const auto text = FTexts.constFind(key);
            if (text == FTexts.cend()) {
                faults.append({fault, QStringLiteral("no text %1 in language %2")
                                          .arg(key, QLatin1String(kLanguages[FLanguage]))});
                continue;
            }
            QString shown = Escaped(Shown(*text));
            const QStringList args = m.captured(3).split(u'|', Qt::SkipEmptyParts);
            for (int a = 0; a < args.size(); ++a)
                shown.replace(QStringLiteral("%%1").arg(a + 1), args[a]);
            out += kind == QLatin1String("ctl")
                       ? QStringLiteral("<span class=\"btn\">%1</span>").arg(shown)
                       : shown;
        } else {
            faults.append({fault, QStringLiteral("unknown marker {%1:").arg(kind)});
        }
    }
    return out + line.Text.mid(done);
}

bool tManualSource::Write(const QString& model, QString& html, QList<tFault>& faults) const
{
    const int before = faults.size();
    html.clear();
    for (const tLine& line : FLines[model]) html += Expand(model, line, faults) + u'\n';
    return faults.size() == before;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) >= 0 &&
           file.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: quirrel2-makemanuals <table.tsv> <output folder> <source> ...\n");
        return 2;
    }
    QList<tLangRow> table;
    if (!LoadLangTable(argv[1], table)) return 1;
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "%s: cannot make the folder\n", argv[2]);
        return 1;
    }

    QList<tFault> faults;
    for (int i = 3; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QString name = QFileInfo(path).fileName();
        static const QRegularExpression named(QStringLiteral(R"(^manual_(\w+)\.txt$)"));
        const QRegularExpressionMatch m = named.match(name);
        int language = -1;
        for (int l = 0; l < kLangTableLanguages && m.hasMatch(); ++l)
            if (m.captured(1) == QLatin1String(kLanguages[l])) language = l;
        QFile file(path);
        if (language < 0 || !file.open(QIODevice::ReadOnly)) {
            faults.append({path, language < 0 ? QStringLiteral("not manual_de|en|fr|es.txt")
                                              : QStringLiteral("cannot read")});
            continue;
        }
        tManualSource source(name, language, table);
        if (!source.Read(QString::fromUtf8(file.readAll()), faults)) continue;
        for (const QString& model : source.Models()) {
            QString html;
            if (!source.Write(model, html, faults)) continue;
            const QString target =
                out.filePath(model + u'_' + QLatin1String(kLanguages[language]) + ".html");
            if (!WriteFile(target, html.toUtf8()))
                faults.append({target, QStringLiteral("cannot write")});
        }
    }
    for (const tFault& fault : faults)
        std::fprintf(stderr, "%s: %s\n", qPrintable(fault.Where), qPrintable(fault.What));
    return faults.isEmpty() ? 0 : 1;
}
