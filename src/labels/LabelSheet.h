#pragma once
// The 8253 label sheet: two columns by five rows of labels per page, the
// origin of each label slot, the Centered Print position and the order in
// which a run of labels fills the slots. Pure arithmetic, no widgets.
// All positions are points (1/72 inch) from the sheet's origin, the page
// setup's margins from the paper's corner: with the default 18-pt margins
// they land on the labels.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class PrintTarget;
class QTextDocument;

namespace LabelSheet {

inline constexpr qint64 Rows = 5;
inline constexpr qint64 Columns = 2;

// Size of the block one label is drawn in.
inline constexpr qreal BlockWidth = 540;
inline constexpr qreal BlockHeight = 648;

// Fixed origin for a single label or a card fed straight into the printer.
inline constexpr qint64 CenteredX = 148;
inline constexpr qint64 CenteredY = 20;

struct LabelOrigin {
    qint64 x = 0;
    qint64 y = 0;
    friend bool operator==(const LabelOrigin&, const LabelOrigin&) = default;
};

// y of a row (1 to 5) and x of a column (1 or 2); any other number has no entry.
std::optional<qint64> RowY(qint64 row);
std::optional<qint64> ColumnX(qint64 column);

// Sets y from the row, then x from the column. A number without an entry
// leaves its coordinate as it was.
void SetSlotOrigin(qint64 row, qint64 column, qint64& x, qint64& y);
void SetCenteredOrigin(qint64& x, qint64& y);

// A popup's text read as a whole number: leading blanks, an optional sign and
// the digits up to the first other character; 0 when there are no digits.
qint64 WholeNumber(const QString& text);

// The origin a single label gets: Centered Print, else the slot named by the
// row and column texts, starting from the previous origin.
LabelOrigin OriginFor(const QString& rowText, const QString& columnText, bool centred,
                      LabelOrigin previous);

// Draws one label: the document as one block at (x, y), BlockWidth wide and at
// most BlockHeight high, on the target's current page.
void DrawLabel(PrintTarget& target, const QTextDocument& doc, qint64 x, qint64 y);

} // namespace LabelSheet

// The slot of the current label in a multi-label run. It starts at the start
// slot on page 1; each further label advances it: column 1 goes to column 2 of
// the same row, otherwise to column 1 of the next row, and past the last row
// to row 1 of a new page. So a page is begun only when one more label follows
// the last slot, and no empty page ends a run.
class LabelSlotCursor {
public:
    LabelSlotCursor(qint64 startRow, qint64 startColumn) : m_row(startRow), m_column(startColumn) {}

    // Moves to the next slot; true when that slot is on a new page.
    bool advance();

    qint64 row() const { return m_row; }
    qint64 column() const { return m_column; }
    int page() const { return m_page; }

    // Sets y from the row, then x from the column, as SetSlotOrigin.
    void applyTo(qint64& x, qint64& y) const { LabelSheet::SetSlotOrigin(m_row, m_column, x, y); }

private:
    qint64 m_row;
    qint64 m_column;
    int m_page = 1;
};

namespace LabelSheet {

struct LabelPlacement {
    int page = 1;
    qint64 row = 0;
    qint64 column = 0;
    qint64 x = 0;
    qint64 y = 0;
    bool newPage = false; // a page is begun before this label
};

// Where each of `count` labels goes, in order, from the start slot on;
// coordinates without an entry carry over, starting from `previous`.
QList<LabelPlacement> LabelRun(qint64 startRow, qint64 startColumn, int count,
                               LabelOrigin previous = {});

} // namespace LabelSheet
