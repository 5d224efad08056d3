/*
 * Keeps the cells of a table row by row in one byte buffer, with one 32-bit start per cell whose
 * top bit marks UTF-16 contents and whose other bits give the byte offset; a cell ends where the
 * next starts, or at the buffer's end. Text made only of ASCII takes one byte a character; other
 * text is stored as UTF-16 units from an even byte. add appends whole rows through reserveFor and
 * append, and cell reads a cell back as a view. setCell writes in place when the encoding and
 * length match, rewrites the tail of the last row, or else keeps the text in m_overrides, which
 * cell consults before the buffer.
 */
#include "ListBoxRows.h"

#include "RuntimeException.h"

#include <QVarLengthArray>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// The start of a cell that holds UTF-16 units; they begin at the next even byte.
constexpr quint32 kWide = 0x80000000u;
// Offsets must stay at or below this mask, which reserveFor enforces, so the top bit stays free
// for kWide.
constexpr quint32 kOffset = 0x7fffffffu;

// ORs every byte together: the result is below 0x80 only when each byte is, and an empty text
// counts as ASCII.
bool isAscii(const char* p, size_t n)
{
    unsigned char all = 0;
    for (size_t i = 0; i < n; ++i)
        all |= static_cast<unsigned char>(p[i]);
    return all < 0x80;
}

// Any unit of 0x80 or above, surrogates included, makes the text wide.
bool isAscii(const char16_t* p, size_t n)
{
    char16_t all = 0;
    for (size_t i = 0; i < n; ++i)
        all |= p[i];
    return all < 0x80;
}

// Rounds up to even: 5 gives 6, 6 stays 6.
size_t evenFrom(size_t b)
{
    return (b + 1) & ~size_t(1);
}

} // namespace

ListBoxRows::ListBoxRows(int columns) : m_columns(qMax(1, columns)) {}

// Takes the column count first, so after the swap `other` holds the contents this object was
// constructed with.
ListBoxRows::ListBoxRows(ListBoxRows&& other) noexcept : m_columns(other.m_columns)
{
    swap(other);
}

ListBoxRows& ListBoxRows::operator=(ListBoxRows&& other) noexcept
{
    // The old contents go to `gone` and are freed when it leaves scope.
    ListBoxRows gone(std::move(other));
    swap(gone);
    return *this;
}

void ListBoxRows::swap(ListBoxRows& other) noexcept
{
    std::swap(m_columns, other.m_columns);
    std::swap(m_rows, other.m_rows);
    m_bytes.swap(other.m_bytes);
    m_starts.swap(other.m_starts);
    m_overrides.swap(other.m_overrides);
}

void ListBoxRows::add(const QStringView* cells, int count)
{
    // Cells beyond the column count are ignored; missing ones are stored empty.
    count = qBound(0, count, m_columns);
    QVarLengthArray<QAnyStringView, 8> views(count);
    for (int c = 0; c < count; ++c)
        views[c] = cells[c];
    add(views.data(), count);
}

void ListBoxRows::add(const QAnyStringView* cells, int count)
{
    count = qBound(0, count, m_columns);
    for (int c = 0; c < count; ++c) {
        // A view into m_bytes would dangle if reserve reallocates, so every cell is copied first
        // and the row is added from the copies.
        if (aliases(cells[c])) {
            // Texts taken from these rows: copied before the buffer grows.
            std::vector<QString> copies;
            for (int k = 0; k < count; ++k)
                copies.push_back(cells[k].toString());
            std::vector<QAnyStringView> views(copies.begin(), copies.end());
            add(views.data(), count);
            return;
        }
    }
    if (m_rows == std::numeric_limits<int>::max())
        throw RuntimeException(QStringLiteral("The list cannot hold more rows."));
    // Throws before anything is appended, so a failed add leaves the rows unchanged.
    reserveFor(m_bytes.size(), cells, count);
    for (int c = 0; c < m_columns; ++c)
        append(c < count ? cells[c] : QAnyStringView());
    ++m_rows;
}

QAnyStringView ListBoxRows::cell(size_t row, int column) const
{
    if (row >= size_t(m_rows) || column < 0 || column >= m_columns)
        return {};
    const size_t k = row * size_t(m_columns) + size_t(column);
    // Overrides win over the buffer; the emptiness test skips the hash lookup in the usual case.
    if (!m_overrides.isEmpty()) {
        auto it = m_overrides.constFind(k);
        if (it != m_overrides.constEnd())
            return QStringView(*it);
    }
    return stored(k);
}

