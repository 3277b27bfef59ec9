// The main window's measuring: single and continuous readings, the settings, the reading
// list with its table and chart, and the closing rules.
#include "ui/mainform.h"

#include "common/unit.h"
#include "common/valuetext.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/chartscale.h"
#include "measuring/journal.h"
#include "measuring/readings.h"
#include "meter/readingrule.h"
#include "survey/emergencyjournal.h"
#include "survey/surveyjournal.h"
#include "ui/mdlg.h"
#include "ui/meterstatus.h"
#include "ui/readingchart.h"
#include "ui/settings.h"
#include "ui/statspanel.h"
#include "ui/emergencyform.h"
#include "ui/surveyform.h"
#include "ui/valtable.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QValueAxis>

// ---------------------------------------------------------------------------------------
// Reading list, table and chart.

void TForm1::CreateReadings()
{
    tReadings& readings = FSession.Readings();
    // The table, the chart and the figures follow the list by themselves.
    ValTableModel = new tValTableModel(readings.List(), ValTable);
    ValTable->setModel(ValTableModel);
    ValTable->setColumnWidth(0, 40);
    ValTable->setColumnWidth(1, 137);
    ValTableModel->Follow(readings);
    connect(Chart, &TReadingChart::Redrawn, this, &TForm1::ShowChartUnit);
    Chart->Follow(readings);
    StatsPanel->Follow(&readings);
}

void TForm1::UpdateChart()
{
    Chart->Refresh(ScaleMode);
}

// Units are never mixed on one axis: the chart plots the newest reading's unit, names it, and
// says how many readings it leaves out.
void TForm1::ShowChartUnit()
{
    const tChartFeed& feed = Chart->Feed();
    if (!feed.Empty() && feed.Unit() != FAxisUnit) {
        if (FSession.Continuous())
            SetContinuousAxisTitle(feed.Unit());
        else
            SetAxisTitleFor(feed.Unit());
    }
    const QString note =
        feed.Others() > 0
            ? Msg("otherUnitsMsg",
                  QString::fromUtf8("%1 Meßwerte in anderen Einheiten nicht dargestellt"))
                  .arg(feed.Others())
            : QString();
    if (Chart->chart()->title() != note) Chart->chart()->setTitle(note);
}

