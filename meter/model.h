// The four meter models and everything that depends on the model, in one table: how the
// meter names itself, which quantity it measures, how its memory is addressed, the pauses its
// commands need, and what the window offers for it (ranges, units, picture). Everything else
// asks this table, and code names a model by tModel only: the identification codes
// ("502"...) are met on the wire and in files.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <cstdint>

// In the order of the device choice in the window.
enum class tModel : int8_t {
    None = -1,
    Orbitel7718C = 0,
    Orbitel7718B = 1,
    ZentaMonitor = 2,
    ZentaSpot2 = 3,
};

Q_DECLARE_METATYPE(tModel)

constexpr int kModelCount = 4;
// Quantities, as the items of the quantity list: 0 lux or cd/m², 1 footcandle or footlambert.
constexpr int kQuantityCount = 2;

// A range list of the window and the unit it applies.
struct tRangeList {
    QStringList Ranges;
    uint8_t UnitCode = 0;
};

struct tModelTraits {
    tModel Model = tModel::None;
    int IdCode = 0;                // the number in the identification reply, e.g. 502
    const char* Name = "";         // the name in the device choice
    const char* IdentName = "";    // the name the meter gives in its identification reply
    bool Luminance = false;        // cd/m² and fL; else lx and fc
    int BankCount = 1;             // memory banks 0 to 9, or 1: one memory addressed as a whole
    int FixedRanges = 0;           // measuring ranges besides "Auto"
    int32_t MaxCounts = 0;         // the largest display count in a range
    bool SetsLuxAtConnect = true;  // the connect sequence puts it into lux
    uint16_t MeasureWaitMs = 0;    // pause after "MEASURE:PHOT?"
    uint16_t KeyOnWaitMs = 0;      // pause after "KEY 1"
    uint16_t KeyOffWaitMs = 0;     // pause after "KEY 0"
    bool FineLuminance = false;    // a single reading keeps luminance decimals (else whole cd/m²)
    bool RangeChoice = true;       // the window offers the range list for it
    bool TestPicture = false;      // the window offers the test picture for it
    bool TestPicturePolls = false; // the test picture polls its readings
    int PictureId = 0;             // the device picture shown when it is chosen
    const char* ManualSection = ""; // its section in the manual table (QRX.INI)
    // The ranges a click on its device item shows, and those of each quantity item. The two
    // are separate texts and differ on purpose ("199900" against "199000"): each handler
    // shows its own list.
    tRangeList DeviceRanges;
    tRangeList QuantityRanges[kQuantityCount];

    bool HasBanks() const { return BankCount > 1; }
    // The range list of quantity item 0 or 1; nullptr for any other item.
    const tRangeList* Quantity(int item) const
    {
        return item >= 0 && item < kQuantityCount ? &QuantityRanges[item] : nullptr;
    }
};

// The smallest step the model reads, at the bottom of its lowest range in a unit, as its range
// list names it ("0.01.. 19.99 cd/m²" reads in steps of 0.01); 0 for a unit it does not measure.
// A reading of 0 means less than this.
double ReadingStep(const tModelTraits& traits, uint8_t unit);

// The traits of a model; nullptr for tModel::None or anything outside the table.
const tModelTraits* ModelTraits(tModel model);
// By identification code (502...): nullptr when there is no such model.
const tModelTraits* ModelOfIdCode(int idCode);

// The device choice's items are the models in table order: item to model and back, for the
// windows (tModel::None and -1 for none or anything outside).
tModel ModelOfDeviceItem(int item);
int DeviceItemOf(tModel model);

// The model whose identification code stands first in the text (the version text of the
// meter): tModel::None when none does. Codes are tried in table order.
tModel FirstModelIn(const QString& text);
// The model whose code is found last when the codes are tried in table order, as the
// connect sequence decides.
tModel LastModelIn(const QString& text);

// The identification codes, "502|503|504|508", for usage texts.
QString IdCodeList(QChar separator = QChar(u'|'));
