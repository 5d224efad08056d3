// The list box: rows and cells in one shared buffer, selection that code can
// change silently and the operator cannot take away, columns, sorting and the
// background-paint hook.
#include "Fixtures.h"
#include "TestMain.h"

#include "ListBox.h"
#include "ListBoxRows.h"

#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <limits>
#include <tuple>

namespace {

// A shown list with rows "r0", "r1", ... in column 0 and some text in the others.
struct Shown {
    // The parent of the list, kept by value, so the list lives and dies with each Shown; the list
    // is a Qt child of host and is never deleted on its own.
    QWidget host;
    // Points at the child made in the constructor; it is valid for as long as the Shown object
    // lives.
    ListBox* list;
    // Columns default to 3, the count the selection and view tests assume when they look at column
    // 2.
    explicit Shown(int rows, int columns = 3)
    {
        // A fixed 400 by 300 window gives the viewport a known height, which rowCentre, emptyArea
        // and the scroll tests rely on.
        host.resize(400, 300);
        // Made as a child of host, so that showing host shows the list and host's destructor frees
        // it.
        list = new ListBox(columns, &host);
        list->setGeometry(0, 0, 400, 300);
        // Row r gets "r<r>" in column 0 and "c<r>.<c>" in every other column; for example, row 2
        // column 1 reads "c2.1".
        for (int r = 0; r < rows; ++r) {
            list->AddRow(QStringLiteral("r%1").arg(r));
            for (int c = 1; c < columns; ++c)
                list->SetCell(r, c, QStringLiteral("c%1.%2").arg(r).arg(c));
        }
        // Shown and given one event pass so that the view is laid out and visualRect returns real
        // positions before any test clicks a row.
        host.show();
        QCoreApplication::processEvents();
    }
    // A click target in column 0 of a row; it lands on the row only while that row is scrolled
    // into view.
    QPoint rowCentre(int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }
    QPoint emptyArea() const
    {
        // Uses the last row's rectangle, so it expects at least one row; 40 pixels under its
        // bottom is inside the 300-pixel viewport only while the rows are few.
        const QRect last = list->visualRect(list->model()->index(list->ListCount() - 1, 0));
        return QPoint(last.center().x(), last.bottom() + 40);
    }
};

} // namespace

// Each private slot is one test function, and a slot named with _data supplies the rows that its
// partner is run with.
class TestListBox : public QObject {
    Q_OBJECT
private slots:
    // Works on a list with no window, so only the cell storage is exercised: rows written in any
    // order, cells growing and shrinking, texts read back from the list itself, and reads and
    // writes outside the list.
    void cellsWrittenInAnyOrder()
    {
        ListBox list(3);
        // LastIndex is one less than ListCount, so it is -1 on an empty list.
        QCOMPARE(list.LastIndex(), -1);
        list.AddRow(QStringView()); // into a list that holds no text yet
        QCOMPARE(list.Cell(0, 0), QString());
        // Cleared before the real rows, so the empty first row does not shift the row numbers used
        // below.
        list.DeleteAllRows();
        list.AddRow(QStringLiteral("a"));
        list.SetCell(0, 1, QStringLiteral("bb"));
        list.SetCell(0, 2, QStringLiteral("ccc"));
        // Two cells for a three-column list, to see the missing third cell read back as empty.
        const QStringView cells[] = {u"d", u"ee"};
        list.AddRow(cells, 2); // fewer cells than columns: the rest stay empty
        QCOMPARE(list.ListCount(), 2);
        QCOMPARE(list.LastIndex(), 1);
        QCOMPARE(list.Cell(1, 1), QStringLiteral("ee"));
        QCOMPARE(list.Cell(1, 2), QString());

        // The last row, a cell before others that hold text: those move.
        list.SetCell(1, 0, QStringLiteral("dddd"));
        // The first cell grew from "d" to "dddd", and the next check shows that "ee" behind it
        // still reads back whole.
        QCOMPARE(list.Cell(1, 0), QStringLiteral("dddd"));
        QCOMPARE(list.Cell(1, 1), QStringLiteral("ee"));
        // Earlier rows: same length, longer, shorter, then back.
        list.SetCell(0, 1, QStringLiteral("BB"));
        // Row 0 grows from "a" to 19 characters while row 1 lies after it, so the check below on
        // row 1 shows that the later row is untouched.
        list.SetCell(0, 0, QStringLiteral("a longer first cell"));
        // An empty QString clears a cell, and it reads back as an empty QString.
        list.SetCell(0, 2, QString());
        QCOMPARE(list.Cell(0, 0), QStringLiteral("a longer first cell"));
        QCOMPARE(list.Cell(0, 1), QStringLiteral("BB"));
        QCOMPARE(list.Cell(0, 2), QString());
        QCOMPARE(list.Cell(1, 0), QStringLiteral("dddd"));
        // Shrunk back to one character; the value "z" is used again when row 2 copies it.
        list.SetCell(0, 0, QStringLiteral("z"));
        QCOMPARE(list.Cell(0, 0), QStringLiteral("z"));

        // Text beyond plain ASCII is kept as it is.
        list.AddRow(QStringLiteral("Jürgen 😀"));
        // An umlaut and an emoji that takes a UTF-16 surrogate pair, so the row holds text that is
        // not plain ASCII.
        QCOMPARE(list.Cell(2, 0), QStringLiteral("Jürgen 😀"));

        // Texts taken from the list itself.
        list.SetCell(2, 1, list.CellView(0, 0));
        list.SetCell(0, 1, list.CellView(2, 0));
        // Views taken before the AddRow, both into the list's own text, which the new row must
        // copy.
        const QAnyStringView own[] = {list.CellView(2, 0), list.CellView(0, 1)};
        list.AddRow(own, 2);
        QCOMPARE(list.Cell(2, 1), QStringLiteral("z"));
        QCOMPARE(list.Cell(0, 1), QStringLiteral("Jürgen 😀"));
        // Row 3 copies row 2's first cell and row 0's second cell, which by now both read "Jürgen
        // 😀".
        QCOMPARE(list.Cell(3, 0), QStringLiteral("Jürgen 😀"));
        QCOMPARE(list.Cell(3, 1), QStringLiteral("Jürgen 😀"));
        list.AddRow(QStringView()); // an empty row
        QCOMPARE(list.Cell(4, 0), QString());

        // Outside the list: reads empty, writes nothing.
        QCOMPARE(list.Cell(5, 0), QString());
        QCOMPARE(list.Cell(0, 7), QString());
        QCOMPARE(list.Cell(-1, 0), QString());
        // Row 9 and column 3 lie outside the list; the unchanged count of 5 shows that neither
        // write added a row.
        list.SetCell(9, 0, QStringLiteral("x"));
        list.SetCell(0, 3, QStringLiteral("x"));
        QCOMPARE(list.ListCount(), 5);

        // After a clear the list starts again: LastIndex is back to -1, and the new row's second
        // cell does not carry over text from an old row.
        list.DeleteAllRows();
        QCOMPARE(list.ListCount(), 0);
        QCOMPARE(list.LastIndex(), -1);
        QCOMPARE(list.Cell(0, 0), QString());
        list.AddRow(QStringLiteral("again"));
        QCOMPARE(list.Cell(0, 0), QStringLiteral("again"));
        QCOMPARE(list.Cell(0, 1), QString());
    }

