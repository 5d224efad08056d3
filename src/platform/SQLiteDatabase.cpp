#include "SQLiteDatabase.h"

#include "FileChecks.h"
#include "LogFileWatch.h"
#include "SQLiteFileGuard.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString failureCause(int errorCode, const QString& log, sqlite3* db = nullptr);
}

// ----------------------------------------------------------------- RecordSet

RecordSet::RecordSet(SQLiteDatabase* owner, sqlite3* db, sqlite3_stmt* stmt, sqlite3_stmt* hold, qint64 maxTextBytes,
                     std::shared_ptr<LogFileWatch> watch)
    : m_owner(owner), m_db(db), m_stmt(stmt), m_hold(hold), m_watch(std::move(watch)), m_maxTextBytes(maxTextBytes)
{
    if (m_owner)
        m_owner->m_open.push_back(this);
    m_columns = sqlite3_column_count(stmt);
    step();
}

RecordSet::~RecordSet()
{
    if (m_owner)
        std::erase(m_owner->m_open, this);
    sqlite3_finalize(m_hold);
    sqlite3_finalize(m_stmt);
}

void RecordSet::release()
{
    // Rows ended early (a bound, a cut) leave the statement mid-way, its
    // lock on the log held for as long as the caller keeps the rows.
    if (m_stmt)
        sqlite3_reset(m_stmt);
    sqlite3_finalize(m_hold);
    m_hold = nullptr;
}

void RecordSet::detach()
{
    release();
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_owner = nullptr;
    m_eof = true;
}

void RecordSet::step()
{
    if (m_textBytes > m_maxTextBytes) {
        m_eof = true;
        m_errorCode = SQLITE_TOOBIG;
        m_errorMessage = QString::fromUtf8(sqlite3_errstr(SQLITE_TOOBIG));
        m_errorCause = SQLiteDatabase::plainCause(SQLITE_TOOBIG);
        release();
        return;
    }
    if (!m_stmt) {
        m_eof = true;
        return;
    }
    const int rc = sqlite3_step(m_stmt);
    if (m_owner && m_owner->mapWasCut()) {
        // What SQLite read there was zeros: the row, or the end, is not the log's.
        m_eof = true;
        m_errorCode = m_owner->takeCut(&m_errorCause);
        m_errorMessage = QString::fromUtf8(sqlite3_errstr(m_errorCode));
        release();
        return;
    }
    if (rc == SQLITE_ROW) {
        m_eof = false;
        return;
    }
    m_eof = true;
    // Compared with the file while the lock is held, at the end only: a
    // row costs nothing more.
    if (rc != SQLITE_DONE) {
        // The primary code alone would lose the cause: a log that needs
        // recovery is only "read-only".
        const int code = sqlite3_extended_errcode(m_db);
        m_errorCode = m_watch ? m_watch->failed(code, m_db) : code;
        m_errorMessage = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_errorCause = failureCause(m_errorCode, QFile::decodeName(sqlite3_db_filename(m_db, "main")), m_db);
    } else if (m_watch) {
        if (const int code = m_watch->ended(m_db); code != 0) {
            m_errorCode = code;
            m_errorMessage = QString::fromUtf8(sqlite3_errstr(code));
            m_errorCause = SQLiteDatabase::plainCause(code);
        }
    }
    // Written over under the statement: opened afresh, as after a cut. The
    // WAL index of a log in WAL mode tells of the old file (its size in
    // pages among it), and a connection opened when no other program has
    // the log open builds it anew.
    if (m_errorCode == SQLITE_IOERR_SHORT_READ && m_owner)
        m_owner->m_reopen = true;
    release();
}

void RecordSet::MoveNext()
{
    if (!m_eof)
        step();
}

QString RecordSet::IdxField(int index) const
{
    int len = 0;
    const char* p = fieldUtf8(index, &len);
    return p ? QString::fromUtf8(p, len) : QString();
}

const char* RecordSet::fieldUtf8(int index, int* length) const
{
    *length = 0;
    if (m_eof || index < 1 || index > m_columns)
        return nullptr;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index - 1));
    if (!p)
        return nullptr;
    *length = sqlite3_column_bytes(m_stmt, index - 1);
    m_textBytes += *length;
    return p;
}