// The newest row in view.
void TForm1::ShowNewestRow()
{
    if (FSession.List().Count() > 0) ValTable->ShowLastRow();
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

void TForm1::DelListBtnclick()
{
    if (YesNoCancelBox(Msg("delmsg1", QString::fromUtf8("Alle Meßwerte löschen?"))) != mrYes)
        return;
    FSession.ClearReadings();
}

// Before continuous measuring or a memory read-out on a list with readings: discard them (the
// answer), or append. True when they were discarded; they can be taken back until the next
// reading.
bool TForm1::AskedToDiscard()
{
    const int count = FSession.List().Count();
    if (count == 0) return false;
    if (AskDiscardOrAppend(this, count, count - FSession.SavedCount()) != kDiscardReadings)
        return false;
    FSession.ClearReadings();
    return true;
}

// The cleared list can come back until the next reading: said in the status line, with the
// button beside it and Ctrl+Z.
void TForm1::ShowUndo(bool available)
{
    UndoBtn->setVisible(available);
    if (!available) return;
    const int unsaved = FSession.ClearedUnsaved();
    SetStatus((unsaved > 0 ? Msg("clearedUnsavedMsg",
                                 QString::fromUtf8("%1 Meßwerte verworfen, %2 davon nicht "
                                                   "gespeichert – Strg+Z holt sie zurück"))
                                 .arg(FSession.ClearedCount())
                                 .arg(unsaved)
                           : Msg("clearedMsg", QString::fromUtf8("%1 Meßwerte verworfen – "
                                                                 "Strg+Z holt sie zurück"))
                                 .arg(FSession.ClearedCount())));
}

void TForm1::UndoBtnclick()
{
    if (FSession.UndoClear()) UpdateMeterStatus();
}

// ---------------------------------------------------------------------------------------
// Single and continuous measurement.

// A reading by the reading rule, as the session took it: shown, and in view once listed (the
// table and the chart follow the list). In chart mode a timer reading names its unit on the
// value axis instead.
void TForm1::ReadingTaken(const tReadingOutcome& reading, tReadingMode mode)
{
    // No converter: no "ERR" as if the meter had said it; the status line and the meter
    // panel say what is missing.
    if (reading.State == tReadingState::NoReading && !MeterReached())
        Label2->setText(NoCurrentReadingText());
    else if (!reading.Display.isEmpty())
        Label2->setText(reading.Display);
    if (!reading.Listed) return;
    if (mode == tReadingMode::Continuous && GraphMode == 1) SetContinuousAxisTitle(reading.Unit);
    if (mode == tReadingMode::Single || GraphMode != 1) ShowNewestRow();
}

// Refused while another operation runs: two quick presses give one reading. Tried also
// without a converter, which may be back by now. With further meters every meter reads at
// once, listed with one time stamp.
void TForm1::mBtnclick()
{
    if (FMeters->OpenCount() < 2)
        FSession.MeasureSingle();
    else if (!FMeters->MeasureAll())
        SetStatus(MeterBusyText()); // a meter still starts or answers
}

// Continuous measuring that lost its meter: the display shows that there is no current
// reading, the status line since when; the list holds the gap.
void TForm1::ShowOutage()
{
    if (FSession.SilentSinceMs() != 0) Label2->setText(NoCurrentReadingText());
    UpdateMeterStatus();
}

void TForm1::ShowPace()
{
    const bool missed = FSession.Continuous() && FSession.PeriodMissed();
    PaceLabel->setText(missed ? PaceText(FSession.AchievedPeriod(), FSession.TimerPeriod())
                              : QString());
    PaceLabel->setAccessibleName(PaceLabel->text());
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
    const bool on = FMeters->Continuous();
    cbtn->setText(on ? Msg("meamsg1", QStringLiteral("kontinuierlich messen aus"))
                     : Msg("meamsg2", QStringLiteral("kontinuierlich messen ein")));
    mBtn->setEnabled(!on);
    ShowPace();
}

void TForm1::cbtnclick()
{
    if (FMeters->Continuous()) {
        FMeters->StopContinuous();
        return;
    }
    if (!MeterReached() && FMeters->OpenCount() < 2) return SetStatus(NoMeterText());
    AskedToDiscard();
    // The unit of the range list in use: a luminance meter gets its own title at once.
    SetContinuousAxisTitle(FSession.UnitCode());
    NBK2->setCurrentIndex(GraphMode == 1 ? 1 : 0);
    FMeters->StartContinuous();
}

void TForm1::ShowFactor()
{
    const float factor = FSession.Factor();
    FactorLabel->setVisible(factor != 1.0f);
    FactorLabel->setText(Msg("factorMsg", QString::fromUtf8("× %1")).arg(ValueNumber(factor, 2)));
}

void TForm1::setupBtnclick()
{
    float factor = FSession.Factor();
    if (!EditSettings(factor, IntervalChoice, FreeInterval, this)) return;
    FSession.SetFactor(factor);
    ShowFactor();
    if (const std::optional<int> period = TimerPeriodMs(IntervalChoice, FreeInterval))
        FMeters->SetTimerPeriod(*period);
}

// ---------------------------------------------------------------------------------------
// The journal of a previous session.

void TForm1::OfferRecovery()
{
    if (FSession.RecoveryOffered()) { // asked once
        OfferSurveyRecovery();
        OfferEmergencyRecovery();
        return;
    }
    if (!FSession.NewerJournalLeft().isEmpty())
        InfoBox(Msg("journalNewerMsg",
                    QString::fromUtf8("Eine Sicherungsdatei einer neueren Programmversion "
                                      "bleibt unverändert: %1"))
                    .arg(FSession.NewerJournalLeft()));
    const tJournalContents left = FSession.LeftInJournal();
    bool restored = false;
    if (left.Unsaved()) {
        // The question counts what was not saved; the answer restores the whole list.
        QString question =
            left.SavedCount > 0
                ? Msg("recoverPartMsg",
                      QString::fromUtf8("%1 von %2 Meßwerten der letzten Sitzung wurden nicht "
                                        "gespeichert. Alle %2 Meßwerte wiederherstellen?"))
                      .arg(left.UnsavedCount())
                      .arg(left.Readings.Count())
                : Msg("recoverMsg", QString::fromUtf8("Meßwerte der letzten Sitzung wurden nicht "
                                                      "gespeichert. %1 Meßwerte wiederherstellen?"))
                      .arg(left.Readings.Count());
        if (left.Unreadable > 0)
            question +=
                u'\n' +
                Msg("recoverBadMsg", QString::fromUtf8("%1 Zeilen unlesbar")).arg(left.Unreadable);
        // Only a plain "Nein" lets the readings go; a box closed otherwise keeps them.
        restored = YesNoCancelBox(question) != mrNo;
    }
    FSession.ResolveRecovery(restored);
    if (!FSession.SetAsideJournal().isEmpty())
        InfoBox(Msg("journalKeptMsg",
                    QString::fromUtf8("Die Sicherungsdatei der letzten Sitzung war beschädigt "
                                      "(%1 Zeilen unlesbar). Sie bleibt unverändert erhalten als "
                                      "%2"))
                    .arg(left.Unreadable)
                    .arg(QDir::toNativeSeparators(FSession.SetAsideJournal())));
    OfferSurveyRecovery();
    OfferEmergencyRecovery();
}

void TForm1::OfferSurveyRecovery()
{
    if (FSurveyOffered || !FSurveyJournal) return;
    FSurveyOffered = true;
    const tSurveyJournalLeft& left = FSurveyJournal->Left();
    if (left.Newer)
        InfoBox(Msg("surveyJournalNewerMsg",
                    QString::fromUtf8("Eine Messraster-Sicherungsdatei einer neueren "
                                      "Programmversion bleibt unverändert: %1"))
                    .arg(QDir::toNativeSeparators(FSurveyJournal->Path())));
    bool restore = false;
    if (left.Offer()) {
        int points = 0;
        for (const tSurvey& area : left.Survey->Areas()) {
            for (int i = 0; i < area.CellCount(); ++i)
                points += int(area.Cell(i).HasValue()) + int(area.Cell(i).HasDark());
        }
        QString question =
            Msg("surveyRecoverMsg",
                QString::fromUtf8("Das Messraster der letzten Sitzung wurde nicht gespeichert "
                                  "(%1 Meßwerte). Wiederherstellen?"))
                .arg(points);
        if (left.Damaged())
            question +=
                u'\n' +
                Msg("recoverBadMsg", QString::fromUtf8("%1 Zeilen unlesbar")).arg(left.Unreadable);
        // As with the readings: only a plain "Nein" lets the survey go.
        restore = YesNoCancelBox(question) != mrNo;
    }
    if (restore && FSurvey) {
        FSurvey->Restore(*left.Survey);
    } else if (restore) {
        MakeSurveyWindow(&*left.Survey);
    } else {
        FSurveyJournal->Discard(); // a damaged file is set aside instead
    }
    if (!FSurveyJournal->AsidePath().isEmpty())
        InfoBox(Msg("surveyJournalKeptMsg",
                    QString::fromUtf8("Die Messraster-Sicherungsdatei der letzten Sitzung war "
                                      "beschädigt (%1 Zeilen unlesbar). Sie bleibt unverändert "
                                      "erhalten als %2"))
                    .arg(left.Unreadable)
                    .arg(QDir::toNativeSeparators(FSurveyJournal->AsidePath())));
}

void TForm1::OfferEmergencyRecovery()
{
    if (FEmergencyOffered || !FEmergencyJournal) return;
    FEmergencyOffered = true;
    const tEmergencyJournalLeft& left = FEmergencyJournal->Left();
    if (left.Newer)
        InfoBox(Msg("emergJournalNewerMsg",
                    QString::fromUtf8("Eine Notbeleuchtungs-Sicherungsdatei einer neueren "
                                      "Programmversion bleibt unverändert: %1"))
                    .arg(QDir::toNativeSeparators(FEmergencyJournal->Path())));
    bool restore = false;
    if (left.Offer()) {
        QString question =
            Msg("emergRecoverMsg",
                QString::fromUtf8("Die Notbeleuchtungsprüfung der letzten Sitzung wurde nicht "
                                  "gespeichert (%1 Meßwerte). Wiederherstellen?"))
                .arg(left.Readings);
        if (left.Damaged())
            question +=
                u'\n' +
                Msg("recoverBadMsg", QString::fromUtf8("%1 Zeilen unlesbar")).arg(left.Unreadable);
        // As with the readings: only a plain "Nein" lets the checks go.
        restore = YesNoCancelBox(question) != mrNo;
    }
    if (restore && FEmergency) {
        FEmergency->Restore(*left.Doc);
    } else if (restore) {
        MakeEmergencyWindow(&*left.Doc);
    } else {
        FEmergencyJournal->Discard(); // a damaged file is set aside instead
    }
    if (!FEmergencyJournal->AsidePath().isEmpty())
        InfoBox(Msg("emergJournalKeptMsg",
                    QString::fromUtf8("Die Notbeleuchtungs-Sicherungsdatei der letzten Sitzung war "
                                      "beschädigt (%1 Zeilen unlesbar). Sie bleibt unverändert "
                                      "erhalten als %2"))
                    .arg(left.Unreadable)
                    .arg(QDir::toNativeSeparators(FEmergencyJournal->AsidePath())));
}

// ---------------------------------------------------------------------------------------
// Closing.

void TForm1::QuitBtnclick()
{
    if (FSession.List().Count() > 0 &&
        YesNoCancelBox(Msg("relmsg", QString::fromUtf8("Meßwerte verwerfen ?"))) != mrYes)
        return;
    // The answer goes with the request, also when the session holds it until the meter has
    // answered.
    FQuitting = true;
    close();
    FQuitting = false;
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = false;
    if (FTerminating) {
        if (FSurvey) FSurvey->Discard();
        if (FEmergency) FEmergency->Discard();
        canClose = true;
        return;
    }
    // Further meters measure on only with the first; their run is stopped as its is.
    if (FMeters->Continuous() && !FSession.Continuous()) {
        InfoBox(Msg("endmsg", QString::fromUtf8("Bitte zunächst Messung beenden")));
        return;
    }
    const tMeasuringSession::tCloseAnswer answer = FSession.AskClose(FQuitting);
    switch (answer.Verdict) {
    case tMeasuringSession::tCloseVerdict::Held:
        return; // carried out once the meter has answered
    case tMeasuringSession::tCloseVerdict::Continuous:
        InfoBox(Msg("endmsg", QString::fromUtf8("Bitte zunächst Messung beenden")));
        return;
    case tMeasuringSession::tCloseVerdict::Go:
        break;
    }
    if (!CloseSurveyWindow() || !CloseEmergencyWindow()) return;
    FSession.End(answer.ReadingsDecided);
    DevicePicture = QImage();
    canClose = true;
}

void TForm1::EndForTermination()
{
    FTerminating = true;
    FMeters->StopContinuous();
    FSession.EndForTermination();
    if (FSurveyJournal) FSurveyJournal->Sync(); // the program ends without its destructors
    if (FEmergencyJournal) FEmergencyJournal->Sync();
    close();
}
