// How long a refill of the QSO list takes, until the list is painted, next to
// the same program on a connection with SQLite's default settings and to the
// bare SQLite step loop over the same statement; the list's bytes per row,
// and the memory that SQLite and the process hold.
//
//   bench_list_refill [runs] [largest]   (default 5 runs per figure, logs up to 1,000,000 QSOs)
//
// Makes made-up logs of 10,000, 100,000 and 1,000,000 QSOs of each layout and
// for each measures three refills as the program runs them:
//   all      the list statement (the window's start, Single QSO, Multi QSO)
//   key A    one letter typed into the empty call-search field
//   key %%   the field emptied again: the search with the pattern "%%"
// Each is timed from the call (the keystroke: the field's text set) until
// the pending events have run (the view told of the rows, laid out) and the
// list, shown on an offscreen screen, has been repainted. Printed, as medians
// of the runs measured in turn:
//   program  the program's own connection
//   default  the same on a connection with SQLite's default settings
//   bare     a step loop over the same statement reading every column as
//            text, on a warm connection with the program's settings
//   bare def the same step loop on a connection with SQLite's default settings
//   list     the bytes the filled list's rows hold, per row
// Then, for each log: SQLite's heap in use and its highwater, the page cache
// that the program's connection holds and the room the heap's bound leaves
// it, and the process's resident memory, now and at its peak.
#include "BenchSupport.h"

#include "ListBox.h"
#include "ListQueries.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

using bench::median;
using bench::msSince;

ListBox* list()
{
    return winMain()->lbDBViewer();
}

void paintNow()
{
    QCoreApplication::processEvents();
    list()->repaint();
}

// A keystroke in the call-search field, until painted.
double keystrokeMs(const QString& text)
{
    QElapsedTimer t;
    t.start();
    winMain()->txtCall()->setText(text);
    paintNow();
    return msSince(t);
}

// The list statement, until painted.
double listStatementMs(const QString& sql)
{
    QElapsedTimer t;
    t.start();
    modGlobals::strSQL = sql;
    modGlobals::strSQLPattern = QString();
    modGlobals::UpdateListBox(sql);
    paintNow();
    return msSince(t);
}

// Every row stepped, every column read as text.
double bareLoopMs(SQLiteDatabase& db, const QString& sql, const QString& pattern, qint64* rows)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<RecordSet> rs = db.SQLSelect(sql, pattern.isNull() ? QStringList() : QStringList{pattern});
    qint64 n = 0;
    qint64 bytes = 0;
    const int columns = rs ? rs->FieldCount() : 0;
    for (; rs && !rs->atEnd(); rs->MoveNext()) {
        for (int c = 1; c <= columns; ++c) {
            int length = 0;
            const char* v = rs->fieldUtf8(c, &length);
            bytes += length + (v ? 1 : 0);
        }
        ++n;
    }
    rs.reset();
    const double ms = msSince(t);
    if (bytes < 0)
        std::puts(""); // keeps the reads
    *rows = n;
    return ms;
}

double mib(qint64 bytes)
{
    return double(bytes) / double(1 << 20);
}

