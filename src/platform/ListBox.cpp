#include "ListBox.h"

#include "ListBoxRows.h"
#include "PodBuffer.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <limits>
#include <type_traits>
#include <vector>

void CellGraphics::FillRect(int x, int y, int width, int height)
{
    m_painter->fillRect(QRect(x, y, width, height), m_color);
}

// ------------------------------------------------------------------- model

class ListBoxModel : public QAbstractTableModel {
public:
    static constexpr qsizetype kShownCharacters = 4096;

    explicit ListBoxModel(int columns, QObject* parent)
        : QAbstractTableModel(parent), m_columns(columns), m_cells(columns)
    {
        m_headings.resize(columns);
        m_alignments.resize(columns, ListBox::Alignment::Default);
        m_headerTypes.resize(columns, ListBox::HeaderDefault);
        m_directions.resize(columns, ListBox::SortAscending);
        m_sortKinds.resize(columns, ListBox::SortKind::Text);
    }

    int columns() const { return m_columns; }
    int rows() const { return m_cells.rows(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_announced;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_announced)
            return {};
        if (role == Qt::DisplayRole) {
            // A cell shows no more than a few thousand characters, which is
            // more than any column is wide; measuring and eliding a text of a
            // megabyte on every paint would take a second each time.
            const QAnyStringView text = cell(index.row(), index.column());
            if (text.size() > kShownCharacters) {
                return text.visit([](auto v) {
                    qsizetype n = kShownCharacters;
                    if constexpr (std::is_same_v<decltype(v), QStringView>) {
                        if (v[n - 1].isHighSurrogate())
                            --n; // not half a character
                    }
                    return QString(v.left(n).toString() + QChar(0x2026));
                });
            }
            return text.toString();
        }
        if (role == Qt::TextAlignmentRole) {
            switch (m_alignments[size_t(index.column())]) {
            case ListBox::Alignment::Center: return int(Qt::AlignHCenter | Qt::AlignVCenter);
            case ListBox::Alignment::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
            default: return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns)
            return m_headings[size_t(section)];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    // The storage row behind a visible row.
    size_t storageRow(int row) const { return m_order.size() ? size_t(m_order[size_t(row)]) : size_t(row); }

    QAnyStringView cell(int row, int column) const
    {
        if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
            return {};
        return m_cells.cell(storageRow(row), column);
    }

    void addRow(const QAnyStringView* cells, int count)
    {
        m_cells.add(cells, count);
        rowsAdded(m_cells.rows() - 1);
    }

    // Rows gathered apart: taken over whole when the list holds none.
    void addRows(ListBoxRows&& rows)
    {
        const int from = m_cells.rows();
        if (from == 0 && rows.columns() == m_columns) {
            m_cells.swap(rows);
        } else {
            std::vector<QAnyStringView> cells(size_t(rows.columns()));
            for (int r = 0; r < rows.rows(); ++r) {
                for (int c = 0; c < rows.columns(); ++c)
                    cells[size_t(c)] = rows.cell(size_t(r), c);
                m_cells.add(cells.data(), rows.columns());
            }
        }
        rows = ListBoxRows(m_columns);
        rowsAdded(from);
    }

    void setCell(int row, int column, QAnyStringView text)
    {
        if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
            return;
        m_cells.setCell(storageRow(row), column, text);
        if (row < m_announced) {
            const QModelIndex i = index(row, column);
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }

    void clear()
    {
        m_resetting = true;
        beginResetModel();
        m_cells = ListBoxRows(m_columns);
        m_order.release();
        m_announced = 0;
        endResetModel();
        m_resetting = false;
        postAnnounce();
    }

    // Tells the view about the rows added since the last time, all at once.
    void announce()
    {
        if (m_resetting)
            return; // the reset itself tells the view
        m_announcePosted = false;
        m_cells.squeeze();
        if (rows() <= m_announced)
            return;
        beginInsertRows(QModelIndex(), m_announced, rows() - 1);
        m_announced = rows();
        endInsertRows();
    }

    using QAbstractTableModel::sort; // the view's sort(column, order) stays as Qt's
    void sort(int column, int direction, ListBox::SortKind kind)
    {
        const auto n = size_t(rows());
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<quint32> old(n);
        for (size_t v = 0; v < n; ++v)
            old[v] = quint32(storageRow(int(v)));
        std::vector<quint32> order = kind == ListBox::SortKind::Number ? byValue(old, column, direction)
                                                                        : byText(old, column, direction);
        std::vector<quint32> newRow(n, 0u);
        for (size_t v = 0; v < n; ++v)
            newRow[order[v]] = quint32(v);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from)
            to.append(i.isValid() ? index(int(newRow[old[size_t(i.row())]]), i.column()) : QModelIndex());
        m_order.release();
        m_order.append(order.data(), order.size());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    qint64 characterCount() const { return m_cells.characterCount(); }

    qint64 storageBytes() const
    {
        return m_cells.storageBytes() + qint64(m_order.capacity() * sizeof(quint32));
    }

    std::vector<QString> m_headings;
    std::vector<ListBox::Alignment> m_alignments;
    std::vector<int> m_headerTypes;
    std::vector<int> m_directions;
    std::vector<ListBox::SortKind> m_sortKinds;

private:
    // Storage rows `rows` (in the order shown) put in the order of their
    // texts; equal texts keep their order.
    std::vector<quint32> byText(std::vector<quint32> rows, int column, int direction) const
    {
        const auto text = [this, column](quint32 s) { return m_cells.cell(s, column); };
        // Most pairs of calls differ within their first 16 characters: those
        // are read once, folded to lower case, into two words that compare
        // as the texts do, so a comparison reads the cells only on a tie.
        struct Keyed {
            quint64 high, low;
            quint32 row;
            bool ascii; // the key holds the text's first 16 units, all ASCII
            bool whole; // and they are the whole text
            quint8 size;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(rows.size());
        for (quint32 s : rows) {
            Keyed k{0, 0, s, true, false, 0};
            text(s).visit([&k](auto t) {
                const qsizetype n = std::min<qsizetype>(t.size(), 16);
                k.whole = t.size() <= 16;
                k.size = quint8(n);
                for (qsizetype i = 0; i < n; ++i) {
                    const char16_t c = unit(t.data()[i]);
                    if (c > 0x7f) {
                        k.ascii = false;
                        return;
                    }
                    const quint64 folded = c >= u'A' && c <= u'Z' ? c + 32 : c;
                    (i < 8 ? k.high : k.low) |= folded << (8 * (7 - i % 8));
                }
            });
            keyed.push_back(k);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            int c = 0;
            if (a.ascii && b.ascii && (a.high != b.high || a.low != b.low))
                c = a.high != b.high ? (a.high < b.high ? -1 : 1) : (a.low < b.low ? -1 : 1);
            else if (a.ascii && b.ascii && a.whole && b.whole)
                c = int(a.size) - int(b.size); // the shorter is the other's start
            else
                c = QAnyStringView::compare(text(a.row), text(b.row), Qt::CaseInsensitive);
            return direction < 0 ? c > 0 : c < 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].row;
        return rows;
    }

    // The same by the cells' values, those that show none after the others.
    // Each cell is read once, not at every comparison: a sort compares each
    // of a million rows some twenty times.
    std::vector<quint32> byValue(const std::vector<quint32>& rows, int column, int direction) const
    {
        std::vector<std::pair<double, quint32>> numbers;
        numbers.reserve(rows.size());
        std::vector<quint32> others;
        for (quint32 s : rows) {
            double value = 0;
            if (cellValue(m_cells.cell(s, column), &value))
                numbers.emplace_back(value, s);
            else
                others.push_back(s);
        }
        std::stable_sort(numbers.begin(), numbers.end(), [direction](const auto& a, const auto& b) {
            return direction < 0 ? a.first > b.first : a.first < b.first;
        });
        std::vector<quint32> order;
        order.reserve(rows.size());
        for (const auto& number : numbers)
            order.push_back(number.second);
        numbers = {};
        others = byText(std::move(others), column, direction);
        order.insert(order.end(), others.begin(), others.end());
        return order;
    }

    // The value of a cell that shows a number: blanks, an optional sign,
    // digits with at most one point and at least one digit, blanks. No
    // exponent, no "inf" or "nan": every value found compares with every other.
    static bool cellValue(QAnyStringView cell, double* value)
    {
        QVarLengthArray<char, 32> digits; // the number without its sign, for from_chars
        bool negative = false;
        bool ok = cell.visit([&](auto text) {
            qsizetype i = 0;
            const qsizetype n = text.size();
            const auto at = [&](qsizetype k) { return char16_t(unit(text.data()[k])); };
            while (i < n && at(i) == u' ')
                ++i;
            if (i < n && (at(i) == u'+' || at(i) == u'-'))
                negative = at(i++) == u'-';
            bool point = false;
            bool digit = false;
            for (; i < n; ++i) {
                const char16_t c = at(i);
                if (c >= u'0' && c <= u'9')
                    digit = true;
                else if (c == u'.' && !point)
                    point = true;
                else
                    break;
                digits.append(char(c));
            }
            while (i < n && at(i) == u' ')
                ++i;
            return digit && i == n;
        });
        if (!ok)
            return false;
        double v = 0;
        const char* first = digits.constData();
        const char* last = first + digits.size();
        // The scan let through digits and at most one point: from_chars reads them all.
        const std::errc error = std::from_chars(first, last, v, std::chars_format::fixed).ec;
        if (error == std::errc::result_out_of_range) {
            // Past the largest double, or below the smallest: the integer
            // part tells which.
            const char* p = first;
            while (p < last && (*p == '0'))
                ++p;
            v = p < last && *p != '.' ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (error != std::errc()) {
            return false;
        }
        *value = negative ? -v : v;
        return true;
    }

    static char16_t unit(char c) { return char16_t(static_cast<unsigned char>(c)); }
    static char16_t unit(char8_t c) { return char16_t(c); }
    static char16_t unit(QChar c) { return c.unicode(); }
    static char16_t unit(char16_t c) { return c; }

    // Rows from storage row `from` on are new; once sorted, they follow the shown rows.
    void rowsAdded(int from)
    {
        if (m_order.size())
            for (int r = from; r < rows(); ++r)
                *m_order.grow(1) = quint32(r);
        postAnnounce();
    }

    void postAnnounce()
    {
        if (!m_announcePosted) {
            m_announcePosted = true;
            QMetaObject::invokeMethod(this, [this] { announce(); }, Qt::QueuedConnection);
        }
    }

    int m_columns;
    ListBoxRows m_cells;
    PodBuffer<quint32> m_order;      // storage row of each visible row, once sorted
    int m_announced = 0;             // the rows the view knows of
    bool m_announcePosted = false;
    bool m_resetting = false;
};

// ---------------------------------------------------------------- painting

namespace {
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(ListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        if (const auto& handler = m_list->cellBackgroundPaint()) {
            painter->save();
            painter->translate(option.rect.topLeft());
            painter->setClipRect(QRect(0, 0, option.rect.width(), option.rect.height()));
            CellGraphics g(painter, option.rect.width(), option.rect.height());
            const bool handled = handler(g, index.row(), index.column());
            painter->restore();
            if (handled)
                opt.state &= ~QStyle::State_Selected; // the handler's background stands
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    ListBox* m_list;
};
}

// A change of the selection made by the program: Change stays silent.
class CodeChange {
public:
    explicit CodeChange(const ListBox* list) : m_list(const_cast<ListBox*>(list)) { ++m_list->m_codeChanges; }
    ~CodeChange() { --m_list->m_codeChanges; }

private:
    ListBox* m_list;
};

// ----------------------------------------------------------------- list box

ListBox::ListBox(int columnCount, QWidget* parent) : QTableView(parent)
{
    m_model = new ListBoxModel(qMax(1, columnCount), this);
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    fitRowHeight();
    QHeaderView* h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setMinimumSectionSize(0);
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setSortIndicatorShown(false);
    connect(h, &QHeaderView::sectionClicked, this, &ListBox::headingClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_codeChanges == 0)
            emit Change();
    });
}

ListBox::~ListBox() = default;

int ListBox::ColumnCount() const
{
    return m_model->columns();
}

int ListBox::ListCount() const
{
    return m_model->rows();
}

void ListBox::AddRow(QStringView firstCell)
{
    const QAnyStringView cell = firstCell;
    m_model->addRow(&cell, 1);
    rowsChanged();
}

void ListBox::AddRow(const QStringView* cells, int count)
{
    count = qBound(0, count, ColumnCount());
    QVarLengthArray<QAnyStringView, 8> views(count);
    for (int c = 0; c < count; ++c)
        views[c] = cells[c];
    m_model->addRow(views.data(), count);
    rowsChanged();
}

void ListBox::AddRow(const QAnyStringView* cells, int count)
{
    m_model->addRow(cells, count);
    rowsChanged();
}

void ListBox::AddRows(ListBoxRows&& rows)
{
    m_model->addRows(std::move(rows));
    rowsChanged();
}

int ListBox::LastIndex() const
{
    return m_model->rows() - 1;
}

void ListBox::DeleteAllRows()
{
    CodeChange code(this);
    m_model->clear();
    rowsChanged();
    // The rows added next show from the first one on, as in a new list: the
    // scroll position and the current row of the old rows do not carry over.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    verticalScrollBar()->setValue(0);
}

QString ListBox::Cell(int row, int column) const
{
    return m_model->cell(row, column).toString();
}

QAnyStringView ListBox::CellView(int row, int column) const
{
    return m_model->cell(row, column);
}

void ListBox::SetCell(int row, int column, QAnyStringView text)
{
    m_model->setCell(row, column, text);
    if (column == m_sortedColumn)
        rowsChanged();
}

// Rows that came or went, or a sorted cell written, stand in no sorted order
// any more: the arrow goes until the next Sort.
void ListBox::rowsChanged()
{
    if (!m_rowsSorted)
        return;
    m_rowsSorted = false;
    showSortIndicator();
}

void ListBox::announceRows() const
{
    if (m_model) // events come in while the base class is still being built
        m_model->announce();
}

void ListBox::SetSelectionType(SelectionType type)
{
    m_selectionType = type;
    setSelectionMode(type == SelectionType::Single ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
}

int ListBox::ListIndex() const
{
    announceRows();
    int first = -1;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (r.isValid() && (first < 0 || r.top() < first))
            first = r.top();
    return first;
}

namespace {
// The rows of a selection's ranges as spans (first, last) in list order that
// neither overlap nor touch. With `firstColumn`, only ranges over column 0
// count, as Selected asks of column 0.
std::vector<std::pair<int, int>> rowSpans(const QItemSelection& selection, bool firstColumn)
{
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& r : selection)
        if (r.isValid() && (!firstColumn || r.left() == 0))
            spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    size_t kept = 0;
    for (const auto& span : spans) {
        if (kept > 0 && span.first <= spans[kept - 1].second + 1)
            spans[kept - 1].second = qMax(spans[kept - 1].second, span.second);
        else
            spans[kept++] = span;
    }
    spans.resize(kept);
    return spans;
}
} // namespace

int ListBox::SelCount() const
{
    announceRows();
    int count = 0;
    for (const auto& [top, bottom] : rowSpans(selectionModel()->selection(), false))
        count += bottom - top + 1;
    return count;
}

std::vector<int> ListBox::SelectedRows() const
{
    announceRows();
    std::vector<int> rows;
    for (const auto& [top, bottom] : rowSpans(selectionModel()->selection(), true))
        for (int r = top; r <= bottom; ++r)
            rows.push_back(r);
    return rows;
}

bool ListBox::Selected(int row) const
{
    announceRows();
    if (row < 0 || row >= m_model->rowCount())
        return false;
    return selectionModel()->isSelected(m_model->index(row, 0));
}

void ListBox::SetSelected(int row, bool selected)
{
    announceRows();
    if (row < 0 || row >= m_model->rowCount())
        return;
    CodeChange code(this);
    const QModelIndex i = m_model->index(row, 0);
    QItemSelectionModel::SelectionFlags how = QItemSelectionModel::Rows;
    if (!selected)
        how |= QItemSelectionModel::Deselect;
    else if (m_selectionType == SelectionType::Single)
        how |= QItemSelectionModel::ClearAndSelect;
    else
        how |= QItemSelectionModel::Select;
    selectionModel()->select(i, how);
}

void ListBox::DeselectAll()
{
    announceRows();
    CodeChange code(this);
    selectionModel()->clearSelection();
}

void ListBox::SetColumnWidths(const QString& widths)
{
    const QStringList parts = widths.split(QLatin1Char(','));
    for (int c = 0; c < parts.size() && c < ColumnCount(); ++c) {
        bool ok = false;
        const double w = parts.at(c).trimmed().toDouble(&ok);
        if (ok && w >= 0)
            horizontalHeader()->resizeSection(c, qRound(w));
    }
}

QString ListBox::ColumnWidths() const
{
    QStringList parts;
    for (int c = 0; c < ColumnCount(); ++c)
        parts << QString::number(horizontalHeader()->sectionSize(c));
    return parts.join(QStringLiteral(", "));
}

QString ListBox::Heading(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->m_headings[size_t(column)] : QString();
}

void ListBox::SetHeading(int column, const QString& text)
{
    if (column < 0 || column >= ColumnCount() || m_model->m_headings[size_t(column)] == text)
        return;
    m_model->m_headings[size_t(column)] = text;
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

ListBox::Alignment ListBox::ColumnAlignment(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->m_alignments[size_t(column)] : Alignment::Default;
}

void ListBox::SetColumnAlignment(int column, Alignment alignment)
{
    if (column < 0 || column >= ColumnCount() || m_model->m_alignments[size_t(column)] == alignment)
        return;
    m_model->m_alignments[size_t(column)] = alignment;
    viewport()->update();
}

int ListBox::HeaderType(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->m_headerTypes[size_t(column)] : HeaderDefault;
}

void ListBox::SetHeaderType(int column, int type)
{
    if (column >= 0 && column < ColumnCount())
        m_model->m_headerTypes[size_t(column)] = type;
}

int ListBox::ColumnSortDirection(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->m_directions[size_t(column)] : SortNone;
}

void ListBox::SetColumnSortDirection(int column, int direction)
{
    if (column < 0 || column >= ColumnCount())
        return;
    const int before = m_model->m_directions[size_t(column)];
    m_model->m_directions[size_t(column)] = direction < 0 ? SortDescending : direction > 0 ? SortAscending : SortNone;
    if (column == m_sortedColumn && m_model->m_directions[size_t(column)] != before) {
        m_rowsSorted = false; // sorted the other way until the next Sort
        showSortIndicator();
    }
}

ListBox::SortKind ListBox::ColumnSortKind(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->m_sortKinds[size_t(column)] : SortKind::Text;
}

void ListBox::SetColumnSortKind(int column, SortKind kind)
{
    if (column < 0 || column >= ColumnCount() || m_model->m_sortKinds[size_t(column)] == kind)
        return;
    m_model->m_sortKinds[size_t(column)] = kind;
    if (column == m_sortedColumn)
        rowsChanged(); // the rows may not stand in the new kind's order
}

void ListBox::SetSortedColumn(int column)
{
    column = column >= 0 && column < ColumnCount() ? column : -1;
    if (column != m_sortedColumn)
        m_rowsSorted = false;
    m_sortedColumn = column;
    showSortIndicator();
}

// The arrow stands on the sort column only while the rows stand in its order.
void ListBox::showSortIndicator()
{
    QHeaderView* h = horizontalHeader();
    const int dir = m_sortedColumn >= 0 ? ColumnSortDirection(m_sortedColumn) : SortNone;
    const bool shown = m_rowsSorted && m_sortedColumn >= 0 && dir != SortNone;
    if (shown)
        h->setSortIndicator(m_sortedColumn, dir < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    h->setSortIndicatorShown(shown);
}

void ListBox::Sort()
{
    if (m_sortedColumn < 0)
        return;
    const int dir = ColumnSortDirection(m_sortedColumn);
    if (dir == SortNone)
        return;
    announceRows();
    {
        CodeChange code(this);
        m_model->sort(m_sortedColumn, dir, ColumnSortKind(m_sortedColumn));
    }
    m_rowsSorted = true;
    showSortIndicator();
    emit Sorted();
}

bool ListBox::HasHeading() const
{
    return !horizontalHeader()->isHidden();
}

void ListBox::SetHasHeading(bool shown)
{
    horizontalHeader()->setVisible(shown);
}

void ListBox::headingClicked(int column)
{
    if (HeaderType(column) != HeaderDefault)
        return;
    // A click on the heading that shows the arrow turns the order round. On
    // any other heading, the sort column's too once new rows took its arrow
    // away, it sorts in the direction that column has.
    if (column == m_sortedColumn && m_rowsSorted)
        SetColumnSortDirection(column, ColumnSortDirection(column) == SortAscending ? SortDescending : SortAscending);
    else if (ColumnSortDirection(column) == SortNone)
        SetColumnSortDirection(column, SortAscending);
    SetSortedColumn(column);
    Sort();
}

qint64 ListBox::characterCount() const
{
    return m_model->characterCount();
}

qint64 ListBox::storageBytes() const
{
    return m_model->storageBytes();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (!event || command == QItemSelectionModel::NoUpdate)
        return command;
    // The operator cannot take away the last selected row: a click in the
    // empty part of the list, or a Ctrl-click on that row, leaves it selected.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    if (command.testAnyFlags(QItemSelectionModel::Toggle | QItemSelectionModel::Deselect) &&
        Selected(index.row()) && SelCount() == 1)
        return QItemSelectionModel::NoUpdate;
    return command;
}

bool ListBox::viewportEvent(QEvent* event)
{
    announceRows();
    return QTableView::viewportEvent(event);
}

bool ListBox::event(QEvent* event)
{
    announceRows();
    const bool result = QTableView::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowHeight();
    return result;
}

void ListBox::fitRowHeight()
{
    // A list's rows are one line of its font high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}
