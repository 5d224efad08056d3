#pragma once
// The five cell texts of a QSO list row, made from the columns of a result row
// of either log layout. No widgets here: the QSO list fill and the tests use it.
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <limits>

namespace QsoCells {

enum class Layout { MacLoggerDX, Logbook };

// The cells of a QSO list row: call, date and time, frequency, mode, RST.
inline constexpr int RowCellCount = 5;

// The layout that a layout flag names: "SQL" the MacLoggerDX one, any other the logbook one.
Layout layoutFor(const QString& flag);

// The decimal number at the start of a text (blanks before it are skipped);
// 0 when the text does not start with one, also for an empty or absent text.
double leadingNumber(const char* utf8, qsizetype length);
double leadingNumber(QStringView text);

// Seconds since 1970-01-01 00:00:00 UTC as "yyyy-MM-dd HH:mm:ss" in UTC. A
// fraction of a second is cut off; times outside the years 1 to 9999 show the
// nearest time inside them.
QString utcDateTime(double seconds);
// A number with the mask "###.00000": the integer part without leading zeros
// (nothing when it is 0), a point and five decimals, rounded. An infinite
// value shows as the largest double, NaN as 0.
QString frequencyText(double value);
// The logbook layout's date and time cell: the date, two blanks, the first two
// and the last two characters of the time around a colon.
QString logbookDateTime(QStringView date, QStringView time);

// Turns the columns of one result row, read as text, into the cells of a
// list row, position by position as the statements of the layout deliver them.
class RowCells {
public:
    static constexpr int MaxCells = 8;

    explicit RowCells(Layout layout) : m_layout(layout) {}

    void beginRow();
    // The value of the column at `position` (counted from 1) as UTF-8 text;
    // nullptr for NULL. True when the column makes a cell.
    bool field(int position, const char* utf8, qsizetype length);
    // The cells made since beginRow.
    int count() const { return m_count; }
    QStringView cell(int index) const;
    // All of them, valid until the next beginRow or field.
    const QStringView* cells();

private:
    Layout m_layout;
    QVarLengthArray<char16_t, 512> m_row; // the cells' texts one after another
    int m_ends[MaxCells] = {};
    int m_count = 0;
    QStringView m_views[MaxCells];
    QVarLengthArray<char16_t, 64> m_date; // logbook: the date, held for the time column
    QVarLengthArray<char16_t, 64> m_time;
    // The date part of the last date and time made: consecutive QSOs are
    // mostly of the same day.
    qint64 m_cachedDays = std::numeric_limits<qint64>::min();
    char16_t m_cachedDate[10] = {};
};

} // namespace QsoCells
