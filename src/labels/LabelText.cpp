#include "LabelText.h"

#include "StyledText.h"
#include "modGlobals.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>
#include <optional>
#include <type_traits>

namespace LabelText {

namespace {

const QColor kRed(255, 0, 0);

// A break inside a field would start a line of its own, and a CR LF pair
// would become one line end in the text area, moving every later run by one.
QString oneLine(QString s)
{
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1)
            c = u' ';
    }
    return s;
}

// The first (or last) `n` UTF-16 units of a text, one fewer where the cut
// would split a surrogate pair.
QString headOf(QString s, qsizetype n)
{
    if (s.size() <= n)
        return s;
    if (n > 0 && s[n - 1].isHighSurrogate() && s[n].isLowSurrogate())
        --n;
    s.truncate(n);
    return s;
}

QString tailOf(const QString& s, qsizetype n)
{
    if (s.size() <= n)
        return s;
    qsizetype from = s.size() - n;
    if (s[from].isLowSurrogate() && s[from - 1].isHighSurrogate())
        ++from;
    return s.mid(from);
}

// Enough of the start (or the end) of a long text to give more than `n`
// UTF-16 units, converted without the rest. A UTF-16 unit takes at most
// three bytes of UTF-8, so a character cut at the edge of the bytes taken
// decodes beyond the units kept.
QString partOf(QAnyStringView v, qsizetype n, bool atEnd)
{
    return v.visit([n, atEnd](auto s) -> QString {
        using View = decltype(s);
        if constexpr (std::is_same_v<View, QStringView>)
            return (atEnd ? s.right(n + 1) : s.left(n + 1)).toString();
        else if constexpr (std::is_same_v<View, QLatin1StringView>)
            return atEnd ? QString(s.right(n)) : QString(s.left(n));
        else
            return QString::fromUtf8(atEnd ? s.right(3 * n + 4) : s.left(3 * n + 4));
    });
}

// A view of at most this many code units is converted whole; a longer one
// has more than kMaxFieldLength UTF-16 units, whatever its encoding.
constexpr qsizetype kWholeBelow = 3 * kMaxFieldLength;

// A value as the label takes it: bounded, and on one line.
QString field(QAnyStringView value)
{
    return oneLine(labelField(value));
}

QsoCells fields(const QsoCells& r)
{
    return QsoCells{field(r.call), oneLine(labelDateTime(r.dateTime)), field(r.frequency), field(r.mode),
                    field(r.rst)};
}

Station fields(const Station& s)
{
    return Station{field(s.name),    field(s.addr1),  field(s.addr2),     field(s.cityEtc),
                   field(s.country), field(s.county), field(s.gridSquare)};
}

Inputs fields(const Inputs& in)
{
    Inputs out = in;
    out.ownCall = field(in.ownCall);
    out.qslWord = field(in.qslWord);
    out.qslVia = field(in.qslVia);
    out.station = fields(in.station);
    return out;
}

bool isMacLoggerLayout(const QString& layoutFlag)
{
    return layoutFlag.compare(QLatin1String("SQL"), Qt::CaseInsensitive) == 0;
}

QString blanks(int n)
{
    return QString(std::max(0, n), u' ');
}

