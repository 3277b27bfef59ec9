// The direction of dependencies, held by the build: every file may include the headers of
// its own target and of the project libraries that target links (directly or through them),
// and nothing else of the project. The map of targets comes from the build itself
// (layers.map, written by the top CMakeLists), so the link lines are the one statement of
// the layering.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct tTarget {
    QString Name;
    bool Library = false;
    QString Dir;
    QStringList Links;
    QStringList Files; // absolute, inside the source tree
};

struct tLayerMap {
    QString Root;
    QList<tTarget> Targets;
};

// Reads the map: "target<TAB>name<TAB>type<TAB>dir", then "links<TAB>..." and
// "sources<TAB>..." lines for it. Generated files outside the source tree are left out.
tLayerMap ReadLayerMap(const QString& text, const QString& root)
{
    tLayerMap map;
    map.Root = QDir::cleanPath(root);
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = line.split(QLatin1Char('\t'));
        const QString kind = fields.takeFirst();
        if (kind == QLatin1String("target") && fields.size() == 3) {
            tTarget target;
            target.Name = fields[0];
            target.Library = fields[1].endsWith(QLatin1String("_LIBRARY"));
            target.Dir = QDir::cleanPath(fields[2]);
            map.Targets.append(target);
        } else if (!map.Targets.isEmpty() && kind == QLatin1String("links")) {
            map.Targets.last().Links = fields;
        } else if (!map.Targets.isEmpty() && kind == QLatin1String("sources")) {
            tTarget& target = map.Targets.last();
            for (const QString& source : fields) {
                const QString path = QDir::cleanPath(QDir(target.Dir).filePath(source));
                if (path.startsWith(map.Root + QLatin1Char('/')) && QFileInfo(path).isFile())
                    target.Files.append(path);
            }
        }
    }
    return map;
}

// Every include of a project header that the including file's target does not link, as
// "file:line: includes x, which belongs to L; T does not link it".
QStringList WrongIncludes(const tLayerMap& map)
{
    QHash<QString, const tTarget*> byName;
    QHash<QString, const tTarget*> libraryOfFile;
    QHash<QString, const tTarget*> libraryOfDir;
    for (const tTarget& target : map.Targets) {
        byName.insert(target.Name, &target);
        if (!target.Library)
            continue;
        libraryOfDir.insert(target.Dir, &target);
        for (const QString& file : target.Files)
            libraryOfFile.insert(file, &target);
    }
    // A file no target names belongs to the library of its folder.
    const auto owner = [&](const QString& file) -> const tTarget* {
        if (const tTarget* listed = libraryOfFile.value(file))
            return listed;
        return libraryOfDir.value(QFileInfo(file).path());
    };
    const auto closure = [&](const tTarget& target) {
        QSet<QString> seen{target.Name};
        QStringList todo = target.Links;
        while (!todo.isEmpty()) {
            const QString name = todo.takeLast();
            const tTarget* linked = byName.value(name);
            if (!linked || seen.contains(name))
                continue;
            seen.insert(name);
            todo += linked->Links;
        }
        return seen;
    };
    // Files to check per target: its own, and for a library every source file of its folder
    // that no other target names.
    QSet<QString> named;
    for (const tTarget& target : map.Targets)
        for (const QString& file : target.Files)
            named.insert(file);

    static const QRegularExpression includeLine(
        QStringLiteral("^[ \\t]*#[ \\t]*include[ \\t]*\"([^\"]+)\""),
        QRegularExpression::MultilineOption);
    QStringList wrong;
    for (const tTarget& target : map.Targets) {
        QStringList files = target.Files;
        if (target.Library) {
            const QStringList local = QDir(target.Dir).entryList(
                {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
            for (const QString& name : local) {
                const QString path = QDir(target.Dir).filePath(name);
                if (!named.contains(path))
                    files.append(path);
            }
        }
        const QSet<QString> allowed = closure(target);
        for (const QString& file : files) {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(in.readAll());
            auto it = includeLine.globalMatch(text);
            while (it.hasNext()) {
                const auto match = it.next();
                const QString included = match.captured(1);
                // As the compiler looks: beside the file, then the tree's root, then the
                // include folders of the libraries (a bare name found there is theirs).
                QString path = QDir::cleanPath(QFileInfo(file).dir().filePath(included));
                if (!QFileInfo(path).isFile())
                    path = QDir::cleanPath(QDir(map.Root).filePath(included));
                if (!QFileInfo(path).isFile()) {
                    path.clear();
                    for (const tTarget& lib : map.Targets) {
                        const QString candidate = QDir(lib.Dir).filePath(included);
                        if (lib.Library && QFileInfo(candidate).isFile()) {
                            path = QDir::cleanPath(candidate);
                            break;
                        }
                    }
                }
                const tTarget* library = path.isEmpty() ? nullptr : owner(path);
                if (!library || allowed.contains(library->Name))
                    continue;
                const int line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                wrong << QStringLiteral("%1:%2: includes %3, which belongs to %4; %5 does not link it")
                             .arg(QDir(map.Root).relativeFilePath(file)).arg(line)
                             .arg(included, library->Name, target.Name);
            }
        }
    }
    return wrong;
}

void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
}

} // namespace

