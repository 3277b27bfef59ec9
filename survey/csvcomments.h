// What the survey's and the emergency record's CSV files share: the comment lines
// ("# key: value") that head them, the record's among them, and their numbers with the
// file's decimal sign.
#pragma once

#include "survey/surveydoc.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// How a comment's value keeps to one line: its line breaks folded into spaces with all other
// white space, or each run of them marked " / " (OneLine) first.
enum class tCommentBreaks { Fold, Mark };

// Appends the comment lines of one file to its text.
class tCsvComments {
public:
    tCsvComments(QString& text, tCommentBreaks breaks) : FText(text), FBreaks(breaks) {}
    // "# key: value", on one line whatever the value holds.
    void Add(const QString& key, const QString& value) const;
    // The record's site, room, client, the one who measured (under surveyorKey), the meter and
    // its calibration.
    void Record(const tSurveyRecord& r, const QString& surveyorKey) const;

private:
    QString& FText;
    const tCommentBreaks FBreaks;
};

// "met", "not met", or "none" without a verdict.
QString CsvVerdict(const std::optional<bool>& met);

// The numbers of one file, with its decimal sign; none the text for a number not given.
class tCsvNumbers {
public:
    explicit tCsvNumbers(QChar decimalPoint, const QString& none = QString())
        : FPoint(decimalPoint), FNone(none)
    {
    }
    QString Text(double value) const;
    QString Text(const std::optional<double>& value) const { return value ? Text(*value) : FNone; }
    // A figure to the precision of the readings it comes from (floats), not the double's
    // noise.
    QString Figure(double value) const;
    QString Figure(const std::optional<double>& value) const
    {
        return value ? Figure(*value) : FNone;
    }
    // Milliseconds as seconds.
    QString Seconds(int64_t ms) const { return Text(double(ms) / 1000); }

private:
    const QChar FPoint;
    const QString FNone;
};