bool RecordSet::fieldIsNull(int index) const
{
    if (m_eof || index < 1 || index > m_columns)
        return true;
    return sqlite3_column_type(m_stmt, index - 1) == SQLITE_NULL;
}

// ------------------------------------------------------------ SQLiteDatabase

namespace {

// The log as SQLite names it, links resolved: the files it keeps beside the
// log are named after this.
QString resolved(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

// The sentence for `path`, the log or a file SQLite keeps beside it, being
// something other than a regular file.
QString notAFileText(const QString& log, const QString& path, const QString& kind)
{
    const QString base = resolved(log);
    for (const char* suffix : kSideFiles)
        if (path == base + QLatin1String(suffix))
            return QStringLiteral("%1, which SQLite keeps beside the log, is %2, not a file.").arg(path, kind);
    return QStringLiteral("%1 is %2, not a file.").arg(path == base ? log : path, kind);
}

// Only regular files are opened: a FIFO would block the open for ever and a
// device would read without end. The same holds for the files beside the log.
// Checked here by name, to say what stands there before SQLite opens
// anything; SQLiteFileGuard holds SQLite to it at every open, later ones too.
QString refuseNonFile(const QString& log)
{
    if (const QString kind = FileChecks::notAFile(log); !kind.isEmpty())
        return notAFileText(log, log, kind);
    const QString base = resolved(log);
    for (const char* suffix : kSideFiles) {
        const QString side = base + QLatin1String(suffix);
        if (const QString kind = FileChecks::notAFile(side); !kind.isEmpty())
            return notAFileText(log, side, kind);
    }
    return QString();
}

// The file that SQLite's opens refused since the guard was cleared, if any.
QString refusedFile(const QString& log)
{
    const SQLiteFileGuard::Refusal r = SQLiteFileGuard::take();
    return r.isEmpty() ? QString() : notAFileText(log, r.path, r.kind);
}

// What the operator can do about a file beside the log that cannot be made
// or written, for the system's reason.
QString remedyFor(int systemError)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral(" Make room on that disk, then try again.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral(" Copy the log to a folder you can write to.");
    }
    return QString();
}

// A file that a log in WAL mode needs beside it, even to be read, and that
// cannot be made (`made`) or written, for the system's reason.
QString walFileText(const QString& side, bool made, int systemError)
{
    return QStringLiteral("The log is in WAL mode and needs the file %1 beside it, which cannot be %2%3.%4")
        .arg(side, made ? QStringLiteral("made") : QStringLiteral("written"),
             systemError != 0 ? QStringLiteral(": ") + FileChecks::systemReason(systemError) : QString(),
             remedyFor(systemError));
}

// SQLite makes the -wal and -shm files of a log in WAL mode for a reader
// too, and says neither which file failed nor why: in a folder the program
// may not write it cannot make the -wal (it turns EACCES into its
// READONLY_DIRECTORY), and on a full disk it cannot grow the -shm.
QString walFileCause(int errorCode, const QString& log, int systemError)
{
    const QString base = resolved(log);
    switch (errorCode) {
    case SQLITE_READONLY_DIRECTORY:
        return walFileText(base + QStringLiteral("-wal"), true, EACCES);
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
        return walFileText(base + QStringLiteral("-shm"), false, systemError);
    }
    return QString();
}

// SQLite's "database disk image is malformed" names no file, and a copy
// or a sync caught half way over the log looks just so.
QString damagedText(const QString& log)
{
    return QStringLiteral("The log %1 looks damaged, or another program is writing it (a copy or a sync that has not "
                          "finished). Wait for it to finish, then try again; if the log stays so, open it once in the "
                          "program that writes it.")
        .arg(log);
}

// The cause of a failure with `errorCode` on `log`, where the code tells it
// (`systemError` the system's reason, 0 when unknown). `listed`: the log was
// read as a database before, so one that is none now is being written over
// (a sync that lays its first bytes down last, or zeros first); at Connect
// it is a file that never was a log, and SQLite's own words say so.
QString logCause(int errorCode, const QString& log, int systemError, bool listed = false)
{
    if ((errorCode & 0xff) == SQLITE_CORRUPT || (listed && (errorCode & 0xff) == SQLITE_NOTADB))
        return damagedText(log);
    if (const QString side = walFileCause(errorCode, log, systemError); !side.isEmpty())
        return side;
    return SQLiteDatabase::plainCause(errorCode);
}

// A refused file explains a failure better than its code: SQLite takes a
// journal it cannot open for one that needs recovery. `db`, where given,
// holds the system's reason for it.
QString failureCause(int errorCode, const QString& log, sqlite3* db)
{
    const QString refused = refusedFile(log);
    return refused.isEmpty() ? logCause(errorCode, log, db ? sqlite3_system_errno(db) : 0, true) : refused;
}

// SQLite's "unable to open database file" does not say which file. A log in
// WAL mode also needs its -wal and -shm files, readable, or a folder in which
// they can be made; on read-only media they cannot.
QString whichFileCannotOpen(const QString& log, int systemError)
{
    const QByteArray name = QFile::encodeName(log);
    if (::access(name.constData(), F_OK) != 0)
        return QString(); // SQLite's message says it: the log is not there
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("%1: %2.").arg(log, FileChecks::systemReason(errno));
    unsigned char header[20] = {};
    const bool wal = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header) && (header[18] == 2 || header[19] == 2);
    ::close(fd);
    if (wal) {
        const QString base = resolved(log);
        const QByteArray folder = QFile::encodeName(QFileInfo(base).absolutePath());
        for (const char* suffix : {"-wal", "-shm"}) {
            const QString side = base + QLatin1String(suffix);
            const QByteArray sideName = QFile::encodeName(side);
            if (::access(sideName.constData(), F_OK) == 0) {
                const int f = ::open(sideName.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                if (f < 0)
                    return QStringLiteral("The log is in WAL mode, and its file %1 cannot be read: %2.")
                        .arg(side, FileChecks::systemReason(errno));
                ::close(f);
            } else if (::access(folder.constData(), W_OK) != 0) {
                return walFileText(side, true, errno);
            }
        }
    }
    if (systemError != 0)
        return QStringLiteral("%1: %2.").arg(log, FileChecks::systemReason(systemError));
    return QString();
}

QString withParagraph(const QString& text, const QString& paragraph)
{
    return paragraph.isEmpty() ? text : text + QStringLiteral("\n\n") + paragraph;
}

qint64 pragmaValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    qint64 v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

// What SQLite's page cache takes for one page beyond the page itself (its
// headers and the allocator's rounding), with room to spare.
constexpr qint64 kPageOverhead = 512;
// Pages beyond the log's own, for what the logging program adds while a
// statement reads: a cache a page short of the log is of little use.
constexpr qint64 kCacheSlackPages = 64;

// The page-cache room of every open connection, counted in the heap's bound,
// which SQLite applies to the whole process.
qint64 g_cacheRooms = 0;

} // namespace

