// The survey's results as the window shows them and the report prints them, and the PDF
// report itself (A4: title, date, meter, factor, the grid picture with values and isolux
// lines, the results and whether the requirements are met). Texts from the messages file.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class tSurvey;
struct tSurveyFigures;
struct tSurveyView;

struct tSurveyResultRow {
    QString Caption;
    QString Value;
    std::optional<bool> Met; // a requirement's row: met or not; none for a plain figure
};

// Measured points, the five figures and the two requirements: the longest list of results.
constexpr int kMostSurveyResultRows = 8;

// Measured points of total, Ē, Emin, Emax, U0, Ud, then one row per requirement given.
QList<tSurveyResultRow> SurveyResultRows(const tSurvey& survey, const tSurveyFigures& figures,
                                         QChar decimalPoint);

// "Reihe 2, Spalte 3".
QString SurveyCellName(const tSurvey& survey, int index);

// The weighting factors the survey's values were taken with: "1.00", or "0.90 – 1.10" when
// they differ; "–" without values.
QString SurveyFactorText(const tSurvey& survey, QChar decimalPoint);

// The report as PDF bytes; nowMs is the report's date.
QByteArray SurveyReportPdf(const tSurvey& survey, const tSurveyView& view, int64_t nowMs,
                           QChar decimalPoint);
