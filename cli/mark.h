// Marks from outside a logging run: the moment the normal supply is cut in a switch-over
// test, given by SIGUSR1 (from the test bench's script) or by a line on standard input
// (Enter, or "mark"). Each mark keeps the moment it came, not the moment the run, busy with
// a reading, gets round to it.
#pragma once

#include <cstdint>
#include <vector>

class tMarkSource {
public:
    virtual ~tMarkSource() = default;
    // The marks that came since the last call, oldest first, as times on the run's clock;
    // nowMs: that clock now.
    virtual std::vector<int64_t> Take(int64_t nowMs) = 0;
};

// The running program's marks. The signal handler only reads the monotonic clock and writes
// the stamp into a pipe; a thread reads the input's lines and does the same. The input is
// watched only when it is a terminal or a pipe: a file would give all its lines at once, and
// /dev/null (a script's background job) none.
class tLiveMarks : public tMarkSource {
public:
    // Catches SIGUSR1 and watches inputFd from now on. Once per program.
    void Install(int inputFd);
    std::vector<int64_t> Take(int64_t nowMs) override;
    // Readable while a mark waits to be taken; -1 before Install.
    int Fd() const;
};
