// The main window's meter memory, saving the list, the test picture and the manual.
#include "ui/mainform.h"

#include "ui/manual.h"
#include "common/clock.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "meter/meter.h"
#include "meter/meterowner.h"
#include "ui/mdlg.h"
#include "ui/readings.h"
#include "ui/memread.h"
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
    if (model && model->HasBanks()) {
        // The list grows on screen bank by bank; no box.
        FMeter->Run([this](tMeter& meter) {
            ReadMemoryBanks(meter, [this](const tStoredReading* readings, int count) {
                Readings->AddStored(readings, count);
                ShowReadOut();
            });
        });
        return;
    }

    std::vector<tStoredReading> stored;
    const bool ran = FMeter->Run([&stored](tMeter& meter) {
        ReadWholeMemory(meter, [&stored](const tStoredReading* readings, int count) {
            stored.assign(readings, readings + count);
        });
    });
    if (!ran) return;
    if (stored.empty()) {
        InfoBox(MemoryEmptyText());
        return;
    }
    InfoBox(MemoryReadText(int(stored.size())));
    Readings->AddStored(stored.data(), int(stored.size()));
    ShowReadOut();
}

void TForm1::DelMemBtnclick()
{
    bool cleared = false;
    FMeter->Run([this, &cleared](tMeter& meter) { cleared = ClearMeterMemory(meter, ModelIndex); });
    if (cleared) InfoBox(MemoryClearedText());
}

void TForm1::SaveListBtnclick()
{
    if (!Readings) return;
    SaveListWithDialog(this, SavedReadingsOf(Readings->List()), FChooseSaveFile);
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
