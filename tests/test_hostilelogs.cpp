// Logs that are not what the program expects, each made by the test: the
// program tells the operator in its own message where it has one, keeps what
// it showed, and neither crashes, hangs nor changes the log.
#include "DefaultVfsOverride.h"
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "ReadOnlyMedia.h"
#include "SqliteShell.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "DemoLog.h"
#include "LabelText.h"
#include "ListBox.h"
#include "ListQueries.h"
#include "PdfText.h"
#include "RecordingPrintTarget.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QRandomGenerator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <functional>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {


const QString kMldxTable = QStringLiteral(
    "CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, rx_frequency REAL, mode TEXT, "
    "rst_sent TEXT)");
const QString kLogbookTable = QStringLiteral(
    "CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, time TEXT, qrg REAL, mode TEXT, "
    "rsttx TEXT)");
const QString kMldxList =
    QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table order by qso_start desc");
const QString kLogbookList =
    QStringLiteral("Select callsign, date, time, qrg, mode, rsttx from logbook order by date desc");

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Starts the main window on the log; false when the start does not connect
// it. With the window up, the log is read anew and the list keeps what it
// showed until the refill succeeds.
bool start(const QString& log)
{
    if (!openWinMain())
        return openMainWindow(log) != nullptr;
    // The window is up: the log is read anew as a Save of the preferences does.
    writePrefsFile(prefsValues(log));
    if (!modGlobals::ReadPrefsFile())
        return false;
    modGlobals::OpenDatabase();
    modGlobals::UpdateListBox(modGlobals::strSQL);
    QCoreApplication::processEvents();
    return true;
}

QStringList cellsOf(int row)
{
    QStringList out;
    for (int c = 0; c < 5; ++c)
        out << list()->Cell(row, c);
    return out;
}

QStringList column(int c)
{
    QStringList out;
    for (int r = 0; r < list()->ListCount(); ++r)
        out << list()->Cell(r, c);
    return out;
}

// The file and every file beside it, so that a test can tell the log was not
// touched: names, sizes and a hash of the contents.
QStringList folderState(const QString& folder)
{
    QStringList out;
    QDir d(folder);
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        QString s = fi.fileName();
        if (fi.isFile())
            s += QStringLiteral(" %1 %2").arg(fi.size()).arg(QString::fromLatin1(
                     QCryptographicHash::hash(bytesOf(fi.filePath()), QCryptographicHash::Sha1).toHex()));
        out << s;
    }
    return out;
}

// Selects one row and composes its label, as a click does.
void compose(int row)
{
    for (int r = 0; r < list()->ListCount(); ++r)
        list()->SetSelected(r, r == row);
    modGlobals::FormatTextSingleQSO(row);
}

// The operator as a user of their own where the test runs as root, whom no
// permission stops: on this thread files are opened with the rights of the
// user nobody, who may read the test's folders and files named here (their
// permissions are given back afterwards) and owns nothing. A test run by
// another user is that user already.
class OperatorUser {
public:
    explicit OperatorUser(const QStringList& readable)
    {
        if (::geteuid() != 0)
            return;
        for (const QString& path : readable) {
            const QFileDevice::Permissions was = QFile::permissions(path);
            m_kept.append({path, was});
            const QFileDevice::Permissions enter =
                QFileInfo(path).isDir() ? QFileDevice::ExeOther : QFileDevice::Permissions();
            QFile::setPermissions(path, was | QFileDevice::ReadOther | enter);
        }
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        if (::setfsuid(uid_t(-1)) != int(kNobody))
            m_why = QStringLiteral("files cannot be opened as another user");
    }
    ~OperatorUser()
    {
        if (::geteuid() != 0)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
        for (const auto& [path, was] : m_kept)
            QFile::setPermissions(path, was);
    }
    OperatorUser(const OperatorUser&) = delete;
    OperatorUser& operator=(const OperatorUser&) = delete;

    bool ok() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }

private:
    static constexpr uid_t kNobody = 65534;
    QList<QPair<QString, QFileDevice::Permissions>> m_kept;
    QString m_why;
};

// Counts the temporary files SQLite opens: they are unlinked at once, so no
// folder listing shows them while they grow.
class TempFileSpy {
public:
    TempFileSpy() { s_temps = 0; }
    int temps() const { return s_temps; }

private:
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int temporary =
            SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;
        if (!name || (flags & temporary))
            ++s_temps;
        return DefaultVfsOverride::real()->xOpen(vfs, name, file, flags, outFlags);
    }
    DefaultVfsOverride m_vfs{"brevito-test-temp-files", [](sqlite3_vfs& v) { v.xOpen = &TempFileSpy::open; }};
    static inline int s_temps = 0;
};

// Smaller bounds on what a statement may cost, so that a statement that would
// run without end is cut within a moment; the real ones are in place again after.
class ScopedLimits {
public:
    explicit ScopedLimits(const SQLiteDatabase::Limits& l) : m_saved(SQLiteDatabase::limits())
    {
        SQLiteDatabase::limits() = l;
    }
    ~ScopedLimits()
    {
        SQLiteDatabase::limits() = m_saved;
        sqlite3_hard_heap_limit64(m_saved.heapBytes);
    }

private:
    SQLiteDatabase::Limits m_saved;
};

bool makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    if (size_t(name.size()) >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd); // the socket file stays
    return ok;
}

// A log copied while the logging program was half-way through a change: the
// copy has the rollback journal that SQLite leaves when a writer stops there.
bool logWithHotJournal(const QString& folder, const QString& log)
{
    const QString live = folder + QStringLiteral("/live.sql");
    if (!execSql(live, {kMldxTable, QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                                                   "LIMIT 2000) INSERT INTO qso_table (call, qso_start) SELECT 'K' || "
                                                   "n, n FROM r")}))
        return false;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(live).constData(), &db);
    // A cache of one page makes the change reach the file before its end.
    const bool changing = sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE qso_table SET call = call || 'x'",
                                       nullptr, nullptr, nullptr) == SQLITE_OK;
    const bool copied = changing && QFile::copy(live, log) &&
                        QFile::copy(live + QStringLiteral("-journal"), log + QStringLiteral("-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile::remove(live);
    return copied;
}

const QString kEndless = QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ");

// A line of /proc/self/status, in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key) && line.size() > qsizetype(qstrlen(key)) && line[qstrlen(key)] == ':')
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Forgets the peak of the resident memory (VmHWM), so that it tells the peak from now on.
bool resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A bound on the resident memory of a case that could take all of it: when
// the process holds more than `ceiling` bytes, it stops with a message naming
// the case before the machine runs out. It looks at the memory now and then
// while the scope lasts; the case's own check is the peak, after it.
class MemoryCeiling {
public:
    MemoryCeiling(std::string what, qint64 ceiling)
        : m_what(std::move(what)), m_ceiling(ceiling), m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              while (!m_done.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_ended; }))
                  if (statusBytes("VmRSS") > m_ceiling) {
                      std::fprintf(stderr, "FAIL: %s took more than %lld bytes\n", m_what.c_str(),
                                   static_cast<long long>(m_ceiling));
                      std::fflush(stderr);
                      std::_Exit(3);
                  }
          })
    {
    }
    ~MemoryCeiling()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::string m_what;
    qint64 m_ceiling;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_ended = false;
    std::thread m_thread; // last: starts once the rest is made
};

// The default file system with every change of the memory map's size failing,
// as a file system may refuse it.
class MapSizeRefused {
private:
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int rc = DefaultVfsOverride::real()->xOpen(vfs, name, file, flags, outFlags);
        if (rc != SQLITE_OK || !file->pMethods || !(flags & SQLITE_OPEN_MAIN_DB))
            return rc;
        static sqlite3_io_methods methods;
        static const sqlite3_io_methods* real = nullptr;
        real = file->pMethods;
        methods = *real;
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return op == SQLITE_FCNTL_MMAP_SIZE ? SQLITE_IOERR : real->xFileControl(f, op, arg);
        };
        file->pMethods = &methods;
        return rc;
    }
    DefaultVfsOverride m_vfs{"brevito-test-map-size-refused", [](sqlite3_vfs& v) { v.xOpen = &MapSizeRefused::open; }};
};

// Waits for a lock without the waiting: connections opened while this lives
// return from SQLite's busy wait at once, as if the whole wait had passed.
class InstantBusyWaits {
private:
    static int sleep(sqlite3_vfs*, int microseconds) { return microseconds; }
    DefaultVfsOverride m_vfs{"brevito-test-instant-waits", [](sqlite3_vfs& v) { v.xSleep = &InstantBusyWaits::sleep; }};
};

