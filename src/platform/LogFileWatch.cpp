#include "LogFileWatch.h"

#include "SQLiteDatabase.h"

#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileMark markOf(const QByteArray& path)
{
    FileMark m;
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return m;
    m.exists = true;
    m.device = st.st_dev;
    m.inode = st.st_ino;
    m.size = st.st_size;
    m.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    m.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return m;
}

bool isReadFault(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR;
}

quint32 bigEndian32(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

LogHeader headerOf(const QByteArray& path)
{
    LogHeader h;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return h;
    unsigned char b[100] = {};
    struct stat st {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, b, sizeof b, 0) == ssize_t(sizeof b);
    ::close(fd);
    if (!read || std::memcmp(b, "SQLite format 3", 16) != 0)
        return h;
    const qint64 size = (qint64(b[16]) << 8) | b[17];
    h.pageSize = size == 1 ? 65536 : size;
    if (h.pageSize < 512 || h.pageSize > 65536 || (h.pageSize & (h.pageSize - 1)) != 0)
        return h;
    h.valid = true;
    h.wal = b[18] == 2 || b[19] == 2;
    h.changeCounter = bigEndian32(b + 24);
    const quint32 pages = bigEndian32(b + 28);
    if (pages > 0 && bigEndian32(b + 92) == h.changeCounter)
        h.pages = pages;
    return h;
}

// The bytes a file really holds: its allocated blocks, no more than its length.
qint64 heldBytes(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return 0;
    return qMin<qint64>(st.st_size, qint64(st.st_blocks) * 512);
}

} // namespace

qint64 logSizeOf(const QByteArray& path, const LogHeader& header)
{
    qint64 file = heldBytes(path);
    if (header.valid && header.pages > 0)
        file = qMin(file, header.pages * header.pageSize);
    return file + heldBytes(path + "-wal");
}

bool LogFileWatch::begin()
{
    atStart = markOf(path);
    headerAtStart = headerOf(path);
    const bool stale = dropCache || !(atStart == seen);
    seen = atStart;
    dropCache = false;
    return stale;
}

void LogFileWatch::cut()
{
    seen = markOf(path);
    dropCache = true;
}

void LogFileWatch::succeeded()
{
    goodSize = atStart.size;
    goodCounter = headerAtStart.changeCounter;
}

bool LogFileWatch::shortenedBySQLite(const LogHeader& now, qint64 size, quint32 before)
{
    return now.valid && now.pages > 0 && now.pages * now.pageSize <= size && qint32(now.changeCounter - before) > 0;
}

int LogFileWatch::failed(int code)
{
    const FileMark now = markOf(path);
    const bool changed = !(now == atStart);
    seen = now;
    if (changed || isReadFault(code))
        dropCache = true;
    // A lock, a bound the statement reached, a log that needs recovery (a
    // writer that died in a change that shrank it) or a side file that
    // cannot be opened has a cause of its own.
    const int primary = code & 0xff;
    if (!now.sameFile(atStart) || SQLiteDatabase::isBusy(code) || primary == SQLITE_INTERRUPT ||
        primary == SQLITE_NOMEM || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)
        return code;
    const bool shorterNow = now.size < atStart.size;
    const bool shorterSince = now.size < goodSize;
    if (!shorterNow && !shorterSince && !(changed && isReadFault(code)))
        return code;
    if (shorterNow && headerAtStart.valid && !headerAtStart.wal)
        return SQLITE_IOERR_SHORT_READ; // under the statement's shared lock
    const LogHeader header = headerOf(path);
    const quint32 before = shorterNow || !shorterSince ? headerAtStart.changeCounter : goodCounter;
    return shortenedBySQLite(header, now.size, before) ? code : SQLITE_IOERR_SHORT_READ;
}
