// A log that the logging program has open at the same time: it holds the
// write lock, commits new QSOs while the list refills, or the file is deleted
// or replaced under the running program. The refill waits for the lock no
// longer than the busy timeout, reports what it cannot read, keeps the list,
// and the next refill shows what the logging program committed.
#include "DefaultVfsOverride.h"
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "SqliteShell.h"
#include "TestMain.h"

#include "DemoLog.h"
#include "ListBox.h"
#include "SQLiteDatabase.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <memory>
#include <sqlite3.h>

using namespace testsupport;

namespace {


const QString kMldxList =
    QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table order by qso_start desc");

// SQLite's busy wait without the waiting: while installed, connections opened
// use the default file system with its sleep replaced by a call to `onWait`.
// A refill that waits for a lock so returns at once, and the test can act at
// the moment it waits. The requested sleeps are added up.
class BusyWaits {
public:
    BusyWaits() { s_current = this; }
    ~BusyWaits() { s_current = nullptr; }

    int waits = 0;
    qint64 sleptMicroseconds = 0;
    std::function<void()> onWait;

private:
    static int sleep(sqlite3_vfs* vfs, int microseconds)
    {
        BusyWaits* self = s_current;
        if (!self) // a connection that outlived the test sleeps for real
            return DefaultVfsOverride::real()->xSleep(vfs, microseconds);
        ++self->waits;
        self->sleptMicroseconds += microseconds;
        if (self->onWait) {
            auto action = std::move(self->onWait);
            self->onWait = nullptr;
            action();
        }
        return microseconds;
    }

    DefaultVfsOverride m_vfs{"brevito-test-busy-waits", [](sqlite3_vfs& v) { v.xSleep = &BusyWaits::sleep; }};
    static inline BusyWaits* s_current = nullptr;
};

// The logging program: runs statements on the log and returns when they are done.
class LogWriter {
public:
    virtual ~LogWriter() = default;
    virtual bool run(const QString& sql) = 0;
};

// Another connection in this process.
class ConnectionWriter : public LogWriter {
public:
    explicit ConnectionWriter(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, "unix");
        sqlite3_busy_timeout(m_db, 0);
    }
    ~ConnectionWriter() override { sqlite3_close_v2(m_db); }
    bool run(const QString& sql) override
    {
        char* msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK)
            qWarning("writer: %s", msg ? msg : "");
        sqlite3_free(msg);
        return rc == SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
};

// Another process: the sqlite3 shell.
class ProcessWriter : public LogWriter {
public:
    explicit ProcessWriter(const QString& path) : m_shell(path) {}
    ~ProcessWriter() override { m_shell.close(); }
    bool run(const QString& sql) override { return m_shell.run(sql); }

private:
    testsupport::SqliteShell m_shell;
};

bool haveShell()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

std::unique_ptr<LogWriter> writer(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("process"))
        return std::make_unique<ProcessWriter>(path);
    return std::make_unique<ConnectionWriter>(path);
}

void refill()
{
    modGlobals::UpdateListBox(modGlobals::strSQL);
}

QString inUse(const QString& log)
{
    return QStringLiteral("msg:The log database is in use by another program:\n\n") + log +
           QStringLiteral("\n\nThe list keeps what it shows. Try again in a moment.");
}

// The calls of the list statement as a connection opened now reads them.
QStringList freshCalls(const QString& log)
{
    SQLiteDatabase db;
    db.setReadSettings(false);
    db.setDatabaseFile(log);
    QStringList out;
    if (!db.Connect())
        return out;
    for (std::unique_ptr<RecordSet> rs = db.SQLSelect(kMldxList); rs && !rs->atEnd(); rs->MoveNext())
        out << rs->IdxField(1);
    return out;
}

const QString kNewQsos = QStringLiteral(
    "INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) VALUES ('NEW1', 2000000000, 14.074, "
    "'FT8', '-05'); INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) VALUES ('NEW2', "
    "2000000060, 7.074, 'FT8', '+02');");

} // namespace

