// The cells of a QSO list row from any column texts of either layout, over a
// few rows in a row (the date of one row is reused for the next). Each cell is
// checked against a plain reference: the C library's number reading and
// printing, Qt's calendar and its UTF-8 decoder. The cells then go into the
// list's row storage, a byte a character for ASCII, and must read back as made.
//
// Input: one byte of flags (bit 0: the logbook layout; bits 1 to 6: columns 1
// to 6 are NULL), then rows separated by 0x1E, each of columns separated by 0x1F.
// With at least eight bytes after the flags, their bits are also taken as one
// double for the two number formats.
#include "FuzzCheck.h"
#include "ListBoxRows.h"
#include "QsoCells.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace QsoCells;

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The number a text starts with, by its own reading: blanks or tabs, a sign,
// digits with at most one point, an optional exponent; 0 without a digit.
double referenceNumber(const QByteArray& t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && digit(t[i]))
        ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && digit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == '+' || t[j] == '-'))
            ++j;
        if (j < n && digit(t[j])) {
            while (j < n && digit(t[j]))
                ++j;
            i = j;
        }
    }
    const std::string s(t.constData() + start, size_t(i - start));
    return std::strtod(s.c_str(), nullptr);
}

QString referenceDateTime(double seconds)
{
    constexpr double first = -62135596800.0; // 0001-01-01 00:00:00
    constexpr double last = 253402300799.0;  // 9999-12-31 23:59:59
    double s = std::isnan(seconds) ? 0.0 : std::floor(seconds);
    s = std::fmin(std::fmax(s, first), last);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(s), QTimeZone::utc());
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), h.hour(), h.minute(),
                             h.second());
}

// Does the text have the mask's shape: a sign, integer digits without a
// leading zero (or none), a point and five decimals?
bool maskShaped(QStringView s)
{
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'-')
        ++i;
    if (i < s.size() && s[i] == u'0')
        return false;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 0x80)
        ++i;
    if (i >= s.size() || s[i] != u'.')
        return false;
    ++i;
    if (s.size() - i != 5)
        return false;
    for (; i < s.size(); ++i)
        if (!(s[i] >= u'0' && s[i] <= u'9'))
            return false;
    return true;
}

// The mask by way of printf: the value rounded to five decimals, its "0"
// before the point dropped, a sign only on a value that does not round to 0.
QString referenceFrequency(double v)
{
    if (std::isnan(v))
        v = 0.0;
    if (std::isinf(v))
        v = std::copysign(1.7976931348623157e308, v);
    static char buf[512];
    std::snprintf(buf, sizeof buf, "%.5f", v);
    QString s = QString::fromLatin1(buf);
    bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (s == QLatin1String(".00000"))
        negative = false;
    return negative ? u'-' + s : s;
}

QString text(const QByteArray* field)
{
    return field ? QString::fromUtf8(*field) : QString();
}

QString firstChars(const QString& s, int n)
{
    const QList<uint> cps = s.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), std::min<qsizetype>(n, cps.size()));
}

QString lastChars(const QString& s, int n)
{
    const QList<uint> cps = s.toUcs4();
    const qsizetype k = std::min<qsizetype>(n, cps.size());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData() + cps.size() - k), k);
}

void checkRow(RowCells& cells, Layout layout, const QList<QByteArray>& fields, unsigned nullMask)
{
    const int columns = int(std::min<qsizetype>(fields.size(), RowCells::MaxCells));
    QList<const QByteArray*> values;
    for (int p = 1; p <= columns; ++p)
        values << ((p <= 6 && (nullMask >> (p - 1)) & 1) ? nullptr : &fields[p - 1]);

    cells.beginRow();
    for (int p = 1; p <= columns; ++p) {
        const QByteArray* v = values[p - 1];
        cells.field(p, v ? v->constData() : nullptr, v ? v->size() : 0);
    }

    QStringList expected;
    auto number = [&](int p) { return values[p - 1] ? referenceNumber(*values[p - 1]) : 0.0; };
    if (layout == Layout::MacLoggerDX) {
        for (int p = 1; p <= std::min(columns, 5); ++p) {
            if (p == 2)
                expected << referenceDateTime(number(p));
            else if (p == 3)
                expected << referenceFrequency(number(p));
            else
                expected << text(values[p - 1]);
        }
    } else {
        for (int p = 1; p <= std::min(columns, 6); ++p) {
            if (p == 2)
                continue; // held for the time
            if (p == 3) {
                const QString t = text(values[2]);
                expected << text(values[1]) + QStringLiteral("  ") + firstChars(t, 2) + u':' + lastChars(t, 2);
            } else if (p == 4) {
                expected << referenceFrequency(number(p) / 1000.0);
            } else {
                expected << text(values[p - 1]);
            }
        }
    }

    FUZZ_CHECK(cells.count() == expected.size(), QString::number(cells.count()));
    const QStringView* made = cells.cells();
    for (int c = 0; c < cells.count(); ++c) {
        FUZZ_CHECK(made[c] == cells.cell(c));
        FUZZ_CHECK(made[c] == expected[c],
                   QStringLiteral("cell %1: \"%2\", expected \"%3\"").arg(c).arg(made[c].toString(), expected[c]));
    }
    if (layout == Layout::MacLoggerDX && cells.count() >= 2)
        FUZZ_CHECK(cells.cell(1).size() == 19, cells.cell(1).toString());
    if (layout == Layout::MacLoggerDX && cells.count() >= 3)
        FUZZ_CHECK(maskShaped(cells.cell(2)), cells.cell(2).toString());
    if (layout == Layout::Logbook && cells.count() >= 3)
        FUZZ_CHECK(maskShaped(cells.cell(2)), cells.cell(2).toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned flags = data[0];
    const Layout layout = (flags & 1) ? Layout::Logbook : Layout::MacLoggerDX;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Any double, NaN and the infinities included, in both number formats.
    if (rest.size() >= 8) {
        double v = 0;
        std::memcpy(&v, rest.constData(), sizeof v);
        const QString dt = utcDateTime(v);
        FUZZ_CHECK(dt == referenceDateTime(v), dt);
        const QString f = frequencyText(v);
        FUZZ_CHECK(maskShaped(f), f);
        FUZZ_CHECK(f == referenceFrequency(v), f + QStringLiteral(" for ") + QString::number(v, 'g', 17));
    }

    RowCells cells(layout);
    ListBoxRows stored(RowCellCount);
    QList<QStringList> made;
    const QList<QByteArray> rows = rest.split('\x1e');
    for (qsizetype r = 0; r < rows.size() && r < 4; ++r) {
        const QByteArray& row = rows[r];
        checkRow(cells, layout, row.split('\x1f'), (flags >> 1) & 0x3f);
        stored.add(cells.cells(), cells.count());
        QStringList texts;
        for (int c = 0; c < RowCellCount; ++c)
            texts << (c < cells.count() ? cells.cell(c).toString() : QString());
        made << texts;
        // Read from UTF-8 or from the decoded text, a number is the same.
        const QString decoded = QString::fromUtf8(row);
        if (decoded.toUtf8() == row)
            FUZZ_CHECK(leadingNumber(row.constData(), row.size()) == leadingNumber(decoded), decoded);
    }
    FUZZ_CHECK(stored.rows() == made.size());
    for (qsizetype r = 0; r < made.size(); ++r)
        for (int c = 0; c < RowCellCount; ++c)
            FUZZ_CHECK(stored.cell(size_t(r), c).toString() == made[r][c],
                       QStringLiteral("stored cell %1,%2: \"%3\"").arg(r).arg(c).arg(made[r][c]));
    return 0;
}
