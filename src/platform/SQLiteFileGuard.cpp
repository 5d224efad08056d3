#include "SQLiteFileGuard.h"

#include "FileChecks.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SQLiteFileGuard {

namespace {

using OpenCall = int (*)(const char*, int, int);

OpenCall g_open = nullptr; // the open() SQLite's unix file system had before
thread_local Refusal t_refused;

void note(const char* path, const QString& kind)
{
    if (t_refused.isEmpty())
        t_refused = Refusal{QFile::decodeName(path), kind};
}

// SQLite's unix file system makes every open() through this one. It opens
// databases, journals, WAL and shared-memory files with O_NOFOLLOW, and
// without it only what is no such file: the folder it syncs after making a
// journal, and /dev/urandom. The open itself never blocks; what it gave is
// looked at through the descriptor, so a file swapped for a FIFO after any
// check by name is caught too.
int openRegularOnly(const char* path, int flags, int mode)
{
    const bool logFile = (flags & O_NOFOLLOW) != 0;
    const int fd = g_open(path, flags | O_NONBLOCK, mode);
    if (fd < 0) {
        // A link (O_NOFOLLOW), a folder opened for writing or a socket fails
        // by itself; what stands there says why.
        const int error = errno;
        struct stat st {};
        if (logFile && ::lstat(path, &st) == 0 && !S_ISREG(st.st_mode))
            note(path, FileChecks::kindOf(st.st_mode));
        errno = error;
        return fd;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fd; // SQLite looks at it again itself and reports what fails
    // Nothing SQLite opens is ever a FIFO, a socket or a block device.
    const bool refused = logFile ? !S_ISREG(st.st_mode)
                                 : (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode));
    if (refused) {
        note(path, FileChecks::kindOf(st.st_mode));
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

void install()
{
    static const bool installed = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return false;
        g_open = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        return g_open && vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openRegularOnly)) ==
                             SQLITE_OK;
    }();
    (void)installed;
}

void clear()
{
    t_refused = Refusal{};
}

Refusal take()
{
    Refusal r = t_refused;
    t_refused = Refusal{};
    return r;
}

} // namespace SQLiteFileGuard
