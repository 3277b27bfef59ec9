// The main window's measuring: single and continuous readings, the settings, the reading
// list with its table and chart, and the closing rules.
#include "ui/mainform.h"

#include "common/clock.h"
#include "common/unit.h"
#include "common/valuetext.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "meter/meter.h"
#include "meter/meterowner.h"
#include "meter/readingrule.h"
#include "ui/chartscale.h"
#include "ui/journal.h"
#include "ui/mdlg.h"
#include "ui/readingchart.h"
#include "ui/readings.h"
#include "ui/settings.h"
#include "ui/statspanel.h"
#include "ui/valtable.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QValueAxis>

// ---------------------------------------------------------------------------------------
// Reading list, table and chart.

const tMeasList* TForm1::CurrentReadings() const
{
    return Readings ? &Readings->List() : nullptr;
}

void TForm1::CreateReadings()
{
    Readings = std::make_unique<tReadings>(FClock);
    ChartFeed = std::make_unique<tChartFeed>();
    ValTableModel = new tValTableModel(Readings->List(), ValTable);
    ValTable->setModel(ValTableModel);
    ValTable->setColumnWidth(0, 40);
    ValTable->setColumnWidth(1, 137);
    ValTableModel->SetRowCount(2);
    connect(Readings.get(), &tReadings::Appended, this, &TForm1::ReadingsAppended);
    connect(Readings.get(), &tReadings::Cleared, this, &TForm1::ReadingsCleared);
    StatsPanel->Follow(Readings.get());
}

void TForm1::ReadingsAppended()
{
    ValTableModel->FollowList();
    ValTable->viewport()->update();
    // A timer reading while the table is shown keeps only the chart's reduced copy up to
    // date, at a constant cost, so that a hidden chart is not redrawn at every tick and
    // showing it later does not take in a day of readings at once.
    if (TimerBusy && GraphMode != 1) ChartFeed->Sync(Readings->List());
    else UpdateChart();
}

void TForm1::ReadingsCleared()
{
    ValTableModel->SetRowCount(2);
    ValTable->viewport()->update();
    UpdateChart();
}

void TForm1::UpdateChart()
{
    if (!Readings) return;
    Chart->Update(*ChartFeed, Readings->List(), ScaleMode);
    // Units are never mixed on one axis: the chart plots the newest reading's unit, names it,
    // and says how many readings it leaves out.
    if (!ChartFeed->Empty() && ChartFeed->Unit() != FAxisUnit) {
        if (Continuous) SetContinuousAxisTitle(ChartFeed->Unit());
        else SetAxisTitleFor(ChartFeed->Unit());
    }
    const QString note =
        ChartFeed->Others() > 0
            ? Msg("otherUnitsMsg",
                  QString::fromUtf8("%1 Meßwerte in anderen Einheiten nicht dargestellt"))
                  .arg(ChartFeed->Others())
            : QString();
    if (Chart->chart()->title() != note) Chart->chart()->setTitle(note);
}

// The newest row in view.
void TForm1::ShowNewestRow()
{
    if (Readings->Count() > 0) ValTable->ShowLastRow();
}

// A scaling chosen shows every reading again with it.
void TForm1::ScaleGrpClick()
{
    ScaleMode = ScaleGrp->ItemIndex();
    UpdateChart();
}

void TForm1::XAxisGrpClick()
{
    Chart->SetAxisMode(XAxisGrp->ItemIndex() == 1 ? tChartAxis::Time : tChartAxis::Index);
    UpdateChart();
}

void TForm1::RadioGroup1Click()
{
    const int item = RadioGroup1->ItemIndex();
    if (item < 0 || item > 1) return;
    NBK2->setCurrentIndex(item);
    GraphMode = NBK2->currentIndex() == 1 ? 1 : 0;
}

void TForm1::NBK2PageChanged()
{
    // In table mode the chart is not kept up to date; it catches up when it is shown.
    if (NBK2->currentIndex() == 1) UpdateChart();
}

void TForm1::DelListBtnclick()
{
    if (!Readings) return;
    if (YesNoCancelBox(Msg("delmsg1", QString::fromUtf8("Alle Meßwerte löschen?"))) != mrYes)
        return;
    Readings->Clear();
    FClock.ProcessEvents();
}

// ---------------------------------------------------------------------------------------
// Single and continuous measurement.

// One reading by the reading rule: shown, listed (the table and the chart follow the list),
// and in view. In chart mode a timer reading names its unit on the value axis instead.
void TForm1::TakeReading(tMeter& meter, tReadingMode mode)
{
    uint8_t unit = UnitLux;
    float result = meter.Measure(unit);
    if (MeasureAgain(result, mode)) result = meter.Measure(unit);
    const tReadingOutcome reading =
        ApplyReadingRule(result, unit, Factor, DeviceGrp->ItemIndex(), mode);
    if (!reading.Display.isEmpty()) Label2->setText(reading.Display);
    if (!reading.Listed) return;
    if (mode == tReadingMode::Continuous && GraphMode == 1) SetContinuousAxisTitle(unit);
    Readings->Add(reading.Value, reading.Unit,
                  mode == tReadingMode::Continuous ? tReadingSource::Continuous
                                                   : tReadingSource::Single,
                  Factor);
    if (mode == tReadingMode::Single || GraphMode != 1) ShowNewestRow();
}

void TForm1::mBtnclick()
{
    if (MeasBusy) return;
    // Another operation waits for the meter: it could not answer this one.
    if (!Readings) return;
    MeasBusy = true;
    FMeter->Run([this](tMeter& meter) { TakeReading(meter, tReadingMode::Single); });
    MeasBusy = false;
}

// ---------------------------------------------------------------------------------------
// Continuous measurement and settings.

