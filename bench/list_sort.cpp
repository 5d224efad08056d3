// How long sorting the QSO list by one of its columns takes, as a click on
// the heading sorts it, until the list has been repainted.
//
//   bench_list_sort [runs] [QSOs]   (default 5 runs per figure, 1,000,000 QSOs)
//
// Makes a made-up log of each layout, fills the list from it with the list
// statement, and sorts by Call, Date/Time, Frequency and RST, ascending then
// descending, in turn, each timed from the sort until the list, shown on an
// offscreen screen, has been repainted. Printed: the median of the runs of
// each, and the first row's cell of that column afterwards.
#include "BenchSupport.h"

#include "ListBox.h"

#include <QTemporaryDir>

namespace {

using bench::median;
using bench::msSince;

ListBox* list()
{
    return winMain()->lbDBViewer();
}

double sortMs(int column, int direction)
{
    QElapsedTimer t;
    t.start();
    list()->SetColumnSortDirection(column, direction);
    list()->SetSortedColumn(column);
    list()->Sort();
    QCoreApplication::processEvents();
    list()->repaint();
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::startProgram(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const qint64 count = argc > 2 ? qMax(1LL, atoll(argv[2])) : 1000000;

    QTemporaryDir dir;
    std::printf("%-8s %9s %-10s %-10s %9s  %s\n", "layout", "rows", "column", "direction", "sort ms", "first row");
    for (const bool mldx : {true, false}) {
        const QString path = dir.filePath(QStringLiteral("demo.%1").arg(mldx ? "sql" : "rsd"));
        DemoLog::Options o;
        o.layout = mldx ? DemoLog::Layout::MacLoggerDX : DemoLog::Layout::Logbook;
        o.count = count;
        bench::openLog(path, o);
        modGlobals::UpdateListBox(modGlobals::strSQL);
        QCoreApplication::processEvents();
        const struct {
            int column;
            const char* name;
        } columns[] = {{0, "Call"}, {1, "Date/Time"}, {2, "Frequency"}, {4, "RST"}};
        for (const auto& c : columns) {
            for (const int direction : {ListBox::SortAscending, ListBox::SortDescending}) {
                std::vector<double> ms;
                // Each run sorts the rows as the statement gave them; the first warms.
                for (int run = 0; run <= runs; ++run) {
                    list()->SetSortedColumn(-1);
                    modGlobals::UpdateListBox(modGlobals::strSQL);
                    QCoreApplication::processEvents();
                    const double t = sortMs(c.column, direction);
                    if (run > 0)
                        ms.push_back(t);
                }
                std::printf("%-8s %9d %-10s %-10s %9.1f  %s\n", mldx ? "MLDX" : "logbook", list()->ListCount(), c.name,
                            direction < 0 ? "descending" : "ascending", median(ms),
                            qPrintable(list()->Cell(0, c.column)));
                std::fflush(stdout);
            }
        }
        list()->DeleteAllRows();
        QCoreApplication::processEvents();
        bench::closeLog(path);
    }
    return 0;
}
