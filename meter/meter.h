// tMeter: the photometer behind the converter. Every operation opens the converter,
// exchanges command lines and closes it again before it returns.
#pragma once

#include "meter/ftdi.h"
#include "meter/model.h"

#include <QString>
#include <cstdint>

class tClock;

struct tStoredReading {
    float Value = 0;
    uint8_t Unit = 0;
};

constexpr int StoredReadingCapacity = 101;
using tStoredReadings = tStoredReading[StoredReadingCapacity];

// Results that are not readings.
constexpr float ReadingOverload = -1.0f;
constexpr float ReadingNone = -999.0f;

// Bank number that addresses the whole memory; banks are 0 to kMaxBanks - 1.
constexpr uint32_t NoBank = 0xFFFFFFFFu;
constexpr uint32_t kMaxBanks = 10;

class tMeter {
public:
    // Connects, identifies the model and puts the meter into lux with automatic ranging.
    // Never fails: without a meter the object is simply not connected.
    tMeter(tFtdi& ftdi, tClock& clock);
    // The same, but when the converter opens and the identification gets no clean reply line
    // (silence, bytes without a line end, a line of noise), the rest of the connect sequence
    // is not sent: a meter that is switched off, or a device that babbles, answers none of it,
    // and the window is not kept waiting for that. Silent() tells.
    struct tStopWhenSilent {};
    tMeter(tFtdi& ftdi, tClock& clock, tStopWhenSilent);
    // Sends nothing: the meter keeps the unit and range an earlier program run chose. Ready
    // and Model come from the first OpenChannel and Identify().
    struct tKeepSettings {};
    tMeter(tFtdi& ftdi, tClock& clock, tKeepSettings);
    virtual ~tMeter();
    tMeter(const tMeter&) = delete;
    tMeter& operator=(const tMeter&) = delete;

    bool OpenChannel();
    void CloseChannel();
    bool Transact(const QString& command, QString& reply, uint16_t wait);

    bool Reset();
    void GetVersionText(QString& text);
    // The model the whole version text names first; tModel::None (Model left as it was) when
    // it names none.
    tModel Identify();

    float Measure(uint8_t& unitCode);
    float FetchReading(uint8_t& unitCode);
    uint8_t ReadStatus();

    bool SetUnit(uint8_t unitCode);
    bool SetRange(uint32_t range);
    void KeyOn();
    void KeyOff();

    void MemoryHasReadings(bool& hasReadings, uint32_t bank);
    void ReadMemory(tStoredReadings& readings, int32_t& count, uint32_t bank);
    bool ClearMemory(uint32_t bank);

    // Whether the last operation reached the converter, and if not, why (None when the
    // backend cannot tell); the port it reached or tried. For telling the user.
    bool ConverterReached() const { return FReached; }
    tOpenFailure OpenFailure() const { return FReached ? tOpenFailure::None : FFailure; }
    QString PortName() const { return FFtdi.PortName(); }
    // Whether the last exchange got a whole reply line: tells a silent meter from one that
    // answered "nothing there".
    bool LastReplyComplete() const { return FReplyComplete; }
    // The connect sequence gave up on a converter whose meter did not answer, or babbled.
    bool Silent() const { return FSilent; }
    // Records of the last memory dump, also those beyond the StoredReadingCapacity kept.
    int LastDumpRecords() const { return FDumpRecords; }

    FT_HANDLE Handle = -1;
    bool Ready = false;
    tModel Model = tModel::None; // the identified model
    // The identified model's traits; nullptr before one was identified.
    const tModelTraits* Traits() const;

private:
    float ReadValue(const QString& command, uint16_t wait, int wordPos, uint8_t& unitCode);
    uint16_t Wait(uint16_t tModelTraits::*pause) const;
    FT_STATUS ConfigureLine();

    tFtdi& FFtdi;
    tClock& FClock;
    bool FReached = false;
    tOpenFailure FFailure = tOpenFailure::None;
    bool FReplyComplete = false;
    bool FSilent = false;
    int FDumpRecords = 0;

    void Connect(bool stopWhenSilent);
};
