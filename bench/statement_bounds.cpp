// What the bounds on one statement leave to a real log, and how soon they
// cut a statement that would never end.
//
//   bench_statement_bounds [QSOs ...]   (default 1,000,000 and 5,500,000)
//
// For each count: a demo log with its index on the start time, the same
// without the index (every listing sorts all rows), and a dense log without
// the index (six short columns, as small a row as a log has); for each, the
// all-QSOs query and a search that every call matches, on a connection as the
// program opens it: the rows, the time, the log's size, the bounds for that
// size, and the share of each bound used (steps, SQLite's heap beside the
// page cache, text). The page cache is shown apart: the heap's bound leaves
// room for it. Then views that never end, under the real bounds: how long
// until the cut, and by which bound.
#include "DemoLog.h"
#include "ListQueries.h"
#include "SQLiteDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

struct Run {
    qint64 rows = 0;
    qint64 text = 0;
    double ms = 0;
    qint64 steps = 0;
    qint64 heap = 0;  // beside the page cache
    qint64 cache = 0; // the page cache at the end
    SQLiteDatabase::Bounds bounds;
    qint64 logBytes = 0;
    int error = 0;
};

Run run(const QString& path, const QString& sql, const QStringList& binds)
{
    Run r;
    SQLiteDatabase db;
    db.setDatabaseFile(path);
    if (!db.Connect()) {
        r.error = db.ErrorCode();
        return r;
    }
    sqlite3_memory_highwater(1);
    QElapsedTimer t;
    t.start();
    auto rs = db.SQLSelect(sql, binds);
    if (rs) {
        for (; !rs->atEnd(); rs->MoveNext(), ++r.rows)
            for (int c = 1; c <= rs->FieldCount(); ++c) {
                int length = 0;
                rs->fieldUtf8(c, &length);
                r.text += length;
            }
        r.error = rs->ErrorCode();
    } else {
        r.error = db.ErrorCode();
    }
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.steps = db.statementSteps();
    r.cache = db.pageCacheBytes();
    r.heap = sqlite3_memory_highwater(0) - r.cache;
    r.bounds = db.statementBounds();
    r.logBytes = db.logBytes();
    return r;
}

double percent(qint64 part, qint64 whole)
{
    return 100.0 * double(part) / double(whole);
}

double mib(qint64 bytes)
{
    return double(bytes) / double(1 << 20);
}

void print(const char* log, const char* query, const Run& r)
{
    std::printf("%-28s %-9s %9lld %9.1f %8.1f %10lld %6.0f %6.0f %8.1f %8.1f %8.1f %7.1f %6d\n", log, query,
                static_cast<long long>(r.rows), r.ms, mib(r.logBytes), static_cast<long long>(r.bounds.steps / 1000000),
                mib(r.bounds.heapBytes), mib(r.bounds.textBytes), percent(r.steps, r.bounds.steps),
                percent(r.heap, r.bounds.heapBytes), percent(r.text, r.bounds.textBytes), mib(r.cache), r.error);
    std::fflush(stdout);
}

const char* const kHeader = "%-28s %-9s %9s %9s %8s %10s %6s %6s %8s %8s %8s %7s %6s\n";

} // namespace

