// The survey's results as the window shows them and the report prints them, and the PDF
// report itself: A4, a first page with the measurement record and a summary of every area
// with its verdict, then a page per area with its plan to scale (outline, band, points,
// colours, values, isolux lines), its figures, requirements and verdicts; page numbers in
// every footer. Texts from the messages file, numbers and dates in the current language.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class tSurvey;
class tSurveyDoc;
struct tSurveyFigures;

struct tSurveyResultRow {
    QString Caption;
    QString Value;
    std::optional<bool> Met; // a requirement's row: met or not; none for a plain figure
};

// Measured points, the five figures, the maintained requirement, the design value for a new
// installation and the uniformity's requirement: the longest list of results.
constexpr int kMostSurveyResultRows = 9;

// Measured points of total, mean, min, max (E for illuminance, L for luminance), U0, Ud, then
// the requirements given: the maintained Ēm (with a maintenance factor also the design value
// Ēm / MF that a new installation is judged against) and U0. While cells are missing a
// requirement's row reads "n von N gemessen" and gives no verdict.
QList<tSurveyResultRow> SurveyResultRows(const tSurvey& survey, const tSurveyFigures& figures,
                                         QChar decimalPoint);

// "Reihe 2, Spalte 3".
QString SurveyCellName(const tSurvey& survey, int index);

// The weighting factors the survey's values were taken with: "1.00", or "0.90 – 1.10" when
// they differ; "–" without values.
QString SurveyFactorText(const tSurvey& survey, QChar decimalPoint);

// An area's verdict in a word: "erfüllt", "nicht erfüllt", "n von N gemessen" while cells are
// missing, "keine Anforderung" without one.
QString SurveyVerdictText(const tSurveyFigures& figures);

// The report as PDF bytes; nowMs is when it is made (the measurements' own times come from
// their cells).
QByteArray SurveyReportPdf(const tSurveyDoc& survey, int64_t nowMs, QChar decimalPoint);
