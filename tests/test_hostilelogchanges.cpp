// A log that another program cuts short or copies over while the program
// reads it: the refill says so and keeps the list, nothing ends the program,
// and once the log is whole again the next keystroke lists it. The change is
// made by a real second process, at a set read of the refill.
#include "ChildRun.h"
#include "DefaultVfsOverride.h"
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "SmallDisk.h"
#include "SqliteShell.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "DemoLog.h"
#include "ListBox.h"
#include "ListQueries.h"
#include "SQLiteDatabase.h"
#include "SQLiteFileGuard.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace testsupport;

namespace {

const QString kSearch = ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table"));

// The calls that a search for `text` lists, as a connection opened now reads them.
QStringList freshCalls(const QString& log, const QString& text)
{
    SQLiteDatabase db;
    db.setReadSettings(false);
    db.setDatabaseFile(log);
    QStringList out;
    if (!db.Connect())
        return {QStringLiteral("<cannot connect>")};
    for (auto rs = db.SQLSelect(kSearch, {ListQueries::searchPattern(text.toUpper())}); rs && !rs->atEnd();
         rs->MoveNext())
        out << rs->IdxField(1);
    return out;
}

// SQLite's default file system, with the reads of the logs opened while this
// lives counted: reads into SQLite's page cache and pages fetched through a
// memory map alike (`copies` counts the first alone). Once armed, the read
// that reaches the count runs the change first, then goes on as it would
// have. Made `unmapped`, it offers SQLite no memory map, as a file system
// without one: every page is read into the page cache. With `walCounted`,
// the reads of a log's WAL count too.
class LogReads {
public:
    enum Maps { Mapped, Unmapped };
    enum Wal { WalNotCounted, WalCounted };
    explicit LogReads(Maps maps = Mapped, Wal wal = WalNotCounted)
    {
        s_self = this;
        s_unmapped = maps == Unmapped;
        s_walCounted = wal == WalCounted;
    }
    ~LogReads() { s_self = nullptr; }

    int reads = 0;
    int copies = 0;
    bool fired = false;
    void arm(int atRead, std::function<void()> change)
    {
        reads = 0;
        copies = 0;
        fired = false;
        m_at = atRead;
        m_change = std::move(change);
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static void counted()
    {
        LogReads* self = s_self;
        if (!self)
            return;
        if (++self->reads == self->m_at && self->m_change) {
            auto change = std::move(self->m_change);
            self->m_change = nullptr;
            self->fired = true;
            change();
        }
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = DefaultVfsOverride::real()->xOpen(DefaultVfsOverride::real(), name, f->real, flags, outFlags);
        if (rc != SQLITE_OK || !f->real->pMethods) {
            f->base.pMethods = nullptr;
            return rc;
        }
        static sqlite3_io_methods methods;
        methods = *f->real->pMethods;
        methods.xClose = [](sqlite3_file* p) { return real(p)->pMethods->xClose(real(p)); };
        methods.xRead = [](sqlite3_file* p, void* out, int amount, sqlite3_int64 offset) {
            if (s_self)
                ++s_self->copies;
            counted();
            return real(p)->pMethods->xRead(real(p), out, amount, offset);
        };
        methods.xWrite = [](sqlite3_file* p, const void* in, int amount, sqlite3_int64 offset) {
            return real(p)->pMethods->xWrite(real(p), in, amount, offset);
        };
        methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
            return real(p)->pMethods->xTruncate(real(p), size);
        };
        methods.xSync = [](sqlite3_file* p, int flags) { return real(p)->pMethods->xSync(real(p), flags); };
        methods.xFileSize = [](sqlite3_file* p, sqlite3_int64* size) {
            return real(p)->pMethods->xFileSize(real(p), size);
        };
        methods.xLock = [](sqlite3_file* p, int lock) { return real(p)->pMethods->xLock(real(p), lock); };
        methods.xUnlock = [](sqlite3_file* p, int lock) { return real(p)->pMethods->xUnlock(real(p), lock); };
        methods.xCheckReservedLock = [](sqlite3_file* p, int* out) {
            return real(p)->pMethods->xCheckReservedLock(real(p), out);
        };
        methods.xFileControl = [](sqlite3_file* p, int op, void* arg) {
            return real(p)->pMethods->xFileControl(real(p), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* p) { return real(p)->pMethods->xSectorSize(real(p)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* p) {
            return real(p)->pMethods->xDeviceCharacteristics(real(p));
        };
        methods.xShmMap = [](sqlite3_file* p, int region, int size, int extend, void volatile** out) {
            return real(p)->pMethods->xShmMap(real(p), region, size, extend, out);
        };
        methods.xShmLock = [](sqlite3_file* p, int offset, int n, int flags) {
            return real(p)->pMethods->xShmLock(real(p), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* p) { real(p)->pMethods->xShmBarrier(real(p)); };
        methods.xShmUnmap = [](sqlite3_file* p, int remove) { return real(p)->pMethods->xShmUnmap(real(p), remove); };
        methods.xFetch = [](sqlite3_file* p, sqlite3_int64 offset, int amount, void** out) {
            counted();
            return real(p)->pMethods->xFetch(real(p), offset, amount, out);
        };
        methods.xUnfetch = [](sqlite3_file* p, sqlite3_int64 offset, void* page) {
            return real(p)->pMethods->xUnfetch(real(p), offset, page);
        };
        if (s_unmapped)
            methods.iVersion = qMin(methods.iVersion, 2); // no xFetch: SQLite maps nothing
        if (flags & SQLITE_OPEN_MAIN_DB) {
            f->base.pMethods = &methods;
        } else {
            // The side files go on unwatched, through methods of their own kind.
            static sqlite3_io_methods plain;
            plain = methods;
            plain.xRead = [](sqlite3_file* p, void* out, int amount, sqlite3_int64 offset) {
                return real(p)->pMethods->xRead(real(p), out, amount, offset);
            };
            if ((flags & SQLITE_OPEN_WAL) && s_walCounted) {
                static sqlite3_io_methods wal;
                wal = plain;
                wal.xRead = [](sqlite3_file* p, void* out, int amount, sqlite3_int64 offset) {
                    counted();
                    return real(p)->pMethods->xRead(real(p), out, amount, offset);
                };
                f->base.pMethods = &wal;
                return rc;
            }
            plain.xFetch = [](sqlite3_file* p, sqlite3_int64 offset, int amount, void** out) {
                return real(p)->pMethods->xFetch(real(p), offset, amount, out);
            };
            f->base.pMethods = &plain;
        }
        return rc;
    }

    DefaultVfsOverride m_vfs{"brevito-test-log-reads", [](sqlite3_vfs& v) {
                                 v.szOsFile = int(sizeof(File)) + DefaultVfsOverride::real()->szOsFile;
                                 v.xOpen = &LogReads::open;
                             }};
    int m_at = 0;
    std::function<void()> m_change;
    static inline LogReads* s_self = nullptr;
    static inline bool s_unmapped = false;
    static inline bool s_walCounted = false;
};

// The program's own reads of the log's header, beside SQLite's: made
// through SQLite's unix file system, found by its name, which this puts a
// counting copy of ahead of the real one while it lives (after a LogReads,
// which stays the default). Once armed, the read that reaches the count runs
// the change first, then goes on as it would have.
class HeaderReads {
public:
    HeaderReads()
    {
        s_self = this;
        s_real = sqlite3_vfs_find("unix");
        s_vfs = *s_real;
        s_vfs.pNext = nullptr;
        s_vfs.xOpen = &HeaderReads::open;
        sqlite3_vfs_register(&s_vfs, 0);
    }
    ~HeaderReads()
    {
        sqlite3_vfs_unregister(&s_vfs);
        s_self = nullptr;
    }
    HeaderReads(const HeaderReads&) = delete;
    HeaderReads& operator=(const HeaderReads&) = delete;

    int reads = 0;
    bool fired = false;
    void arm(int atRead, std::function<void()> change)
    {
        reads = 0;
        fired = false;
        m_at = atRead;
        m_change = std::move(change);
    }

private:
    // The file is the real one; only its read is counted on the way.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int rc = s_real->xOpen(s_real, name, file, flags, outFlags);
        if (rc != SQLITE_OK || !file->pMethods)
            return rc;
        static const sqlite3_io_methods* real = file->pMethods;
        static sqlite3_io_methods methods;
        methods = *real;
        methods.xRead = [](sqlite3_file* p, void* out, int amount, sqlite3_int64 offset) {
            HeaderReads* self = s_self;
            if (self && ++self->reads == self->m_at && self->m_change) {
                auto change = std::move(self->m_change);
                self->m_change = nullptr;
                self->fired = true;
                change();
            }
            return real->xRead(p, out, amount, offset);
        };
        file->pMethods = &methods;
        return rc;
    }

    int m_at = 0;
    std::function<void()> m_change;
    static inline HeaderReads* s_self = nullptr;
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
};

// A command of the system's, run as another program would: false when it
// did not run to a good end.
bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// The logging program: the sqlite3 shell, a real second process.
using Shell = testsupport::SqliteShell;

QString addQso(const QString& call, int minutes)
{
    return QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) VALUES ('%1', %2, "
                          "14.074, 'FT8', '-05');")
        .arg(call)
        .arg(1900000000 + 60 * minutes);
}

// The child of busFaultOfAnotherMap: the SIGBUS handler that was there
// before the guard, and what it saw.
constexpr const char* kBusChild = "BREVITO_TEST_BUS_CHILD";
constexpr int kBusReached = 71;    // the earlier handler got the fault
constexpr int kBusElsewhere = 72;  // it got a fault at another address
// The child of metadataChangedDuringRefill that writes a copy over the log
// through a shared map: the copy's path and the log's, a line each.
constexpr const char* kMapWriter = "BREVITO_TEST_MAP_WRITER";
volatile char* volatile g_busAddress = nullptr; // set before the fault, read in the handler

void earlierBusHandler(int, siginfo_t* info, void*)
{
    ::_exit(info->si_addr == g_busAddress ? kBusReached : kBusElsewhere);
}

void earlierPlainBusHandler(int)
{
    ::_exit(kBusReached);
}

} // namespace

class TestHostileLogChanges : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_folders = 0;