class TestLogInUse : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_logs = 0;

    QString newLog(const QString& journal, int count = 20)
    {
        const QString path = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_logs));
        DemoLog::Options o;
        o.count = count;
        if (!DemoLog::write(path, o))
            return QString();
        if (journal == QLatin1String("wal") && !execSql(path, {QStringLiteral("PRAGMA journal_mode = WAL")}))
            return QString();
        return path;
    }

    static void addKindColumn()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("connection") << "connection";
        QTest::newRow("process") << "process";
    }

    static void addWriterColumns()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("journal");
        QTest::newRow("connection, rollback journal") << "connection" << "delete";
        QTest::newRow("connection, WAL") << "connection" << "wal";
        QTest::newRow("process, rollback journal") << "process" << "delete";
        QTest::newRow("process, WAL") << "process" << "wal";
    }

private slots:
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    // The logging program holds the write lock for longer than the refill
    // waits. With a rollback journal the refill waits the whole busy timeout
    // and reports; in WAL mode it reads the last commit at once. Either way,
    // the refill after the commit lists the new QSOs.
    void writeLockHeld_data() { addWriterColumns(); }

    void writeLockHeld()
    {
        QFETCH(QString, kind);
        QFETCH(QString, journal);
        if (kind == QLatin1String("process") && !haveShell())
            QSKIP("the sqlite3 shell is needed");
        BusyWaits busy;
        const QString log = newLog(journal);
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 20);
        const QStringList before = calls();
        list()->SetSelected(3, true);

        auto w = writer(kind, log);
        QVERIFY(w->run(QStringLiteral("BEGIN EXCLUSIVE; ") + kNewQsos));
        refill();
        if (journal == QLatin1String("wal")) {
            QCOMPARE(busy.waits, 0);
            QCOMPARE(scripted().log(), QStringList());
            QCOMPARE(calls(), before); // what was committed, not what is being written
        } else {
            QVERIFY(busy.waits > 0);
            QCOMPARE(busy.sleptMicroseconds, qint64(SQLiteDatabase::BusyTimeoutMs) * 1000);
            QCOMPARE(scripted().log(), QStringList{inUse(log)});
            QCOMPARE(calls(), before);
            QVERIFY(list()->Selected(3));
        }

        QVERIFY(w->run(QStringLiteral("COMMIT;")));
        scripted().clear();
        refill();
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), QStringList({QStringLiteral("NEW2"), QStringLiteral("NEW1")}) + before);
    }

    // The logging program commits while the refill waits for its lock: the
    // refill then goes on and lists the new QSOs, without a message.
    void commitWhileRefillWaits_data() { addKindColumn(); }

    void commitWhileRefillWaits()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("process") && !haveShell())
            QSKIP("the sqlite3 shell is needed");
        BusyWaits busy;
        const QString log = newLog(QStringLiteral("delete"));
        QVERIFY(openMainWindow(log));
        const QStringList before = calls();

        auto w = writer(kind, log);
        QVERIFY(w->run(QStringLiteral("BEGIN EXCLUSIVE; ") + kNewQsos));
        bool committed = false;
        busy.onWait = [&] { committed = w->run(QStringLiteral("COMMIT;")); };
        refill();
        QVERIFY(committed);
        QVERIFY(busy.waits > 0);
        QVERIFY(busy.sleptMicroseconds < qint64(SQLiteDatabase::BusyTimeoutMs) * 1000);
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(calls(), QStringList({QStringLiteral("NEW2"), QStringLiteral("NEW1")}) + before);
    }

    // The operator types a call while the logging program keeps the log
    // locked: the first keystroke waits for the lock once and says the log is
    // in use; the others neither wait nor say it again, and the list keeps
    // its rows. Once the lock is gone the next keystroke lists, and a new lock
    // is waited for and told of again.
    void typingWhileLocked_data() { addKindColumn(); }

    void typingWhileLocked()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("process") && !haveShell())
            QSKIP("the sqlite3 shell is needed");
        BusyWaits busy;
        const QString log = newLog(QStringLiteral("delete"));
        QVERIFY(openMainWindow(log));
        const QStringList before = calls();
        list()->SetSelected(3, true);
        QLineEdit* field = winMain()->txtCall();

        auto w = writer(kind, log);
        QVERIFY(w->run(QStringLiteral("BEGIN EXCLUSIVE; ") + kNewQsos));
        scripted().clear();
        QTest::keyClicks(field, QStringLiteral("W1AW"));
        QCOMPARE(field->text(), QStringLiteral("W1AW"));
        QCOMPARE(busy.sleptMicroseconds, qint64(SQLiteDatabase::BusyTimeoutMs) * 1000);
        QCOMPARE(scripted().log(), QStringList{inUse(log)});
        QCOMPARE(calls(), before);
        QVERIFY(list()->Selected(3));

        QVERIFY(w->run(QStringLiteral("COMMIT;")));
        busy.sleptMicroseconds = 0;
        scripted().clear();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("new"));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(busy.sleptMicroseconds, qint64(0));
        QCOMPARE(calls(), (QStringList{QStringLiteral("NEW2"), QStringLiteral("NEW1")}));

        // Locked again: waited for once more, and told once more.
        QVERIFY(w->run(QStringLiteral("BEGIN EXCLUSIVE; DELETE FROM qso_table;")));
        scripted().clear();
        QTest::keyClicks(field, QStringLiteral("12"));
        QCOMPARE(busy.sleptMicroseconds, qint64(SQLiteDatabase::BusyTimeoutMs) * 1000);
        QCOMPARE(scripted().log(), QStringList{inUse(log)});
        QCOMPARE(calls(), (QStringList{QStringLiteral("NEW2"), QStringLiteral("NEW1")}));
        QVERIFY(w->run(QStringLiteral("ROLLBACK;")));
    }

    // A statement that fails for another reason while the log is locked
    // keeps its own message, every time.
    void failingStatementWhileLocked()
    {
        BusyWaits busy;
        const QString log = newLog(QStringLiteral("delete"));
        QVERIFY(openMainWindow(log));
        ConnectionWriter w(log);
        QVERIFY(w.run(QStringLiteral("BEGIN EXCLUSIVE; ") + kNewQsos));
        scripted().clear();
        const QString bad = QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from no_such_table");
        modGlobals::UpdateListBox(bad);
        modGlobals::UpdateListBox(bad);
        const QString msg = QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + bad;
        QCOMPARE(scripted().log(), (QStringList{msg, msg}));
        QCOMPARE(list()->ListCount(), 20);
        QVERIFY(w.run(QStringLiteral("ROLLBACK;")));
    }

    // Locked while the preferences are read: the connection's own message.
    void lockedWhenConnecting()
    {
        BusyWaits busy;
        const QString log = newLog(QStringLiteral("delete"));
        ConnectionWriter w(log);
        QVERIFY(w.run(QStringLiteral("BEGIN EXCLUSIVE; ") + kNewQsos));
        QVERIFY(!openMainWindow(log));
        QCOMPARE(scripted().log(),
                 (QStringList{QStringLiteral("beep"),
                              QStringLiteral("msg:Database Error: 5\n\ndatabase is locked\n\nThe log is in use by "
                                             "another program, which holds it locked. Try again in a moment.")}));
        QCOMPARE(busy.sleptMicroseconds, qint64(SQLiteDatabase::BusyTimeoutMs) * 1000);
        QVERIFY(w.run(QStringLiteral("COMMIT;")));
        closeAllWindows();
        scripted().clear();
        QVERIFY(openMainWindow(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 22);
    }

    // Between two refills the logging program shrinks the log (QSOs deleted,
    // then a VACUUM) and grows it past its first size. Each refill lists what
    // a fresh connection reads, though the program's connection keeps the
    // pages it read before in its cache, which holds the whole log.
    void logShrinksAndGrowsBetweenRefills_data() { addWriterColumns(); }

    void logShrinksAndGrowsBetweenRefills()
    {
        QFETCH(QString, kind);
        QFETCH(QString, journal);
        if (kind == QLatin1String("process") && !haveShell())
            QSKIP("the sqlite3 shell is needed");
        const QString log = newLog(journal, 3000);
        QVERIFY(openMainWindow(log));
        const qint64 full = QFileInfo(log).size();
        const auto cachedBytes = [] {
            std::unique_ptr<RecordSet> cache = modGlobals::MLDXdb->SQLSelect(QStringLiteral("PRAGMA cache_size"));
            return cache ? cache->IdxField(1).toLongLong() * 4096 : 0;
        };
        QVERIFY(cachedBytes() > full);
        const QString checkpoint = journal == QLatin1String("wal") ? QStringLiteral(" PRAGMA wal_checkpoint(TRUNCATE);")
                                                                   : QString();
        auto w = writer(kind, log);
        QVERIFY(w->run(QStringLiteral("DELETE FROM qso_table WHERE pk % 3 != 0; VACUUM;") + checkpoint));
        QVERIFY(QFileInfo(log).size() < full / 2);
        refill();
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 1000);
        QCOMPARE(calls(), freshCalls(log));

        const QString twice = QStringLiteral(
            "INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) SELECT call || 'X', qso_start + 1, "
            "rx_frequency, mode, rst_sent FROM qso_table;");
        QVERIFY(w->run(twice + twice + twice + checkpoint));
        QVERIFY(QFileInfo(log).size() > full);
        refill();
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 8000);
        QCOMPARE(calls(), freshCalls(log));
        QVERIFY(cachedBytes() > QFileInfo(log).size());
    }

    // The logging program drops the QSO table and so makes the log shorter
    // itself: a VACUUM, auto-vacuum at the commit, or in WAL mode a VACUUM
    // and a checkpoint that truncates the log. That is SQLite's own change:
    // the refill's statement fails for what it is, a table that is gone,
    // and no other program is blamed.
    void logShrunkBySQLite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shrink");
        for (const char* kind : {"connection", "process"}) {
            QTest::addRow("%s, VACUUM", kind) << kind << "vacuum";
            QTest::addRow("%s, auto-vacuum", kind) << kind << "auto";
            QTest::addRow("%s, WAL, VACUUM and a checkpoint that truncates", kind) << kind << "wal";
        }
    }

    void logShrunkBySQLite()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shrink);
        if (kind == QLatin1String("process") && !haveShell())
            QSKIP("the sqlite3 shell is needed");
        const QString log = newLog(shrink == QLatin1String("wal") ? QStringLiteral("wal") : QStringLiteral("delete"),
                                   3000);
        if (shrink == QLatin1String("auto"))
            QVERIFY(execSql(log, {QStringLiteral("PRAGMA auto_vacuum = FULL"), QStringLiteral("VACUUM")}));
        QVERIFY(openMainWindow(log));
        QCOMPARE(list()->ListCount(), 3000);
        const qint64 full = QFileInfo(log).size();

        auto w = writer(kind, log);
        const QString sql = shrink == QLatin1String("vacuum") ? QStringLiteral("DROP TABLE qso_table; VACUUM;")
                            : shrink == QLatin1String("auto")
                                ? QStringLiteral("DROP TABLE qso_table;")
                                : QStringLiteral("DROP TABLE qso_table; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);");
        QVERIFY(w->run(sql));
        QVERIFY2(QFileInfo(log).size() < full / 4, qPrintable(QString::number(QFileInfo(log).size())));
        const QStringList before = calls();
        refill();
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + kMldxList});
        QCOMPARE(calls(), before);
    }

    // A statement whose rows end early, cut at the bound on the text they
    // hand out, or at a log another program cut short under them
    // (truncate, the log then copied back whole), lets the log go there,
    // though the caller still holds its rows (as the table lookup's are
    // held): the logging program commits at once, and the next refill lists
    // what it added.
    void rowsEndedEarlyHoldNoLock_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ending");
        for (const char* ending : {"bound", "cut"}) {
            QTest::addRow("%s, connection", ending) << "connection" << ending;
            QTest::addRow("%s, process", ending) << "process" << ending;
        }
    }

    void rowsEndedEarlyHoldNoLock()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ending);
        if (kind == QLatin1String("process") && !haveShell())
            QSKIP("the sqlite3 shell is needed");
        const QString log = newLog(QStringLiteral("delete"), 3000);
        QVERIFY(!log.isEmpty());
        const QString whole = log + QStringLiteral(".whole");
        QVERIFY(QFile::copy(log, whole));
        SQLiteDatabase db;
        db.setDatabaseFile(log);
        QVERIFY(db.Connect());
        std::unique_ptr<RecordSet> rows;
        if (ending == QLatin1String("bound")) {
            const SQLiteDatabase::Limits saved = SQLiteDatabase::limits();
            SQLiteDatabase::limits().textBytes = 4096;
            SQLiteDatabase::limits().textPerLogByte = 0;
            rows = db.SQLSelect(kMldxList);
            int read = 0;
            for (; rows && !rows->atEnd(); rows->MoveNext()) {
                int length = 0;
                rows->fieldUtf8(1, &length);
                ++read;
            }
            SQLiteDatabase::limits() = saved;
            QVERIFY(rows);
            QCOMPARE(rows->ErrorCode(), SQLITE_TOOBIG);
            QVERIFY(read > 0 && read < 3000);
        } else {
            rows = db.SQLSelect(kMldxList);
            QVERIFY(rows);
            int read = 0;
            for (; read < 10 && !rows->atEnd(); rows->MoveNext())
                ++read;
            QCOMPARE(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("8192"), log}),
                     0);
            for (; !rows->atEnd(); rows->MoveNext())
                ++read;
            QCOMPARE(rows->ErrorCode(), SQLITE_IOERR_SHORT_READ);
            QVERIFY(read >= 10 && read < 3000);
            QCOMPARE(QProcess::execute(QStringLiteral("cp"), {whole, log}), 0);
        }

        auto w = writer(kind, log);
        QVERIFY(w->run(kNewQsos));
        std::unique_ptr<RecordSet> again = db.SQLSelect(kMldxList);
        QVERIFY2(again, qPrintable(db.ErrorMessage()));
        QCOMPARE(again->IdxField(1), QStringLiteral("NEW2"));
    }

    // The file under the open connection goes away or is swapped for another:
    // the next refill says so and keeps the list, instead of going on to list
    // a file that is no longer the log.
    void logGoneWhileOpen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted") << "delete";
        QTest::newRow("renamed") << "rename";
        QTest::newRow("replaced by another log") << "replace";
        QTest::newRow("replaced by a text file") << "text";
    }

    void logGoneWhileOpen()
    {
        QFETCH(QString, change);
        const QString log = newLog(QStringLiteral("delete"));
        QVERIFY(openMainWindow(log));
        const QStringList before = calls();
        list()->SetSelected(2, true);

        if (change == QLatin1String("delete")) {
            QVERIFY(QFile::remove(log));
        } else if (change == QLatin1String("rename")) {
            QVERIFY(QFile::rename(log, log + QStringLiteral(".bak")));
        } else {
            const QString other = m_dir.filePath(QStringLiteral("other%1").arg(m_logs));
            if (change == QLatin1String("replace")) {
                DemoLog::Options o;
                o.count = 5;
                o.seed = 99;
                QVERIFY(DemoLog::write(other, o));
            } else {
                QFile f(other);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("not a log\n");
            }
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(log).constData()) == 0);
        }

        refill();
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:The log database has been moved, replaced or deleted since it was "
                                            "opened:\n\n") +
                             log + QStringLiteral("\n\nChoose it again in the preferences and save them.")});
        QCOMPARE(calls(), before);
        QVERIFY(list()->Selected(2));
        // Every further refill says the same, and nothing else happens.
        scripted().clear();
        refill();
        QCOMPARE(scripted().messages().size(), 1);
        QCOMPARE(calls(), before);
    }
};

BREVITO_TEST_MAIN(TestLogInUse)
#include "test_loginuse.moc"
