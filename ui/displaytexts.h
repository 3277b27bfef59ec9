// The display measurement's figures as the user reads them, in the current language: one
// place for the results window, its clipboard text and the report.
#pragma once

#include "measuring/displayrun.h"

#include <QChar>
#include <QString>
#include <QStringList>

// "Aufwärmen", "Graustufen", "Gleichmäßigkeit", "Kontrast".
QString DisplayTestText(tDisplayTest test);
// "erfüllt", "nicht erfüllt", "keine Aussage".
QString DisplayVerdictText(tDisplayVerdict verdict);
// "1000 : 1", "> 25000 : 1", "nicht bestimmbar", "Meßfehler: Schwarz heller als Weiß".
QString ContrastText(const tContrast& contrast, QChar decimalPoint);
// A luminance with its unit: "250,0 cd/m²".
QString LuminanceText(double value, uint8_t unit, QChar decimalPoint);
// "BT.1886" or "Potenzgesetz γ 2,2".
QString GreyReferenceText(const tGreySettings& settings, QChar decimalPoint);
// What one step asks for: "Graustufe 5 von 17 (25 %)", "Punkt 3 von 25 bei 50 %", "Schachbrett:
// Feld 4 von 16 (hell)".
QString DisplayStepText(const tDisplayRun& run, int step);
// The whole result as plain text for the clipboard: the record, then each test's figures as
// tab-separated tables.
QString DisplayClipboardText(const tDisplayRun& run, const tDisplayRecord& record,
                             QChar decimalPoint);
