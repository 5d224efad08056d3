#include "QsoCells.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>

namespace QsoCells {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <class Out>
void appendUtf8(Out& out, const char* p, qsizetype n)
{
    const qsizetype old = out.size();
    out.resize(old + n);
    char16_t* d = out.data() + old;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80) {
            // Not plain ASCII: the rare case takes the full decoder.
            out.resize(old);
            const QString s = QString::fromUtf8(p, n);
            out.append(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
            return;
        }
        d[i] = char16_t(c);
    }
}

// Writes two digits of 0..99.
inline void twoDigits(char16_t* out, int v)
{
    out[0] = char16_t(u'0' + v / 10);
    out[1] = char16_t(u'0' + v % 10);
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void civilFromDays(int z, int& y, int& m, int& d)
{
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

template <class Out>
void appendUtcDateTime(Out& out, double seconds, qint64* cachedDays = nullptr,
                       char16_t* cachedDate = nullptr)
{
    constexpr double first = -62135596800.0; // 0001-01-01 00:00:00
    constexpr double last = 253402300799.0;  // 9999-12-31 23:59:59
    double s = std::floor(seconds);
    if (std::isnan(s))
        s = 0.0;
    s = s < first ? first : s > last ? last : s;
    const auto t = qint64(s);
    qint64 days = t / 86400;
    int rest = int(t % 86400);
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    char16_t b[19];
    if (cachedDays && *cachedDays == days) {
        std::memcpy(b, cachedDate, 10 * sizeof(char16_t));
    } else {
        int y = 0;
        int m = 0;
        int d = 0;
        civilFromDays(int(days), y, m, d);
        twoDigits(b, y / 100);
        twoDigits(b + 2, y % 100);
        b[4] = u'-';
        twoDigits(b + 5, m);
        b[7] = u'-';
        twoDigits(b + 8, d);
        if (cachedDays) {
            *cachedDays = days;
            std::memcpy(cachedDate, b, 10 * sizeof(char16_t));
        }
    }
    b[10] = u' ';
    twoDigits(b + 11, rest / 3600);
    b[13] = u':';
    twoDigits(b + 14, rest / 60 % 60);
    b[16] = u':';
    twoDigits(b + 17, rest % 60);
    out.append(b, 19);
}

// The exact form, for the values the quick one cannot be sure of.
template <class Out>
void appendFrequencyExact(Out& out, double value)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 5);
    const char* p = buf;
    const char* e = r.ptr;
    bool negative = false;
    if (p < e && *p == '-') {
        negative = true;
        ++p;
    }
    if (e - p >= 2 && p[0] == '0' && p[1] == '.')
        ++p; // no integer part when it is 0
    if (negative) {
        bool zero = true;
        for (const char* q = p; q < e; ++q)
            if (*q >= '1' && *q <= '9')
                zero = false;
        if (!zero)
            out.push_back(u'-');
    }
    for (; p < e; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
}

template <class Out>
void appendFrequency(Out& out, double value)
{
    // A number text too large for a double ("1e999" kept as text) reads as
    // infinite; it shows as the nearest double so that the cell keeps the
    // mask's form. An infinity stored as REAL never comes here: its text is
    // "Inf", which starts with no number and reads as 0, as letters do.
    if (std::isnan(value))
        value = 0.0;
    else if (std::isinf(value))
        value = std::copysign(std::numeric_limits<double>::max(), value);
    const double a = std::fabs(value);
    if (!(a < 1e9)) {
        appendFrequencyExact(out, value);
        return;
    }
    // value * 100000 rounded to the nearest integer. The product is off by at
    // most an ulp or so; unless it lies that close to a half, rounding it
    // gives what rounding the exact value gives.
    const double y = a * 100000.0;
    const double whole = std::floor(y);
    const double frac = y - whole;
    if (std::fabs(frac - 0.5) <= y * 1e-15 + 1e-300) {
        appendFrequencyExact(out, value);
        return;
    }
    const auto r = quint64(whole) + (frac > 0.5 ? 1 : 0);
    quint64 intPart = r / 100000;
    const auto decimals = int(r % 100000);
    char16_t b[24];
    int n = 0;
    if (value < 0 && r != 0)
        b[n++] = u'-';
    char16_t digits[12];
    int k = 0;
    while (intPart > 0) {
        digits[k++] = char16_t(u'0' + intPart % 10);
        intPart /= 10;
    }
    while (k > 0)
        b[n++] = digits[--k];
    b[n++] = u'.';
    b[n++] = char16_t(u'0' + decimals / 10000);
    twoDigits(b + n, decimals / 100 % 100);
    twoDigits(b + n + 2, decimals % 100);
    n += 4;
    out.append(b, n);
}

// The first and last `n` characters of a text, counted in characters, not in
// UTF-16 units; a shorter text is taken whole.
QStringView leftChars(QStringView s, int n)
{
    qsizetype i = 0;
    for (int k = 0; k < n && i < s.size(); ++k)
        i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return s.left(i);
}

QStringView rightChars(QStringView s, int n)
{
    qsizetype i = s.size();
    for (int k = 0; k < n && i > 0; ++k)
        i -= (s[i - 1].isLowSurrogate() && i - 2 >= 0 && s[i - 2].isHighSurrogate()) ? 2 : 1;
    return s.mid(i);
}

template <class Out>
void appendView(Out& out, QStringView v)
{
    out.append(reinterpret_cast<const char16_t*>(v.utf16()), v.size());
}

template <class Out>
void appendLogbookDateTime(Out& out, QStringView date, QStringView time)
{
    appendView(out, date);
    out.append(u"  ", 2);
    appendView(out, leftChars(time, 2));
    out.push_back(u':');
    appendView(out, rightChars(time, 2));
}

using Scratch = QVarLengthArray<char16_t, 64>;

QString toQString(const Scratch& s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), s.size());
}

} // namespace

