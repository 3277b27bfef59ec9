#include "ui/converterchoice.h"

#include "i18n/msgmanager.h"

QString SelectionOf(const tConverterInfo& converter)
{
    const QString bySerial = ChoiceOfSerial(converter.Serial);
    return bySerial.isEmpty() ? converter.Path : bySerial;
}

std::vector<tConverterEntry> ConverterEntries(const std::vector<tConverterInfo>& present,
                                              const QString& chosen, const QString& activePath,
                                              tModel activeModel)
{
    std::vector<tConverterEntry> entries;
    entries.push_back(
        {Msg("convAutoItem", QStringLiteral("automatisch: erster gefundener USB-Adapter")),
         QStringLiteral("auto")});
    bool chosenListed = chosen == QLatin1String("auto") || chosen.isEmpty();
    for (const tConverterInfo& c : present) {
        const QString serial =
            c.Serial.isEmpty() ? Msg("convNoSerial", QStringLiteral("ohne Seriennummer"))
                               : Msg("convSerial", QStringLiteral("Seriennummer %1")).arg(c.Serial);
        QString text = serial;
        if (!c.UsbPath.isEmpty()) text += QStringLiteral(", USB ") + c.UsbPath;
        text += QStringLiteral(", ") + c.Path;
        const tModelTraits* model = ModelTraits(activeModel);
        if (model && !activePath.isEmpty() && c.Path == activePath)
            text += QStringLiteral(": ") + QLatin1String(model->Name);
        const QString selection = SelectionOf(c);
        chosenListed = chosenListed || selection == chosen;
        entries.push_back({text, selection});
    }
    if (!chosenListed) {
        const QString serial = SerialOfChoice(chosen);
        const QString name = serial.isEmpty()
                                 ? chosen
                                 : Msg("convSerial", QStringLiteral("Seriennummer %1")).arg(serial);
        entries.push_back(
            {Msg("convAbsent", QStringLiteral("%1 (nicht angeschlossen)")).arg(name), chosen});
    }
    return entries;
}
