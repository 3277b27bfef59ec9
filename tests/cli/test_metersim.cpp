// quirrel2-metersim serving several meters: a pseudo-terminal each, every one answering as
// its own model, and console commands reaching the meters they name and no others. Runs the
// built tool and waits on its real output: well under a second.
#include <QProcess>
#include <QtTest>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The tool and the pseudo-terminals it printed, opened.
class tSimTool {
public:
    ~tSimTool()
    {
        Stop();
        for (int fd : Fds)
            close(fd);
    }

    // Reads lines until there is one per meter; false with the reason in Error.
    bool Start(const QStringList& models)
    {
        QStringList arguments;
        for (const QString& model : models)
            arguments << QStringLiteral("--model") << model;
        Process.start(QStringLiteral(QUIRREL2_METERSIM), arguments);
        if (!Process.waitForStarted(10000)) {
            Error = Process.errorString();
            return false;
        }
        while (Lines.size() < models.size()) {
            if (!Process.canReadLine() && !Process.waitForReadyRead(10000)) {
                Error = QStringLiteral("only %1 lines: %2")
                            .arg(Lines.size())
                            .arg(QString::fromLocal8Bit(Process.readAllStandardError()));
                return false;
            }
            while (Process.canReadLine())
                Lines << QString::fromLocal8Bit(Process.readLine()).trimmed();
        }
        return true;
    }

    bool Open(const QString& path)
    {
        const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (fd < 0) return false;
        Fds << fd;
        return true;
    }

    // One command on meter index's line and its reply up to the LF; empty on a timeout.
    QByteArray Ask(int index, const QByteArray& command)
    {
        const int fd = Fds.at(index);
        if (write(fd, command.constData(), size_t(command.size())) != command.size()) return {};
        QByteArray reply;
        while (!reply.endsWith('\n')) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return {};
            char buf[256];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return {};
            reply.append(buf, n);
        }
        return reply;
    }

    // A reading "PHOT 1234 E-1 LX" as a number; NaN for anything else.
    double Reading(int index)
    {
        const QList<QByteArray> parts = Ask(index, "MEASURE:PHOT?\n").trimmed().split(' ');
        bool ok = false;
        const double mantissa = parts.value(1).toDouble(&ok);
        if (parts.size() != 4 || parts[0] != "PHOT" || !ok || !parts[2].startsWith('E'))
            return std::nan("");
        return mantissa * std::pow(10.0, parts[2].mid(1).toInt());
    }

    void Console(const QByteArray& line)
    {
        Process.write(line + '\n');
        Process.waitForBytesWritten(10000);
    }

    // Ends the tool through its standard input; what it said on standard error.
    QString Stop()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.closeWriteChannel();
            if (!Process.waitForFinished(10000)) {
                Process.kill();
                Process.waitForFinished(10000);
            }
        }
        return QString::fromLocal8Bit(Process.readAllStandardError());
    }

    QProcess Process;
    QStringList Lines;
    QList<int> Fds;
    QString Error;
};

} // namespace

class tMeterSimTest : public QObject {
    Q_OBJECT
private slots:
    void eachMeterAnswersAsItsModel_data()
    {
        QTest::addColumn<QStringList>("models");
        QTest::newRow("one meter: just the path") << QStringList{"508"};
        QTest::newRow("two models") << QStringList{"502", "508"};
        QTest::newRow("the same model twice and another")
            << QStringList{"504", "504", "503"};
    }
    void eachMeterAnswersAsItsModel()
    {
        QFETCH(QStringList, models);
        tSimTool tool;
        QVERIFY2(tool.Start(models), qPrintable(tool.Error));
        QCOMPARE(tool.Lines.size(), models.size());
        QStringList paths;
        for (int i = 0; i < models.size(); ++i) {
            const QStringList fields = tool.Lines[i].split(QLatin1Char(' '));
            if (models.size() == 1) {
                QCOMPARE(fields.size(), 1);
            } else {
                QCOMPARE(fields.size(), 3);
                QCOMPARE(fields[0], QString::number(i + 1));
                QCOMPARE(fields[1], models[i]);
            }
            QVERIFY2(!paths.contains(fields.last()), qPrintable(tool.Lines.join('|')));
            paths << fields.last();
            QVERIFY2(tool.Open(fields.last()), qPrintable(fields.last()));
        }
        // Asked one after the other, from the last: each line answers for its own meter.
        for (int i = models.size() - 1; i >= 0; --i) {
            const QByteArray reply = tool.Ask(i, "*IDN?\n");
            QVERIFY2(reply.startsWith("KESTROM ") && reply.endsWith("," + models[i].toLatin1() + "\r\n"),
                     reply.constData());
        }
    }

    void consoleCommandsReachTheMetersTheyName_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("darker"); // the meters (numbers) whose light drops
        QTest::addColumn<QString>("complaint"); // on standard error; empty: none
        QTest::newRow("every meter") << QByteArray("lamps off") << "12" << "";
        QTest::newRow("the second only") << QByteArray("2 lamps off") << "2" << "";
        QTest::newRow("the first only, spaces around") << QByteArray("  1   lamps off ") << "1" << "";
        QTest::newRow("mains of the first") << QByteArray("1 mains off") << "1" << "";
        QTest::newRow("lamps already on") << QByteArray("lamps on") << "" << "";
        QTest::newRow("no meter 3") << QByteArray("3 lamps off") << "" << "no such meter";
        QTest::newRow("no meter 0") << QByteArray("0 mains off") << "" << "no such meter";
        QTest::newRow("unknown") << QByteArray("lamps dim") << "" << "unknown command";
        QTest::newRow("unknown for one meter") << QByteArray("2 lamps") << "" << "unknown command";
    }
    void consoleCommandsReachTheMetersTheyName()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, darker);
        QFETCH(QString, complaint);
        tSimTool tool;
        QVERIFY2(tool.Start({"502", "503"}), qPrintable(tool.Error));
        for (const QString& line : tool.Lines)
            QVERIFY2(tool.Open(line.section(QLatin1Char(' '), 2)), qPrintable(line));
        const double before[2] = {tool.Reading(0), tool.Reading(1)};
        // The console line is in the pipe before the next command is on its line, and the
        // tool takes its console first.
        tool.Console(command);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(before[i] > 0, qPrintable(QString::number(before[i])));
            const double ratio = tool.Reading(i) / before[i];
            // Lamps off leave a quarter, a mains cut the emergency light or none; the readings
            // themselves wander by a few per cent.
            const bool dropped = ratio < 0.5;
            QVERIFY2(dropped || (ratio > 0.9 && ratio < 1.1), qPrintable(QString::number(ratio)));
            QCOMPARE(dropped, darker.contains(QString::number(i + 1)));
        }
        const QString errors = tool.Stop();
        if (complaint.isEmpty())
            QCOMPARE(errors, QString());
        else
            QVERIFY2(errors.contains(complaint) && errors.contains(QString::fromLatin1(command.trimmed())),
                     qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(tMeterSimTest)
#include "test_metersim.moc"