    // Compares what the list holds with what its Qt model reports, for rows added before and after
    // the view has seen them.
    void theViewShowsTheRowsAdded()
    {
        Shown s(0);
        s.list->AddRow(QStringLiteral("one"));
        s.list->SetCell(0, 2, QStringLiteral("right"));
        s.list->AddRow(QStringLiteral("two"));
        // Pending events are run before the model is read, the same order that check uses in the
        // cell-kind test further down.
        QCoreApplication::processEvents();
        QAbstractItemModel* m = s.list->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->columnCount(), 3);
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("two"));
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("right"));
        // A cell changed once the view knows the row shows the new text.
        s.list->SetCell(0, 2, QStringLiteral("changed"));
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("changed"));
    }

    // Selection set by code must never emit Change; only the spy count at the end checks this,
    // across both selection types and a clear.
    void selectionByCodeRunsNoChange()
    {
        Shown s(6);
        QSignalSpy change(s.list, &ListBox::Change);
        QCOMPARE(s.list->ListIndex(), -1);
        s.list->SetSelectionType(ListBox::SelectionType::Multiple);
        s.list->SetSelected(4, true);
        s.list->SetSelected(1, true);
        s.list->SetSelected(2, true);
        // Rows 4, 1 and 2 were selected in that order, yet ListIndex is 1: it gives the first
        // selected row in list order, not the one selected last.
        QCOMPARE(s.list->ListIndex(), 1);
        QCOMPARE(s.list->SelCount(), 3);
        QVERIFY(s.list->Selected(4) && s.list->Selected(1) && !s.list->Selected(0));
        // A row past the end reads as not selected instead of failing.
        QVERIFY(!s.list->Selected(99));
        for (int r = 0; r < s.list->ListCount(); ++r) // deselecting every row, the last one too
            s.list->SetSelected(r, false);
        QCOMPARE(s.list->SelCount(), 0);
        // With no row selected, ListIndex goes back to -1.
        QCOMPARE(s.list->ListIndex(), -1);

        s.list->SetSelectionType(ListBox::SelectionType::Single);
        s.list->SetSelected(2, true);
        s.list->SetSelected(5, true); // single selection: the other one goes
        QCOMPARE(s.list->SelCount(), 1);
        QCOMPARE(s.list->ListIndex(), 5);
        // Deleting the rows also drops the selection, so SelCount goes to 0 with no Change.
        s.list->DeleteAllRows();
        QCOMPARE(s.list->SelCount(), 0);
        QCOMPARE(change.count(), 0);
    }

    // DeselectAll, like the single-row calls, changes the selection silently, and afterwards the
    // operator's clicks still report through Change.
    void deselectAllRunsNoChange()
    {
        Shown s(5);
        s.list->SetSelectionType(ListBox::SelectionType::Multiple);
        s.list->SetSelected(4, true);
        s.list->SetSelected(0, true);
        // Rows added since the view last looked are cleared as well.
        s.list->AddRow(QStringLiteral("r5"));
        s.list->SetSelected(5, true);
        QCOMPARE(s.list->SelCount(), 3);
        QSignalSpy change(s.list, &ListBox::Change);
        // Row 5 was added after the list was shown; clearing it as well is what the existing
        // comment above asks for.
        s.list->DeselectAll();
        QCOMPARE(s.list->SelCount(), 0);
        QCOMPARE(s.list->ListIndex(), -1);
        QCOMPARE(s.list->ListCount(), 6);
        QCOMPARE(change.count(), 0);
        // Afterwards the operator's clicks select and report as before.
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.rowCentre(2));
        QCOMPARE(s.list->ListIndex(), 2);
        // One click on an unselected row emits exactly one Change.
        QCOMPARE(change.count(), 1);
    }

    // Mouse clicks emit Change once for each real change of selection, and never for a click that
    // changes nothing.
    void operatorChangesRunChange()
    {
        Shown s(6);
        s.list->SetSelectionType(ListBox::SelectionType::Single);
        QSignalSpy change(s.list, &ListBox::Change);
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.rowCentre(2));
        QCOMPARE(change.count(), 1);
        QCOMPARE(s.list->ListIndex(), 2);
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.rowCentre(2));
        QCOMPARE(change.count(), 1); // the same row again changes nothing
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.rowCentre(4));
        // A different row emits a second Change, and single selection leaves only row 4 selected.
        QCOMPARE(change.count(), 2);
        QCOMPARE(s.list->SelCount(), 1);
        QCOMPARE(s.list->ListIndex(), 4);
    }

    // Runs the next test once with single and once with multiple selection.
    void lastSelectedRowStays_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::newRow("single") << false;
        QTest::newRow("multiple") << true;
    }

    // Once one row is selected, the operator cannot end up with none, whether by clicking empty
    // space, Ctrl-clicking empty space or Ctrl-clicking the row itself.
    void lastSelectedRowStays()
    {
        QFETCH(bool, multiple);
        Shown s(4);
        s.list->SetSelectionType(multiple ? ListBox::SelectionType::Multiple : ListBox::SelectionType::Single);
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.rowCentre(1));
        QCOMPARE(s.list->ListIndex(), 1);
        QSignalSpy change(s.list, &ListBox::Change);
        // This checks the test's own setup: if emptyArea hit a row, the clicks below would select
        // it and prove nothing.
        QVERIFY(!s.list->indexAt(s.emptyArea()).isValid());
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.emptyArea());
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, Qt::ControlModifier, s.emptyArea());
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, Qt::ControlModifier, s.rowCentre(1));
        QCOMPARE(s.list->SelCount(), 1);
        QVERIFY(s.list->Selected(1));
        // None of the three clicks changed the selection, so none emitted Change.
        QCOMPARE(change.count(), 0);
        // Code still can.
        s.list->SetSelected(1, false);
        QCOMPARE(s.list->SelCount(), 0);
    }

    // The operator's Ctrl and Shift clicks with multiple selection, then a switch to single
    // selection.
    void multipleSelectionByTheOperator()
    {
        Shown s(5);
        s.list->SetSelectionType(ListBox::SelectionType::Multiple);
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.rowCentre(3));
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, Qt::ControlModifier, s.rowCentre(0));
        QCOMPARE(s.list->SelCount(), 2);
        // Rows 3 and 0 are selected; ListIndex gives the lower one, 0, even though row 3 was
        // clicked first.
        QCOMPARE(s.list->ListIndex(), 0);
        // With two selected, one of them can be taken away.
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, Qt::ControlModifier, s.rowCentre(0));
        QCOMPARE(s.list->SelCount(), 1);
        // With row 0 taken away, ListIndex moves to the remaining row, 3.
        QCOMPARE(s.list->ListIndex(), 3);
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, Qt::ShiftModifier, s.rowCentre(1));
        QCOMPARE(s.list->SelCount(), 3);
        // Switched to single selection, a click leaves one row.
        s.list->SetSelectionType(ListBox::SelectionType::Single);
        // Even with Ctrl held, single selection replaces the old rows with the one clicked.
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, Qt::ControlModifier, s.rowCentre(4));
        QCOMPARE(s.list->SelCount(), 1);
        QCOMPARE(s.list->ListIndex(), 4);
    }

    void selectedRowsInListOrder_data()
    {
        // Steps: "+r" / "-r" select or deselect by code, "all", and the
        // operator's "click r", "shift r" (a range) and "ctrl r".
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("rows");
        // No steps leave no row selected and an empty result.
        QTest::newRow("nothing") << QStringList{} << QList<int>{};
        // Rows selected as 7, 2, 5 come back as 2, 5, 7: SelectedRows is in list order, not in the
        // order they were selected.
        QTest::newRow("scattered, out of order") << QStringList{"+7", "+2", "+5"} << QList<int>{2, 5, 7};
        QTest::newRow("neighbours one by one") << QStringList{"+4", "+3", "+5"} << QList<int>{3, 4, 5};
        // Selecting row 3 twice lists it once.
        QTest::newRow("the same row twice") << QStringList{"+3", "+3", "+1"} << QList<int>{1, 3};
        // All ten rows selected with the view's own selectAll, then rows 0, 4 and 9 removed, which
        // leaves 1, 2, 3, 5, 6, 7 and 8.
        QTest::newRow("all, then some off") << QStringList{"all", "-0", "-4", "-9"}
                                            << QList<int>{1, 2, 3, 5, 6, 7, 8};
        QTest::newRow("on and off again") << QStringList{"+2", "+6", "-2", "+8"} << QList<int>{6, 8};
        // Click 6, then Shift-click 3 selects the range 3 to 6; Ctrl-clicks add 9 and 1 and take 4
        // away, which leaves 1, 3, 5, 6 and 9.
        QTest::newRow("operator's range and ctrl-clicks")
            << QStringList{"click 6", "shift 3", "ctrl 9", "ctrl 1", "ctrl 4"} << QList<int>{1, 3, 5, 6, 9};
    }

    // Runs each step list on ten rows with multiple selection, then compares SelectedRows with the
    // expected rows, with asking each row, and with SelCount.
    void selectedRowsInListOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, rows);
        Shown s(10);
        s.list->SetSelectionType(ListBox::SelectionType::Multiple);
        for (const QString& step : steps) {
            // The row is the last space-separated part with any sign removed, so "shift 3" gives 3
            // and "-9" gives 9; for "all" it parses to 0, which is not used.
            const int row = step.section(QLatin1Char(' '), -1).remove(QRegularExpression("[+-]")).toInt();
            // "all" is tested first, because its parsed row number has no meaning.
            if (step == QLatin1String("all"))
                s.list->selectAll();
            else if (step.startsWith(QLatin1Char('+')))
                s.list->SetSelected(row, true);
            else if (step.startsWith(QLatin1Char('-')))
                s.list->SetSelected(row, false);
            else
                QTest::mouseClick(s.list->viewport(), Qt::LeftButton,
                                  step.startsWith(QLatin1String("shift")) ? Qt::ShiftModifier
                                  : step.startsWith(QLatin1String("ctrl")) ? Qt::ControlModifier
                                                                            : Qt::NoModifier,
                                  s.rowCentre(row));
        }
        // SelectedRows returns a std::vector; it is copied into a QList so that QCOMPARE can
        // compare it with the data row.
        const std::vector<int> selected = s.list->SelectedRows();
        QCOMPARE(QList<int>(selected.begin(), selected.end()), rows);
        // The same rows as asking every row, and as many as SelCount counts.
        QList<int> asked;
        for (int r = 0; r < s.list->ListCount(); ++r)
            if (s.list->Selected(r))
                asked << r;
        QCOMPARE(asked, rows);
        // SelCount must agree with the number of rows that Selected reports as true.
        QCOMPARE(s.list->SelCount(), rows.size());
    }

    // Cells of plain ASCII are held a byte a character, others as UTF-16,
    // side by side: every cell reads back as written, also after rewrites
    // that change a cell's size or kind, and the view shows the same.
    void cellsOfEveryKindReadBackAsWritten()
    {
        // Four columns, the same as the four-entry cell arrays built for each row below.
        constexpr int columns = 4;
        QString longWide(4095, QChar(0x416)); // the 4096th unit starts a surrogate pair
        longWide += QStringLiteral("😀 and more");
        // Ten texts: empty, short ASCII, Latin-1, Greek with a digit, a lone emoji, an emoji after
        // ASCII, 5000 ASCII letters, and the long wide text past 4096 units.
        const QStringList texts{QString(),          QStringLiteral("a"),     QStringLiteral("K1ABC"),
                                QStringLiteral("é"), QStringLiteral("Ω9"),    QStringLiteral("😀"),
                                QStringLiteral("x😀"), QStringLiteral("abc"), QString(5000, QLatin1Char('w')),
                                longWide};
        ListBox list(columns);
        QList<QStringList> mirror;
        // Column c of row i takes texts[(i + 3c) % 10]; for example, row 0 holds the empty text,
        // "é", "x😀" and longWide, so every row mixes the two kinds.
        auto row = [&](int i) {
            QStringList r;
            for (int c = 0; c < columns; ++c)
                r << texts[(i + c * 3) % texts.size()];
            return r;
        };
        // Compares every cell with the mirror, both through Cell and through the model's display
        // text. QVERIFY and QCOMPARE inside this lambda return only from the lambda, which is why
        // each caller checks currentTestFailed afterwards.
        auto check = [&](const char* when) {
            QCoreApplication::processEvents(); // the view is told of the rows
            QCOMPARE(list.ListCount(), mirror.size());
            for (int r = 0; r < mirror.size(); ++r) {
                for (int c = 0; c < columns; ++c) {
                    const QString& want = mirror[r][c];
                    QVERIFY2(list.Cell(r, c) == want, qPrintable(QStringLiteral("%1: cell %2,%3").arg(when).arg(r).arg(c)));
                    QString shown = want;
                    // The view shows at most 4096 UTF-16 units and then an ellipsis, cut one unit
                    // shorter when unit 4095 is a high surrogate. longWide therefore shows 4095
                    // units plus "…", and the 5000 w's show 4096 w's plus "…".
                    if (want.size() > 4096)
                        shown = want.left(want.at(4095).isHighSurrogate() ? 4095 : 4096) + QChar(0x2026);
                    QCOMPARE(list.model()->index(r, c).data().toString(), shown);
                }
            }
        };
        // Twelve rows, so that with the step of 3 every one of the ten texts lands in every column
        // at least once.
        for (int i = 0; i < 12; ++i) {
            const QStringList r = row(i);
            const QStringView cells[] = {r[0], r[1], r[2], r[3]};
            list.AddRow(cells, columns);
            mirror << r;
        }
        check("added");
        // Stops at the first stage that fails, so one broken write does not flood the output with
        // later mismatches.
        if (QTest::currentTestFailed())
            return;

        // The last row: each cell rewritten from one kind to the other and
        // back; the cells after it move to odd and even bytes.
        const int last = mirror.size() - 1;
        // Each text is written into every cell of the last row in turn, with a check after each
        // write, so each cell switches between ASCII and wider text while its neighbours hold
        // either kind.
        for (const QString& t : {QStringLiteral("ü"), QStringLiteral("abcde"), QStringLiteral("日本"), QString(),
                                 QStringLiteral("z")}) {
            for (int c = 0; c < columns; ++c) {
                list.SetCell(last, c, t);
                mirror[last][c] = t;
                check("last row");
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // Earlier rows: the same size in place, another size or kind aside.
        const QList<std::tuple<int, int, QString>> rewrites{
            {0, 1, QStringLiteral("b")},     // "a" -> same length, ASCII
            {0, 2, QStringLiteral("Ö")},     // "é" -> same length, not ASCII
            {1, 0, QStringLiteral("a longer text")},
            {2, 3, QStringLiteral("é")},     // ASCII -> not ASCII
            {3, 1, QStringLiteral("plain")}, // not ASCII -> ASCII
            {3, 1, QStringLiteral("again")},
            {4, 2, QString()},
        };
        // All rewrites are applied first and checked once, so a write that damages a cell written
        // earlier in the list also shows.
        for (const auto& [r, c, t] : rewrites) {
            list.SetCell(r, c, t);
            mirror[r][c] = t;
        }
        check("earlier rows");

        // Rows gathered apart move into an empty list whole, and are added
        // after the rows of a list that has some.
        ListBoxRows gathered(columns);
        for (int i = 0; i < 5; ++i) {
            const QStringList r = row(i + 5);
            const QStringView cells[] = {r[0], r[1], r[2], r[3]};
            gathered.add(cells, columns);
        }
        ListBox other(columns);
        other.AddRows(std::move(gathered));
        // Moving the rows out leaves the gathered set with no rows.
        QCOMPARE(gathered.rows(), 0);
        QCOMPARE(other.ListCount(), 5);
        for (int i = 0; i < 5; ++i)
            for (int c = 0; c < columns; ++c)
                QCOMPARE(other.Cell(i, c), row(i + 5)[c]);
        // Two cells for four columns; the mirror pads the other two with empty texts, which the
        // check expects to read back.
        ListBoxRows more(columns);
        const QStringView one[] = {u"Jürgen", u"x"};
        more.add(one, 2);
        list.AddRows(std::move(more));
        mirror << QStringList{QStringLiteral("Jürgen"), QStringLiteral("x"), QString(), QString()};
        check("rows added");
        // Only checks that the storage reports some bytes in use once it holds rows.
        QVERIFY(list.storageBytes() > 0);
    }

    void sortComparesTextsWhateverTheirKind_data()
    {
        // The direction is stored as an int; the comparator below treats a negative value as
        // descending.
        QTest::addColumn<int>("direction");
        QTest::newRow("ascending") << int(ListBox::SortAscending);
        QTest::newRow("descending") << int(ListBox::SortDescending);
    }

    void sortComparesTextsWhateverTheirKind()
    {
        QFETCH(int, direction);
        // Mixes letter case, accents, Greek and an emoji, so that equal and unequal texts of both
        // storage kinds are sorted together.
        QStringList texts{"b", "É", "a", "é", "B", "Ω", "😀", "c", "ab", "Ab", "ä", "A", "z"};
        // Texts that agree in their first 8 or 16 characters but for case, or
        // differ just past them; a 17th character that would share the 9th's
        // place in a longer key; marks between the capitals and the small
        // letters; a NUL; the Kelvin sign, which folds to a small k.
        texts << "W1AW/4" << "w1aw" << "W1AW" << "_" << "[" << "@" << "`"
              << "abcdefghazzzzzzzz" << "abcdefghb"
              << "abcdefghijklmnopq" << "ABCDEFGHIJKLMNOPR" << "abcdefghijklmnop" << "abcdefghijklmnoÉ"
              << "abcdefghijklmnopé" << "ABCDEFGHIJKLMNOPé" << "abcdefgh" << "abcdefg" << "ABCDEFGHIJ"
              << QString::fromUtf16(u"abcdefg\0z", 9) << QString::fromUtf16(u"abcdefg\0", 8)
              << QString::fromUtf16(u"abcdefghijklmno\0", 16) << QStringLiteral("\u212A9") << "k9" << "j9" << "K9";
        // A single column, so the only sort key is the text itself.
        Shown s(0, 1);
        for (const QString& t : texts)
            s.list->AddRow(t);
        // The order of the texts themselves, letter case ignored, equal ones as they were.
        QStringList expected = texts;
        // stable_sort keeps equal texts in the order they were added, in both directions; "w1aw"
        // was added before "W1AW", so it stays before it ascending and descending.
        std::stable_sort(expected.begin(), expected.end(), [direction](const QString& a, const QString& b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return direction < 0 ? c > 0 : c < 0;
        });
        // The direction is set before the sort column, and Sort is then called explicitly.
        s.list->SetColumnSortDirection(0, direction);
        s.list->SetSortedColumn(0);
        s.list->Sort();
        QStringList order;
        for (int r = 0; r < s.list->ListCount(); ++r)
            order << s.list->Cell(r, 0);
        QCOMPARE(order, expected);
        // Rows added to the sorted list, one or gathered, follow the rows shown.
        s.list->AddRow(QStringLiteral("new"));
        ListBoxRows gathered(1);
        const QStringView last[] = {u"última"};
        gathered.add(last, 1);
        s.list->AddRows(std::move(gathered));
        // The new row lands at index texts.size(), right after all the sorted rows, and the
        // gathered row after it: neither is placed by the sort order.
        QCOMPARE(s.list->Cell(texts.size(), 0), QStringLiteral("new"));
        QCOMPARE(s.list->Cell(texts.size() + 1, 0), QStringLiteral("última"));
    }

    // A column of numbers sorts by the value each cell shows. Cells that show
    // no number come after all those that do, whichever the direction, in
    // the order of their texts; equal values keep the order they stood in,
    // and a selected row stays selected where it goes.
    void numberColumnSortsByValue_data()
    {
        QTest::addColumn<QStringList>("cells");  // in the order added
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("sorted"); // the cells, top to bottom
        // Cells as the list formats frequencies, with five decimals and no leading zero below 1,
        // such as ".13570".
        const QStringList frequencies{"1.84000",   "10.13600", "1296.20000", "14.07400",
                                      "144.17400", "18.10000", ".13570",     ".00000"};
        QTest::newRow("frequencies, ascending")
            << frequencies << int(ListBox::SortAscending)
            << QStringList{".00000", ".13570", "1.84000", "10.13600", "14.07400", "18.10000", "144.17400", "1296.20000"};
        QTest::newRow("frequencies, descending")
            << frequencies << int(ListBox::SortDescending)
            << QStringList{"1296.20000", "144.17400", "18.10000", "14.07400", "10.13600", "1.84000", ".13570", ".00000"};
        // Signed reports: "+05" counts as 5, so it sorts between "0" and "59", and "-24" comes
        // lowest.
        const QStringList reports{"59", "-10", "+05", "599", "-05", "0", "-24", "579"};
        QTest::newRow("signed reports, ascending")
            << reports << int(ListBox::SortAscending)
            << QStringList{"-24", "-10", "-05", "0", "+05", "59", "579", "599"};
        QTest::newRow("signed reports, descending")
            << reports << int(ListBox::SortDescending)
            << QStringList{"599", "579", "59", "+05", "0", "-05", "-10", "-24"};
        // Only ".5", "5.", " 7 " and "14" count as numbers: surrounding spaces are allowed, but an
        // exponent, "inf", "nan", a sign or point on its own, and digits that are not ASCII are
        // not.
        const QStringList odd{"5nn", "14", "", "1e5", "ABC", "-", ".", " 7 ", "3.5.1", "inf", "nan", "abd",
                              QStringLiteral("٣"), QStringLiteral("０"), "5.", ".5"};
        QTest::newRow("cells that show no number, ascending")
            << odd << int(ListBox::SortAscending)
            << QStringList{".5", "5.", " 7 ", "14", "", "-", ".", "1e5", "3.5.1", "5nn", "ABC", "abd", "inf", "nan",
                           QStringLiteral("٣"), QStringLiteral("０")};
        // Descending puts the numbers first, largest first, and then the cells that show no
        // number, in reverse text order, so the empty cell comes last.
        QTest::newRow("cells that show no number, descending")
            << odd << int(ListBox::SortDescending)
            << QStringList{"14", " 7 ", "5.", ".5", QStringLiteral("０"), QStringLiteral("٣"), "nan", "inf", "abd",
                           "ABC", "5nn", "3.5.1", "1e5", ".", "-", ""};
        // "1" with 400 zeros after it is past the largest double, yet the expected rows put it
        // above the largest double and its negative below that double's negative.
        const QString huge = QLatin1Char('1') + QString(400, QLatin1Char('0')) + QStringLiteral(".00000");
        // The largest double written out in full, about 309 digits and then ".00000", the format
        // the frequencies use.
        const QString largest = QString::number(std::numeric_limits<double>::max(), 'f', 5);
        QTest::newRow("beyond the range of a double")
            << QStringList{huge, "5", QLatin1Char('-') + huge, largest, "-" + largest} << int(ListBox::SortAscending)
            << QStringList{QLatin1Char('-') + huge, "-" + largest, "5", largest, huge};
        // Ascending, 7, 007 and 7.0 keep the order they were added in (third, fifth and sixth),
        // and the three forms of 14.074 follow in theirs.
        QTest::newRow("equal values, ascending")
            << QStringList{"14.07400", "14.074", "7", "+14.074", "007", "7.0"} << int(ListBox::SortAscending)
            << QStringList{"7", "007", "7.0", "14.07400", "14.074", "+14.074"};
        QTest::newRow("equal values, descending")
            << QStringList{"14.07400", "14.074", "7", "+14.074", "007", "7.0"} << int(ListBox::SortDescending)
            << QStringList{"14.07400", "14.074", "+14.074", "7", "007", "7.0"};
        // More equal values than a sort puts in order by insertion alone.
        const QStringList sevens{"7",    "7.0",   "07",    "007",  "+7",   " 7",     "7 ",      "7.",   "07.0",   "+07",
                                 "7.00", "0007",  "+7.0",  "  7",  "007.", "7.000",  "+007.00", "07.00", "7.0000", "00007"};
        // All twenty cells are worth 7, so a stable sort must leave them exactly as added in
        // either direction.
        QTest::newRow("twenty equal values, ascending") << sevens << int(ListBox::SortAscending) << sevens;
        QTest::newRow("twenty equal values, descending") << sevens << int(ListBox::SortDescending) << sevens;
    }

    // Each row pairs a number cell with a letter id in column 1, so the test can check that rows
    // move whole and that the selection follows its row.
    void numberColumnSortsByValue()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, direction);
        QFETCH(QStringList, sorted);
        Shown s(0, 2);
        QHash<QString, QString> cellOf; // row id to its number cell
        for (int r = 0; r < cells.size(); ++r) {
            // Ids run 'a', 'b', ... one letter per row, and the twenty-row case uses 'a' to 't'.
            const QString id = QString(QChar(u'a' + r));
            const QStringView row[] = {cells[r], id};
            s.list->AddRow(row, 2);
            cellOf[id] = cells[r];
        }
        s.list->SetColumnSortKind(0, ListBox::SortKind::Number);
        QCOMPARE(s.list->ColumnSortKind(0), ListBox::SortKind::Number);
        // A column whose kind is never set sorts as text.
        QCOMPARE(s.list->ColumnSortKind(1), ListBox::SortKind::Text);
        // The id of the second row added; after the sort, that id's new position must be the only
        // row selected.
        const QString picked = s.list->Cell(1, 1);
        s.list->SetSelected(1, true);
        s.list->SetColumnSortDirection(0, direction);
        s.list->SetSortedColumn(0);
        s.list->Sort();
        QStringList order;
        QStringList ids;
        for (int r = 0; r < s.list->ListCount(); ++r) {
            order << s.list->Cell(r, 0);
            ids << s.list->Cell(r, 1);
            QCOMPARE(cellOf.value(ids.last()), order.last()); // each row whole
        }
        QCOMPARE(order, sorted);
        QCOMPARE(s.list->SelectedRows(), std::vector<int>{int(ids.indexOf(picked))});
        // A successful Sort shows the heading's arrow.
        QVERIFY(s.list->horizontalHeader()->isSortIndicatorShown());
    }

    // Widths are read and written as one comma-separated text, one entry per column.
    void columnWidthsFromOneText()
    {
        ListBox list(5);
        list.SetColumnWidths(QStringLiteral("100, 175, 80, 50, 50"));
        QCOMPARE(list.ColumnWidths(), QStringLiteral("100, 175, 80, 50, 50"));
        QCOMPARE(list.horizontalHeader()->sectionSize(1), 175);
        // An entry that is not a number, here "x", leaves column 1 at 175, and the missing fourth
        // and fifth entries keep 50; spaces around the commas are optional.
        list.SetColumnWidths(QStringLiteral("30,x, 12"));
        QCOMPARE(list.ColumnWidths(), QStringLiteral("30, 175, 12, 50, 50"));
        // A horizontal scroll bar is never shown, and the columns can still be resized by hand.
        QVERIFY(list.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
        QCOMPARE(list.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    }

    void headingsAndAlignments()
    {
        ListBox list(3);
        list.AddRow(QStringLiteral("a"));
        QCoreApplication::processEvents();
        QAbstractItemModel* m = list.model();
        // A heading that has not been set reads as an empty text.
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString());
        list.SetHeading(1, QStringLiteral("Date/Time"));
        QCOMPARE(list.Heading(1), QStringLiteral("Date/Time"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date/Time"));
        list.SetColumnAlignment(0, ListBox::Alignment::Left);
        list.SetColumnAlignment(1, ListBox::Alignment::Center);
        list.SetColumnAlignment(2, ListBox::Alignment::Right);
        // Only the horizontal bits are compared, because the alignment value may also carry
        // vertical flags.
        QCOMPARE(m->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
        QCOMPARE(m->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
        QCOMPARE(m->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        QVERIFY(list.HasHeading());
        list.SetHasHeading(false);
        QVERIFY(!list.HasHeading());
        // Turning the heading off hides the header view itself.
        QVERIFY(list.horizontalHeader()->isHidden());
        list.SetHasHeading(true);
        QVERIFY(list.HasHeading());
    }

    void refilledListStartsAtItsTop_data()
    {
        QTest::addColumn<bool>("scrollFirst"); // else: a half-visible bottom row is clicked
        QTest::addColumn<bool>("single");
        QTest::newRow("scrolled down, row clicked, single") << true << true;
        QTest::newRow("scrolled down, row clicked, multiple") << true << false;
        QTest::newRow("half-visible bottom row clicked") << false << true;
    }
    // After rows are deleted and added again, the view is back at its top with no current row and
    // no selection, and a Shift-click behaves as in a list just made.
    void refilledListStartsAtItsTop()
    {
        QFETCH(bool, scrollFirst);
        QFETCH(bool, single);
        Shown s(100);
        s.list->SetSelectionType(single ? ListBox::SelectionType::Single : ListBox::SelectionType::Multiple);
        QScrollBar* bar = s.list->verticalScrollBar();
        // A precondition: 100 rows must overflow the 300-pixel list, or there would be no
        // scrolling to undo.
        QVERIFY(bar->maximum() > 0);
        int row = 0;
        if (scrollFirst) {
            bar->setValue(bar->maximum());
            // After scrolling to the bottom, the row under the middle of the viewport is clicked.
            row = s.list->rowAt(s.list->viewport()->height() / 2);
        } else {
            // The lowest row that shows at all, cut by the list's bottom edge.
            row = s.list->rowAt(s.list->viewport()->height() - 2);
            // Confirms that the chosen row is really cut off by the bottom edge, so clicking it
            // makes the view scroll.
            QVERIFY(s.list->visualRect(s.list->model()->index(row, 0)).bottom() >= s.list->viewport()->height());
        }
        // A row above 0, so that a view left pointing at the old row cannot pass for one back at
        // its top.
        QVERIFY(row > 0);
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.rowCentre(row));
        QVERIFY(s.list->Selected(row));
        if (!scrollFirst)
            s.list->scrollTo(s.list->currentIndex()); // what the view does a moment after such a click
        // The view really is scrolled before the refill, so a value of 0 afterwards comes from the
        // refill.
        QVERIFY(bar->value() > 0);

        s.list->DeleteAllRows();
        for (int r = 0; r < 100; ++r)
            s.list->AddRow(QStringLiteral("n%1").arg(r));
        QCoreApplication::processEvents();

        QCOMPARE(bar->value(), 0);
        QCOMPARE(s.list->rowAt(1), 0); // the first row shows at the top
        QVERIFY(!s.list->currentIndex().isValid());
        QCOMPARE(s.list->SelCount(), 0);
        // A Shift-click reaches from where a new list starts, not from the row clicked before.
        Shown fresh(100);
        // Same selection type as the refilled list, so the two lists can be compared row by row.
        fresh.list->SetSelectionType(s.list->selectionType());
        for (Shown* l : {&s, &fresh})
            QTest::mouseClick(l->list->viewport(), Qt::LeftButton, Qt::ShiftModifier, l->rowCentre(3));
        QCOMPARE(s.list->SelCount(), fresh.list->SelCount());
        for (int r = 0; r < 100; ++r)
            QCOMPARE(s.list->Selected(r), fresh.list->Selected(r));
        QVERIFY(s.list->Selected(3));
    }

    // Sorting moves selected rows with their contents, emits no Change, and emits Sorted once the
    // selection stands in its new place.
    void sortKeepsTheSelectionWithItsRows()
    {
        Shown s(0);
        for (const char* t : {"b", "C", "a", "B", "c"})
            s.list->AddRow(QString::fromLatin1(t));
        s.list->SetSelectionType(ListBox::SelectionType::Multiple);
        s.list->SetSelected(0, true); // "b"
        s.list->SetSelected(4, true); // "c"
        QSignalSpy change(s.list, &ListBox::Change);
        QList<int> toldAt; // the first selected row whenever Sorted comes
        // The slot records ListIndex at the moment Sorted is emitted, so the test can see whether
        // the selection had already moved by then.
        QObject::connect(s.list, &ListBox::Sorted, s.list, [&] { toldAt << s.list->ListIndex(); });
        // No sort column is set until SetSortedColumn is called.
        QCOMPARE(s.list->SortedColumn(), -1);
        s.list->Sort(); // no sort column: nothing moves
        QCOMPARE(s.list->Cell(0, 0), QStringLiteral("b"));
        QVERIFY(toldAt.isEmpty());

        s.list->SetColumnSortDirection(0, ListBox::SortDescending);
        s.list->SetSortedColumn(0);
        s.list->Sort();
        QStringList order;
        for (int r = 0; r < s.list->ListCount(); ++r)
            order << s.list->Cell(r, 0);
        // Descending, case ignored and stable: C (added second) before c (fifth), then b (first)
        // before B (fourth), then a. The selected "b" and "c" therefore move from rows 0 and 4 to
        // rows 2 and 1.
        QCOMPARE(order, (QStringList{"C", "c", "b", "B", "a"})); // letter case ignored, equal ones keep their order
        QCOMPARE(s.list->SelCount(), 2);
        QVERIFY(s.list->Selected(1) && s.list->Selected(2));
        QCOMPARE(s.list->SelectedRows(), (std::vector<int>{1, 2}));
        QCOMPARE(change.count(), 0);
        QCOMPARE(toldAt, QList<int>{1}); // told once the selection stands in its new place
        QVERIFY(s.list->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(s.list->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        // Rows added and cells written after sorting land where they are shown.
        s.list->AddRow(QStringLiteral("new"));
        // A row added after the sort is appended at row 5, not put in sort order.
        QCOMPARE(s.list->Cell(5, 0), QStringLiteral("new"));
        // Row 0 is the row shown first, "C", so the write goes into the row the operator sees at
        // the top.
        s.list->SetCell(0, 1, QStringLiteral("first shown"));
        QCOMPARE(s.list->Cell(0, 1), QStringLiteral("first shown"));
        QCOMPARE(s.list->Cell(0, 0), QStringLiteral("C"));

        // A sort column of -1 means none, and the arrow goes away with it.
        s.list->SetSortedColumn(-1);
        QVERIFY(!s.list->horizontalHeader()->isSortIndicatorShown());
    }

    // A click on a heading sorts by that column unless the column is marked not sortable, and each
    // further click reverses the direction.
    void headingClickSortsUnlessNotSortable()
    {
        Shown s(0);
        for (const char* t : {"m", "z", "a"})
            s.list->AddRow(QString::fromLatin1(t));
        QHeaderView* h = s.list->horizontalHeader();
        // Aims 10 pixels into column 0's heading, halfway down its height.
        const QPoint heading0(h->sectionViewportPosition(0) + 10, h->height() / 2);
        s.list->SetHeaderType(0, ListBox::HeaderNotSortable);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, heading0);
        // With sorting turned off, the click leaves "m" at the top and no sort column set.
        QCOMPARE(s.list->Cell(0, 0), QStringLiteral("m"));
        QCOMPARE(s.list->SortedColumn(), -1);

        s.list->SetHeaderType(0, ListBox::HeaderDefault);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, heading0);
        // The first click on a sortable heading makes it the sort column, ascending, so "a" comes
        // to the top.
        QCOMPARE(s.list->SortedColumn(), 0);
        QCOMPARE(s.list->Cell(0, 0), QStringLiteral("a"));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, heading0); // again: the other way round
        QCOMPARE(s.list->ColumnSortDirection(0), ListBox::SortDescending);
        QCOMPARE(s.list->Cell(0, 0), QStringLiteral("z"));
    }

    // The heading's arrow shows the order the last Sort gave the rows, and
    // only while they keep it; the sort column and its direction stay set.
    void arrowOnlyWhileTheRowsStandSorted_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        // Each row names one change after a sort and whether the arrow must stay shown: it stays
        // only when the sorted order is still certain.
        QTest::newRow("every row deleted") << "delete all" << false;
        QTest::newRow("a row added") << "add" << false;
        QTest::newRow("rows added, gathered") << "add gathered" << false;
        QTest::newRow("a cell of the sort column written") << "write sorted" << false;
        QTest::newRow("the sort column's direction turned") << "turn" << false;
        QTest::newRow("the sort column sorted by value") << "kind" << false;
        QTest::newRow("another column sorted by value") << "kind other" << true;
        QTest::newRow("another sort column") << "other column" << false;
        QTest::newRow("a cell of another column written") << "write other" << true;
        QTest::newRow("the same sort column set again") << "same column" << true;
        QTest::newRow("the same direction set again") << "same direction" << true;
        QTest::newRow("a row selected") << "select" << true;
    }

    // Sorts three rows descending on column 0, applies one change, checks the arrow, the sort
    // column and the direction, then sorts again and expects the arrow back.
    void arrowOnlyWhileTheRowsStandSorted()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        Shown s(0, 2);
        for (const char* t : {"m", "z", "a"})
            s.list->AddRow(QString::fromLatin1(t));
        QHeaderView* h = s.list->horizontalHeader();
        s.list->SetColumnSortDirection(0, ListBox::SortDescending);
        s.list->SetSortedColumn(0);
        QVERIFY(!h->isSortIndicatorShown()); // chosen, but the rows are not sorted yet
        // Descending on column 0 the rows read z, m, a.
        s.list->Sort();
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), 0);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);

        if (change == QLatin1String("delete all")) {
            s.list->DeleteAllRows();
        } else if (change == QLatin1String("add")) {
            s.list->AddRow(QStringLiteral("b"));
        } else if (change == QLatin1String("add gathered")) {
            ListBoxRows rows(2);
            const QStringView cells[] = {u"b", u"x"};
            rows.add(cells, 2);
            s.list->AddRows(std::move(rows));
        } else if (change == QLatin1String("write sorted")) {
            // Row 1 holds "m" between "z" and "a"; "zz" breaks the descending order, so the arrow
            // must go.
            s.list->SetCell(1, 0, QStringLiteral("zz"));
        } else if (change == QLatin1String("turn")) {
            s.list->SetColumnSortDirection(0, ListBox::SortAscending);
        } else if (change == QLatin1String("other column")) {
            s.list->SetSortedColumn(1);
        } else if (change == QLatin1String("kind")) {
            s.list->SetColumnSortKind(0, ListBox::SortKind::Number);
        } else if (change == QLatin1String("kind other")) {
            s.list->SetColumnSortKind(1, ListBox::SortKind::Number);
        } else if (change == QLatin1String("write other")) {
            s.list->SetCell(1, 1, QStringLiteral("note"));
        } else if (change == QLatin1String("same column")) {
            s.list->SetSortedColumn(0);
        } else if (change == QLatin1String("same direction")) {
            s.list->SetColumnSortDirection(0, ListBox::SortDescending);
        } else {
            s.list->SetSelected(1, true);
        }
        QCOMPARE(h->isSortIndicatorShown(), kept);
        const bool otherColumn = change == QLatin1String("other column");
        // Only a new sort column changes SortedColumn; every other change leaves it on column 0.
        QCOMPARE(s.list->SortedColumn(), otherColumn ? 1 : 0);
        QCOMPARE(s.list->ColumnSortDirection(0),
                 change == QLatin1String("turn") ? ListBox::SortAscending : ListBox::SortDescending);

        // Sorted again, the arrow is back, on the rows as they now stand.
        s.list->Sort();
        QVERIFY(h->isSortIndicatorShown());
        // Sorting again brings the arrow back on the current sort column, which is column 1 after
        // the "other column" change.
        QCOMPARE(h->sortIndicatorSection(), otherColumn ? 1 : 0);
    }

    // The background hook is called for every visible cell while painting, and what it draws shows
    // in the painted rows.
    void backgroundHookPaintsEachCell()
    {
        Shown s(4);
        // With no grid lines, a sampled pixel cannot land on a grid line instead of on the cell's
        // fill.
        s.list->setShowGrid(false);
        QSet<QPair<int, int>> seen;
        // Records every cell it is called for and paints only row 1 red, filling each of that
        // row's cells through the graphics object.
        s.list->SetCellBackgroundPaint([&](CellGraphics& g, int row, int column) {
            seen.insert({row, column});
            if (row == 1) {
                g.SetForeColor(QColor(255, 0, 0));
                g.FillRect(0, 0, g.Width(), g.Height());
            }
            return false;
        });
        // Grabbing the viewport paints it, which is when the hook runs; the set of cells seen is
        // checked only after this.
        const QImage img = s.list->viewport()->grab().toImage();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                QVERIFY2(seen.contains({r, c}), qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
        // Samples column 2 of rows 1 and 2, two pixels in from the right edge and halfway down, so
        // the pixel lies inside the cell.
        const QRect row1 = s.list->visualRect(s.list->model()->index(1, 2));
        const QRect row2 = s.list->visualRect(s.list->model()->index(2, 2));
        QCOMPARE(img.pixelColor(row1.right() - 2, row1.center().y()), QColor(255, 0, 0));
        // Row 2 was not filled, so its pixel must not be red.
        QVERIFY(img.pixelColor(row2.right() - 2, row2.center().y()) != QColor(255, 0, 0));
    }
};

BREVITO_TEST_MAIN(TestListBox)
#include "test_listbox.moc"
