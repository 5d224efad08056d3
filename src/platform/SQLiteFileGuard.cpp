#include "SQLiteFileGuard.h"

#include "FileChecks.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// ------------------------------------------------------------ mapped files

// The maps SQLite has made of files, for the SIGBUS handler: a fixed table
// that the handler only reads, without a lock. The wrappers change it under
// a mutex of their own; an entry is filled before its end is set, and its
// end is cleared first when it goes.
struct MapEntry {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0}; // 0: free
    std::atomic<std::uint64_t> device{0};
    std::atomic<std::uint64_t> inode{0};
    std::atomic<int> file{-1}; // its entry in g_files
};
constexpr int kMaps = 1024; // a -shm maps 32 KiB at a time: 32 MiB of WAL index
MapEntry g_maps[kMaps];
std::mutex g_mapsLock;

// The files mapped so far, each with the number of the last fault on one of
// its maps, so that a connection can ask after its own files however many
// faults other files had since it last looked: a list of the last few
// faults would lose them, and with them a good statement or a cut. There
// are as many entries as maps, so a mapped file always has one; the entry
// of a file none of whose maps is left goes to another file only when none
// is free, and what it knew goes into g_forgotten.
struct FileEntry {
    std::atomic<std::uint64_t> device{0};
    std::atomic<std::uint64_t> inode{0};
    std::atomic<std::uint64_t> lastCut{0}; // the number + 1 of its last fault; 0: none
    int maps = 0;                          // under g_mapsLock
    bool used = false;                     // under g_mapsLock
};
FileEntry g_files[kMaps];
std::atomic<std::uint64_t> g_cuts{0};
// The number + 1 of the last fault whose file can no longer be told.
std::atomic<std::uint64_t> g_forgotten{0};
// Faults whose file has been written down: behind g_cuts while a handler
// on another thread is between counting a fault and writing it down.
std::atomic<std::uint64_t> g_cutsWritten{0};

std::uintptr_t g_page = 4096;
struct sigaction g_previousBus {};
bool g_mapsGuarded = false;

static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
              "the SIGBUS handler reads the table without a lock");

using MmapCall = void* (*)(void*, size_t, int, int, int, off_t);
using MunmapCall = int (*)(void*, size_t);
using MremapCall = void* (*)(void*, size_t, size_t, int, ...);
MmapCall g_mmap = nullptr;
MunmapCall g_munmap = nullptr;
MremapCall g_mremap = nullptr;

// Raises `value` to `to`; safe in a signal handler.
void raiseTo(std::atomic<std::uint64_t>& value, std::uint64_t to)
{
    std::uint64_t now = value.load(std::memory_order_relaxed);
    while (now < to && !value.compare_exchange_weak(now, to, std::memory_order_acq_rel))
        ;
}

// Under g_mapsLock: the entry of the file, made if it has none. One is free:
// no more files have maps than there are maps, less the one being made.
int fileEntry(std::uint64_t device, std::uint64_t inode)
{
    int unused = -1;
    int oldest = -1; // of the files with no map left, the one cut longest ago
    for (int i = 0; i < kMaps; ++i) {
        const FileEntry& f = g_files[i];
        if (!f.used) {
            if (unused < 0)
                unused = i;
        } else if (f.device.load(std::memory_order_relaxed) == device &&
                   f.inode.load(std::memory_order_relaxed) == inode) {
            return i;
        } else if (f.maps == 0 && (oldest < 0 || f.lastCut.load(std::memory_order_relaxed) <
                                                     g_files[oldest].lastCut.load(std::memory_order_relaxed))) {
            oldest = i;
        }
    }
    const int free = unused >= 0 ? unused : oldest;
    if (free < 0)
        return -1;
    FileEntry& f = g_files[free];
    if (f.used)
        raiseTo(g_forgotten, f.lastCut.load(std::memory_order_acquire));
    f.used = true;
    f.maps = 0;
    f.lastCut.store(0, std::memory_order_relaxed);
    f.device.store(device, std::memory_order_relaxed);
    f.inode.store(inode, std::memory_order_relaxed);
    return free;
}

// Under g_mapsLock.
void remember(void* at, size_t length, std::uint64_t device, std::uint64_t inode)
{
    if (length == 0)
        return;
    for (MapEntry& e : g_maps) {
        if (e.end.load(std::memory_order_relaxed) != 0)
            continue;
        const int file = fileEntry(device, inode);
        if (file >= 0)
            ++g_files[file].maps;
        e.file.store(file, std::memory_order_relaxed);
        e.device.store(device, std::memory_order_relaxed);
        e.inode.store(inode, std::memory_order_relaxed);
        e.start.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_relaxed);
        e.end.store(reinterpret_cast<std::uintptr_t>(at) + length, std::memory_order_release);
        return;
    }
    // Full: this map goes unwatched, as before the guard.
}

// Under g_mapsLock: [at, at + length) is no longer mapped.
void forget(void* at, size_t length)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t b = a + length;
    for (MapEntry& e : g_maps) {
        const std::uintptr_t end = e.end.load(std::memory_order_relaxed);
        const std::uintptr_t start = e.start.load(std::memory_order_relaxed);
        if (end == 0 || end <= a || start >= b)
            continue;
        if (start >= a && end <= b) {
            e.end.store(0, std::memory_order_release);
            if (const int file = e.file.load(std::memory_order_relaxed); file >= 0)
                --g_files[file].maps;
        } else if (start < a && end > b) {
            e.end.store(a, std::memory_order_release);
            remember(reinterpret_cast<void*>(b), end - b, e.device.load(std::memory_order_relaxed),
                     e.inode.load(std::memory_order_relaxed));
        } else if (start < a) {
            e.end.store(a, std::memory_order_release);
        } else {
            e.start.store(b, std::memory_order_release);
        }
    }
}

