// The emergency-lighting window on the main window's scripted meter and virtual clock: a route
// measured point by point to its verdicts, the switch-over logged as fast as the meter answers
// with the mark set by key or button, a duration run's progress and verdict, the file saved and
// opened again (and bad files refused), the journal's record offered back after a kill, the
// entry only for illuminance meters, and names for screen readers.
#include "measurerig.h"
#include "meter/model.h"
#include "survey/emergencyfile.h"
#include "survey/emergencyjournal.h"
#include "ui/emergencydialogs.h"
#include "ui/emergencyform.h"
#include "ui/surveyview.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>
#include <set>

namespace {

struct tEmergencyRig : tMeasureRig {
    TEmergencyForm* Window = nullptr;
    QString ChosenPath;
    // The light at the meter, lux, by the virtual time in ms; the meter's replies follow it.
    std::function<double(int64_t nowMs)> Light = [](int64_t) { return 2.0; };

    explicit tEmergencyRig(const QByteArray& model = "502", bool journal = false)
        : tMeasureRig(model, 0, journal)
    {
        SetEmergencyLimitsFileForTesting(Folder.filePath(QStringLiteral("emergency-limits.txt")));
        AnswerLight();
        Open();
    }
    ~tEmergencyRig() { SetEmergencyLimitsFileForTesting(QString()); }

