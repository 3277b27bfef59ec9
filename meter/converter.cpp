// Chooses the converter backend from the selection text.
#include "meter/ftdi.h"

#include "meter/converters.h"
#include "meter/model.h"
#include "meter/simftdi.h"
#include "meter/termiosftdi.h"

std::unique_ptr<tFtdi> CreateConverter(const QString& selection, tClock& clock)
{
    const QString sim = QStringLiteral("sim");
    if (selection == sim) return std::make_unique<tSimFtdi>(ModelTraits(tModel::Orbitel7718C)->IdCode, clock);
    if (selection == sim + QStringLiteral(":babble")) {
        auto noise = std::make_unique<tSimFtdi>(ModelTraits(tModel::Orbitel7718C)->IdCode, clock);
        noise->Babble();
        return noise;
    }
    if (selection.startsWith(sim + u':')) {
        bool number = false;
        const QString code = selection.mid(sim.size() + 1);
        const tModelTraits* model = ModelOfIdCode(code.toInt(&number));
        // Only the code as written: "sim:0502" or "sim:+502" name no model.
        if (!number || !model || QString::number(model->IdCode) != code) return nullptr;
        return std::make_unique<tSimFtdi>(model->IdCode, clock);
    }
    // By serial number: the port is looked up at every opening, as the converter may be
    // plugged in elsewhere meanwhile.
    if (selection.startsWith(QLatin1String("serial:"))) {
        if (SerialOfChoice(selection).isEmpty()) return nullptr;
        return std::make_unique<tTermiosFtdi>(selection);
    }
    if (selection.isEmpty() || selection == QLatin1String("auto"))
        return std::make_unique<tTermiosFtdi>(QStringLiteral("auto"));
    return std::make_unique<tTermiosFtdi>(selection);
}