void* mapFile(void* at, size_t length, int protection, int flags, int fd, off_t offset)
{
    void* p = g_mmap(at, length, protection, flags, fd, offset);
    struct stat st {};
    if (p != MAP_FAILED && fd >= 0 && ::fstat(fd, &st) == 0) {
        std::lock_guard<std::mutex> lock(g_mapsLock);
        remember(p, length, st.st_dev, st.st_ino);
    }
    return p;
}

int unmapFile(void* at, size_t length)
{
    const int rc = g_munmap(at, length);
    if (rc == 0) {
        std::lock_guard<std::mutex> lock(g_mapsLock);
        forget(at, length);
    }
    return rc;
}

// SQLite grows or shrinks its map of the log so, with MREMAP_MAYMOVE only.
void* remapFile(void* at, size_t oldLength, size_t newLength, int flags, ...)
{
    void* p = g_mremap(at, oldLength, newLength, flags);
    if (p != MAP_FAILED) {
        std::lock_guard<std::mutex> lock(g_mapsLock);
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool known = false;
        for (MapEntry& e : g_maps)
            if (e.end.load(std::memory_order_relaxed) != 0 &&
                e.start.load(std::memory_order_relaxed) == reinterpret_cast<std::uintptr_t>(at)) {
                device = e.device.load(std::memory_order_relaxed);
                inode = e.inode.load(std::memory_order_relaxed);
                known = true;
            }
        forget(at, oldLength);
        if (known)
            remember(p, newLength, device, inode);
    }
    return p;
}

void passOn(int signal, siginfo_t* info, void* context)
{
    const struct sigaction& previous = g_previousBus;
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default: the process ends with the signal, as it would have
    // without this handler. Returning runs the faulting access again.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    if (info->si_code <= 0)
        ::raise(signal);
}

// Only what is safe in a signal handler: loads from the table, mmap as a
// system call, atomic stores.
void onBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const bool fault = info->si_code == BUS_ADRERR || info->si_code == BUS_OBJERR;
    for (const MapEntry& e : g_maps) {
        if (!fault)
            break;
        const std::uintptr_t end = e.end.load(std::memory_order_acquire);
        const std::uintptr_t start = e.start.load(std::memory_order_acquire);
        if (end == 0 || address < start || address >= end)
            continue;
        // Zeros from the faulting page to the end of the map: a file cut
        // short is cut at its end, so the rest of the map faults no more.
        const std::uintptr_t from = address & ~(g_page - 1);
        const std::uintptr_t to = (end + g_page - 1) & ~(g_page - 1);
        const long r = ::syscall(SYS_mmap, from, to - from, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (r == -1 || std::uintptr_t(r) != from)
            break;
        // One step takes the fault's number and counts it, so that two
        // faults at once, on two threads, are both counted. Until its file
        // is written down, the fault is one whose file cannot be told.
        const std::uint64_t n = g_cuts.fetch_add(1, std::memory_order_acq_rel);
        const int file = e.file.load(std::memory_order_relaxed);
        raiseTo(file >= 0 ? g_files[file].lastCut : g_forgotten, n + 1);
        g_cutsWritten.fetch_add(1, std::memory_order_acq_rel);
        errno = savedErrno;
        return;
    }
    errno = savedErrno;
    passOn(signal, info, context);
}

bool guardMaps(sqlite3_vfs* vfs)
{
    g_mmap = reinterpret_cast<MmapCall>(vfs->xGetSystemCall(vfs, "mmap"));
    g_munmap = reinterpret_cast<MunmapCall>(vfs->xGetSystemCall(vfs, "munmap"));
    g_mremap = reinterpret_cast<MremapCall>(vfs->xGetSystemCall(vfs, "mremap"));
    if (!g_mmap || !g_munmap)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0)
        g_page = std::uintptr_t(page);
    // The handler first: a map made after it is safe from the moment it exists.
    struct sigaction action {};
    action.sa_sigaction = &onBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    if (::sigaction(SIGBUS, &action, &g_previousBus) != 0)
        return false;
    bool ok = vfs->xSetSystemCall(vfs, "mmap", reinterpret_cast<sqlite3_syscall_ptr>(&mapFile)) == SQLITE_OK &&
              vfs->xSetSystemCall(vfs, "munmap", reinterpret_cast<sqlite3_syscall_ptr>(&unmapFile)) == SQLITE_OK;
    if (ok && g_mremap)
        ok = vfs->xSetSystemCall(vfs, "mremap", reinterpret_cast<sqlite3_syscall_ptr>(&remapFile)) == SQLITE_OK;
    return ok;
}

} // namespace

void install()
{
    static const bool installed = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return false;
        g_open = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        if (!g_open || vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openRegularOnly)) != SQLITE_OK)
            return false;
        g_mapsGuarded = guardMaps(vfs);
        return true;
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

bool mapsGuarded()
{
    return g_mapsGuarded;
}

std::uint64_t cutCount()
{
    return g_cuts.load(std::memory_order_acquire);
}

bool cutSince(std::uint64_t from, dev_t device, ino_t inode)
{
    std::lock_guard<std::mutex> lock(g_mapsLock);
    for (const FileEntry& f : g_files)
        if (f.used && f.device.load(std::memory_order_relaxed) == std::uint64_t(device) &&
            f.inode.load(std::memory_order_relaxed) == std::uint64_t(inode))
            return f.lastCut.load(std::memory_order_acquire) > from;
    return false;
}

bool cutsUntold(std::uint64_t from)
{
    return g_forgotten.load(std::memory_order_acquire) > from ||
           g_cutsWritten.load(std::memory_order_acquire) < g_cuts.load(std::memory_order_acquire);
}

} // namespace SQLiteFileGuard