SQLiteDatabase::Bounds SQLiteDatabase::Limits::forLog(qint64 logBytes) const
{
    return {qMax(steps, stepsPerLogByte * logBytes), qMax(heapBytes, heapPerLogByte * logBytes),
            qMax(textBytes, textPerLogByte * logBytes)};
}

// A statement over every row of a large log spent half its time in the
// kernel copying pages into SQLite's 2 MB page cache, and a cache smaller than
// the log is no help to a statement that reads all of it: each page is gone
// before it is needed again. So the log is read through a memory map: a page
// of it is the system's cached page of the file, read without a copy, and
// what another program writes is seen exactly as through read(). A map would
// end the program with SIGBUS when another program cuts the file short under
// it; SQLiteFileGuard turns that into a failed statement (see takeCut). What
// the map does not serve (pages in the WAL, a log past MaxMapBytes) goes into
// the page cache, which holds the whole log, up to MaxPageCacheBytes, and is
// kept from one refill to the next: SQLite drops it only when the log has
// changed. The cache counts in pages of the log's page size, read from its
// header at each statement (`pageSize`, 0 when the header has none), since
// the log may have been replaced by one of another page size. The settings
// live in this connection only; nothing is written to the log.
void SQLiteDatabase::applyReadSettings(sqlite3* db, qint64 logBytes, int pageSize)
{
    if (pageSize > 0)
        m_pageSize = pageSize;
    else if (m_pageSize <= 0)
        m_pageSize = int(qMax<qint64>(512, pragmaValue(db, "PRAGMA page_size")));
    const qint64 pages = qMin((logBytes + m_pageSize - 1) / m_pageSize + kCacheSlackPages,
                              MaxPageCacheBytes / (m_pageSize + kPageOverhead));
    const qint64 room = pages * (m_pageSize + kPageOverhead);
    if (pages == m_cachePages && room == m_cacheRoom)
        return;
    m_cachePages = pages;
    sqlite3_exec(db, QByteArray("PRAGMA cache_size = " + QByteArray::number(pages)).constData(), nullptr, nullptr,
                 nullptr);
    setCacheRoom(room);
}

