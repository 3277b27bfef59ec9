/*
 * Builds the entries of the converter chooser and of the further-meter list as text and selection
 * pairs. SelectionOf turns each present converter into a selection string, and ConverterText gives
 * it a label. AbsentEntry adds any choice that matches no present converter, so that it stays
 * visible. Matching against the chosen or opened selections is plain string equality, so
 * SelectionOf must give the same string for a converter every time it is listed.
 */
#include "ui/converterchoice.h"

#include "i18n/msgmanager.h"

#include <QFileInfo>

QString SelectionOf(const tConverterInfo& converter)
{
    // A non-empty serial choice wins, so a converter keeps its selection when it moves to another
    // USB port; only an empty result falls back to the device path.
    const QString bySerial = ChoiceOfSerial(converter.Serial);
    return bySerial.isEmpty() ? converter.Path : bySerial;
}

namespace {

QString ConverterText(const tConverterInfo& c)
{
    // The USB part is left out when UsbPath is empty, and the device path always ends the text.
    QString text = c.Serial.isEmpty()
                       ? Msg("convNoSerial", QStringLiteral("ohne Seriennummer"))
                       : Msg("convSerial", QStringLiteral("Seriennummer %1")).arg(c.Serial);
    if (!c.UsbPath.isEmpty()) text += QStringLiteral(", USB ") + c.UsbPath;
    return text + QStringLiteral(", ") + c.Path;
}

// A converter chosen but not plugged in, by its serial number or its path.
tConverterEntry AbsentEntry(const QString& selection)
{
    // When SerialOfChoice finds no serial in the selection, the selection itself (a path, for
    // instance) is shown as the name.
    const QString serial = SerialOfChoice(selection);
    const QString name = serial.isEmpty()
                             ? selection
                             : Msg("convSerial", QStringLiteral("Seriennummer %1")).arg(serial);
    return {Msg("convAbsent", QStringLiteral("%1 (nicht angeschlossen)")).arg(name), selection};
}

} // namespace

std::vector<tConverterEntry> FurtherMeterEntries(const std::vector<tConverterInfo>& present,
                                                 const QString& mainSelection,
                                                 const QString& mainPath,
                                                 const QStringList& opened)
{
    std::vector<tConverterEntry> entries;
    QStringList listed;
    for (const tConverterInfo& c : present) {
        const QString selection = SelectionOf(c);
        // An empty mainPath turns the path test off, so a converter whose Path is also empty is
        // not skipped by it.
        if (selection == mainSelection || (!mainPath.isEmpty() && c.Path == mainPath)) continue;
        entries.push_back({ConverterText(c), selection});
        // listed collects each selection offered so far, so the loop over opened meters does not
        // add any of them twice.
        listed << selection;
    }
    // Simulated meters are offered only when the main selection starts with "sim"; each one's
    // selection is "sim:" followed by its model's IdCode.
    if (mainSelection.startsWith(QLatin1String("sim"))) {
        for (const tModel model : {tModel::Orbitel7718C, tModel::Orbitel7718B,
                                   tModel::ZentaMonitor, tModel::ZentaSpot2}) {
            const tModelTraits* traits = ModelTraits(model);
            const QString selection = QStringLiteral("sim:%1").arg(traits->IdCode);
            entries.push_back({Msg("convSimItem", QStringLiteral("simuliertes Messgerät %1"))
                                   .arg(QLatin1String(traits->Name)),
                               selection});
            listed << selection;
        }
    }
    // A serial port that is no FTDI converter (a pseudo-terminal) is there as long as its
    // device is.
    for (const QString& selection : opened) {
        if (listed.contains(selection)) continue;
        // An absolute path that still exists is shown by that path. Anything else, such as an
        // unplugged converter or a path that is gone, is marked as not connected.
        if (selection.startsWith(u'/') && QFileInfo::exists(selection))
            entries.push_back({selection, selection});
        else
            entries.push_back(AbsentEntry(selection));
    }
    return entries;
}

std::vector<tConverterEntry> ConverterEntries(const std::vector<tConverterInfo>& present,
                                              const QString& chosen, const QString& activePath,
                                              tModel activeModel)
{
    std::vector<tConverterEntry> entries;
    entries.push_back(
        {Msg("convAutoItem", QStringLiteral("automatisch: erster gefundener USB-Adapter")),
         QStringLiteral("auto")});
    // Starts true for "auto" and for an empty choice, so neither of them ever produces an absent
    // entry.
    bool chosenListed = chosen == QLatin1String("auto") || chosen.isEmpty();
    for (const tConverterInfo& c : present) {
        QString text = ConverterText(c);
        const tModelTraits* model = ModelTraits(activeModel);
        // The model name is added only to the converter at activePath, and only when ModelTraits
        // returns traits for activeModel.
        if (model && !activePath.isEmpty() && c.Path == activePath)
            text += QStringLiteral(": ") + QLatin1String(model->Name);
        const QString selection = SelectionOf(c);
        chosenListed = chosenListed || selection == chosen;
        entries.push_back({text, selection});
    }
    // The absent choice comes last, after every present converter.
    if (!chosenListed) entries.push_back(AbsentEntry(chosen));
    return entries;
}
