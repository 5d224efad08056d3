#pragma once
// What a connection sees of the log's file from one statement to the next:
// its mark, its header, the bytes it holds, and what a failure of a
// statement says of another program that changed the file meanwhile.
#include <QByteArray>
#include <QtGlobal>
#include <sys/types.h>

struct sqlite3;

// The file as stat() sees it; equal marks: no program has written to it,
// cut it or put another file in its place in between.
struct FileMark {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileMark&) const = default;
    bool sameFile(const FileMark& o) const { return exists && o.exists && device == o.device && inode == o.inode; }
};

// What the log's first 100 bytes say, as SQLite wrote them: its page size,
// whether it is in WAL mode, its change counter (which every commit that
// changes the file advances) and the pages it counts, which are valid while
// the counter they were written with is the file's.
struct LogHeader {
    bool valid = false; // an SQLite database's header
    qint64 pageSize = 0;
    bool wal = false;
    quint32 changeCounter = 0;
    qint64 pages = -1; // -1: not counted in the header
};

// What the WAL index (the -shm) of a log in WAL mode says of its
// checkpoints: the frames in the WAL, how many of them have been copied into
// the log, and how many a checkpoint set out to copy, which SQLite raises
// before it writes the first page of a checkpoint into the log.
struct WalMarks {
    bool valid = false;
    quint32 frames = 0;
    quint32 backfilled = 0;
    quint32 attempted = 0;
};

// Which writes and changes of metadata reached the log's file since a given
// moment, as the system tells them (inotify): a change of the file's
// metadata alone (touch, chmod, a hard link, an extended attribute, an access
// time set back) moves its change time, and often its modification time,
// just as a write does, and leaves its bytes as they were. A write through
// write(), truncate() or a copy between files is told as a write, and so is
// setting the modification time alone; a write through a shared map is not
// told, but moves the modification time. Not known on a file system that
// other machines write (NFS, SMB, FUSE, ...), where the system tells only
// its own writes, nor where no watch can be had: every change is then taken
// for a write.
class FileWrites {
public:
    FileWrites() = default;
    ~FileWrites();
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    // Watches the file at `path`, which `file` is (the file itself, not its
    // folder). Takes no descriptor of the file: closing one would drop the
    // process's locks. Another file found there meanwhile is not watched.
    void watch(const QByteArray& path, const FileMark& file);
    // True when what this tells is of `file`: watch() was given it, whether
    // it could be watched or not.
    bool isFor(const FileMark& file) const;
    // From now on.
    void restart();
    // True when, since restart(), the file's metadata changed and nothing
    // wrote to it; `modifiedSame`: its modification time is as it was.
    bool metadataOnly(bool modifiedSame);
    // True when, since restart(), the system told a write to the file (or
    // lost what it had to tell); false where it tells nothing.
    bool toldWrite();

private:
    void take();
    int m_fd = -1;
    FileMark m_file;        // watch()'s file
    bool m_written = false; // or not known
    bool m_told = false;    // a write told, or events lost
    bool m_attributes = false;
};

// What the log holds, as its bounds count it: the file, no more than the
// pages its header counts, and its WAL, whose pages hold rows too.
qint64 logSizeOf(const QByteArray& path, const LogHeader& header);

// SQLite sees what another SQLite connection changes in the log (its change
// counter, its WAL index), and a writer that follows SQLite's locks never
// shortens the file under a reader. A program that writes the file without
// SQLite (cp, truncate, a sync tool) does both unseen: a page past the new
// end reads as zeros, a page of the other file is taken for one of the log,
// and SQLite keeps what it read so in its cache for as long as the change
// counter in the file's first page stays the same. So the connection keeps
// the file's mark: a statement that fails while the file has become shorter
// says the log was cut short or replaced, unless SQLite itself shortened it
// (VACUUM, auto-vacuum, a checkpoint that truncates): then the header holds
// every page it counts and its change counter has moved on. A sync tool that
// writes a newer, shorter copy over the log leaves such a header too; but
// while a statement reads a log in rollback mode, its shared lock keeps
// every SQLite writer from changing the file, so a log that got shorter
// during the statement is another program's doing. In WAL mode a checkpoint
// may shorten the file under a reader, and only the header tells. After such a
// failure, or whenever the file's mark has changed, the cache is dropped
// before the next statement, which then reads the file afresh.
//
// A newer copy written over the log in place while a statement reads it
// leaves rows of both files, often with nothing that SQLite finds wrong. So
// the mark and the change counter are taken again once the statement holds
// its read lock, and compared when it has read its last row or failed, the
// lock still held. In rollback mode no SQLite writer changes the file under
// that lock: any change is another program's. In WAL mode a checkpoint of
// the logging program copies pages into the file under it; the WAL index
// tells: a checkpoint writes nothing while every frame is already copied
// (a reader of such a WAL keeps any checkpoint from copying more), and it
// raises the count it sets out to copy before its first write.
//
// A change of the file's metadata alone (its times, mode, links, extended
// attributes) moves its change time as a write does, but leaves the bytes:
// told apart by FileWrites, it fails no statement. A copy written over the
// log in place whose modification time is then set back (rsync --inplace)
// is a write all the same.
struct LogFileWatch {
    QByteArray path;
    FileMark seen;        // when the last statement began, or failed
    FileMark atStart;     // when the running statement began
    LogHeader headerAtStart;
    FileMark atLock;      // once the running statement holds its read lock
    LogHeader headerAtLock;
    WalMarks walAtLock;
    bool locked = false;  // atLock and the rest are the running statement's
    qint64 goodSize = -1; // at the start of the last statement that read all its rows
    quint32 goodCounter = 0;
    bool dropCache = false;
    FileWrites writes;    // since the running statement took its lock

    // Before a statement: true when what the cache holds may not be the file's.
    bool begin();
    // The running statement on connection `db` holds its read lock. False
    // when the file is not as begin() saw it: what the cache holds was
    // judged on another file (begin's marks are then these).
    bool holding(sqlite3* db);
    // The running statement read its last row, its lock still held: 0, or
    // SQLITE_IOERR_SHORT_READ when another program changed the file meanwhile.
    int ended(sqlite3* db);
    // A map of the log or of a side file was cut: whatever the cache holds goes.
    void cut();
    void succeeded();
    // SQLite made the file as it is now, `size` bytes, from one whose change
    // counter was `before`: every page the header counts is there, and a
    // commit came in between.
    static bool shortenedBySQLite(const LogHeader& now, qint64 size, quint32 before);
    // The code to report for a statement that failed with `code`, on
    // connection `db` while it holds its lock (see holding).
    int failed(int code, sqlite3* db = nullptr);

private:
    bool changedWhileHeld(const FileMark& now, sqlite3* db);
    bool metadataOnlyWhileHeld(const FileMark& now, const LogHeader& header);
};