Layout layoutFor(const QString& flag)
{
    return flag == QLatin1String("SQL") ? Layout::MacLoggerDX : Layout::Logbook;
}

double leadingNumber(const char* p, qsizetype n)
{
    if (!p)
        return 0.0;
    qsizetype i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    const qsizetype start = i;
    // The digits as an integer and a power of ten, while they fit exactly.
    quint64 mantissa = 0;
    int digits = 0;
    int exp10 = 0;
    bool exact = true;
    qsizetype intDigits = 0;
    while (i < n && isDigit(p[i])) {
        if (mantissa != 0 || p[i] != '0') {
            if (digits < 19) {
                mantissa = mantissa * 10 + quint64(p[i] - '0');
                ++digits;
            } else {
                exact = false;
            }
        }
        ++i;
        ++intDigits;
    }
    qsizetype fracDigits = 0;
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && isDigit(p[i])) {
            if (mantissa != 0 || p[i] != '0') {
                if (digits < 19) {
                    mantissa = mantissa * 10 + quint64(p[i] - '0');
                    ++digits;
                    --exp10;
                } else if (p[i] != '0') {
                    exact = false;
                }
            } else {
                --exp10;
            }
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (p[j] == '+' || p[j] == '-')) {
            expNegative = p[j] == '-';
            ++j;
        }
        if (j < n && isDigit(p[j])) {
            int e = 0;
            while (j < n && isDigit(p[j])) {
                if (e < 100000)
                    e = e * 10 + (p[j] - '0');
                ++j;
            }
            exp10 += expNegative ? -e : e;
            end = j;
        }
    }
    // One exact operation on two exact doubles rounds correctly.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v = 0.0;
    if (mantissa == 0) {
        v = 0.0;
    } else if (exact && mantissa <= (quint64(1) << 53) && exp10 >= -22 && exp10 <= 22) {
        v = exp10 >= 0 ? double(mantissa) * powers[exp10] : double(mantissa) / powers[-exp10];
    } else {
        const auto r = std::from_chars(p + start, p + end, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range)
            v = exp10 + digits > 0 ? HUGE_VAL : 0.0; // too large or too small for a double
    }
    return negative ? -v : v;
}

double leadingNumber(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return leadingNumber(utf8.constData(), utf8.size());
}

QString utcDateTime(double seconds)
{
    Scratch s;
    appendUtcDateTime(s, seconds);
    return toQString(s);
}

QString frequencyText(double value)
{
    Scratch s;
    appendFrequency(s, value);
    return toQString(s);
}

QString logbookDateTime(QStringView date, QStringView time)
{
    Scratch s;
    appendLogbookDateTime(s, date, time);
    return toQString(s);
}

void RowCells::beginRow()
{
    m_row.clear();
    m_count = 0;
    m_date.clear();
}

QStringView RowCells::cell(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    const int b = index == 0 ? 0 : m_ends[index - 1];
    return QStringView(m_row.data() + b, m_ends[index] - b);
}

const QStringView* RowCells::cells()
{
    for (int i = 0; i < m_count; ++i)
        m_views[i] = cell(i);
    return m_views;
}

bool RowCells::field(int position, const char* utf8, qsizetype length)
{
    if (!utf8)
        length = 0;
    if (m_count == MaxCells)
        return false;
    bool made = true;
    if (m_layout == Layout::MacLoggerDX) {
        switch (position) {
        case 1: // call
        case 4: // mode
        case 5: // rst_sent
            appendUtf8(m_row, utf8, length);
            break;
        case 2: // qso_start
            appendUtcDateTime(m_row, leadingNumber(utf8, length), &m_cachedDays, m_cachedDate);
            break;
        case 3: // rx_frequency, MHz
            appendFrequency(m_row, leadingNumber(utf8, length));
            break;
        default:
            made = false;
        }
    } else {
        switch (position) {
        case 1: // callsign
        case 5: // mode
        case 6: // rsttx
            appendUtf8(m_row, utf8, length);
            break;
        case 2: // date: held for the time
            m_date.clear();
            appendUtf8(m_date, utf8, length);
            made = false;
            break;
        case 3: { // time
            bool ascii = true;
            for (qsizetype i = 0; i < length && ascii; ++i)
                ascii = static_cast<unsigned char>(utf8[i]) < 0x80;
            if (ascii) {
                // Characters are bytes here: no decoding needed.
                const qsizetype n = std::min<qsizetype>(2, length);
                m_row.append(m_date.data(), m_date.size());
                m_row.append(u"  ", 2);
                for (qsizetype i = 0; i < n; ++i)
                    m_row.append(char16_t(utf8[i]));
                m_row.append(u':');
                for (qsizetype i = length - n; i < length; ++i)
                    m_row.append(char16_t(utf8[i]));
            } else {
                m_time.clear();
                appendUtf8(m_time, utf8, length);
                appendLogbookDateTime(m_row, QStringView(m_date.data(), m_date.size()),
                                      QStringView(m_time.data(), m_time.size()));
            }
            break;
        }
        case 4: // qrg, kHz. Its quotient would pass through text and back
                // unchanged (the shortest exact form), so it goes to the mask directly.
            appendFrequency(m_row, leadingNumber(utf8, length) / 1000.0);
            break;
        default:
            made = false;
        }
    }
    if (made)
        m_ends[m_count++] = int(m_row.size());
    return made;
}

} // namespace QsoCells
