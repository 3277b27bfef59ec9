// The device catalogue. The device table and the quantity table are separate texts and
// differ on purpose ("199900" against "199000"): each handler shows its own list.
#include "measuring/devicecatalogue.h"

#include "common/unit.h"

namespace {

// One row per device item, read by DeviceRow: a picture id, the range list (always "Auto" first)
// and the unit code. These texts are separate from kQuantities and may differ from them.
const tDeviceRow kDevices[kModelCount] = {
    {1,
     {QStringLiteral("Auto"), QStringLiteral("  0.1.. 199.9 lx"), QStringLiteral("  1  .. 1999 lx"),
      QStringLiteral(" 10  .. 19900 lx"), QStringLiteral("100  .. 199900 lx")},
     UnitLux},
    {1,
     {QStringLiteral("Auto"), QStringLiteral("  0.01.. 19.9 lx"), QStringLiteral("  0.1 .. 199 lx"),
      QStringLiteral("  1   .. 1999 lx"), QStringLiteral(" 10   .. 19900 lx"),
      QStringLiteral("100   ..199900 lx")},
     UnitLux},
    {2,
     {QStringLiteral("Auto"), QStringLiteral("  0.01.. 19.9  cd/m²"),
      QStringLiteral("  0.1 .. 199   cd/m²"), QStringLiteral("  1   .. 1999  cd/m²"),
      QStringLiteral(" 10   .. 19900 cd/m²")},
     UnitCandela},
    {4,
     {QStringLiteral("Auto"), QStringLiteral("  0.01.. 99.99 cd/m²"),
      QStringLiteral("  0.1 .. 999.9 cd/m²"), QStringLiteral("  1   .. 9999  cd/m²"),
      QStringLiteral(" 10   .. 99990 cd/m²")},
     UnitCandela},
};

// A range list with its unit code; like tDeviceRow but without a picture.
struct tQuantityCell {
    QStringList Ranges;
    uint8_t UnitCode;
};

// Read as [model][quantity]: column 0 holds each model's lx or cd/m² ranges, column 1 its fc or fL
// ranges. Each range list starts with "Auto". The model rows follow the order of kDevices, but
// their texts stand on their own.
const tQuantityCell kQuantities[kModelCount][kQuantityCount] = {
    {{{QStringLiteral("Auto"), QStringLiteral("  0.1.. 199.9 lx"),
       QStringLiteral("  1  .. 1999 lx"), QStringLiteral(" 10  .. 19900 lx"),
       QStringLiteral("100  .. 199000 lx")},
      UnitLux},
     {{QStringLiteral("Auto"), QStringLiteral(" 0.01.. 19.99 fc"),
       QStringLiteral(" 0.1 .. 199.9 fc"), QStringLiteral(" 1   .. 1999  fc"),
       QStringLiteral("10   .. 19990 fc")},
      UnitFootcandle}},
    {{{QStringLiteral("Auto"), QStringLiteral("  0.01.. 19.99 lx"),
       QStringLiteral("  0.1 .. 199.9 lx"), QStringLiteral("  1   .. 1999  lx"),
       QStringLiteral(" 10   .. 19900 lx"), QStringLiteral("100   ..199000 lx")},
      UnitLux},
     {{QStringLiteral("Auto"), QStringLiteral(" 0.001.. 1.999 fc"),
       QStringLiteral(" 0.01 .. 19.99 fc"), QStringLiteral(" 0.1  .. 199.9 fc"),
       QStringLiteral(" 1    .. 1999  fc"), QStringLiteral("10    ..19990  fc")},
      UnitFootcandle}},
    {{{QStringLiteral("Auto"), QStringLiteral("  0.01.. 19.99 cd/m²"),
       QStringLiteral("  0.1 .. 199.9 cd/m²"), QStringLiteral("  1   .. 1999  cd/m²"),
       QStringLiteral(" 10   .. 19990 cd/m²")},
      UnitCandela},
     {{QStringLiteral("Auto"), QStringLiteral("  0.001.. 1.999 fL"),
       QStringLiteral("  0.01 .. 19.99 fL"), QStringLiteral("  0.1  .. 199.9 fL"),
       QStringLiteral("  1    .. 1999  fL")},
      UnitFootlambert}},
    {{{QStringLiteral("Auto"), QStringLiteral("  0.01.. 99.99 cd/m²"),
       QStringLiteral("  0.1 .. 999.9 cd/m²"), QStringLiteral("  1   .. 9999  cd/m²"),
       QStringLiteral(" 10   .. 99990 cd/m²")},
      UnitCandela},
     {{QStringLiteral("Auto"), QStringLiteral("  0.001.. 9.999 fL"),
       QStringLiteral("  0.01 .. 99.99 fL"), QStringLiteral("  0.1  .. 999.9 fL"),
       QStringLiteral("  1    .. 9999  fL")},
      UnitFootlambert}},
};

// [unit code][language]: the photometric terms of each language.
const char16_t* const kAxisTitles[4][4] = {
    {u"Beleuchtungsstärke / lx", u"Illuminance / lx", u"éclairement lumineux / lx",
     u"iluminancia / lx"},
    {u"Beleuchtungsstärke / fc", u"Illuminance / fc", u"éclairement lumineux / fc",
     u"iluminancia / fc"},
    {u"Leuchtdichte / cd/m²", u"Luminance / cd/m²", u"luminance / cd/m²", u"luminancia / cd/m²"},
    {u"Leuchtdichte / fL", u"Luminance / fL", u"luminance / fL", u"luminancia / fL"},
};

} // namespace

// A negative item (none chosen) or one past the table gives nullptr, so callers must check before
// reading the row.
const tDeviceRow* DeviceRow(int item)
{
    return item >= 0 && item < kModelCount ? &kDevices[item] : nullptr;
}

bool QuantityRanges(int model, int quantity, QStringList& ranges, uint8_t& unitCode)
{
    // The list is cleared before the bounds check, so a failed lookup leaves it empty. unitCode is
    // only written on success.
    ranges.clear();
    if (model < 0 || model >= kModelCount || quantity < 0 || quantity >= kQuantityCount)
        return false;
    const tQuantityCell& cell = kQuantities[model][quantity];
    // QStringList shares its data when copied, so handing out the fixed list is cheap.
    ranges = cell.Ranges;
    unitCode = cell.UnitCode;
    return true;
}

QString AxisTitle(uint8_t unitCode, int language)
{
    // kAxisTitles is indexed by the unit code itself, so its rows must follow the unit codes'
    // order. Codes at or above kUnitCount give an empty title.
    if (unitCode >= kUnitCount) return QString();
    // A language outside 0 to 3 falls back to column 0, the German titles.
    if (language < 0 || language > 3) language = 0;
    // Each entry is a null-terminated UTF-16 literal, so fromUtf16 reads it without a length.
    return QString::fromUtf16(kAxisTitles[unitCode][language]);
}
