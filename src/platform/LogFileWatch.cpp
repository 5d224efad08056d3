#include "LogFileWatch.h"

#include "SQLiteDatabase.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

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

// The first `n` bytes of the file at `path`, read through SQLite's unix file
// system. The process holds POSIX locks on the log (a statement's, and in
// WAL mode the connection's own for as long as it is open), and closing any
// descriptor of a file drops every such lock the process holds on it: a
// writer could then change the log under a statement, or the logging
// program, closing, take the log for unread and delete its WAL. SQLite keeps
// a descriptor closed under a lock open until the lock goes. Its open only
// takes regular files (SQLiteFileGuard).
bool readHead(const QByteArray& path, unsigned char* out, int n)
{
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs)
        return false;
    std::vector<std::max_align_t> space((size_t(vfs->szOsFile) + sizeof(std::max_align_t) - 1) /
                                        sizeof(std::max_align_t));
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    QByteArray name = path;
    name.append('\0'); // a database's name ends in two NULs: no URI parameters follow
    int flags = 0;
    const int rc = vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    const bool read = rc == SQLITE_OK && file->pMethods->xRead(file, out, n, 0) == SQLITE_OK;
    if (file->pMethods)
        file->pMethods->xClose(file);
    return read;
}

LogHeader headerOf(const QByteArray& path)
{
    LogHeader h;
    unsigned char b[100] = {};
    if (!readHead(path, b, int(sizeof b)) || std::memcmp(b, "SQLite format 3", 16) != 0)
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

// The WAL index's header and checkpoint counts, read from SQLite's own map
// of the -shm (a descriptor of it, closed, would drop the read lock held
// there). Not valid while a writer is changing the header: its two copies
// differ then.
WalMarks walMarksOf(sqlite3* db)
{
    WalMarks m;
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return m;
    void volatile* region = nullptr;
    const int rc = file->pMethods->xShmMap(file, 0, 32768, 0, &region);
    if ((rc != SQLITE_OK && rc != SQLITE_READONLY) || !region)
        return m;
    // Two copies of the 48-byte header, then nBackfill at byte 96 and
    // nBackfillAttempted at byte 128, in the machine's byte order.
    const auto* words = static_cast<const volatile quint32*>(region);
    quint32 header[24];
    for (int i = 0; i < 24; ++i)
        header[i] = words[i];
    const auto* bytes = static_cast<const volatile unsigned char*>(region);
    if (std::memcmp(header, header + 12, 48) != 0 || header[0] != 3007000 || bytes[12] == 0)
        return m;
    m.frames = header[4];
    m.backfilled = words[24];
    m.attempted = words[32];
    m.valid = true;
    return m;
}

// The bytes a file really holds: its allocated blocks, no more than its length.
qint64 heldBytes(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return 0;
    return qMin<qint64>(st.st_size, qint64(st.st_blocks) * 512);
}

// A file system whose files other machines, or a server in user space,
// write: the system tells none of those writes.
bool writtenElsewhere(const QByteArray& path)
{
    struct statfs fs {};
    if (::statfs(path.constData(), &fs) != 0)
        return true;
    switch (quint32(quint64(fs.f_type))) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFE534D42: // SMB2
    case 0xFF534D42: // CIFS
    case 0x65735546: // FUSE
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x6B414653: // AFS
    case 0x5346414F: // OpenAFS
    case 0x73757245: // Coda
    case 0x7461636F: // OCFS2
    case 0x01161970: // GFS2
    case 0x0BD00BD0: // Lustre
    case 0x786F4256: // VirtualBox shared folder
    case 0x7C7C6673: // Parallels shared folder
        return true;
    default:
        return false;
    }
}

} // namespace

FileWrites::~FileWrites()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileWrites::watch(const QByteArray& path, const FileMark& file)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_file = file;
    if (!file.exists || writtenElsewhere(path))
        return;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    // The path names a file, not a descriptor: the watch is on the file
    // there as it is added, which must still be `file` after it.
    if (::inotify_add_watch(fd, path.constData(), IN_MODIFY | IN_ATTRIB) < 0 || !markOf(path).sameFile(file)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

bool FileWrites::isFor(const FileMark& file) const
{
    return m_file.sameFile(file);
}

void FileWrites::take()
{
    if (m_fd < 0) {
        m_written = true;
        return;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN)
                m_written = true;
            return;
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->mask & IN_ATTRIB)
                m_attributes = true;
            // A write; or events lost, or the watch gone: a write may be among them.
            if (e->mask & ~quint32(IN_ATTRIB))
                m_written = m_told = true;
            if (e->mask & (IN_IGNORED | IN_UNMOUNT)) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
}

void FileWrites::restart()
{
    take();
    m_written = m_fd < 0;
    m_told = false;
    m_attributes = false;
}

