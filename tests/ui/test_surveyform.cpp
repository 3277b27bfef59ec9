// The survey window on the main window's scripted meter: "Punkt messen" through the measuring
// session with the main window's factor, overload and failed readings, a busy meter, the
// memory read into the empty cells, the set-up refusing bad entries, the files (the survey, a
// bad one, the PDF report), the questions before unsaved values are lost, and a close while
// the meter answers.
#include "measurerig.h"
#include "pdftext.h"
#include "survey/surveyfile.h"
#include "ui/surveyform.h"
#include "ui/surveyview.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>
#include <QtTest>

namespace {

const QString kCloseAsk =
    QStringLiteral("Das Messraster hat ungespeicherte Messwerte. Trotzdem schließen?");
const QString kDiscard = QStringLiteral("Meßwerte verwerfen ?");

struct tSurveyRig : tMeasureRig {
    TSurveyForm* Survey = nullptr;
    QString ChosenPath;

    explicit tSurveyRig(const QByteArray& model = "502") : tMeasureRig(model)
    {
        Press("SurveyBtn");
        Survey = Form->SurveyWindow();
        QVERIFY(Survey);
        Survey->SetFileChooser([this](QWidget*, tSurveyFileKind, bool) { return ChosenPath; });
    }

    // "Punkt messen" with these replies of the meter.
    void MeasurePoints(std::initializer_list<QByteArray> readings)
    {
        for (const QByteArray& r : readings) {
            Replies.push_back(Phot(r));
            Survey->MeasureBtn->click();
        }
    }
    QString Cells() const
    {
        QStringList rows;
        const tSurvey& s = Survey->Survey();
        for (int r = 0; r < s.Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < s.Columns(); ++c) {
                const tSurveyCell& cell = s.Cell(r, c);
                cells << (cell.HasValue() ? QString::number(cell.Value)
                          : cell.State == tSurveyCell::tState::Overload ? QStringLiteral("OVL")
                                                                        : QStringLiteral("-"));
            }
            rows << cells.join(u' ');
        }
        return rows.join(QStringLiteral(" | "));
    }
    void Lay(int rows, int columns)
    {
        Survey->RowsBox->setValue(rows);
        Survey->ColumnsBox->setValue(columns);
    }
    QString Current() const
    {
        const int i = Survey->Survey().Current();
        return i < 0 ? QStringLiteral("none")
                     : QStringLiteral("%1,%2").arg(Survey->Survey().RowOf(i)).arg(
                           Survey->Survey().ColumnOf(i));
    }
};

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where each button of the window lies, in the window.
QList<QRect> ButtonPlaces(const TSurveyForm* window)
{
    QList<QRect> places;
    for (const QPushButton* b : window->findChildren<QPushButton*>())
        places << QRect(b->mapTo(window, QPoint(0, 0)), b->size());
    return places;
}

void LaidOut(QWidget* window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window->layout()->activate();
}

// Counts the requests to lay a window out anew.
struct tLayoutRequests : QObject {
    explicit tLayoutRequests(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) ++Count;
        return false;
    }
    int Count = 0;
};

// The shipped language files in the rig's program folder.
void ShippedLanguages(const tFormRig& rig)
{
    const QDir shipped(QStringLiteral(QUIRREL2_LANG_DIR));
    for (const QString& name : shipped.entryList({QStringLiteral("QRXLANG.*")}, QDir::Files))
    {
        QFile::remove(rig.Folder.filePath(name));
        QVERIFY(QFile::copy(shipped.filePath(name), rig.Folder.filePath(name)));
    }
}

