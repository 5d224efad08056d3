// How long clearing the selections takes on a long QSO list.
//
//   bench_clear_selections [runs]   (default 5 runs per figure)
//
// Fills the list with 10,000, 100,000 and 1,000,000 rows, selects one row, a
// few rows or every row, and prints the median time of ClearListBox and of
// the whole ClearSelections.
#include "BenchSupport.h"

#include "ListBox.h"

namespace {

using bench::median;

void fill(ListBox* list, int rows)
{
    list->DeleteAllRows();
    for (int r = 0; r < rows; ++r) {
        const QString call = QStringLiteral("K%1ABC").arg(r);
        const QStringView cells[] = {call, u"2021-03-15 09:30:00", u"14.07400", u"FT8", u"-10"};
        list->AddRow(cells, 5);
    }
    QCoreApplication::processEvents();
}

void select(ListBox* list, const char* how)
{
    const int n = list->ListCount();
    if (qstrcmp(how, "one") == 0) {
        list->SetSelected(n - 1, true);
    } else if (qstrcmp(how, "eight") == 0) {
        for (int r = 0; r < 8; ++r)
            list->SetSelected(r * (n / 8), true);
    } else {
        list->selectAll();
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::startProgram(argc, argv);
    ui::winMain* w = winMain();
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    ListBox* list = w->lbDBViewer();
    list->SetSelectionType(ListBox::SelectionType::Multiple);

    std::printf("%9s %-6s %14s %18s\n", "rows", "sel", "ClearListBox ms", "ClearSelections ms");
    for (const int rows : {10000, 100000, 1000000}) {
        fill(list, rows);
        for (const char* how : {"one", "eight", "all"}) {
            std::vector<double> clearList;
            std::vector<double> clearAll;
            for (int i = 0; i < runs; ++i) {
                select(list, how);
                QElapsedTimer t;
                t.start();
                modGlobals::ClearListBox();
                clearList.push_back(double(t.nsecsElapsed()) / 1e6);
                if (list->SelCount() != 0)
                    std::fprintf(stderr, "rows left selected\n");
                select(list, how);
                t.restart();
                modGlobals::ClearSelections();
                clearAll.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::printf("%9d %-6s %14.2f %18.2f\n", rows, how, median(clearList), median(clearAll));
            std::fflush(stdout);
        }
    }
    return 0;
}