bool FileWrites::toldWrite()
{
    take();
    return m_told;
}

bool FileWrites::metadataOnly(bool modifiedSame)
{
    take();
    // A write moves the modification time, and so does a write through a
    // shared map, which is not told; the access time set alone moves only
    // the change time. A change of the modification time not told yet may
    // be a write under way.
    return !m_written && (m_attributes || modifiedSame);
}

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
    // Written since the last statement took its lock, though the mark is
    // as it was (times kept to the second): read afresh.
    const bool stale = dropCache || !(atStart == seen) || (writes.isFor(atStart) && writes.toldWrite());
    seen = atStart;
    dropCache = false;
    locked = false;
    return stale;
}

bool LogFileWatch::holding(sqlite3* db)
{
    // The WAL index before the file: a checkpoint that ran to its end
    // between the two would leave its writes after the mark and counts
    // that say nothing can be copied, as if another program had written.
    // A log not in WAL mode as the statement began has no index to map.
    // The watch goes with the file: the connection, opened afresh, may read
    // another file than the one at the path when it was made.
    if (!writes.isFor(atStart))
        writes.watch(path, atStart);
    writes.restart();
    walAtLock = headerAtStart.wal ? walMarksOf(db) : WalMarks{};
    atLock = markOf(path);
    headerAtLock = headerOf(path);
    if (!headerAtLock.wal)
        walAtLock = WalMarks{};
    locked = true;
    if (atLock == atStart && headerAtLock.changeCounter == headerAtStart.changeCounter)
        return true;
    atStart = seen = atLock;
    headerAtStart = headerAtLock;
    return false;
}

bool LogFileWatch::metadataOnlyWhileHeld(const FileMark& now, const LogHeader& header)
{
    // Bytes written over it leave another length, another change counter
    // in its header, or a write the system tells; a sync tool that sets the
    // old modification time back leaves the last.
    return locked && now.sameFile(atLock) && writes.isFor(atLock) && now.size == atLock.size &&
           header.valid == headerAtLock.valid && header.changeCounter == headerAtLock.changeCounter &&
           writes.metadataOnly(now.modifiedNs == atLock.modifiedNs);
}

bool LogFileWatch::changedWhileHeld(const FileMark& now, sqlite3* db)
{
    // A file moved in at the path, or the log deleted, leaves the file read
    // whole; the next refill says that it moved.
    if (!locked || !now.sameFile(atLock))
        return false;
    const LogHeader header = headerOf(path);
    // A file system that keeps its times to the second or coarser (FAT, ext4
    // of small inodes) leaves the mark as it was after a write within the
    // same tick: then the write the system told decides.
    if (now == atLock && header.valid == headerAtLock.valid && header.changeCounter == headerAtLock.changeCounter &&
        !(writes.isFor(atLock) && writes.toldWrite()))
        return false;
    if (metadataOnlyWhileHeld(now, header))
        return false;
    if (!headerAtLock.valid || !headerAtLock.wal)
        return true; // under the statement's shared lock
    const WalMarks wal = walMarksOf(db);
    if (!walAtLock.valid || !wal.valid)
        return false;
    if (walAtLock.frames == walAtLock.backfilled)
        return true; // nothing a checkpoint could copy
    // A checkpoint that began before the lock may still be copying: then
    // the count it set out to copy is ahead of the count copied.
    return walAtLock.attempted == walAtLock.backfilled && wal.backfilled == walAtLock.backfilled &&
           wal.attempted == walAtLock.attempted;
}

int LogFileWatch::ended(sqlite3* db)
{
    const FileMark now = markOf(path);
    const bool changed = changedWhileHeld(now, db);
    locked = false;
    if (!changed) {
        succeeded();
        return 0;
    }
    // The rows are a blend of two files: what the cache holds goes too.
    seen = now;
    dropCache = true;
    return SQLITE_IOERR_SHORT_READ;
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

int LogFileWatch::failed(int code, sqlite3* db)
{
    const FileMark now = markOf(path);
    const bool changedWhileRead = changedWhileHeld(now, db);
    // Under the lock, a change of the file's metadata alone left the bytes read.
    const bool changed =
        !(now == atStart) && (changedWhileRead || !locked || !metadataOnlyWhileHeld(now, headerOf(path)));
    locked = false;
    seen = now;
    if (changed || changedWhileRead || isReadFault(code))
        dropCache = true;
    // A lock, a bound the statement reached, a log that needs recovery (a
    // writer that died in a change that shrank it) or a side file that
    // cannot be opened has a cause of its own.
    const int primary = code & 0xff;
    if (!now.sameFile(atStart) || SQLiteDatabase::isBusy(code) || primary == SQLITE_INTERRUPT ||
        primary == SQLITE_NOMEM || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)
        return code;
    if (changedWhileRead)
        return SQLITE_IOERR_SHORT_READ;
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
