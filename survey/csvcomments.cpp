/*
 * Builds the "# key: value" comment lines into a caller-owned text and formats numbers with the
 * file's decimal sign.
 */
#include "survey/csvcomments.h"

#include "common/csvfields.h"

void tCsvComments::Add(const QString& key, const QString& value) const
{
    // With Mark, OneLine first marks the breaks as " / ". simplified() then folds any remaining
    // white space, so with Fold the breaks become single spaces.
    const QString line = FBreaks == tCommentBreaks::Mark ? OneLine(value) : value;
    FText += QStringLiteral("# ") + key + QStringLiteral(": ") + line.simplified() + u'\n';
}

void tCsvComments::Record(const tSurveyRecord& r, const QString& surveyorKey) const
{
    Add(QStringLiteral("site"), r.Site);
    Add(QStringLiteral("room"), r.Room);
    Add(QStringLiteral("client"), r.Client);
    Add(surveyorKey, r.Surveyor);
    Add(QStringLiteral("meter"), r.MeterModel);
    Add(QStringLiteral("meter_version"), r.MeterVersion);
    Add(QStringLiteral("meter_serial"), r.MeterSerial);
    // An invalid calibration date still writes the line, with an empty value.
    Add(QStringLiteral("calibrated"),
        r.CalibrationDate.isValid() ? r.CalibrationDate.toString(Qt::ISODate) : QString());
}

QString CsvVerdict(const std::optional<bool>& met)
{
    return !met ? QStringLiteral("none") : *met ? QStringLiteral("met") : QStringLiteral("not met");
}

QString tCsvNumbers::Text(double value) const
{
    return ShortestNumber(value, FPoint);
}

QString tCsvNumbers::Figure(double value) const
{
    // Narrowing to float makes ShortestNumber show only the precision the readings carry.
    return ShortestNumber(float(value), FPoint);
}
