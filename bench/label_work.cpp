// What label work costs on long QSO lists, next to the same labels made
// without the list, and the memory that filling the list takes.
//
//   bench_label_work [runs] [largest]   (default 5 runs per figure, logs up to 1,000,000 QSOs)
//
// For made-up MacLoggerDX logs of 10,000, 100,000 and 1,000,000 QSOs (every
// 1,000th with one station) it prints, as medians of the runs, the program's
// time and its baseline, measured in turn, and their ratio:
//   multi8   FormatTextMultiQSO with 8 QSOs of one station selected, spread
//            over the list. Baseline: one compose and one lay of that label.
//   click8   In Multi QSO, with 7 of those QSOs selected, a Ctrl-click on the
//            8th: the view's handling, the selection change, the composition.
//            Baseline: the same as multi8.
//   click8+p The same click, then the events it leaves run: the repaint of
//            what changed (the row, the preview) on a shown window.
//            Baseline: the same as multi8, which paints nothing.
//   print1k  Multi-Label printing of 1,000 selected rows spread over the list
//            into a PDF file, as the Print button runs it. Baseline: the same
//            labels composed, laid and drawn into a PDF file, same slots and pages.
// Then, per row of the list filled with every QSO:
//   fill     peak heap while an emptied list is filled, above the heap before
//   refill   the same for a list that holds those rows already
//   list     the bytes the list's rows hold (characters and cell offsets)
// Then, for a log of 100 QSOs of which one has a call, a mode and an RST of
// 1, 10 and 50 MB each (a damaged or hostile log), a click on that row in
// Single QSO and in Multi QSO, until the events it leaves have run: the
// median time, the peak heap above the heap before, and the characters of
// the label it composed. A largest log of 0 gives only these figures.
//
// Peak heap: this program puts its own malloc, calloc, realloc, free and the
// aligned forms in front of glibc's, which they call, and keeps the sum of
// the usable sizes of the live blocks and its highest value. The highest
// value is reset to the sum just before a fill and read right after it (the
// view told of the rows, pending events run). Every block of Qt, SQLite and
// the program counts. Pages of the log that SQLite reads through its memory
// map are the system's file cache, shared and reclaimable, not heap; they are
// not counted. Under a sanitizer, which has its own allocator, memory is not
// measured.
#include "BenchSupport.h"

#include "LabelSheet.h"
#include "LabelText.h"
#include "ListBox.h"
#include "PrintTarget.h"
#include "PrinterSetup.h"
#include "winHidden.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <atomic>
#include <sqlite3.h>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

// ------------------------------------------------------------ peak heap

#if defined(__SANITIZE_ADDRESS__)
#define BENCH_COUNTS_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define BENCH_COUNTS_HEAP 0
#endif
#endif
#ifndef BENCH_COUNTS_HEAP
#define BENCH_COUNTS_HEAP 1
#endif

