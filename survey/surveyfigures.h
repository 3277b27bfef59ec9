// The figures an area is judged by: the average Ē over the measured cells, the extremes, the
// uniformities U0 = Emin / Ē and Ud = Emin / Emax, and whether the requirements are met. With
// the daylight pass every figure is of the artificial light alone (lit minus dark).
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
    // What Ē is judged against: the required maintained value, or for a new installation
    // its design value, the requirement divided by the maintenance factor.
    std::optional<double> TargetMean;
    // Only when the requirement was given, the figure exists and every cell is measured:
    // a grid with holes gets no verdict. Equal counts as met.
    std::optional<bool> MeanMet;
    std::optional<bool> U0Met;
    bool Complete() const { return Total > 0 && Measured == Total; }
};

tSurveyFigures SurveyFigures(const tSurvey& survey);
