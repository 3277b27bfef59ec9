// The emergency-lighting report as PDF: A4, a first page with the record (site, meter, serial,
// calibration, tester, notes, the measuring period and the report's own date) and a summary of
// every check's verdict, then a page per check with the limits it was judged by (named by
// their preset), the points to scale or the curve, the figures and the verdicts; page numbers
// in every footer. Texts from the messages file, numbers and dates in the current language.
// Every figure and verdict comes from survey/emergency.h; nothing is judged here.
#pragma once

#include "survey/emergency.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

// The kind as the report names it: "Rettungsweg", "Antipanikbereich", ...
QString EmergencyKindText(tEmergencyKind kind);

// A check's verdict in a few words: "erfüllt", "nicht erfüllt", "n von N gemessen" while grid
// points are missing, "offen" while a timed check has nothing to judge yet. nowMs: for the
// duration run, how far it has run.
QString EmergencyVerdictText(const tEmergencyCheck& check, int64_t nowMs);

// The report as PDF bytes; nowMs is when it is made (the readings bring their own times).
// Call it on the thread whose language the texts are to be in.
QByteArray EmergencyReportPdf(const tEmergencyDoc& doc, int64_t nowMs, QChar decimalPoint);
