#include "survey/surveyfigures.h"

#include "survey/surveygrid.h"

#include <algorithm>

tSurveyFigures SurveyFigures(const tSurvey& survey)
{
    tSurveyFigures f;
    f.Total = survey.CellCount();
    double sum = 0;
    for (int i = 0; i < survey.CellCount(); ++i) {
        const tSurveyCell& cell = survey.Cell(i);
        if (!cell.HasValue()) continue;
        const double v = cell.Value;
        f.Min = f.Measured == 0 ? v : std::min(f.Min, v);
        f.Max = f.Measured == 0 ? v : std::max(f.Max, v);
        sum += v;
        ++f.Measured;
    }
    if (f.Measured == 0) return f;
    f.Mean = sum / f.Measured;
    if (f.Mean > 0) f.U0 = f.Min / f.Mean;
    if (f.Max > 0) f.Ud = f.Min / f.Max;
    const tSurveySetup& setup = survey.Setup();
    if (setup.RequiredMean) f.MeanMet = f.Mean >= *setup.RequiredMean;
    if (setup.RequiredU0 && f.U0) f.U0Met = *f.U0 >= *setup.RequiredU0;
    return f;
}
