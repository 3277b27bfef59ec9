// The four meter models and what depends on the model, in one table: how the meter names
// itself, how the program numbers it, which quantity it measures, how its memory is
// addressed, and the pauses its commands need. Everything else asks this table.
#pragma once

#include <QString>
#include <cstdint>

// In the order of the device choice in the window: the model's index is its device item.
enum class tModel : int8_t {
    None = -1,
    Orbitel7718C = 0,
    Orbitel7718B = 1,
    ZentaMonitor = 2,
    ZentaSpot2 = 3,
};

constexpr int kModelCount = 4;

struct tModelTraits {
    tModel Model;
    int IdCode;               // the number in the identification reply, e.g. 502
    uint8_t Code;             // the meter link's model code, 1 to 4 (0: none identified)
    const char* Name;         // the name in the device choice
    const char* IdentName;    // the name the meter gives in its identification reply
    bool Luminance;           // cd/m² and fL; else lx and fc
    int BankCount;            // memory banks 0 to 9, or 1: one memory addressed as a whole
    int FixedRanges;          // measuring ranges besides "Auto"
    int32_t MaxCounts;        // the largest display count in a range
    bool SetsLuxAtConnect;    // the connect sequence puts it into lux
    uint16_t MeasureWaitMs;   // pause after "MEASURE:PHOT?"
    uint16_t KeyOnWaitMs;     // pause after "KEY 1"
    uint16_t KeyOffWaitMs;    // pause after "KEY 0"
    bool FineLuminance;       // a single reading keeps luminance decimals (else whole cd/m²)
    bool RangeChoice;         // the window offers the range list for it
    bool TestPicture;         // the window offers the test picture for it
    bool TestPicturePolls;    // the test picture polls its readings

    int Index() const { return int(Model); }
    bool HasBanks() const { return BankCount > 1; }
};

// The traits of a model; nullptr for tModel::None or anything outside the table.
const tModelTraits* ModelTraits(tModel model);
// By device item 0 to 3, by the meter link's model code 1 to 4, by identification code
// (502...): nullptr when there is no such model.
const tModelTraits* ModelAtIndex(int index);
const tModelTraits* ModelOfCode(uint8_t code);
const tModelTraits* ModelOfIdCode(int idCode);

// The model whose identification code stands first in the text (the version text of the
// meter): tModel::None when none does. Codes are tried in table order.
tModel FirstModelIn(const QString& text);
// The model whose code is found last when the codes are tried in table order, as the
// connect sequence decides.
tModel LastModelIn(const QString& text);

// The identification codes, "502|503|504|508", for usage texts.
QString IdCodeList(QChar separator = QChar(u'|'));
