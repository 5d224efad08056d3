#include "ListBox.h"

#include "RuntimeException.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <numeric>
#include <vector>

void CellGraphics::FillRect(int x, int y, int width, int height)
{
    m_painter->fillRect(QRect(x, y, width, height), m_color);
}

// ------------------------------------------------------------------- model

namespace {
// A growing array of plain values on malloc/realloc: large blocks grow in
// place without being copied, and nothing is filled in before it is written.
template <class T>
class PodBuffer {
public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;
    ~PodBuffer() { std::free(m_data); }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

    // Makes room for `n` more values and returns where they go.
    T* grow(size_t n)
    {
        if (m_size + n > m_capacity)
            reallocate(std::max(m_size + n, m_capacity + m_capacity / 2 + 64));
        T* p = m_data + m_size;
        m_size += n;
        return p;
    }
    void append(const T* p, size_t n)
    {
        if (n)
            std::memcpy(grow(n), p, n * sizeof(T));
    }
    void truncate(size_t n) { m_size = std::min(n, m_size); }
    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    // Gives back the room beyond the values when it is clearly too much.
    void squeeze()
    {
        if (m_capacity > m_size + m_size / 16 + 64 || (m_size == 0 && m_capacity))
            reallocate(m_size);
    }

private:
    void reallocate(size_t capacity)
    {
        if (capacity == 0) {
            release();
            return;
        }
        void* p = std::realloc(m_data, capacity * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<T*>(p);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
} // namespace

class ListBoxModel : public QAbstractTableModel {
public:
    static constexpr qsizetype kShownCharacters = 4096;

    explicit ListBoxModel(int columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns)
    {
        m_headings.resize(columns);
        m_alignments.resize(columns, ListBox::Alignment::Default);
        m_headerTypes.resize(columns, ListBox::HeaderDefault);
        m_directions.resize(columns, ListBox::SortAscending);
    }

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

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
            const QStringView text = cell(index.row(), index.column());
            if (text.size() > kShownCharacters) {
                qsizetype n = kShownCharacters;
                if (text[n - 1].isHighSurrogate())
                    --n; // not half a character
                return text.left(n).toString() + QChar(0x2026);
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

    QStringView cell(int row, int column) const
    {
        if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
            return {};
        return cellAt(storageRow(row) * size_t(m_columns) + size_t(column));
    }

    void addRow(const QStringView* cells, int count)
    {
        for (int c = 0; c < count && c < m_columns; ++c) {
            if (aliases(cells[c])) {
                // Texts taken from this list itself: copied before the buffer grows.
                std::vector<QString> copies;
                for (int k = 0; k < std::min(count, m_columns); ++k)
                    copies.push_back(cells[k].toString());
                std::vector<QStringView> views(copies.begin(), copies.end());
                addRow(views.data(), int(views.size()));
                return;
            }
        }
        if (m_rows == std::numeric_limits<int>::max())
            throw RuntimeException(QStringLiteral("The list cannot hold more rows."));
        size_t total = 0;
        for (int c = 0; c < count && c < m_columns; ++c)
            total += size_t(cells[c].size());
        if (m_chars.size() + total > size_t(std::numeric_limits<quint32>::max()))
            throw RuntimeException(QStringLiteral("The list cannot hold more text."));
        quint32* starts = m_starts.grow(size_t(m_columns));
        char16_t* out = m_chars.grow(total);
        auto at = quint32(out - m_chars.data());
        for (int c = 0; c < m_columns; ++c) {
            starts[c] = at;
            if (c < count) {
                const auto n = size_t(cells[c].size());
                if (n)
                    std::memcpy(out, cells[c].utf16(), n * sizeof(char16_t));
                out += n;
                at += quint32(n);
            }
        }
        if (m_order.size())
            *m_order.grow(1) = quint32(m_rows);
        ++m_rows;
        postAnnounce();
    }

    void setCell(int row, int column, QStringView text)
    {
        if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
            return;
        if (aliases(text)) {
            const QString copy = text.toString();
            setCell(row, column, copy);
            return;
        }
        const size_t s = storageRow(row);
        const size_t k = s * size_t(m_columns) + size_t(column);
        if (!m_overrides.isEmpty())
            m_overrides.remove(k);
        const quint32 b = m_starts[k];
        const quint32 e = end(k);
        if (e == position() || s + 1 == size_t(m_rows)) {
            // A cell of the last row: the rest of the row after it moves. Filled
            // in order, the cells after it are still empty and nothing moves.
            std::vector<char16_t> tail(m_chars.data() + e, m_chars.data() + m_chars.size());
            if (m_chars.size() - e + b + size_t(text.size()) > size_t(std::numeric_limits<quint32>::max()))
                throw RuntimeException(QStringLiteral("The list cannot hold more text."));
            m_chars.truncate(b);
            m_chars.append(text.utf16(), size_t(text.size()));
            const qint64 delta = qint64(position()) - qint64(e);
            m_chars.append(tail.data(), tail.size());
            for (size_t j = k + 1; j < m_starts.size(); ++j)
                m_starts[j] = quint32(qint64(m_starts[j]) + delta);
        } else if (qsizetype(e - b) == text.size()) {
            if (!text.isEmpty())
                std::memcpy(m_chars.data() + b, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        } else {
            m_overrides.insert(k, text.toString());
        }
        if (row < m_announced) {
            const QModelIndex i = index(row, column);
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }

    void clear()
    {
        m_resetting = true;
        beginResetModel();
        // The room stays for the rows of a refill; what they leave unused is
        // given back when they are announced.
        m_chars.truncate(0);
        m_starts.truncate(0);
        m_order.release();
        m_overrides.clear();
        m_rows = 0;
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
        m_chars.squeeze();
        m_starts.squeeze();
        if (m_rows <= m_announced)
            return;
        beginInsertRows(QModelIndex(), m_announced, m_rows - 1);
        m_announced = m_rows;
        endInsertRows();
    }

    using QAbstractTableModel::sort; // the view's sort(column, order) stays as Qt's
    void sort(int column, int direction)
    {
        const auto n = size_t(m_rows);
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<quint32> old(n);
        for (size_t v = 0; v < n; ++v)
            old[v] = quint32(storageRow(int(v)));
        std::vector<quint32> order = old;
        const auto text = [this, column](quint32 s) { return cellAt(size_t(s) * size_t(m_columns) + size_t(column)); };
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            const int c = text(a).compare(text(b), Qt::CaseInsensitive);
            return direction < 0 ? c > 0 : c < 0;
        });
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

    qint64 characterCount() const
    {
        qint64 n = qint64(m_chars.size());
        for (const QString& s : m_overrides)
            n += s.size();
        return n;
    }

    qint64 storageBytes() const
    {
        qint64 n = qint64(m_chars.capacity() * sizeof(char16_t)) + qint64(m_starts.capacity() * sizeof(quint32)) +
                   qint64(m_order.capacity() * sizeof(quint32));
        for (const QString& s : m_overrides)
            n += qint64(sizeof(QString)) + qint64(s.capacity() * 2) + 32;
        return n;
    }

    std::vector<QString> m_headings;
    std::vector<ListBox::Alignment> m_alignments;
    std::vector<int> m_headerTypes;
    std::vector<int> m_directions;

private:
    void postAnnounce()
    {
        if (!m_announcePosted) {
            m_announcePosted = true;
            QMetaObject::invokeMethod(this, [this] { announce(); }, Qt::QueuedConnection);
        }
    }

    quint32 position() const { return quint32(m_chars.size()); }
    bool aliases(QStringView text) const
    {
        const auto p = reinterpret_cast<quintptr>(text.utf16());
        const auto b = reinterpret_cast<quintptr>(m_chars.data());
        return p && p >= b && p < b + m_chars.capacity() * sizeof(char16_t);
    }
    quint32 end(size_t k) const { return k + 1 < m_starts.size() ? m_starts[k + 1] : position(); }

    QStringView cellAt(size_t k) const
    {
        if (!m_overrides.isEmpty()) {
            auto it = m_overrides.constFind(k);
            if (it != m_overrides.constEnd())
                return *it;
        }
        const quint32 b = m_starts[k];
        return QStringView(m_chars.data() + b, qsizetype(end(k) - b));
    }

    int m_columns;
    PodBuffer<char16_t> m_chars;     // the texts of all cells, row after row
    PodBuffer<quint32> m_starts;     // where each cell begins; it ends where the next begins
    QHash<quint64, QString> m_overrides; // cells rewritten out of order with another length
    PodBuffer<quint32> m_order;      // storage row of each visible row, once sorted
    int m_rows = 0;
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
    m_model->addRow(&firstCell, 1);
}

void ListBox::AddRow(const QStringView* cells, int count)
{
    m_model->addRow(cells, count);
}

int ListBox::LastIndex() const
{
    return m_model->rows() - 1;
}

void ListBox::DeleteAllRows()
{
    CodeChange code(this);
    m_model->clear();
    // The rows added next show from the first one on, as in a new list: the
    // scroll position and the current row of the old rows do not carry over.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    verticalScrollBar()->setValue(0);
}

QString ListBox::Cell(int row, int column) const
{
    return m_model->cell(row, column).toString();
}

QStringView ListBox::CellView(int row, int column) const
{
    return m_model->cell(row, column);
}

void ListBox::SetCell(int row, int column, QStringView text)
{
    m_model->setCell(row, column, text);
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

int ListBox::SelCount() const
{
    announceRows();
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (r.isValid())
            spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int covered = -1; // last row counted
    for (const auto& [top, bottom] : spans) {
        const int from = qMax(top, covered + 1);
        if (bottom >= from)
            count += bottom - from + 1;
        covered = qMax(covered, bottom);
    }
    return count;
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
    m_model->m_directions[size_t(column)] = direction < 0 ? SortDescending : direction > 0 ? SortAscending : SortNone;
    if (column == m_sortedColumn)
        SetSortedColumn(column); // the indicator follows
}

void ListBox::SetSortedColumn(int column)
{
    m_sortedColumn = column >= 0 && column < ColumnCount() ? column : -1;
    QHeaderView* h = horizontalHeader();
    const int dir = m_sortedColumn >= 0 ? ColumnSortDirection(m_sortedColumn) : SortNone;
    h->setSortIndicatorShown(m_sortedColumn >= 0 && dir != SortNone);
    if (m_sortedColumn >= 0 && dir != SortNone)
        h->setSortIndicator(m_sortedColumn, dir < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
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
        m_model->sort(m_sortedColumn, dir);
    }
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
    if (column == m_sortedColumn)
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
