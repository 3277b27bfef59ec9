// quirrel2-makelangfiles: writes the eight shipped language files from their table.
//
//   quirrel2-makelangfiles <table.tsv> <output folder>
//
// Run by hand after the table has been edited, never by the build; the files it writes are
// the ones kept in resources/lang.
#include "tools/langtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quirrel2-makelangfiles <table.tsv> <output folder>\n");
        return 2;
    }
    QList<tLangRow> rows;
    if (!LoadLangTable(argv[1], rows)) return 1;

    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int language = 0; language < kLangTableLanguages; ++language) {
        for (const bool messages : {false, true}) {
            const QString path = out.filePath(LangFileName(language, messages));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(LangFileBytes(rows, language, messages)) < 0 || !file.flush()) {
                std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
        }
    }
    return 0;
}
