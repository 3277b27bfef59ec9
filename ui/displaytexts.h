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

// ---- shared by the results window and the report

// The readings of a test's steps: how many there are and how many were taken (the warm-up
// counts its series; it has no fixed number).
struct tDisplayTestCount {
    int Total = 0;
    int Measured = 0;
};
tDisplayTestCount DisplayTestCount(const tDisplayRun& run, tDisplayTest test);
// Whether the plan has the test.
bool DisplayTestPlanned(const tDisplayPlan& plan, tDisplayTest test);
// A test's overall verdict: the warm-up stable; the grey scale's DICOM conformance when asked
// for, else whether every level rises; uniformity by its "shall" limit and, with the 50 % pass,
// the contrast uniformity; contrast has no limit.
tDisplayVerdict DisplayTestVerdict(const tDisplayRun& run, const tDisplayResults& results,
                                   tDisplayTest test);
// A test's main figure in a line: "Drift 0,4 % (Grenze 1 %)", "Gamma 2,39 (BT.1886);
// größte Abweichung 0,4 %", "größte Abweichung von der Mitte 3,2 %", "1000 : 1"; "–" when
// there is nothing yet.
QString DisplayMainFigureText(const tDisplayRun& run, const tDisplayResults& results,
                              tDisplayTest test, QChar decimalPoint);
// The note for steps measured before the warm-up was stable; empty when there were none.
QString DisplayColdText(const tDisplayResults& results);

// Numbers as the results show them: a luminance without its unit (as many decimals as its
// size needs), a deviation with its sign ("+0,4 %"), a gamma with two decimals, a signal in
// percent ("6,25 %").
QString LuminanceNumber(double value, QChar decimalPoint);
QString DeviationText(double percent, QChar decimalPoint);
QString GammaText(double gamma, QChar decimalPoint);
QString SignalText(double signal, QChar decimalPoint);
