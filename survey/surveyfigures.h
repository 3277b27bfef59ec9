// The figures a survey is judged by: the average illuminance Ē over the measured cells, the
// extremes, the uniformities U0 = Emin / Ē and Ud = Emin / Emax, and whether the required
// average and U0 are met.
#pragma once

#include <optional>

class tSurvey;

struct tSurveyFigures {
    int Measured = 0; // cells holding a value; an overload holds none
    int Total = 0;
    double Mean = 0; // Ē; Mean, Min and Max only when Measured > 0
    double Min = 0;
    double Max = 0;
    std::optional<double> U0; // none without a meaning (no value, Ē or Emax of 0)
    std::optional<double> Ud;
    // Only when the requirement was given and the figure exists; equal counts as met.
    std::optional<bool> MeanMet;
    std::optional<bool> U0Met;
};

tSurveyFigures SurveyFigures(const tSurvey& survey);
