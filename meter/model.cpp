/*
 * Builds the traits table once, in the order of tModel's values, and answers every lookup from it:
 * by model, by device item, by identification code and by codes found in a text. ReadingStep reads
 * a model's smallest step back out of its range texts, and IdCodeList joins the codes for usage
 * texts.
 */
#include "meter/model.h"

#include "common/unit.h"

#include <array>

namespace {

// "Auto" is always item 0, so n texts give n+1 items; the four texts of a four-range row give five
// items, matching FixedRanges 4 plus Auto.
tRangeList Ranges(uint8_t unitCode, std::initializer_list<const char*> texts)
{
    tRangeList list;
    list.Ranges << QStringLiteral("Auto");
    for (const char* text : texts)
        list.Ranges << QString::fromUtf8(text);
    list.UnitCode = unitCode;
    return list;
}

// Row by row, every field by name. The spot meter takes its reading over a longer time and
// needs longer pauses; it keeps ten memory banks and is the one the test picture polls.
std::array<tModelTraits, kModelCount> MakeTable()
{
    // Row i must hold the model whose value is i: DeviceItemOf uses int(model) as the index and
    // ModelOfDeviceItem reads the Model back from the row, so a misplaced row would hand out the
    // wrong traits.
    std::array<tModelTraits, kModelCount> table;
    {
        tModelTraits& m = table[0];
        m.Model = tModel::Orbitel7718C;
        m.IdCode = 502;
        m.Name = m.IdentName = "ORBITEL 7718 C / USB";
        m.Luminance = false;
        m.BankCount = 1;
        m.FixedRanges = 4;
        m.MaxCounts = 1999;
        m.SetsLuxAtConnect = true;
        m.MeasureWaitMs = 100;
        m.KeyOnWaitMs = 200;
        m.KeyOffWaitMs = 100;
        m.FineLuminance = false;
        m.RangeChoice = true;
        m.TestPicture = false;
        m.TestPicturePolls = false;
        m.PictureId = 1;
        m.ManualSection = "ORBITEL";
        m.DeviceRanges = Ranges(UnitLux, {"  0.1.. 199.9 lx", "  1  .. 1999 lx",
                                          " 10  .. 19900 lx", "100  .. 199900 lx"});
        m.QuantityRanges[0] = Ranges(UnitLux, {"  0.1.. 199.9 lx", "  1  .. 1999 lx",
                                               " 10  .. 19900 lx", "100  .. 199000 lx"});
        m.QuantityRanges[1] = Ranges(UnitFootcandle, {" 0.01.. 19.99 fc", " 0.1 .. 199.9 fc",
                                                      " 1   .. 1999  fc", "10   .. 19990 fc"});
    }
    {
        tModelTraits& m = table[1];
        m.Model = tModel::Orbitel7718B;
        m.IdCode = 503;
        m.Name = m.IdentName = "ORBITEL 7718 B / USB";
        m.Luminance = false;
        m.BankCount = 1;
        m.FixedRanges = 5;
        m.MaxCounts = 1999;
        m.SetsLuxAtConnect = true;
        m.MeasureWaitMs = 100;
        m.KeyOnWaitMs = 200;
        m.KeyOffWaitMs = 100;
        m.FineLuminance = false;
        m.RangeChoice = true;
        m.TestPicture = false;
        m.TestPicturePolls = false;
        m.PictureId = 1;
        m.ManualSection = "ORBITEL";
        m.DeviceRanges = Ranges(UnitLux, {"  0.01.. 19.9 lx", "  0.1 .. 199 lx",
                                          "  1   .. 1999 lx", " 10   .. 19900 lx",
                                          "100   ..199900 lx"});
        m.QuantityRanges[0] = Ranges(UnitLux, {"  0.01.. 19.99 lx", "  0.1 .. 199.9 lx",
                                               "  1   .. 1999  lx", " 10   .. 19900 lx",
                                               "100   ..199000 lx"});
        m.QuantityRanges[1] = Ranges(UnitFootcandle,
                                     {" 0.001.. 1.999 fc", " 0.01 .. 19.99 fc",
                                      " 0.1  .. 199.9 fc", " 1    .. 1999  fc",
                                      "10    ..19990  fc"});
    }
    {
        tModelTraits& m = table[2];
        m.Model = tModel::ZentaMonitor;
        m.IdCode = 504;
        // This is the only row whose device-choice name and identification name differ; the
        // identification name is all capitals.
        m.Name = "ZENTA-Monitor";
        m.IdentName = "ZENTA-MONITOR";
        m.Luminance = true;
        m.BankCount = 1;
        m.FixedRanges = 4;
        m.MaxCounts = 1999;
        m.SetsLuxAtConnect = true;
        m.MeasureWaitMs = 100;
        m.KeyOnWaitMs = 200;
        m.KeyOffWaitMs = 100;
        m.FineLuminance = false;
        m.RangeChoice = true;
        m.TestPicture = true;
        m.TestPicturePolls = false;
        m.PictureId = 2;
        m.ManualSection = "ZENTAMON";
        m.DeviceRanges = Ranges(UnitCandela, {"  0.01.. 19.9  cd/m²", "  0.1 .. 199   cd/m²",
                                              "  1   .. 1999  cd/m²", " 10   .. 19900 cd/m²"});
        m.QuantityRanges[0] = Ranges(UnitCandela,
                                     {"  0.01.. 19.99 cd/m²", "  0.1 .. 199.9 cd/m²",
                                      "  1   .. 1999  cd/m²", " 10   .. 19990 cd/m²"});
        m.QuantityRanges[1] = Ranges(UnitFootlambert,
                                     {"  0.001.. 1.999 fL", "  0.01 .. 19.99 fL",
                                      "  0.1  .. 199.9 fL", "  1    .. 1999  fL"});
    }
    {
        tModelTraits& m = table[3];
        m.Model = tModel::ZentaSpot2;
        m.IdCode = 508;
        m.Name = m.IdentName = "ZENTA-SPOT 2 USB";
        m.Luminance = true;
        m.BankCount = 10;
        m.FixedRanges = 4;
        m.MaxCounts = 9999;
        m.SetsLuxAtConnect = false;
        m.MeasureWaitMs = 2000;
        m.KeyOnWaitMs = 2000;
        m.KeyOffWaitMs = 500;
        m.FineLuminance = true;
        m.RangeChoice = false;
        m.TestPicture = true;
        m.TestPicturePolls = true;
        m.PictureId = 4;
        m.ManualSection = "ZENTASPOT";
        m.DeviceRanges = Ranges(UnitCandela, {"  0.01.. 99.99 cd/m²", "  0.1 .. 999.9 cd/m²",
                                              "  1   .. 9999  cd/m²", " 10   .. 99990 cd/m²"});
        // Only this row shares one text for its device ranges and quantity 0; the other rows keep
        // separate lists.
        m.QuantityRanges[0] = m.DeviceRanges;
        m.QuantityRanges[1] = Ranges(UnitFootlambert,
                                     {"  0.001.. 9.999 fL", "  0.01 .. 99.99 fL",
                                      "  0.1  .. 999.9 fL", "  1    .. 9999  fL"});
    }
    return table;
}

const std::array<tModelTraits, kModelCount>& Table()
{
    // The function-local static is built on the first call, and C++ makes that initialisation run
    // once even when several threads call at the same time.
    static const std::array<tModelTraits, kModelCount> table = MakeTable();
    return table;
}

bool Contains(const QString& text, int idCode)
{
    // This is a plain substring test on the decimal code, so it matches anywhere in the text;
    // "5020" also contains "502".
    return text.contains(QString::number(idCode));
}

} // namespace

