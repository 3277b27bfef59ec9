/*
 * Computes an area's figures in one pass over the cells' Effective values, skipping cells without
 * one. It then derives the mean and the uniformities and, only for a fully measured grid, the
 * verdicts.
 */
#include "survey/surveyfigures.h"

#include "survey/surveygrid.h"

#include <algorithm>

tSurveyFigures SurveyFigures(const tSurvey& survey)
{
    tSurveyFigures f;
    f.Total = survey.CellCount();
    const tSurveySetup& setup = survey.Setup();
    if (setup.RequiredMean)
        f.TargetMean = *setup.RequiredMean / setup.MaintenanceFactor.value_or(1.0);
    double sum = 0;
    for (int i = 0; i < survey.CellCount(); ++i) {
        const std::optional<double> value = survey.Effective(i);
        if (!value) continue;
        const double v = *value;
        // Measured of 0 marks the first value, which seeds both Min and Max.
        f.Min = f.Measured == 0 ? v : std::min(f.Min, v);
        f.Max = f.Measured == 0 ? v : std::max(f.Max, v);
        sum += v;
        ++f.Measured;
    }
    if (f.Measured == 0) return f;
    f.Mean = sum / f.Measured;
    if (f.Mean > 0) f.U0 = f.Min / f.Mean;
    if (f.Max > 0) f.Ud = f.Min / f.Max;
    if (!f.Complete()) return f;
    if (f.TargetMean) f.MeanMet = f.Mean >= *f.TargetMean;
    if (setup.RequiredU0 && f.U0) f.U0Met = *f.U0 >= *setup.RequiredU0;
    return f;
}
