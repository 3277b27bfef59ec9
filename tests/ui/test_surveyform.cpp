// The survey window on the main window's scripted meter: "Punkt messen" through the measuring
// session with the main window's factor, overload and failed readings, a busy meter, the
// memory read into the empty cells, the set-up refusing bad entries, the files (the survey, a
// bad one, the PDF report), the questions before unsaved values are lost, and a close while
// the meter answers; the grid planned from the room's size, areas with derived requirements
// and presets, the daylight pass, the record, the user's presets file and the journal.
#include "measurerig.h"
#include "pdftext.h"
#include "survey/surveyfile.h"
#include "survey/surveyjournal.h"
#include "ui/surveydialogs.h"
#include "ui/surveyform.h"
#include "ui/surveyview.h"
#include "xlsxread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableWidget>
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
        SetSurveyPresetsFileForTesting(PresetsPath());
        Press("SurveyBtn");
        Survey = Form->SurveyWindow();
        QVERIFY(Survey);
        Survey->SetFileChooser([this](QWidget*, tSurveyFileKind, bool) { return ChosenPath; });
    }

    ~tSurveyRig() { SetSurveyPresetsFileForTesting(QString()); }

    QString PresetsPath() const { return Folder.filePath(QStringLiteral("survey-presets.txt")); }

    // The planning dialog answered: sides as typed, band item (0: 0,5 m, 1: none), role item.
    void AnswerPlan(const QString& length, const QString& width, int band, tAreaRole role,
                    QString* proposal = nullptr)
    {
        Answers.Dialog([=](QDialog* dialog) {
            auto* form = qobject_cast<TSurveyPlanForm*>(dialog);
            QVERIFY(form);
            form->LengthEdit->setText(length);
            form->WidthEdit->setText(width);
            form->BandCombo->setCurrentIndex(band);
            form->RoleCombo->setCurrentIndex(SurveyRoleItem(role));
            if (proposal) *proposal = form->ProposalLabel->text();
            form->OkBtn->click();
        });
    }
    // A field of the set-up typed and ended.
    void Type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        emit field->editingFinished();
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
        QCOMPARE(rig.Survey->Doc().Record.MeterModel, QStringLiteral("ORBITEL 7718 C / USB"));
        QCOMPARE(rig.Survey->Doc().Record.MeterVersion, QStringLiteral("KESTROM METER,502 VER 1.07"));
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
        const tSurveyDoc saved = rig.Survey->Doc();
        QVERIFY(ReadSurveyFile(Read(rig.ChosenPath)).Survey == saved);

        rig.MeasurePoints({"3 E0 LX"});
        rig.Answers.Box(QStringLiteral("&Ja")); // give up the unsaved value
        rig.Survey->OpenBtn->click();
        QVERIFY(rig.Survey->Doc() == saved);
        QVERIFY(!rig.Survey->Unsaved());

        const QString bad = rig.Folder.filePath("bad.q2survey");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "quirrel2-survey", "version": 1, "name": "x", "rows": "vier"})");
        f.close();
        rig.ChosenPath = bad;
        rig.Answers.Box(QStringLiteral("&Ja")); // a new grid in place of the opened one
        rig.Lay(3, 3);
        const tSurveyDoc before = rig.Survey->Doc();
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Survey->OpenBtn->click();
        QCOMPARE(rig.Answers.Texts.last(),
                 QString::fromUtf8("Messraster nicht geöffnet\nDie Datei ist beschädigt: das Feld "
                                   "„rows“ hat den falschen Typ."));
        QVERIFY(rig.Survey->Doc() == before);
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
             {QStringLiteral("Messraster-Bericht"), QStringLiteral("ORBITEL 7718 C / USB"),
              QStringLiteral("KESTROM METER,502 VER 1.07"), QStringLiteral("Bewertungsfaktor\n1,00"),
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
        QCOMPARE(buttons.size(), 15);

        rig.Survey->MeanEdit->setText(QStringLiteral("500"));
        rig.Survey->U0Edit->setText(QStringLiteral("0.8"));
        emit rig.Survey->U0Edit->editingFinished();
        rig.MeasurePoints({"1234567 E-2 LX", "1 E0 LX"});
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("a rather long folder name/") +
                                             QString(120, u'x') + QStringLiteral(".q2survey"));
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Survey->SaveBtn->click(); // a long path in the status line
        LaidOut(window);
        QVERIFY(rig.Survey->ResultsLabel->text().contains(QStringLiteral("2 von 20 gemessen")));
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

    // Numbers and the date of the report in the chosen language's format, and the CSV file in
    // its convention; the survey file stays the same bytes in every language.
    void chosenLanguageFormats_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("German")
            << QLocale::German
            << QStringList{QStringLiteral("Bewertungsfaktor\n2,00"),
                           QString::fromUtf8("Abstand 1,25 m × 1,00 m"),
                           QStringLiteral("246,80 lx"), QStringLiteral("0,81")};
        QTest::newRow("English")
            << QLocale::English
            << QStringList{QStringLiteral("Bewertungsfaktor\n2.00"),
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
        QCOMPARE(Read(rig.ChosenPath), SurveyFileBytes(rig.Survey->Doc()));
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("room.csv"));
        rig.Survey->CsvBtn->click();
        const QByteArray csv = Read(rig.ChosenPath);
        QLocale::setDefault(QLocale::c());
        const bool comma = language != QLocale::English;
        QCOMPARE(csv, SurveyCsvBytes(rig.Survey->Doc(), comma ? tCsvStyle{';', ','}
                                                              : tCsvStyle{',', '.'}));
        QVERIFY(csv.contains(comma ? ";246,8;" : ",246.8,"));
    }

    // "Exportieren …": the name's ending chooses the file; a name without one of the exports'
    // endings gets the file type chosen in the dialog.
    void exportPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("workbookType");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("workbook");
        QTest::newRow("workbook") << "room.xlsx" << false << "room.xlsx" << true;
        QTest::newRow("ending in capitals") << "ROOM.XLSX" << false << "ROOM.XLSX" << true;
        QTest::newRow("CSV whatever the type") << "room.csv" << true << "room.csv" << false;
        QTest::newRow("text file") << "room.txt" << true << "room.txt" << false;
        QTest::newRow("no ending, workbook type") << "Raum 1.2" << true << "Raum 1.2.xlsx" << true;
        QTest::newRow("no ending, CSV type") << "room" << false << "room.csv" << false;
    }
    void exportPath()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, workbookType);
        const QString path =
            SurveyExportPath(chosen, workbookType ? tSurveyExport::Workbook : tSurveyExport::Csv);
        QTEST(path, "path");
        QTEST(SurveyExportOf(path) == tSurveyExport::Workbook, "workbook");
    }

    // A name ending in ".xlsx" gets the workbook: the grid as measured, in the window's
    // language, saved through the safe save.
    void exportWorkbook()
    {
        tSurveyRig rig;
        rig.Lay(1, 2);
        rig.MeasurePoints({"1234 E-1 LX", "1 E2 LX"});
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("room.xlsx"));
        rig.Survey->CsvBtn->click();
        QCOMPARE(rig.Survey->StatusText(), QStringLiteral("Gespeichert: ") + rig.ChosenPath);
        const tXlsxRead book = ReadXlsxFile(rig.ChosenPath);
        QVERIFY2(book.Ok(), qPrintable(book.Error));
        QCOMPARE(book.Names(), (QStringList{"Raster 1 Gesamter Raum", "Messpunkte", "Ergebnisse",
                                            "Messprotokoll"}));
        const tXlsxReadSheet& grid = book.Sheets.front();
        QCOMPARE(grid.Cell(2, 2).Type, tXlsxCell::tType::Number);
        QCOMPARE(grid.Cell(2, 2).Number, 123.4);
        QCOMPARE(grid.Cell(2, 3).Number, 100.0);
        QCOMPARE(book.Sheet(QStringLiteral("Messpunkte"))->Cell(1, 7).Text,
                 QStringLiteral("Datum und Uhrzeit"));
        QVERIFY(book.Sheet(QStringLiteral("Messpunkte"))->Cell(2, 7).Date);
    }

    // "Raster planen": the grid the standard's rule gives for the room's size, shown while it
    // is typed and laid on OK; the hand-typed counts stay possible afterwards.
    void planGrid_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("band"); // item: 0 the 0,5 m band, 1 none
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("setup"); // columns rows x y length width band
        QTest::newRow("office 5 x 4 m, 0,5 m band")
            << "5" << "4" << 0
            << QString::fromUtf8("8 × 6 Punkte, Abstand 0,50 m × 0,50 m; erster Punkt 0,75 m "
                                 "und 0,75 m von der Wand")
            << "8 6 0.5 0.5 5 4 0.5";
        // Twice as long as wide: the rule takes the shorter side.
        QTest::newRow("desk at the wall, no band")
            << "1,6" << "0.8" << 1
            << QString::fromUtf8("10 × 5 Punkte, Abstand 0,16 m × 0,16 m; erster Punkt 0,08 m")
            << "10 5 0.16 0.16 1.6 0.8 0";
        // 3 m / 7: the field shows six digits, and leaving it keeps the exact spacing.
        QTest::newRow("3 x 2 m, no band: a spacing of 3 / 7 m")
            << "3" << "2" << 1
            << QString::fromUtf8("7 × 5 Punkte, Abstand 0,43 m × 0,40 m")
            << "7 5 0.428571 0.4 3 2 0";
    }
    void planGrid()
    {
        QFETCH(QString, length);
        QFETCH(QString, width);
        QFETCH(int, band);
        QFETCH(QString, proposal);
        tSurveyRig rig;
        QString shown;
        rig.AnswerPlan(length, width, band, tAreaRole::Task, &shown);
        rig.Survey->PlanBtn->click();
        QVERIFY2(shown.contains(proposal), qPrintable(shown));
        const tSurveySetup& s = rig.Survey->Survey().Setup();
        QTEST(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                  .arg(s.Columns)
                  .arg(s.Rows)
                  .arg(s.SpacingX)
                  .arg(s.SpacingY)
                  .arg(s.Length)
                  .arg(s.Width)
                  .arg(s.Band),
              "setup");
        QCOMPARE(rig.Survey->Survey().CellCount(), s.Rows * s.Columns);
        QCOMPARE(rig.Survey->ColumnsBox->value(), s.Columns);
        const double spacing = s.SpacingX;
        emit rig.Survey->SpacingXEdit->editingFinished();
        QCOMPARE(rig.Survey->Survey().Setup().SpacingX, spacing);
        QCOMPARE(rig.Survey->Survey().Setup().Role, tAreaRole::Task);
        rig.Survey->RowsBox->setValue(2);
        QCOMPARE(rig.Survey->Survey().Rows(), 2);
    }

    // A grid too small to plan keeps OK off; planned anew over values, the window asks first.
    void planRefusedOrAsked()
    {
        tSurveyRig rig;
        rig.Answers.Dialog([](QDialog* dialog) {
            auto* form = qobject_cast<TSurveyPlanForm*>(dialog);
            QVERIFY(form);
            form->LengthEdit->setText(QStringLiteral("0,8"));
            form->WidthEdit->setText(QStringLiteral("zwei"));
            QVERIFY(!form->OkBtn->isEnabled());
            QVERIFY(form->WidthEdit->property("bad").toBool());
            form->CancelBtn->click();
        });
        rig.Survey->PlanBtn->click();
        QCOMPARE(rig.Survey->Survey().CellCount(), 20);

        rig.MeasurePoints({"1 E0 LX"});
        rig.AnswerPlan(QStringLiteral("5"), QStringLiteral("4"), 0, tAreaRole::General);
        rig.Answers.Box(QStringLiteral("&Nein"));
        rig.Survey->PlanBtn->click();
        QCOMPARE(rig.Answers.Texts.value(0),
                 QStringLiteral("Das Raster neu anlegen? Die 1 gemessenen Punkte werden verworfen."));
        QCOMPARE(rig.Survey->Survey().CellCount(), 20);
        QCOMPARE(rig.Survey->Survey().MeasuredCount(), 1);
    }

    // The task area's requirements, typed or from a preset, give the surrounding and the
    // background theirs, shown read-only; the maintenance factor goes with them.
    void areasWithDerivedTargets_data()
    {
        QTest::addColumn<tAreaRole>("role");
        QTest::addColumn<QString>("typed");   // the task's Ēm and U0 typed, or "preset"
        QTest::addColumn<QString>("derived"); // the new area's Ēm, U0 and factor as shown
        QTest::newRow("surrounding of 500 lx") << tAreaRole::Surrounding << "500 0,6"
                                               << "300 0,4 0,8";
        QTest::newRow("background of 500 lx") << tAreaRole::Background << "500 0,6"
                                              << "100 0,1 0,8";
        QTest::newRow("surrounding of the drawing preset")
            << tAreaRole::Surrounding << "preset" << "500 0,4 0,8";
    }
    void areasWithDerivedTargets()
    {
        QFETCH(tAreaRole, role);
        QFETCH(QString, typed);
        tSurveyRig rig;
        TSurveyForm* w = rig.Survey;
        tFormRig::Choose(w->RoleCombo, SurveyRoleItem(tAreaRole::Task));
        if (typed == QStringLiteral("preset")) {
            const auto& presets = w->Presets();
            const auto drawing = std::find_if(presets.begin(), presets.end(), [](const tTaskPreset& p) {
                return p.Key == QStringLiteral("taskDrawingPreset");
            });
            QVERIFY(drawing != presets.end());
            tFormRig::Choose(w->PresetCombo, int(drawing - presets.begin()) + 1);
            QCOMPARE(w->MeanEdit->text(), QStringLiteral("750"));
        } else {
            rig.Type(w->MeanEdit, typed.section(u' ', 0, 0));
            rig.Type(w->U0Edit, typed.section(u' ', 1, 1));
        }
        rig.Type(w->FactorEdit, QStringLiteral("0,8"));

        rig.AnswerPlan(QStringLiteral("3"), QStringLiteral("2"), 1, role);
        w->AddAreaBtn->click();
        QCOMPARE(w->Doc().AreaCount(), 2);
        QCOMPARE(w->Doc().Active(), 1);
        QCOMPARE(w->AreaCombo->count(), 2);
        QCOMPARE(w->AreaCombo->currentText(), QStringLiteral("2: ") + SurveyRoleName(role));
        const QStringList shown{w->MeanEdit->text(), w->U0Edit->text(), w->FactorEdit->text()};
        QTEST(shown.join(u' '), "derived");
        QVERIFY(w->MeanEdit->isReadOnly() && w->U0Edit->isReadOnly());
        QVERIFY(!w->PresetCombo->isEnabled());

        // The task changed later: the derived area follows.
        tFormRig::Choose(w->AreaCombo, 0);
        QCOMPARE(w->Doc().Active(), 0);
        QVERIFY(!w->MeanEdit->isReadOnly());
        tFormRig::Choose(w->PresetCombo, 0);
        rig.Type(w->MeanEdit, QStringLiteral("1000"));
        QVERIFY(w->Doc().Area(0).Setup().Preset.isEmpty());
        QCOMPARE(w->Doc().Area(1).Setup().RequiredMean,
                 std::optional<double>(role == tAreaRole::Surrounding ? 500.0 : 500.0 / 3));

        // The last area cannot go; another one can, after a question when it holds values.
        QVERIFY(w->RemoveAreaBtn->isEnabled());
        w->RemoveAreaBtn->click();
        QCOMPARE(w->Doc().AreaCount(), 1);
        QCOMPARE(w->Doc().Area(0).Setup().Role, role);
        QVERIFY(!w->RemoveAreaBtn->isEnabled());
    }

    // Readings go into the active area; the area that was active when "Punkt messen" was
    // pressed gets the reading.
    void readingsGoToTheActiveArea()
    {
        tSurveyRig rig;
        TSurveyForm* w = rig.Survey;
        rig.Lay(1, 2);
        rig.AnswerPlan(QStringLiteral("2"), QStringLiteral("2"), 1, tAreaRole::General);
        w->AddAreaBtn->click();
        rig.MeasurePoints({"7 E0 LX"});
        tFormRig::Choose(w->AreaCombo, 0);
        rig.MeasurePoints({"3 E0 LX"});
        QCOMPARE(w->Doc().Area(0).MeasuredCount(), 1);
        QCOMPARE(w->Doc().Area(1).MeasuredCount(), 1);
        QCOMPARE(w->Doc().Area(1).Cell(0).Value, 7.0f);
        rig.Answers.Box(QStringLiteral("&Nein"));
        w->RemoveAreaBtn->click();
        QCOMPARE(rig.Answers.Texts.value(0),
                 QString::fromUtf8("Den Bereich „1: Gesamter Raum“ mit 1 gemessenen Punkten entfernen?"));
        QCOMPARE(w->Doc().AreaCount(), 2);
    }

    // The daylight pass: each cell holds both readings and the figures count with the
    // difference; the status line and the button say which pass is measured.
    void daylightPass()
    {
        tSurveyRig rig;
        TSurveyForm* w = rig.Survey;
        rig.Lay(1, 2);
        rig.MeasurePoints({"500 E0 LX", "600 E0 LX"});
        QVERIFY(w->DarkPassBtn->isVisible() && !w->LitPassBtn->isVisible());
        w->DarkPassBtn->click();
        QCOMPARE(w->StatusText(), QString::fromUtf8("Tageslichtdurchgang: Beleuchtung aus, jeden "
                                                    "Punkt noch einmal messen."));
        QVERIFY(!w->DarkPassBtn->isVisible() && w->LitPassBtn->isVisible());
        QCOMPARE(rig.Current(), QStringLiteral("0,0"));
        QCOMPARE(w->Survey().MeasuredCount(), 0); // a cell counts once both readings are in
        rig.MeasurePoints({"100 E0 LX"});
        QCOMPARE(w->StatusText(), QStringLiteral("Tageslicht, Reihe 1, Spalte 1: 100,00 lx"));
        rig.MeasurePoints({"150 E0 LX"});
        QCOMPARE(rig.Cells(), QStringLiteral("500 600")); // the lit readings stay
        QCOMPARE(w->Survey().Cell(1).DarkValue, 150.0f);
        QCOMPARE(w->View().Figures.Mean, 425.0);
        QCOMPARE(w->View().Figures.Min, 400.0);
        QVERIFY(w->ResultsLabel->text().contains(QStringLiteral("425,00 lx")));
        w->LitPassBtn->click();
        QCOMPARE(w->Survey().Pass(), tSurveyPass::Lit);
        QCOMPARE(w->StatusText(), QStringLiteral("Beleuchtungsdurchgang: Beleuchtung an."));
    }

    // No verdict while points are missing: the requirements' rows say how many are measured.
    void noVerdictWhileMissing()
    {
        tSurveyRig rig;
        rig.Type(rig.Survey->MeanEdit, QStringLiteral("300"));
        rig.Lay(2, 2);
        rig.MeasurePoints({"400 E0 LX", "500 E0 LX", "600 E0 LX"});
        QString results = rig.Survey->ResultsLabel->text();
        QVERIFY2(results.contains(QStringLiteral("3 von 4 gemessen")) &&
                     !results.contains(QString::fromUtf8("erfüllt")),
                 qPrintable(results));
        rig.MeasurePoints({"700 E0 LX"});
        results = rig.Survey->ResultsLabel->text();
        QVERIFY2(results.contains(QString::fromUtf8("erfüllt")) &&
                     !results.contains(QStringLiteral("4 von 4 gemessen")),
                 qPrintable(results));
    }

    // The record as typed goes into the survey file and comes back from it; the calibration
    // date is remembered for the meter's serial and filled in when the serial is typed again;
    // a refused entry keeps the dialog open.
    void recordSavedAndRead()
    {
        tSurveyRig rig;
        TSurveyForm* w = rig.Survey;
        rig.MeasurePoints({"1 E0 LX"});
        bool refused = false;
        rig.Answers.Dialog([&refused](QDialog* dialog) {
            auto* form = qobject_cast<TSurveyRecordForm*>(dialog);
            QVERIFY(form);
            QCOMPARE(form->MeterLabel->text(),
                     QStringLiteral("ORBITEL 7718 C / USB, KESTROM METER,502 VER 1.07"));
            form->SiteEdit->setText(QStringLiteral("Hauptstr. 1, Musterstadt"));
            form->RoomEdit->setText(QStringLiteral("2.14"));
            form->ClientEdit->setText(QStringLiteral("Muster GmbH"));
            form->SurveyorEdit->setText(QStringLiteral("A. Prüfer"));
            form->SerialEdit->setText(QStringLiteral("SN 4711/a"));
            form->CalibrationEdit->setText(QStringLiteral("3.2.2026"));
            form->HeightEdit->setText(QStringLiteral("-0,75"));
            form->TemperatureEdit->setText(QStringLiteral("21,5"));
            form->VoltageEdit->setText(QStringLiteral("230"));
            form->BurnInEdit->setText(QStringLiteral("120"));
            form->WarmUpEdit->setText(QStringLiteral("20"));
            form->NorthEdit->setText(QStringLiteral("90"));
            form->DaylightBox->setChecked(true);
            form->NotesEdit->setPlainText(QStringLiteral("Jalousien geschlossen\nzweite Zeile"));
            form->OkBtn->click();
            refused = form->isVisible() && form->HeightEdit->property("bad").toBool();
            form->HeightEdit->setText(QStringLiteral("0,75"));
            form->OkBtn->click();
        });
        w->RecordBtn->click();
        QVERIFY(refused);
        const tSurveyRecord& r = w->Doc().Record;
        QCOMPARE(r.Site, QStringLiteral("Hauptstr. 1, Musterstadt"));
        QCOMPARE(r.CalibrationDate, QDate(2026, 2, 3));
        QCOMPARE(r.HeightM, std::optional<double>(0.75));
        QCOMPARE(r.TemperatureC, std::optional<double>(21.5));
        QCOMPARE(r.NorthDeg, std::optional<double>(90));
        QVERIFY(r.DaylightExcluded);
        QVERIFY(w->Unsaved());

        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("record.q2survey"));
        w->SaveBtn->click();
        const tSurveyFileResult read = ReadSurveyFile(Read(rig.ChosenPath));
        QVERIFY(read.Ok());
        QVERIFY(read.Survey.Record == r);

        // A new survey: the serial brings its calibration date back, and cancel changes nothing.
        QCOMPARE(RememberedCalibration(QStringLiteral("SN 4711/a")), QDate(2026, 2, 3));
        rig.Answers.Dialog([](QDialog* dialog) {
            auto* form = qobject_cast<TSurveyRecordForm*>(dialog);
            QVERIFY(form);
            form->CalibrationEdit->clear();
            form->SerialEdit->setText(QStringLiteral("SN 4711/a"));
            emit form->SerialEdit->editingFinished();
            QCOMPARE(form->CalibrationEdit->text(), QStringLiteral("2026-02-03"));
            form->SerialEdit->setText(QStringLiteral("other"));
            form->CancelBtn->click();
        });
        w->RecordBtn->click();
        QVERIFY(w->Doc().Record == r);
        QVERIFY(!w->Unsaved());
    }

    // The user's presets file: its tasks are offered beside the shipped ones, a bad line is
    // named in the status line, and the table dialog writes the file.
    void userPresets()
    {
        tSurveyRig rig;
        {
            QFile f(rig.PresetsPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("# eigene\nLabor\t1000\t0.7\nKaputt\tviel\t0.5\n");
        }
        rig.Survey->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rig.Press("SurveyBtn");
        TSurveyForm* w = rig.Form->SurveyWindow();
        QVERIFY(w);
        QCOMPARE(w->StatusText(),
                 QString::fromUtf8("Vorgabendatei %1: Zeile 3 nicht lesbar und übergangen.")
                     .arg(rig.PresetsPath()));
        QCOMPARE(w->Presets().back().Name, QStringLiteral("Labor"));
        QCOMPARE(w->PresetCombo->count(), int(w->Presets().size()) + 1);

        rig.Answers.Dialog([](QDialog* dialog) {
            auto* form = qobject_cast<TSurveyPresetsForm*>(dialog);
            QVERIFY(form);
            QCOMPARE(form->Table->rowCount(), 1);
            form->AddBtn->click();
            form->Table->item(1, 0)->setText(QStringLiteral("Werkbank"));
            form->Table->item(1, 1)->setText(QStringLiteral("0"));
            form->Table->item(1, 2)->setText(QStringLiteral("0,6"));
            form->OkBtn->click(); // Ēm of 0: refused, marked
            QVERIFY(form->isVisible());
            QCOMPARE(form->Table->item(1, 1)->foreground().color(), QColor(Qt::red));
            form->Table->item(1, 1)->setText(QStringLiteral("750"));
            form->OkBtn->click();
        });
        w->PresetsBtn->click();
        QCOMPARE(Read(rig.PresetsPath()),
                 TaskPresetBytes({tTaskPreset{QStringLiteral("Labor"), 1000, 0.7, QString()},
                                  tTaskPreset{QStringLiteral("Werkbank"), 750, 0.6, QString()}}));
        QCOMPARE(w->Presets().back().Name, QStringLiteral("Werkbank"));
        QCOMPARE(w->PresetCombo->count(), int(w->Presets().size()) + 1);
    }

    // The journal follows every change, is marked when the survey is saved, and goes when
    // the user closes the window having decided; the program ended unasked keeps it. A
    // survey restored from it shows as unsaved.
    void journal_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("programEnds");
        QTest::addColumn<bool>("kept");
        QTest::newRow("saved, closed") << true << false << false;
        QTest::newRow("not wanted, closed") << false << false << false;
        QTest::newRow("program ended") << false << true << true;
    }
    void journal()
    {
        QFETCH(bool, save);
        QFETCH(bool, programEnds);
        tSurveyRig rig;
        const QString path = rig.Folder.filePath(QStringLiteral("survey.journal"));
        tSurveyJournal journal(path);
        TSurveyForm* w = rig.Survey;
        w->SetJournal(&journal);
        const auto left = [&] { return ReadSurveyJournal(Read(path)); };
        rig.MeasurePoints({"5 E0 LX"});
        QVERIFY(left().Survey == w->Doc());
        QVERIFY(left().Unsaved);
        rig.Type(w->NameEdit, QStringLiteral("Flur"));
        rig.AnswerPlan(QStringLiteral("2"), QStringLiteral("2"), 1, tAreaRole::Task);
        w->AddAreaBtn->click();
        QVERIFY(left().Survey == w->Doc());
        if (save) {
            rig.ChosenPath = rig.Folder.filePath(QStringLiteral("s.q2survey"));
            w->SaveBtn->click();
            QVERIFY(!left().Unsaved);
        }
        const tSurveyDoc doc = w->Doc();
        if (programEnds) {
            w->Discard();
        } else {
            if (!save) rig.Answers.Box(QStringLiteral("&Ja"));
            w->CloseBtn->click();
        }
        QVERIFY(!w->isVisible());
        QTEST(QFile::exists(path), "kept");
        w->SetJournal(nullptr);
        if (!programEnds) return;

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rig.Press("SurveyBtn");
        TSurveyForm* again = rig.Form->SurveyWindow();
        again->Restore(left().Survey.value());
        QVERIFY(again->Doc() == doc);
        QVERIFY(again->Unsaved());
        QCOMPARE(again->NameEdit->text(), QString());
        QCOMPARE(again->AreaCombo->count(), 2);
    }

    // A screen reader gets a name for every control that takes the focus, in the window and
    // in each of its dialogs.
    void namedForScreenReaders_data()
    {
        QTest::addColumn<QString>("button"); // empty: the window itself
        QTest::newRow("window") << "";
        QTest::newRow("Raster planen") << "PlanBtn";
        QTest::newRow("Messprotokoll") << "RecordBtn";
        QTest::newRow("Vorgaben bearbeiten") << "PresetsBtn";
    }
    void namedForScreenReaders()
    {
        QFETCH(QString, button);
        tSurveyRig rig;
        QStringList unnamed;
        const auto check = [&unnamed](QWidget* window) {
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->isWindow()) continue;
                // Qt's own parts (a spin box's field, a view's viewport) are read with their owner.
                if (w->objectName().startsWith(QLatin1String("qt_")) ||
                    qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
                    continue;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
                if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                           w->objectName());
            }
        };
        if (button.isEmpty()) {
            check(rig.Survey);
        } else {
            rig.Answers.Dialog([&check](QDialog* dialog) {
                check(dialog);
                dialog->reject();
            });
            rig.Survey->findChild<QPushButton*>(button)->click();
            QVERIFY(rig.Answers.AllUsed());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    }
};

QTEST_MAIN(TestSurveyForm)
#include "test_surveyform.moc"
