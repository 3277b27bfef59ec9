/*
 * Writes the reading list as a spreadsheet workbook. WriteListXlsx streams the entries, in list
 * order, into one or more reading sheets and then adds a record sheet, filled by WriteRecord, with
 * the context and the figures per unit. Numbers go through ShortestValue, so a cell holds the
 * value its shortest text names. The labels come in a tListXlsxTexts that ListXlsxTexts builds
 * once, and the progress callback can cancel the writing between blocks of rows and during saving.
 */
#include "ui/listxlsx.h"

#include "common/csvfields.h"
#include "common/unit.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/measlist.h"
#include "measuring/readingstats.h"
#include "meter/readingrule.h"
#include "ui/statspanel.h"

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// The reading table's value text: ValTableGetCellData writes ValueNumber(value, 2, point).
constexpr int kTableDecimals = 2;

// The number a float stands for as its shortest text says it ("0.9", not 0.899999976...),
// as the CSV file writes it.
double ShortestValue(float value)
{
    char text[kShortestChars];
    const int length = ShortestNumberChars(value, text);
    // Starts as the float's own value, so it is kept if the text does not parse.
    double parsed = double(value);
    std::from_chars(text, text + length, parsed);
    return parsed;
}

// "+01:00", "-03:30" for an offset in seconds.
QByteArray OffsetText(int seconds)
{
    // Sub-minute seconds are dropped; -12600 s gives 210 minutes and so "-03:30".
    const int minutes = std::abs(seconds) / 60;
    return QString::asprintf("%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60)
        .toLatin1();
}

// Writes the record and the figures per unit.
void WriteRecord(tXlsxSheet& sheet, const tMeasList& list, const tCsvContext& context,
                 const tListXlsxTexts& texts)
{
    // A label and its value share a row; only the value's call moves row on.
    int row = 0;
    const auto label = [&](const QString& text) { sheet.Bold(row, 0, text); };
    label(texts.Program);
    sheet.Text(row++, 1, QStringLiteral("Quirrel2 ") + context.ProgramVersion);
    label(texts.Meter);
    sheet.Text(row++, 1, context.ModelName);
    label(texts.MeterVersion);
    sheet.Text(row++, 1, context.VersionText);
    label(texts.Factor);
    sheet.Number(row++, 1, ShortestValue(context.Factor));
    label(texts.Interval);
    sheet.Number(row++, 1, context.IntervalMs, 0);
    if (context.AchievedMs > 0) {
        label(texts.Achieved);
        sheet.Number(row++, 1, context.AchievedMs, 0);
    }
    ++row; // a row between

    // The figures the window shows, from the one place that works them out.
    tReadingStats stats;
    // Every entry is counted, grouped by its unit code, before any figure is written.
    for (int i = 0; i < list.Count(); ++i)
        stats.Add(list.ValueAt(i), list.UnitAt(i));
    for (int col = 0; col < texts.Figures.size(); ++col)
        sheet.Bold(row, col, texts.Figures[col]);
    ++row;
    // The text put where a ratio cannot be worked out.
    const QString none = StatsRatioText(std::nullopt, u'.');
    for (uint8_t unit = 0; unit < kUnitCount; ++unit) {
        const tSeriesStats& s = stats.Of(unit);
        // Units without readings get no row.
        if (s.Count == 0) continue;
        sheet.Text(row, 0, UnitSymbol(unit));
        sheet.Number(row, 1, double(s.Count), 0);
        int col = 2;
        // To the readings' precision (0.05, not the float's 0.0500000007).
        for (const double value : {s.Min, s.Max, s.Mean, s.StdDev()})
            sheet.Number(row, col++, ShortestValue(float(value)), kTableDecimals);
        for (const std::optional<double>& ratio : {s.U0(), s.Ud()}) {
            if (ratio)
                sheet.Number(row, col, ShortestValue(float(*ratio)), 2);
            else
                sheet.Text(row, col, none);
            ++col;
        }
        ++row;
    }
    // Column 0 holds the labels and unit symbols; columns 1 to 7 hold the values and figures.
    sheet.ColumnWidth(0, 0, 26);
    sheet.ColumnWidth(1, 7, 14);
}

} // namespace

int ShownValueDecimals(float value)
{
    // Below a million no rounding reaches the eight integer digits at which ValueNumber turns
    // to scientific notation; above, it is asked.
    if (std::fabs(value) < 1e6f) return kTableDecimals;
    // At a million or more, the table's own text is built and checked for an exponent; 123.456
    // returns 2 without building it.
    return ValueNumber(value, kTableDecimals, u'.').contains(u'E') ? tXlsxSheet::kScientific
                                                                   : kTableDecimals;
}

tListXlsxTexts ListXlsxTexts()
{
    tListXlsxTexts t;
    t.ReadingsSheet = Msg("xlsxReadingsSheetMsg", QString::fromUtf8("Meßwerte"));
    t.RecordSheet = Msg("xlsxRecordSheetMsg", QStringLiteral("Protokoll"));
    t.Columns = {Msg("clipNumberMsg", QStringLiteral("Nr.")),
                 Msg("clipDateTimeMsg", QStringLiteral("Datum/Zeit")),
                 Msg("xlsxUtcOffsetMsg", QStringLiteral("UTC-Versatz")),
                 Msg("mval", QString::fromUtf8("Meßwert")),
                 Msg("clipUnitMsg", QStringLiteral("Einheit")),
                 Msg("clipSourceMsg", QStringLiteral("Quelle")),
                 Msg("xlsxBankMsg", QStringLiteral("Speicherbank")),
                 Msg("xlsxFactorMsg", QStringLiteral("Faktor"))};
    t.MeterColumn = Msg("clipMeterMsg", QString::fromUtf8("Messgerät"));
    // The sources are named without a bank, as the bank has a column of its own.
    for (int source = 0; source < 3; ++source)
        t.Sources[source] = ReadingSourceText(tReadingSource(source), kNoMemoryBank);
    t.NoReading = Msg("noCurrentMsg", QString::fromUtf8("– – –"));
    t.Program = Msg("xlsxProgramMsg", QStringLiteral("Programm"));
    t.Meter = Msg("xlsxMeterMsg", QString::fromUtf8("Messgerät"));
    t.MeterVersion = Msg("xlsxMeterVersionMsg", QStringLiteral("Geräteversion"));
    // The record's factor label is the factor column's heading.
    t.Factor = t.Columns[7];
    t.Interval = Msg("xlsxIntervalMsg", QStringLiteral("Messintervall (ms)"));
    t.Achieved = Msg("xlsxAchievedMsg", QStringLiteral("Erreichtes Intervall (ms)"));
    // The unit heading first, as the unit symbol fills column 0 of each figures row.
    t.Figures = QStringList{t.Columns[4]} + StatsHeadings();
    return t;
}