// A switch of language as the main window makes it: its own language radio group, then the
// translators installed, which sends every window QEvent::LanguageChange.
void SwitchLanguage(tFormRig& rig, int language, QLocale::Language locale)
{
    tFormRig::Pick(rig.LangGrp(), language);
    QLocale::setDefault(QLocale(locale));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(qApp, &change);
    // The windows' posted events, then what they post in turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestSurveyForm : public QObject {
    Q_OBJECT
private slots:
    // The rig's language is German, and so are its numbers.
    void init() { QLocale::setDefault(QLocale(QLocale::German)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // One window at a time, from the bottom bar, for every model.
    void oneWindow_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("unit");
        QTest::newRow("illuminance meter") << QByteArray("502") << "Einheit: lx";
        QTest::newRow("spot meter") << QByteArray("508") << "Einheit: cd/m²";
    }
    void oneWindow()
    {
        QFETCH(QByteArray, model);
        tSurveyRig rig(model);
        QVERIFY(rig.ButtonNamed("SurveyBtn")->isVisibleTo(rig.Form.get()));
        QVERIFY(rig.Survey->isVisible());
        QVERIFY(rig.Survey->isWindow());
        rig.Press("SurveyBtn");
        QCOMPARE(rig.Form->SurveyWindow(), rig.Survey);
        QCOMPARE(rig.Form->findChildren<TSurveyForm*>().size(), 1);
        QTEST(rig.Survey->UnitLabel->text(), "unit");
    }

    // The main window's factor, the single reading's rule, the cell that was current, then
    // the walk goes on; the main window's list is not touched.
    void measurePoint()
    {
        tSurveyRig rig;
        rig.Settings(QStringLiteral("2"), 2);
        rig.Lay(2, 2);
        const int64_t before = rig.Clock.WallMs();
        rig.MeasurePoints({"1234 E-1 LX", "100 E0 LX"});
        QCOMPARE(rig.Sent("MEASURE:PHOT?"), 2);
        QCOMPARE(rig.Cells(), QStringLiteral("246.8 200 | - -"));
        QCOMPARE(rig.Current(), QStringLiteral("1,1"));
        const tSurveyCell& first = rig.Survey->Survey().Cell(0, 0);
        QCOMPARE(first.Factor, 2.0f);
        QVERIFY(first.StampMs > before && first.StampMs < rig.Survey->Survey().Cell(0, 1).StampMs);
        QCOMPARE(rig.Survey->StatusText(), QStringLiteral("Reihe 1, Spalte 2: 200,00 lx"));
        QCOMPARE(rig.List().Count(), 0);
        QVERIFY(rig.Survey->Unsaved());
        QCOMPARE(rig.Survey->Survey().MeterModel, QStringLiteral("ORBITEL 7718 C / USB"));
        QCOMPARE(rig.Survey->Survey().MeterVersion, QStringLiteral("KESTROM METER,502 VER 1.07"));
    }

    void readingOutcomes_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: the meter stays silent
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("reading") << Phot("5 E2 LX") << "7 500" << "none"
                                 << "Reihe 1, Spalte 2: 500,00 lx" << true;
        QTest::newRow("overload: OVL, not measured, stays current")
            << Phot("OVL LX") << "7 OVL" << "0,1"
            << "Reihe 1, Spalte 2: Überlauf (OVL) – Messbereich ändern und den Punkt noch "
               "einmal messen."
            << false;
        QTest::newRow("error reply: the cell as it was")
            << QByteArray("ERR\r\n") << "7 -" << "0,1"
            << "Reihe 1, Spalte 2: kein Messwert erhalten, die Zelle bleibt, wie sie war."
            << false;
        QTest::newRow("silence: the cell as it was")
            << QByteArray() << "7 -" << "0,1"
            << "Reihe 1, Spalte 2: kein Messwert erhalten, die Zelle bleibt, wie sie war."
            << false;
        QTest::newRow("another unit than the survey's")
            << Phot("5 E0 FC") << "7 -" << "0,1"
            << "Messwert in fc passt nicht zum Messraster in lx – nicht übernommen." << false;
    }
    void readingOutcomes()
    {
        QFETCH(QByteArray, reply);
        tSurveyRig rig;
        rig.Lay(1, 2);
        rig.MeasurePoints({"7 E0 LX"});
        rig.Survey->SetFileChooser(
            [&rig](QWidget*, tSurveyFileKind, bool) { return rig.Folder.filePath("s.q2survey"); });
        rig.Survey->SaveBtn->click();
        QVERIFY(!rig.Survey->Unsaved());
        rig.Replies = {reply};
        rig.Survey->MeasureBtn->click();
        QTEST(rig.Cells(), "cells");
        QTEST(rig.Current(), "current");
        QTEST(rig.Survey->StatusText(), "status");
        QTEST(rig.Survey->Unsaved(), "unsaved");
    }

    // While another operation holds the meter, "Punkt messen" sends nothing and says so; a
    // second press while the meter answers the first takes no second reading.
    void busyMeterRefused()
    {
        tSurveyRig rig;
        const QString busy =
            QStringLiteral("Das Messgerät ist beschäftigt – bitte gleich noch einmal.");
        rig.Replies = {Phot("1 E0 LX")};
        bool inside = false;
        rig.Clock.DuringPause = [&](uint32_t) {
            if (!std::exchange(inside, true)) rig.Survey->MeasureBtn->click();
        };
        QVERIFY(rig.Session->ReadVersion());
        rig.Clock.DuringPause = nullptr;
        QCOMPARE(rig.Sent("MEASURE:PHOT?"), 0);
        QCOMPARE(rig.Survey->StatusText(), busy);
        QCOMPARE(rig.Survey->Survey().MeasuredCount(), 0);

        QString statusInside;
        inside = false;
        rig.Clock.DuringPause = [&](uint32_t) {
            if (std::exchange(inside, true)) return;
            QTest::keyClick(rig.Survey->Grid, Qt::Key_Space);
            statusInside = rig.Survey->StatusText();
        };
        rig.Survey->Grid->setFocus();
        rig.Survey->MeasureBtn->click();
        rig.Clock.DuringPause = nullptr;
        QCOMPARE(rig.Sent("MEASURE:PHOT?"), 1);
        QCOMPARE(statusInside, busy);
        QCOMPARE(rig.Survey->Survey().MeasuredCount(), 1);
    }

    // Closed while the meter answers its reading or memory read-out: the window closes with its
    // usual question, and what the meter then brings is dropped: no cell, no question, nothing
    // in the main window's list, and the next survey window starts empty.
    void closedWhileTheMeterAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Punkt messen") << "MeasureBtn";
        QTest::newRow("Aus Speicher übernehmen") << "MemoryBtn";
    }
    void closedWhileTheMeterAnswers()
    {
        QFETCH(QString, button);
        tSurveyRig rig;
        rig.Lay(2, 2);
        rig.MeasurePoints({"1 E0 LX"});
        rig.Replies = {Phot("2 E0 LX")};
        rig.Banks[-1] = Records(3, 1, "LX");
        QPointer<TSurveyForm> survey = rig.Survey;
        rig.Answers.Box(QStringLiteral("&Ja"));
        bool inside = false;
        rig.Clock.DuringPause = [&](uint32_t) {
            if (!std::exchange(inside, true)) survey->CloseBtn->click();
        };
        survey->findChild<QPushButton*>(button)->click();
        rig.Clock.DuringPause = nullptr;
        QCOMPARE(rig.Answers.Texts, QStringList{kCloseAsk});
        QVERIFY(survey);
        QVERIFY(!survey->isVisible());
        QCOMPARE(rig.Cells(), QStringLiteral("1 - | - -"));
        QCOMPARE(rig.Current(), QStringLiteral("0,1"));
        QVERIFY(!rig.Session->Busy());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!survey);
        QVERIFY(!rig.Form->SurveyWindow());
        QCOMPARE(rig.List().Count(), 0);

        rig.Press("SurveyBtn");
        QVERIFY(rig.Form->SurveyWindow());
        QCOMPARE(rig.Form->SurveyWindow()->Survey().MeasuredCount(), 0);
        QCOMPARE(rig.Answers.Unanswered, 0);
    }

    // Space and Return measure, except in a field, where they belong to the entry.
    void keys()
    {
        tSurveyRig rig;
        rig.Replies = {Phot("1 E0 LX"), Phot("2 E0 LX"), Phot("3 E0 LX")};
        rig.Survey->Grid->setFocus();
        QTest::keyClick(rig.Survey, Qt::Key_Space);
        QTest::keyClick(rig.Survey, Qt::Key_Return);
        QCOMPARE(rig.Sent("MEASURE:PHOT?"), 2);
        rig.Survey->NameEdit->setFocus();
        QTest::keyClick(rig.Survey->NameEdit, Qt::Key_Return);
        QTest::keyClick(rig.Survey->NameEdit, Qt::Key_Space);
        rig.Survey->RowsBox->setFocus();
        QTest::keyClick(rig.Survey->RowsBox, Qt::Key_Return);
        QCOMPARE(rig.Sent("MEASURE:PHOT?"), 2);
    }

    // A clicked cell is measured again.
    void clickRemeasures()
    {
        tSurveyRig rig;
        rig.Lay(1, 3);
        rig.MeasurePoints({"1 E0 LX", "2 E0 LX", "3 E0 LX"});
        QCOMPARE(rig.Current(), QStringLiteral("none"));
        QTest::mouseClick(rig.Survey->Grid, Qt::LeftButton, {},
                          rig.Survey->Grid->CellRect(1).center());
        QCOMPARE(rig.Current(), QStringLiteral("0,1"));
        rig.MeasurePoints({"9 E0 LX"});
        QCOMPARE(rig.Cells(), QStringLiteral("1 9 3"));
        rig.Survey->SkipBtn->click();
        QCOMPARE(rig.Current(), QStringLiteral("none"));
    }

    // The grid keeps its cells and lines as a picture and redraws only around what a reading
    // or a click changed: what it shows then is what a grid drawn from scratch shows.
    void keptPictureFollowsChanges_data()
    {
        QTest::addColumn<QByteArray>("reading");
        QTest::addColumn<bool>("changed");
        QTest::newRow("value between the others") << QByteArray("150 E0 LX") << true;
        QTest::newRow("new highest value") << QByteArray("900 E0 LX") << true;
        QTest::newRow("same value again") << QByteArray("255 E0 LX") << false;
    }
    void keptPictureFollowsChanges()
    {
        QFETCH(QByteArray, reading);
        QFETCH(bool, changed);
        tSurveyRig rig;
        rig.Lay(6, 6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                rig.MeasurePoints({QByteArray::number(100 + 40 * r + 25 * c + 30 * ((r * c) % 3)) +
                                   " E0 LX"});
        TSurveyGrid* grid = rig.Survey->Grid;
        const QImage before = grid->grab().toImage();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(2 * 6 + 3).center());
        rig.MeasurePoints({reading});
        const QImage kept = grid->grab().toImage();

        TSurveyGrid fresh;
        QPalette palette = fresh.palette();
        palette.setColor(QPalette::Window, grid->palette().color(QPalette::Window));
        fresh.setPalette(palette);
        fresh.resize(grid->size());
        fresh.Show(&rig.Survey->Survey(), &rig.Survey->View());
        const QImage drawn = fresh.grab().toImage();
        QCOMPARE(kept, drawn);
        QCOMPARE(rig.Survey->Survey().Cell(2, 3).Value, float(reading.split(' ')[0].toInt()));
        QCOMPARE(kept != before, changed);
        QVERIFY(!rig.Survey->View().Segments.empty());
    }

    void memoryImport_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("status");
        QTest::newRow("spot meter, banks in order, placed")
            << QByteArray("508") << "&Ja"
            << "5 von 6 Messwerten aus dem Speicher in die leeren Zellen ab Reihe 1, Spalte 2 "
               "übernehmen?"
            << "5 1 2 | 11 10 3" << "5 Messwerte aus dem Speicher übernommen.";
        QTest::newRow("spot meter, not placed")
            << QByteArray("508") << "&Nein"
            << "5 von 6 Messwerten aus dem Speicher in die leeren Zellen ab Reihe 1, Spalte 2 "
               "übernehmen?"
            << "5 - - | - - -" << "Reihe 1, Spalte 1: 5,00 cd/m²";
        QTest::newRow("whole memory, other units left out")
            << QByteArray("502") << "&Ja"
            << "3 von 4 Messwerten aus dem Speicher in die leeren Zellen ab Reihe 1, Spalte 2 "
               "übernehmen?"
            << "5 1 2 | - - 3" << "3 Messwerte aus dem Speicher übernommen.";
    }
    void memoryImport()
    {
        QFETCH(QByteArray, model);
        QFETCH(QString, answer);
        tSurveyRig rig(model);
        const bool spot = model == "508";
        const QByteArray unit = spot ? "CD/M2" : "LX";
        rig.Lay(2, 3);
        rig.MeasurePoints({"5 E0 " + unit});
        if (spot) {
            rig.Banks[0] = Records(3, 1, unit);
            rig.Banks[4] = Records(3, 10, unit);
        } else {
            rig.Banks[-1] = Records(2, 1, unit) + Records(1, 7, "FC") + Records(1, 3, unit);
        }
        rig.Answers.Box(answer);
        rig.Survey->MemoryBtn->click();
        QTEST(rig.Answers.Texts.value(0), "question");
        QTEST(rig.Cells(), "cells");
        QTEST(rig.Survey->StatusText(), "status");
        QCOMPARE(rig.Survey->Survey().Cell(0, 1).Factor, 1.0f);
    }

    // A refused entry is marked and changes nothing; a good one takes effect and is unmarked.
    void setupEntries_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("bad");
        QTest::addColumn<QString>("setup"); // rows columns x y mean u0 after the entry
        QTest::newRow("rows 60") << "RowsBox" << "60" << true << "4 5 1 1 - -";
        QTest::newRow("rows 0") << "RowsBox" << "0" << true << "4 5 1 1 - -";
        QTest::newRow("columns 51") << "ColumnsBox" << "51" << true << "4 5 1 1 - -";
        QTest::newRow("columns 7") << "ColumnsBox" << "7" << false << "4 7 1 1 - -";
        QTest::newRow("spacing 0") << "SpacingXEdit" << "0" << true << "4 5 1 1 - -";
        QTest::newRow("spacing negative") << "SpacingYEdit" << "-2" << true << "4 5 1 1 - -";
        QTest::newRow("spacing no number") << "SpacingXEdit" << "zwei" << true << "4 5 1 1 - -";
        QTest::newRow("spacing empty") << "SpacingXEdit" << "" << true << "4 5 1 1 - -";
        QTest::newRow("spacing with comma") << "SpacingXEdit" << "1,25" << false
                                            << "4 5 1.25 1 - -";
        QTest::newRow("average no number") << "MeanEdit" << "viel" << true << "4 5 1 1 - -";
        QTest::newRow("average 0") << "MeanEdit" << "0" << true << "4 5 1 1 - -";
        QTest::newRow("average 500") << "MeanEdit" << "500" << false << "4 5 1 1 500 -";
        QTest::newRow("U0 above 1") << "U0Edit" << "1,5" << true << "4 5 1 1 - -";
        QTest::newRow("U0 0.6") << "U0Edit" << "0.6" << false << "4 5 1 1 - 0.6";
    }
    void setupEntries()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        tSurveyRig rig;
        QWidget* w = rig.Survey->findChild<QWidget*>(field);
        QVERIFY(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, typed);
        QTEST(w->property("bad").toBool(), "bad");
        QTest::keyClick(w, Qt::Key_Return); // an entry is taken when it ends
        const tSurveySetup& s = rig.Survey->Survey().Setup();
        const auto optional = [](const std::optional<double>& v) {
            return v ? QString::number(*v) : QStringLiteral("-");
        };
        QTEST(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(s.Rows)
                  .arg(s.Columns)
                  .arg(s.SpacingX)
                  .arg(s.SpacingY)
                  .arg(optional(s.RequiredMean), optional(s.RequiredU0)),
              "setup");
        // A refused count goes back to the grid's; other fields keep the refused entry, marked.
        if (!qobject_cast<QSpinBox*>(w)) QTEST(w->property("bad").toBool(), "bad");
        QCOMPARE(rig.Survey->Survey().CellCount(), s.Rows * s.Columns);
    }

    // A new size with values in the grid asks first.
    void relayAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("measured");
        QTest::newRow("Ja") << "&Ja" << 3 << 0;
        QTest::newRow("Nein") << "&Nein" << 4 << 1;
        QTest::newRow("Abbrechen") << "Abbrechen" << 4 << 1;
    }
    void relayAsks()
    {
        QFETCH(QString, answer);
        tSurveyRig rig;
        rig.MeasurePoints({"1 E0 LX"});
        rig.Answers.Box(answer);
        rig.Survey->RowsBox->setValue(3);
        QCOMPARE(rig.Answers.Texts,
                 QStringList{QStringLiteral(
                     "Das Raster neu anlegen? Die 1 gemessenen Punkte werden verworfen.")});
        QTEST(rig.Survey->Survey().Rows(), "rows");
        QTEST(rig.Survey->RowsBox->value(), "rows");
        QTEST(rig.Survey->Survey().MeasuredCount(), "measured");
    }

    // Saved and opened again: the same survey; a bad file is refused with its reason and the
    // window keeps what it had.
    void saveAndOpen()
    {
        tSurveyRig rig;
        rig.Lay(2, 2);
        rig.MeasurePoints({"1 E0 LX", "2 E0 LX"});
        rig.ChosenPath = rig.Folder.filePath("room.q2survey");
        rig.Survey->SaveBtn->click();
        QVERIFY(!rig.Survey->Unsaved());
        const tSurvey saved = rig.Survey->Survey();
        QVERIFY(ReadSurveyFile(Read(rig.ChosenPath)).Survey == saved);

        rig.MeasurePoints({"3 E0 LX"});
        rig.Answers.Box(QStringLiteral("&Ja")); // give up the unsaved value
        rig.Survey->OpenBtn->click();
        QVERIFY(rig.Survey->Survey() == saved);
        QVERIFY(!rig.Survey->Unsaved());

        const QString bad = rig.Folder.filePath("bad.q2survey");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "quirrel2-survey", "version": 1, "name": "x", "rows": "vier"})");
        f.close();
        rig.ChosenPath = bad;
        rig.Answers.Box(QStringLiteral("&Ja")); // a new grid in place of the opened one
        rig.Lay(3, 3);
        const tSurvey before = rig.Survey->Survey();
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Survey->OpenBtn->click();
        QCOMPARE(rig.Answers.Texts.last(),
                 QString::fromUtf8("Messraster nicht geöffnet\nDie Datei ist beschädigt: das Feld "
                                   "„rows“ hat den falschen Typ."));
        QVERIFY(rig.Survey->Survey() == before);
        QCOMPARE(rig.Survey->RowsBox->value(), 3);
    }

    void failedSaveReported()
    {
        tSurveyRig rig;
        rig.MeasurePoints({"1 E0 LX"});
        rig.ChosenPath = rig.Folder.filePath("no such folder/room.q2survey");
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Survey->SaveBtn->click();
        QCOMPARE(rig.Answers.Texts,
                 QStringList{QStringLiteral("Die Datei konnte nicht gespeichert werden\n") +
                             SaveFailureReason({tSaveFailure::NoFolder, 0})});
        QVERIFY(rig.Survey->Unsaved());
    }

    // The report: a PDF with the figures and the verdicts in its text.
    void pdfReport()
    {
        tSurveyRig rig;
        rig.Survey->MeanEdit->setText(QStringLiteral("500"));
        rig.Survey->U0Edit->setText(QStringLiteral("0.8"));
        emit rig.Survey->U0Edit->editingFinished();
        rig.Lay(2, 2);
        rig.MeasurePoints({"400 E0 LX", "600 E0 LX", "700 E0 LX", "500 E0 LX"});
        rig.ChosenPath = rig.Folder.filePath("report.pdf");
        rig.Survey->PdfBtn->click();
        const QByteArray pdf = Read(rig.ChosenPath);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.size() > 2000);
        const QString text = PdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("Messraster-Bericht"), QStringLiteral("ORBITEL 7718 C / USB, KESTROM METER,502 VER 1.07"),
              QStringLiteral("Bewertungsfaktor: 1,00"),
              QStringLiteral("4 von 4"), QStringLiteral("550,00 lx"),
              QStringLiteral("400,00 lx"), QStringLiteral("700,00 lx"),
              QStringLiteral("erfüllt (550,00 lx)"),
              QStringLiteral("nicht erfüllt (0,73)"),
              QStringLiteral("600")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
        QVERIFY(rig.Survey->Unsaved()); // a report is no saved survey
    }

    void closeAsks_data()
    {
        QTest::addColumn<bool>("measured");
        QTest::addColumn<QString>("answer"); // empty: no question expected
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing measured") << false << "" << true;
        QTest::newRow("unsaved, Ja") << true << "&Ja" << true;
        QTest::newRow("unsaved, Nein") << true << "&Nein" << false;
        QTest::newRow("unsaved, Abbrechen") << true << "Abbrechen" << false;
    }
    void closeAsks()
    {
        QFETCH(bool, measured);
        QFETCH(QString, answer);
        tSurveyRig rig;
        if (measured) rig.MeasurePoints({"1 E0 LX"});
        if (!answer.isEmpty()) rig.Answers.Box(answer);
        rig.Survey->CloseBtn->click();
        QCOMPARE(rig.Answers.Texts, answer.isEmpty() ? QStringList() : QStringList{kCloseAsk});
        QTEST(!rig.Survey->isVisible(), "closed");
    }

    // Closing the main window closes the survey window through its question; kept open there,
    // the main window stays open with its meter.
    void mainWindowCloseAsksSurvey_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Ja") << "&Ja" << true;
        QTest::newRow("Abbrechen") << "Abbrechen" << false;
    }
    void mainWindowCloseAsksSurvey()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        tSurveyRig rig;
        rig.MeasurePoints({"1 E0 LX"});
        rig.Answers.Box(answer);
        QCOMPARE(rig.Form->close(), closed);
        QCOMPARE(rig.Answers.Texts, QStringList{kCloseAsk});
        QCOMPARE(rig.Form->isVisible(), !closed);
        QCOMPARE(rig.Session->HasMeter(), !closed);
        QCOMPARE(rig.Survey->isVisible(), !closed);
    }

    // The main window's own rules come first: readings in its list are asked about by "Ende",
    // and continuous measuring refuses the close before the survey is asked anything.
    void mainWindowRulesFirst()
    {
        tSurveyRig rig;
        rig.MeasurePoints({"1 E0 LX"});
        rig.Replies = {Phot("1 E0 LX")};
        rig.Press("cbtn");
        rig.Answers.Box(QStringLiteral("OK"));
        QVERIFY(!rig.Form->close());
        QCOMPARE(rig.Answers.Texts, QStringList{QStringLiteral("Bitte zunächst Messung beenden")});
        QVERIFY(rig.Survey->isVisible());
        rig.Press("cbtn");

        rig.Answers.Texts.clear();
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Press("QuitBtn");
        QCOMPARE(rig.Answers.Texts, (QStringList{kDiscard, kCloseAsk}));
        QVERIFY(!rig.Form->isVisible());
    }

    // The design size is the least the window gets; a larger window's room goes to the grid;
    // readings (with long verdicts and a status line) move no button and do not shrink the grid.
    void layout()
    {
        tSurveyRig rig;
        TSurveyForm* window = rig.Survey;
        QVERIFY(window->minimumWidth() >= 900 && window->minimumHeight() >= 620);
        window->resize(400, 300);
        LaidOut(window);
        QCOMPARE(window->size(), window->minimumSize());
        const QList<QRect> buttons = ButtonPlaces(window);
        const QSize grid = window->Grid->size();
        QCOMPARE(buttons.size(), 8);

        rig.Survey->MeanEdit->setText(QStringLiteral("500"));
        rig.Survey->U0Edit->setText(QStringLiteral("0.8"));
        emit rig.Survey->U0Edit->editingFinished();
        rig.MeasurePoints({"1234567 E-2 LX", "1 E0 LX"});
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("a rather long folder name/") +
                                             QString(120, u'x') + QStringLiteral(".q2survey"));
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Survey->SaveBtn->click(); // a long path in the status line
        LaidOut(window);
        QVERIFY(rig.Survey->ResultsLabel->text().contains(QString::fromUtf8("nicht erfüllt")));
        QCOMPARE(window->size(), window->minimumSize());
        QCOMPARE(ButtonPlaces(window), buttons);
        QCOMPARE(window->Grid->size(), grid);

        // A reading's new results and status line lay nothing out anew, and both keep the
        // whole room of their line.
        const tLayoutRequests requests(window);
        rig.MeasurePoints({"2 E0 LX"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(requests.Count, 0);
        for (QLabel* label : {window->ResultsLabel, window->findChild<QLabel*>("StatusLine")}) {
            QCOMPARE(label->width(), label->parentWidget()->width());
            QVERIFY(label->height() >= label->sizeHint().height());
        }

        window->resize(window->minimumSize() + QSize(300, 250));
        LaidOut(window);
        QCOMPARE(window->Grid->size(), grid + QSize(300, 250));
    }

    // An open window follows a switch of language: captions, hints, title, the results, the
    // unit, the status line and the set-up's numbers; an entry being refused stays as typed.
    void followsLanguageSwitch()
    {
        tSurveyRig rig;
        ShippedLanguages(rig);
        QLocale::setDefault(QLocale(QLocale::German));
        rig.Survey->SpacingXEdit->setText(QStringLiteral("1.5"));
        emit rig.Survey->SpacingXEdit->editingFinished();
        QCOMPARE(rig.Survey->SpacingXEdit->text(), QStringLiteral("1.5")); // as typed
        rig.MeasurePoints({"1234 E-1 LX"});
        rig.Survey->U0Edit->setText(QStringLiteral("viel"));
        emit rig.Survey->U0Edit->editingFinished();
        QCOMPARE(rig.Survey->StatusText(), QStringLiteral("Reihe 1, Spalte 1: 123,40 lx"));

        SwitchLanguage(rig, 1, QLocale::English);
        QCOMPARE(rig.Survey->windowTitle(), QStringLiteral("Survey grid"));
        QCOMPARE(rig.Survey->MeasureBtn->text(), QStringLiteral("Measure point"));
        QCOMPARE(rig.Survey->MeasureBtn->toolTip(),
                 QStringLiteral("Measure the current cell (Space, Return)"));
        QCOMPARE(rig.Survey->findChild<QLabel*>("RowsBoxLabel")->text(), QStringLiteral("Rows"));
        QCOMPARE(rig.Survey->findChild<QLabel*>("ResultsTitle")->text(), QStringLiteral("Results"));
        QCOMPARE(rig.Survey->UnitLabel->text(), QStringLiteral("Unit: lx"));
        QCOMPARE(rig.Survey->StatusText(), QStringLiteral("Row 1, column 1: 123.40 lx"));
        const QString results = rig.Survey->ResultsLabel->text();
        QVERIFY2(results.contains(QStringLiteral("Measured points")) &&
                     results.contains(QStringLiteral("123.40 lx")) &&
                     !results.contains(QStringLiteral("Mittelwert")),
                 qPrintable(results));
        QCOMPARE(rig.Survey->SpacingXEdit->text(), QStringLiteral("1.5"));
        QCOMPARE(rig.Survey->U0Edit->text(), QStringLiteral("viel"));
        QVERIFY(rig.Survey->U0Edit->property("bad").toBool());

        SwitchLanguage(rig, 0, QLocale::German);
        QCOMPARE(rig.Survey->MeasureBtn->text(), QStringLiteral("Punkt messen"));
        QCOMPARE(rig.Survey->SpacingXEdit->text(), QStringLiteral("1,5"));
        QCOMPARE(rig.Survey->StatusText(), QStringLiteral("Reihe 1, Spalte 1: 123,40 lx"));
        QVERIFY(rig.Survey->minimumWidth() >= 900);
    }

    // Numbers and the date of the report in the chosen language's format; the survey file and
    // the CSV file stay the same bytes in every language.
    void chosenLanguageFormats_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("German")
            << QLocale::German
            << QStringList{QStringLiteral("Bewertungsfaktor: 2,00"),
                           QString::fromUtf8("Abstand 1,25 m × 1,00 m"),
                           QStringLiteral("246,80 lx"), QStringLiteral("0,81")};
        QTest::newRow("English")
            << QLocale::English
            << QStringList{QStringLiteral("Bewertungsfaktor: 2.00"),
                           QString::fromUtf8("Abstand 1.25 m × 1.00 m"),
                           QStringLiteral("246.80 lx"), QStringLiteral("0.81")};
    }
    void chosenLanguageFormats()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(QStringList, printed);
        tSurveyRig rig;
        rig.Settings(QStringLiteral("2"), 2);
        rig.Lay(1, 2);
        rig.Survey->SpacingXEdit->setText(QStringLiteral("1,25"));
        emit rig.Survey->SpacingXEdit->editingFinished();
        rig.MeasurePoints({"1234 E-1 LX", "1 E2 LX"});
        QLocale::setDefault(QLocale(language));
        const QString report = rig.Folder.filePath(QStringLiteral("report.pdf"));
        rig.ChosenPath = report;
        rig.Survey->PdfBtn->click();
        const QString text = PdfText(Read(report));
        const QString date = QLocale(language).toString(
            QDateTime::fromMSecsSinceEpoch(rig.Clock.WallMs()), QLocale::ShortFormat);
        for (const QString& expected : printed + QStringList{date})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));

        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("room.q2survey"));
        rig.Survey->SaveBtn->click();
        QCOMPARE(Read(rig.ChosenPath), SurveyFileBytes(rig.Survey->Survey()));
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("room.csv"));
        rig.Survey->CsvBtn->click();
        const QByteArray csv = Read(rig.ChosenPath);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(csv, SurveyCsvBytes(rig.Survey->Survey()));
        QVERIFY(csv.contains("246.8"));
    }
};

QTEST_MAIN(TestSurveyForm)
#include "test_surveyform.moc"