void SQLiteDatabase::setCacheRoom(qint64 bytes)
{
    g_cacheRooms += bytes - m_cacheRoom;
    m_cacheRoom = bytes;
}

qint64 SQLiteDatabase::pageCacheBytes() const
{
    int current = 0;
    int highwater = 0;
    if (!m_db || sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_USED, &current, &highwater, 0) != SQLITE_OK)
        return 0;
    return current;
}

SQLiteDatabase::Limits& SQLiteDatabase::limits()
{
    static Limits l;
    return l;
}

SQLiteDatabase::~SQLiteDatabase()
{
    Close();
}

void SQLiteDatabase::Close()
{
    closeConnection();
    m_reopen = false;
    m_busyInARow = 0;
    m_watch.reset();
}

// The connection and what it holds, its page cache's room among it.
void SQLiteDatabase::closeConnection()
{
    // A statement still open ends here, so that the connection closes whole.
    detachStatements();
    if (m_db) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_pageSize = 0;
    m_cachePages = 0;
    setCacheRoom(0);
}

void SQLiteDatabase::setError(int code, const QString& message, const QString& cause)
{
    m_errorCode = code;
    m_errorMessage = message;
    m_errorCause = cause;
}

bool SQLiteDatabase::isBusy(int errorCode)
{
    const int primary = errorCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString SQLiteDatabase::plainCause(int errorCode)
{
    if (errorCode == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("The log needs recovery: the program that writes it stopped in the middle of a change, "
                              "which only a program that writes to the log can finish. Opening the log once in that "
                              "program does it; then try again.");
    switch (errorCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The log is in use by another program, which holds it locked. Try again in a moment.");
    case SQLITE_INTERRUPT:
        return QStringLiteral("Reading the log was stopped: the statement took far more work than listing any log "
                              "needs.");
    case SQLITE_NOMEM:
        return QStringLiteral("Reading the log was stopped: the statement needed far more memory than listing any "
                              "log needs.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Reading the log was stopped: the statement gave far more text than any log holds.");
    }
    if (errorCode == SQLITE_IOERR_SHORT_READ)
        return QStringLiteral("The log was cut short or replaced by another program while it was read. Once the log "
                              "is whole again, the list reads it afresh.");
    return QString();
}

int SQLiteDatabase::progress(void* self)
{
    auto* db = static_cast<SQLiteDatabase*>(self);
    // What SQLite reads from here on is zeros where a file was cut. Connect
    // (no connection kept yet) reads the schema on: a cut there is looked
    // at once it is done.
    if (db->m_db && db->mapWasCut())
        return 1;
    return ++db->m_steps * kStepsPerCall > db->m_bounds.steps ? 1 : 0;
}

// The bounds of the next statement, for the log's size now. SQLite's heap
// bound holds for the whole process: it leaves room for the page cache of
// every open connection.
void SQLiteDatabase::setLimits(sqlite3* db, qint64 logBytes)
{
    m_logBytes = logBytes;
    m_bounds = limits().forLog(logBytes);
    sqlite3_hard_heap_limit64(m_bounds.heapBytes + g_cacheRooms);
    m_steps = 0;
    sqlite3_progress_handler(db, kStepsPerCall, &SQLiteDatabase::progress, this);
}

void SQLiteDatabase::noteResult(int errorCode)
{
    if (isBusy(errorCode)) {
        // Waited once; until the log is read again, a statement fails at once.
        if (++m_busyInARow == 1)
            sqlite3_busy_timeout(m_db, 0);
    } else if (errorCode == SQLITE_OK && m_busyInARow > 0) {
        m_busyInARow = 0;
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    }
}

int SQLiteDatabase::likePatternLimit() const
{
    return m_db ? sqlite3_limit(m_db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1) : DefaultLikePatternLimit;
}

// Opens the connection and makes its settings: read-only and never created
// (a path without a file fails instead of leaving an empty database behind),
// temporary storage in memory (a sort that never ends would otherwise grow a
// temporary file without bound), and the memory map (see
// applyReadSettings). A setting that fails fails the open.
int SQLiteDatabase::openConnection(sqlite3** db)
{
    // The connection is used by the GUI thread alone, so it goes without a
    // mutex taken for every column read.
    const int flags = SQLITE_OPEN_READONLY | (m_readSettings ? SQLITE_OPEN_NOMUTEX : 0);
    SQLiteFileGuard::install();
    int rc = sqlite3_open_v2(QFile::encodeName(m_file).constData(), db, flags, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // SQLite's own default (no map) on a connection with its defaults; a map
    // only where a page cut from under it cannot end the program.
    const qint64 map = m_readSettings && SQLiteFileGuard::mapsGuarded() ? MaxMapBytes : 0;
    rc = sqlite3_exec(*db, QByteArray("PRAGMA mmap_size = " + QByteArray::number(map) + "; PRAGMA temp_store = MEMORY")
                               .constData(),
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_busy_timeout(*db, m_busyInARow > 0 ? 0 : BusyTimeoutMs);
    return SQLITE_OK;
}

void SQLiteDatabase::detachStatements()
{
    for (RecordSet* rs : std::exchange(m_open, {}))
        rs->detach();
}

// A map of the connection was cut under it: SQLite holds pages of zeros
// where the file was, in its map of the log or in its WAL index, which other
// connections of this process to the same log would share. Closed whole,
// statements and all, and opened afresh, it maps the files as they are now.
bool SQLiteDatabase::reopen()
{
    closeConnection();
    sqlite3* db = nullptr;
    if (const int rc = openConnection(&db); rc != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        setError(code, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                 logCause(code, m_file, db ? sqlite3_system_errno(db) : 0, true));
        sqlite3_close_v2(db);
        return false; // tried again at the next statement
    }
    m_db = db;
    m_reopen = false;
    return true;
}

// True when a map of one of this connection's files was cut since the cuts
// were last looked at. The count is the whole process's: a cut of another
// log's files, on a connection of its own, is passed over, once.
bool SQLiteDatabase::mapWasCut()
{
    const std::uint64_t cuts = SQLiteFileGuard::cutCount();
    if (cuts == m_cutsSeen)
        return false;
    bool log = false;
    if (!cutFiles(m_cutsSeen, &log).isEmpty() || log)
        return true;
    m_cutsSeen = cuts;
    return false;
}

// Which of this log's files a map fault numbered `from` or later hit: a
// side file, named, or the log itself (`*log`), which a fault whose file can
// no longer be told counts as. Faults on other files, however many, are
// passed over.
QString SQLiteDatabase::cutFiles(std::uint64_t from, bool* log) const
{
    const QString base = resolved(connectedFilePath());
    // The log as the statement began, though another file stands at its path now.
    *log = SQLiteFileGuard::cutsUntold(from) ||
           (m_watch && m_watch->atStart.exists &&
            SQLiteFileGuard::cutSince(from, m_watch->atStart.device, m_watch->atStart.inode));
    QString side;
    for (const char* suffix : {"", "-shm", "-wal"}) {
        const QString path = base + QLatin1String(suffix);
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 ||
            !SQLiteFileGuard::cutSince(from, st.st_dev, st.st_ino))
            continue;
        if (!*suffix)
            *log = true;
        else if (side.isEmpty())
            side = path;
    }
    return side;
}

// The code and cause of a statement during which a map was cut, and which
// file it was: the log, or a file SQLite keeps beside it.
int SQLiteDatabase::takeCut(QString* cause)
{
    const std::uint64_t to = SQLiteFileGuard::cutCount();
    bool log = false;
    const QString side = cutFiles(m_cutsSeen, &log);
    m_cutsSeen = to;
    m_reopen = true;
    if (m_watch)
        m_watch->cut();
    if (side.isEmpty()) {
        *cause = plainCause(SQLITE_IOERR_SHORT_READ);
        return SQLITE_IOERR_SHORT_READ;
    }
    *cause = QStringLiteral("%1, which SQLite keeps beside the log, was cut short or replaced by another program "
                            "while the log was read. Once it is whole again, or the program that writes the log has "
                            "closed it, the list reads the log afresh.")
                 .arg(side);
    return SQLITE_IOERR_SHMMAP;
}

bool SQLiteDatabase::Connect()
{
    Close();
    setError(0, QString());
    const QString refused = refuseNonFile(m_file);
    if (!refused.isEmpty()) {
        setError(SQLITE_CANTOPEN, withParagraph(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)), refused), refused);
        return false;
    }
    const auto fail = [this](sqlite3* db, int rc) {
        if (const QString refused = refusedFile(m_file); !refused.isEmpty()) {
            setError(SQLITE_CANTOPEN, withParagraph(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)), refused),
                     refused);
            sqlite3_close_v2(db);
            return false;
        }
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        const int systemError = db ? sqlite3_system_errno(db) : 0;
        QString cause = logCause(code, m_file, systemError);
        if ((code & 0xff) == SQLITE_CANTOPEN)
            cause = whichFileCannotOpen(m_file, systemError);
        setError(code, withParagraph(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), cause), cause);
        sqlite3_close_v2(db);
        return false;
    };
    sqlite3* db = nullptr;
    SQLiteFileGuard::clear();
    int rc = openConnection(&db);
    if (rc != SQLITE_OK)
        return fail(db, rc);
    auto watch = std::make_shared<LogFileWatch>();
    watch->path = QFile::encodeName(resolved(m_file));
    watch->begin();
    setLimits(db, logSizeOf(watch->path, watch->headerAtStart));
    m_cutsSeen = SQLiteFileGuard::cutCount();
    // Opening is lazy; reading the schema tells at once whether the file is a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        if (mapWasCut()) {
            // What failed was read where the file was cut: that is the cause.
            QString cause;
            const int code = takeCut(&cause);
            m_reopen = false; // nothing to open afresh: the next Connect opens it
            setError(code, withParagraph(QString::fromUtf8(sqlite3_errstr(code)), cause), cause);
            sqlite3_close_v2(db);
            return false;
        }
        // Read where another program cut the log short or replaced it, through no map.
        if (const int code = watch->failed(sqlite3_extended_errcode(db)); code == SQLITE_IOERR_SHORT_READ) {
            const QString cause = failureCause(code, m_file);
            setError(code, withParagraph(QString::fromUtf8(sqlite3_errmsg(db)), cause), cause);
            sqlite3_close_v2(db);
            return false;
        }
        return fail(db, rc);
    }
    watch->succeeded();
    if (m_readSettings)
        applyReadSettings(db, m_logBytes, int(watch->headerAtStart.pageSize));
    m_watch = std::move(watch);
    m_db = db;
    // A map cut while the schema was read, which read on: opened afresh
    // before the next statement, which looks at the cuts first.
    return true;
}