namespace heap {
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

inline void add(void* p)
{
    if (!p)
        return;
    const long long now = live.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                          static_cast<long long>(malloc_usable_size(p));
    long long high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}
inline void remove(void* p)
{
    if (p)
        live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
void resetPeak()
{
    peak.store(live.load());
}
} // namespace heap

#if BENCH_COUNTS_HEAP
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    heap::add(p);
    return p;
}
void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    heap::add(p);
    return p;
}
void* realloc(void* old, size_t n)
{
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p || n == 0) { // the old block is gone (a failed realloc keeps it)
        heap::live.fetch_sub(before, std::memory_order_relaxed);
        heap::add(p);
    }
    return p;
}
void free(void* p)
{
    heap::remove(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    heap::add(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n)
{
    return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n)
{
    return memalign(size_t(sysconf(_SC_PAGESIZE)), n);
}
void* pvalloc(size_t n)
{
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    return memalign(page, (n + page - 1) / page * page);
}
}
#endif

// ------------------------------------------------------------------ work

namespace {

using bench::median;
using bench::msSince;

ListBox* list()
{
    return winMain()->lbDBViewer();
}

LabelText::Inputs inputsFromWindow()
{
    ui::winMain* w = winMain();
    LabelText::Inputs in;
    in.layoutFlag = modGlobals::strSQLRSD;
    in.ownCall = w->statTxtMyCall()->text();
    in.qslWord = w->stattxtQSL()->text();
    in.qslVia = w->textQSLVia()->text();
    in.station = LabelText::Station::fromGlobals();
    in.baseFont = LabelText::baseFontName();
    return in;
}

LabelText::QsoCells cellsOf(int row)
{
    ListBox* l = list();
    return {l->Cell(row, 0), l->Cell(row, 1), l->Cell(row, 2), l->Cell(row, 3), l->Cell(row, 4)};
}

void laySomewhere(const LabelText::Label& label)
{
    LabelText::lay(label, winHidden()->textAreaLabel(), winMain()->textAreaVisible());
}

void selectRows(const std::vector<int>& rows)
{
    list()->DeselectAll();
    for (const int r : rows)
        list()->SetSelected(r, true);
}

// The list filled anew with every QSO, the view told, pending events run.
void refill()
{
    modGlobals::UpdateListBox(modGlobals::strSQL);
    list()->ListIndex();
    QCoreApplication::processEvents();
}

// A click on a row; with Ctrl, as the operator adds it to the selection.
void click(int row, Qt::KeyboardModifiers modifiers)
{
    QWidget* viewport = list()->viewport();
    const QPoint at = list()->visualRect(list()->model()->index(row, 0)).center();
    const QPoint global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &release);
}

void ctrlClick(int row)
{
    click(row, Qt::ControlModifier);
}

// A made-up log whose newest QSO has a call, a mode and an RST of `bytes`
// each, connected as the program connects its log.
void openEnormousLog(const QString& path, qint64 bytes)
{
    DemoLog::Options o;
    o.count = 100;
    QString error;
    sqlite3* db = nullptr;
    const QByteArray sql = QStringLiteral(
        "UPDATE qso_table SET call = substr(replace(hex(zeroblob(%1)), '00', 'K1AB'), 1, %2), "
        "mode = substr(replace(hex(zeroblob(%1)), '00', 'SSB '), 1, %2), "
        "rst_sent = substr(replace(hex(zeroblob(%1)), '00', '59'), 1, %2) "
        "WHERE rowid = (SELECT rowid FROM qso_table ORDER BY qso_start DESC LIMIT 1)")
                               .arg(bytes / 2 + 1)
                               .arg(bytes)
                               .toUtf8();
    // Writing it takes more than the heap that the program's statements may
    // take; the bound is back in place before the program reads the log.
    const sqlite3_int64 limit = sqlite3_hard_heap_limit64(-1);
    sqlite3_hard_heap_limit64(0);
    if (!DemoLog::write(path, o, &error) || sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot make %s: %s %s\n", qPrintable(path), qPrintable(error),
                     db ? sqlite3_errmsg(db) : "");
        std::exit(1);
    }
    sqlite3_close(db);
    sqlite3_hard_heap_limit64(limit);
    modGlobals::recSetMLDXDB.reset();
    modGlobals::MLDXdb = bench::connect(path);
    modGlobals::strSQLRSD = QStringLiteral("SQL");
    modGlobals::strSQLFileLocation = path;
    modGlobals::OpenDatabase();
    refill();
}

std::function<bool(QPrinter&)> toPdf(const QString& path)
{
    return [path](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        return true;
    };
}

