// What the bounds on one statement leave to a real log, and how soon they
// cut a statement that would never end.
//
//   bench_statement_bounds [QSOs]   (default 1,000,000)
//
// For a demo log (with its index on the start time) and the same log without
// the index, the all-QSOs query and a search that every call matches: the
// rows, the time, and the share of each bound used (steps, SQLite's heap,
// text). Then views that never end, under the real bounds: how long until the
// cut, and by which bound.
#include "DemoLog.h"
#include "ListQueries.h"
#include "SQLiteDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

struct Run {
    qint64 rows = 0;
    qint64 text = 0;
    double ms = 0;
    qint64 steps = 0;
    qint64 heap = 0;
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
    r.heap = sqlite3_memory_highwater(0);
    return r;
}

double percent(qint64 part, qint64 whole)
{
    return 100.0 * double(part) / double(whole);
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 count = argc > 1 ? atoll(argv[1]) : 1000000;
    const SQLiteDatabase::Limits& l = SQLiteDatabase::limits();
    std::printf("bounds: %lld steps, %lld MiB of SQLite's heap, %lld MiB of text\n\n",
                static_cast<long long>(l.steps), static_cast<long long>(l.heapBytes >> 20),
                static_cast<long long>(l.textBytes >> 20));

    QTemporaryDir dir;
    const QString indexed = dir.filePath(QStringLiteral("demo.sql"));
    DemoLog::Options o;
    o.count = count;
    QString error;
    if (!DemoLog::write(indexed, o, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString plain = dir.filePath(QStringLiteral("plain.sql"));
    QFile::copy(indexed, plain);
    sqlite3* w = nullptr;
    sqlite3_open(QFile::encodeName(plain).constData(), &w);
    sqlite3_exec(w, "DROP INDEX IF EXISTS qso_start_index", nullptr, nullptr, nullptr);
    sqlite3_close(w);

    const QString all = ListQueries::listQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table"));
    const QString search = ListQueries::searchQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("qso_table"));
    std::printf("%-14s %-9s %9s %9s %8s %8s %8s %6s\n", "log", "query", "rows", "ms", "steps%", "heap%", "text%",
                "error");
    struct Case {
        const char* log;
        QString path;
        const char* query;
        QString sql;
        QStringList binds;
    };
    const Case cases[] = {
        {"with index", indexed, "all", all, {}},
        {"with index", indexed, "search %", search, {QStringLiteral("%%")}},
        {"without index", plain, "all", all, {}},
        {"without index", plain, "search %", search, {QStringLiteral("%%")}},
    };
    for (const Case& c : cases) {
        const Run r = run(c.path, c.sql, c.binds);
        std::printf("%-14s %-9s %9lld %9.1f %8.1f %8.1f %8.1f %6d\n", c.log, c.query, static_cast<long long>(r.rows),
                    r.ms, percent(r.steps, l.steps), percent(r.heap, l.heapBytes), percent(r.text, l.textBytes),
                    r.error);
        std::fflush(stdout);
    }

    std::printf("\n%-34s %9s %9s %8s %8s %8s %6s\n", "view without end", "rows", "ms", "steps%", "heap%", "text%",
                "error");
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
        const Run r = run(path, ListQueries::listQuery(QsoCells::Layout::MacLoggerDX, QStringLiteral("v")), {});
        std::printf("%-34s %9lld %9.1f %8.1f %8.1f %8.1f %6d\n", v.name, static_cast<long long>(r.rows), r.ms,
                    percent(r.steps, l.steps), percent(r.heap, l.heapBytes), percent(r.text, l.textBytes), r.error);
        std::fflush(stdout);
    }
    return 0;
}
