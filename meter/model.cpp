#include "meter/model.h"

namespace {

// The spot meter takes its reading over a longer time and needs longer pauses; it keeps
// ten memory banks and is the one the test picture polls.
const tModelTraits kModels[kModelCount] = {
    {tModel::Orbitel7718C, 502, 1, "ORBITEL 7718 C / USB", "ORBITEL 7718 C / USB", false, 1, 4,
     1999, true, 100, 200, 100, false, true, false, false},
    {tModel::Orbitel7718B, 503, 2, "ORBITEL 7718 B / USB", "ORBITEL 7718 B / USB", false, 1, 5,
     1999, true, 100, 200, 100, false, true, false, false},
    {tModel::ZentaMonitor, 504, 3, "ZENTA-Monitor", "ZENTA-MONITOR", true, 1, 4, 1999, true, 100,
     200, 100, false, true, true, false},
    {tModel::ZentaSpot2, 508, 4, "ZENTA-SPOT 2 USB", "ZENTA-SPOT 2 USB", true, 10, 4, 9999, false,
     2000, 2000, 500, true, false, true, true},
};

bool Contains(const QString& text, int idCode)
{
    return text.contains(QString::number(idCode));
}

} // namespace

const tModelTraits* ModelTraits(tModel model)
{
    return ModelAtIndex(int(model));
}

const tModelTraits* ModelAtIndex(int index)
{
    return index >= 0 && index < kModelCount ? &kModels[index] : nullptr;
}

const tModelTraits* ModelOfCode(uint8_t code)
{
    for (const tModelTraits& m : kModels)
        if (m.Code == code) return &m;
    return nullptr;
}

const tModelTraits* ModelOfIdCode(int idCode)
{
    for (const tModelTraits& m : kModels)
        if (m.IdCode == idCode) return &m;
    return nullptr;
}

tModel FirstModelIn(const QString& text)
{
    for (const tModelTraits& m : kModels)
        if (Contains(text, m.IdCode)) return m.Model;
    return tModel::None;
}

tModel LastModelIn(const QString& text)
{
    tModel found = tModel::None;
    for (const tModelTraits& m : kModels)
        if (Contains(text, m.IdCode)) found = m.Model;
    return found;
}

QString IdCodeList(QChar separator)
{
    QString list;
    for (const tModelTraits& m : kModels) {
        if (!list.isEmpty()) list += separator;
        list += QString::number(m.IdCode);
    }
    return list;
}
