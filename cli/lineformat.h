// The lines quirrel2-cli writes: readings, stored readings and the meter's identity, as text
// for people, CSV with a header, or one JSON object per line. Numbers, time stamps, unit
// symbols and CSV fields come from the writers of the window's files (common/csvfields.h):
// numbers always with a point, so that a script reads them the same in every locale. Every
// line ends in LF.
#pragma once

#include "cli/command.h"
#include "meter/converters.h"
#include "meter/readingrule.h"
#include "survey/emergency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// How the lines are written: the format, and for CSV the field separator (';' as the
// window's CSV files, unless the caller chose another).
struct tLineStyle {
    tOutputFormat Format = tOutputFormat::Text;
    QChar Separator = QLatin1Char(';');
};

struct tReadingLine {
    QDateTime Stamp;
    tReadingState State = tReadingState::Reading; // as the reading rule says
    float Value = 0; // weighted; only for a reading
    uint8_t Unit = 0; // only for a reading
    bool Late = false;
};

// A meter result as Measure() gives it, with the weighting factor.
tReadingLine MakeReadingLine(const QDateTime& stamp, float meterValue, uint8_t unitCode,
                             double factor, bool late);

QByteArray ReadingHeader(const tLineStyle& style); // CSV only; empty otherwise
QByteArray FormatReading(const tLineStyle& style, const tReadingLine& line);

// A mark: the moment the normal supply was cut. A line of the readings' kind whose state is
// "mark", without value or unit, so that a CSV file keeps one header.
QByteArray FormatMark(const tLineStyle& style, const QDateTime& stamp);

// The switch-over check at the end of a run, as SwitchOver() judged it. Text: one line; JSON:
// one object whose state is "result"; CSV: "# key: value" comment lines after the rows, as
// the window's CSV files carry their figures.
struct tSwitchOverLine {
    QDateTime Stamp; // the run's end
    std::optional<QDateTime> Mark; // the mark judged from
    double RequiredLux = 0;
    tEmergencyLimits Limits;
    tSwitchOverResult Result;
};
QByteArray FormatSwitchOver(const tLineStyle& style, const tSwitchOverLine& line);

struct tMemoryLine {
    int Bank = -1; // -1: the whole memory
    int Number = 1;
    float Value = 0;
    uint8_t Unit = 0;
};

QByteArray MemoryHeader(const tLineStyle& style);
QByteArray FormatMemory(const tLineStyle& style, const tMemoryLine& line);

struct tIdentity {
    tModel Model = tModel::None;     // as tMeter::Identify() gives it
    QString Identification, Version; // the reply lines without their line ends
};

// "ORBITEL 7718 C / USB" and so on; empty for none.
QString ModelName(tModel model);
// The identification code: 502, 503, 504, 508; 0 for none.
int ModelIdCode(tModel model);
// The ZENTA models measure luminance (cd/m², fL), the ORBITEL models illuminance (lx, fc).
bool MeasuresLuminance(tModel model);

// Splits GetVersionText's text into the identification and the version line.
tIdentity IdentityFromVersionText(tModel model, const QString& versionText);

QByteArray FormatIdentity(const tLineStyle& style, const tIdentity& identity);

// The converters present, all lines at once. Text: one line each, the columns aligned (device
// path, serial number, USB path, product text; "-" for a field the converter leaves empty),
// nothing for none. CSV: a header and one row each. JSON: one array of objects {path, serial,
// usb_path, description} on one line, "[]" for none.
QByteArray FormatConverters(const tLineStyle& style, const std::vector<tConverterInfo>& converters);
