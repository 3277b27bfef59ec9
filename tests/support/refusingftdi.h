// A serial device that refuses to open with a given errno, as no test can make a real one do
// for root.
#pragma once

#include "meter/termiosftdi.h"

#include <cerrno>

class tRefusingFtdi : public tTermiosFtdi {
public:
    explicit tRefusingFtdi(int error, const QString& path = QStringLiteral("/dev/ttyUSB7"))
        : tTermiosFtdi(path), FError(error)
    {
    }

protected:
    int OpenDevice(const QByteArray&, int) override
    {
        errno = FError;
        return -1;
    }

private:
    int FError;
};
