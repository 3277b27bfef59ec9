// The lines quirrel2-cli writes: readings, stored readings and the meter's identity, as text
// for people, CSV with a header, or one JSON object per line. Numbers always use a point, so
// that a script reads them the same in every locale; every line ends in LF.
#pragma once

#include "cli/command.h"
#include "meter/readingrule.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

// "lx", "fc", "cd/m2", "fL"; empty for an unknown code.
QString UnitName(uint8_t unitCode);

// ISO 8601 local date-time with milliseconds and the offset: 2026-12-12T18:19:00.123+01:00.
QString IsoLocalStamp(const QDateTime& stamp);

// Up to 7 significant digits, point as decimal separator.
QString NumberText(double value);

struct tReadingLine {
    QDateTime Stamp;
    tReadingState State = tReadingState::Reading; // as the reading rule says
    double Value = 0; // weighted; only for a reading
    uint8_t Unit = 0; // only for a reading
    bool Late = false;
};

// A meter result as Measure() gives it, with the weighting factor.
tReadingLine MakeReadingLine(const QDateTime& stamp, float meterValue, uint8_t unitCode,
                             double factor, bool late);

QByteArray ReadingHeader(tOutputFormat format); // CSV only; empty otherwise
QByteArray FormatReading(tOutputFormat format, const tReadingLine& line);

struct tMemoryLine {
    int Bank = -1; // -1: the whole memory
    int Number = 1;
    double Value = 0;
    uint8_t Unit = 0;
};

QByteArray MemoryHeader(tOutputFormat format);
QByteArray FormatMemory(tOutputFormat format, const tMemoryLine& line);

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

QByteArray FormatIdentity(tOutputFormat format, const tIdentity& identity);