tSaveOutcome WriteListXlsx(const QString& path, const tMeasList& list, const tCsvContext& context,
                           const tListXlsxTexts& texts,
                           const std::function<bool(int rows)>& progress, int sheetRows,
                           const QString& tempFolder)
{
    tXlsxBook::tOptions options;
    // A week of readings at half a second must not need gigabytes.
    options.ConstantMemory = true;
    options.TempFolder = tempFolder;
    tXlsxBook book(options);

    // Every unit and source text is made once, so the row loop only hands over bytes.
    QByteArray units[256];
    for (int code = 0; code < 256; ++code)
        units[code] = UnitSymbol(uint8_t(code)).toUtf8();
    QByteArray sources[3];
    for (int source = 0; source < 3; ++source)
        sources[source] = texts.Sources[source].toUtf8();
    const QByteArray noReading = texts.NoReading.toUtf8();
    const bool meterColumn = list.SeveralMeters();
    const QStringList columns =
        meterColumn ? texts.Columns + QStringList{texts.MeterColumn} : texts.Columns;
    constexpr int meterCol = 8; // after the factor
    std::vector<QByteArray> meters;
    if (meterColumn)
        for (int meter = 0; meter < kMeterCount; ++meter)
            meters.push_back(ListMeterText(list, meter).toUtf8());
    tLocalTimes times;
    // A start no real offset equals, so the first stamped entry always builds offsetText.
    int offset = 1; // the offset offsetText names, seconds (never 1 s)
    QByteArray offsetText;

    // One row of each sheet is the header; with 1,048,576 rows a sheet takes 1,048,575 entries and
    // entry 1,048,575 opens "<name> 2".
    const int perSheet = std::max(1, sheetRows - 1);
    const int rows = list.Count();
    constexpr int kProgressRows = 4096;
    tXlsxSheet* sheet = nullptr;
    int row = 0;
    // Zero, so that entry 0 looks up its factor.
    int factorEnd = 0;
    double factor = 1;
    for (int i = 0; i < rows; ++i, ++row) {
        // A new sheet at each multiple of perSheet; row restarts at 1, just below the header.
        if (i % perSheet == 0) {
            const int number = i / perSheet + 1;
            sheet =
                &book.AddSheet(number == 1 ? texts.ReadingsSheet
                                           : texts.ReadingsSheet + u' ' + QString::number(number));
            sheet->Header(columns);
            sheet->ColumnWidth(1, 1, 24);
            sheet->ColumnWidth(2, 7, 12);
            if (meterColumn) sheet->ColumnWidth(meterCol, meterCol, 32);
            row = 1;
        }
        // Called with the entry index at 0, 4096, 8192 and so on; a false answer stops before
        // saving.
        if (i % kProgressRows == 0 && progress && !progress(i))
            return tSaveOutcome{tSaveFailure::Cancelled, 0};
        sheet->Number(row, 0, i + 1, 0);
        const int64_t stamp = list.StampMsAt(i);
        // An entry without a stamp leaves its date and offset cells empty.
        if (stamp != kNoStampMs) {
            sheet->DateTime(row, 1, stamp);
            const int now = times.OffsetAt(stamp);
            // The offset text is rebuilt only when the offset changes from the entry before.
            if (now != offset) {
                offset = now;
                offsetText = OffsetText(now);
            }
            sheet->Text(row, 2, offsetText);
        }
        const float value = list.ValueAt(i);
        // A missing reading is written as text, not as a number.
        if (ReadingStateOf(value) == tReadingState::NoReading)
            sheet->Text(row, 3, noReading);
        else
            sheet->Number(row, 3, ShortestValue(value), ShownValueDecimals(value));
        sheet->Text(row, 4, units[list.UnitAt(i)]);
        // The modulo keeps the index inside sources.
        sheet->Text(row, 5, sources[int(list.SourceAt(i)) % 3]);
        const int bank = list.BankAt(i);
        if (bank >= 0) sheet->Number(row, 6, bank, 0);
        // The factor is converted once per run of equal factors, not per row.
        if (i >= factorEnd) {
            factor = ShortestValue(list.FactorAt(i));
            factorEnd = list.FactorRunEnd(i);
        }
        sheet->Number(row, 7, factor);
        if (meterColumn) sheet->Text(row, meterCol, meters[size_t(list.MeterAt(i))]);
    }
    // An empty list still gets a reading sheet with its header row.
    if (rows == 0) book.AddSheet(texts.ReadingsSheet).Header(columns);
    WriteRecord(book.AddSheet(texts.RecordSheet), list, context, texts);
    // The lambda asks for a cancel when progress, given the full row count, answers false.
    return book.Save(path, [&] { return progress && !progress(rows); });
}