// A line of /proc/self/status, in MiB ("VmRSS", "VmHWM").
double processMiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startProgram(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const qint64 largest = argc > 2 ? atoll(argv[2]) : 1000000;

    QTemporaryDir dir;
    std::printf("%-8s %9s %-7s %9s %11s %11s %6s %11s %6s %11s %6s %9s\n", "layout", "QSOs", "case", "rows",
                "program ms", "default ms", "ratio", "bare ms", "ratio", "bare def ms", "ratio", "list B/row");
    for (const qint64 count : {qint64(10000), qint64(100000), qint64(1000000)}) {
        if (count > largest)
            break;
        for (const bool mldx : {true, false}) {
            const QString path = dir.filePath(QStringLiteral("demo%1.%2").arg(count).arg(mldx ? "sql" : "rsd"));
            DemoLog::Options o;
            o.layout = mldx ? DemoLog::Layout::MacLoggerDX : DemoLog::Layout::Logbook;
            o.count = count;
            bench::openLog(path, o);
            std::unique_ptr<SQLiteDatabase> program = std::move(modGlobals::MLDXdb);
            std::unique_ptr<SQLiteDatabase> defaults = std::make_unique<SQLiteDatabase>();
            defaults->setReadSettings(false);
            defaults->setDatabaseFile(path);
            std::unique_ptr<SQLiteDatabase> bare = bench::connect(path);
            std::unique_ptr<SQLiteDatabase> bareDefaults = std::make_unique<SQLiteDatabase>();
            bareDefaults->setReadSettings(false);
            bareDefaults->setDatabaseFile(path);
            if (!defaults->Connect() || !bareDefaults->Connect())
                return 1;

            const QsoCells::Layout layout = QsoCells::layoutFor(modGlobals::strSQLRSD);
            const QString all = ListQueries::listQuery(layout, modGlobals::strSQLTableName);
            const QString search = ListQueries::searchQuery(layout, modGlobals::strSQLTableName);
            struct Case {
                const char* name;
                QString sql;
                QString pattern;
                QString typed; // the field's text after the keystroke; null: the list statement
            };
            const Case cases[] = {
                {"all", all, QString(), QString()},
                {"key A", search, ListQueries::searchPattern(QStringLiteral("A")), QStringLiteral("A")},
                {"key %%", search, ListQueries::searchPattern(QString()), QStringLiteral("")},
            };
            std::vector<double> ms[3][4]; // case, connection (program, default, bare, bare on default)
            qint64 rows[3] = {};
            double bytesPerRow = 0;
            sqlite3_memory_highwater(1);
            // Each round: the three cases on each connection, in turn; the first round warms.
            for (int round = 0; round <= runs; ++round) {
                for (int k = 0; k < 2; ++k) {
                    modGlobals::MLDXdb = std::move(k == 0 ? program : defaults);
                    for (int c = 0; c < 3; ++c) {
                        const Case& q = cases[c];
                        const double t = q.typed.isNull() ? listStatementMs(q.sql) : keystrokeMs(q.typed);
                        if (round > 0)
                            ms[c][k].push_back(t);
                        if (c == 0 && k == 0)
                            bytesPerRow = double(list()->storageBytes()) / double(qMax(1, list()->ListCount()));
                    }
                    (k == 0 ? program : defaults) = std::move(modGlobals::MLDXdb);
                }
                for (int c = 0; c < 3; ++c) {
                    const double t = bareLoopMs(*bare, cases[c].sql, cases[c].pattern, &rows[c]);
                    qint64 n = 0;
                    const double d = bareLoopMs(*bareDefaults, cases[c].sql, cases[c].pattern, &n);
                    if (round > 0) {
                        ms[c][2].push_back(t);
                        ms[c][3].push_back(d);
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                const double p = median(ms[c][0]);
                const double d = median(ms[c][1]);
                const double b = median(ms[c][2]);
                const double bd = median(ms[c][3]);
                std::printf("%-8s %9lld %-7s %9lld %11.1f %11.1f %6.2f %11.1f %6.2f %11.1f %6.2f %9.1f\n",
                            mldx ? "MLDX" : "logbook", static_cast<long long>(count), cases[c].name,
                            static_cast<long long>(rows[c]), p, d, p / d, b, p / b, bd, p / bd, bytesPerRow);
            }
            std::printf("  memory: log %.1f MiB; SQLite's heap %.1f MiB in use, highwater %.1f MiB; page cache of the "
                        "program's connection %.1f MiB (room %.1f MiB), of the bare one %.1f MiB; resident %.1f MiB, "
                        "peak %.1f MiB\n",
                        mib(QFile(path).size()), mib(sqlite3_memory_used()), mib(sqlite3_memory_highwater(0)),
                        mib(program->pageCacheBytes()), mib(program->pageCacheRoom()), mib(bare->pageCacheBytes()),
                        processMiB("VmRSS:"), processMiB("VmHWM:"));
            std::fflush(stdout);
            list()->DeleteAllRows();
            QCoreApplication::processEvents();
            bare.reset();
            bareDefaults.reset();
            defaults.reset();
            modGlobals::MLDXdb = std::move(program);
            bench::closeLog(path);
        }
    }
    return 0;
}
