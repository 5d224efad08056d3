#pragma once
// A read-only connection to an SQLite log and the result of a SELECT on it.
// The program never writes to a log, so nothing here can.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct LogFileWatch;
class SQLiteDatabase;

// The rows of one SELECT, read one at a time as the statement steps.
class RecordSet {
public:
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    bool atEnd() const { return m_eof; } // no current row: the rows are used up
    void MoveNext();
    int FieldCount() const { return m_columns; }
    // The value of column `index` (counted from 1) of the current row, as text;
    // NULL gives the empty text.
    QString IdxField(int index) const;
    // The same without making a QString: UTF-8 bytes and their length, valid
    // until the next MoveNext. NULL gives nullptr and 0.
    const char* fieldUtf8(int index, int* length) const;
    bool fieldIsNull(int index) const;

    // The error that ended the rows early (0 when they ended normally), with
    // SQLite's extended code, and its cause as SQLiteDatabase::ErrorCause says.
    int ErrorCode() const { return m_errorCode; }
    QString ErrorMessage() const { return m_errorMessage; }
    QString ErrorCause() const { return m_errorCause; }

private:
    friend class SQLiteDatabase;
    RecordSet(SQLiteDatabase* owner, sqlite3* db, sqlite3_stmt* stmt, sqlite3_stmt* hold, qint64 maxTextBytes,
              std::shared_ptr<LogFileWatch> watch);
    void step();
    void release(); // the rows have ended: the log's read lock goes
    void detach(); // the connection closes: the rows end here

    SQLiteDatabase* m_owner; // none once detached
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    sqlite3_stmt* m_hold; // holds the log's read lock until the rows have been compared with the file
    std::shared_ptr<LogFileWatch> m_watch; // what the connection saw of the log's file
    int m_columns = 0;
    bool m_eof = true;
    int m_errorCode = 0;
    QString m_errorMessage;
    QString m_errorCause;
    qint64 m_maxTextBytes;
    mutable qint64 m_textBytes = 0; // handed out so far
};

class SQLiteDatabase {
public:
    static constexpr int BusyTimeoutMs = 5000;

    // What one statement may cost, so that no log can keep the program busy
    // without end, fill the disk or take all memory: steps of SQLite's
    // virtual machine (counted, not timed, so that a slow machine cuts no
    // real log), SQLite's heap, and the text its rows hand out. Each grows
    // with the log, in proportion to what its file (with its WAL) holds, from
    // a floor that every log has: listing a log of any size takes less than
    // half of each bound (a log of the smallest rows, sorted), and a view
    // without end in a small log is cut within seconds. What a file holds is
    // its allocated blocks, and for the log no more than the pages its header
    // counts: a sparse file counts as the few bytes it holds, not its length.
    // Temporary storage is kept in memory, under the heap's bound.
    struct Bounds {
        qint64 steps = 0;
        qint64 heapBytes = 0;
        qint64 textBytes = 0;
    };
    struct Limits {
        qint64 steps = 120'000'000;
        qint64 heapBytes = qint64(256) << 20;
        qint64 textBytes = qint64(256) << 20;
        // Per byte the log holds, where that is more than the floor.
        qint64 stepsPerLogByte = 2;
        qint64 heapPerLogByte = 3;
        qint64 textPerLogByte = 2;
        Bounds forLog(qint64 logBytes) const;
    };
    // Taken at each Connect and statement; tests make them smaller.
    static Limits& limits();

    // The log is read through a memory map of up to MaxMapBytes (when
    // SQLiteFileGuard watches the maps), and the page cache holds what the
    // map does not serve (pages in the WAL, a log past the map), as much as
    // the whole log, up to MaxPageCacheBytes, for as long as the connection
    // is open: a refill then reads no page that an earlier one read, unless
    // the log has changed since. The cache is SQLite's heap too, beyond the
    // bound on a statement.
    static constexpr qint64 MaxPageCacheBytes = qint64(256) << 20;
    static constexpr qint64 MaxMapBytes = 2147418112; // SQLite's largest

    SQLiteDatabase() = default;
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    void setDatabaseFile(const QString& nativePath) { m_file = nativePath; }
    // The connection's settings for reading large logs fast (see Connect);
    // on unless turned off before connecting, as the benchmarks do to
    // compare with SQLite's defaults.
    void setReadSettings(bool on) { m_readSettings = on; }
    QString DatabaseFile() const { return m_file; }