// The leading number of a cell, as far as it reads as one; 0 when none.
double leadingNumber(const QString& cell)
{
    qsizetype i = 0;
    const qsizetype n = cell.size();
    while (i < n && (cell[i] == u' ' || cell[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (cell[i] == u'+' || cell[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && cell[i] >= u'0' && cell[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && cell[i] == u'.') {
        ++i;
        while (i < n && cell[i] >= u'0' && cell[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (cell[i] == u'e' || cell[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (cell[j] == u'+' || cell[j] == u'-'))
            ++j;
        if (j < n && cell[j] >= u'0' && cell[j] <= u'9') {
            while (j < n && cell[j] >= u'0' && cell[j] <= u'9')
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = cell.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

struct QsoFields {
    QString date;
    QString time;
    QString frequency;
    QString rst;
    QString rstFill;
    QString mode;
};

QsoFields qsoFields(const QsoCells& row, const QString& layoutFlag)
{
    QsoFields f;
    f.date = row.dateTime.left(10);
    f.time = row.dateTime.right(isMacLoggerLayout(layoutFlag) ? 8 : 5);
    f.frequency = frequencyText(row.frequency);
    f.rst = row.rst.isEmpty() ? QStringLiteral("  ") : row.rst;
    f.rstFill = blanks(f.rst.size() == 2 ? 5 : 4);
    f.mode = row.mode;
    return f;
}

int timeGap(const QString& layoutFlag)
{
    return isMacLoggerLayout(layoutFlag) ? 3 : 6;
}

void add(QList<Run>& runs, Copy copy, Attribute a, int start, int length)
{
    Run r;
    r.start = start;
    r.length = length;
    r.attribute = a;
    r.copy = copy;
    runs.append(r);
}

void addFont(QList<Run>& runs, Copy copy, int start, int length, const QString& font)
{
    add(runs, copy, Attribute::Font, start, length);
    runs.last().font = font;
}

void addSize(QList<Run>& runs, Copy copy, int start, int length, float size)
{
    add(runs, copy, Attribute::Size, start, length);
    runs.last().size = size;
}

void addRed(QList<Run>& runs, Copy copy, int start, int length)
{
    add(runs, copy, Attribute::Colour, start, length);
    runs.last().colour = kRed;
}

// Bold at the emphasis size, print copy first.
void addEmphasis(QList<Run>& runs, int start, int length)
{
    add(runs, Copy::Print, Attribute::Bold, start, length);
    addSize(runs, Copy::Print, start, length, kPrintEmphasisSize);
    add(runs, Copy::Preview, Attribute::Bold, start, length);
    addSize(runs, Copy::Preview, start, length, kPreviewEmphasisSize);
}

// The runs both layouts share, up to and including the red of the headline.
void addHeadlineRuns(QList<Run>& runs, const Quantities& q, int textLength, const QString& font)
{
    const int M = q.ownCallLength;
    const int C = q.callLength;
    const int V = q.viaLength;
    addFont(runs, Copy::Print, 0, textLength, font);
    addFont(runs, Copy::Preview, 0, textLength, font);
    addSize(runs, Copy::Print, 0, textLength, kPrintBaseSize);
    addSize(runs, Copy::Preview, 0, textLength, kPreviewBaseSize);
    addEmphasis(runs, 0, M);
    addEmphasis(runs, M + 24, C + 1);
    if (V == 0) {
        addRed(runs, Copy::Print, M + 24, C + 1);
        addRed(runs, Copy::Preview, M + 24, C + 1);
    } else {
        for (Copy copy : {Copy::Print, Copy::Preview}) {
            addRed(runs, copy, M + 26 + C, V + 4);
            add(runs, copy, Attribute::Bold, M + 30 + C, V + 1);
            addSize(runs, copy, M + 30 + C, V + 1,
                    copy == Copy::Print ? kPrintEmphasisSize : kPreviewEmphasisSize);
        }
    }
}

// Underline and bold on the five column words; h is the line end before the header.
void addHeaderRuns(QList<Run>& runs, int h)
{
    static const int offsets[5][2] = {{0, 5}, {15, 3}, {26, 4}, {37, 3}, {44, 4}};
    for (Copy copy : {Copy::Print, Copy::Preview}) {
        for (const auto& o : offsets) {
            add(runs, copy, Attribute::Underline, h + o[0], o[1]);
            add(runs, copy, Attribute::Bold, h + o[0], o[1]);
        }
    }
}

QString headline(const Inputs& in, const QString& call)
{
    return in.ownCall + kHeadlineLiteral + partnerPart(call, in.qslVia);
}

Quantities headlineQuantities(const Inputs& in, const QString& call)
{
    Quantities q;
    q.ownCallLength = int(in.ownCall.size());
    q.callLength = int(call.size());
    // Measured on the upper-cased form that stands in the text: upper-casing
    // may lengthen a text ("ß" becomes "SS").
    q.viaLength = int(in.qslVia.toUpper().size());
    return q;
}

} // namespace

QString labelField(QAnyStringView value)
{
    if (value.size() <= kWholeBelow)
        return headOf(value.toString(), kMaxFieldLength);
    return headOf(partOf(value, kMaxFieldLength, false), kMaxFieldLength);
}

QString labelDateTime(QAnyStringView cell)
{
    const qsizetype half = kMaxFieldLength / 2;
    if (cell.size() <= kWholeBelow) {
        const QString whole = cell.toString();
        return whole.size() <= kMaxFieldLength ? whole : headOf(whole, half) + tailOf(whole, half);
    }
    return headOf(partOf(cell, half, false), half) + tailOf(partOf(cell, half, true), half);
}

Station Station::fromGlobals()
{
    return Station{modGlobals::strName,    modGlobals::strAddr1,  modGlobals::strAddr2,
                   modGlobals::strCityEtc, modGlobals::strCountry, modGlobals::strCounty,
                   modGlobals::strGridSquare};
}

QString partnerPart(const QString& call, const QString& qslVia)
{
    if (qslVia.isEmpty())
        return call;
    return call + QStringLiteral(" Via ") + qslVia.toUpper();
}

QString countyPart(const Station& station)
{
    if (station.county.isEmpty())
        return QString();
    return station.county
        + (station.gridSquare.isEmpty() ? QStringLiteral(" County ") : QStringLiteral(" County, "));
}

QString gridPart(const Station& station)
{
    if (station.gridSquare.isEmpty())
        return QString();
    return QStringLiteral("Grid Square: ") + station.gridSquare;
}

QString qslLine(const QString& qslWord, const Station& station)
{
    return qslWord + QStringLiteral("!    ") + countyPart(station) + gridPart(station);
}

QString frequencyText(const QString& cell)
{
    QString s = QString::number(leadingNumber(cell), 'f', 3);
    bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    // "#####.000": no integer digit at all for values below 1.
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (negative && s == QLatin1String(".000"))
        negative = false;
    return negative ? u'-' + s : s;
}

QString singleQsoLine(const QsoCells& cells, const QString& layoutFlag)
{
    const QsoCells row = fields(cells);
    const QsoFields f = qsoFields(row, layoutFlag);
    int fill = 4;
    switch (f.frequency.size()) {
    case 5: fill = 6; break;
    case 6: fill = 5; break;
    case 7: fill = 4; break;
    case 8: fill = 3; break;
    default: break;
    }
    return f.date + blanks(4) + f.time + blanks(timeGap(layoutFlag)) + f.frequency + blanks(fill)
        + f.rst + f.rstFill + f.mode;
}

QString multiQsoLine(const QsoCells& cells, const QString& layoutFlag)
{
    // The frequency is aligned on its right end (column 30) for 1 to 4 integer digits.
    const QsoCells row = fields(cells);
    const QsoFields f = qsoFields(row, layoutFlag);
    const qsizetype len = f.frequency.size();
    int gap = timeGap(layoutFlag);
    if (len == 7)
        gap -= 1;
    else if (len == 8)
        gap -= 2;
    const int lead = len == 4 ? 4 : len == 5 ? 1 : 0;
    // A longer frequency (10 GHz and up) keeps one blank before its RST, so the two stay apart.
    const int fill = len >= 4 && len <= 8 ? 5 : len >= 9 ? 1 : 0;
    return f.date + blanks(4) + f.time + blanks(gap) + blanks(lead) + f.frequency + blanks(fill)
        + f.rst + f.rstFill + f.mode;
}

Label composeSingle(const Inputs& raw, const QsoCells& cells)
{
    const Inputs in = fields(raw);
    const QsoCells row = fields(cells);
    const Station& st = in.station;
    const QChar nl = kLineEnd;

    const QString addressLines = st.addr2.isEmpty() ? st.addr1 : st.addr1 + nl + st.addr2;
    const QString line1 = headline(in, row.call);
    const QString line4 = singleQsoLine(row, in.layoutFlag);
    const QString line6 = qslLine(in.qslWord, st);

    Label label;
    label.text = line1 + nl + u' ' + nl + kColumnHeader + nl + line4 + nl + u' ' + nl + line6 + nl + nl
        + st.name + nl + addressLines + nl + st.cityEtc + nl + st.country + nl + nl;

    Quantities& q = label.quantities;
    q = headlineQuantities(in, row.call);
    const int columnHeaderStart = int(line1.size()) + 1 + 2;
    const int qsoLineStart = columnHeaderStart + int(kColumnHeader.size()) + 1;
    q.qslLineStart = qsoLineStart + int(line4.size()) + 1 + 2;
    q.headerRunStart = columnHeaderStart - 1;
    q.addressBlockStart = q.qslLineStart + int(line6.size()) + 2;
    q.addressBlockLength =
        int(st.name.size() + addressLines.size() + st.cityEtc.size() + st.country.size()) + 5;
    const int T = int(label.text.size());

    QList<Run>& runs = label.runs;
    addHeadlineRuns(runs, q, T, in.baseFont);
    addHeaderRuns(runs, q.headerRunStart);
    // The QSL word, its "!" and one blank.
    addEmphasis(runs, q.qslLineStart, int(in.qslWord.size()) + 2);
    // The address block: from the QSL line's end to the country's last character.
    const int a = q.addressBlockStart - 2;
    addSize(runs, Copy::Print, a, q.addressBlockLength, kPrintBaseSize);
    addSize(runs, Copy::Preview, a, q.addressBlockLength, kPreviewBaseSize);
    add(runs, Copy::Preview, Attribute::Italic, a, q.addressBlockLength);
    return label;
}

Label composeMulti(const Inputs& raw, const QList<QsoCells>& rows, qsizetype count)
{
    Label label;
    count = std::min(count, rows.size());
    if (count < 1)
        return label;
    const Inputs in = fields(raw);
    const Station& st = in.station;
    const QChar nl = kLineEnd;
    const QString firstCall = field(rows[0].call);

    const QString line1 = headline(in, firstCall);
    const QString line2 = qslLine(in.qslWord, st);
    label.text = line1 + nl + line2 + nl + nl + kColumnHeader + nl;
    for (qsizetype i = 0; i < count; ++i)
        label.text += multiQsoLine(rows[i], in.layoutFlag) + nl;

    Quantities& q = label.quantities;
    q = headlineQuantities(in, firstCall);
    q.qslLineStart = int(line1.size()) + 1;
    // The blank line's line end, just before the column header.
    q.headerRunStart = q.qslLineStart + int(line2.size()) + 1;

    QList<Run>& runs = label.runs;
    addHeadlineRuns(runs, q, int(label.text.size()), in.baseFont);
    // The QSL word and its "!".
    addEmphasis(runs, q.qslLineStart, int(in.qslWord.size()) + 1);
    addHeaderRuns(runs, q.headerRunStart);
    return label;
}

bool sameCall(QAnyStringView a, QAnyStringView b)
{
    return QAnyStringView::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString baseFontName()
{
    if (modGlobals::FontAvailable(QStringLiteral("Monaco")))
        return QStringLiteral("Monaco");
    // The family the system's fixed font resolves to, so the name is one the
    // font database knows.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

void lay(const Label& label, QTextEdit* printCopy, QTextEdit* preview)
{
    // Lines break at blanks only. Breaking a word longer than the line as
    // well makes Qt measure the rest of that word again for every line it
    // fills: a cell of a megabyte without a blank took minutes to lay out.
    // Such a word now runs on past the edge, where the print block cuts it.
    for (QTextEdit* area : {printCopy, preview})
        if (area && area->wordWrapMode() != QTextOption::WordWrap)
            area->setWordWrapMode(QTextOption::WordWrap);
    QTextDocument* docs[2] = {printCopy ? printCopy->document() : nullptr,
                              preview ? preview->document() : nullptr};
    StyledText::setText(docs[0], label.text);
    StyledText::setText(docs[1], label.text);
    // One edit for all runs of a copy: its text is laid out once, not after every run.
    std::optional<QTextCursor> edits[2];
    for (int i = 0; i < 2; ++i) {
        if (docs[i]) {
            edits[i].emplace(docs[i]);
            edits[i]->beginEditBlock();
        }
    }
    for (const Run& r : label.runs) {
        QTextDocument* doc = docs[r.copy == Copy::Print ? 0 : 1];
        switch (r.attribute) {
        case Attribute::Font: StyledText::setFont(doc, r.start, r.length, r.font); break;
        case Attribute::Size: StyledText::setSize(doc, r.start, r.length, r.size); break;
        case Attribute::Bold: StyledText::setBold(doc, r.start, r.length); break;
        case Attribute::Italic: StyledText::setItalic(doc, r.start, r.length); break;
        case Attribute::Underline: StyledText::setUnderline(doc, r.start, r.length); break;
        case Attribute::Colour: StyledText::setColour(doc, r.start, r.length, r.colour); break;
        }
    }
    for (auto& edit : edits)
        if (edit)
            edit->endEditBlock();
}

} // namespace LabelText
