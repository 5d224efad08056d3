#pragma once
// SQLite opens the log and the files it keeps beside it (-journal, -wal,
// -shm) by their names, whenever it needs them: at the connect, and again at
// any later statement. Whatever stands at such a name at that moment is
// opened. A FIFO would block the open for ever, a device would read without
// end. Once installed, every open that SQLite's file system makes cannot
// block, and a database, journal, WAL or shared-memory file that is not a
// regular file when it is opened is refused: SQLite sees an open that failed.
// What was refused is kept, per thread, for the message.
//
// SQLite also maps files into memory: the -shm of a log in WAL mode always,
// and the log itself up to its mmap_size. A page of such a map whose part of
// the file another program has cut away (truncate, or cp, which first
// empties the file it writes over) ends the process with SIGBUS when it is
// touched. Once installed, the maps SQLite makes are known, and such a fault
// inside one of them is turned into pages of zeros: SQLite reads an empty
// index or page, and the cut is counted, with the file it hit, so that the
// statement is stopped and the connection opened afresh. A fault anywhere
// else goes on to the handler that was there before (the sanitizers' own).
#include <QString>
#include <cstdint>
#include <sys/types.h>

namespace SQLiteFileGuard {

// For every connection in the process from now on. Safe to call again.
void install();

struct Refusal {
    QString path; // as SQLite named it: its full path, links resolved
    QString kind; // as FileChecks says it: "a named pipe (FIFO)", "a folder", "a link", ...
    bool isEmpty() const { return path.isEmpty(); }
};

// Forgets what was refused on this thread, before a call into SQLite.
void clear();
// The first file refused on this thread since clear(), and forgets it.
Refusal take();

// Faults in maps made so far, in the whole process; it only grows.
std::uint64_t cutCount();
// True when SQLite's maps are watched so (the guard is installed and took).
bool mapsGuarded();
// True when a fault numbered `from` (counted from 0) or later hit a map of
// the file `device`, `inode`.
bool cutSince(std::uint64_t from, dev_t device, ino_t inode);
// True when a fault numbered `from` or later hit a file that can no longer
// be told: a file whose entry went to another after more than a thousand
// files were mapped, or a fault on another thread not yet written down.
bool cutsUntold(std::uint64_t from);

} // namespace SQLiteFileGuard
