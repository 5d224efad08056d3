#pragma once
// SQLite opens the log and the files it keeps beside it (-journal, -wal,
// -shm) by their names, whenever it needs them: at the connect, and again at
// any later statement. Whatever stands at such a name at that moment is
// opened. A FIFO would block the open for ever, a device would read without
// end. Once installed, every open that SQLite's file system makes cannot
// block, and a database, journal, WAL or shared-memory file that is not a
// regular file when it is opened is refused: SQLite sees an open that failed.
// What was refused is kept, per thread, for the message.
#include <QString>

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

} // namespace SQLiteFileGuard
