// The fields of every CSV file the program writes (the reading list, the nine-point
// measurement, the survey), so that one script reads them all the same way.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>

// The shortest text that reads back as the same float, whether read as a float or as a double
// that is then rounded to a float (as a script does), e.g. "123.456", "-999", "1e+20",
// "3.4028235e+38" (the float maximum), "1e-45" (the smallest denormal), "-0". A value that is
// not finite is "inf", "-inf" or "nan", as strtod, std::from_chars and Python's float() read
// them. The decimal separator is a point unless another is given.
QString ShortestNumber(float value);
QString ShortestNumber(float value, QChar decimalPoint);
// The same for a figure worked out in double precision (a position, a mean).
QString ShortestNumber(double value);

// ISO 8601 local date and time with milliseconds and the UTC offset in force at that moment,
// e.g. "2026-06-01T08:00:00.250+02:00": a reader elsewhere, or after the clocks changed,
// still gets the moment right. Empty for an invalid stamp.
QString IsoLocalDateTime(const QDateTime& stamp);

// The field as it is, or in double quotes with inner quotes doubled when it holds ';', '"',
// CR or LF.
QString CsvField(const QString& field);

// A text for a comment line: each run of line breaks becomes " / ", so that the comment stays
// one line.
QString OneLine(const QString& text);

// The same for a time stamp in milliseconds since the epoch.
QString IsoLocalDateTime(int64_t msSinceEpoch);

// "lx", "fc", "cd/m²", "fL"; empty for an unknown code.
QString UnitSymbol(uint8_t unitCode);
