// The start page's converter chooser: its entries from the converters present, the one chosen
// and the meter found on the converter in use.
#pragma once

#include "meter/converters.h"
#include "meter/model.h"

#include <QString>
#include <QStringList>
#include <vector>

struct tConverterEntry {
    QString Text;      // what the chooser shows
    QString Selection; // what the session is given: "auto", "serial:<number>" or a path
};

// How a converter is chosen and remembered: by its serial number, which stays when it is
// plugged into another USB port; by its device path when it has none.
QString SelectionOf(const tConverterInfo& converter);

// "Automatically" first, then every converter present with its serial number, USB port and
// device path (and the model found, for the one in use at activePath); then the chosen one,
// when it is not plugged in, so that the choice is still shown and kept.
std::vector<tConverterEntry> ConverterEntries(const std::vector<tConverterInfo>& present,
                                              const QString& chosen, const QString& activePath,
                                              tModel activeModel);

// The further meters "Weitere Messgeräte" offers: every converter present but the one the
// window's own meter hangs on (mainSelection, or the port it was found at); the built-in
// simulated meters when the window's own is simulated; and the meters open now that are not
// plugged in, so that they can be closed.
std::vector<tConverterEntry> FurtherMeterEntries(const std::vector<tConverterInfo>& present,
                                                 const QString& mainSelection,
                                                 const QString& mainPath,
                                                 const QStringList& opened);