// Every statement that connections opened while this lives begin to run, in
// order; `onStatement` runs at that moment, before the statement reads.
class StatementLog {
public:
    StatementLog()
    {
        s_current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementLog::attach));
    }
    ~StatementLog()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementLog::attach));
        s_current = nullptr; // connections still open trace into nothing
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    QStringList statements;
    std::function<void(const QString&)> onStatement;

private:
    static int attach(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementLog::traced, nullptr);
        return SQLITE_OK;
    }
    static int traced(unsigned, void*, void* stmt, void*)
    {
        StatementLog* self = s_current;
        if (!self)
            return 0;
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        self->statements << sql;
        if (self->onStatement)
            self->onStatement(sql);
        return 0;
    }
    static inline StatementLog* s_current = nullptr;
};

// The logging program, as another connection in this process.
class LogWriter {
public:
    explicit LogWriter(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, "unix");
        sqlite3_busy_timeout(m_db, 0);
    }
    ~LogWriter() { sqlite3_close_v2(m_db); }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;
    bool run(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_db = nullptr;
};

bool haveShell()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

// Another program swaps what stands at the log's path, a FIFO and the log
// file, back and forth without end until this is gone: each rename puts one
// in the place of the other at once, so that the path is never missing.
class FifoSwapper {
public:
    FifoSwapper(const QString& path, const QString& file)
        : m_path(QFile::encodeName(path)), m_file(QFile::encodeName(file)), m_thread([this] { swap(); })
    {
    }
    ~FifoSwapper()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoSwapper(const FifoSwapper&) = delete;
    FifoSwapper& operator=(const FifoSwapper&) = delete;
    qint64 swaps() const { return m_swaps; }

private:
    void swap()
    {
        const QByteArray pipe = m_path + ".pipe";
        const QByteArray link = m_path + ".link";
        while (!m_stop) {
            ::unlink(pipe.constData());
            if (::mkfifo(pipe.constData(), 0644) == 0)
                ::rename(pipe.constData(), m_path.constData());
            ::unlink(link.constData());
            if (::link(m_file.constData(), link.constData()) == 0)
                ::rename(link.constData(), m_path.constData());
            ++m_swaps;
        }
    }

    QByteArray m_path;
    QByteArray m_file;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_swaps{0};
    std::thread m_thread; // last: starts once the rest is made
};

} // namespace

class TestHostileLogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_temp; // SQLite's temporary folder in this run
    int m_files = 0;

    // A new empty folder for one log, so that what lies beside it can be compared.
    QString newFolder()
    {
        const QString f = m_dir.filePath(QStringLiteral("case%1").arg(++m_files));
        QDir().mkpath(f);
        return f;
    }

    QString mldxLog(const QStringList& rows, const QStringList& before = {})
    {
        const QString path = newFolder() + QStringLiteral("/log.sql");
        QStringList sql = before;
        sql << kMldxTable;
        for (const QString& r : rows)
            sql << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) VALUES ") + r;
        return execSql(path, sql) ? path : QString();
    }

    QString logbookLog(const QStringList& rows)
    {
        const QString path = newFolder() + QStringLiteral("/log.rsd");
        QStringList sql{kLogbookTable};
        for (const QString& r : rows)
            sql << QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) VALUES ") + r;
        return execSql(path, sql) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // SQLite takes the folder anew for each temporary file it makes.
        sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(m_temp.path()).constData());
    }

    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    // ------------------------------------------------- the log cannot be opened

    void connectFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("message");
        QTest::newRow("random bytes") << "random" << "sql" << "Database Error: 26\n\nfile is not a database";
        QTest::newRow("random bytes, logbook") << "random" << "rsd" << "Database Error: 26\n\nfile is not a database";
        // A log SQLite finds malformed: named, and what the operator can do.
        const QString damaged = QStringLiteral(
            "\n\nThe log $LOG looks damaged, or another program is writing it (a copy or a sync that has not "
            "finished). Wait for it to finish, then try again; if the log stays so, open it once in the program that "
            "writes it.");
        QTest::newRow("cut in half") << "half" << "sql"
                                     << "Database Error: 11\n\ndatabase disk image is malformed" + damaged;
        QTest::newRow("cut in half, logbook") << "half" << "rsd"
                                              << "Database Error: 11\n\ndatabase disk image is malformed" + damaged;
        QTest::newRow("directory") << "directory" << "sql"
                                   << "Database Error: 14\n\nunable to open database file\n\n$LOG is a folder, not a file.";
        QTest::newRow("no file") << "missing" << "sql" << "Database Error: 14\n\nunable to open database file";
        // Only a crafted schema puts a trigger before its table.
        QTest::newRow("trigger first") << "trigger" << "sql"
                                       << "Database Error: 11\n\nmalformed database schema (trg) - no such table: "
                                          "main.qso_table" + damaged;
    }

    void connectFails()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ending);
        QFETCH(QString, message);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.") + ending;
        if (kind == QLatin1String("random")) {
            QRandomGenerator rng(9);
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(rng.bounded(256));
            writeBytes(log, bytes);
        } else if (kind == QLatin1String("half")) {
            DemoLog::Options o;
            o.count = 3000;
            o.layout = ending == QLatin1String("sql") ? DemoLog::Layout::MacLoggerDX : DemoLog::Layout::Logbook;
            QVERIFY(DemoLog::write(log, o));
            const QByteArray whole = bytesOf(log);
            writeBytes(log, whole.left(whole.size() / 2));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(log));
        } else if (kind == QLatin1String("trigger")) {
            QVERIFY(execSql(log, {kMldxTable, QStringLiteral("CREATE TABLE audit (x)"),
                                  QStringLiteral("CREATE TRIGGER trg AFTER INSERT ON qso_table BEGIN INSERT INTO audit "
                                                 "VALUES (new.call); END"),
                                  QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('K1ABC', 5)"),
                                  QStringLiteral("PRAGMA writable_schema = ON"),
                                  QStringLiteral("UPDATE sqlite_master SET rowid = 0 WHERE name = 'trg'")}));
        }
        const QStringList before = folderState(folder);

        QVERIFY(!start(log));
        message.replace(QLatin1String("$LOG"), log);
        QCOMPARE(scripted().log(), (QStringList{QStringLiteral("beep"), QStringLiteral("msg:") + message}));
        // The operator can choose another log.
        ui::winPreferences* prefs = openPrefsWindow();
        QVERIFY(prefs);
        QVERIFY(prefs->isVisible());
        QCOMPARE(prefs->windowModality(), Qt::NonModal);
        QVERIFY(!modGlobals::MLDXdb->isConnected());
        QCOMPARE(folderState(folder), before);
    }

    // ------------------------------------------ paths and logs that never end

    // What stands at the log's path, or beside the log, is no file, or the
    // log cannot be read as it is: the start returns at once with a message
    // that says which file and what it is, and the preferences window is open
    // for another choice. Nothing is left beside the log or in SQLite's
    // temporary folder.
    void hostilePaths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString cannot = QStringLiteral("Database Error: 14\n\nunable to open database file\n\n");
        QTest::newRow("FIFO") << "fifo" << cannot + "$LOG is a named pipe (FIFO), not a file.";
        QTest::newRow("link to a FIFO") << "link to fifo" << cannot + "$LOG is a named pipe (FIFO), not a file.";
        QTest::newRow("/dev/zero") << "/dev/zero" << cannot + "/dev/zero is a character device, not a file.";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << cannot + "$LOG is a character device, not a file.";
        QTest::newRow("socket") << "socket" << cannot + "$LOG is a socket, not a file.";
        QTest::newRow("journal is a FIFO")
            << "journal fifo" << cannot + "$LOG-journal, which SQLite keeps beside the log, is a named pipe (FIFO), not a file.";
        QTest::newRow("WAL file is a folder")
            << "wal folder" << cannot + "$LOG-wal, which SQLite keeps beside the log, is a folder, not a file.";
        QTest::newRow("needs recovery")
            << "hot journal"
            << "Database Error: 776\n\nattempt to write a readonly database\n\nThe log needs recovery: the program "
               "that writes it stopped in the middle of a change, which only a program that writes to the log can "
               "finish. Opening the log once in that program does it; then try again.";
        QTest::newRow("WAL log on read-only media")
            << "read-only wal"
            << cannot + "The log is in WAL mode and needs the file $LOG-wal beside it, which cannot be made: Read-only "
                        "file system. Copy the log to a folder you can write to.";
    }

    void hostilePaths()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString folder = newFolder();
        QString log = folder + QStringLiteral("/log.sql");
        const QByteArray name = QFile::encodeName(log);
        std::unique_ptr<ReadOnlyMedia> media;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        } else if (kind == QLatin1String("link to fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0644), 0);
            QVERIFY(QFile::link(folder + QStringLiteral("/pipe"), log));
        } else if (kind == QLatin1String("/dev/zero")) {
            log = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("link to /dev/zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), log));
        } else if (kind == QLatin1String("socket")) {
            QVERIFY(makeSocket(log));
        } else if (kind == QLatin1String("journal fifo")) {
            QVERIFY(!mldxLog({QStringLiteral("('K1ABC', 5, 7, 'CW', '599')")}).isEmpty());
            log = m_dir.filePath(QStringLiteral("case%1/log.sql").arg(m_files));
            QCOMPARE(::mkfifo(QFile::encodeName(log + QStringLiteral("-journal")).constData(), 0644), 0);
        } else if (kind == QLatin1String("wal folder")) {
            QVERIFY(execSql(log, {kMldxTable, QStringLiteral("PRAGMA journal_mode = WAL")}));
            QVERIFY(QDir().mkpath(log + QStringLiteral("-wal")));
        } else if (kind == QLatin1String("hot journal")) {
            QVERIFY(logWithHotJournal(folder, log));
        } else if (kind == QLatin1String("read-only wal")) {
            media = std::make_unique<ReadOnlyMedia>(folder + QStringLiteral("/media"));
            if (!media->ok())
                QSKIP(qPrintable(QStringLiteral("read-only media are needed: ") + media->why()));
            log = folder + QStringLiteral("/media/log.sql");
            QVERIFY(execSql(log, {kMldxTable, QStringLiteral("INSERT INTO qso_table (call) VALUES ('K1ABC')"),
                                  QStringLiteral("PRAGMA journal_mode = WAL")}));
            QVERIFY(!QFile::exists(log + QStringLiteral("-wal")));
            QVERIFY(media->makeReadOnly());
        }
        message.replace(QLatin1String("$LOG"), log);
        const QString side = QFileInfo(log).path();
        const QStringList before = folderState(side == QLatin1String("/dev") ? folder : side);

        TempFileSpy temps;
        {
            Watchdog guard(("start on " + kind).toStdString());
            QVERIFY(!start(log));
        }
        QCOMPARE(scripted().log(), (QStringList{QStringLiteral("beep"), QStringLiteral("msg:") + message}));
        ui::winPreferences* prefs = openPrefsWindow();
        QVERIFY(prefs && prefs->isVisible());
        QCOMPARE(prefs->windowModality(), Qt::NonModal);
        QVERIFY(!modGlobals::MLDXdb->isConnected());
        QCOMPARE(folderState(side == QLatin1String("/dev") ? folder : side), before);
        QCOMPARE(temps.temps(), 0);
        QCOMPARE(folderState(m_temp.path()), QStringList());

        // The operator chooses a good log, and it lists.
        closeAllWindows();
        scripted().clear();
        QVERIFY(start(mldxLog({QStringLiteral("('K1ABC', 5, 7, 'CW', '599')")})));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{QStringLiteral("K1ABC")});
    }

    // A log in WAL mode on a disk that is full, or in a folder the operator
    // may not write to (a station's shared log, in a folder of another user):
    // SQLite cannot make the -wal and -shm files that even a reader of such a
    // log needs. The start names the file and the cause, and the preferences
    // window opens. What SQLite left beside the log (on the full disk an
    // empty -wal and a -shm of 3 bytes) changes nothing: a start on the
    // still-full disk says the same, and once there is room or the right to
    // write, the log lists, and so does what the logging program adds then.
    void walSideFilesCannotBeMade_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("folder the operator may not write") << "folder";
    }

    void walSideFilesCannotBeMade()
    {
        QFETCH(QString, where);
        const bool fullDisk = where == QLatin1String("full disk");
        const QString folder = newFolder() + QStringLiteral("/station");
        std::unique_ptr<SmallDisk> disk;
        if (fullDisk) {
            disk = std::make_unique<SmallDisk>(folder, 16 * SmallDisk::Block);
            if (!disk->ok())
                QSKIP(qPrintable(QStringLiteral("a small file system of its own is needed, to fill: ") + disk->why()));
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        const QString log = folder + QStringLiteral("/log.sql");
        QVERIFY(execSql(log, {kMldxTable, QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('K1ABC', 5)"),
                              QStringLiteral("PRAGMA journal_mode = WAL")}));
        QVERIFY(!QFile::exists(log + QStringLiteral("-wal")) && !QFile::exists(log + QStringLiteral("-shm")));
        QString message;
        if (fullDisk) {
            // Filled to the last block by another file.
            QFile filler(folder + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(int(SmallDisk::Block), 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            QCOMPARE(disk->freeBytes(), qint64(0));
            message = QStringLiteral("Database Error: 4874\n\ndisk I/O error\n\nThe log is in WAL mode and needs the "
                                     "file $LOG-shm beside it, which cannot be written: %1. Make room on that disk, "
                                     "then try again.")
                          .arg(qt_error_string(ENOSPC));
        } else {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
            message = QStringLiteral("Database Error: 1544\n\nattempt to write a readonly database\n\nThe log is in "
                                     "WAL mode and needs the file $LOG-wal beside it, which cannot be made: %1. Copy "
                                     "the log to a folder you can write to.")
                          .arg(qt_error_string(EACCES));
        }
        message.replace(QLatin1String("$LOG"), log);
        const QStringList before = folderState(folder);

        // The start, as the operator: in a folder of another user, with
        // the operator's own rights.
        const auto startAsOperator = [&]() -> std::optional<bool> {
            writePrefsFile(prefsValues(log));
            std::optional<OperatorUser> user;
            if (!fullDisk) {
                user.emplace(QStringList{m_dir.path(), QFileInfo(folder).path(), testHome(), preferencesFolder(),
                                         prefsFilePath()});
                if (!user->ok())
                    return std::nullopt;
            }
            ui::winMain* w = winMain();
            QCoreApplication::processEvents();
            return !w->isClosed();
        };
        for (int attempt = 1; attempt <= 2; ++attempt) {
            scripted().clear();
            const std::optional<bool> started = startAsOperator();
            if (!started)
                QSKIP("files cannot be opened as another user");
            QVERIFY(!*started);
            QCOMPARE(scripted().log(), (QStringList{QStringLiteral("beep"), QStringLiteral("msg:") + message}));
            ui::winPreferences* prefs = openPrefsWindow();
            QVERIFY(prefs && prefs->isVisible());
            QVERIFY(!modGlobals::MLDXdb->isConnected());
            closeAllWindows();
        }
        if (fullDisk) {
            // SQLite's, left by the connection that could not grow its -shm.
            QCOMPARE(QFileInfo(log + QStringLiteral("-wal")).size(), qint64(0));
            QCOMPARE(QFileInfo(log + QStringLiteral("-shm")).size(), qint64(3));
            QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
        } else {
            QCOMPARE(folderState(folder), before);
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                      QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                      QFileDevice::ExeOther));
        }

        scripted().clear();
        QCOMPARE(startAsOperator(), std::optional<bool>(true));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{QStringLiteral("K1ABC")});
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            return;
        SqliteShell logger(log);
        QVERIFY(logger.run(QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('W2XY', 9);")));
        winMain()->txtCall()->setText(QStringLiteral("w"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{QStringLiteral("W2XY")});
    }

    // The log was opened in rollback mode; the logging program turns it to
    // WAL mode and closes, and the disk fills. The next keystroke opens the
    // log afresh, which needs its -shm: it names the file and the cause and
    // keeps the list. Once there is room, the next keystroke lists.
    void walSideFileCannotBeWrittenAtAKeystroke()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        const QString folder = newFolder() + QStringLiteral("/disk");
        SmallDisk disk(folder, 16 * SmallDisk::Block);
        if (!disk.ok())
            QSKIP(qPrintable(QStringLiteral("a small file system of its own is needed, to fill: ") + disk.why()));
        const QString log = folder + QStringLiteral("/log.sql");
        QVERIFY(execSql(log, {kMldxTable, QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('K1ABC', 5)"),
                              QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('W2XY', 9)")}));
        QVERIFY(start(log));
        QCOMPARE(column(0), (QStringList{QStringLiteral("W2XY"), QStringLiteral("K1ABC")}));
        {
            SqliteShell logger(log);
            QVERIFY(logger.run(QStringLiteral("PRAGMA journal_mode = WAL;")));
            logger.close();
        }
        QVERIFY(!QFile::exists(log + QStringLiteral("-shm")));
        QFile filler(folder + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(int(SmallDisk::Block), 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QCOMPARE(disk.freeBytes(), qint64(0));

        QLineEdit* field = winMain()->txtCall();
        scripted().clear();
        field->setText(QStringLiteral("k"));
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") +
                             ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table")) +
                             QStringLiteral("\n\nThe log is in WAL mode and needs the file %1-shm beside it, which "
                                            "cannot be written: %2. Make room on that disk, then try again.")
                                 .arg(modGlobals::MLDXdb->connectedFilePath(), qt_error_string(ENOSPC))});
        QCOMPARE(column(0), (QStringList{QStringLiteral("W2XY"), QStringLiteral("K1ABC")}));

        QVERIFY(QFile::remove(filler.fileName()));
        scripted().clear();
        field->setText(QStringLiteral("k1"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{QStringLiteral("K1ABC")});
    }

    // ------------------------------------------- the log changes while it is open

    // What stands beside the log turns into something that is no file after
    // the log was opened. SQLite opens it at the next keystroke, where a FIFO
    // blocked for ever: the keystroke says which file it is and what, the
    // list keeps its rows, and once the file is gone the next keystroke
    // lists. For the WAL files the logging program has turned the log to WAL
    // meanwhile, so that SQLite opens them anew.
    void sideFileChangesWhileOpen_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("journal: FIFO") << "-journal" << "fifo" << "a named pipe (FIFO)";
        QTest::newRow("journal: socket") << "-journal" << "socket" << "a socket";
        QTest::newRow("journal: folder") << "-journal" << "folder" << "a folder";
        QTest::newRow("journal: link") << "-journal" << "link" << "a link";
        QTest::newRow("WAL: FIFO") << "-wal" << "fifo" << "a named pipe (FIFO)";
        QTest::newRow("WAL: folder") << "-wal" << "folder" << "a folder";
        QTest::newRow("shared memory: FIFO") << "-shm" << "fifo" << "a named pipe (FIFO)";
        QTest::newRow("shared memory: link") << "-shm" << "link" << "a link";
    }

    void sideFileChangesWhileOpen()
    {
        QFETCH(QString, side);
        QFETCH(QString, kind);
        QFETCH(QString, words);
        const QString log = mldxLog({QStringLiteral("('K1AB', 30, 7, 'CW', '599')"),
                                     QStringLiteral("('W2XY', 20, 7, 'CW', '599')"),
                                     QStringLiteral("('K3CD', 10, 7, 'CW', '599')")});
        const QStringList calls{"K1AB", "W2XY", "K3CD"};
        QVERIFY(start(log));
        QCOMPARE(column(0), calls);
        list()->SetSelected(1, true);
        if (side != QLatin1String("-journal")) {
            LogWriter w(log);
            QVERIFY(w.run("PRAGMA journal_mode = WAL"));
        }
        const QString path = QFileInfo(log).canonicalFilePath() + side;
        QVERIFY(!QFileInfo::exists(path));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (kind == QLatin1String("socket")) {
            QVERIFY(makeSocket(path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            const QString elsewhere = QFileInfo(log).path() + QStringLiteral("/elsewhere");
            writeBytes(elsewhere, QByteArray(4096, 'x'));
            QVERIFY(QFile::link(elsewhere, path));
        }

        QLineEdit* field = winMain()->txtCall();
        scripted().clear();
        {
            Watchdog guard(("keystroke with " + side + " " + kind).toStdString());
            QTest::keyClick(field, Qt::Key_K);
        }
        const QString search = ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table"));
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + search +
                                               QStringLiteral("\n\n") + path +
                                               QStringLiteral(", which SQLite keeps beside the log, is ") + words +
                                               QStringLiteral(", not a file.")});
        QCOMPARE(column(0), calls);
        QVERIFY(list()->Selected(1));

        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().rmdir(path));
        else
            QVERIFY(QFile::remove(path));
        scripted().clear();
        QTest::keyClick(field, Qt::Key_1);
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{"K1AB"});
    }

    // Another program swaps the log for a FIFO and back, again and again,
    // while the program connects to it: a FIFO taken in at the moment SQLite
    // opened the log blocked the connect for ever. Each connect returns,
    // connected to the log or refusing the FIFO with the message that names it.
    void logSwappedForFifoWhileConnecting()
    {
        const QString folder = newFolder();
        const QString file = folder + QStringLiteral("/file.sql");
        const QString log = folder + QStringLiteral("/log.sql");
        QVERIFY(execSql(file,
                        {kMldxTable, QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('K1ABC', 5)")}));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(log).constData()), 0);
        const QString refused = QStringLiteral("unable to open database file\n\n") + log +
                                QStringLiteral(" is a named pipe (FIFO), not a file.");
        SQLiteDatabase db;
        db.setDatabaseFile(log);
        FifoSwapper swapper(log, file);
        Watchdog guard("connects while the log is swapped for a FIFO", 60);
        while (swapper.swaps() == 0)
            std::this_thread::yield();
        // Until both outcomes have been met, so that the FIFO was really met.
        int connected = 0;
        int refusals = 0;
        for (int i = 0; i < 200000 && (i < 3000 || connected == 0 || refusals == 0); ++i) {
            if (db.Connect()) {
                const std::unique_ptr<RecordSet> rs = db.SQLSelect(QStringLiteral("SELECT call FROM qso_table"));
                QVERIFY2(rs, qPrintable(db.ErrorMessage()));
                QCOMPARE(rs->IdxField(1), QStringLiteral("K1ABC"));
                ++connected;
            } else {
                QCOMPARE(db.ErrorCode(), SQLITE_CANTOPEN);
                QCOMPARE(db.ErrorMessage(), refused);
                ++refusals;
            }
            db.Close();
        }
        QVERIFY(connected > 0);
        QVERIFY(refusals > 0);
    }

    // The logging program is killed in the middle of a change while the
    // program has the log open. It leaves a journal that only a program that
    // writes to the log can play back: each keystroke says so, as the start
    // does, and once the logging program has recovered the log the next
    // keystroke lists. A change that shrinks the log (a VACUUM) leaves it
    // shorter than it was read: that too needs recovery, and is no cut.
    void writerKilledWhileOpen_data()
    {
        QTest::addColumn<bool>("shrunk");
        QTest::newRow("in a change") << false;
        QTest::newRow("in a change that shrank the log") << true;
    }

    void writerKilledWhileOpen()
    {
        QFETCH(bool, shrunk);
        if (!haveShell())
            QSKIP("the sqlite3 shell is needed");
        const QString log = newFolder() + QStringLiteral("/log.sql");
        QVERIFY(execSql(log, {kMldxTable, QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                                                         "LIMIT 2000) INSERT INTO qso_table (call, qso_start, "
                                                         "rx_frequency, mode, rst_sent) SELECT 'K' || n, n, 7, 'CW', "
                                                         "'599' FROM r")}));
        QVERIFY(start(log));
        QCOMPARE(list()->ListCount(), 2000);
        list()->SetSelected(5, true);
        const QStringList calls = column(0);
        const qint64 listedSize = QFileInfo(log).size();

        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), log});
        QVERIFY(shell.waitForStarted());
        // A cache of one page makes the change reach the log before its end.
        shell.write("PRAGMA cache_size = 1;\nBEGIN;\nUPDATE qso_table SET call = call || 'x';\n.print changing\n");
        QByteArray out;
        while (!out.contains("changing\n") && shell.waitForReadyRead(10000))
            out += shell.readAllStandardOutput();
        QVERIFY2(out.contains("changing\n"), shell.readAllStandardError().constData());
        shell.kill();
        QVERIFY(shell.waitForFinished(10000));
        QVERIFY(QFileInfo(log + QStringLiteral("-journal")).size() > 0);
        if (shrunk)
            QVERIFY(QFile::resize(log, listedSize - 4096));

        QLineEdit* field = winMain()->txtCall();
        scripted().clear();
        {
            Watchdog guard("keystrokes after the writer was killed");
            QTest::keyClick(field, Qt::Key_K);
            QTest::keyClick(field, Qt::Key_1);
        }
        const QString failed =
            QStringLiteral("msg:Error in SQL String in UpdateListBox: ") +
            ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table")) +
            QStringLiteral("\n\nThe log needs recovery: the program that writes it stopped in the middle of a change, "
                           "which only a program that writes to the log can finish. Opening the log once in that "
                           "program does it; then try again.");
        QCOMPARE(scripted().log(), (QStringList{failed, failed}));
        QCOMPARE(column(0), calls);
        QVERIFY(list()->Selected(5));
        if (shrunk)
            return; // a page of the log is gone for this test: no recovery brings it back

        // The logging program opens the log again, which plays the change back.
        {
            LogWriter w(log);
            QVERIFY(w.run("SELECT count(*) FROM qso_table"));
        }
        QVERIFY(!QFileInfo::exists(log + QStringLiteral("-journal")));
        scripted().clear();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), calls);
    }

    // The logging program takes the lock just as the program looks up the QSO
    // table, and holds it for longer than the program waits. The lookup is
    // tried again at the next keystroke, which waits no more while the lock
    // stays; once it is gone the keystroke lists. No statement ever names a
    // table the lookup did not find: none, or the one of the log before.
    void lockedAtTheTableLookup_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("at the start") << false;
        QTest::newRow("at a Save of another log") << true;
    }

    void lockedAtTheTableLookup()
    {
        QFETCH(bool, save);
        const QString first = mldxLog({QStringLiteral("('A1AA', 40, 7, 'CW', '599')")});
        const QString log = newFolder() + QStringLiteral("/log.sql");
        QVERIFY(execSql(log, {QStringLiteral("CREATE TABLE contacts (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, "
                                             "rx_frequency REAL, mode TEXT, rst_sent TEXT)"),
                              QStringLiteral("INSERT INTO contacts (call, qso_start) VALUES ('K1AB', 30), ('W2XY', 20), "
                                             "('K3CD', 10)")}));
        const QString inUse =
            QStringLiteral("The log is in use by another program, which holds it locked. Try again in a moment.");
        const QString lookupFailed =
            QStringLiteral("msg:Error in SQL String in winMain-Open: SELECT name FROM sqlite_master\n\n") + inUse;

        InstantBusyWaits busy;
        StatementLog statements;
        LogWriter writer(log);
        bool armed = false;
        bool locked = false;
        // At the first statement that takes a read lock on the log once armed:
        // the lookup's, taken before the lookup's own first step.
        statements.onStatement = [&](const QString& sql) {
            if (armed && !locked && sql == QLatin1String("PRAGMA schema_version"))
                locked = writer.run("BEGIN EXCLUSIVE");
        };
        QStringList shown;
        QStringList before;
        if (!save) {
            armed = true;
            Watchdog guard("start on a log locked at the lookup");
            QVERIFY(start(log));
            shown << lookupFailed;
        } else {
            QVERIFY(start(first));
            before << QStringLiteral("A1AA");
            App()->_EditPreferences_Action();
            ui::winPreferences* p = openPrefsWindow();
            QVERIFY(p);
            fillPrefsWindow(p, prefsValues(log));
            scripted().clear();
            statements.statements.clear();
            armed = true;
            Watchdog guard("Save of a log locked at the lookup");
            p->butSave()->click();
            shown << lookupFailed
                  << QStringLiteral("msg:Error in SQL String in winPreferences butSave-Action: SELECT name FROM "
                                    "sqlite_master");
        }
        QVERIFY(locked);
        QCOMPARE(scripted().log(), shown);
        QCOMPARE(column(0), before);

        QLineEdit* field = winMain()->txtCall();
        scripted().clear();
        {
            Watchdog guard("keystroke while the log stays locked");
            QTest::keyClick(field, Qt::Key_K);
        }
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), before);

        QVERIFY(writer.run("ROLLBACK"));
        QTest::keyClick(field, Qt::Key_1);
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{"K1AB"});
        QCOMPARE(modGlobals::strSQL,
                 ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("contacts")));
        QVERIFY(!statements.statements.isEmpty());
        for (const QString& sql : std::as_const(statements.statements)) {
            QVERIFY2(!sql.contains(QLatin1String("from  ")), qPrintable(sql));
            QVERIFY2(!sql.contains(QLatin1String("from qso_table")), qPrintable(sql));
        }
    }

    // A log whose first schema entry is a view that never ends, or whose rows
    // would take all memory: each statement on it is cut at its bound and
    // reported with its cause, writes no temporary file, and the program goes
    // on. The bounds are made small here so that the cut comes soon; a real
    // log stays far within the real ones (millionQsosWithinTheBounds).
    void statementsThatNeverEnd_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("cause");
        const QString work = QStringLiteral("Reading the log was stopped: the statement took far more work than "
                                            "listing any log needs.");
        QTest::newRow("endless, sorted: work")
            << "CREATE VIEW endless AS " + kEndless +
                   "SELECT 'K' || n AS call, n AS qso_start, 14.074 AS rx_frequency, 'CW' AS mode, '599' AS "
                   "rst_sent FROM r"
            << "steps" << work;
        QTest::newRow("endless, sorted: memory")
            << "CREATE VIEW endless AS " + kEndless +
                   "SELECT 'K' || n AS call, n AS qso_start, 14.074 AS rx_frequency, 'CW' AS mode, '599' AS "
                   "rst_sent FROM r"
            << "heap"
            << "Reading the log was stopped: the statement needed far more memory than listing any log needs.";
        QTest::newRow("endless, no row ever")
            << "CREATE VIEW endless AS " + kEndless +
                   "SELECT 'K' || n AS call, n AS qso_start, 14.074 AS rx_frequency, 'CW' AS mode, '599' AS "
                   "rst_sent FROM r WHERE n < 0"
            << "steps" << work;
        // Rows of 10 kB each, in the order of an index, so that nothing is
        // sorted and they come as fast as they are read.
        QTest::newRow("rows without end, not sorted: text")
            << "CREATE VIEW endless AS SELECT printf('%.*c', 10000, 'K') AS call, q.qso_start AS qso_start, 14.074 "
               "AS rx_frequency, 'CW' AS mode, '599' AS rst_sent FROM qso_table AS q CROSS JOIN t AS a CROSS JOIN t "
               "AS b CROSS JOIN t AS c"
            << "text" << "Reading the log was stopped: the statement gave far more text than any log holds.";
    }

    void statementsThatNeverEnd()
    {
        QFETCH(QString, view);
        QFETCH(QString, bound);
        QFETCH(QString, cause);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        QVERIFY(execSql(log, {view, kMldxTable, QStringLiteral("CREATE INDEX by_start ON qso_table (qso_start)"),
                              QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('K1ABC', 5)"),
                              QStringLiteral("CREATE TABLE t (x)"),
                              QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT "
                                             "1000) INSERT INTO t SELECT n FROM r")}));
        const QStringList before = folderState(folder);
        SQLiteDatabase::Limits small;
        small.steps = bound == QLatin1String("steps") ? 2'000'000 : qint64(1) << 40;
        small.heapBytes = bound == QLatin1String("heap") ? qint64(16) << 20 : qint64(1) << 40;
        small.textBytes = bound == QLatin1String("text") ? qint64(8) << 20 : qint64(1) << 40;
        const ScopedLimits limits(small);
        const QString fill = QStringLiteral("msg:Error in SQL String in UpdateListBox: Select call,  qso_start, "
                                            "rx_frequency, mode, rst_sent from endless order by qso_start desc\n\n") +
                             cause;
        TempFileSpy temps;
        {
            Watchdog guard(("start on a view without end, " + bound).toStdString());
            QVERIFY(start(log));
        }
        // The start fills the list twice.
        QCOMPARE(scripted().log(), (QStringList{fill, fill}));
        QCOMPARE(list()->ListCount(), 0);

        // The program stays usable: a search is cut the same way, and another log lists.
        scripted().clear();
        {
            Watchdog guard("search on a view without end");
            winMain()->txtCall()->setText(QStringLiteral("k"));
        }
        QCOMPARE(scripted().messages().size(), 1);
        QVERIFY(scripted().messages()[0].endsWith(QStringLiteral(" where upper(call) like ? order by qso_start "
                                                                 "desc\n\n") +
                                                  cause));
        QCOMPARE(temps.temps(), 0);
        QCOMPARE(folderState(m_temp.path()), QStringList());
        QCOMPARE(folderState(folder), before);
        scripted().clear();
        QVERIFY(start(mldxLog({QStringLiteral("('K1ABC', 5, 7, 'CW', '599')")})));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{QStringLiteral("K1ABC")});
    }

    // A log of a few KiB whose first schema entry is a view without end,
    // made 100 GiB long with truncate, or with a 100 GiB -wal beside it
    // (both sparse: they still hold a few KiB), or given 128 MiB of blocks
    // past its last page, as fallocate leaves them (a preallocated tail,
    // which SQLite never reads: its header counts the pages). The bounds
    // count what the files hold of the log, not their length: the start is
    // cut at the floor's bound, as the same log of its true size is, with
    // the bound's message, and in bounded memory.
    void sparseLogs_data()
    {
        QTest::addColumn<QString>("sparse");
        QTest::newRow("sparse log") << "log";
        QTest::newRow("sparse -wal") << "wal";
        QTest::newRow("preallocated tail") << "tail";
    }

    void sparseLogs()
    {
        QFETCH(QString, sparse);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString endless = QStringLiteral("CREATE VIEW endless AS ") + kEndless +
                                QStringLiteral("SELECT 'K' || n AS call, n AS qso_start, 14.074 AS rx_frequency, 'CW' "
                                               "AS mode, '599' AS rst_sent FROM r");
        // The logging program, which keeps the WAL: its frames are the log's schema.
        sqlite3* writer = nullptr;
        if (sparse != QLatin1String("wal")) {
            QVERIFY(execSql(log, {endless, kMldxTable}));
        } else {
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
            QCOMPARE(sqlite3_open(QFile::encodeName(log).constData(), &writer), SQLITE_OK);
            const QByteArray schema = (QStringLiteral("PRAGMA wal_autocheckpoint = 0; ") + endless +
                                       QStringLiteral("; ") + kMldxTable)
                                          .toUtf8();
            QCOMPARE(sqlite3_exec(writer, schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closeWriter(writer, &sqlite3_close_v2);
        const QString target = sparse == QLatin1String("wal") ? log + QStringLiteral("-wal") : log;
        struct stat st {};
        if (sparse == QLatin1String("tail")) {
            QCOMPARE(QProcess::execute(QStringLiteral("fallocate"), {QStringLiteral("-l"), QStringLiteral("128M"), target}),
                     0);
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            QVERIFY2(qint64(st.st_blocks) * 512 >= qint64(128) << 20, "the file system allocated no blocks");
        } else {
            QCOMPARE(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("100G"), target}),
                     0);
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            QCOMPARE(qint64(st.st_size), qint64(100) << 30);
            QVERIFY2(qint64(st.st_blocks) * 512 < (qint64(1) << 20), "the file system holds the sparse file whole");
        }

        const qint64 before = statusBytes("VmRSS");
        QVERIFY(before > 0);
        QVERIFY(resetPeakMemory());
        const QString fill = QStringLiteral("msg:Error in SQL String in UpdateListBox: Select call,  qso_start, "
                                            "rx_frequency, mode, rst_sent from endless order by qso_start desc\n\n"
                                            "Reading the log was stopped: the statement took far more work than "
                                            "listing any log needs.");
        {
            MemoryCeiling ceiling("the start on a sparse log", before + (qint64(3) << 30));
            Watchdog guard("the start on a sparse log", 120);
            QVERIFY(start(log));
        }
        QCOMPARE(scripted().log(), (QStringList{fill, fill}));
        QCOMPARE(list()->ListCount(), 0);
        // What the log holds, a few KiB: the bounds are the floor's.
        QVERIFY2(modGlobals::MLDXdb->logBytes() < (qint64(1) << 20),
                 qPrintable(QString::number(modGlobals::MLDXdb->logBytes())));
        QCOMPARE(modGlobals::MLDXdb->statementBounds().heapBytes, SQLiteDatabase::limits().heapBytes);
        // SQLite's heap bound, its page cache and what the sanitizers keep
        // beside them, far from the 200 MB a second without end.
        const qint64 peak = statusBytes("VmHWM");
        QVERIFY2(peak - before < (qint64(3) << 29), qPrintable(QString::number(peak - before)));
    }

    // A file system that refuses the setting of the memory map: the log is
    // not opened with settings other than the program's; the open fails with
    // SQLite's code and message, and the operator can choose another log.
    void mapSettingRefused()
    {
        const QString log = mldxLog({QStringLiteral("('K1ABC', 5, 7, 'CW', '599')")});
        {
            MapSizeRefused refused;
            QVERIFY(!start(log));
            QCOMPARE(scripted().log(),
                     (QStringList{QStringLiteral("beep"), QStringLiteral("msg:Database Error: 10\n\ndisk I/O error")}));
            QVERIFY(!modGlobals::MLDXdb->isConnected());
        }
        closeAllWindows();
        scripted().clear();
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{QStringLiteral("K1ABC")});
    }

    // A log of a million QSOs without an index, searched with a pattern that
    // every call matches (the costliest statement of the program): every row
    // is read, and each bound is at least four times what that takes.
    void millionQsosWithinTheBounds()
    {
        const QString log = newFolder() + QStringLiteral("/million.sql");
        QVERIFY(execSql(log, {kMldxTable, QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                                         "FROM r LIMIT 1000000) INSERT INTO qso_table (call, "
                                                         "qso_start, rx_frequency, mode, rst_sent) SELECT printf('K%dAB', "
                                                         "n % 10000), 1600000000 + (n * 7919) % 100000000, 14.074, "
                                                         "'FT8', '-05' FROM r")}));
        SQLiteDatabase db;
        db.setDatabaseFile(log);
        QVERIFY(db.Connect());
        sqlite3_memory_highwater(1);
        auto rs = db.SQLSelect(ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table")),
                               {ListQueries::searchPattern(QString())});
        QVERIFY2(rs, qPrintable(db.ErrorMessage()));
        qint64 rows = 0;
        qint64 text = 0;
        for (; !rs->atEnd(); rs->MoveNext(), ++rows)
            for (int c = 1; c <= rs->FieldCount(); ++c) {
                int length = 0;
                rs->fieldUtf8(c, &length);
                text += length;
            }
        QCOMPARE(rs->ErrorCode(), 0);
        QCOMPARE(rows, qint64(1000000));
        const SQLiteDatabase::Limits& l = SQLiteDatabase::limits();
        QVERIFY2(db.statementSteps() * 4 < l.steps, qPrintable(QString::number(db.statementSteps())));
        QVERIFY2(sqlite3_memory_highwater(0) * 4 < l.heapBytes, qPrintable(QString::number(sqlite3_memory_highwater(0))));
        QVERIFY2(text * 4 < l.textBytes, qPrintable(QString::number(text)));
    }

    // A search text that LIKE cannot take as it stands: a NUL ends its pattern,
    // and a pattern has at most 50,000 bytes. It is not searched for part of
    // itself; the operator is told, and the field goes back to the text that
    // the list was searched with, so that the two agree.
    void unsearchableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused");
        const QString longCall(16666, QChar(0x65E5)); // 49,998 bytes: with the two "%", the longest pattern
        QTest::newRow("NUL in the middle") << QStringLiteral("K1") + QChar(0) + QStringLiteral("AB")
                                           << "it holds a NUL character.";
        QTest::newRow("NUL alone") << QString(QChar(0)) << "it holds a NUL character.";
        QTest::newRow("one byte too long") << longCall + QLatin1Char('A')
                                           << "it is 49999 bytes long, and at most 49998 can be searched.";
        QTest::newRow("far too long") << QString(20000, QChar(0x65E5))
                                      << "it is 60000 bytes long, and at most 49998 can be searched.";
        QTest::newRow("the longest that can be searched") << longCall << "";
    }

    void unsearchableText()
    {
        QFETCH(QString, text);
        QFETCH(QString, refused);
        const QString longCall(16666, QChar(0x65E5));
        QVERIFY(start(mldxLog({QStringLiteral("('K1AB', 30, 7, 'CW', '599')"), QStringLiteral("('K1ZZ', 20, 7, 'CW', '599')"),
                               QStringLiteral("('W2XY', 10, 7, 'CW', '599')"),
                               QStringLiteral("('%1', 5, 7, 'CW', '599')").arg(longCall)})));
        QLineEdit* field = winMain()->txtCall();
        field->setText(QStringLiteral("k1"));
        QCOMPARE(column(0), (QStringList{"K1AB", "K1ZZ"}));
        list()->SetSelected(1, true);
        scripted().clear();

        {
            Watchdog guard("search");
            field->setText(text);
        }
        if (refused.isEmpty()) {
            QCOMPARE(scripted().log(), QStringList());
            QCOMPARE(field->text(), text);
            QCOMPARE(column(0), QStringList{longCall});
            return;
        }
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:This search text cannot be searched: ") + refused +
                                               QStringLiteral("\n\nThe search field goes back to the text the list "
                                                              "was searched with.")});
        QCOMPARE(field->text(), QStringLiteral("k1"));
        QCOMPARE(column(0), (QStringList{"K1AB", "K1ZZ"}));
        QVERIFY(list()->Selected(1));
        // The next keystroke searches from there.
        scripted().clear();
        QTest::keyClick(field, Qt::Key_Z);
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), QStringList{"K1ZZ"});
    }

    // A file of no bytes is an SQLite database without any table.
    void zeroByteFile_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("MacLoggerDX") << "sql"
                                     << QStringList{"msg:Error in SQL String in winMain-Open: SELECT name FROM "
                                                    "sqlite_master"};
        QTest::newRow("logbook") << "rsd"
                                 // the start fills the list twice, and each fill reports
                                 << QStringList{"msg:Error in SQL String in UpdateListBox: " + kLogbookList,
                                                "msg:Error in SQL String in UpdateListBox: " + kLogbookList};
    }

    void zeroByteFile()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, messages);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/empty.") + ending;
        writeBytes(log, QByteArray());
        const QStringList before = folderState(folder);
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), messages);
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(folderState(folder), before);
    }

    // ------------------------------------------------------ cells of a megabyte

    void megabyteCells()
    {
        const qsizetype mb = 1024 * 1024;
        auto big = [mb](const QString& unit) {
            QString s;
            s.reserve(mb);
            while (s.size() < mb)
                s += unit;
            s.truncate(mb);
            return s;
        };
        // No blank in the call and the RST: words a megabyte long.
        const QString call = big(QStringLiteral("K1ABC"));
        const QString mode = big(QStringLiteral("SSB "));
        const QString rst = big(QStringLiteral("59"));
        const QString log = mldxLog({QStringLiteral("('K1ZZ', 1600000000, 14.074, 'CW', '599')"),
                                     QStringLiteral("('%1', 1600003600, 7.0745, '%2', '%3')").arg(call, mode, rst)});
        QVERIFY(!log.isEmpty());
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 2);
        QCOMPARE(cellsOf(0), (QStringList{call, "2020-09-13 13:26:40", "7.07450", mode, rst}));
        QCOMPARE(cellsOf(1), (QStringList{"K1ZZ", "2020-09-13 12:26:40", "14.07400", "CW", "599"}));
        QCOMPARE(list()->rowHeight(0), list()->rowHeight(1));
        QCOMPARE(list()->ColumnWidths(), QStringLiteral("100, 175, 80, 50, 50"));
        // The list shows the start of such a cell; measuring all of it on
        // every paint took a second.
        const QString shown = list()->model()->index(0, 0).data(Qt::DisplayRole).toString();
        QVERIFY(shown.size() < 5000);
        QVERIFY(call.startsWith(shown.chopped(1)));
        QCOMPARE(list()->model()->index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("K1ZZ"));
        const QImage shot = list()->viewport()->grab().toImage();
        QVERIFY(!shot.isNull());

        compose(0);
        // The label takes the start of each cell, more than the print block shows.
        const qsizetype k = LabelText::kMaxFieldLength;
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With ") + call.left(k) +
                                                    u'\n'));
        QVERIFY(modGlobals::strLabelText.contains(u' ' + rst.left(k) + QStringLiteral("    ") + mode.left(k) + u'\n'));
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), modGlobals::strLabelText);
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), modGlobals::strLabelText);
        // Lines break at blanks only: breaking a megabyte word anywhere took minutes.
        QCOMPARE(winMain()->textAreaVisible()->document()->defaultTextOption().wrapMode(), QTextOption::WordWrap);
        QCOMPARE(winHidden()->textAreaLabel()->document()->defaultTextOption().wrapMode(), QTextOption::WordWrap);

        {
            PrintRecorder recorder;
            scripted().printAnswers.push_back([](QPrinter&) { return true; });
            modGlobals::PrintInfo();
            QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
            QCOMPARE(recorder.jobs.size(), 1);
            QCOMPARE(recorder.jobs[0].blocks.size(), 1);
            const RecordedBlock& b = recorder.jobs[0].blocks[0];
            QCOMPARE(b.text, modGlobals::strLabelText);
            QCOMPARE(QRectF(b.x, b.y, b.width, b.height), QRectF(5, 20, 540, 648));
            // The call in red, bold, at the emphasis size, all the label takes of it.
            const RecordedRun* red = b.runAt(31);
            QVERIFY(red);
            QCOMPARE(red->start, 29);
            QCOMPARE(red->length, int(k) + 1);
            QVERIFY(red->bold);
            QCOMPARE(red->pointSize, 10.0);
            QCOMPARE(red->colour, QColor(255, 0, 0));
        }

        // On paper the words of a megabyte are cut at the block's edges.
        if (!havePoppler())
            QSKIP("pdftotext (poppler-utils) is needed for the printed page");
        const QString pdf = m_dir.filePath(QStringLiteral("megabyte.pdf"));
        scripted().printAnswers.push_back([pdf](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        });
        modGlobals::PrintInfo();
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        QVERIFY(text.find(QStringLiteral("Q1ABC")));
        const QRectF block = onDefaultPage(QRectF(5, 20, 540, 648));
        for (const PdfWord& w : text.words)
            QVERIFY2(block.adjusted(-1, -1, 1, 1).contains(w.box), qPrintable(w.text.left(40)));
    }

    // A log whose pages in the middle are damaged: the rows before the damage
    // read, then the read fails. The list keeps what it showed before.
    void damagedInTheMiddle()
    {
        const QString folder = newFolder();
        const QString good = folder + QStringLiteral("/good.sql");
        const QString bad = folder + QStringLiteral("/bad.sql");
        DemoLog::Options o;
        o.count = 3000;
        QVERIFY(DemoLog::write(good, o));
        QByteArray bytes = bytesOf(good);
        const qsizetype page = 4096;
        QVERIFY(bytes.size() > 20 * page);
        bytes.replace(bytes.size() / 2 / page * page, page, QByteArray(page, '\xff'));
        writeBytes(bad, bytes);

        QVERIFY(start(good));
        QCOMPARE(list()->ListCount(), 3000);
        list()->SetSelected(7, true);
        modGlobals::FormatTextSingleQSO(7);
        const QString label = winMain()->textAreaVisible()->toPlainText();
        QVERIFY(label.contains(list()->Cell(7, 0)));
        const QStringList calls = column(0);
        scripted().clear();

        // The operator picks the damaged log; its schema reads, its rows do not.
        const QStringList before = folderState(folder);
        QVERIFY(start(bad));
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kMldxList +
                             QStringLiteral("\n\nThe log %1 looks damaged, or another program is writing it (a copy "
                                            "or a sync that has not finished). Wait for it to finish, then try again; "
                                            "if the log stays so, open it once in the program that writes it.")
                                 .arg(bad)});
        QCOMPARE(column(0), calls);
        QVERIFY(list()->Selected(7));
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), label);
        QCOMPARE(folderState(folder), before);
    }

    // ------------------------------------------------------------ odd values

    void nullInEveryColumn_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("MacLoggerDX") << "sql" << QStringList{"", "1970-01-01 00:00:00", ".00000", "", ""};
        QTest::newRow("logbook") << "rsd" << QStringList{"", "  :", ".00000", "", ""};
    }

    void nullInEveryColumn()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, cells);
        const bool mldx = ending == QLatin1String("sql");
        const QString log = mldx ? mldxLog({QStringLiteral("(NULL, NULL, NULL, NULL, NULL)")})
                                 : logbookLog({QStringLiteral("(NULL, NULL, NULL, NULL, NULL, NULL)")});
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 1);
        QCOMPARE(cellsOf(0), cells);

        compose(0);
        const QString& t = modGlobals::strLabelText;
        QVERIFY2(t.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With \n \n")), qPrintable(t));
        QVERIFY(t.endsWith(QStringLiteral("USA\n\n")));
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), t);

        modGlobals::FormatTextMultiQSO(); // the one row is still selected
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With \nPSE QSL!")));
        QCOMPARE(scripted().log(), QStringList());

        // The search pattern matches no NULL call, and nothing fails.
        modGlobals::strSQLPattern = QStringLiteral("%%");
        modGlobals::UpdateListBox(
            mldx ? QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table where "
                                  "upper(call) like ? order by qso_start desc")
                 : QStringLiteral("Select callsign,  date, time, qrg, mode, rsttx from logbook where "
                                  "upper(callsign) like ? order by date desc"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 0);
    }

    // Start times and frequencies that are no time or no frequency: each
    // gives a cell of the usual form, and a label composes from it.
    void oddNumbers_data()
    {
        QTest::addColumn<QString>("qsoStart");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("frequencyCell");
        const QString max = QStringLiteral("179769313486231570814527423731704356798070567525844996598917476803157260780028"
                                           "538760589558632766878171540458953514382464234321326889464182768467546703537516"
                                           "986049910576551282076245490090389328944075868508455133942304583236903222948165"
                                           "808559332123348274797826204144723168738177180919299881250404026184124858368.00000");
        QTest::newRow("abc") << "'abc'" << "'abc'" << "1970-01-01 00:00:00" << ".00000";
        QTest::newRow("-1e30 text") << "'-1e30'" << "'-1e30'" << "0001-01-01 00:00:00"
                                    << "-1000000000000000019884624838656.00000";
        QTest::newRow("1e30 text") << "'1e30'" << "'1e30'" << "9999-12-31 23:59:59"
                                   << "1000000000000000019884624838656.00000";
        QTest::newRow("-1e30 number") << "-1e30" << "-1e30" << "0001-01-01 00:00:00"
                                      << "-1000000000000000019884624838656.00000";
        QTest::newRow("1e30 number") << "1e30" << "1e30" << "9999-12-31 23:59:59"
                                     << "1000000000000000019884624838656.00000";
        QTest::newRow("nan") << "'nan'" << "'nan'" << "1970-01-01 00:00:00" << ".00000";
        // Too large for a double, kept as bytes (no column type converts them):
        // the nearest double.
        QTest::newRow("1e999 bytes") << "CAST('1e999' AS BLOB)" << "CAST('1e999' AS BLOB)" << "9999-12-31 23:59:59"
                                     << max;
        QTest::newRow("-1e999 bytes") << "CAST('-1e999' AS BLOB)" << "CAST('-1e999' AS BLOB)"
                                      << "0001-01-01 00:00:00" << u'-' + max;
        // A REAL column turns them into infinities, which SQLite gives as "Inf".
        QTest::newRow("infinite number") << "1e999" << "'-1e999'" << "1970-01-01 00:00:00" << ".00000";
        QTest::newRow("infinite frequency") << "'-1e999'" << "1e999" << "1970-01-01 00:00:00" << ".00000";
    }

    void oddNumbers()
    {
        QFETCH(QString, qsoStart);
        QFETCH(QString, frequency);
        QFETCH(QString, dateTime);
        QFETCH(QString, frequencyCell);
        const QString log = mldxLog({QStringLiteral("('K1ABC', %1, %2, 'CW', '599')").arg(qsoStart, frequency)});
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(cellsOf(0), (QStringList{"K1ABC", dateTime, frequencyCell, "CW", "599"}));
        compose(0);
        const QStringList lines = modGlobals::strLabelText.split(u'\n');
        QVERIFY(lines.size() > 4);
        QVERIFY2(lines[3].startsWith(dateTime.left(10) + QStringLiteral("    ") + dateTime.right(8)),
                 qPrintable(lines[3]));
        QVERIFY2(lines[3].endsWith(QStringLiteral("599    CW")), qPrintable(lines[3]));
    }

    void nonAsciiCalls()
    {
        const QStringList calls{QStringLiteral("DL1ÄÖÜ"), QStringLiteral("JA1日本"), QStringLiteral("😀K1A"),
                                QStringLiteral("e\u0301X"), QStringLiteral("עברית"), QStringLiteral("K1\u2029B")};
        QStringList rows;
        for (int i = 0; i < calls.size(); ++i)
            rows << QStringLiteral("('%1', %2, 14.074, 'SSB', '59')").arg(calls[i]).arg(1600000000 - i);
        // A call that is no UTF-8 at all.
        rows << QStringLiteral("(CAST(x'ff41fe42' AS TEXT), 1500000000, 7, 'CW', '599')");
        const QString log = mldxLog(rows);
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(column(0), calls + QStringList{QStringLiteral("\ufffdA\ufffdB")});

        for (int r = 0; r < list()->ListCount(); ++r) {
            compose(r);
            const QString& t = modGlobals::strLabelText;
            const QString call = list()->Cell(r, 0);
            // A paragraph separator in a call would start a line of its own.
            QString oneLine = call;
            oneLine.replace(QChar(0x2029), u' ');
            QVERIFY2(t.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With ") + oneLine + u'\n'), qPrintable(t));
            QCOMPARE(t.count(u'\n'), 12);
            QCOMPARE(winMain()->textAreaVisible()->toPlainText(), t);
            QCOMPARE(winMain()->textAreaVisible()->document()->blockCount(), 13);
        }

        // Non-ASCII letters are searched as typed: SQLite upper-cases ASCII only.
        modGlobals::strSQLPattern = QStringLiteral("%日本%");
        modGlobals::UpdateListBox(QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table "
                                                 "where upper(call) like ? order by qso_start desc"));
        QCOMPARE(column(0), QStringList{QStringLiteral("JA1日本")});
        QCOMPARE(scripted().log(), QStringList());
    }

    // The first schema entry names the table the list is read from.
    void viewAsFirstSchemaEntry_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("view of the QSOs")
            << "CREATE VIEW recent AS SELECT call, qso_start, rx_frequency, mode, rst_sent FROM qso_table WHERE "
               "qso_start > 1500000000"
            << QStringList{"K2NEW"} << QStringList();
        QTest::newRow("view without the columns")
            << "CREATE VIEW summary AS SELECT count(*) AS n FROM qso_table" << QStringList{"K2NEW", "K1OLD"}
            << QStringList{"msg:Error in SQL String in UpdateListBox: Select call,  qso_start, rx_frequency, mode, "
                           "rst_sent from summary order by qso_start desc"};
    }

    void viewAsFirstSchemaEntry()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, messages);
        const QString log = mldxLog({QStringLiteral("('K1OLD', 1000000000, 7, 'CW', '599')"),
                                     QStringLiteral("('K2NEW', 1600000000, 14, 'SSB', '59')")},
                                    {view});
        // What the list shows before: the QSOs of another log.
        QVERIFY(start(mldxLog({QStringLiteral("('K2NEW', 1600000000, 14, 'SSB', '59')"),
                               QStringLiteral("('K1OLD', 1000000000, 7, 'CW', '599')")})));
        scripted().clear();
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), messages);
        QCOMPARE(column(0), calls);
    }

    // A folder and a file name with blanks, "?", "#" and letters beyond ASCII:
    // the log is opened by its name, not taken apart as an address.
    void oddPath_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("MacLoggerDX") << "sql";
        QTest::newRow("logbook") << "rsd";
    }

    void oddPath()
    {
        QFETCH(QString, ending);
        const QString folder = newFolder() + QStringLiteral("/My Logs ?x=1#top äöü 日本");
        QVERIFY(QDir().mkpath(folder));
        const QString log = folder + QStringLiteral("/Log #2 ?mode=rwc&vfs=x é.") + ending;
        DemoLog::Options o;
        o.count = 25;
        o.layout = ending == QLatin1String("sql") ? DemoLog::Layout::MacLoggerDX : DemoLog::Layout::Logbook;
        QVERIFY(DemoLog::write(log, o));
        const QStringList before = folderState(folder);
        const QStringList outside = folderState(QFileInfo(folder).path());

        QVERIFY(start(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 25);
        QCOMPARE(winMain()->statTxtSQLFile()->text(), log);
        QCOMPARE(modGlobals::MLDXdb->connectedFilePath(), log);
        QCOMPARE(folderState(folder), before);
        QCOMPARE(folderState(QFileInfo(folder).path()), outside);
    }
};

BREVITO_TEST_MAIN(TestHostileLogs)
#include "test_hostilelogs.moc"
