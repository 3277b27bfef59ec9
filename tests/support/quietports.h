// Serial ports that open as a test says and otherwise do nothing: reads bring no bytes,
// writes take every byte, every setting works. For tests of which port is opened.
#pragma once

#include "meter/portftdi.h"

class tQuietPorts : public tPortFtdi {
public:
    explicit tQuietPorts(tPortFinder finder) : tPortFtdi(std::move(finder)) {}

protected:
    void ClosePort() override {}
    FT_STATUS ReadPort(void*, uint32_t, uint32_t* received) override
    {
        *received = 0;
        return FT_OK;
    }
    FT_STATUS WritePort(const void*, uint32_t toWrite, uint32_t* written) override
    {
        *written = toWrite;
        return FT_OK;
    }
    bool SetSpeed(uint32_t) override { return true; }
    bool SetFrame(uint8_t, uint8_t, uint8_t) override { return true; }
    bool SetNoFlowControl() override { return true; }
    bool SetTimeouts(uint32_t, uint32_t) override { return true; }
};
