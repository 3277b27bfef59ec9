// tSimMeter: an in-process model of the four photometers. It takes one command line
// (without its LF) and gives back one reply line (ending in CR LF), so that the program
// can run and be demonstrated without a meter, and the serial path can be tested end to end.
#pragma once

#include "common/displayscene.h"
#include "meter/model.h"

#include <QByteArray>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class tClock;

class tSimMeter {
public:
    // One stored reading: mantissa times ten to the exponent, in a unit code
    // (0 lux, 1 footcandle, 2 cd/m², 3 footlambert).
    struct tRecord {
        int32_t Mantissa = 0;
        int Exponent = 0;
        uint8_t Unit = 0;
        bool Overload = false; // above the selected range; replies show "OVL"
        float Value() const;
    };

    // model: an identification code, 502, 503, 504 or 508 (anything else counts as the
    // first model, 502). clock: what the light's changes over time are measured on (the
    // emergency luminaires coming up after a mains cut); none: the real one.
    explicit tSimMeter(int model = 502, uint32_t seed = 1, tClock* clock = nullptr);

    // The reply to one command line, CR LF included. Unknown commands give "ERR".
    QByteArray Answer(const QByteArray& line);

    int Model() const { return FModel; }
    const tModelTraits& Traits() const { return FTraits; }
    bool IsLuminanceMeter() const { return FTraits.Luminance; }
    // Ten banks on the spot meter, one memory on the others.
    int BankCount() const { return FTraits.BankCount; }
    static constexpr int BankCapacity = 101;

    // Memory contents, bank 0 for the models with one memory.
    const std::vector<tRecord>& Bank(int bank) const;
    void SetBank(int bank, const std::vector<tRecord>& records);
    // Fills a bank with count plausible readings of the current quantity.
    void FillBank(int bank, int count);

    // Present state.
    uint8_t Unit() const { return FUnit; }
    int Range() const { return FRange; } // 0: automatic
    bool KeyMode() const { return FKeyMode; }
    bool NewReadingWaiting() const { return FNewReading; }

    // The next reading in the present unit and range, as the meter would send it.
    // Advances the drift.
    tRecord NextReading();
    // The plausible level of this model in a unit, before drift, with the room's lamps on.
    double Level(uint8_t unit) const;
    // The simulated room's lamps: switched off, only its daylight is left, a share of the
    // level, so that a survey's daylight pass (lights off) has something to subtract.
    void SetLampsOn(bool on) { FLampsOn = on; }
    bool LampsOn() const { return FLampsOn; }
    static constexpr double DaylightShare = 0.25;

    // The building's mains. Cut, the lamps go dark at once and the emergency luminaires come
    // up from nothing, as LED emergency luminaires do: dark for a moment while they notice
    // the failure, half their light after about 1.5 s, all of it after 3 s. The room is
    // taken to be dark otherwise (emergency lighting is tested at night or with the daylight
    // shut out). Back on, the lamps light again at once.
    void SetMainsOn(bool on);
    bool MainsOn() const { return FMainsOn; }
    // The share of the emergency luminaires' full light at ms after the cut (0 to 1).
    static double EmergencyShare(int64_t msAfterCut);
    static constexpr int64_t EmergencyDarkMs = 500;
    static constexpr int64_t EmergencyHalfMs = 1500;
    static constexpr int64_t EmergencyFullMs = 3000;
    // The emergency luminaires' full light at the meter in a unit: 3 lx on the illuminance
    // meters, what a pale floor under them shows on the luminance meters.
    double EmergencyLevel(uint8_t unit) const;
    // The light at the meter in a unit at nowMs on the clock, before drift: the level, the
    // daylight left with the lamps off, or the emergency luminaires after a cut.
    double LightAt(uint8_t unit, int64_t nowMs) const;

    // The display the meter is held against, set from any thread. While a scene is shown, a
    // luminance meter reads the simulated display's luminance at the scene's spot (see
    // simdisplay.h), with a noise of at most NoiseShare instead of the drift; the display was
    // switched on when this meter was made. Illuminance meters take no notice.
    void ShowScene(const tDisplayScene& scene);
    void HideScene();
    std::optional<tDisplayScene> Scene() const;
    static constexpr double NoiseShare = 0.001;
    static constexpr double CandelaPerFootlambert = 3.42626;

    // The text of a reading: "1234 E-1 LX", or "OVL LX" for an overload.
    static QByteArray ReadingText(const tRecord& r);
    static QByteArray UnitToken(uint8_t unit);

    // In key mode a new reading becomes ready at this status poll after the last fetch.
    static constexpr int PollsPerKeyReading = 5;

private:
    tRecord Reading(double value, uint8_t unit, int range) const;
    int RangeCount() const { return FTraits.FixedRanges; }
    int BaseExponent(uint8_t unit) const;
    int32_t MaxCounts() const { return FTraits.MaxCounts; }
    bool UnitAllowed(uint8_t unit) const;
    double Random(); // uniform in [0, 1)

    QByteArray Ack() const { return "OK\r\n"; }
    QByteArray Err() const { return "ERR\r\n"; }
    QByteArray Identification() const;
    QByteArray Version() const;
    QByteArray SetUnitCommand(const QByteArray& arg);
    QByteArray SetRangeCommand(const QByteArray& arg);
    QByteArray FillReply(const QByteArray& arg) const;
    QByteArray DumpReply(const QByteArray& arg) const;
    QByteArray ClearCommand(const QByteArray& arg);
    // -1: no bank given; -2: a bank that does not exist; else the bank.
    int BankArgument(const QByteArray& arg) const;
    void ResetState();

    const tModelTraits& FTraits;
    int FModel;
    tClock& FClock;
    uint64_t FRandom;
    double FDrift = 0; // relative deviation from the model's level
    bool FLampsOn = true;
    bool FMainsOn = true;
    int64_t FCutMs = 0; // when the mains were cut, on the clock
    int64_t FOnMs = 0;  // when the display was switched on, on the clock
    mutable std::mutex FSceneMutex;
    std::optional<tDisplayScene> FScene; // guarded by FSceneMutex
    uint8_t FUnit = 0;
    int FRange = 0;
    bool FKeyMode = false;
    bool FNewReading = false;
    int FPolls = 0;
    std::vector<std::vector<tRecord>> FBanks;
};
