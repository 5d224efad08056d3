#pragma once
// A list box of text rows in columns with a heading row, over a table model.
// The texts of all cells sit in one buffer with one offset per cell, one byte
// a character for plain ASCII (ListBoxRows): no object per row or per cell,
// so a list of a million rows stays small and fills fast. Rows added in a
// burst are announced to the view together, the next time the event loop
// runs or the selection is looked at.
#include <QAnyStringView>
#include <QColor>
#include <QItemSelectionModel>
#include <QTableView>
#include <functional>
#include <vector>

class QPainter;
class ListBoxModel;
class ListBoxRows;

// One cell's background, as a background-paint handler sees it: its size and
// a fill colour. Positions are measured from the cell's top-left corner.
class CellGraphics {
public:
    CellGraphics(QPainter* painter, int width, int height) : m_painter(painter), m_width(width), m_height(height) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    QColor ForeColor() const { return m_color; }
    void SetForeColor(const QColor& color) { m_color = color; }
    void FillRect(int x, int y, int width, int height);

private:
    QPainter* m_painter;
    int m_width;
    int m_height;
    QColor m_color = Qt::black;
};

class ListBox : public QTableView {
    Q_OBJECT
public:
    enum class SelectionType { Single, Multiple };
    enum class Alignment { Default, Left, Center, Right };
    // Column sort directions.
    static constexpr int SortDescending = -1;
    static constexpr int SortNone = 0;
    static constexpr int SortAscending = 1;
    // Header types: a click on a heading of type HeaderDefault sorts by that
    // column; HeaderNotSortable headings ignore clicks.
    static constexpr int HeaderDefault = 0;
    static constexpr int HeaderNotSortable = 1;
    // How a column's cells compare when the rows are sorted by it. Text:
    // as texts, letter case ignored. Number: by the value each cell shows,
    // an optional sign and decimal digits with at most one point (".13570"
    // is 0.1357, "-10" and "+05" are numbers); cells that show no number
    // (the empty cell, "5nn", "1e5") come after all those that do, in
    // either direction, and compare as texts among themselves.
    enum class SortKind { Text, Number };

    explicit ListBox(int columnCount, QWidget* parent = nullptr);
    ~ListBox() override;

    int ColumnCount() const;

    // Rows. Row indexes count from 0 in the order shown.
    int ListCount() const;
    // Adds a row at the end whose first cell is `firstCell`; the others are empty.
    void AddRow(QStringView firstCell);
    // Adds a row at the end with the cells given from the first on.
    void AddRow(const QStringView* cells, int count);
    void AddRow(const QAnyStringView* cells, int count);
    // Adds the rows gathered apart, after the others; into an empty list
    // they move without being copied. `rows` is left empty.
    void AddRows(ListBoxRows&& rows);
    int LastIndex() const; // the row added last, -1 when there is none
    void DeleteAllRows();
    // A cell outside the list reads as the empty text; writing one does nothing.
    QString Cell(int row, int column) const;
    QAnyStringView CellView(int row, int column) const; // valid until the list changes
    void SetCell(int row, int column, QAnyStringView text);

    // Selection. Changes made here do not emit Change.
    SelectionType selectionType() const { return m_selectionType; }
    void SetSelectionType(SelectionType type);
    int ListIndex() const; // the first selected row, -1 when none is
    int SelCount() const;
    bool Selected(int row) const;
    // The selected rows in list order, read from the selection's ranges: the
    // work grows with the rows selected, not with the rows of the list.
    std::vector<int> SelectedRows() const;
    void SetSelected(int row, bool selected);
    // Deselects every row at once: the same as SetSelected(row, false) for
    // each row, without the work per row.
    void DeselectAll();

    // Columns.
    // Widths of the columns from the first on, as one text: "100, 175, 80".
    void SetColumnWidths(const QString& widths);
    QString ColumnWidths() const;
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);
    Alignment ColumnAlignment(int column) const;
    void SetColumnAlignment(int column, Alignment alignment);
    int HeaderType(int column) const;
    void SetHeaderType(int column, int type);
    int ColumnSortDirection(int column) const;
    void SetColumnSortDirection(int column, int direction);
    SortKind ColumnSortKind(int column) const;
    void SetColumnSortKind(int column, SortKind kind);
    int SortedColumn() const { return m_sortedColumn; } // -1: none
    void SetSortedColumn(int column);
    // Orders the rows by the sorted column's cells, as its sort kind compares
    // them, in its direction; rows that compare equal keep their order, and
    // the selection stays with its rows. The heading's arrow shows that order
    // until the rows change (rows deleted or added, a cell of that column
    // written) or the sort column, its direction or its kind does; the sort
    // column and the directions themselves stay as they were set.
    void Sort();
    bool HasHeading() const;
    void SetHasHeading(bool shown);

    // Called before a cell's background is drawn, with the visible row and the
    // column; returning true means the handler has drawn the background itself.
    using CellBackgroundPaintHandler = std::function<bool(CellGraphics&, int row, int column)>;
    void SetCellBackgroundPaint(CellBackgroundPaintHandler handler) { m_paintHandler = std::move(handler); }
    const CellBackgroundPaintHandler& cellBackgroundPaint() const { return m_paintHandler; }

    // What the rows hold: the characters in use and every byte the row storage
    // has allocated (for the benchmarks).
    qint64 characterCount() const;
    qint64 storageBytes() const;

signals:
    // The operator changed the selection.
    void Change();
    // The rows were put in a new order; the selection went with its rows, so
    // a row number kept from before may now name another row.
    void Sorted();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class CodeChange;
    void headingClicked(int column);
    void announceRows() const;
    void fitRowHeight();
    void rowsChanged();
    void showSortIndicator();

    ListBoxModel* m_model = nullptr;
    SelectionType m_selectionType = SelectionType::Multiple;
    int m_sortedColumn = -1;
    bool m_rowsSorted = false; // the rows stand as the last Sort put them
    int m_codeChanges = 0; // > 0 while the program itself changes the selection
    CellBackgroundPaintHandler m_paintHandler;
};
