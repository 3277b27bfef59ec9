// What the program's journals (the reading list's and the survey's) share: their lines check
// themselves, "<body>;<CRC-16 of the body in four hex digits>", so that a damaged line costs
// only itself; and their files are synced to the disk by a thread of their own, so that a
// reading never waits for the disk.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

// The body with its check and the line feed.
QByteArray CheckedLine(QByteArray body);

// The end of the body of a line (without its line feed) whose check is sound; nullptr when the
// check is missing or does not match.
inline const char* CheckedBodyEnd(const char* begin, const char* end)
{
    if (end - begin < 5 || end[-5] != ';') return nullptr;
    uint check = 0;
    for (const char* p = end - 4; p < end; ++p) {
        const char c = *p;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return nullptr;
        check = check * 16 + uint(digit);
    }
    const char* bodyEnd = end - 5;
    return check == qChecksum(QByteArrayView(begin, bodyEnd - begin)) ? bodyEnd : nullptr;
}

// Syncing takes milliseconds on a slow disk. The thread syncs the watched file when asked, on
// a duplicate of its handle, so that its owner may close or replace the file meanwhile;
// requests that come while it syncs are served by one more sync.
class tBackgroundSync {
public:
    tBackgroundSync();
    ~tBackgroundSync();
    tBackgroundSync(const tBackgroundSync&) = delete;
    tBackgroundSync& operator=(const tBackgroundSync&) = delete;
    // The file to sync from now on (its handle is duplicated); -1: none.
    void Watch(int fd);
    void Request();

private:
    struct tState;
    std::unique_ptr<tState> F;
};