    void Open()
    {
        Press("EmergencyBtn");
        Window = Form->EmergencyWindow();
        QVERIFY(Window);
        Window->SetFileChooser([this](QWidget*, tEmergencyFileKind, bool) { return ChosenPath; });
    }
    // The meter answers "MEASURE:PHOT?" with the light of the moment, in mlx.
    void AnswerLight()
    {
        const auto other = Ftdi.Responder;
        Ftdi.Responder = [this, other](const QByteArray& line) {
            if (line != "MEASURE:PHOT?") return other(line);
            return Phot(QByteArray::number(qRound64(Light(Clock.Now) * 1000)) + " E-3 LX");
        };
    }
    void Add(tEmergencyKind kind)
    {
        Window->KindCombo->setCurrentIndex(int(kind));
        Window->AddBtn->click();
    }
    static void Type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        emit field->editingFinished();
    }
    const tEmergencyCheck& Check() const
    {
        return Window->Doc().Checks.at(size_t(Window->Current()));
    }
    // Every point of the grid check shown, in the walk's order, with the light lux(row, column).
    void MeasureAll(const std::function<double(int row, int column)>& lux)
    {
        for (int guard = 0; guard < 200 && Check().Points.Current() >= 0; ++guard) {
            const tSurvey& points = Check().Points;
            const int cell = points.Current();
            const double value = lux(points.RowOf(cell), points.ColumnOf(cell));
            Light = [value](int64_t) { return value; };
            Window->MeasureBtn->click();
        }
    }
    // Events until the running switch-over has ended (each reading asks for the next).
    void RunOut()
    {
        for (int guard = 0; guard < 20000 && Window->Running(); ++guard)
            QCoreApplication::processEvents();
    }
    QString Results() const { return Window->ResultsLabel->accessibleName(); }
};

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEmergencyForm : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::German)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // The entry on the start page, for illuminance meters only; one window at a time.
    void entry_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ORBITEL 7718 C") << QByteArray("502") << true;
        QTest::newRow("ORBITEL 7718 B") << QByteArray("503") << true;
        QTest::newRow("ZENTA-SPOT 2") << QByteArray("508") << false;
    }
    void entry()
    {
        QFETCH(QByteArray, model);
        QFETCH(bool, enabled);
        tMeasureRig rig(model);
        QCOMPARE(rig.ButtonNamed("EmergencyBtn")->isEnabled(), enabled);
        QVERIFY(!rig.ButtonNamed("EmergencyBtn")->toolTip().isEmpty()); // says why
        if (!enabled) return;
        rig.Press("EmergencyBtn");
        TEmergencyForm* window = rig.Form->EmergencyWindow();
        QVERIFY(window && window->isVisible() && window->isWindow());
        rig.Press("EmergencyBtn");
        QCOMPARE(rig.Form->EmergencyWindow(), window);
        QCOMPARE(rig.Form->findChildren<TEmergencyForm*>().size(), 1);
    }

    // An escape route measured through the window: the centre line's Emin and ratio (with
    // band pairs the band's lowest point too) judged by EN 1838's preset; no verdict while a
    // point is missing.
    void routeVerdicts_data()
    {
        QTest::addColumn<bool>("band");
        QTest::addColumn<QList<double>>("centre"); // lux along the centre line, by column
        QTest::addColumn<double>("edge");          // lux at the band's edges
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("emin");
        QTest::newRow("lit evenly") << false << QList<double>{1.5, 2, 3, 1.2} << 0.0 << "erfüllt"
                                    << "1,20 lx";
        QTest::newRow("a dark stretch")
            << false << QList<double>{0.8, 2, 3, 2} << 0.0 << "nicht erfüllt"
            << "0,80 lx";
        QTest::newRow("too uneven") << false << QList<double>{1, 50, 2, 2} << 0.0 << "nicht erfüllt"
                                    << "1,00 lx";
        QTest::newRow("band bright enough") << true << QList<double>{2, 2, 2, 2} << 0.6 << "erfüllt"
                                            << "2,00 lx";
        QTest::newRow("band too dark")
            << true << QList<double>{2, 2, 2, 2} << 0.4 << "nicht erfüllt"
            << "2,00 lx";
    }
    void routeVerdicts()
    {
        QFETCH(bool, band);
        QFETCH(QList<double>, centre);
        QFETCH(double, edge);
        QFETCH(QString, verdict);
        tEmergencyRig rig;
        rig.Add(tEmergencyKind::Route);
        rig.Type(rig.Window->NameEdit, QStringLiteral("Flur EG"));
        // 4 m by 2 m at 1 m spacing: four points on the centre line (the band's edges with
        // pairs); with pairs the band's margin leaves 3 m, still four points at 1 m or less.
        rig.Type(rig.Window->LengthEdit, band ? QStringLiteral("4,5") : QStringLiteral("4"));
        rig.Type(rig.Window->WidthEdit, QStringLiteral("2"));
        rig.Type(rig.Window->SpacingEdit, QStringLiteral("1"));
        rig.Window->BandBox->setChecked(band);
        rig.Window->PlanBtn->click();
        QCOMPARE(rig.Check().Points.Columns(), 4);
        QCOMPARE(rig.Check().Points.Rows(), band ? 3 : 1);
        const int centreRow = band ? 1 : 0;
        // All but the last point: counted, not judged.
        int left = rig.Check().Points.CellCount();
        for (int guard = 0; guard < 50 && left > 1; ++guard, --left) {
            const tSurvey& points = rig.Check().Points;
            const int cell = points.Current();
            const double v = points.RowOf(cell) == centreRow ? centre[points.ColumnOf(cell)] : edge;
            rig.Light = [v](int64_t) { return v; };
            rig.Window->MeasureBtn->click();
        }
        const int total = rig.Check().Points.CellCount();
        const QString part = QStringLiteral("%1 von %2 gemessen").arg(total - 1).arg(total);
        QVERIFY2(rig.Window->CheckCombo->currentText().endsWith(QStringLiteral("(%1)").arg(part)),
                 qPrintable(rig.Window->CheckCombo->currentText()));
        QVERIFY(rig.Results().contains(QStringLiteral("Ergebnis: ") + part));
        QVERIFY(!rig.Results().contains(QStringLiteral("erfüllt")));
        rig.MeasureAll(
            [&](int row, int column) { return row == centreRow ? centre[column] : edge; });
        QCOMPARE(rig.Window->CheckCombo->currentText(),
                 QStringLiteral("1: Rettungsweg – Flur EG (%1)").arg(verdict));
        QVERIFY2(rig.Results().contains(QStringLiteral("Ergebnis: ") + verdict),
                 qPrintable(rig.Results()));
        QFETCH(QString, emin);
        QVERIFY2(rig.Results().contains(QStringLiteral("Emin (Mittellinie): ") + emin),
                 qPrintable(rig.Results()));
        QVERIFY(rig.Window->Unsaved());
        QCOMPARE(rig.List().Count(), 0); // the main window's list is not touched
        QCOMPARE(rig.Window->LimitsLabel->text().left(7), QStringLiteral("EN 1838"));
    }

    // The switch-over on a ramp: half the required 1 lx 4 s after the mark, all of it after
    // 61 s. The readings come back to back at the meter's pace; the times, the verdicts and the
    // curve's resolution (the readings' interval) are shown.
    void switchOverRamp()
    {
        tEmergencyRig rig;
        rig.Add(tEmergencyKind::SwitchOver);
        const int fastest = FastestReadingMs(*ModelTraits(tModel::Orbitel7718C));
        QCOMPARE(fastest, 139); // 100 ms pause and 34 characters at 9600 baud
        QVERIFY2(rig.Window->RateLabel->text().contains(QStringLiteral("%1 ms").arg(fastest)),
                 qPrintable(rig.Window->RateLabel->text()));
        int64_t mark = -1;
        rig.Light = [&mark](int64_t now) {
            if (mark < 0) return 0.0;
            const double s = (now - mark) / 1000.0;
            return s < 4 ? 0.3 : s < 61 ? 0.7 : 1.1;
        };
        rig.Window->StartBtn->click();
        QVERIFY(rig.Window->Running());
        for (int guard = 0; guard < 100 && rig.Check().Series.size() < 10; ++guard)
            QCoreApplication::processEvents();
        mark = rig.Clock.Now;
        rig.Window->MarkBtn->click();
        rig.RunOut();
        QVERIFY(!rig.Window->Running());
        const tEmergencyCheck& check = rig.Check();
        QCOMPARE(*check.MarkMs, rig.Clock.WallStart + mark);
        // Back to back: every gap the same, as the meter's exchange takes.
        std::set<int64_t> gaps;
        for (size_t i = 1; i < check.Series.size(); ++i)
            gaps.insert(check.Series[i].StampMs - check.Series[i - 1].StampMs);
        QCOMPARE(int(gaps.size()), 1);
        const int64_t interval = *gaps.begin();
        QVERIFY(interval > 0 && interval <= fastest);
        const tSwitchOverResult r = SwitchOver(check);
        QCOMPARE(int64_t(r.ResolutionMs), interval);
        // Within a reading of the ramp's edges (stamped when the reading has come).
        QVERIFY(*r.HalfS >= 4 && *r.HalfS <= 4 + interval / 1000.0);
        QVERIFY(*r.FullS >= 61 && *r.FullS <= 61 + interval / 1000.0);
        const QString results = rig.Results();
        const auto seconds = [](double s) {
            return QString::number(s, 'f', 1).replace(u'.', u',') + QStringLiteral(" s");
        };
        QVERIFY2(
            results.contains(QStringLiteral("50 % (0,50 lx) erreicht nach: ") + seconds(*r.HalfS)),
            qPrintable(results));
        QVERIFY(results.contains(QStringLiteral("50 % nach höchstens 5,0 s: erfüllt")));
        QVERIFY(results.contains(QStringLiteral("100 % (1,00 lx) erreicht nach: ") +
                                 seconds(*r.FullS)));
        QVERIFY(results.contains(QStringLiteral("100 % nach höchstens 60,0 s: nicht erfüllt")));
        QVERIFY(results.contains(QStringLiteral("Zeitauflösung: %1 ms").arg(interval)));
        QVERIFY(rig.Window->RateLabel->text().contains(QStringLiteral("%1 ms").arg(interval)));
        QVERIFY(rig.Window->Curve->accessibleDescription().contains(seconds(*r.FullS)));
        QVERIFY(rig.Window->CheckCombo->currentText().endsWith(QStringLiteral("(nicht erfüllt)")));
    }

    // The mark by the key M, the space bar or the button: at the moment pressed, on the
    // session's clock, once; the key is the button's shortcut, which screen readers announce.
    void marks_data()
    {
        QTest::addColumn<int>("how"); // 0 key M, 1 space bar, 2 button
        QTest::newRow("key M") << 0;
        QTest::newRow("space bar") << 1;
        QTest::newRow("button") << 2;
    }
    void marks()
    {
        QFETCH(int, how);
        tEmergencyRig rig;
        rig.Add(tEmergencyKind::SwitchOver);
        QCOMPARE(rig.Window->MarkBtn->shortcut(), QKeySequence(Qt::Key_M));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(rig.Window->MarkBtn);
        QVERIFY(face && face->actionInterface());
        QCOMPARE(face->actionInterface()->keyBindingsForAction(
                     QAccessibleActionInterface::pressAction()),
                 QStringList{QStringLiteral("M")});
        rig.Window->StartBtn->click();
        QVERIFY(rig.Check().Series.size() == 1 && !rig.Check().MarkMs);
        rig.Clock.Advance(1234);
        const int64_t pressed = rig.Clock.WallMs();
        rig.Window->activateWindow();
        if (how == 0) QTest::keyClick(rig.Window, Qt::Key_M);
        if (how == 1) QTest::keyClick(rig.Window, Qt::Key_Space);
        if (how == 2) rig.Window->MarkBtn->click();
        QVERIFY(rig.Check().MarkMs);
        QCOMPARE(*rig.Check().MarkMs, pressed);
        rig.Clock.Advance(500);
        QTest::keyClick(rig.Window, Qt::Key_M); // a second press moves nothing
        QCOMPARE(*rig.Check().MarkMs, pressed);
        rig.Window->StopBtn->click();
        QVERIFY(!rig.Window->Running());
        QCOMPARE(rig.Window->StatusText(), QStringLiteral("Messung gestoppt."));
    }

    // A one-hour run at 10 s: the progress and the time left while it runs, then the verdict
    // on the last minute's lowest reading.
    void durationRun_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("lateLux"); // the light from 59 min on
        QTest::addColumn<int>("permille");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("verdict"); // empty: still running
        QTest::newRow("a quarter") << 15 << 2.0 << 250 << "verbleibend 45:00"
                                   << "";
        QTest::newRow("halfway") << 30 << 2.0 << 500 << "verbleibend 30:00"
                                 << "";
        QTest::newRow("lit to the end") << 61 << 2.0 << 1000 << "verbleibend 0:00"
                                        << "erfüllt";
        QTest::newRow("faded at the end") << 61 << 0.8 << 1000 << "verbleibend 0:00"
                                          << "nicht erfüllt";
    }
    void durationRun()
    {
        QFETCH(int, minutes);
        QFETCH(double, lateLux);
        QFETCH(int, permille);
        QFETCH(QString, remaining);
        QFETCH(QString, verdict);
        tEmergencyRig rig;
        rig.Add(tEmergencyKind::Duration);
        QCOMPARE(rig.Window->IntervalCombo->currentText(), QStringLiteral("10 s"));
        QCOMPARE(rig.Window->RatedCombo->currentText(), QStringLiteral("1 h"));
        const int64_t start = rig.Clock.Now;
        rig.Light = [start, lateLux](int64_t now) {
            return now - start >= 59 * 60000 ? lateLux : 2.0;
        };
        rig.Window->StartBtn->click();
        // The window's timer every second, on the virtual clock.
        while (rig.Clock.Now - start < int64_t(minutes) * 60000) {
            rig.Clock.Advance(1000);
            rig.Window->DurationTick();
        }
        const tEmergencyCheck& check = rig.Check();
        QVERIFY(qAbs(rig.Window->Progress->value() - permille) <= 2);
        QVERIFY2(rig.Window->RemainingLabel->text().contains(remaining),
                 qPrintable(rig.Window->RemainingLabel->text()));
        // A reading every 10 s from the start, none missed.
        const int64_t ran = std::min<int64_t>(rig.Clock.Now - start, 3600000);
        QVERIFY(qAbs(int(check.Series.size()) - int(ran / 10000 + 1)) <= 1);
        QCOMPARE(rig.Window->Running(), verdict.isEmpty());
        if (verdict.isEmpty()) return;
        QVERIFY(rig.Results().contains(QStringLiteral("Nach 1,00 h noch mind. 1,00 lx: ") + verdict));
        QVERIFY(rig.Window->StatusText().endsWith(verdict));
        QCOMPARE(int64_t(check.Series.back().StampMs - check.StartMs) <= 3600000, true);
    }

    // While a duration run waits for its next reading the meter is free: an escape route is
    // measured in emergency mode meanwhile, and the run keeps its pace.
    void routeDuringDurationRun()
    {
        tEmergencyRig rig;
        rig.Add(tEmergencyKind::Duration);
        const int64_t start = rig.Clock.Now;
        rig.Window->StartBtn->click();
        rig.Clock.Advance(3000);
        rig.Window->DurationTick();
        rig.Add(tEmergencyKind::Route);
        rig.Type(rig.Window->LengthEdit, QStringLiteral("4"));
        rig.Type(rig.Window->WidthEdit, QStringLiteral("2"));
        rig.Window->PlanBtn->click();
        QVERIFY(rig.Window->MeasureBtn->isEnabled());
        rig.MeasureAll([](int, int column) { return 1.5 + column; });
        QVERIFY(rig.Window->CheckCombo->currentText().endsWith(QStringLiteral("(erfüllt)")));
        while (rig.Clock.Now - start < 60000) {
            rig.Clock.Advance(1000);
            rig.Window->DurationTick();
        }
        QVERIFY(rig.Window->Running());
        QCOMPARE(int(rig.Window->Doc().Checks[0].Series.size()), 7); // 0 s to 60 s, every 10 s
    }

    // Saved and opened again as it was; bad files are refused with the reason, changing nothing.
    void saveAndOpen_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: the file saved
        QTest::addColumn<QString>("error");
        QTest::newRow("saved") << QByteArray() << "";
        QTest::newRow("not JSON") << QByteArray("{oops") << "kein lesbares JSON";
        QTest::newRow("other JSON")
            << QByteArray("{\"format\": \"quirrel2-survey\"}") << "keine Notbeleuchtungsprüfung";
    }
    void saveAndOpen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        tEmergencyRig rig;
        rig.Add(tEmergencyKind::OpenArea);
        rig.Type(rig.Window->LengthEdit, QStringLiteral("5"));
        rig.Type(rig.Window->WidthEdit, QStringLiteral("4"));
        rig.Window->PlanBtn->click();
        rig.MeasureAll([](int row, int column) { return 1 + row + 0.1 * column; });
        rig.Add(tEmergencyKind::SwitchOver);
        rig.Window->StartBtn->click();
        rig.Window->MarkBtn->click();
        rig.Window->StopBtn->click();
        const tEmergencyDoc measured = rig.Window->Doc();
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("Halle.q2emergency"));
        rig.Window->SaveBtn->click();
        QVERIFY(!rig.Window->Unsaved());
        QVERIFY(SameEmergencyDoc(ReadEmergencyFile(Read(rig.ChosenPath)).Doc, measured));
        const QString saved = rig.ChosenPath;
        // The export and the report of the same checks.
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("Halle.csv"));
        rig.Window->CsvBtn->click();
        QVERIFY(Read(rig.ChosenPath).contains("check;kind;row;col;x_m;y_m;t_s;value;unit"));
        rig.ChosenPath = rig.Folder.filePath(QStringLiteral("Halle.pdf"));
        rig.Window->PdfBtn->click();
        QVERIFY(Read(rig.ChosenPath).startsWith("%PDF"));
        QVERIFY(rig.Window->StatusText().endsWith(rig.ChosenPath));
        rig.ChosenPath = saved;
        // The switch-over removed: the record differs from the file, and may go.
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Window->RemoveBtn->click();
        QVERIFY(rig.Window->Unsaved());
        rig.Answers.Box(QStringLiteral("&Ja"));
        if (!bytes.isEmpty()) {
            rig.ChosenPath = rig.Folder.filePath(QStringLiteral("bad.q2emergency"));
            QFile f(rig.ChosenPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const tEmergencyDoc before = rig.Window->Doc();
        rig.Window->OpenBtn->click();
        if (error.isEmpty()) {
            QVERIFY(SameEmergencyDoc(rig.Window->Doc(), measured));
            QVERIFY(!rig.Window->Unsaved());
            QCOMPARE(rig.Window->CheckCombo->count(), 2);
        } else {
            QVERIFY(SameEmergencyDoc(rig.Window->Doc(), before));
            QVERIFY2(!rig.Answers.Texts.isEmpty() && rig.Answers.Texts.last().contains(error),
                     qPrintable(rig.Answers.Texts.join(u'|')));
        }
    }

    // Killed during a duration run: the next start offers the checks back, and "Start" carries
    // the run on from where it stood.
    void journalAfterKill()
    {
        tEmergencyRig rig("502", true);
        QVERIFY(rig.Form->EmergencyJournal());
        rig.Add(tEmergencyKind::Duration);
        const int64_t start = rig.Clock.Now;
        rig.Window->StartBtn->click();
        while (rig.Clock.Now - start < 5 * 60000) {
            rig.Clock.Advance(1000);
            rig.Window->DurationTick();
        }
        const tEmergencyDoc before = rig.Window->Doc();
        QVERIFY(before.Checks[0].Series.size() >= 30);
        rig.Answers.Box(QStringLiteral("&Ja"));
        rig.Restart();
        QVERIFY(rig.Answers.AllUsed());
        QVERIFY2(rig.Answers.Texts.last().contains(
                     QStringLiteral("(%1 Meßwerte)").arg(before.Checks[0].Series.size())),
                 qPrintable(rig.Answers.Texts.last()));
        TEmergencyForm* again = rig.Form->EmergencyWindow();
        QVERIFY(again);
        QVERIFY(SameEmergencyDoc(again->Doc(), before));
        QVERIFY(again->Unsaved());
        QVERIFY(!again->Running());
        QVERIFY(again->StatusText().contains(QStringLiteral("unterbrochen")));
        rig.Window = again;
        rig.Clock.Advance(60000);
        again->StartBtn->click(); // no question: the run goes on
        QVERIFY(again->Running());
        QCOMPARE(again->Doc().Checks[0].StartMs, before.Checks[0].StartMs);
        QCOMPARE(again->Doc().Checks[0].Series.size(), before.Checks[0].Series.size() + 1);
    }

    // A new check takes the preset chosen; edited limits kept as the user's preset, in the
    // user's file, offered the next time.
    void limitsPreset()
    {
        tEmergencyRig rig;
        rig.Add(tEmergencyKind::Route);
        rig.Answers.Dialog([](QDialog* dialog) {
            auto* form = qobject_cast<TEmergencyLimitsForm*>(dialog);
            QVERIFY(form);
            form->NameEdit->setText(QStringLiteral("Werksnorm"));
            form->FieldOf(QStringLiteral("route_min_lx"))->setText(QStringLiteral("2"));
            form->FieldOf(QStringLiteral("half_within_s"))->setText(QStringLiteral("90"));
            QVERIFY(!form->OkBtn->isEnabled()); // half later than full
            form->FieldOf(QStringLiteral("half_within_s"))->setText(QStringLiteral("5"));
            form->KeepBox->setChecked(true);
            form->OkBtn->click();
        });
        rig.Window->LimitsBtn->click();
        QVERIFY(rig.Answers.AllUsed());
        QCOMPARE(rig.Check().Limits.Name, QStringLiteral("Werksnorm"));
        QCOMPARE(rig.Check().Limits.RouteMinLux, 2.0);
        QCOMPARE(int(rig.Window->Presets().size()), 2);
        QVERIFY(Read(EmergencyLimitsFile()).contains("name Werksnorm"));
        rig.Add(tEmergencyKind::Route);
        QCOMPARE(rig.Check().Limits.Name, QStringLiteral("Werksnorm"));
        rig.Window->PresetCombo->setCurrentIndex(0);
        emit rig.Window->PresetCombo->activated(0);
        QVERIFY(rig.Check().Limits == ShippedEmergencyLimits());
        QCOMPARE(rig.Window->Doc().Checks[0].Limits.Name, QStringLiteral("Werksnorm")); // kept
    }

    // Every control that takes the focus has a name for screen readers, on both pages and in
    // the limits dialog.
    void namedForScreenReaders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("grid check") << int(tEmergencyKind::Route) << false;
        QTest::newRow("switch-over") << int(tEmergencyKind::SwitchOver) << false;
        QTest::newRow("duration") << int(tEmergencyKind::Duration) << false;
        QTest::newRow("limits dialog") << int(tEmergencyKind::Route) << true;
    }
    void namedForScreenReaders()
    {
        QFETCH(int, kind);
        QFETCH(bool, dialog);
        tEmergencyRig rig;
        rig.Add(tEmergencyKind(kind));
        QStringList unnamed;
        const auto check = [&unnamed](QWidget* window) {
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->isWindow()) continue;
                if (w->objectName().startsWith(QLatin1String("qt_")) ||
                    qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
                    continue;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
                if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << QStringLiteral("%1 %2").arg(
                        QString::fromLatin1(w->metaObject()->className()), w->objectName());
            }
        };
        if (!dialog) {
            check(rig.Window);
        } else {
            rig.Answers.Dialog([&check](QDialog* d) {
                check(d);
                d->reject();
            });
            rig.Window->LimitsBtn->click();
            QVERIFY(rig.Answers.AllUsed());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    }
};

QTEST_MAIN(TestEmergencyForm)
#include "test_emergencyform.moc"