void ListBoxRows::setCell(size_t row, int column, QAnyStringView text)
{
    if (row >= size_t(m_rows) || column < 0 || column >= m_columns)
        return;
    const QString s = text.toString(); // the text may be one of these cells
    const size_t k = row * size_t(m_columns) + size_t(column);
    // Example with 3 columns, writing column 1 of the last row: texts holds s and column 2's text,
    // the buffer and starts are cut back to column 1's start, their overrides dropped, and both
    // are appended again.
    if (row + 1 == size_t(m_rows)) {
        // A cell of the last row: it and the cells after it are written
        // again. Filled in order, the cells after it are still empty.
        std::vector<QString> texts{s};
        for (int c = column + 1; c < m_columns; ++c)
            texts.push_back(cell(row, c).toString());
        const std::vector<QAnyStringView> views(texts.begin(), texts.end());
        const size_t at = m_starts[k] & kOffset;
        // Reserving before truncating means a throw leaves the row as it was.
        reserveFor(at, views.data(), int(views.size()));
        for (size_t j = k; j < m_starts.size(); ++j)
            m_overrides.remove(j);
        m_bytes.truncate(at);
        m_starts.truncate(k);
        for (const QAnyStringView& v : views)
            append(v);
        return;
    }
    m_overrides.remove(k);
    const quint32 w = m_starts[k];
    const size_t b = w & kOffset;
    const size_t e = end(k);
    const auto* units = reinterpret_cast<const char16_t*>(s.utf16());
    const auto n = size_t(s.size());
    if (isAscii(units, n)) {
        // Same length and a narrow cell: "abc" over "xyz" is copied byte by byte.
        if (!(w & kWide) && e - b == n) {
            for (size_t i = 0; i < n; ++i)
                m_bytes[b + i] = char(units[i]);
            return;
        }
    } else if ((w & kWide) && (e - evenFrom(b)) / 2 == n) {
        std::memcpy(m_bytes.data() + evenFrom(b), units, n * sizeof(char16_t));
        return;
    }
    // Otherwise the old bytes stay in the buffer unused and the text lives in the override map.
    m_overrides.insert(k, s);
}

void ListBoxRows::squeeze()
{
    m_bytes.squeeze();
    m_starts.squeeze();
}

qint64 ListBoxRows::characterCount() const
{
    qint64 n = 0;
    for (size_t k = 0; k < m_starts.size(); ++k) {
        auto it = m_overrides.constFind(k);
        n += it != m_overrides.constEnd() ? it->size() : stored(k).size();
    }
    return n;
}

qint64 ListBoxRows::storageBytes() const
{
    // An estimate: buffer capacities, plus for each override the QString object, its capacity at
    // two bytes a unit and a fixed 32 bytes.
    qint64 n = qint64(m_bytes.capacity()) + qint64(m_starts.capacity() * sizeof(quint32));
    for (const QString& s : m_overrides)
        n += qint64(sizeof(QString)) + qint64(s.capacity() * 2) + 32;
    return n;
}

size_t ListBoxRows::end(size_t k) const
{
    return k + 1 < m_starts.size() ? m_starts[k + 1] & kOffset : m_bytes.size();
}

QAnyStringView ListBoxRows::stored(size_t k) const
{
    const quint32 w = m_starts[k];
    const size_t b = w & kOffset;
    const size_t e = end(k);
    // Only bytes below 0x80 are stored narrow, so reading them as Latin-1 gives the ASCII text.
    if (!(w & kWide))
        return QLatin1StringView(m_bytes.data() + b, qsizetype(e - b));
    // Skips the padding byte appendWide may have added.
    const size_t from = evenFrom(b);
    return QStringView(reinterpret_cast<const char16_t*>(m_bytes.data() + from), qsizetype((e - from) / 2));
}

void ListBoxRows::reserveFor(size_t at, const QAnyStringView* cells, int count)
{
    // At most two bytes a unit and one to reach an even byte, whatever the encoding.
    size_t bytes = at;
    // Bounds each cell by two bytes a unit plus one padding byte: with at 10, "ab" needs at most
    // 10 + 5 = 15.
    for (int c = 0; c < count; ++c)
        bytes += 2 * size_t(cells[c].size()) + 1;
    if (bytes > kOffset)
        throw RuntimeException(QStringLiteral("The list cannot hold more text."));
    m_bytes.reserve(bytes);
    // Room for one more row's starts.
    m_starts.reserve(m_starts.size() + size_t(m_columns));
}

void ListBoxRows::append(QAnyStringView text)
{
    text.visit([this](auto v) {
        using View = decltype(v);
        const auto n = size_t(v.size());
        if constexpr (std::is_same_v<View, QStringView>) {
            const auto* p = reinterpret_cast<const char16_t*>(v.utf16());
            if (isAscii(p, n))
                appendAscii(p, n);
            else
                appendWide(p, n);
        } else {
            // Latin-1 or UTF-8: bytes below 128 are ASCII in both.
            if (isAscii(v.data(), n)) {
                appendAscii(v.data(), n);
            } else {
                const QString wide = v.toString();
                appendWide(reinterpret_cast<const char16_t*>(wide.utf16()), size_t(wide.size()));
            }
        }
    });
}

void ListBoxRows::appendAscii(const char* text, size_t n)
{
    *m_starts.grow(1) = quint32(m_bytes.size());
    m_bytes.append(text, n);
}

void ListBoxRows::appendAscii(const char16_t* text, size_t n)
{
    *m_starts.grow(1) = quint32(m_bytes.size());
    char* out = m_bytes.grow(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = char(text[i]);
}

void ListBoxRows::appendWide(const char16_t* text, size_t n)
{
    *m_starts.grow(1) = quint32(m_bytes.size()) | kWide;
    // The recorded start is before this padding byte; stored finds the units again with evenFrom.
    if (m_bytes.size() % 2)
        *m_bytes.grow(1) = 0;
    m_bytes.append(reinterpret_cast<const char*>(text), n * sizeof(char16_t));
}

bool ListBoxRows::aliases(QAnyStringView text) const
{
    const auto p = reinterpret_cast<quintptr>(text.data());
    const auto b = reinterpret_cast<quintptr>(m_bytes.data());
    // Compares against capacity, not size, so a view anywhere in the allocated block counts; a
    // null view or buffer never does.
    return p && b && p >= b && p < b + m_bytes.capacity();
}
