// A survey from a short text: rows separated by "|", cells by blanks; a number is a measured
// value, "OVL" an overload, "-" an empty cell. "500 600 | - OVL" is a 2 × 2 grid.
#pragma once

#include "survey/surveygrid.h"

#include <QStringList>

inline tSurvey SurveyOf(const QString& spec, uint8_t unit = 0)
{
    const QStringList rows = spec.split(u'|');
    QList<QStringList> cells;
    for (const QString& row : rows) cells << row.split(u' ', Qt::SkipEmptyParts);
    tSurveySetup setup;
    setup.Rows = int(cells.size());
    setup.Columns = int(cells.front().size());
    setup.Unit = unit;
    tSurvey survey(setup);
    for (int r = 0; r < setup.Rows; ++r) {
        for (int c = 0; c < setup.Columns; ++c) {
            const QString& text = cells[r][c];
            tSurveyCell cell;
            if (text == QLatin1String("-")) continue;
            cell.Unit = unit;
            cell.StampMs = 1780293600000 + (r * setup.Columns + c) * 1000; // 08:00 in Berlin
            if (text == QLatin1String("OVL")) {
                cell.State = tSurveyCell::tState::Overload;
            } else {
                cell.State = tSurveyCell::tState::Measured;
                cell.Value = text.toFloat();
            }
            survey.SetCell(survey.IndexOf(r, c), cell);
        }
    }
    return survey;
}

// The cells as "row,column" in the grid's own numbering from 0.
inline QString CellText(const tSurvey& survey, int index)
{
    return index < 0 ? QStringLiteral("none")
                     : QStringLiteral("%1,%2").arg(survey.RowOf(index)).arg(survey.ColumnOf(index));
}

// The values of the grid in the same notation as SurveyOf.
inline QString SpecOf(const tSurvey& survey)
{
    QStringList rows;
    for (int r = 0; r < survey.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < survey.Columns(); ++c) {
            const tSurveyCell& cell = survey.Cell(r, c);
            cells << (cell.HasValue() ? QString::number(cell.Value)
                      : cell.State == tSurveyCell::tState::Overload ? QStringLiteral("OVL")
                                                                    : QStringLiteral("-"));
        }
        rows << cells.join(u' ');
    }
    return rows.join(QStringLiteral(" | "));
}