const tModelTraits* ModelTraits(tModel model)
{
    const int item = DeviceItemOf(model);
    // DeviceItemOf has already range-checked the item, so tModel::None (-1) yields nullptr instead
    // of an index.
    return item < 0 ? nullptr : &Table()[size_t(item)];
}

const tModelTraits* ModelOfIdCode(int idCode)
{
    // The codes in the table are all different, so the first match is the only one.
    for (const tModelTraits& m : Table())
        if (m.IdCode == idCode) return &m;
    return nullptr;
}

tModel ModelOfDeviceItem(int item)
{
    return item >= 0 && item < kModelCount ? Table()[size_t(item)].Model : tModel::None;
}

int DeviceItemOf(tModel model)
{
    const int item = int(model);
    // The table order equals the enum values, so a model's item is its value cast to int. None
    // gives -1, as does any value cast in from outside 0..3.
    return item >= 0 && item < kModelCount ? item : -1;
}

tModel FirstModelIn(const QString& text)
{
    // The winner is decided by table order, not by where a code stands in the text: for "508 502"
    // this returns Orbitel7718C, because 502 is tried first.
    for (const tModelTraits& m : Table())
        if (Contains(text, m.IdCode)) return m.Model;
    return tModel::None;
}

tModel LastModelIn(const QString& text)
{
    // Each later row that matches overwrites found, so "502 503" gives Orbitel7718B and "508 502"
    // gives ZentaSpot2.
    tModel found = tModel::None;
    for (const tModelTraits& m : Table())
        if (Contains(text, m.IdCode)) found = m.Model;
    return found;
}

QString IdCodeList(QChar separator)
{
    QString list;
    for (const tModelTraits& m : Table()) {
        // A separator goes before every code except the first, giving "502|503|504|508".
        if (!list.isEmpty()) list += separator;
        list += QString::number(m.IdCode);
    }
    return list;
}

double ReadingStep(const tModelTraits& traits, uint8_t unit)
{
    for (const tRangeList& list : traits.QuantityRanges) {
        // The first list with the unit decides. A list with nothing but "Auto" has no step and is
        // skipped.
        if (list.UnitCode != unit || list.Ranges.size() < 2) continue;
        // Item 0 is "Auto"; the lowest range's text begins with its step.
        const QString lowest = list.Ranges.at(1);
        bool ok = false;
        // The text before ".." is taken and trimmed: "  0.001.. 1.999 fL" gives "0.001", so the
        // step is 0.001. Without "..", indexOf gives -1 and left(-1) keeps the whole text, which
        // then fails to parse.
        const double step = lowest.left(lowest.indexOf(QStringLiteral(".."))).trimmed().toDouble(&ok);
        // A text that does not parse, or a step of zero or below, returns 0 at once; later lists
        // of the same unit are not tried.
        return ok && step > 0 ? step : 0;
    }
    return 0;
}