void TForm1::SetContinuousAxisTitle(uint8_t unitCode)
{
    static const char* const keys[] = {"luxmsg", "fcmsg", "lumiMsg", "lumiMsg2"};
    static const char* const defaults[] = {"Beleuchtungsstärke [lx]", "Beleuchtungsstärke [fc]",
                                           "Leuchtdichte [cd/m²]", "Leuchtdichte [fL]"};
    if (unitCode >= kUnitCount) return;
    FAxisUnit = unitCode;
    ValueAxis->setTitleText(Msg(keys[unitCode], QString::fromUtf8(defaults[unitCode])));
}

void TForm1::SetMeasuringControls()
{
    cbtn->setText(Continuous ? Msg("meamsg1", QStringLiteral("kontinuierlich messen aus"))
                             : Msg("meamsg2", QStringLiteral("kontinuierlich messen ein")));
    mBtn->setEnabled(!Continuous);
}

void TForm1::cbtnclick()
{
    if (!Readings) return;
    if (!Continuous) {
        if (Readings->Count() > 0 && AskDiscardOrAppend(this, &FClock) == kDiscardReadings)
            Readings->Clear();
        Timer1Timer();
    }
    Continuous = !Continuous;
    SetTimerPeriod(*Timer1, FTimerPeriod, Continuous);
    if (Continuous) {
        // The unit of the range list in use: a luminance meter gets its own title at once.
        SetContinuousAxisTitle(UnitCode);
        NBK2->setCurrentIndex(GraphMode == 1 ? 1 : 0);
    }
    SetMeasuringControls();
}

void TForm1::Timer1Timer()
{
    if (TimerBusy) return;
    // A tick inside another operation's exchange: the meter is busy; the next tick reads.
    if (!Readings) return;
    TimerBusy = true;
    FMeter->Run([this](tMeter& meter) { TakeReading(meter, tReadingMode::Continuous); });
    TimerBusy = false;
}

void TForm1::ShowFactor()
{
    FactorLabel->setVisible(Factor != 1.0f);
    FactorLabel->setText(Msg("factorMsg", QString::fromUtf8("× %1")).arg(ValueNumber(Factor, 2)));
}

void TForm1::setupBtnclick()
{
    if (!EditSettings(Factor, IntervalChoice, FreeInterval, this, &FClock)) return;
    ShowFactor();
    if (const std::optional<int> period = TimerPeriodMs(IntervalChoice, FreeInterval)) {
        FTimerPeriod = *period;
        SetTimerPeriod(*Timer1, FTimerPeriod, Continuous);
    }
}

// ---------------------------------------------------------------------------------------
// The journal of a previous session.

void TForm1::OfferRecovery()
{
    if (!FJournal || !Readings || FJournal->Following()) return; // asked once
    if (!FJournal->NewerLeft().isEmpty())
        InfoBox(Msg("journalNewerMsg",
                    QString::fromUtf8("Eine Sicherungsdatei einer neueren Programmversion "
                                      "bleibt unverändert: %1"))
                    .arg(FJournal->NewerLeft()));
    const tJournalContents left = FJournal->Left();
    bool restored = false;
    if (left.Unsaved()) {
        QString question = Msg("recoverMsg", QString::fromUtf8(
                                                 "Meßwerte der letzten Sitzung wurden nicht "
                                                 "gespeichert. %1 Meßwerte wiederherstellen?"))
                               .arg(left.Readings.Count());
        if (left.Unreadable > 0)
            question += u'\n' + Msg("recoverBadMsg", QString::fromUtf8("%1 Zeilen unlesbar"))
                                    .arg(left.Unreadable);
        // Only a plain "Nein" lets the readings go; a box closed otherwise keeps them.
        restored = YesNoCancelBox(question) != mrNo;
    }
    if (restored) {
        Readings->Restore(left.Readings);
        FJournal->Adopt(Readings->List());
    } else {
        FJournal->Discard(); // declined, saved before, or nothing sound in it
    }
    FJournal->Follow(*Readings);
}

// ---------------------------------------------------------------------------------------
// Closing.

void TForm1::QuitBtnclick()
{
    if (Readings && Readings->Count() > 0 &&
        YesNoCancelBox(Msg("relmsg", QString::fromUtf8("Meßwerte verwerfen ?"))) != mrYes)
        return;
    FReadingsDecided = true;
    close();
    FReadingsDecided = false; // the close may have been refused
}

void TForm1::TryHeldClose()
{
    if (!FCloseHeld) return;
    if (MeterInUse()) {
        QTimer::singleShot(50, this, &TForm1::TryHeldClose);
        return;
    }
    FCloseHeld = false; // carried out once, with every close rule
    close();
}

void TForm1::FormCloseQuery(bool& canClose)
{
    // A request that comes while a meter operation lets events run: freeing the meter now
    // would pull it from under that operation. It is held and carried out once the
    // operation has returned.
    if (MeterInUse()) {
        canClose = false;
        FCloseHeld = true;
        QTimer::singleShot(0, this, &TForm1::TryHeldClose);
        return;
    }
    if (Continuous) {
        canClose = false;
        InfoBox(Msg("endmsg", QString::fromUtf8("Bitte zunächst Messung beenden")));
        return;
    }
    if (!CloseSurveyWindow()) {
        canClose = false;
        return;
    }
    Timer1->stop();
    // Readings the user has not decided about (a close by the frame asks nothing) stay in
    // the journal for the next start; so does a previous session's journal that was not yet
    // offered (a close right at the start).
    if (FJournal && FJournal->Following() && (FReadingsDecided || !FJournal->Undecided()))
        FJournal->Discard();
    FMeter->Release();
    DevicePicture = QImage();
    canClose = true;
}
