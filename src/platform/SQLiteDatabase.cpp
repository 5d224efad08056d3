#include "SQLiteDatabase.h"

#include <QFile>
#include <sqlite3.h>

// ----------------------------------------------------------------- RecordSet

RecordSet::RecordSet(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt)
{
    m_columns = sqlite3_column_count(stmt);
    step();
}

RecordSet::~RecordSet()
{
    sqlite3_finalize(m_stmt);
}

void RecordSet::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_eof = false;
        return;
    }
    m_eof = true;
    if (rc != SQLITE_DONE) {
        m_errorCode = rc;
        m_errorMessage = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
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

// A statement over every row of a large log spent half its time in the
// kernel copying pages into SQLite's 2 MB page cache. Reading through a
// memory map of the log instead is safe while the logging program writes it:
// - a mapped page is the system's cached page of the file, the one read()
//   would copy (Linux has one page cache for both), so every write of the
//   other program is seen exactly as through read();
// - SQLite still checks the log's change counter, or the WAL index, when a
//   read begins; when the log has changed it drops its cache and the map,
//   and it reads pages that are newer in the WAL from the WAL file, which is
//   never mapped;
// - the map reaches no further than the file did when it was made, pages
//   past it are read as before, and no writer shrinks the file under a
//   reader's snapshot while the reader holds its read lock;
// - the map is read-only: nothing can write to the log through it.
// What it costs: a disk that fails under the map, or a program other than
// SQLite cutting the file short while a statement reads it, ends this
// program with a signal where read() would have returned an error to report.
// The page cache, four times SQLite's default, serves what the map does not
// cover: pages in the WAL (a WAL is checkpointed at about 4 MB by default)
// and a log past the map's limit. Both settings live in this connection only;
// nothing is written to the log.
void applyReadSettings(sqlite3* db)
{
    sqlite3_exec(db, "PRAGMA mmap_size = 2147418112; PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
}

} // namespace

SQLiteDatabase::~SQLiteDatabase()
{
    Close();
}

void SQLiteDatabase::Close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SQLiteDatabase::setError(int code, const QString& message)
{
    m_errorCode = code;
    m_errorMessage = message;
}

bool SQLiteDatabase::Connect()
{
    Close();
    setError(0, QString());
    sqlite3* db = nullptr;
    // Read-only and never created: a path without a file fails instead of
    // leaving an empty database behind. The connection is used by the GUI
    // thread alone, so it goes without a mutex taken for every column read.
    const int flags = SQLITE_OPEN_READONLY | (m_readSettings ? SQLITE_OPEN_NOMUTEX : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(m_file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setError(db ? sqlite3_extended_errcode(db) : rc,
                 QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // Opening is lazy; reading the schema tells at once whether the file is a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close_v2(db);
        return false;
    }
    if (m_readSettings)
        applyReadSettings(db);
    m_db = db;
    return true;
}

std::unique_ptr<RecordSet> SQLiteDatabase::SQLSelect(const QString& sql, const QStringList& binds)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not connected."));
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
        setError(rc == SQLITE_OK ? SQLITE_MISUSE : sqlite3_extended_errcode(m_db),
                 rc == SQLITE_OK ? QStringLiteral("The statement is empty.")
                                 : QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_finalize(stmt);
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
    std::unique_ptr<RecordSet> rs(new RecordSet(m_db, stmt));
    if (rs->ErrorCode() != 0) {
        setError(rs->ErrorCode(), rs->ErrorMessage());
        return nullptr;
    }
    setError(0, QString());
    return rs;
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
