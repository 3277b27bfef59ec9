// The display measurement's report as PDF: A4 in the current language; a first page with the
// record (display, settings, meter, operator, room illuminance, date and time) and a summary
// of every test measured, then a page per test with its curve or map and its figures and
// verdicts; "Seite x von y" in every footer. Every figure comes from measuring/displayfigures.h.
#pragma once

#include "measuring/displayrun.h"

#include <QByteArray>
#include <QChar>
#include <cstdint>

// nowMs: when the report is made. Call it on the thread whose language the texts are in.
QByteArray DisplayReportPdf(const tDisplayRun& run, const tDisplayRecord& record, int64_t nowMs,
                            QChar decimalPoint);
