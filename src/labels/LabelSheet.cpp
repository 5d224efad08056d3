/*
 * Turns row and column numbers into label origins on the 8253 sheet and walks a run of labels from
 * slot to slot. SetSlotOrigin and LabelSlotCursor::applyTo change a coordinate only when its
 * number has an entry, so x and y carry over from the origin passed in, which OriginFor and
 * LabelRun thread through. LabelRun advances the cursor before each label after the first, so the
 * first label takes the start slot.
 */
#include "LabelSheet.h"

#include "PrintTarget.h"

#include <limits>

namespace LabelSheet {

std::optional<qint64> RowY(qint64 row)
{
    // No fixed pitch: the rows sit where the 8253 sheet's labels are.
    switch (row) {
    case 1: return 20;
    case 2: return 165;
    case 3: return 310;
    case 4: return 450;
    case 5: return 597;
    default: return std::nullopt;
    }
}

std::optional<qint64> ColumnX(qint64 column)
{
    switch (column) {
    case 1: return 5;
    case 2: return 300;
    default: return std::nullopt;
    }
}

void SetSlotOrigin(qint64 row, qint64 column, qint64& x, qint64& y)
{
    if (const auto ry = RowY(row))
        y = *ry;
    if (const auto cx = ColumnX(column))
        x = *cx;
}

void SetCenteredOrigin(qint64& x, qint64& y)
{
    x = CenteredX;
    y = CenteredY;
}

qint64 WholeNumber(const QString& text)
{
    // For example, " +12abc" reads as 12, and "abc" reads as 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int d = c.unicode() - '0';
        // Clamps to the qint64 maximum instead of overflowing: once value is max it stays max, so
        // "99999999999999999999" gives max, and with a minus sign -max.
        value = value > (max - d) / 10 ? max : value * 10 + d;
    }
    return negative ? -value : value;
}

LabelOrigin OriginFor(const QString& rowText, const QString& columnText, bool centred,
                      LabelOrigin previous)
{
    LabelOrigin o = previous;
    if (centred)
        SetCenteredOrigin(o.x, o.y);
    else
        SetSlotOrigin(WholeNumber(rowText), WholeNumber(columnText), o.x, o.y);
    return o;
}

void DrawLabel(PrintTarget& target, const QTextDocument& doc, qint64 x, qint64 y)
{
    target.DrawBlock(doc, qreal(x), qreal(y), BlockWidth, BlockHeight);
}

QList<LabelPlacement> LabelRun(qint64 startRow, qint64 startColumn, int count, LabelOrigin previous)
{
    QList<LabelPlacement> out;
    LabelSlotCursor cursor(startRow, startColumn);
    LabelOrigin o = previous;
    for (int i = 0; i < count; ++i) {
        // From row 5, column 2 with a count of 2, the second label goes to row 1, column 1 of page
        // 2, with newPage true.
        const bool newPage = i > 0 && cursor.advance();
        cursor.applyTo(o.x, o.y);
        out.append({cursor.page(), cursor.row(), cursor.column(), o.x, o.y, newPage});
    }
    return out;
}

} // namespace LabelSheet

bool LabelSlotCursor::advance()
{
    // A column other than 1, such as the 0 read from an empty popup, moves on to column 1 of the
    // next row.
    if (m_column == 1) {
        m_column = 2;
        return false;
    }
    m_column = 1;
    ++m_row;
    // Past the last row; also catches a start row below the sheet, which would
    // otherwise stack every further label on the same spot.
    if (m_row > LabelSheet::Rows) {
        m_row = 1;
        ++m_page;
        return true;
    }
    return false;
}