    // Opens the file read-only. A missing file, or one that is not an SQLite
    // database, fails here with SQLite's code and message.
    bool Connect();
    bool isConnected() const { return m_db != nullptr; }
    void Close();

    int ErrorCode() const { return m_errorCode; }
    QString ErrorMessage() const { return m_errorMessage; }
    // What lies behind the last failure of a statement, for the operator,
    // where SQLite's message does not say it: a file SQLite needed that is no
    // regular file (which one, and what it is), a side file cut short under
    // SQLite's map of it (which one), a log SQLite finds malformed (named,
    // and what to do), a -wal or -shm of a log in WAL mode that cannot be
    // made or written (which one, and the system's reason), or the sentence
    // plainCause has for the code. Empty otherwise.
    QString ErrorCause() const { return m_errorCause; }

    // Runs a SELECT with the texts in `binds` bound to its parameters in order.
    // Returns no result when the statement fails (ErrorCode/ErrorMessage tell why).
    std::unique_ptr<RecordSet> SQLSelect(const QString& sql, const QStringList& binds = {});

    // Steps the last statement has taken so far, counted as Limits::steps is.
    qint64 statementSteps() const { return m_steps * kStepsPerCall; }
    // The bounds on the last statement, for the log's size when it began.
    Bounds statementBounds() const { return m_bounds; }
    // What the log held (its file and its WAL) when the last statement began.
    qint64 logBytes() const { return m_logBytes; }
    // The heap the connection's page cache may take, and what it holds now.
    qint64 pageCacheRoom() const { return m_cacheRoom; }
    qint64 pageCacheBytes() const;
    // Statements in a row that found the log locked by another program. After
    // the first, a statement does not wait for the lock: typing while the log
    // stays locked costs one wait. A statement that gets its rows ends the run.
    int busyFailuresInARow() const { return m_busyInARow; }
    static bool isBusy(int errorCode);
    // A sentence for the operator on what lies behind a failure code, when
    // SQLite's own message does not say it (empty otherwise).
    static QString plainCause(int errorCode);
    // The longest LIKE pattern, in bytes, that a statement may use.
    int likePatternLimit() const;
    static constexpr int DefaultLikePatternLimit = 50000; // SQLite's own

    // The full native path of the file the connection is open on.
    QString connectedFilePath() const;
    // True when the file open on the connection is no longer at its path:
    // deleted, renamed, or another file put in its place. The connection
    // would go on reading the old file.
    bool fileHasMoved() const;

private:
    static constexpr int kStepsPerCall = 1000;
    friend class RecordSet;
    static int progress(void* self);
    int openConnection(sqlite3** db);
    bool reopen();
    void closeConnection();
    bool mapWasCut();
    int holdLog(sqlite3_stmt** hold);
    int takeCut(QString* cause);
    QString cutFiles(std::uint64_t from, bool* log) const;
    void detachStatements();
    void setError(int code, const QString& message, const QString& cause = QString());
    void setLimits(sqlite3* db, qint64 logBytes);
    void applyReadSettings(sqlite3* db, qint64 logBytes, int pageSize);
    void setCacheRoom(qint64 bytes);
    void noteResult(int errorCode);

    QString m_file;
    bool m_readSettings = true;
    sqlite3* m_db = nullptr;
    int m_errorCode = 0;
    QString m_errorMessage;
    QString m_errorCause;
    qint64 m_steps = 0; // progress calls of the running statement
    int m_busyInARow = 0;
    Bounds m_bounds;
    qint64 m_logBytes = 0;
    int m_pageSize = 0;
    qint64 m_cachePages = 0;
    qint64 m_cacheRoom = 0; // counted in the heap's bound for as long as the connection is open
    std::shared_ptr<LogFileWatch> m_watch;
    std::vector<RecordSet*> m_open; // statements not yet finalized
    std::uint64_t m_cutsSeen = 0; // SQLiteFileGuard::cutCount up to which the cuts have been looked at
    bool m_reopen = false; // a map of the connection was cut: opened afresh before the next statement
};
