/*
 * Builds the survey's workbook in memory: SurveyWorkbook adds one grid sheet per area, then the
 * list of points, the figures per area and the measurement record, and takes the bytes from the
 * book at the end. Each sheet writer only reads the document and the translated texts. A cell's
 * number comes from tSurvey::Effective and is written only where the saved form of the cell still
 * holds a value; Figure cuts it to float precision. Positions are cell centres in metres from the
 * area's edge, so the band is included.
 */
#include "survey/surveyxlsx.h"

#include "common/csvfields.h"
#include "common/xlsxbook.h"
#include "survey/surveydoc.h"
#include "survey/surveyfigures.h"
#include "survey/surveyfile.h"

#include <QDateTime>
#include <QTime>
#include <cstdlib>

namespace {

constexpr int kDecimals = kWorkbookValueDecimals;

// "+01:00", "-03:30", as the CSV file gives the UTC offset.
QString OffsetText(int seconds)
{
    // The sign is taken apart from the size, so -12600 seconds gives 210 minutes, which is 03
    // hours and 30 minutes, shown as "-03:30"; seconds that do not fill a minute are dropped by
    // the integer division.
    const int minutes = std::abs(seconds) / 60;
    return QString(seconds < 0 ? u'-' : u'+') + QStringLiteral("%1:%2")
                                                    .arg(minutes / 60, 2, 10, QChar(u'0'))
                                                    .arg(minutes % 60, 2, 10, QChar(u'0'));
}

// A reading, or a figure of readings, to their precision (floats): 512.3, not the double
// 512.29998779296875 that the float is, as the CSV file writes them.
double Figure(double value)
{
    // Going through float keeps only about seven significant digits, so each written number is the
    // shortest text that reads back as that float.
    return ShortestNumber(float(value)).toDouble();
}

QString AreaName(const tSurvey& area, const tSurveyWorkbookTexts& t)
{
    const tSurveySetup& s = area.Setup();
    // An area without a name is called by its role's translated text, with Role used directly as
    // the index into the four Roles.
    return s.Name.isEmpty() ? t.Roles[size_t(s.Role)] : s.Name;
}

// The cell centre along an axis, in metres from the area's edge (its wall past the band).
double CentreM(int index, double spacing, double band)
{
    return band + CellCentreM(index, spacing);
}

// A verdict as the window gives it: none without the requirement, the measured share while
// points are missing, none without the figure.
QString VerdictText(bool required, const std::optional<bool>& met, const tSurveyFigures& f,
                    const tSurveyWorkbookTexts& t)
{
    if (!required) return QString();
    // The order matters: while points are missing, the Part text (measured count, total) is shown
    // even if a verdict exists.
    if (!f.Complete()) return t.Part.arg(f.Measured).arg(f.Total);
    if (!met) return QString();
    return *met ? t.Met : t.NotMet;
}

void Optional(tXlsxSheet& sheet, int row, int col, const std::optional<double>& value, int decimals)
{
    // An absent value leaves the cell blank instead of writing zero.
    if (value) sheet.Number(row, col, *value, decimals);
}

void GridSheet(tXlsxBook& book, const tSurveyDoc& doc, int index, const tSurveyWorkbookTexts& t)
{
    const tSurvey& area = doc.Area(index);
    const tSurveySetup& s = area.Setup();
    tXlsxSheet& sheet = book.AddSheet(t.GridSheet.arg(index + 1) + u' ' + AreaName(area, t));
    sheet.Bold(0, 0, t.Corner);
    // Row 0 gets each column's x from column 1 on, because column 0 holds the rows' y below the
    // corner text.
    for (int c = 0; c < area.Columns(); ++c)
        sheet.Number(0, c + 1, CentreM(c, s.SpacingX, s.Band));
    sheet.FreezeHeader();
    for (int r = 0; r < area.Rows(); ++r) {
        sheet.Number(r + 1, 0, CentreM(r, s.SpacingY, s.Band));
        for (int c = 0; c < area.Columns(); ++c) {
            const int i = area.IndexOf(r, c);
            // SavableCell gives the cell as the CSV file would keep it. A number needs both a
            // saved value and an effective figure; otherwise an overload of the lit or the dark
            // reading shows the Overload text, and anything else stays blank.
            const tSurveyCell cell = SavableCell(area.Cell(i));
            const std::optional<double> value = area.Effective(i);
            if (cell.HasValue() && value)
                sheet.Number(r + 1, c + 1, Figure(*value), kDecimals);
            else if (cell.State == tSurveyCell::tState::Overload ||
                     cell.DarkState == tSurveyCell::tState::Overload)
                sheet.Text(r + 1, c + 1, t.Overload);
        }
    }
    // The notes begin two rows below the grid with one empty row between: for 10 rows the grid
    // ends at row 10 and the notes start at row 12.
    const int notes = area.Rows() + 2;
    sheet.Text(notes, 0, t.AreaHead.arg(index + 1).arg(doc.AreaCount()).arg(AreaName(area, t)));
    sheet.Text(notes + 1, 0, t.GridNote.arg(SurveyUnitName(s.Unit)));
    sheet.Text(notes + 2, 0, s.SubtractDaylight ? t.DaylightSubtracted : t.DaylightKept);
    sheet.ColumnWidth(0, 0, 14);
}

void PointsSheet(tXlsxBook& book, const tSurveyDoc& doc, const tSurveyWorkbookTexts& t)
{
    tXlsxSheet& sheet = book.AddSheet(t.PointsSheet);
    sheet.Header({t.Row, t.Column, t.X, t.Y, t.Value, t.Unit, t.DateTime, t.UtcOffset, t.Area,
                  t.Lit, t.Dark});
    sheet.ColumnWidth(6, 6, 24);
    // The offset is asked at each point's own stamp, so each row shows the offset in force when
    // that point was taken.
    tLocalTimes times;
    int row = 1;
    for (int a = 0; a < doc.AreaCount(); ++a) {
        const tSurvey& area = doc.Area(a);
        const tSurveySetup& s = area.Setup();
        for (int i = 0; i < area.CellCount(); ++i) {
            const tSurveyCell c = SavableCell(area.Cell(i)); // the cells the CSV file lists
            const std::optional<double> value = area.Effective(i);
            // Cells without a saved value or an effective figure get no row, so the list can be
            // shorter than the grid.
            if (!c.HasValue() || !value) continue;
            const int r = area.RowOf(i);
            const int col = area.ColumnOf(i);
            sheet.Number(row, 0, r + 1);
            sheet.Number(row, 1, col + 1);
            sheet.Number(row, 2, CentreM(col, s.SpacingX, s.Band));
            sheet.Number(row, 3, CentreM(r, s.SpacingY, s.Band));
            // Column 4 is the effective value the grid shows. Column 9 is the cell's own lit
            // reading, and column 10 the dark reading, present only when there is one.
            sheet.Number(row, 4, Figure(*value), kDecimals);
            sheet.Text(row, 5, SurveyUnitName(c.Unit));
            sheet.DateTime(row, 6, c.StampMs);
            sheet.Text(row, 7, OffsetText(times.OffsetAt(c.StampMs)));
            sheet.Number(row, 8, a + 1);
            sheet.Number(row, 9, Figure(c.Value), kDecimals);
            if (c.HasDark()) sheet.Number(row, 10, Figure(c.DarkValue), kDecimals);
            ++row;
        }
    }
}

void FiguresSheet(tXlsxBook& book, const tSurveyDoc& doc, const tSurveyWorkbookTexts& t)
{
    tXlsxSheet& sheet = book.AddSheet(t.FiguresSheet);
    sheet.Header({t.Area, t.Name, t.Role, t.Unit, t.Measured, t.Total, t.Mean, t.Min, t.Max, t.U0,
                  t.Ud, t.RequiredMean, t.MaintenanceFactor, t.JudgedAgainst, t.RequiredU0,
                  t.MeanVerdict, t.U0Verdict});
    sheet.ColumnWidth(1, 2, 24);
    for (int a = 0; a < doc.AreaCount(); ++a) {
        const tSurvey& area = doc.Area(a);
        const tSurveySetup& s = area.Setup();
        const tSurveyFigures f = SurveyFigures(area);
        const int row = a + 1;
        sheet.Number(row, 0, a + 1);
        sheet.Text(row, 1, AreaName(area, t));
        sheet.Text(row, 2, t.Roles[size_t(s.Role)]);
        sheet.Text(row, 3, SurveyUnitName(s.Unit));
        sheet.Number(row, 4, f.Measured);
        sheet.Number(row, 5, f.Total);
        // With no measured point, mean, min and max stay blank rather than showing figures of
        // nothing.
        if (f.Measured > 0) {
            sheet.Number(row, 6, Figure(f.Mean), kDecimals);
            sheet.Number(row, 7, Figure(f.Min), kDecimals);
            sheet.Number(row, 8, Figure(f.Max), kDecimals);
        }
        if (f.U0) sheet.Number(row, 9, Figure(*f.U0), kDecimals);
        if (f.Ud) sheet.Number(row, 10, Figure(*f.Ud), kDecimals);
        Optional(sheet, row, 11, s.RequiredMean, kDecimals);
        Optional(sheet, row, 12, s.MaintenanceFactor, kDecimals);
        Optional(sheet, row, 13, f.TargetMean, kDecimals);
        Optional(sheet, row, 14, s.RequiredU0, kDecimals);
        // A requirement counts as set when its optional holds a value; VerdictText then decides
        // between blank, part, met and not met.
        sheet.Text(row, 15, VerdictText(bool(s.RequiredMean), f.MeanMet, f, t));
        sheet.Text(row, 16, VerdictText(bool(s.RequiredU0), f.U0Met, f, t));
    }
}

void RecordSheet(tXlsxBook& book, const tSurveyDoc& doc, const tSurveyWorkbookTexts& t)
{
    tXlsxSheet& sheet = book.AddSheet(t.RecordSheet);
    const tSurveyRecord& r = doc.Record;
    // Each helper moves row on by one, so the record's lines come out in the order of the calls
    // below.
    int row = 0;
    const auto text = [&](const QString& label, const QString& value) {
        sheet.Bold(row, 0, label);
        sheet.Text(row++, 1, value);
    };
    // The decimals the report prints them with.
    const auto number = [&](const QString& label, const std::optional<double>& value, int decimals,
                            const char* unit) {
        sheet.Bold(row, 0, label);
        Optional(sheet, row, 1, value, decimals);
        sheet.Text(row++, 2, QString::fromUtf8(unit));
    };
    tLocalTimes times;
    const auto moment = [&](const QString& label, const std::optional<int64_t>& ms) {
        sheet.Bold(row, 0, label);
        if (ms) {
            sheet.DateTime(row, 1, *ms);
            sheet.Text(row, 2, OffsetText(times.OffsetAt(*ms)));
        }
        ++row;
    };
    text(t.Site, r.Site);
    text(t.Room, r.Room);
    text(t.Client, r.Client);
    text(t.Surveyor, r.Surveyor);
    text(t.Meter, r.MeterModel);
    text(t.MeterVersion, r.MeterVersion);
    text(t.Serial, r.MeterSerial);
    // The day as a date-time at its local midnight.
    sheet.Bold(row, 0, t.Calibrated);
    sheet.Date(row, 1, r.CalibrationDate);
    ++row;
    number(t.Height, r.HeightM, 2, "m");
    number(t.Temperature, r.TemperatureC, 1, "°C");
    number(t.Mains, r.MainsVoltageV, 0, "V");
    number(t.BurnIn, r.BurnInHours, 0, "h");
    number(t.WarmUp, r.WarmUpMinutes, 0, "min");
    text(t.NoDaylight, r.DaylightExcluded ? t.Yes : t.No);
    // An empty stamp still takes a line, with its label only.
    moment(t.FirstPoint, doc.FirstStampMs());
    moment(t.LastPoint, doc.LastStampMs());
    text(t.Notes, r.Notes.trimmed());
    sheet.ColumnWidth(0, 1, 30);
}

} // namespace

// One grid sheet per area comes first, then the points, the figures and the record.
tSaveOutcome SurveyWorkbook(const tSurveyDoc& survey, const tSurveyWorkbookTexts& texts,
                            QByteArray& bytes)
{
    tXlsxBook book;
    for (int a = 0; a < survey.AreaCount(); ++a)
        GridSheet(book, survey, a, texts);
    PointsSheet(book, survey, texts);
    FiguresSheet(book, survey, texts);
    RecordSheet(book, survey, texts);
    // The outcome from Finish is passed on unchanged, and it tells whether the bytes were made.
    return book.Finish(bytes);
}
