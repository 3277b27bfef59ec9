// The main window's meter memory, saving the list, the test picture and the manual.
#include "ui/mainform.h"

#include "ui/manual.h"
#include "common/clock.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "meter/meter.h"
#include "meter/meterowner.h"
#include "ui/mdlg.h"
#include "ui/journal.h"
#include "ui/readings.h"
#include "ui/memread.h"
#include "ui/meterstatus.h"
#include "i18n/msgmanager.h"
#include "ui/savelist.h"
#include "ui/tb.h"
#include "ui/valtable.h"
#include "ui/widgets.h"

#include <vector>

// A read-out, once the list has it (the table and the chart follow the list): it is given
// the chance to show itself.
void TForm1::ShowReadOut()
{
    FClock.ProcessEvents();
}

void TForm1::MemBtnclick()
{
    if (!CurrentMeter() || !Readings || MeterInUse()) return;
    if (Readings->Count() > 0 && AskDiscardOrAppend(this, &FClock) == kDiscardReadings) {
        Readings->Clear();
        ValTableModel->SetRowCount(1); // the header alone until the read-out comes in
        FClock.ProcessEvents();
    }
    // The question let events run: the meter may be busy or gone by now.
    const tModelTraits* model = IdentifiedModel();
    int total = 0;
    bool failed = false;
    if (model && model->HasBanks()) {
        // The list grows on screen bank by bank; no box, the status line tells the outcome.
        const bool ran = FMeter->Run([&](tMeter& meter) {
            total = ReadMemoryBanks(
                meter,
                [this](const tStoredReading* readings, int count, int bank) {
                    Readings->AddStored(readings, count, bank);
                    ShowReadOut();
                },
                &failed);
        });
        if (ran) ShowMemoryOutcome(MemoryReadStatus(total, failed));
        return;
    }

    std::vector<tStoredReading> stored;
    const bool ran = FMeter->Run([&](tMeter& meter) {
        ReadWholeMemory(
            meter,
            [&stored](const tStoredReading* readings, int count, int) {
                stored.assign(readings, readings + count);
            },
            &failed);
    });
    if (!ran) return;
    // Failure is not emptiness, and no meter is not a failed memory; records past what is
    // kept are counted, not dropped without a word.
    const int count = int(stored.size());
    const int sent = CurrentMeter() ? CurrentMeter()->LastDumpRecords() : count;
    const QString outcome = sent > count ? MemoryTruncatedText(count, sent)
                                         : MemoryReadStatus(count, failed);
    ShowMemoryOutcome(outcome);
    if (stored.empty()) {
        InfoBox(MeterReached() ? outcome : NoMeterText());
        return;
    }
    InfoBox(sent > count ? outcome : MemoryReadText(count));
    Readings->AddStored(stored.data(), int(stored.size()));
    ShowReadOut();
}

// The outcome of a memory operation on the status line, or that no meter was found.
void TForm1::ShowMemoryOutcome(const QString& outcome)
{
    SetStatus(MeterReached() ? outcome : NoMeterText());
}

bool TForm1::MeterReached() const
{
    return CurrentMeter() && CurrentMeter()->ConverterReached();
}

void TForm1::DelMemBtnclick()
{
    if (!CurrentMeter() || MeterInUse()) return;
    if (YesNoCancelBox(Msg("memdelq", QString::fromUtf8("Alle Meßwerte im Messgerät löschen?"))) !=
        mrYes)
        return;
    bool cleared = false;
    if (!FMeter->Run([&](tMeter& meter) { cleared = ClearMeterMemory(meter, ModelIndex); }))
        return;
    ShowMemoryOutcome(MemoryClearStatus(cleared));
    if (cleared) InfoBox(MemoryClearedText());
    else InfoBox(MeterReached() ? MemoryClearStatus(false) : NoMeterText());
}

void TForm1::SaveListBtnclick()
{
    if (!Readings) return;
    if (SaveListWithDialog(this, SavedReadingsOf(Readings->List()), FChooseSaveFile) && FJournal)
        FJournal->MarkSaved();
}

void TForm1::tbBtnclick()
{
    const tModelTraits* model = IdentifiedModel();
    ShowTestPicture(model && model->TestPicturePolls ? FMeter.get() : nullptr, this);
}

void TForm1::ManualBtnclick()
{
    ShowManual(DeviceGrp->ItemIndex(), LanguageIndex, FOpenDocument);
}
