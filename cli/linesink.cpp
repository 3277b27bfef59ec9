#include "cli/linesink.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

tFdSink::~tFdSink()
{
    if (FOwned) ::close(FFd);
}

bool tFdSink::OpenFile(const QString& path, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st;
    FFresh = fstat(fd, &st) != 0 || st.st_size == 0;
    FFd = fd;
    FOwned = true;
    FSync = true;
    return true;
}

bool tFdSink::Write(const QByteArray& line)
{
    // A file that takes only part of a line (disk full) is cut back to its last whole line.
    off_t before = -1;
    if (FSync) {
        struct stat st;
        if (fstat(FFd, &st) == 0) before = st.st_size;
    }
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(FFd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (before >= 0 && done > 0 && ftruncate(FFd, before) != 0) {
                // nothing more to save: the write has failed already
            }
            return false;
        }
        done += n;
    }
    if (FSync && fdatasync(FFd) != 0 && errno != EINVAL) return false;
    FFresh = false;
    return true;
}