void printLine(const char* path, qint64 count, double program, double baseline)
{
    std::printf("%-8s %9lld %12.2f %12.2f %7.2f\n", path, static_cast<long long>(count), program, baseline,
                program / baseline);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    ScriptedDialogs* dialogs = bench::startProgram(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const qint64 largest = argc > 2 ? atoll(argv[2]) : 1000000;
    modGlobals::strCall = QStringLiteral("Q1ABC");
    modGlobals::strName = QStringLiteral("A. Operator");
    modGlobals::strAddr1 = QStringLiteral("1 Main Street");
    modGlobals::strCityEtc = QStringLiteral("Springfield, XX 00000");
    modGlobals::strCountry = QStringLiteral("Nowhere");
    modGlobals::strCounty = QStringLiteral("Adams");
    modGlobals::strGridSquare = QStringLiteral("EN10");
    ui::winMain* w = winMain();

    QTemporaryDir dir;
    const QString programPdf = dir.filePath(QStringLiteral("program.pdf"));
    const QString baselinePdf = dir.filePath(QStringLiteral("baseline.pdf"));
    std::printf("%-8s %9s %12s %12s %7s\n", "path", "QSOs", "program ms", "baseline ms", "ratio");
    struct Memory {
        qint64 count;
        double fill, refill, list;
    };
    std::vector<Memory> memory;
    for (const qint64 count : {qint64(10000), qint64(100000), qint64(1000000)}) {
        if (count > largest)
            break;
        const QString path = dir.filePath(QStringLiteral("demo%1.sql").arg(count));
        DemoLog::Options o;
        o.count = count;
        o.regularEvery = 1000;
        bench::openLog(path, o);

        // Multi QSO: the list refilled in multiple selection.
        w->rbMultiQSO()->setChecked(true);
        QCoreApplication::processEvents();
        const int n = list()->ListCount();
        std::vector<int> regular;
        for (int r = 0; r < n; ++r)
            if (list()->Cell(r, 0) == o.regularCall)
                regular.push_back(r);
        std::vector<int> eight;
        for (int j = 0; j < 8; ++j)
            eight.push_back(regular[size_t(j) * regular.size() / 8]);
        QList<LabelText::QsoCells> eightCells;
        for (const int r : eight)
            eightCells.append(cellsOf(r));

        std::vector<double> program, baseline, click, clickPainted;
        for (int i = 0; i < runs; ++i) {
            selectRows(eight);
            QElapsedTimer t;
            t.start();
            modGlobals::FormatTextMultiQSO();
            program.push_back(msSince(t));
            if (!modGlobals::strLabelText.contains(eightCells.last().dateTime.left(10)))
                std::fprintf(stderr, "multi8: the label lacks the 8th QSO\n");

            t.restart();
            laySomewhere(LabelText::composeMulti(inputsFromWindow(), eightCells, eightCells.size()));
            baseline.push_back(msSince(t));

            selectRows(std::vector<int>(eight.begin(), eight.end() - 1));
            list()->scrollTo(list()->model()->index(eight.back(), 0));
            QCoreApplication::processEvents();
            w->repaint();
            t.restart();
            ctrlClick(eight.back());
            click.push_back(msSince(t));
            QCoreApplication::processEvents(); // the repaint the click brings: its row, the preview
            clickPainted.push_back(msSince(t));
            if (list()->SelCount() != 8 || modGlobals::strLabelText.count(QLatin1Char('\n')) != 4 + 8)
                std::fprintf(stderr, "click8: the 8th click did not compose 8 QSOs\n");
        }
        printLine("multi8", count, median(program), median(baseline));
        printLine("click8", count, median(click), median(baseline));
        printLine("click8+p", count, median(clickPainted), median(baseline));

        // Multi-Label: Single QSO with several rows selectable.
        w->rbSingleQSO()->setChecked(true);
        w->ckBoxMultiLabel()->setChecked(true);
        QCoreApplication::processEvents();
        std::vector<int> spread;
        for (int k = 0; k < 1000; ++k)
            spread.push_back(int(qint64(k) * n / 1000 + n / 2000));
        program.clear();
        baseline.clear();
        for (int i = 0; i < runs; ++i) {
            selectRows(spread);
            dialogs->printAnswers.push_back(toPdf(programPdf));
            QElapsedTimer t;
            t.start();
            modGlobals::PrintInfo();
            program.push_back(msSince(t));
            if (list()->SelCount() != 0 || QFileInfo(programPdf).size() == 0)
                std::fprintf(stderr, "print1k: the run did not print and clear\n");

            t.restart();
            {
                PrinterSetup setup;
                dialogs->printAnswers.push_back(toPdf(baselinePdf));
                std::unique_ptr<PrintTarget> job = PrintTarget::create();
                job->Open(setup);
                const LabelText::Inputs in = inputsFromWindow();
                LabelSlotCursor slot(1, 1);
                qint64 x = 0;
                qint64 y = 0;
                for (auto r = spread.rbegin(); r != spread.rend(); ++r) {
                    laySomewhere(LabelText::composeSingle(in, cellsOf(*r)));
                    if (r != spread.rbegin() && slot.advance())
                        job->NewPage();
                    slot.applyTo(x, y);
                    LabelSheet::DrawLabel(*job, *winHidden()->textAreaLabel()->document(), x, y);
                }
                job->End();
            }
            baseline.push_back(msSince(t));
        }
        printLine("print1k", count, median(program), median(baseline));
        w->ckBoxMultiLabel()->setChecked(false);

        // Memory of the fill: the list emptied (its room given back), then filled; then filled again.
        Memory m{count, 0, 0, 0};
        list()->DeleteAllRows();
        QCoreApplication::processEvents();
        heap::resetPeak();
        long long before = heap::live.load();
        refill();
        const double rows = double(qMax(1, list()->ListCount()));
        m.fill = double(heap::peak.load() - before) / rows;
        m.list = double(list()->storageBytes()) / rows;
        heap::resetPeak();
        before = heap::live.load();
        refill();
        m.refill = double(heap::peak.load() - before) / rows;
        memory.push_back(m);

        list()->DeleteAllRows();
        QCoreApplication::processEvents();
        bench::closeLog(path);
    }
    std::printf("\n%9s %14s %14s %14s\n", "QSOs", "fill B/row", "refill B/row", "list B/row");
    for (const Memory& m : memory) {
        if (BENCH_COUNTS_HEAP)
            std::printf("%9lld %14.1f %14.1f %14.1f\n", static_cast<long long>(m.count), m.fill, m.refill, m.list);
        else
            std::printf("%9lld %14s %14s %14.1f\n", static_cast<long long>(m.count), "n/a", "n/a", m.list);
    }

    std::printf("\n%-8s %9s %12s %14s %12s\n", "mode", "cell MB", "click ms", "peak heap MB", "label chars");
    for (const int mb : {1, 10, 50}) {
        const QString path = dir.filePath(QStringLiteral("enormous%1.sql").arg(mb));
        openEnormousLog(path, qint64(mb) * 1000 * 1000);
        for (const bool multi : {false, true}) {
            (multi ? w->rbMultiQSO() : w->rbSingleQSO())->setChecked(true);
            QCoreApplication::processEvents();
            std::vector<double> times, peaks;
            for (int i = 0; i < runs; ++i) {
                list()->DeselectAll();
                QCoreApplication::processEvents();
                w->repaint();
                heap::resetPeak();
                const long long before = heap::live.load();
                QElapsedTimer t;
                t.start();
                click(0, {});
                QCoreApplication::processEvents();
                times.push_back(msSince(t));
                peaks.push_back(double(heap::peak.load() - before) / 1e6);
            }
            if (list()->SelCount() != 1 || modGlobals::strLabelText.isEmpty())
                std::fprintf(stderr, "enormous: the click composed no label\n");
            const QString peak = BENCH_COUNTS_HEAP ? QString::number(median(peaks), 'f', 1) : QStringLiteral("n/a");
            std::printf("%-8s %9d %12.1f %14s %12lld\n", multi ? "multi" : "single", mb, median(times),
                        qPrintable(peak), static_cast<long long>(modGlobals::strLabelText.size()));
            std::fflush(stdout);
        }
        list()->DeleteAllRows();
        QCoreApplication::processEvents();
        bench::closeLog(path);
    }
    return 0;
}
