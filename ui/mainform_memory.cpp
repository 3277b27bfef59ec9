// The main window's meter memory, saving the list, the test picture and the manual.
#include "ui/mainform.h"

#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/journal.h"
#include "measuring/memread.h"
#include "measuring/readings.h"
#include "meter/model.h"
#include "ui/manual.h"
#include "ui/mdlg.h"
#include "ui/meterstatus.h"
#include "ui/savelist.h"
#include "ui/settings.h"
#include "ui/tb.h"
#include "ui/valtable.h"
#include "ui/widgets.h"

#include <QLabel>
#include <algorithm>
#include <vector>

void TForm1::MemBtnclick()
{
    if (!FSession.HasMeter() || RefusedBusy()) return;
    if (AskedToDiscard()) {
        ValTableModel->SetRowCount(1); // the header alone until the read-out comes in
    }
    // The question let the timer and other windows run: the meter may be busy by now.
    if (!FSession.ReadMemory()) RefusedBusy();
}

// While the meter answers another operation (a continuous reading, the test picture's poll)
// the user is told, instead of a button that does nothing.
bool TForm1::RefusedBusy()
{
    if (!FSession.Busy()) return false;
    SetStatus(MeterBusyText());
    return true;
}

// With banks the list has grown bank by bank; no box, the status line tells the outcome.
// Otherwise the user is told first and the readings are listed after the box.
void TForm1::MemoryReadDone(const tMemoryReadOut& readOut)
{
    if (readOut.Banks) {
        ShowMemoryOutcome(MemoryReadStatus(readOut.Total, readOut.Failed));
        return;
    }
    // Failure is not emptiness, and no meter is not a failed memory; records past what is
    // kept are counted, not dropped without a word.
    const int count = int(readOut.Stored.size());
    const int sent = std::max(FSession.Condition().DumpRecords, count);
    const QString outcome =
        sent > count ? MemoryTruncatedText(count, sent) : MemoryReadStatus(count, readOut.Failed);
    ShowMemoryOutcome(outcome);
    if (readOut.Stored.empty()) {
        InfoBox(MeterReached() ? outcome : NoMeterText());
        return;
    }
    InfoBox(sent > count ? outcome : MemoryReadText(count));
    FSession.ListStored(readOut.Stored);
}

// The outcome of a memory operation on the status line, or that no meter was found.
void TForm1::ShowMemoryOutcome(const QString& outcome)
{
    SetStatus(MeterReached() ? outcome : NoMeterText());
}

bool TForm1::MeterReached() const
{
    return FSession.Condition().Reached;
}

void TForm1::DelMemBtnclick()
{
    if (!FSession.HasMeter() || RefusedBusy()) return;
    if (YesNoCancelBox(Msg("memdelq", QString::fromUtf8("Alle Meßwerte im Messgerät löschen?"))) !=
        mrYes)
        return;
    if (!FSession.ClearMemory()) RefusedBusy();
}

void TForm1::MemoryCleared(bool cleared)
{
    ShowMemoryOutcome(MemoryClearStatus(cleared));
    if (cleared)
        InfoBox(MemoryClearedText());
    else
        InfoBox(MeterReached() ? MemoryClearStatus(false) : NoMeterText());
}

QString TForm1::MeterVersionText() const
{
    return Label1 ? Label1->text() : QString();
}

void TForm1::SaveListBtnclick()
{
    // One save at a time: a press while one runs (before its progress box holds the window)
    // does nothing.
    if (findChild<tListSave*>(QString(), Qt::FindDirectChildrenOnly)) return;
    // A CSV file tells where its readings came from: the model found or, without one, the
    // device chosen.
    tCsvContext context;
    context.ProgramVersion = QStringLiteral(QUIRREL2_VERSION);
    const tModelTraits* model = IdentifiedModel();
    context.ModelName =
        model ? QString::fromUtf8(model->Name) : DeviceGrp->ItemText(DeviceGrp->ItemIndex());
    context.VersionText = MeterVersionText();
    context.Factor = FSession.Factor();
    context.IntervalMs = FSession.TimerPeriod();
    if (FSession.PeriodMissed()) context.AchievedMs = FSession.AchievedPeriod();
    context.Style = UserCsvStyle();
    // The saved mark covers the readings listed when the save began: not those that came while
    // the dialog was open or the file was written, and none when the list was cleared meanwhile.
    const tMeasList& list = FSession.List();
    const uint32_t generation = list.Generation();
    const int count = list.Count();
    StartListSave(this, list, context, FChooseSaveFile, [this, generation, count](bool saved) {
        const tMeasList& now = FSession.List();
        if (saved && now.Generation() == generation) FSession.MarkSaved(count);
    });
}

void TForm1::tbBtnclick()
{
    // The picture polls the spot meter itself; other meters it asks only on "Messen".
    ShowTestPicture(FSession, this);
}

void TForm1::ManualBtnclick()
{
    ShowManual(ModelOfDeviceItem(DeviceGrp->ItemIndex()), LanguageIndex, FOpenDocument);
}