    QString newFolder()
    {
        const QString f = m_dir.filePath(QStringLiteral("case%1").arg(++m_folders));
        QDir().mkpath(f);
        return f;
    }

    // A made-up log of 30,000 QSOs in WAL mode, in a folder of its own, and
    // the path of the -shm that SQLite keeps beside it.
    bool walLog(QString* log, QString* shm)
    {
        *log = newFolder() + QStringLiteral("/log.sql");
        DemoLog::Options o;
        o.count = 30000;
        if (!DemoLog::write(*log, o) || !execSql(*log, {QStringLiteral("PRAGMA journal_mode = WAL")}))
            return false;
        *shm = QFileInfo(*log).canonicalFilePath() + QStringLiteral("-shm");
        return true;
    }

private slots:
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    // The log is cut short (truncate), a smaller backup is copied over it in
    // place (cp), or a sync tool writes a newer, shorter copy over it from
    // its start and then cuts it to the copy's length (dd, truncate): another
    // program, a quarter of the way through the reads of a refill. The
    // newer copy has QSOs deleted and was VACUUMed, so that its header is
    // one SQLite itself could have written. That refill fails with the
    // cause, the list keeps what it showed, and the log stays cut or
    // replaced for one more keystroke: a cut log fails again the same way, a
    // backup or copy lists. Then the log is copied back whole, and the next
    // keystroke lists every QSO of it. Without a map, SQLite reads every
    // page into its cache, and what the file holds afterwards decides. A
    // restore that empties the log and then moves a backup to its path cuts
    // the file the statement reads, which no longer stands at the path: the
    // refill names the cut all the same, and the next keystroke says that
    // another file stands there.
    void changedDuringRefill_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("mapped");
        QTest::newRow("cut in half") << "half" << "delete" << true;
        QTest::newRow("cut to nothing") << "nothing" << "delete" << true;
        QTest::newRow("cut inside the first page") << "first page" << "delete" << true;
        QTest::newRow("backup copied over it") << "backup" << "delete" << true;
        QTest::newRow("newer copy written over it") << "newer copy" << "delete" << true;
        QTest::newRow("newer copy written over it, no map") << "newer copy" << "delete" << false;
        QTest::newRow("cut to nothing, then a backup moved to its place") << "moved backup" << "delete" << true;
        QTest::newRow("cut in half, WAL") << "half" << "wal" << true;
        QTest::newRow("backup copied over it, WAL") << "backup" << "wal" << true;
        QTest::newRow("backup copied over it, WAL, no map") << "backup" << "wal" << false;
        QTest::newRow("cut to nothing, then a backup moved to its place, WAL") << "moved backup" << "wal" << true;
    }

    void changedDuringRefill()
    {
        QFETCH(QString, change);
        QFETCH(QString, journal);
        QFETCH(bool, mapped);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString whole = folder + QStringLiteral("/whole.sql");
        const QString backup = folder + QStringLiteral("/backup.sql");
        const QString newer = folder + QStringLiteral("/newer.sql");
        DemoLog::Options o;
        o.count = 30000;
        QVERIFY(DemoLog::write(log, o));
        // An older, smaller log, made as this one was.
        o.count = 3000;
        QVERIFY(DemoLog::write(backup, o));
        if (journal == QLatin1String("wal")) {
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
            QVERIFY(execSql(backup, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        }
        const qint64 size = QFileInfo(log).size();
        QStringList command;
        if (change == QLatin1String("backup"))
            command = QStringList{QStringLiteral("cp"), backup, log};
        else if (change == QLatin1String("newer copy"))
            command = QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("dd if=\"$1\" of=\"$2\" bs=65536 conv=notrunc status=none && "
                                                 "truncate -s \"$(stat -c %s \"$1\")\" \"$2\""),
                                  QStringLiteral("sync"), newer, log};
        else if (change == QLatin1String("moved backup"))
            command = QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("truncate -s 0 \"$1\" && cp \"$2\" \"$1.new\" && mv \"$1.new\" \"$1\""),
                                  QStringLiteral("restore"), log, backup};
        else
            command = QStringList{QStringLiteral("truncate"), QStringLiteral("-s"),
                                  QString::number(change == QLatin1String("half")         ? size / 2
                                                  : change == QLatin1String("first page") ? 1000
                                                                                          : 0),
                                  log};

        LogReads reads(mapped ? LogReads::Mapped : LogReads::Unmapped); // before the program connects, so that its log is watched
        QVERIFY(openMainWindow(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30000);
        // The logging program adds a QSO: the refill reads the log anew, not
        // from the cache. The backup got the same QSO, so that its change
        // counter is the log's.
        const QString added = QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                                             "VALUES ('KA9NEW', 1900000000, 14.074, 'FT8', '-05')");
        QVERIFY(execSql(log, {added}));
        QVERIFY(execSql(log, {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        QVERIFY(execSql(backup, {added}));
        QVERIFY(QFile::copy(log, whole));
        if (change == QLatin1String("newer copy")) {
            QVERIFY(QFile::copy(log, newer));
            QVERIFY(execSql(newer, {QStringLiteral("DELETE FROM qso_table WHERE pk % 3 = 0"), QStringLiteral("VACUUM")}));
            QVERIFY(QFileInfo(newer).size() < QFileInfo(log).size());
        }
        const int pages = int(QFileInfo(log).size() / 4096);
        QVERIFY(pages > 400);
        const QStringList shown = calls();
        bool changed = false;
        reads.arm(pages / 4, [&] { changed = run(command.first(), command.mid(1)); });

        QLineEdit* field = winMain()->txtCall();
        const QString failed = QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
                               QStringLiteral("\n\n") + SQLiteDatabase::plainCause(SQLITE_IOERR_SHORT_READ);
        {
            Watchdog guard(("keystroke while the log is changed: " + change).toStdString());
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(reads.fired);
        QVERIFY(changed);
        QVERIFY(QFileInfo(log).size() < size);
        QCOMPARE(scripted().log(), QStringList{failed});
        QCOMPARE(calls(), shown);

        scripted().clear();
        {
            Watchdog guard(("keystroke on the changed log: " + change).toStdString());
            field->setText(QStringLiteral("a1"));
        }
        if (change == QLatin1String("moved backup")) {
            // Another file stands at the log's path now: the operator chooses it again.
            QCOMPARE(scripted().log(),
                     QStringList{QStringLiteral("msg:The log database has been moved, replaced or deleted since it "
                                                "was opened:\n\n") +
                                 modGlobals::MLDXdb->connectedFilePath() +
                                 QStringLiteral("\n\nChoose it again in the preferences and save them.")});
            QCOMPARE(calls(), shown);
            return;
        }
        if (change == QLatin1String("backup") || change == QLatin1String("newer copy")) {
            QCOMPARE(scripted().log(), QStringList());
            QCOMPARE(calls(), freshCalls(change == QLatin1String("backup") ? backup : newer, field->text()));
            QVERIFY(!calls().isEmpty());
        } else {
            QCOMPARE(scripted().log(), QStringList{failed});
            QCOMPARE(calls(), shown);
        }

        // Whole again, copied back over the log in place.
        QVERIFY(run(QStringLiteral("cp"), {whole, log}));
        scripted().clear();
        {
            Watchdog guard(("keystroke on the log made whole: " + change).toStdString());
            field->setText(QString());
        }
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30001);
        QCOMPARE(calls(), freshCalls(log, QString()));
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("KA9NEW"));
    }

    // A backup copied beside the log and moved over it (cp, then mv) a
    // quarter of the way through the reads of a refill: the file the refill
    // reads is not written, only no longer at the log's path. The refill
    // lists that file whole and says nothing; the next keystroke says that
    // the log was moved, not that it was cut short, and keeps the list.
    void movedOverDuringRefill_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("rollback journal") << "delete";
        QTest::newRow("WAL") << "wal";
    }

    void movedOverDuringRefill()
    {
        QFETCH(QString, journal);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString backup = folder + QStringLiteral("/backup.sql");
        const QString old = folder + QStringLiteral("/old.sql");
        DemoLog::Options o;
        o.count = 20000;
        QVERIFY(DemoLog::write(log, o));
        o.count = 3000;
        QVERIFY(DemoLog::write(backup, o));
        if (journal == QLatin1String("wal")) {
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
            QVERIFY(execSql(backup, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        }
        LogReads reads;
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 20000);
        // The logging program adds a QSO: the refill reads the log anew.
        QVERIFY(execSql(log, {addQso(QStringLiteral("KA9NEW"), 1), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        QVERIFY(QFile::copy(log, old));
        bool changed = false;
        reads.arm(int(QFileInfo(log).size() / 4096 / 4), [&] {
            changed = run(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                 QStringLiteral("cp \"$1\" \"$2.new\" && mv \"$2.new\" \"$2\""),
                                                 QStringLiteral("restore"), backup, log});
        });
        QLineEdit* field = winMain()->txtCall();
        {
            Watchdog guard("keystroke while a backup is moved over the log");
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(reads.fired);
        QVERIFY(changed);
        QCOMPARE(QFileInfo(log).size(), QFileInfo(backup).size());
        QVERIFY2(scripted().log().isEmpty(), qPrintable(scripted().log().join(QLatin1Char('|'))));
        const QStringList listed = calls();
        QCOMPARE(listed, freshCalls(old, QStringLiteral("a")));
        QVERIFY(listed.contains(QStringLiteral("KA9NEW")));

        field->setText(QStringLiteral("a1"));
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:The log database has been moved, replaced or deleted since it was "
                                            "opened:\n\n") +
                             modGlobals::MLDXdb->connectedFilePath() +
                             QStringLiteral("\n\nChoose it again in the preferences and save them.")});
        QCOMPARE(calls(), listed);
    }

    // A sync tool or a restore writes a newer copy over the log in place:
    // over its old bytes, cut to length at the end (dd conv=notrunc, then
    // truncate), or cut to nothing first and then written (truncate -s 0,
    // then dd). The newer copy is the log changed by the logging program:
    // every third call changed in place (the same pages), every third QSO
    // deleted (the same length), the same then VACUUMed (shorter), or QSOs
    // added (longer). Written a quarter of the way through the reads of a
    // refill (through the map, or without one, every page read into the
    // cache), whatever SQLite finds wrong or not, the refill's rows would be
    // a blend of the two files: it fails with the cause and the list keeps
    // what it showed; the next keystroke lists the newer copy's rows. Written
    // between two keystrokes, the keystroke lists the newer copy at once.
    void writtenOverInPlace_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("newer");
        QTest::addColumn<bool>("cutFirst");
        QTest::addColumn<bool>("duringRefill");
        QTest::addColumn<bool>("mapped");
        for (const char* journal : {"delete", "wal"}) {
            for (const char* newer : {"same shape", "same length", "shorter", "longer"}) {
                QTest::addRow("%s, %s, written over", journal, newer) << journal << newer << false << true << true;
                QTest::addRow("%s, %s, cut first", journal, newer) << journal << newer << true << true << true;
            }
            QTest::addRow("%s, same shape, written over, no map", journal)
                << journal << "same shape" << false << true << false;
            QTest::addRow("%s, same length, cut first, no map", journal)
                << journal << "same length" << true << true << false;
            QTest::addRow("%s, same length, between keystrokes", journal)
                << journal << "same length" << false << false << true;
            QTest::addRow("%s, same shape, between keystrokes", journal)
                << journal << "same shape" << false << false << true;
            QTest::addRow("%s, longer, between keystrokes", journal) << journal << "longer" << false << false << true;
        }
    }

    void writtenOverInPlace()
    {
        QFETCH(QString, journal);
        QFETCH(QString, newer);
        QFETCH(bool, cutFirst);
        QFETCH(bool, duringRefill);
        QFETCH(bool, mapped);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString copy = folder + QStringLiteral("/newer.sql");
        DemoLog::Options o;
        o.count = 20000;
        QVERIFY(DemoLog::write(log, o));
        if (journal == QLatin1String("wal"))
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        // Before the program connects, so that its log is watched.
        LogReads reads(mapped ? LogReads::Mapped : LogReads::Unmapped);
        QVERIFY(openMainWindow(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 20000);
        const QStringList shown = calls();
        // The logging program adds a QSO: the refill reads the log anew, not
        // from the cache. The newer copy is made from the log as it is then.
        QVERIFY(execSql(log, {addQso(QStringLiteral("KA9NEW"), 1), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        QVERIFY(QFile::copy(log, copy));
        QStringList change;
        if (newer == QLatin1String("same shape"))
            change << QStringLiteral("UPDATE qso_table SET call = replace(call, 'A', 'Q') WHERE pk % 3 = 0");
        else if (newer == QLatin1String("longer"))
            change << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) SELECT "
                                     "'A' || call, qso_start + 1, rx_frequency, mode, rst_sent FROM qso_table "
                                     "WHERE pk % 2 = 0");
        else
            change << QStringLiteral("DELETE FROM qso_table WHERE pk % 3 = 0");
        if (newer == QLatin1String("shorter"))
            change << QStringLiteral("VACUUM");
        QVERIFY(execSql(copy, change));
        const qint64 size = QFileInfo(log).size();
        const qint64 newerSize = QFileInfo(copy).size();
        QVERIFY(newer == QLatin1String("shorter")  ? newerSize < size
                : newer == QLatin1String("longer") ? newerSize > size
                                                   : newerSize == size);
        const QString write = QStringLiteral("dd if=\"$1\" of=\"$2\" bs=65536 conv=notrunc status=none");
        const QStringList command{
            QStringLiteral("-c"),
            cutFirst ? QStringLiteral("truncate -s 0 \"$2\" && ") + write
                     : write + QStringLiteral(" && truncate -s \"$(stat -c %s \"$1\")\" \"$2\""),
            QStringLiteral("sync"), copy, log};
        const int pages = int(size / 4096);
        QVERIFY(pages > 200);
        bool changed = false;
        if (duringRefill)
            reads.arm(pages / 4, [&] { changed = run(QStringLiteral("sh"), command); });
        else
            changed = run(QStringLiteral("sh"), command);

        QLineEdit* field = winMain()->txtCall();
        {
            Watchdog guard(("keystroke on a log written over: " + newer).toStdString());
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(changed);
        QCOMPARE(QFileInfo(log).size(), newerSize);
        if (duringRefill) {
            QVERIFY(reads.fired);
            QCOMPARE(scripted().log(),
                     QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
                                 QStringLiteral("\n\n") + SQLiteDatabase::plainCause(SQLITE_IOERR_SHORT_READ)});
            QCOMPARE(calls(), shown);
            scripted().clear();
            Watchdog guard(("keystroke after a log was written over: " + newer).toStdString());
            field->setText(QStringLiteral("a1"));
        }
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(copy, field->text()));
        QVERIFY(!calls().isEmpty());
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(copy, QString()));
    }

    // A sync tool caught half way: the first half of a newer, longer copy has
    // been written over the log in place between two keystrokes (dd
    // conv=notrunc), its header counting pages the file does not hold yet.
    // SQLite finds the log malformed: every keystroke until the copy is
    // whole says that the log looks damaged or is being written, names it,
    // and keeps the list. Once the rest of the copy is written, the next
    // keystroke lists the copy's QSOs. So too for a sync tool that lays
    // zeros over the file's first page before it writes the copy (SQLite:
    // "file is not a database").
    void copyWrittenHalfWay_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<bool>("zeros");
        QTest::newRow("rollback") << "delete" << true << false;
        QTest::newRow("rollback, no map") << "delete" << false << false;
        QTest::newRow("WAL") << "wal" << true << false;
        QTest::newRow("WAL, no map") << "wal" << false << false;
        QTest::newRow("rollback, zeros first") << "delete" << true << true;
        QTest::newRow("rollback, zeros first, no map") << "delete" << false << true;
        QTest::newRow("WAL, zeros first") << "wal" << true << true;
        QTest::newRow("WAL, zeros first, no map") << "wal" << false << true;
    }

    void copyWrittenHalfWay()
    {
        QFETCH(QString, journal);
        QFETCH(bool, mapped);
        QFETCH(bool, zeros);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString copy = folder + QStringLiteral("/newer.sql");
        DemoLog::Options o;
        o.count = 5000;
        QVERIFY(DemoLog::write(log, o));
        if (journal == QLatin1String("wal"))
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        LogReads reads(mapped ? LogReads::Mapped : LogReads::Unmapped); // before the program connects
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 5000);
        const QStringList shown = calls();
        // The newer copy: the logging program has added as many QSOs again.
        QVERIFY(QFile::copy(log, copy));
        QVERIFY(execSql(copy, {QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                                              "SELECT 'N' || call, qso_start + 1, rx_frequency, mode, rst_sent FROM "
                                              "qso_table"),
                               QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        const qint64 size = QFileInfo(log).size();
        const qint64 copySize = QFileInfo(copy).size();
        QVERIFY(copySize > size * 3 / 2);
        const qint64 blocks = copySize / 2 / 4096;
        const QString dd = QStringLiteral("dd if=\"$1\" of=\"$2\" bs=4096 conv=notrunc status=none");
        if (zeros) {
            QVERIFY(run(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("dd if=/dev/zero of=\"$1\" bs=4096 count=1 conv=notrunc "
                                                              "status=none"),
                         QStringLiteral("sync"), log}));
            QCOMPARE(QFileInfo(log).size(), size);
        } else {
            QVERIFY(run(QStringLiteral("sh"), {QStringLiteral("-c"), dd + QStringLiteral(" count=%1").arg(blocks),
                                                QStringLiteral("sync"), copy, log}));
            QCOMPARE(QFileInfo(log).size(), qMax(size, blocks * 4096));
        }

        QLineEdit* field = winMain()->txtCall();
        const QString damaged =
            QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
            QStringLiteral("\n\nThe log %1 looks damaged, or another program is writing it (a copy or a sync that "
                           "has not finished). Wait for it to finish, then try again; if the log stays so, open it "
                           "once in the program that writes it.")
                .arg(modGlobals::MLDXdb->connectedFilePath());
        for (const char* text : {"a", "a1"}) {
            scripted().clear();
            Watchdog guard(std::string("keystroke on a log written half way: ") + text);
            field->setText(QString::fromLatin1(text));
            QCOMPARE(scripted().log(), QStringList{damaged});
            QCOMPARE(calls(), shown);
        }

        // The sync goes on to the copy's end.
        QVERIFY(run(QStringLiteral("sh"), {QStringLiteral("-c"), dd, QStringLiteral("sync"), copy, log}));
        QCOMPARE(QFileInfo(log).size(), copySize);
        scripted().clear();
        field->setText(QStringLiteral("a"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(copy, field->text()));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 10000);
    }

    // A quarter of the way through the reads of a refill, another program
    // changes the log's metadata alone: its times (touch), its mode (chmod),
    // a hard link to it (ln, as snapshot backups make), an extended
    // attribute (as sync clients set) or its access time set back (as
    // archivers do after reading). The bytes stay as they were: the refill
    // lists what a connection opened now reads, and says nothing. A newer
    // copy written over the log in place whose modification time is then set
    // back to the old one (as rsync --inplace does), its header's change
    // counter as before (a commit in WAL mode may leave it so), is told as
    // any copy written over the log, and the next keystroke lists the copy;
    // so is such a copy written through a shared map of the log, which the
    // system tells as no write (in a child process: a descriptor of the log
    // closed here would drop the program's locks on it).
    void metadataChangedDuringRefill_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("mapped");
        for (const char* journal : {"delete", "wal"}) {
            for (const char* change : {"touch", "chmod", "hard link", "extended attribute", "access time set back",
                                       "newer copy, modification time set back", "newer copy, through a map"})
                QTest::addRow("%s, %s", journal, change) << journal << change << true;
            QTest::addRow("%s, touch, no map", journal) << journal << "touch" << false;
            QTest::addRow("%s, newer copy, modification time set back, no map", journal)
                << journal << "newer copy, modification time set back" << false;
        }
    }

    void metadataChangedDuringRefill()
    {
        QFETCH(QString, journal);
        QFETCH(QString, change);
        QFETCH(bool, mapped);
        if (inChild(kMapWriter)) {
            const QStringList paths = qEnvironmentVariable(kMapWriter).split(QLatin1Char('\n'));
            QCOMPARE(paths.size(), 2);
            QFile from(paths.at(0));
            QVERIFY(from.open(QIODevice::ReadOnly));
            const QByteArray bytes = from.readAll();
            const int fd = ::open(QFile::encodeName(paths.at(1)).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(fd >= 0);
            void* map = ::mmap(nullptr, size_t(bytes.size()), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ::close(fd);
            QVERIFY(map != MAP_FAILED);
            std::memcpy(map, bytes.constData(), size_t(bytes.size()));
            QCOMPARE(::msync(map, size_t(bytes.size()), MS_SYNC), 0);
            ::munmap(map, size_t(bytes.size()));
            return;
        }
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString copy = folder + QStringLiteral("/newer.sql");
        const QString times = folder + QStringLiteral("/times");
        DemoLog::Options o;
        o.count = 20000;
        QVERIFY(DemoLog::write(log, o));
        if (journal == QLatin1String("wal"))
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        LogReads reads(mapped ? LogReads::Mapped : LogReads::Unmapped);
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 20000);
        const QStringList shown = calls();
        // The logging program adds a QSO: the refill reads the log anew.
        QVERIFY(execSql(log, {addQso(QStringLiteral("KA9NEW"), 1), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        // The log's times as they are now, for setting them back.
        QVERIFY(run(QStringLiteral("touch"), {QStringLiteral("-r"), log, times}));
        const bool rewritten = change.startsWith(QLatin1String("newer copy"));
        if (rewritten) {
            // Every third call changed in place, under the log's own header:
            // the same length, pages and change counter.
            QVERIFY(QFile::copy(log, copy));
            QVERIFY(execSql(copy, {QStringLiteral("UPDATE qso_table SET call = replace(call, 'A', 'Q') WHERE pk % 3 = 0"),
                                   QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
            QFile from(log);
            QFile to(copy);
            QVERIFY(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
            QVERIFY(to.write(from.read(100)) == 100);
            to.close();
            QCOMPARE(QFileInfo(copy).size(), QFileInfo(log).size());
            QCOMPARE(freshCalls(copy, QString()).size(), 20001);
            QVERIFY(freshCalls(copy, QString()) != freshCalls(log, QString()));
        }
        const QByteArray name = QFile::encodeName(log);
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);
        bool changed = false;
        const auto act = [&] {
            if (change == QLatin1String("touch"))
                changed = run(QStringLiteral("touch"), {log});
            else if (change == QLatin1String("chmod"))
                changed = run(QStringLiteral("chmod"), {QStringLiteral("0640"), log});
            else if (change == QLatin1String("hard link"))
                changed = run(QStringLiteral("ln"), {log, folder + QStringLiteral("/snapshot.sql")});
            else if (change == QLatin1String("extended attribute"))
                changed = ::setxattr(name.constData(), "user.sync.state", "synced", 6, 0) == 0;
            else if (change == QLatin1String("access time set back"))
                changed = run(QStringLiteral("touch"), {QStringLiteral("-a"), QStringLiteral("-r"), times, log});
            else if (change == QLatin1String("newer copy, through a map")) {
                const ChildEnd end = runInChild(kMapWriter, 60000, copy + QLatin1Char('\n') + log);
                changed = !end.crashed && end.code == 0;
                if (!changed)
                    qWarning("%s", qPrintable(end.output));
            } else
                changed = run(QStringLiteral("sh"),
                              {QStringLiteral("-c"),
                               QStringLiteral("dd if=\"$1\" of=\"$2\" bs=65536 conv=notrunc status=none && "
                                              "touch -m -r \"$3\" \"$2\""),
                               QStringLiteral("sync"), copy, log, times});
        };
        reads.arm(int(QFileInfo(log).size() / 4096 / 4), act);

        QLineEdit* field = winMain()->txtCall();
        {
            Watchdog guard(("keystroke while the log's metadata changes: " + change).toStdString());
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(reads.fired);
        QVERIFY(changed);
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        // The file's change time moved; its length did not.
        QVERIFY(after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
        QCOMPARE(qint64(after.st_size), qint64(before.st_size));
        if (!rewritten) {
            QVERIFY2(scripted().log().isEmpty(), qPrintable(scripted().log().join(QLatin1Char('|'))));
            QCOMPARE(calls(), freshCalls(log, QStringLiteral("a")));
            QVERIFY(calls().contains(QStringLiteral("KA9NEW")));
            field->setText(QString());
            QCOMPARE(scripted().log(), QStringList());
            QCOMPARE(list()->ListCount(), 20001);
            return;
        }
        // Set back by the sync tool; moved by the writes through the map.
        QCOMPARE(after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec,
                 change.endsWith(QLatin1String("set back")));
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
                             QStringLiteral("\n\n") + SQLiteDatabase::plainCause(SQLITE_IOERR_SHORT_READ)});
        QCOMPARE(calls(), shown);
        scripted().clear();
        field->setText(QStringLiteral("a1"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(copy, field->text()));
        field->setText(QString());
        QCOMPARE(calls(), freshCalls(copy, QString()));
    }

    // A log in WAL mode that a sync tool replaces, keeping the old file as a
    // backup beside it (mv log log~, then mv the new file in, as rsync
    // --backup does), just as a refill begins after a change of the log's
    // times: after its first read of the log's header. The connection,
    // opened afresh, reads the new file and the refill lists it. A newer
    // copy then written over that file in place, its modification time set
    // back and its header as it was, is told at the next refill as any
    // copy written over the log: the watch on the log's writes is on the
    // file the connection reads, not on the backup.
    void replacedAsTheRefillBegins()
    {
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString fresh = folder + QStringLiteral("/fresh.sql");
        const QString copy = folder + QStringLiteral("/newer.sql");
        const QString times = folder + QStringLiteral("/times");
        DemoLog::Options o;
        o.count = 20000;
        QVERIFY(DemoLog::write(log, o));
        QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        LogReads reads;
        HeaderReads headerReads;
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 20000);
        // The sync tool's new file: the log with a QSO added; the newer copy
        // of it has every third call changed in place, under its header.
        QVERIFY(QFile::copy(log, fresh));
        QVERIFY(execSql(fresh, {addQso(QStringLiteral("KA9NEW"), 1), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        QVERIFY(QFile::copy(fresh, copy));
        QVERIFY(execSql(copy, {QStringLiteral("UPDATE qso_table SET call = replace(call, 'A', 'Q') WHERE pk % 3 = 0"),
                               QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        {
            QFile from(fresh);
            QFile to(copy);
            QVERIFY(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
            QVERIFY(to.write(from.read(100)) == 100);
        }
        QCOMPARE(QFileInfo(copy).size(), QFileInfo(fresh).size());
        QVERIFY(freshCalls(copy, QString()) != freshCalls(fresh, QString()));

        QVERIFY(run(QStringLiteral("touch"), {log}));
        bool replaced = false;
        headerReads.arm(1, [&] {
            replaced = run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("mv \"$1\" \"$1~\" && mv \"$2\" \"$1\""),
                                                  QStringLiteral("sync"), log, fresh});
        });
        QLineEdit* field = winMain()->txtCall();
        {
            Watchdog guard("keystroke as the log is replaced");
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(headerReads.fired);
        QVERIFY(replaced);
        QVERIFY2(scripted().log().isEmpty(), qPrintable(scripted().log().join(QLatin1Char('|'))));
        QCOMPARE(calls(), freshCalls(log, QStringLiteral("a")));
        QVERIFY(calls().contains(QStringLiteral("KA9NEW")));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 20001);
        const QStringList shown = calls();

        QVERIFY(run(QStringLiteral("touch"), {QStringLiteral("-r"), log, times}));
        bool changed = false;
        reads.arm(int(QFileInfo(log).size() / 4096 / 4), [&] {
            changed = run(QStringLiteral("sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("dd if=\"$1\" of=\"$2\" bs=65536 conv=notrunc status=none && "
                                          "touch -m -r \"$3\" \"$2\""),
                           QStringLiteral("sync"), copy, log, times});
        });
        {
            Watchdog guard("keystroke as a copy is written over the new file");
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(reads.fired);
        QVERIFY(changed);
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
                             QStringLiteral("\n\n") + SQLiteDatabase::plainCause(SQLITE_IOERR_SHORT_READ)});
        QCOMPARE(calls(), shown);
        scripted().clear();
        field->setText(QStringLiteral("a1"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(copy, field->text()));
    }

    // A log on a file system that keeps its files' times to the second
    // (FAT, as on a USB stick, or ext4 of small inodes: here the latter). A
    // newer copy of the same length, under the log's header, written over it
    // in place within the second of the log's last change, its modification
    // time set back (dd, touch -m -r), leaves the file's mark as it was.
    // Written during a refill's reads, that refill says so and keeps the
    // list; written between two keystrokes, the next one lists the copy, not
    // the old file's rows from the page cache.
    void writtenOverWithinOneSecond_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("duringRefill");
        for (const char* journal : {"delete", "wal"}) {
            QTest::addRow("%s, during a refill", journal) << journal << true;
            QTest::addRow("%s, between keystrokes", journal) << journal << false;
        }
    }

    void writtenOverWithinOneSecond()
    {
        QFETCH(QString, journal);
        QFETCH(bool, duringRefill);
        const SmallDisk disk(newFolder() + QStringLiteral("/stick"), 64 * 1024 * 1024, SmallDisk::Times::Seconds);
        if (!disk.ok())
            QSKIP(qPrintable(disk.why()));
        const QString log = disk.folder() + QStringLiteral("/log.sql");
        const QString copy = disk.folder() + QStringLiteral("/newer.sql");
        const QString times = disk.folder() + QStringLiteral("/times");
        DemoLog::Options o;
        o.count = 20000;
        QVERIFY(DemoLog::write(log, o));
        if (journal == QLatin1String("wal"))
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        // Every third call changed in place, under the log's own header.
        QVERIFY(QFile::copy(log, copy));
        QVERIFY(execSql(copy, {QStringLiteral("UPDATE qso_table SET call = replace(call, 'A', 'Q') WHERE pk % 3 = 0"),
                               QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
        {
            QFile from(log);
            QFile to(copy);
            QVERIFY(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
            QVERIFY(to.write(from.read(100)) == 100);
        }
        QCOMPARE(QFileInfo(copy).size(), QFileInfo(log).size());
        QVERIFY(freshCalls(copy, QStringLiteral("a1")) != freshCalls(log, QStringLiteral("a1")));
        const QString orig = disk.folder() + QStringLiteral("/orig.sql");
        QVERIFY(QFile::copy(log, orig));
        // Without the map: every page read stays in the page cache.
        LogReads reads(LogReads::Unmapped);
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 20000);
        QLineEdit* field = winMain()->txtCall();
        const QByteArray name = QFile::encodeName(log);
        const QStringList command{QStringLiteral("-c"),
                                  QStringLiteral("dd if=\"$1\" of=\"$2\" bs=65536 conv=notrunc status=none && "
                                                 "touch -m -r \"$3\" \"$2\""),
                                  QStringLiteral("sync"), copy, log, times};
        // Tried again, the log as it was copied back, while a slow machine
        // takes the copy into the next second.
        QStringList shown;
        QStringList told;
        bool oneSecond = false;
        for (int attempt = 0; attempt < 5 && !oneSecond; ++attempt) {
            if (attempt > 0)
                QVERIFY(run(QStringLiteral("cp"), {orig, log}));
            field->setText(QStringLiteral("a"));
            field->setText(QString());
            QCOMPARE(scripted().log(), QStringList());
            shown = calls();
            QCOMPARE(shown, freshCalls(orig, QString()));

            // At the start of a second: the log's change, the keystrokes and the copy fall within it.
            while (QDateTime::currentMSecsSinceEpoch() % 1000 > 20)
                QTest::qSleep(2);
            QVERIFY(run(QStringLiteral("touch"), {log}));
            QVERIFY(run(QStringLiteral("touch"), {QStringLiteral("-r"), log, times}));
            struct stat before {};
            QCOMPARE(::stat(name.constData(), &before), 0);
            bool changed = false;
            if (duringRefill) {
                reads.arm(int(QFileInfo(log).size() / 4096 / 4), [&] { changed = run(QStringLiteral("sh"), command); });
                field->setText(QStringLiteral("a"));
                QVERIFY(reads.fired);
            } else {
                field->setText(QStringLiteral("a"));
                QCOMPARE(scripted().log(), QStringList());
                changed = run(QStringLiteral("sh"), command);
                field->setText(QStringLiteral("a1"));
            }
            QVERIFY(changed);
            told = scripted().log();
            scripted().clear();
            struct stat after {};
            QCOMPARE(::stat(name.constData(), &after), 0);
            QCOMPARE(qint64(after.st_size), qint64(before.st_size));
            // The copy left the file's mark as it was.
            oneSecond = after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec &&
                        after.st_mtim.tv_sec == before.st_mtim.tv_sec;
        }
        QVERIFY2(oneSecond, "the copy fell into another second than the log's change at every try");
        if (duringRefill) {
            QCOMPARE(told, QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
                                       QStringLiteral("\n\n") + SQLiteDatabase::plainCause(SQLITE_IOERR_SHORT_READ)});
            QCOMPARE(calls(), shown);
            field->setText(QStringLiteral("a1"));
            told = scripted().log();
        }
        QCOMPARE(told, QStringList());
        QCOMPARE(calls(), freshCalls(copy, QStringLiteral("a1")));
    }

    // A newer copy written over the log in place (dd) just as a refill
    // begins: after its first read of the log's header, before its read
    // lock. Read without the map (a log past the map's size, or pages in
    // the WAL), every page of the log is in the connection's page cache from
    // the refills before, and in WAL mode SQLite keeps that cache while the
    // WAL index is unchanged, which a copy written over the log leaves so.
    // The refill lists the copy, and so does the next keystroke: no page of
    // the old file is listed, mixed in or whole.
    void writtenOverAsTheLockIsTaken_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("newer");
        for (const char* journal : {"wal", "delete"})
            for (const char* newer : {"same shape", "longer"})
                QTest::addRow("%s, %s", journal, newer) << journal << newer;
    }

    void writtenOverAsTheLockIsTaken()
    {
        QFETCH(QString, journal);
        QFETCH(QString, newer);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString copy = folder + QStringLiteral("/newer.sql");
        DemoLog::Options o;
        o.count = 20000;
        QVERIFY(DemoLog::write(log, o));
        if (journal == QLatin1String("wal"))
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        QVERIFY(QFile::copy(log, copy));
        QVERIFY(execSql(copy, {newer == QLatin1String("longer")
                                   ? QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, "
                                                    "rst_sent) SELECT 'A' || call, qso_start + 1, rx_frequency, mode, "
                                                    "rst_sent FROM qso_table WHERE pk % 2 = 0")
                                   : QStringLiteral("UPDATE qso_table SET call = replace(call, 'A', 'Q') WHERE pk % 3 = 0")}));
        QVERIFY(newer == QLatin1String("longer") ? QFileInfo(copy).size() > QFileInfo(log).size()
                                                 : QFileInfo(copy).size() == QFileInfo(log).size());
        LogReads reads(LogReads::Unmapped);
        HeaderReads headerReads;
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 20000);
        QLineEdit* field = winMain()->txtCall();
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        // Listed from the page cache: the log is not read again.
        reads.arm(0, nullptr);
        field->setText(QStringLiteral("a"));
        QVERIFY2(reads.reads < 5, qPrintable(QString::number(reads.reads)));
        field->setText(QString());

        bool changed = false;
        headerReads.arm(1, [&] {
            changed = run(QStringLiteral("dd"), {QStringLiteral("if=") + copy, QStringLiteral("of=") + log,
                                                 QStringLiteral("bs=65536"), QStringLiteral("conv=notrunc"),
                                                 QStringLiteral("status=none")});
        });
        {
            Watchdog guard(("keystroke as a copy is written over the log: " + newer).toStdString());
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(headerReads.fired);
        QVERIFY(changed);
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(copy, QStringLiteral("a")));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(copy, QString()));
    }

    // A log in WAL mode that the logging program (a real sqlite3 shell) holds
    // open, with 3,000 QSOs it added still in the WAL. A quarter of the way
    // through the reads of a refill, the logging program checkpoints: SQLite
    // copies the QSOs into the log under the refill, which lists them with
    // the rest and says nothing. So too when the logging program has edited
    // QSOs in place (pages of the table only, the log's header as it was)
    // and its checkpoint runs, start to end, just as the refill has taken its
    // read lock and reads the log's header. Or another program writes a copy
    // of the log from before them over it in place: the refill says so and
    // keeps the list.
    void writtenDuringRefillInWalMode_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("edited");
        QTest::newRow("checkpoint by the logging program") << "checkpoint" << false;
        QTest::newRow("checkpoint of QSOs edited in place, as the lock is taken") << "checkpoint" << true;
        QTest::newRow("written over by another program") << "written over" << false;
    }

    void writtenDuringRefillInWalMode()
    {
        QFETCH(QString, change);
        QFETCH(bool, edited);
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        QString log, shm;
        QVERIFY(walLog(&log, &shm));
        const QString older = QFileInfo(log).absolutePath() + QStringLiteral("/older.sql");
        QVERIFY(QFile::copy(log, older));
        LogReads reads;
        HeaderReads headerReads;
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 30000);
        const QStringList shown = calls();

        Shell writer(log);
        QVERIFY(writer.run(
            edited ? QStringLiteral("PRAGMA wal_autocheckpoint = 0; UPDATE qso_table SET call = replace(call, 'A', 'Q') "
                                    "WHERE pk % 50 = 0;")
                   : QStringLiteral("PRAGMA wal_autocheckpoint = 0; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i "
                                    "+ 1 FROM n WHERE i < 3000) INSERT INTO qso_table (call, qso_start, rx_frequency, "
                                    "mode, rst_sent) SELECT 'KA9W' || i, 1900000000 + i, 14.074, 'FT8', '-05' FROM n;")));
        QVERIFY(QFileInfo(log + QStringLiteral("-wal")).size() > 100000);
        const QByteArray name = QFile::encodeName(log);
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);
        bool changed = false;
        const auto write = [&] {
            changed = change == QLatin1String("checkpoint")
                          ? writer.run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE);"))
                          : run(QStringLiteral("dd"), {QStringLiteral("if=") + older, QStringLiteral("of=") + log,
                                                       QStringLiteral("bs=65536"), QStringLiteral("conv=notrunc"),
                                                       QStringLiteral("status=none")});
        };
        // The header is read as the refill begins, then once it holds its lock.
        if (edited)
            headerReads.arm(2, write);
        else
            reads.arm(int(QFileInfo(log).size() / 4096 / 4), write);
        QLineEdit* field = winMain()->txtCall();
        {
            Watchdog guard(("keystroke while the log is written: " + change).toStdString());
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(edited ? headerReads.fired : reads.fired);
        QVERIFY(changed);
        // The log's file itself was written while the refill read it.
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QVERIFY(after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
        if (change == QLatin1String("checkpoint")) {
            QVERIFY2(scripted().log().isEmpty(), qPrintable(scripted().log().join(QLatin1Char('|'))));
            QCOMPARE(calls(), freshCalls(log, QStringLiteral("a")));
            QVERIFY(edited || calls().contains(QStringLiteral("KA9W1")));
        } else {
            QCOMPARE(scripted().log(),
                     QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
                                 QStringLiteral("\n\n") + SQLiteDatabase::plainCause(SQLITE_IOERR_SHORT_READ)});
            QCOMPARE(calls(), shown);
        }
    }

    // A log in WAL mode, open in the program, which has listed it a few
    // times. The logging program (a real sqlite3 shell) adds a QSO and
    // closes; then it starts again and adds another. The program's
    // connection holds a lock on the log all the while, so the first
    // logging program, closing, leaves the WAL and its index to the
    // connection still reading them, and every keystroke lists each new QSO.
    void loggingProgramRestartedWhileOpen()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        QString log, shm;
        QVERIFY(walLog(&log, &shm));
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 30000);
        QLineEdit* field = winMain()->txtCall();
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(list()->ListCount(), 30000);

        {
            Shell first(log);
            QVERIFY(first.run(addQso(QStringLiteral("KA9ONE"), 1)));
            first.close();
        }
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30001);
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("KA9ONE"));

        Shell next(log);
        QVERIFY(next.run(addQso(QStringLiteral("KA9TWO"), 2)));
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30002);
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("KA9TWO"));
        QCOMPARE(calls(), freshCalls(log, QString()));
    }

    // A log in WAL mode, open in the program. The logging program (a real
    // sqlite3 shell) adds a QSO and writes its WAL back into the log, which
    // the next keystroke lists; then it closes, with nothing left to copy,
    // so the log's file stays as it was. The program's connection holds its
    // lock on the log all the while (reading the header closes no
    // descriptor of the log), so the closing logging program leaves the WAL
    // and its index in place. Started again, it adds a QSO to them, and the
    // next keystroke lists it.
    void loggingProgramClosedAndStartedAgain()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        QString log, shm;
        QVERIFY(walLog(&log, &shm));
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 30000);
        QLineEdit* field = winMain()->txtCall();

        auto first = std::make_unique<Shell>(log);
        QVERIFY(first->run(addQso(QStringLiteral("KA9ONE"), 1) + QStringLiteral(" PRAGMA wal_checkpoint(TRUNCATE);")));
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30001);
        const QByteArray name = QFile::encodeName(log);
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);
        first->close();
        first.reset();
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        Shell next(log);
        QVERIFY(next.run(addQso(QStringLiteral("KA9TWO"), 2)));
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30002);
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("KA9TWO"));
        QCOMPARE(calls(), freshCalls(log, QString()));
    }

    // A log in WAL mode that the logging program (a real sqlite3 shell) holds
    // open, with QSOs it wrote still in the WAL, not checkpointed. Another
    // program cuts the log's -shm to nothing (truncate): between two
    // keystrokes, or while a refill reads the log's pages from the file (the
    // cache dropped by the writer's last QSO). SQLite has the -shm mapped;
    // the keystroke ends no program, says which file was cut, and keeps the
    // list. Once the writer is gone, the next keystroke lists every QSO,
    // those in the WAL too.
    void sideFileCut_data()
    {
        QTest::addColumn<bool>("duringRefill");
        QTest::newRow("between two keystrokes") << false;
        QTest::newRow("during a refill") << true;
    }

    void sideFileCut()
    {
        QFETCH(bool, duringRefill);
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        QString log, shm;
        QVERIFY(walLog(&log, &shm));

        Shell writer(log);
        QVERIFY(writer.run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; ") + addQso(QStringLiteral("KA9WAL"), 1)));
        LogReads reads;
        QVERIFY(openMainWindow(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30001);
        QVERIFY(QFileInfo(shm).size() > 0);
        const QStringList shown = calls();

        const QStringList cut{QStringLiteral("-s"), QStringLiteral("0"), shm};
        bool changed = false;
        if (duringRefill) {
            QVERIFY(writer.run(addQso(QStringLiteral("KA9WAL2"), 2)));
            reads.arm(int(QFileInfo(log).size() / 4096 / 4), [&] { changed = run(QStringLiteral("truncate"), cut); });
        } else {
            changed = run(QStringLiteral("truncate"), cut);
        }
        QLineEdit* field = winMain()->txtCall();
        {
            Watchdog guard("keystroke on a log whose -shm was cut");
            field->setText(QStringLiteral("a"));
        }
        QVERIFY(changed);
        QVERIFY(!duringRefill || reads.fired);
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kSearch +
                             QStringLiteral("\n\n") + shm +
                             QStringLiteral(", which SQLite keeps beside the log, was cut short or replaced by "
                                            "another program while the log was read. Once it is whole again, or the "
                                            "program that writes the log has closed it, the list reads the log "
                                            "afresh.")});
        QCOMPARE(calls(), shown);

        // The logging program is gone: the next keystroke lists, the QSOs
        // it left in the WAL with the rest.
        writer.kill();
        scripted().clear();
        {
            Watchdog guard("keystroke once the writer is gone");
            field->setText(QString());
        }
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), duringRefill ? 30002 : 30001);
        QCOMPARE(calls(), freshCalls(log, QString()));
        QCOMPARE(list()->Cell(0, 0), duringRefill ? QStringLiteral("KA9WAL2") : QStringLiteral("KA9WAL"));
    }

    // Two logs open in the program, each on a connection of its own: the
    // -shm of the second log (in WAL mode) is cut, and its connection meets
    // the cut while a statement on the first log is reading its rows. That
    // connection fails and names its -shm; the statement on the first log
    // reads on to its last row, since no file of its log was cut.
    void cutOfAnotherLogsFile()
    {
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString other = folder + QStringLiteral("/other.sql");
        DemoLog::Options o;
        o.count = 30000;
        QVERIFY(DemoLog::write(log, o));
        o.count = 200;
        QVERIFY(DemoLog::write(other, o));
        QVERIFY(execSql(other, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        const QString otherShm = QFileInfo(other).canonicalFilePath() + QStringLiteral("-shm");

        SQLiteDatabase first;
        first.setDatabaseFile(log);
        QVERIFY(first.Connect());
        SQLiteDatabase second;
        second.setDatabaseFile(other);
        QVERIFY(second.Connect());
        QVERIFY(QFileInfo(otherShm).size() > 0);

        std::unique_ptr<RecordSet> rows = first.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
        QVERIFY(rows);
        int count = 0;
        for (; count < 10 && !rows->atEnd(); rows->MoveNext())
            ++count;
        QVERIFY(run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), otherShm}));
        QVERIFY(!second.SQLSelect(kSearch, {ListQueries::searchPattern(QString())}));
        QCOMPARE(second.ErrorCode(), SQLITE_IOERR_SHMMAP);
        QVERIFY2(second.ErrorCause().startsWith(otherShm + QStringLiteral(", which SQLite keeps beside the log")),
                 qPrintable(second.ErrorCause()));

        for (; !rows->atEnd(); rows->MoveNext())
            ++count;
        QCOMPARE(rows->ErrorCode(), 0);
        QCOMPARE(rows->ErrorCause(), QString());
        QCOMPARE(count, 30000);
    }

    // The log (rollback journal) is cut short under a statement, which
    // fails and names the cut; the log is copied back whole and the next
    // statement lists it. Then, while a later statement reads the log, the
    // -shm of another log in WAL mode is cut and met by that log's
    // connection: the fault is not this log's, and this log's own cut,
    // told already, is not counted again. The statement reads on to its
    // last row, and so does the next.
    void ownCutNotCountedAgain()
    {
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString whole = folder + QStringLiteral("/whole.sql");
        const QString other = folder + QStringLiteral("/other.sql");
        DemoLog::Options o;
        o.count = 30000;
        QVERIFY(DemoLog::write(log, o));
        QVERIFY(QFile::copy(log, whole));
        o.count = 200;
        QVERIFY(DemoLog::write(other, o));
        QVERIFY(execSql(other, {QStringLiteral("PRAGMA journal_mode = WAL")}));
        const QString otherShm = QFileInfo(other).canonicalFilePath() + QStringLiteral("-shm");
        const auto countRows = [](RecordSet* rows, int limit) {
            int count = 0;
            for (; count < limit && !rows->atEnd(); rows->MoveNext())
                ++count;
            return count;
        };

        SQLiteDatabase first;
        first.setDatabaseFile(log);
        QVERIFY(first.Connect());
        SQLiteDatabase second;
        second.setDatabaseFile(other);
        QVERIFY(second.Connect());
        const std::uint64_t cutsBefore = SQLiteFileGuard::cutCount();
        {
            std::unique_ptr<RecordSet> rows = first.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
            QVERIFY(rows);
            QCOMPARE(countRows(rows.get(), 10), 10);
            QVERIFY(run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("8192"), log}));
            QVERIFY(countRows(rows.get(), 30000) < 30000 - 10);
            QCOMPARE(rows->ErrorCode(), SQLITE_IOERR_SHORT_READ);
        }
        QCOMPARE(SQLiteFileGuard::cutCount(), cutsBefore + 1);
        QVERIFY(run(QStringLiteral("cp"), {whole, log}));
        {
            std::unique_ptr<RecordSet> rows = first.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
            QVERIFY2(rows, qPrintable(first.ErrorCause()));
            QCOMPARE(countRows(rows.get(), 30000), 30000);
            QCOMPARE(rows->ErrorCode(), 0);
        }

        std::unique_ptr<RecordSet> rows = first.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
        QVERIFY(rows);
        int count = countRows(rows.get(), 10);
        QVERIFY(run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), otherShm}));
        QVERIFY(!second.SQLSelect(kSearch, {ListQueries::searchPattern(QString())}));
        QCOMPARE(second.ErrorCode(), SQLITE_IOERR_SHMMAP);
        QCOMPARE(SQLiteFileGuard::cutCount(), cutsBefore + 2);
        count += countRows(rows.get(), 30000);
        QVERIFY2(rows->ErrorCode() == 0, qPrintable(rows->ErrorCause()));
        QCOMPARE(count, 30000);
        rows = first.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
        QVERIFY2(rows, qPrintable(first.ErrorCause()));
        QCOMPARE(countRows(rows.get(), 30000), 30000);
        QCOMPARE(rows->ErrorCode(), 0);
    }

    // More faults on the maps of other logs' files than the guard keeps
    // one by one, while this log's connection is open: `count` other logs
    // in WAL mode, each with a connection of its own, whose -shm is cut
    // (truncate) and met by that connection, which names it. True when
    // every one of them failed so.
    bool cutOtherLogs(int count)
    {
        const QString folder = newFolder();
        DemoLog::Options o;
        o.count = 50;
        for (int i = 0; i < count; ++i) {
            const QString other = folder + QStringLiteral("/other%1.sql").arg(i);
            if (!DemoLog::write(other, o) || !execSql(other, {QStringLiteral("PRAGMA journal_mode = WAL")}))
                return false;
            SQLiteDatabase db;
            db.setDatabaseFile(other);
            if (!db.Connect())
                return false;
            const QString shm = QFileInfo(other).canonicalFilePath() + QStringLiteral("-shm");
            if (!run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), shm}) ||
                db.SQLSelect(kSearch, {ListQueries::searchPattern(QString())}) ||
                db.ErrorCode() != SQLITE_IOERR_SHMMAP || !db.ErrorCause().startsWith(shm))
                return false;
        }
        return true;
    }

    // Forty other logs' -shm files are cut and met while this log is open,
    // more faults than the guard keeps one by one. A statement reading
    // this log meanwhile reads on to its last row, and the next lists every
    // row too: none of the faults was on a file of this log. Where this
    // log's own -shm was cut first (met by another connection of the
    // program, which shares its map of the -shm), that cut is not lost
    // among the others: the next statement opens the connection afresh, and
    // lists the QSO that a new logging program adds after the cut, which a
    // connection going on with its zeros would never see.
    void manyCutsOfOtherLogs_data()
    {
        QTest::addColumn<bool>("ownCutFirst");
        QTest::newRow("while a statement reads this log") << false;
        QTest::newRow("after this log's own -shm was cut") << true;
    }

    void manyCutsOfOtherLogs()
    {
        QFETCH(bool, ownCutFirst);
        constexpr int others = 40;
        if (ownCutFirst && QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        const auto countRows = [](RecordSet* rows) {
            int count = 0;
            for (; !rows->atEnd(); rows->MoveNext())
                ++count;
            return count;
        };
        const std::uint64_t cutsBefore = SQLiteFileGuard::cutCount();
        if (!ownCutFirst) {
            const QString log = newFolder() + QStringLiteral("/log.sql");
            DemoLog::Options o;
            o.count = 30000;
            QVERIFY(DemoLog::write(log, o));
            SQLiteDatabase db;
            db.setDatabaseFile(log);
            QVERIFY(db.Connect());
            std::unique_ptr<RecordSet> rows = db.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
            QVERIFY(rows);
            int count = 0;
            for (; count < 10 && !rows->atEnd(); rows->MoveNext())
                ++count;
            QVERIFY(cutOtherLogs(others));
            QVERIFY(SQLiteFileGuard::cutCount() >= cutsBefore + others);
            count += countRows(rows.get());
            QVERIFY2(rows->ErrorCode() == 0, qPrintable(rows->ErrorCause()));
            QCOMPARE(count, 30000);
            rows = db.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
            QVERIFY2(rows, qPrintable(db.ErrorCause()));
            QCOMPARE(countRows(rows.get()), 30000);
            QCOMPARE(rows->ErrorCode(), 0);
            return;
        }

        QString log, shm;
        QVERIFY(walLog(&log, &shm));
        auto writer = std::make_unique<Shell>(log);
        QVERIFY(writer->run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; ") + addQso(QStringLiteral("KA9WAL"), 1)));
        SQLiteDatabase db;
        db.setDatabaseFile(log);
        QVERIFY(db.Connect());
        {
            std::unique_ptr<RecordSet> rows = db.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
            QVERIFY(rows);
            QCOMPARE(countRows(rows.get()), 30001);
        }
        {
            SQLiteDatabase another;
            another.setDatabaseFile(log);
            QVERIFY(another.Connect());
            QVERIFY(run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), shm}));
            QVERIFY(!another.SQLSelect(kSearch, {ListQueries::searchPattern(QString())}));
            QCOMPARE(another.ErrorCode(), SQLITE_IOERR_SHMMAP);
        }
        QVERIFY(cutOtherLogs(others));
        QVERIFY(SQLiteFileGuard::cutCount() >= cutsBefore + 1 + others);

        writer.reset();
        Shell next(log);
        QVERIFY(next.run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; ") + addQso(QStringLiteral("KA9NEW"), 2)));
        std::unique_ptr<RecordSet> rows = db.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
        QVERIFY2(rows, qPrintable(db.ErrorCause()));
        QCOMPARE(rows->IdxField(1), QStringLiteral("KA9NEW"));
        QCOMPARE(countRows(rows.get()), 30002);
        QCOMPARE(rows->ErrorCode(), 0);
    }

    // A SIGBUS that is not from a map SQLite made (a file the program
    // itself maps, cut short under it) goes on to the handler that was there
    // before the guard, with or without the fault's details, or ends the
    // process as without the guard: the guard takes only faults in SQLite's
    // maps, though a log is mapped at that moment. Run in a child, which
    // installs its handler before any connection installs the guard.
    void busFaultOfAnotherMap_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::newRow("a handler with the fault's details") << "siginfo";
        QTest::newRow("a plain handler") << "plain";
        QTest::newRow("none: the process ends") << "default";
    }

    void busFaultOfAnotherMap()
    {
        QFETCH(QString, earlier);
        if (!inChild(kBusChild)) {
            const ChildEnd end = runInChild(kBusChild);
            if (earlier == QLatin1String("default")) {
                QVERIFY2(end.crashed, qPrintable(end.output));
                QCOMPARE(end.code, SIGBUS);
            } else {
                QVERIFY2(!end.crashed, qPrintable(end.output));
                QCOMPARE(end.code, kBusReached);
            }
            return;
        }
        QVERIFY(!SQLiteFileGuard::mapsGuarded());
        struct sigaction action {};
        ::sigemptyset(&action.sa_mask);
        if (earlier == QLatin1String("siginfo")) {
            action.sa_sigaction = &earlierBusHandler;
            action.sa_flags = SA_SIGINFO;
        } else {
            action.sa_handler = earlier == QLatin1String("plain") ? &earlierPlainBusHandler : SIG_DFL;
        }
        QCOMPARE(::sigaction(SIGBUS, &action, nullptr), 0);

        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        DemoLog::Options o;
        o.count = 3000;
        QVERIFY(DemoLog::write(log, o));
        SQLiteDatabase db;
        db.setDatabaseFile(log);
        QVERIFY(db.Connect());
        QVERIFY(SQLiteFileGuard::mapsGuarded());
        std::unique_ptr<RecordSet> rows = db.SQLSelect(kSearch, {ListQueries::searchPattern(QString())});
        QVERIFY(rows && !rows->atEnd());

        QFile own(folder + QStringLiteral("/own"));
        QVERIFY(own.open(QIODevice::ReadWrite));
        QVERIFY(own.write(QByteArray(2 * 65536, 'x')) == 2 * 65536);
        QVERIFY(own.flush());
        void* map = ::mmap(nullptr, 2 * 65536, PROT_READ, MAP_SHARED, own.handle(), 0);
        QVERIFY(map != MAP_FAILED);
        QVERIFY(own.resize(0));
        g_busAddress = static_cast<volatile char*>(map) + 65536 + 10;
        const char c = *g_busAddress;
        QFAIL(qPrintable(QStringLiteral("the map of a file cut short read '%1'").arg(QLatin1Char(c))));
    }

    // A cut -shm that this connection does not meet itself, while the
    // logging program holds the log open with QSOs in its WAL: another
    // connection of the program meets it first (and says which file), or
    // the cut comes while the connection reads the log's schema as the
    // program starts (at the second read of the log), which goes on to
    // the end, also where the bound on its steps is looked at after the
    // cut, and the program starts without a word. SQLite shares a -shm's
    // map among the connections of a process, and what this one holds there
    // is zeros: the next statement opens the connection afresh. Then a new
    // logging program brings the -shm back and adds QSOs, and each
    // keystroke lists them; a connection that went on with its zeros would
    // never see them.
    void sideFileCutMetElsewhere_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("views");
        QTest::newRow("met first by another connection") << "another connection" << 0;
        QTest::newRow("while the schema is read at the start") << "start" << 0;
        // Reading the schema takes SQLite's machine thousands of steps, so
        // the bound on them is looked at after the cut.
        QTest::newRow("while a large schema is read at the start") << "start" << 600;
    }

    void sideFileCutMetElsewhere()
    {
        QFETCH(QString, where);
        QFETCH(int, views);
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        QString log, shm;
        QVERIFY(walLog(&log, &shm));
        QStringList createViews;
        for (int i = 0; i < views; ++i)
            createViews << QStringLiteral("CREATE VIEW contest_view_%1 AS SELECT call FROM qso_table WHERE pk = %1").arg(i);
        QVERIFY(createViews.isEmpty() || execSql(log, createViews));
        const QStringList cut{QStringLiteral("-s"), QStringLiteral("0"), shm};
        auto writer = std::make_unique<Shell>(log);
        QVERIFY(writer->run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; ") + addQso(QStringLiteral("KA9WAL"), 1)));

        LogReads reads;
        const std::uint64_t cutsBefore = SQLiteFileGuard::cutCount();
        if (where == QLatin1String("start")) {
            bool changed = false;
            reads.arm(2, [&] { changed = run(QStringLiteral("truncate"), cut); });
            QVERIFY2(openMainWindow(log), qPrintable(scripted().log().join(QLatin1Char('|'))));
            QVERIFY(changed);
        } else {
            QVERIFY(openMainWindow(log));
            SQLiteDatabase other;
            other.setDatabaseFile(log);
            QVERIFY(other.Connect());
            QVERIFY(run(QStringLiteral("truncate"), cut));
            QVERIFY(!other.SQLSelect(kSearch, {ListQueries::searchPattern(QString())}));
            QCOMPARE(other.ErrorCode(), SQLITE_IOERR_SHMMAP);
            QVERIFY2(other.ErrorCause().startsWith(shm + QStringLiteral(", which SQLite keeps beside the log")),
                     qPrintable(other.ErrorCause()));
        }
        // The longer read of a large schema may meet the cut in more than one page of the -shm.
        if (views == 0)
            QCOMPARE(SQLiteFileGuard::cutCount(), cutsBefore + 1);
        else
            QVERIFY(SQLiteFileGuard::cutCount() > cutsBefore);
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30001);

        writer.reset();
        Shell next(log);
        QVERIFY(next.run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; ") + addQso(QStringLiteral("KA9NEW"), 2)));
        QLineEdit* field = winMain()->txtCall();
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30002);
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("KA9NEW"));
        QVERIFY(next.run(addQso(QStringLiteral("KA9NEW2"), 3)));
        field->setText(QStringLiteral("a"));
        field->setText(QString());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 30003);
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("KA9NEW2"));
        QCOMPARE(calls(), freshCalls(log, QString()));
    }

    // The logging program (a real sqlite3 shell) adds a table to a log in
    // WAL mode, left in the WAL, and another program then cuts the log's
    // -shm short: its first page, with the index's header, stays, the index
    // of the WAL's pages past it is gone. A statement on the new table finds
    // it missing from the schema this connection holds, so preparing it
    // reads the log's first page again, through the index, which now reads
    // as zeros: SQLite finds the page in the log's file, where the table is
    // not yet, and the prepare fails. The failure names the -shm, not the
    // table SQLite could not find; once the logging program is gone, the
    // next statement, on a connection opened afresh, finds the table.
    void sideFileCutWhilePrepared()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        QString log, shm;
        QVERIFY(walLog(&log, &shm));
        Shell writer(log);
        QVERIFY(writer.run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; ") + addQso(QStringLiteral("KA9WAL"), 1)));
        SQLiteDatabase db;
        db.setDatabaseFile(log);
        QVERIFY(db.Connect());
        {
            std::unique_ptr<RecordSet> rows = db.SQLSelect(QStringLiteral("SELECT count(*) FROM qso_table"));
            QVERIFY(rows && !rows->atEnd());
            QCOMPARE(rows->IdxField(1), QStringLiteral("30001"));
        }

        QVERIFY(writer.run(QStringLiteral("CREATE TABLE contest_table (call TEXT); "
                                          "INSERT INTO contest_table VALUES ('KA9NEW');")));
        QVERIFY(QFileInfo(shm).size() > 4096);
        const std::uint64_t cutsBefore = SQLiteFileGuard::cutCount();
        QVERIFY(run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("4096"), shm}));
        const QString onNewTable = QStringLiteral("SELECT call FROM contest_table");
        QVERIFY(!db.SQLSelect(onNewTable));
        QVERIFY(SQLiteFileGuard::cutCount() > cutsBefore);
        QVERIFY2(db.ErrorCause().startsWith(shm + QStringLiteral(", which SQLite keeps beside the log, was cut short")),
                 qPrintable(db.ErrorMessage() + QStringLiteral(" / ") + db.ErrorCause()));
        QCOMPARE(db.ErrorCode(), SQLITE_IOERR_SHMMAP);

        writer.kill();
        std::unique_ptr<RecordSet> rows = db.SQLSelect(onNewTable);
        QVERIFY2(rows, qPrintable(db.ErrorMessage() + QStringLiteral(" / ") + db.ErrorCause()));
        QVERIFY(!rows->atEnd());
        QCOMPARE(rows->IdxField(1), QStringLiteral("KA9NEW"));
    }

    // The log, or the -shm of a log in WAL mode, is cut to nothing
    // (truncate) while a connection opens it and reads its schema: what
    // SQLite read there was not the log, and the connection fails, naming
    // the file that was cut, not saying that the file is no database or is
    // malformed, nor that the statement took too much work. The log is cut
    // at a read of its file, or, in a large schema, whose reading takes
    // SQLite's machine thousands of steps (so that the bound on them is
    // looked at after the cut), under the map of the log; the -shm is cut
    // while SQLite reads a large schema that the logging program (a real
    // sqlite3 shell) left in the WAL, under the map of the -shm.
    void fileCutWhileConnecting_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("views");
        QTest::addColumn<int>("atRead");
        QTest::addColumn<bool>("inTheMap");
        QTest::newRow("log, small schema, at its first page") << "log" << 0 << 2 << false;
        QTest::newRow("log, large schema, at its first page") << "log" << 600 << 2 << false;
        QTest::newRow("log, large schema, before it is mapped") << "log" << 600 << 3 << false;
        QTest::newRow("log, large schema, in the map") << "log" << 600 << 10 << true;
        QTest::newRow("-shm, large schema in the WAL") << "-shm" << 600 << 10 << true;
    }

    void fileCutWhileConnecting()
    {
        QFETCH(QString, file);
        QFETCH(int, views);
        QFETCH(int, atRead);
        QFETCH(bool, inTheMap);
        const bool shmCut = file == QLatin1String("-shm");
        if (shmCut && QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is needed");
        QString createViews;
        for (int i = 0; i < views; ++i)
            createViews += QStringLiteral("CREATE VIEW contest_view_%1 AS SELECT call FROM qso_table WHERE pk = %1; ").arg(i);
        QString log, cutFile;
        std::unique_ptr<Shell> writer;
        if (shmCut) {
            QVERIFY(walLog(&log, &cutFile));
            writer = std::make_unique<Shell>(log);
            QVERIFY(writer->run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; BEGIN; ") + createViews +
                                QStringLiteral("COMMIT;")));
        } else {
            log = cutFile = newFolder() + QStringLiteral("/log.sql");
            DemoLog::Options o;
            o.count = 3000;
            QVERIFY(DemoLog::write(log, o));
            QVERIFY(createViews.isEmpty() || execSql(log, {QStringLiteral("BEGIN; ") + createViews + QStringLiteral("COMMIT;")}));
        }
        const QString cause = shmCut ? cutFile + QStringLiteral(", which SQLite keeps beside the log, was cut short or "
                                                                  "replaced by another program while the log was "
                                                                  "read. Once it is whole again, or the program that "
                                                                  "writes the log has closed it, the list reads the "
                                                                  "log afresh.")
                                     : SQLiteDatabase::plainCause(SQLITE_IOERR_SHORT_READ);
        LogReads reads(LogReads::Mapped, shmCut ? LogReads::WalCounted : LogReads::WalNotCounted);
        bool changed = false;
        reads.arm(atRead, [&] { changed = run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), cutFile}); });
        SQLiteDatabase db;
        db.setDatabaseFile(log);
        const std::uint64_t cutsBefore = SQLiteFileGuard::cutCount();
        QVERIFY(!db.Connect());
        QVERIFY(changed);
        QCOMPARE(SQLiteFileGuard::cutCount() > cutsBefore, inTheMap);
        QVERIFY2(db.ErrorCause() == cause,
                 qPrintable(QString::number(db.ErrorCode()) + QStringLiteral(": ") + db.ErrorMessage()));
        QCOMPARE(db.ErrorCode(), shmCut ? SQLITE_IOERR_SHMMAP : SQLITE_IOERR_SHORT_READ);
        QVERIFY(db.ErrorMessage().endsWith(QStringLiteral("\n\n") + cause));
        // Not connected: no statement runs, and none opens the log afresh by itself.
        QVERIFY(!db.isConnected());
        QVERIFY(!db.SQLSelect(kSearch, {ListQueries::searchPattern(QString())}));
        QCOMPARE(db.ErrorCode(), SQLITE_MISUSE);
    }

    // A backup of another page size copied over the log in place, between
    // two keystrokes: the next keystroke lists the backup, and the page
    // cache is counted in the backup's pages: it holds all of the log, and
    // the room the heap's bound leaves it is what those pages take.
    void replacedByOtherPageSize_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("backupPageSize");
        QTest::newRow("smaller pages") << 4096 << 1024;
        QTest::newRow("larger pages") << 1024 << 16384;
    }

    void replacedByOtherPageSize()
    {
        QFETCH(int, pageSize);
        QFETCH(int, backupPageSize);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.sql");
        const QString backup = folder + QStringLiteral("/backup.sql");
        DemoLog::Options o;
        o.count = 20000;
        QVERIFY(DemoLog::write(log, o));
        o.count = 12000;
        QVERIFY(DemoLog::write(backup, o));
        const QString size = QStringLiteral("PRAGMA page_size = %1");
        QVERIFY(execSql(log, {size.arg(pageSize), QStringLiteral("VACUUM")}));
        QVERIFY(execSql(backup, {size.arg(backupPageSize), QStringLiteral("VACUUM")}));
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 20000);

        QVERIFY(run(QStringLiteral("cp"), {backup, log}));
        winMain()->txtCall()->setText(QStringLiteral("a"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), freshCalls(log, QStringLiteral("a")));
        winMain()->txtCall()->setText(QString());
        QCOMPARE(list()->ListCount(), 12000);
        const auto pragma = [](const char* name) {
            auto rs = modGlobals::MLDXdb->SQLSelect(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
            return rs ? rs->IdxField(1).toLongLong() : -1;
        };
        QCOMPARE(pragma("page_size"), qint64(backupPageSize));
        const qint64 cachePages = pragma("cache_size");
        QVERIFY2(cachePages * backupPageSize >= QFileInfo(log).size(), qPrintable(QString::number(cachePages)));
        QCOMPARE(modGlobals::MLDXdb->pageCacheRoom(), cachePages * (backupPageSize + 512));
    }

    // A log that no program changes is not read again from one refill to the
    // next, though it is far larger than SQLite's own cache: the keystroke
    // reads what tells whether the log has changed, not its pages. Through
    // the map its pages are the system's, fetched without a read; where no
    // map serves them, they stay in the page cache. Once the logging program
    // has changed the log, the pages are read afresh, once.
    void unchangedLogReadFromTheCache_data()
    {
        QTest::addColumn<bool>("mapped");
        QTest::newRow("through the map") << true;
        QTest::newRow("no map: the page cache") << false;
    }

    void unchangedLogReadFromTheCache()
    {
        QFETCH(bool, mapped);
        const QString log = newFolder() + QStringLiteral("/log.sql");
        DemoLog::Options o;
        o.count = 160000;
        QVERIFY(DemoLog::write(log, o));
        const int pages = int(QFileInfo(log).size() / 4096);
        QVERIFY(pages > 2500); // 10 MB: more than SQLite's default cache, and four times more
        LogReads reads(mapped ? LogReads::Mapped : LogReads::Unmapped);
        // Through the map, only copies into the page cache are reads of the log.
        const auto copied = [&] { return mapped ? reads.copies : reads.reads; };
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 160000);

        QLineEdit* field = winMain()->txtCall();
        const QStringList withA = freshCalls(log, QStringLiteral("a"));
        reads.arm(0, nullptr);
        field->setText(QStringLiteral("a"));
        QVERIFY2(copied() < 5, qPrintable(QString::number(copied())));
        QCOMPARE(calls(), withA);
        field->setText(QString());
        QCOMPARE(list()->ListCount(), 160000);
        QVERIFY2(copied() < 10, qPrintable(QString::number(copied())));
        if (mapped)
            QVERIFY2(reads.reads > pages, qPrintable(QString::number(reads.reads))); // fetched through the map

        // Changed by the logging program: read afresh, once.
        QVERIFY(execSql(log, {QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('KA9NEW', 1900000000)")}));
        reads.arm(0, nullptr);
        field->setText(QStringLiteral("a"));
        QVERIFY2(reads.reads > pages / 2, qPrintable(QString::number(reads.reads)));
        const int afresh = copied();
        field->setText(QString());
        QCOMPARE(list()->ListCount(), 160001);
        QVERIFY2(copied() < afresh + 5, qPrintable(QString::number(copied())));
    }
};

BREVITO_TEST_MAIN(TestHostileLogChanges)
#include "test_hostilelogchanges.moc"