class TestLayers : public QObject {
    Q_OBJECT
private slots:
    void treeFollowsItsLinks()
    {
        QFile in(QStringLiteral(QUIRREL2_LAYER_MAP));
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(in.fileName()));
        const tLayerMap map = ReadLayerMap(QString::fromUtf8(in.readAll()),
                                           QStringLiteral(QUIRREL2_SOURCE_DIR));
        // The map must know the libraries, or an empty map would pass.
        QStringList names;
        for (const tTarget& target : map.Targets)
            names << target.Name;
        for (const char* library : {"common", "meter", "measuring", "survey", "i18n", "ui", "app", "cli"})
            QVERIFY2(names.contains(QLatin1String(library)), library);
        const QStringList wrong = WrongIncludes(map);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // A small tree: common <- meter <- ui, and a test program that links meter only.
    void fixture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // empty: nothing wrong

        QTest::newRow("against the arrow") << "meter/m.cpp" << QByteArray("#include \"m.h\"\n#include \"ui/w.h\"\n")
                                           << "meter/m.cpp:2: includes ui/w.h, which belongs to ui; meter does not link it";
        QTest::newRow("a header of the library, not named by it")
            << "meter/extra.h" << QByteArray("#pragma once\n#include \"ui/w.h\"\n")
            << "meter/extra.h:2: includes ui/w.h, which belongs to ui; meter does not link it";
        QTest::newRow("a bare name found in another library")
            << "tests/t.cpp" << QByteArray("#include \"w.h\"\n")
            << "tests/t.cpp:1: includes w.h, which belongs to ui; t does not link it";
        QTest::newRow("along the arrow") << "ui/w.cpp" << QByteArray("#include \"meter/m.h\"\n") << QString();
        QTest::newRow("through a linked library") << "ui/w.cpp" << QByteArray("#include \"common/c.h\"\n") << QString();
        QTest::newRow("commented out") << "meter/m.cpp" << QByteArray("// #include \"ui/w.h\"\n") << QString();
        QTest::newRow("outside the libraries") << "meter/m.cpp" << QByteArray("#include \"tools/x.h\"\n") << QString();
    }
    void fixture()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char* name : {"common/c.h", "common/c.cpp", "meter/m.h", "meter/m.cpp",
                                 "ui/w.h", "ui/w.cpp", "tests/t.cpp", "tools/x.h"})
            Write(root + QLatin1Char('/') + QLatin1String(name), "\n");
        Write(root + QLatin1Char('/') + file, text);
        const QString mapText = QStringLiteral(
            "target\tcommon\tSTATIC_LIBRARY\t%1/common\nlinks\tQt6::Core\nsources\tc.h\tc.cpp\n"
            "target\tmeter\tSTATIC_LIBRARY\t%1/meter\nlinks\tcommon\nsources\tm.h\tm.cpp\n"
            "target\tui\tSTATIC_LIBRARY\t%1/ui\nlinks\tmeter\tQt6::Widgets\nsources\tw.h\tw.cpp\n"
            "target\tt\tEXECUTABLE\t%1/tests\nlinks\tmeter\nsources\tt.cpp\n").arg(root);
        const QStringList wrong = WrongIncludes(ReadLayerMap(mapText, root));
        QCOMPARE(wrong.join(QLatin1Char('\n')), expected);
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "test_layers.moc"