int main(int argc, char** argv)
{
    std::vector<qint64> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(atoll(argv[i]));
    if (counts.empty())
        counts = {1000000, 5500000};
    const SQLiteDatabase::Limits& l = SQLiteDatabase::limits();
    std::printf("bounds: the larger of %lld steps and %lld per byte of the log, of %lld MiB of SQLite's heap and %lld "
                "bytes per byte of the log, of %lld MiB of text and %lld bytes per byte of the log; beside them, a "
                "page cache of at most %lld MiB\n\n",
                static_cast<long long>(l.steps), static_cast<long long>(l.stepsPerLogByte),
                static_cast<long long>(l.heapBytes >> 20), static_cast<long long>(l.heapPerLogByte),
                static_cast<long long>(l.textBytes >> 20), static_cast<long long>(l.textPerLogByte),
                static_cast<long long>(SQLiteDatabase::MaxPageCacheBytes >> 20));

    QTemporaryDir dir;
    const QString all = ListQueries::listQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table"));
    const QString search = ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table"));
    std::printf(kHeader, "log", "query", "rows", "ms", "log MiB", "bound Mstep", "MiB", "MiB", "steps%", "heap%",
                "text%", "cache", "error");
    for (const qint64 count : counts) {
        struct Log {
            QString name;
            QString path;
        };
        std::vector<Log> logs;
        for (const bool index : {true, false}) {
            const QString path = dir.filePath(QStringLiteral("demo%1%2.sql").arg(count).arg(index ? "" : "-plain"));
            DemoLog::Options o;
            o.count = count;
            o.startIndex = index;
            QString error;
            if (!DemoLog::write(path, o, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            logs.push_back({QStringLiteral("%1 %2").arg(count).arg(index ? "with index" : "without"), path});
        }
        const QString dense = dir.filePath(QStringLiteral("dense%1.sql").arg(count));
        sqlite3* w = nullptr;
        sqlite3_open(QFile::encodeName(dense).constData(), &w);
        const QByteArray fill =
            QStringLiteral("CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, rx_frequency "
                           "REAL, mode TEXT, rst_sent TEXT); WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                           "FROM r LIMIT %1) INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                           "SELECT printf('K%dAB', n % 10000), 1600000000 + (n * 7919) % 100000000, 14.074, 'FT8', "
                           "'-05' FROM r")
                .arg(count)
                .toUtf8();
        sqlite3_exec(w, fill.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(w);
        logs.push_back({QStringLiteral("%1 dense").arg(count), dense});

        for (const Log& log : logs) {
            const QByteArray name = log.name.toUtf8();
            print(name.constData(), "all", run(log.path, all, {}));
            print(name.constData(), "search %", run(log.path, search, {QStringLiteral("%%")}));
            QFile::remove(log.path);
        }
    }

    std::printf("\n");
    std::printf(kHeader, "view without end", "", "rows", "ms", "log MiB", "bound Mstep", "MiB", "MiB", "steps%",
                "heap%", "text%", "cache", "error");
    const QString endless = QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ");
    const QString five = QStringLiteral("'K' || n AS call, n AS qso_start, 14.074 AS rx_frequency, 'CW' AS mode, '599' "
                                        "AS rst_sent");
    struct View {
        const char* name;
        QString sql;
    };
    const View views[] = {
        {"sorted", "CREATE VIEW v AS " + endless + "SELECT " + five + " FROM r"},
        {"no row ever", "CREATE VIEW v AS " + endless + "SELECT " + five + " FROM r WHERE n < 0"},
        {"sorted, cells of 1 kB", "CREATE VIEW v AS " + endless +
                                      "SELECT printf('%.*c', 1000, 'K') AS call, n AS qso_start, 1 AS rx_frequency, "
                                      "'CW' AS mode, '599' AS rst_sent FROM r"},
        {"not sorted, cells of 100 kB",
         "CREATE VIEW v AS SELECT printf('%.*c', 100000, 'K') AS call, q.qso_start AS qso_start, 1 AS rx_frequency, "
         "'CW' AS mode, '599' AS rst_sent FROM qso_table AS q CROSS JOIN t AS a CROSS JOIN t AS b"},
    };
    int n = 0;
    for (const View& v : views) {
        const QString path = dir.filePath(QStringLiteral("view%1.sql").arg(++n));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        const QByteArray setup =
            (v.sql + QStringLiteral("; CREATE TABLE qso_table (call, qso_start, rx_frequency, mode, rst_sent); CREATE "
                                    "INDEX s ON qso_table (qso_start); INSERT INTO qso_table VALUES ('K1A', 5, 1, 'CW', "
                                    "'599'); CREATE TABLE t (x); WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + "
                                    "1 FROM r LIMIT 1000) INSERT INTO t SELECT n FROM r;"))
                .toUtf8();
        sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        print(v.name, "", run(path, ListQueries::listQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("v")), {}));
    }
    return 0;
}