std::unique_ptr<RecordSet> SQLiteDatabase::SQLSelect(const QString& sql, const QStringList& binds)
{
    if (!m_db && !m_reopen) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not connected."));
        return nullptr;
    }
    SQLiteFileGuard::clear();
    // A map of this log cut since the last statement: while Connect read the
    // schema, or met by another connection of the process, whose map of the
    // -shm this one shares (SQLite maps a -shm once per process).
    if (mapWasCut()) {
        m_reopen = true;
        m_cutsSeen = SQLiteFileGuard::cutCount();
    }
    if (m_reopen && !reopen())
        return nullptr;
    // What the cache holds of a file that has changed since is read afresh.
    // The WAL index of a log in WAL mode may tell of the file as it was
    // before another program wrote over it (its count of the log's pages
    // among it): a connection opened anew builds it from the files when no
    // other program has the log open.
    if (m_watch && m_watch->begin()) {
        if (!m_watch->headerAtStart.wal)
            sqlite3_db_release_memory(m_db);
        else if (!reopen())
            return nullptr;
    }
    const qint64 logBytes = m_watch ? logSizeOf(m_watch->path, m_watch->headerAtStart) : 0;
    // The page size of the log as it is now: another file may have been put in its place.
    if (m_readSettings)
        applyReadSettings(m_db, logBytes, m_watch ? int(m_watch->headerAtStart.pageSize) : 0);
    setLimits(m_db, logBytes);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail);
    if (mapWasCut()) {
        // Read while the schema was: what it found there is not the log's.
        sqlite3_finalize(stmt);
        QString cause;
        const int code = takeCut(&cause);
        setError(code, QString::fromUtf8(sqlite3_errstr(code)), cause);
        noteResult(m_errorCode);
        return nullptr;
    }
    if (rc != SQLITE_OK || !stmt) {
        // Preparing reads the schema from the file, which may have been cut meanwhile.
        const int code = rc == SQLITE_OK ? SQLITE_MISUSE
                                         : (m_watch ? m_watch->failed(sqlite3_extended_errcode(m_db))
                                                    : sqlite3_extended_errcode(m_db));
        setError(code,
                 rc == SQLITE_OK ? QStringLiteral("The statement is empty.")
                                 : QString::fromUtf8(sqlite3_errmsg(m_db)),
                 rc == SQLITE_OK ? QString() : failureCause(code, connectedFilePath(), m_db));
        sqlite3_finalize(stmt);
        noteResult(m_errorCode);
        return nullptr;
    }
    // One statement only: text after it would otherwise be ignored silently.
    while (tail && *tail && (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';'))
        ++tail;
    if (tail && *tail) {
        setError(SQLITE_ERROR, QStringLiteral("More than one statement."));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!sqlite3_stmt_readonly(stmt)) {
        setError(SQLITE_READONLY, QStringLiteral("Only SELECT statements are run on a log."));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    for (int i = 0; i < binds.size(); ++i) {
        const QByteArray v = binds.at(i).toUtf8();
        sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    sqlite3_stmt* hold = nullptr;
    if (const int code = holdLog(&hold); code != SQLITE_OK) {
        setError(code, QString::fromUtf8(sqlite3_errmsg(m_db)), failureCause(code, connectedFilePath(), m_db));
        sqlite3_finalize(hold);
        sqlite3_finalize(stmt);
        noteResult(m_errorCode);
        return nullptr;
    }
    std::unique_ptr<RecordSet> rs(new RecordSet(this, m_db, stmt, hold, m_bounds.textBytes, m_watch));
    noteResult(rs->ErrorCode());
    if (rs->ErrorCode() != 0) {
        setError(rs->ErrorCode(), rs->ErrorMessage(), rs->ErrorCause());
        return nullptr;
    }
    setError(0, QString());
    return rs;
}

// A statement's read lock on the log lasts only while the statement runs:
// once it has read its last row, SQLite lets the lock go before the step
// returns, and a writer may commit before the file can be looked at. So a
// statement of its own, the reading of the schema's version, takes the lock
// before the statement's first step and keeps it, open, until the rows have
// been compared with the file (LogFileWatch::ended). Taken anew, once the
// cache is dropped, when the file changed between begin() and the lock.
// SQLITE_OK with `*hold` none when there is nothing to hold it for, or the
// lock met a cut map: the statement meets it too and says which file.
int SQLiteDatabase::holdLog(sqlite3_stmt** hold)
{
    *hold = nullptr;
    if (!m_watch || sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, hold, nullptr) != SQLITE_OK || !*hold) {
        sqlite3_finalize(*hold);
        *hold = nullptr;
        return SQLITE_OK;
    }
    for (int tries = 0;; ++tries) {
        if (sqlite3_step(*hold) != SQLITE_ROW) {
            if (mapWasCut()) {
                sqlite3_finalize(*hold);
                *hold = nullptr;
                return SQLITE_OK;
            }
            return m_watch->failed(sqlite3_extended_errcode(m_db));
        }
        if (m_watch->holding(m_db))
            return SQLITE_OK;
        if (tries == 2) {
            // Changing all the while: what the cache holds goes, under the lock.
            sqlite3_db_release_memory(m_db);
            return SQLITE_OK;
        }
        sqlite3_reset(*hold);
        sqlite3_db_release_memory(m_db);
    }
}

QString SQLiteDatabase::connectedFilePath() const
{
    if (!m_db)
        return m_file;
    const char* p = sqlite3_db_filename(m_db, "main");
    return p && *p ? QFile::decodeName(p) : m_file;
}

bool SQLiteDatabase::fileHasMoved() const
{
    if (!m_db)
        return false;
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}
