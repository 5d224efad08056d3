// The label composer on any cells, station data and QSL-via text, for one QSO
// or up to eight: every style run lies inside the text, the text has its fixed
// lines around the values (no value adds or removes a line end), the measured
// positions point at what they name, and the runs laid on the two styled text
// areas give every character the style the runs say.
//
// Input: one byte of flags (bit 0: the logbook layout; bit 1: the multi-QSO
// label; bits 2 to 4: the number of rows less one; bit 5: the rest is UTF-16,
// so that any UTF-16 unit can occur, else UTF-8; bit 6: one text is repeated
// beyond what a label takes of it, the one whose index the next byte gives,
// modulo the count of texts), then texts separated by U+001F: own call, QSL
// word, QSL-via text, name, address 1, address 2, city, country, county, grid
// square, then five cells per row. A text beyond that bound gives the label
// of its cut form, which is checked as above but not laid, to keep the runs
// quick.
#include "FuzzCheck.h"
#include "LabelText.h"
#include "StyledText.h"

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace LabelText;

namespace {

QApplication* app = nullptr;
QTextEdit* printCopy = nullptr;
QTextEdit* preview = nullptr;
const QString kFont = QStringLiteral("DejaVu Sans Mono");

void checkRunsInside(const Label& label)
{
    const qsizetype T = label.text.size();
    for (const Run& r : label.runs) {
        FUZZ_CHECK(r.start >= 0 && r.length >= 0 && qsizetype(r.start) + r.length <= T,
                   QStringLiteral("run %1, %2 in a text of %3").arg(r.start).arg(r.length).arg(T));
    }
}

// The style every character should have, the runs laid in order on one copy.
std::vector<StyledText::CharStyle> expectedStyles(const Label& label, Copy copy)
{
    std::vector<StyledText::CharStyle> out(size_t(label.text.size()));
    for (const Run& r : label.runs) {
        if (r.copy != copy)
            continue;
        for (int i = r.start; i < r.start + r.length; ++i) {
            StyledText::CharStyle& s = out[size_t(i)];
            switch (r.attribute) {
            case Attribute::Font: s.font = r.font; break;
            case Attribute::Size: s.size = qreal(std::lround(r.size)); break;
            case Attribute::Bold: s.bold = true; break;
            case Attribute::Italic: s.italic = true; break;
            case Attribute::Underline: s.underline = true; break;
            case Attribute::Colour: s.colour = r.colour; break;
            }
        }
    }
    return out;
}

void checkLaid(const Label& label)
{
    lay(label, printCopy, preview);
    QString raw = label.text;
    raw.replace(kLineEnd, QChar::ParagraphSeparator);
    for (Copy copy : {Copy::Print, Copy::Preview}) {
        const QTextDocument* doc = (copy == Copy::Print ? printCopy : preview)->document();
        FUZZ_CHECK(StyledText::length(doc) == label.text.size(),
                   QStringLiteral("the text area holds %1 characters of %2")
                       .arg(StyledText::length(doc))
                       .arg(label.text.size()));
        FUZZ_CHECK(doc->toRawText() == raw, QStringLiteral("the text area changed the text"));
        const std::vector<StyledText::CharStyle> expected = expectedStyles(label, copy);
        int at = 0;
        for (const StyledText::Span& span : StyledText::spans(doc)) {
            FUZZ_CHECK(span.start == at);
            for (int i = span.start; i < span.start + span.length; ++i)
                FUZZ_CHECK(span.style == expected[size_t(i)], QStringLiteral("style at %1").arg(i));
            at += span.length;
        }
        FUZZ_CHECK(at == label.text.size());
    }
}

// The headline: own call, the fixed words, the call, and the QSL-via part.
void checkHeadline(const Label& label, const QString& viaUpper)
{
    const QString& t = label.text;
    const Quantities& q = label.quantities;
    const int M = q.ownCallLength;
    const int C = q.callLength;
    const int V = q.viaLength;
    FUZZ_CHECK(QStringView(t).mid(M, kHeadlineLiteral.size()) == kHeadlineLiteral, t.left(200));
    if (V == 0) {
        FUZZ_CHECK(t.size() > M + 25 + C && t[M + 25 + C] == kLineEnd, t.left(200));
    } else {
        FUZZ_CHECK(QStringView(t).mid(M + 25 + C, 5) == QLatin1String(" Via "), t.left(200));
        FUZZ_CHECK(viaUpper.size() == V);
        FUZZ_CHECK(t.size() > M + 30 + C + V && t[M + 30 + C + V] == kLineEnd, t.left(200));
    }
    FUZZ_CHECK(t.indexOf(kLineEnd) == M + 25 + C + (V ? V + 5 : 0), t.left(200));
}

void checkQslAndHeader(const Label& label, const QString& qslWord)
{
    const QString& t = label.text;
    const Quantities& q = label.quantities;
    FUZZ_CHECK(q.qslLineStart > 0 && t[q.qslLineStart - 1] == kLineEnd);
    FUZZ_CHECK(QStringView(t).mid(q.qslLineStart + qslWord.size(), 1) == u"!", t.mid(q.qslLineStart, 40));
    FUZZ_CHECK(t[q.headerRunStart] == kLineEnd);
    FUZZ_CHECK(QStringView(t).mid(q.headerRunStart + 1, kColumnHeader.size()) == kColumnHeader);
    FUZZ_CHECK(t[q.headerRunStart + 1 + kColumnHeader.size()] == kLineEnd);
}

struct Reader {
    QStringList parts;
    qsizetype beyond = -1; // the text repeated beyond the bound
    qsizetype next = 0;
    QString take()
    {
        const qsizetype i = next++;
        const QString s = parts.value(i);
        return i == beyond && !s.isEmpty() ? s.repeated(kMaxFieldLength / s.size() + 2) : s;
    }
};

// The values as a label takes them.
Inputs cut(Inputs in)
{
    for (QString* s : {&in.ownCall, &in.qslWord, &in.qslVia, &in.station.name, &in.station.addr1, &in.station.addr2,
                       &in.station.cityEtc, &in.station.country, &in.station.county, &in.station.gridSquare})
        *s = labelField(*s);
    return in;
}

LabelText::QsoCells cut(const LabelText::QsoCells& c)
{
    return {labelField(c.call), labelDateTime(c.dateTime), labelField(c.frequency), labelField(c.mode),
            labelField(c.rst)};
}

// Composing takes of each value what labelField takes, and no more.
void checkCut(const Label& label, const Label& ofCut)
{
    FUZZ_CHECK(label.text == ofCut.text, label.text.left(200));
    FUZZ_CHECK(label.runs == ofCut.runs);
    FUZZ_CHECK(label.quantities.ownCallLength <= kMaxFieldLength && label.quantities.callLength <= kMaxFieldLength);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    app = new QApplication(qtArgc, qtArgv);
    printCopy = new QTextEdit;
    preview = new QTextEdit;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned flags = data[0];
    const QString layoutFlag = (flags & 1) ? QStringLiteral("RSD") : QStringLiteral("SQL");
    const bool multi = flags & 2;
    const int rowCount = multi ? int((flags >> 2) & 7) + 1 : 1;
    const bool beyond = flags & 64;
    if (beyond && size < 2)
        return 0;
    const size_t skip = beyond ? 2 : 1;
    QString all;
    if (flags & 32) {
        std::vector<char16_t> units((size - skip) / 2 + 1);
        std::memcpy(units.data(), data + skip, (units.size() - 1) * 2);
        units.pop_back();
        all = QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
    } else {
        all = QString::fromUtf8(reinterpret_cast<const char*>(data + skip), qsizetype(size - skip));
    }

    Reader in{all.split(QChar(0x1F)), beyond ? qsizetype(data[1] % (10 + 5 * rowCount)) : -1};
    Inputs inputs;
    inputs.layoutFlag = layoutFlag;
    inputs.ownCall = in.take();
    inputs.qslWord = in.take();
    inputs.qslVia = in.take();
    inputs.station.name = in.take();
    inputs.station.addr1 = in.take();
    inputs.station.addr2 = in.take();
    inputs.station.cityEtc = in.take();
    inputs.station.country = in.take();
    inputs.station.county = in.take();
    inputs.station.gridSquare = in.take();
    inputs.baseFont = kFont;
    QList<LabelText::QsoCells> rows;
    for (int r = 0; r < rowCount; ++r) {
        LabelText::QsoCells c;
        c.call = in.take();
        c.dateTime = in.take();
        c.frequency = in.take();
        c.mode = in.take();
        c.rst = in.take();
        rows << c;
    }
    const QString viaUpper = labelField(inputs.qslVia).toUpper();
    const QString qslWord = labelField(inputs.qslWord);
    QList<LabelText::QsoCells> cutRows;
    for (const LabelText::QsoCells& r : rows)
        cutRows << cut(r);

    if (!multi) {
        const Label label = composeSingle(inputs, rows[0]);
        checkCut(label, composeSingle(cut(inputs), cutRows[0]));
        const QString& t = label.text;
        checkRunsInside(label);
        FUZZ_CHECK(t.endsWith(QStringLiteral("\n\n")), t.right(40));
        // Headline, blank, header, QSO, blank, QSL line, empty, name, one or
        // two address lines, city, country, empty.
        const int lines = inputs.station.addr2.isEmpty() ? 12 : 13;
        FUZZ_CHECK(t.count(kLineEnd) == lines, QString::number(t.count(kLineEnd)));
        checkHeadline(label, viaUpper);
        checkQslAndHeader(label, qslWord);
        const Quantities& q = label.quantities;
        FUZZ_CHECK(QStringView(t).mid(q.addressBlockStart - 2, 2) == u"\n\n");
        FUZZ_CHECK(q.addressBlockStart - 2 + q.addressBlockLength == t.size() - 2);
        if (!beyond)
            checkLaid(label);
    } else {
        const Label empty = composeMulti(inputs, rows, 0);
        FUZZ_CHECK(empty.text.isEmpty() && empty.runs.isEmpty());
        for (int n = 1; n <= rowCount; ++n) {
            const Label label = composeMulti(inputs, rows, n);
            const QString& t = label.text;
            checkCut(label, composeMulti(cut(inputs), cutRows, n));
            checkRunsInside(label);
            // Headline, QSL line, empty, header, one line per QSO.
            FUZZ_CHECK(t.endsWith(kLineEnd) && !t.endsWith(QStringLiteral("\n\n")) , t.right(40));
            FUZZ_CHECK(t.count(kLineEnd) == 4 + n, QString::number(t.count(kLineEnd)));
            checkHeadline(label, viaUpper);
            checkQslAndHeader(label, qslWord);
            if (n == rowCount && !beyond)
                checkLaid(label);
        }
    }
    return 0;
}
