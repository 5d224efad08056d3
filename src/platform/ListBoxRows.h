#pragma once
// The cell texts of a list box's rows. A cell of plain ASCII takes one byte a
// character, any other cell two bytes a UTF-16 unit; all cells sit in one
// buffer, row after row, with one offset per cell: no object per row or per
// cell. A refill gathers its rows here apart from the list and hands them
// over whole (ListBox::AddRows), so that the rows are not held twice.
#include "PodBuffer.h"

#include <QAnyStringView>
#include <QHash>
#include <QString>
#include <QStringView>

class ListBoxRows {
public:
    explicit ListBoxRows(int columns);
    ListBoxRows(ListBoxRows&& other) noexcept;
    ListBoxRows& operator=(ListBoxRows&& other) noexcept;
    void swap(ListBoxRows& other) noexcept;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    // Adds a row with the cells given from the first on; the others are empty.
    // The texts may be cells of these rows themselves.
    void add(const QAnyStringView* cells, int count);
    void add(const QStringView* cells, int count);

    // A cell's text, valid until the rows change; empty outside the rows.
    QAnyStringView cell(size_t row, int column) const;
    // Writes a cell; nothing outside the rows.
    void setCell(size_t row, int column, QAnyStringView text);

    // Gives back the room beyond the texts when it is clearly too much.
    void squeeze();

    // Characters (UTF-16 units) of all cells, and every byte allocated for them.
    qint64 characterCount() const;
    qint64 storageBytes() const;

private:
    size_t end(size_t k) const;
    QAnyStringView stored(size_t k) const;
    // Room for these cells written from byte `at` on; fails before anything changes.
    void reserveFor(size_t at, const QAnyStringView* cells, int count);
    void append(QAnyStringView text);
    void appendAscii(const char* text, size_t n);
    void appendAscii(const char16_t* text, size_t n);
    void appendWide(const char16_t* text, size_t n);
    bool aliases(QAnyStringView text) const;

    int m_columns;
    int m_rows = 0;
    PodBuffer<char> m_bytes;     // the texts of all cells, row after row
    PodBuffer<quint32> m_starts; // where each cell begins (and whether it is wide); it ends where the next begins
    QHash<quint64, QString> m_overrides; // cells rewritten out of order with another length
};
