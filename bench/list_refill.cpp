// How long a refill of the QSO list takes next to the bare SQLite step loop
// over the same statement, and how much memory the filled list holds per row.
//
//   bench_list_refill [runs] [largest]   (default 5 runs per figure, logs up to 1,000,000 QSOs)
//
// Makes demo logs of 10,000, 100,000 and 1,000,000 QSOs of each layout in a
// temporary folder, then for each log and for the all-QSOs query and a
// one-letter search prints the median of the runs of both, their ratio, and
// the list's bytes per row beyond the characters of its cells.
#include "Brevito.h"
#include "DemoLog.h"
#include "ListBox.h"
#include "ListQueries.h"
#include "ScriptedDialogs.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return qint64(mi.uordblks) + qint64(mi.hblkhd);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bare loop: every row stepped, every column read as text.
double bareLoopMs(const QString& path, const QString& sql, const QString& pattern, qint64* rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    if (!pattern.isNull()) {
        const QByteArray p = pattern.toUtf8();
        sqlite3_bind_text(stmt, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    }
    const int columns = sqlite3_column_count(stmt);
    qint64 n = 0;
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char* v = sqlite3_column_text(stmt, c);
            bytes += sqlite3_column_bytes(stmt, c) + (v ? 1 : 0);
        }
        ++n;
    }
    sqlite3_finalize(stmt);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    if (bytes < 0)
        std::puts(""); // keeps the reads
    *rows = n;
    return ms;
}

// The refill: UpdateListBox and the view told of the new rows (which the list
// does once the event loop runs, or, as here, when its selection is looked at).
// Painting the visible rows comes after and is timed apart.
double refillMs(const QString& sql, double* paintMs = nullptr)
{
    QElapsedTimer t;
    t.start();
    modGlobals::UpdateListBox(sql);
    winMain()->lbDBViewer()->ListIndex();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    QCoreApplication::processEvents();
    if (paintMs)
        *paintMs = double(t.nsecsElapsed()) / 1e6;
    return ms;
}

// The main window without its start: the benchmark connects the logs itself.
class BenchMain : public ui::winMain {
protected:
    void Event_Open() override {}
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    _InitFileTypes();
    _NewAppInstance(argc, argv);
    _ApplicationAddMenuHandlers();
    App()->Event_Open();
    Dialogs::install(new ScriptedDialogs);
    (new BenchMain)->runOpen();
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const qint64 largest = argc > 2 ? atoll(argv[2]) : 1000000;

    QTemporaryDir dir;
    std::printf("%-8s %9s %-8s %9s %11s %11s %6s %9s %14s %12s\n", "layout", "QSOs", "query", "rows", "refill ms",
                "bare ms", "ratio", "paint ms", "bytes/row", "chars/row");
    for (const qint64 count : {qint64(10000), qint64(100000), qint64(1000000)}) {
        if (count > largest)
            break;
        for (const bool mldx : {true, false}) {
            const QString path = dir.filePath(QStringLiteral("demo%1.%2").arg(count).arg(mldx ? "sql" : "rsd"));
            DemoLog::Options o;
            o.layout = mldx ? DemoLog::Layout::MacLoggerDX : DemoLog::Layout::Logbook;
            o.count = count;
            QString error;
            if (!DemoLog::write(path, o, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            modGlobals::recSetMLDXDB.reset();
            modGlobals::MLDXdb = std::make_unique<SQLiteDatabase>();
            modGlobals::MLDXdb->setDatabaseFile(path);
            if (!modGlobals::MLDXdb->Connect()) {
                std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
                return 1;
            }
            modGlobals::strSQLRSD = mldx ? QStringLiteral("SQL") : QStringLiteral("RSD");
            modGlobals::strSQLFileLocation = path;
            modGlobals::OpenDatabase();
            ListBox* list = winMain()->lbDBViewer();
            QCoreApplication::processEvents();

            const QsoCells::Layout layout = QsoCells::layoutFor(modGlobals::strSQLRSD);
            const QString all = ListQueries::listQuery(layout, modGlobals::strSQLTableName);
            const QString search = ListQueries::searchQuery(layout, modGlobals::strSQLTableName);
            struct Query {
                const char* name;
                QString sql;
                QString pattern;
            };
            for (const Query& q : {Query{"all", all, QString()}, Query{"search A", search, QStringLiteral("%A%")}}) {
                modGlobals::strSQL = q.sql;
                modGlobals::strSQLPattern = q.pattern;
                qint64 rows = 0;
                refillMs(q.sql); // warm the caches
                bareLoopMs(path, q.sql, q.pattern, &rows);
                std::vector<double> refill;
                std::vector<double> bare;
                std::vector<double> paint;
                for (int i = 0; i < runs; ++i) {
                    bare.push_back(bareLoopMs(path, q.sql, q.pattern, &rows));
                    double p = 0;
                    refill.push_back(refillMs(q.sql, &p));
                    paint.push_back(p);
                }
                // Memory: the heap with the list emptied, then filled.
                list->DeleteAllRows();
                QCoreApplication::processEvents();
                const qint64 before = heapInUse();
                refillMs(q.sql);
                const qint64 after = heapInUse();
                // bytes/row: what the filled list holds on the heap beyond the
                // characters of its cells (two bytes each), per row.
                const qint64 chars = list->characterCount();
                const double n = double(qMax<qint64>(1, list->ListCount()));
                const double mr = median(refill);
                const double mb = median(bare);
                std::printf("%-8s %9lld %-8s %9lld %11.1f %11.1f %6.2f %9.1f %14.1f %12.1f\n",
                            mldx ? "MLDX" : "logbook", static_cast<long long>(count), q.name,
                            static_cast<long long>(rows), mr, mb, mr / mb, median(paint),
                            double(after - before - chars * 2) / n, double(chars) / n);
                std::fflush(stdout);
            }
            winMain()->lbDBViewer()->DeleteAllRows();
            QCoreApplication::processEvents();
            modGlobals::recSetMLDXDB.reset();
            modGlobals::MLDXdb.reset();
            QFile::remove(path);
        }
    }
    return 0;
}
