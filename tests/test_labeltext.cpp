// The confirmation label: single-QSO and multi-QSO text, their style runs, the
// two copies at their sizes, and the base font.
#include "Fixtures.h"
#include "TestMain.h"

#include "LabelText.h"
#include "StyledText.h"
#include "modGlobals.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

using namespace LabelText;
using StyledText::CharStyle;

namespace {

// The font name passed as baseFont. It is expected in every Font run and in every character style
// of both copies, where it is compared as a name only.
const QString kFont = QStringLiteral("TestMono");

// Lines written with a middle dot for each blank, as they are easier to count.
QString d(QString s)
{
    // Turns each middle dot into a blank, so the expected lines can show their exact number of
    // blanks.
    return s.replace(u'·', u' ');
}

// Appends a line end to every entry. A trailing "" entry therefore adds one more line end, as in
// the single label's "USA\n\n" ending.
QString lines(const QStringList& ls)
{
    QString out;
    for (const QString& l : ls)
        out += d(l) + u'\n';
    return out;
}

// With addr2 empty, the single label has no second address line. The optional via argument lets
// the same inputs produce the headline with and without "Via".
Inputs singleExample(const QString& via = QString())
{
    Inputs in;
    // "SQL" rows carry the time with seconds ("18:05:32"). The "RSD" rows in these tests carry
    // "18:05".
    in.layoutFlag = QStringLiteral("SQL");
    in.ownCall = QStringLiteral("Q1ABC");
    in.qslWord = QStringLiteral("PSE QSL");
    in.qslVia = via;
    in.station = Station{QStringLiteral("Sam Sample"), QStringLiteral("12 Elm Street"), QString(),
                         QStringLiteral("Anytown, MA"), QStringLiteral("USA"),
                         QStringLiteral("Middlesex"), QStringLiteral("FN42")};
    in.baseFont = kFont;
    return in;
}

QsoCells singleRow()
{
    return QsoCells{QStringLiteral("Q4XYZ"), QStringLiteral("2021-03-14 18:05:32"),
                    QStringLiteral("14.07400"), QStringLiteral("SSB"), QStringLiteral("59")};
}

Inputs multiExample(const QString& via = QString())
{
    Inputs in;
    in.layoutFlag = QStringLiteral("SQL");
    in.ownCall = QStringLiteral("N0CALL");
    in.qslWord = QStringLiteral("PSE QSL");
    in.qslVia = via;
    in.station.county = QStringLiteral("Adams");
    in.station.gridSquare = QStringLiteral("EN10");
    // The multi-QSO label has no address block.
    in.station.name = QStringLiteral("Never Shown");
    in.station.addr1 = QStringLiteral("Nowhere 1");
    in.baseFont = kFont;
    return in;
}

// Both QSOs share one call. The multi headline takes its call from the first row.
QList<QsoCells> multiRows()
{
    return {QsoCells{QStringLiteral("N9CALL"), QStringLiteral("2021-03-14 18:22:05"),
                     QStringLiteral("14.07400"), QStringLiteral("CW"), QStringLiteral("599")},
            QsoCells{QStringLiteral("N9CALL"), QStringLiteral("2021-03-12 02:10:44"),
                     QStringLiteral("7.18500"), QStringLiteral("SSB"), QStringLiteral("59")}};
}

// Expected run lists, written from the worked examples' positions.
struct Runs {
    // Runs are appended in call order and compared as a list with the composer's runs, so chained
    // calls must follow the composer's order exactly.
    QList<Run> list;
    // Appends a run with only position, attribute and copy set. The other helpers then fill in
    // font, size or colour on the last entry.
    Runs& on(Copy c, Attribute a, int start, int length)
    {
        Run r;
        r.start = start;
        r.length = length;
        r.attribute = a;
        r.copy = c;
        list.append(r);
        return *this;
    }
    Runs& font(Copy c, int s, int l)
    {
        on(c, Attribute::Font, s, l);
        list.last().font = kFont;
        return *this;
    }
    Runs& size(Copy c, int s, int l, float pt)
    {
        on(c, Attribute::Size, s, l);
        list.last().size = pt;
        return *this;
    }
    Runs& red(Copy c, int s, int l)
    {
        on(c, Attribute::Colour, s, l);
        list.last().colour = QColor(255, 0, 0);
        return *this;
    }
    Runs& bold(Copy c, int s, int l) { return on(c, Attribute::Bold, s, l); }
    // Font then size over the whole text of length T: print at 8 points, preview at 13, print
    // before preview for each.
    Runs& base(int T)
    {
        return font(Copy::Print, 0, T).font(Copy::Preview, 0, T).size(Copy::Print, 0, T, 8).size(Copy::Preview, 0, T, 13);
    }
    // Emphasis is bold plus 10 points on the print copy and bold plus 15 on the preview, with all
    // print runs first.
    Runs& emphasis(int s, int l)
    {
        return bold(Copy::Print, s, l).size(Copy::Print, s, l, 10).bold(Copy::Preview, s, l).size(Copy::Preview, s, l, 15);
    }
    // Red covers "Via CALL"; bold and the larger size cover the via call with its line end. The
    // three print runs come before the three preview runs.
    Runs& via(int redStart, int redLength, int boldStart, int boldLength)
    {
        red(Copy::Print, redStart, redLength).bold(Copy::Print, boldStart, boldLength).size(Copy::Print, boldStart, boldLength, 10);
        return red(Copy::Preview, redStart, redLength).bold(Copy::Preview, boldStart, boldLength).size(Copy::Preview, boldStart, boldLength, 15);
    }
    // For each copy in turn, every header word gets underline then bold, so all print words
    // precede all preview words.
    Runs& headers(const QList<std::pair<int, int>>& words)
    {
        for (Copy c : {Copy::Print, Copy::Preview})
            for (const auto& [s, l] : words)
                on(c, Attribute::Underline, s, l).bold(c, s, l);
        return *this;
    }
};

const char* copyName(Copy c)
{
    return c == Copy::Print ? "print" : "preview";
}

// The names array is indexed by int(attribute), so its order must follow the Attribute
// enumeration. Size appears only when above 0, and colour only when valid.
QString describe(const Run& r)
{
    static const char* names[] = {"font", "size", "bold", "italic", "underline", "colour"};
    return QStringLiteral("%1 %2 (%3, %4) %5%6%7")
        .arg(QLatin1String(copyName(r.copy)), QLatin1String(names[int(r.attribute)]))
        .arg(r.start)
        .arg(r.length)
        .arg(r.font)
        .arg(r.size > 0 ? QString::number(r.size) : QString())
        .arg(r.colour.isValid() ? r.colour.name() : QString());
}

QStringList describe(const QList<Run>& runs)
{
    QStringList out;
    for (const Run& r : runs)
        out << describe(r);
    return out;
}

// The tests expect each carriage return, line feed, line separator (U+2028) or paragraph separator
// (U+2029) in a field to become one blank in the label. Lengths therefore stay as in the input.
QString noBreaks(QString s)
{
    for (QChar& c : s)
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    return s;
}

// Keeps the runs of one copy and attribute in their original order. Callers use value(i), which
// yields a default Run when there are fewer than i + 1 runs.
QList<Run> runsOf(const QList<Run>& runs, Copy copy, Attribute a)
{
    QList<Run> out;
    for (const Run& r : runs)
        if (r.copy == copy && r.attribute == a)
            out << r;
    return out;
}

// A QSO line expected from its field columns; the gaps are blanks.
QString lineAt(const QString& date, const QString& time, const QString& freq, int freqCol,
               const QString& rst, int rstCol, const QString& mode, int modeCol)
{
    // Each field is padded with blanks to its column. If a field already overruns its column, a
    // readable error text is returned instead, which makes the QCOMPARE fail visibly. Example:
    // date (10) + 4 blanks + time (8) is 22 characters. Padding to 25 puts "14.074" at 25–30, and
    // padding to 36 puts "59" at 36.
    QString s = date + QStringLiteral("    ") + time;
    if (s.size() > freqCol)
        return QStringLiteral("<frequency column %1 too small>").arg(freqCol);
    s += QString(freqCol - s.size(), u' ') + freq;
    if (s.size() > rstCol)
        return QStringLiteral("<RST column %1 too small>").arg(rstCol);
    // An empty RST still takes two blanks, so the mode column is measured as if an RST of two
    // characters stood there.
    s += QString(rstCol - s.size(), u' ') + (rst.isEmpty() ? QStringLiteral("  ") : rst);
    if (s.size() > modeCol)
        return QStringLiteral("<mode column %1 too small>").arg(modeCol);
    return s + QString(modeCol - s.size(), u' ') + mode;
}

} // namespace

class TestLabelText : public QObject {
    Q_OBJECT
private slots:
    // The single label has twelve lines: headline, blank, header, QSO line, blank, QSL line, empty
    // line, then name, street, city, country and an empty line.
    void singleWorkedExample()
    {
        const Label l = composeSingle(singleExample(), singleRow());
        QCOMPARE(l.text, lines({
                             "Q1ABC·Confirms·2·Way·QSO·With·Q4XYZ",
                             "·",
                             "Date··········UTC········Freq·······RST····Mode",
                             "2021-03-14····18:05:32···14.074·····59·····SSB",
                             "·",
                             "PSE·QSL!····Middlesex·County,·Grid·Square:·FN42",
                             "",
                             "Sam·Sample",
                             "12·Elm·Street",
                             "Anytown,·MA",
                             "USA",
                             "",
                         }));
        // The lines up to the name are 36 + 2 + 48 + 47 + 2 + 48 + 1 = 184 characters long. After
        // that come four address lines of 41 characters and the final line end (42 together), so
        // the text ends at 226.
        QCOMPARE(l.text.size(), 226);
        QCOMPARE(l.quantities.qslLineStart, 135);
        // The QSL line starts at 36 + 2 + 48 + 47 + 2 = 135. The name starts 49 characters later,
        // after the 47-character QSL line and two line ends.
        QCOMPARE(l.quantities.addressBlockStart, 184);
        QCOMPARE(l.quantities.addressBlockLength, 42);
        QCOMPARE(l.text.mid(184, 10), QStringLiteral("Sam Sample"));
    }

    void singleWorkedExampleVariants()
    {
        // A QSL-via text only changes line 1; everything after it moves by 10.
        const Label plain = composeSingle(singleExample(), singleRow());
        const Label via = composeSingle(singleExample(QStringLiteral("q0abc")), singleRow());
        QCOMPARE(via.text.section(u'\n', 0, 0), QStringLiteral("Q1ABC Confirms 2 Way QSO With Q4XYZ Via Q0ABC"));
        QCOMPARE(via.text.mid(46), plain.text.mid(36));
        QCOMPARE(via.quantities.viaLength, 5);
        QCOMPARE(via.quantities.qslLineStart, 145);
        QCOMPARE(via.quantities.addressBlockStart, 194);

        // The logbook row's time is three characters shorter, yet the frequency still starts at
        // column 25, so the line and the text size do not change.
        Inputs logbook = singleExample();
        logbook.layoutFlag = QStringLiteral("RSD");
        QsoCells row = singleRow();
        row.dateTime = QStringLiteral("2021-03-14  18:05");
        const Label lb = composeSingle(logbook, row);
        QCOMPARE(lb.text.section(u'\n', 3, 3), d("2021-03-14····18:05······14.074·····59·····SSB"));
        QCOMPARE(lb.text.size(), 226);
    }

    void singleWorkedExampleRuns_data()
    {
        QTest::addColumn<QString>("via");
        QTest::addColumn<QList<Run>>("expected");
        // The headline has the own call bold (0,5), and the blank plus call (29,6) both bold and
        // red. The header runs start on the line end at 37, before "Date". "PSE QSL! " (9
        // characters) is emphasised at 135. The address sizes and preview italics cover 182 to
        // 223: they start on the QSL line's line end and stop before the last two line ends.
        QTest::newRow("no QSL via") << QString()
                                    << Runs()
                                           .base(226)
                                           .emphasis(0, 5)
                                           .emphasis(29, 6)
                                           .red(Copy::Print, 29, 6)
                                           .red(Copy::Preview, 29, 6)
                                           .headers({{37, 5}, {52, 3}, {63, 4}, {74, 3}, {81, 4}})
                                           .emphasis(135, 9)
                                           .size(Copy::Print, 182, 42, 8)
                                           .size(Copy::Preview, 182, 42, 13)
                                           .on(Copy::Preview, Attribute::Italic, 182, 42)
                                           .list;
        // With a via text, red moves to "Via Q0ABC" at 36. Bold and size cover "Q0ABC" and its
        // line end at 40, and the call stays bold but not red. Everything after the headline
        // shifts by 10.
        QTest::newRow("QSL via q0abc") << QStringLiteral("q0abc")
                                       << Runs()
                                              .base(236)
                                              .emphasis(0, 5)
                                              .emphasis(29, 6)
                                              .via(36, 9, 40, 6)
                                              .headers({{47, 5}, {62, 3}, {73, 4}, {84, 3}, {91, 4}})
                                              .emphasis(145, 9)
                                              .size(Copy::Print, 192, 42, 8)
                                              .size(Copy::Preview, 192, 42, 13)
                                              .on(Copy::Preview, Attribute::Italic, 192, 42)
                                              .list;
    }
    void singleWorkedExampleRuns()
    {
        QFETCH(QString, via);
        QFETCH(QList<Run>, expected);
        const Label l = composeSingle(singleExample(via), singleRow());
        // Comparing the described lists first makes a mismatch print names and positions. The
        // second comparison checks the Run values themselves.
        QCOMPARE(describe(l.runs), describe(expected));
        QCOMPARE(l.runs, expected);
        // What the runs stand on.
        QCOMPARE(l.text.mid(29, 6), QStringLiteral(" Q4XYZ"));
        if (!via.isEmpty()) {
            QCOMPARE(l.text.mid(36, 9), QStringLiteral("Via Q0ABC"));
            QCOMPARE(l.text.mid(40, 6), QStringLiteral("Q0ABC\n"));
        }
        // h is the line end before "Date". Mode is the 44th character after it, because the
        // header's columns are 14, 25, 36 and 43.
        const int h = via.isEmpty() ? 37 : 47;
        QCOMPARE(l.text.mid(h, 5), QStringLiteral("\nDate"));
        QCOMPARE(l.text.mid(h + 44, 4), QStringLiteral("Mode"));
        const int q = via.isEmpty() ? 135 : 145;
        QCOMPARE(l.text.mid(q, 9), QStringLiteral("PSE QSL! "));
        QCOMPARE(l.text.mid(q + 47, 44), QStringLiteral("\n\nSam Sample\n12 Elm Street\nAnytown, MA\nUSA\n\n").left(44));
    }

    void tnxGivesTheSameRuns()
    {
        Inputs tnx = singleExample();
        tnx.qslWord = QStringLiteral("TNX QSL");
        // "TNX QSL" is as long as "PSE QSL", so every run keeps its position and only the text
        // changes.
        const Label pse = composeSingle(singleExample(), singleRow());
        const Label t = composeSingle(tnx, singleRow());
        QCOMPARE(t.runs, pse.runs);
        QCOMPARE(t.text.mid(135, 9), QStringLiteral("TNX QSL! "));
    }

    void multiWorkedExample()
    {
        const QList<QsoCells> rows = multiRows();
        // The multi label has no blank line after the headline. The QSL line comes second, then an
        // empty line and the header, with no address block after the QSO lines.
        const QString head = lines({
            "N0CALL·Confirms·2·Way·QSO·With·N9CALL",
            "PSE·QSL!····Adams·County,·Grid·Square:·EN10",
            "",
            "Date··········UTC········Freq·······RST····Mode",
        });
        // In the multi layout the frequency ends at column 31. "14.074" starts at 25 and "7.185"
        // at 26, while RST and mode keep columns 36 and 43.
        const QString row1 = d("2021-03-14····18:22:05···14.074·····599····CW\n");
        const QString row2 = d("2021-03-12····02:10:44····7.185·····59·····SSB\n");

        const Label one = composeMulti(multiExample(), rows, 1);
        QCOMPARE(one.text, head + row1);
        // 38 (headline) + 44 (QSL line) + 1 (empty line) + 48 (header) + 46 (first QSO line) =
        // 177. The second QSO line adds 47, giving 224.
        QCOMPARE(one.text.size(), 177);
        const Label two = composeMulti(multiExample(), rows, 2);
        QCOMPARE(two.text, head + row1 + row2);
        QCOMPARE(two.text.size(), 224);
        QCOMPARE(two.quantities.ownCallLength, 6);
        QCOMPARE(two.quantities.callLength, 6);
        QCOMPARE(two.quantities.viaLength, 0);

        // The logbook layout: shorter times, longer gaps, the same columns.
        Inputs logbook = multiExample();
        logbook.layoutFlag = QStringLiteral("RSD");
        QList<QsoCells> lbRows = rows;
        lbRows[0].dateTime = QStringLiteral("2021-03-14  18:22");
        lbRows[1].dateTime = QStringLiteral("2021-03-12  02:10");
        const Label lb = composeMulti(logbook, lbRows, 2);
        QCOMPARE(lb.text, head + d("2021-03-14····18:22······14.074·····599····CW\n")
                     + d("2021-03-12····02:10·······7.185·····59·····SSB\n"));
    }

    void multiWorkedExampleRuns_data()
    {
        QTest::addColumn<QString>("via");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<Run>>("expected");
        // "\nDate" starts at 82, on the empty line's own line end, after the 38-character headline
        // and the 44-character QSL line.
        const QList<std::pair<int, int>> headers = {{82, 5}, {97, 3}, {108, 4}, {119, 3}, {126, 4}};
        for (int count : {1, 2}) {
            // Only the base runs depend on the row count. All other runs lie in the head lines, so
            // their positions are the same for one and two rows.
            const int T = count == 1 ? 177 : 224;
            QTest::addRow("no QSL via, %d rows", count)
                << QString() << count
                << Runs()
                       .base(T)
                       .emphasis(0, 6)
                       .emphasis(30, 7)
                       .red(Copy::Print, 30, 7)
                       .red(Copy::Preview, 30, 7)
                       .emphasis(38, 8)
                       .headers(headers)
                       .list;
            // The via text adds ten characters to the 38-character headline. "Via" starts at 38,
            // right after the blank at 37, and the bold via call plus its line end start at 42.
            QTest::addRow("QSL via of 5, %d rows", count)
                << QStringLiteral("q0abc") << count
                << Runs()
                       .base(T + 10)
                       .emphasis(0, 6)
                       .emphasis(30, 7)
                       .via(38, 9, 42, 6)
                       .emphasis(48, 8)
                       .headers({{92, 5}, {107, 3}, {118, 4}, {129, 3}, {136, 4}})
                       .list;
        }
    }
    void multiWorkedExampleRuns()
    {
        QFETCH(QString, via);
        QFETCH(int, count);
        QFETCH(QList<Run>, expected);
        const Label l = composeMulti(multiExample(via), multiRows(), count);
        QCOMPARE(describe(l.runs), describe(expected));
        QCOMPARE(l.runs, expected);
        // 4 base + 3 × 4 emphasis + 2 red + 20 header runs (5 words × 2 attributes × 2 copies)
        // make 38. The via variant has six runs in place of the two red ones, making 42.
        QCOMPARE(l.runs.size(), via.isEmpty() ? 38 : 42);
        // The multi QSL emphasis covers "PSE QSL!" without the following blank. The header's line
        // end comes 44 characters later.
        const int q = via.isEmpty() ? 38 : 48;
        QCOMPARE(l.text.mid(q, 8), QStringLiteral("PSE QSL!"));
        QCOMPARE(l.text.mid(q + 44, 5), QStringLiteral("\nDate"));
    }

    void multiWithEightRowsHasTheRunsOfOne()
    {
        // Eight rows alternating the two example QSOs make a text longer than any before.
        QList<QsoCells> rows;
        for (int i = 0; i < 8; ++i)
            rows << multiRows()[i % 2];
        const Label one = composeMulti(multiExample(), rows, 1);
        const Label eight = composeMulti(multiExample(), rows, 8);
        // Four head lines plus one line per QSO: composeMulti takes all eight rows it is asked
        // for.
        QCOMPARE(eight.text.count(u'\n'), 4 + 8);
        QCOMPARE(eight.runs.size(), one.runs.size());
        for (qsizetype i = 0; i < one.runs.size(); ++i) {
            Run r = one.runs[i];
            // The first four runs are the base font and size runs, which span the whole text. Only
            // their length grows with the rows.
            if (i < 4)
                r.length = int(eight.text.size());
            QCOMPARE(eight.runs[i], r);
        }
        // The composer decides the limits; the core composes what it is given.
        rows << rows;
        // Sixteen rows give sixteen QSO lines, so composeMulti applies no row limit of its own.
        QCOMPARE(composeMulti(multiExample(), rows, 16).text.count(u'\n'), 4 + 16);
    }

    void multiComposesOnlyWhatItIsGiven()
    {
        // A count of 0 gives no text and no runs. The same holds for an empty row list, whatever
        // the count.
        QVERIFY(composeMulti(multiExample(), multiRows(), 0).text.isEmpty());
        QVERIFY(composeMulti(multiExample(), multiRows(), 0).runs.isEmpty());
        QVERIFY(composeMulti(multiExample(), {}, 3).text.isEmpty());
        // A count above the number of rows composes only the rows there are.
        QCOMPARE(composeMulti(multiExample(), multiRows(), 5).text, composeMulti(multiExample(), multiRows(), 2).text);
    }

    void multiHeadlineIsTheFirstRows()
    {
        QList<QsoCells> rows = multiRows();
        rows[1].call = QStringLiteral("K1OTHER");
        // The headline call comes from the first row only, although the second row has another
        // call. The via text "n7call" is upper-cased, and its length of 6 is reported as
        // viaLength.
        const Label l = composeMulti(multiExample(QStringLiteral("n7call")), rows, 2);
        QCOMPARE(l.text.section(u'\n', 0, 0), QStringLiteral("N0CALL Confirms 2 Way QSO With N9CALL Via N7CALL"));
        QCOMPARE(l.quantities.viaLength, 6);
    }

    // Calls compare without regard to letter case but otherwise exactly: a suffix or a trailing
    // blank makes them differ.
    void sameCall_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "N9CALL" << "N9CALL" << true;
        QTest::newRow("letter case") << "N9CALL" << "n9call" << true;
        QTest::newRow("other call") << "N9CALL" << "N9CALM" << false;
        QTest::newRow("portable suffix") << "N9CALL" << "N9CALL/P" << false;
        QTest::newRow("trailing blank") << "N9CALL" << "N9CALL " << false;
        QTest::newRow("both empty") << "" << "" << true;
    }
    // Each pair is checked in both orders, so the comparison must be symmetric.
    void sameCall()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(LabelText::sameCall(a, b), same);
        QCOMPARE(LabelText::sameCall(b, a), same);
    }

    // What a label takes of a value: all of it up to the bound, its start
    // beyond, however the text is held (the list keeps ASCII cells as
    // Latin-1, others as UTF-16); a surrogate pair is not split.
    void labelFieldAtTheBound_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("taken");
        // k is the bound in UTF-16 units of the result. A value at or under k is kept whole; a
        // longer one is cut to its first k units.
        const qsizetype k = kMaxFieldLength;
        const QString pair = QStringLiteral("\U0001F600");
        const auto pairs = [&pair](qsizetype n) { return pair.repeated(n); };
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a real call") << QStringLiteral("Q4XYZ") << QStringLiteral("Q4XYZ");
        QTest::newRow("at the bound") << QString(k, u'a') << QString(k, u'a');
        QTest::newRow("one beyond") << QString(k, u'a') + u'b' << QString(k, u'a');
        QTest::newRow("far beyond") << QString(100 * k, u'a') << QString(k, u'a');
        QTest::newRow("Latin-1 far beyond") << QString(10 * k, u'\u00e9') << QString(k, u'\u00e9');
        QTest::newRow("three UTF-8 bytes far beyond") << QString(10 * k, u'\u20ac') << QString(k, u'\u20ac');
        // The pair occupies units k-1 and k, the last two inside the bound, so it is kept, and the
        // unit after it is dropped.
        QTest::newRow("pair ending at the bound") << QString(k - 2, u'a') + pair + u'b' << QString(k - 2, u'a') + pair;
        // Here the pair would take units k and k+1. Keeping only its first half would split it, so
        // the whole pair is dropped and k-1 units remain.
        QTest::newRow("pair across the bound") << QString(k - 1, u'a') + pair << QString(k - 1, u'a');
        // Pairs only: the cut falls at a pair boundary, keeping k/2 pairs.
        QTest::newRow("pairs far beyond") << pairs(10 * k) << pairs(k / 2);
        QTest::newRow("pairs across the bound, far beyond") << u'a' + pairs(10 * k) << u'a' + pairs(k / 2 - 1);
    }

    void labelFieldAtTheBound()
    {
        QFETCH(QString, value);
        QFETCH(QString, taken);
        QCOMPARE(labelField(value), taken);
        // The same expectation holds for UTF-8 input. A euro sign is three UTF-8 bytes yet counts
        // as one unit, so the bound counts characters of the result, not bytes of the input.
        const QByteArray utf8 = value.toUtf8();
        QCOMPARE(labelField(QUtf8StringView(utf8)), taken);
        // Latin-1 input is tried only when every character is below U+0100, because only then does
        // toLatin1 keep the value intact.
        const bool latin1 = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x100; });
        if (latin1) {
            const QByteArray bytes = value.toLatin1();
            QCOMPARE(labelField(QLatin1StringView(bytes)), taken);
        }
    }

    // Of a date-and-time cell far longer than a label takes, both ends stay:
    // the QSO line shows its date and its time as it would of the whole cell.
    void labelDateTimeKeepsBothEnds_data()
    {
        // Here the cell reaches the label already cut by labelDateTime. The QSO line must still
        // show the date from the cell's first characters and the time from its last.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("qsoLine");
        const qsizetype k = kMaxFieldLength;
        QTest::newRow("MacLoggerDX, real") << "SQL" << "2021-03-14 18:05:32"
                                           << d("2021-03-14····18:05:32···14.074·····59·····SSB");
        // 10 + (k-17) + 8 characters make k+1, just over the bound.
        QTest::newRow("MacLoggerDX, one beyond")
            << "SQL" << QStringLiteral("2021-03-14") + QString(k - 17, u'x') + QStringLiteral("18:05:32")
            << d("2021-03-14····18:05:32···14.074·····59·····SSB");
        QTest::newRow("logbook, far beyond")
            << "RSD" << QStringLiteral("2021-03-14") + QString(100 * k, u'-') + QStringLiteral("  18:05")
            << d("2021-03-14····18:05······14.074·····59·····SSB");
        QTest::newRow("logbook, non-ASCII far beyond")
            << "RSD" << QStringLiteral("2021-03-14") + QString(10 * k, u'\u20ac') + QStringLiteral("  18:05")
            << d("2021-03-14····18:05······14.074·····59·····SSB");
    }

    void labelDateTimeKeepsBothEnds()
    {
        QFETCH(QString, layout);
        QFETCH(QString, cell);
        QFETCH(QString, qsoLine);
        const QByteArray utf8 = cell.toUtf8();
        for (const QString& taken : {labelDateTime(cell), labelDateTime(QUtf8StringView(utf8))}) {
            // The result stays within the bound, its first half matches the cell's start, and its
            // second half matches the cell's end.
            QVERIFY(taken.size() <= kMaxFieldLength);
            QVERIFY(cell.startsWith(taken.left(kMaxFieldLength / 2)));
            QVERIFY(cell.endsWith(taken.right(kMaxFieldLength / 2)));
            QsoCells row = singleRow();
            row.dateTime = taken;
            QCOMPARE(singleQsoLine(row, layout), qsoLine);
        }
        QsoCells row = singleRow();
        row.dateTime = cell;
        // singleQsoLine and composeSingle, given the full cell, must produce the same line as from
        // the shortened one.
        QCOMPARE(singleQsoLine(row, layout), qsoLine);
        Inputs in = singleExample();
        in.layoutFlag = layout;
        QCOMPARE(composeSingle(in, row).text.section(u'\n', 3, 3), qsoLine);
    }

    // A call at the bound and beyond: the runs that follow it stay on it.
    void callAtTheBound_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("at the bound") << kMaxFieldLength;
        QTest::newRow("one beyond") << kMaxFieldLength + 1;
        QTest::newRow("far beyond") << 64 * kMaxFieldLength;
    }

    void callAtTheBound()
    {
        QFETCH(qsizetype, length);
        QsoCells row = singleRow();
        // A call of any length is cut to kMaxFieldLength. Every later position must be computed
        // from the cut text, or qslLineStart and the header run would miss their words.
        row.call = QString(length, u'K');
        const QString call(std::min(length, kMaxFieldLength), u'K');
        const Label single = composeSingle(singleExample(), row);
        QCOMPARE(single.text.section(u'\n', 0, 0), QStringLiteral("Q1ABC Confirms 2 Way QSO With ") + call);
        // callLength reports the cut call's length, not the cell's.
        QCOMPARE(single.quantities.callLength, int(call.size()));
        QCOMPARE(single.text.section(u'\n', 5, 5), d("PSE·QSL!····Middlesex·County,·Grid·Square:·FN42"));
        QCOMPARE(single.text.mid(single.quantities.qslLineStart, 7), QStringLiteral("PSE QSL"));
        QList<QsoCells> rows = multiRows();
        for (QsoCells& r : rows)
            r.call = row.call;
        const Label multi = composeMulti(multiExample(), rows, 2);
        QCOMPARE(multi.text.section(u'\n', 0, 0), QStringLiteral("N0CALL Confirms 2 Way QSO With ") + call);
        QCOMPARE(multi.text.mid(multi.quantities.qslLineStart, 7), QStringLiteral("PSE QSL"));
        // headerRunStart points at the line end before the header, hence the + 1 to reach the
        // header text.
        QCOMPARE(multi.text.mid(multi.quantities.headerRunStart + 1, kColumnHeader.size()), kColumnHeader);
    }

    void qsoLineColumns_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("freqCell");
        QTest::addColumn<QString>("rst");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("freq");
        QTest::addColumn<int>("sFreq");
        QTest::addColumn<int>("sRst");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<int>("mFreq");
        QTest::addColumn<int>("mRst");
        QTest::addColumn<int>("mMode");
        // Each row supplies the date and time parts expected from the cell, the formatted
        // frequency, and the columns of frequency, RST and mode in the single and multi layouts.
        // lineAt turns these into the expected line.
        const QString dt = QStringLiteral("2021-03-14 18:05:32");
        const QString day = QStringLiteral("2021-03-14");
        const QString sec = QStringLiteral("18:05:32");
        const QString lbdt = QStringLiteral("2021-03-14  18:05");
        const QString min = QStringLiteral("18:05");
        const QString S = QStringLiteral("SQL");
        const QString R = QStringLiteral("RSD");
        // layout, cell 1, cell 2, RST, mode; date, time, frequency; single: frequency, RST, mode
        // columns; multi: frequency, RST, mode columns.
        QTest::newRow("length 4, RST 2") << S << dt << "0.47500" << "59" << "SSB" << day << sec << ".475" << 25 << 33 << 40 << 29 << 38 << 45;
        QTest::newRow("length 5, empty RST") << S << dt << "7.07400" << "" << "SSB" << day << sec << "7.074" << 25 << 36 << 43 << 26 << 36 << 43;
        QTest::newRow("length 6, RST 1") << S << dt << "14.07400" << "5" << "SSB" << day << sec << "14.074" << 25 << 36 << 41 << 25 << 36 << 41;
        QTest::newRow("length 7, RST 3") << S << dt << "144.20000" << "599" << "FM" << day << sec << "144.200" << 25 << 36 << 43 << 24 << 36 << 43;
        QTest::newRow("length 8, RST 4") << S << dt << "1296.10000" << "5999" << "CW" << day << sec << "1296.100" << 25 << 36 << 44 << 23 << 36 << 44;
        // 9 characters and more: one blank between the frequency and the RST, the rest follows.
        QTest::newRow("length 9, RST 2") << S << dt << "10368.10000" << "59" << "SSB" << day << sec << "10368.100" << 25 << 38 << 45 << 25 << 35 << 42;
        QTest::newRow("length 10, RST 3") << S << dt << "123456.7" << "599" << "CW" << day << sec << "123456.700" << 25 << 39 << 46 << 25 << 36 << 43;
        QTest::newRow("length 11, empty RST") << S << dt << "1234567.8" << "" << "FM" << day << sec << "1234567.800" << 25 << 40 << 47 << 25 << 37 << 44;
        QTest::newRow("empty mode") << S << dt << "14.07400" << "599" << "" << day << sec << "14.074" << 25 << 36 << 43 << 25 << 36 << 43;
        QTest::newRow("logbook, length 4, RST 3") << R << lbdt << "0.47500" << "599" << "SSB" << day << min << ".475" << 25 << 33 << 40 << 29 << 38 << 45;
        QTest::newRow("logbook, length 5, RST 2") << R << lbdt << "7.18500" << "59" << "SSB" << day << min << "7.185" << 25 << 36 << 43 << 26 << 36 << 43;
        QTest::newRow("logbook, length 6, RST 4") << R << lbdt << "14.07400" << "5999" << "RTTY" << day << min << "14.074" << 25 << 36 << 44 << 25 << 36 << 44;
        QTest::newRow("logbook, length 7, RST 1") << R << lbdt << "144.2" << "5" << "FM" << day << min << "144.200" << 25 << 36 << 41 << 24 << 36 << 41;
        QTest::newRow("logbook, length 8, empty RST") << R << lbdt << "1296.1" << "" << "CW" << day << min << "1296.100" << 25 << 36 << 43 << 23 << 36 << 43;
        QTest::newRow("logbook, length 9, RST 4") << R << lbdt << "10368.1" << "5999" << "CW" << day << min << "10368.100" << 25 << 38 << 46 << 25 << 35 << 43;
        // A date-and-time cell under 10 characters is all date, and all time, and moves the rest left.
        QTest::newRow("short date cell") << S << "14/3 1805" << "14.07400" << "59" << "SSB" << "14/3 1805" << "4/3 1805" << "14.074" << 24 << 35 << 42 << 24 << 35 << 42;
        QTest::newRow("short date cell, logbook") << R << "3/14 1805" << "7.07400" << "599" << "CW" << "3/14 1805" << " 1805" << "7.074" << 24 << 35 << 42 << 25 << 35 << 42;
        // With an empty cell, date, four blanks and time take 4 characters. The frequency then
        // moves left to column 7 in the single layout and 8 in the multi one, and the other
        // columns follow.
        QTest::newRow("empty date cell") << S << "" << "7.07400" << "59" << "SSB" << "" << "" << "7.074" << 7 << 18 << 25 << 8 << 18 << 25;
    }
    void qsoLineColumns()
    {
        QFETCH(QString, layout);
        QFETCH(QString, dateTime);
        QFETCH(QString, freqCell);
        QFETCH(QString, rst);
        QFETCH(QString, mode);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, freq);
        QFETCH(int, sFreq);
        QFETCH(int, sRst);
        QFETCH(int, sMode);
        QFETCH(int, mFreq);
        QFETCH(int, mRst);
        QFETCH(int, mMode);
        // QsoCells takes call, date and time, frequency, mode, RST in this order, so mode comes
        // before RST here.
        const QsoCells row{QStringLiteral("Q4XYZ"), dateTime, freqCell, mode, rst};
        QCOMPARE(frequencyText(freqCell), freq);
        QCOMPARE(singleQsoLine(row, layout), lineAt(date, time, freq, sFreq, rst, sRst, mode, sMode));
        QCOMPARE(multiQsoLine(row, layout), lineAt(date, time, freq, mFreq, rst, mRst, mode, mMode));

        // The same lines stand in the composed labels.
        Inputs in = singleExample();
        in.layoutFlag = layout;
        QCOMPARE(composeSingle(in, row).text.section(u'\n', 3, 3), singleQsoLine(row, layout));
        QCOMPARE(composeMulti(in, {row}, 1).text.section(u'\n', 4, 4), multiQsoLine(row, layout));
    }

    void frequencyFormat_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        // The cell is rounded to three decimals.
        QTest::newRow("list cell") << "14.07400" << "14.074";
        QTest::newRow("rounds up") << "14.07451" << "14.075";
        QTest::newRow("rounds down") << "14.07449" << "14.074";
        // 99999.9999 rounds to 100000.000, so the carry lengthens the integer part.
        QTest::newRow("carries into the integer part") << "99999.9999" << "100000.000";
        QTest::newRow("whole MHz") << "144" << "144.000";
        // A zero integer part is left out: 0.1375 becomes ".138".
        QTest::newRow("below 1 MHz") << "0.13750" << ".138";
        QTest::newRow("zero") << "0.00000" << ".000";
        QTest::newRow("rounds to zero") << "0.0004" << ".000";
        // Rounding to zero leaves no minus sign.
        QTest::newRow("tiny negative") << "-0.0004" << ".000";
        QTest::newRow("empty") << "" << ".000";
        QTest::newRow("not a number") << "abc" << ".000";
        // Text that does not start with a number gives ".000", as empty text and overflow do.
        QTest::newRow("letter first") << "x14.074" << ".000";
        QTest::newRow("point first") << ".5" << ".500";
        QTest::newRow("trailing point") << "5." << "5.000";
        QTest::newRow("trailing text") << "7.185 MHz" << "7.185";
        QTest::newRow("leading blanks") << "  7.1" << "7.100";
        // A leading number with an exponent is read whole. Trailing text after a number is
        // ignored.
        QTest::newRow("exponent") << "1.2e3" << "1200.000";
        QTest::newRow("overflow") << QString(400, u'9') << ".000";
        QTest::newRow("very long fraction") << "3." + QString(500, u'5') << "3.556";
    }
    void frequencyFormat()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QCOMPARE(frequencyText(cell), text);
    }

    void qslLineParts_data()
    {
        QTest::addColumn<QString>("county");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("line");
        // Without county and grid square, the line is the QSL word, "!" and four blanks.
        QTest::newRow("neither") << "" << "" << "PSE QSL!    ";
        // A county alone is followed by a blank. With a grid square after it, the county is
        // followed by ", ".
        QTest::newRow("county only") << "Middlesex" << "" << "PSE QSL!    Middlesex County ";
        QTest::newRow("grid only") << "" << "FN42" << "PSE QSL!    Grid Square: FN42";
        QTest::newRow("both") << "Middlesex" << "FN42" << "PSE QSL!    Middlesex County, Grid Square: FN42";
    }
    void qslLineParts()
    {
        QFETCH(QString, county);
        QFETCH(QString, grid);
        QFETCH(QString, line);
        Inputs in = singleExample();
        in.station.county = county;
        in.station.gridSquare = grid;
        const Label s = composeSingle(in, singleRow());
        QCOMPARE(s.text.section(u'\n', 5, 5), line);
        // The address runs start on the QSL line's own line end, two before the name.
        const Run italic = runsOf(s.runs, Copy::Preview, Attribute::Italic).value(0);
        // The address runs start on the QSL line's line end, which lies at 135 plus the line's
        // length.
        QCOMPARE(italic.start, 135 + line.size());
        QCOMPARE(s.text.mid(italic.start, 12), QStringLiteral("\n\nSam Sample"));
        // The runs stop two characters before the end, leaving out the last address line's line
        // end and the final empty line.
        QCOMPARE(italic.start + italic.length, int(s.text.size()) - 2);

        const Label m = composeMulti(in, multiRows(), 2);
        QCOMPARE(m.text.section(u'\n', 1, 1), line);
        QCOMPARE(m.text.section(u'\n', 2, 2), QString());
        const Run date = runsOf(m.runs, Copy::Print, Attribute::Underline).value(0);
        // In the multi label the header runs start on the empty line's line end, one past the QSL
        // line's own line end.
        QCOMPARE(date.start, m.quantities.qslLineStart + int(line.size()) + 1);
        QCOMPARE(m.text.mid(date.start, date.length), QStringLiteral("\nDate"));
    }

    void secondAddressLine()
    {
        Inputs in = singleExample();
        in.station.addr2 = QStringLiteral("Apt 4");
        const Label l = composeSingle(in, singleRow());
        // addr2 adds "Apt 4" with its line end (6 characters) between street and city. Positions
        // before the name do not change.
        QCOMPARE(l.text.mid(184), QStringLiteral("Sam Sample\n12 Elm Street\nApt 4\nAnytown, MA\nUSA\n\n"));
        // 42 + 6 = 48 is also the length of the italic run, which still starts at 182.
        QCOMPARE(l.quantities.addressBlockLength, 42 + 6);
        const Run italic = runsOf(l.runs, Copy::Preview, Attribute::Italic).value(0);
        QCOMPARE(italic.start, 182);
        QCOMPARE(italic.length, 48);
        QCOMPARE(l.text.mid(italic.start + italic.length - 3, 5), QStringLiteral("USA\n\n"));

        // With an empty country the run ends on the City line's line end.
        in.station.country.clear();
        const Label noCountry = composeSingle(in, singleRow());
        const Run r = runsOf(noCountry.runs, Copy::Preview, Attribute::Italic).value(0);
        QCOMPARE(noCountry.text.mid(r.start + r.length - 3, 4), QStringLiteral("MA\n\n"));
        QCOMPARE(r.start + r.length, int(noCountry.text.size()) - 2);
    }

    void textKeepsLetterCaseAndBlanks()
    {
        // The via text is a single blank: it counts as not empty, and upper-casing leaves it as it
        // is.
        Inputs in = singleExample(QStringLiteral(" "));
        in.ownCall = QStringLiteral("q1abc");
        in.station.name = QString();
        QsoCells row = singleRow();
        row.call = QStringLiteral("q4xyz");
        row.mode = QStringLiteral("ssb");
        const Label l = composeSingle(in, row);
        // A QSL-via text of one blank is not empty.
        QCOMPARE(l.text.section(u'\n', 0, 0), QStringLiteral("q1abc Confirms 2 Way QSO With q4xyz Via  "));
        QVERIFY(l.text.section(u'\n', 3, 3).endsWith(QLatin1String("ssb")));
        // An empty name leaves its line empty.
        QVERIFY(l.text.contains(QLatin1String("FN42\n\n\n12 Elm Street\n")));
        QVERIFY(l.text.endsWith(QLatin1String("USA\n\n")));
    }

    // Whatever the cells hold, every run stays inside the text and on its piece,
    // and the text lands in a text area character for character.
    void runsStayOnTheirPieces_data()
    {
        QTest::addColumn<Inputs>("in");
        QTest::addColumn<QList<QsoCells>>("rows");
        Inputs empty;
        // Each data row carries two QSOs, so the test composes the single label and multi labels
        // of one and two rows.
        QTest::newRow("everything empty") << empty << QList<QsoCells>{QsoCells{}, QsoCells{}};

        // Every field is far longer than a label takes.
        Inputs longIn = singleExample(QString(3000, u'v'));
        longIn.ownCall = QString(2000, u'O');
        longIn.station.name = QString(5000, u'n');
        longIn.station.county = QString(4000, u'c');
        QsoCells longRow{QString(5000, u'A'), QString(4000, u'1'), QString(300, u'7'), QString(10000, u'M'),
                         QString(500, u'5')};
        QTest::newRow("very long") << longIn << QList<QsoCells>{longRow, longRow};

        // Accented, Greek, Cyrillic, CJK, fullwidth and combining characters, plus a surrogate
        // pair in the name and call.
        Inputs intl = singleExample(QStringLiteral("straße"));
        intl.ownCall = QStringLiteral("Ω1ΩΩ");
        intl.station.name = QStringLiteral("José Müller 😀");
        intl.station.county = QStringLiteral("Ñuñoa");
        intl.station.country = QStringLiteral("日本");
        QsoCells intlRow{QStringLiteral("ÅÄ😀Ö"), QStringLiteral("２０２１年3月14日 18時"), QStringLiteral("１４.０７"),
                         QStringLiteral("ФМ"), QStringLiteral("5\u03019")};
        QTest::newRow("non-ASCII") << intl << QList<QsoCells>{intlRow, intlRow};

        // Upper-casing lengthens these QSL-via texts.
        QTest::newRow("upper case is longer") << singleExample(QStringLiteral("ßŉﬁ")) << QList<QsoCells>{singleRow(), singleRow()};

        // Line breaks of every kind in the fields. The label must not gain lines from them.
        Inputs breaks = singleExample(QStringLiteral("a\r\nb"));
        breaks.ownCall = QStringLiteral("Q1\nABC");
        breaks.station.name = QStringLiteral("Sam\r\nSample");
        breaks.station.addr2 = QStringLiteral("\r\n");
        breaks.station.gridSquare = QStringLiteral("FN\u202942");
        QsoCells breakRow{QStringLiteral("Q4\r\nXYZ"), QStringLiteral("2021-03-14\r\n18:05:32"), QStringLiteral("14.074\n"),
                          QStringLiteral("SS\u2028B"), QStringLiteral("5\r9")};
        QTest::newRow("line breaks in fields") << breaks << QList<QsoCells>{breakRow, breakRow};
    }
    void runsStayOnTheirPieces()
    {
        QFETCH(Inputs, in);
        QFETCH(QList<QsoCells>, rows);
        // The expected pieces: breaks become blanks, and the via text is also upper-cased, which
        // can lengthen it.
        const QString own = noBreaks(in.ownCall);
        const QString call = noBreaks(rows[0].call);
        const QString via = noBreaks(in.qslVia).toUpper();
        QTextDocument doc;
        // k = 0 composes the single label from the first row. k = 1 to rows.size() compose multi
        // labels of k rows.
        for (int k = 0; k <= rows.size(); ++k) {
            const bool single = k == 0;
            const Label l = single ? composeSingle(in, rows[0]) : composeMulti(in, rows, k);
            const int T = int(l.text.size());
            for (const Run& r : l.runs) {
                QVERIFY2(r.start >= 0 && r.length >= 0 && r.start + r.length <= T, qPrintable(describe(r)));
            }
            // One paragraph per line, one position per character.
            StyledText::setText(&doc, l.text);
            // setText replaces the document's content on each pass. One position per character
            // holds only if no break from a field survived.
            QCOMPARE(StyledText::length(&doc), T);
            QCOMPARE(doc.toPlainText(), l.text);
            // Twelve lines for the single label (thirteen with a second address line), or four
            // head lines plus one per QSO.
            QCOMPARE(l.text.count(u'\n'), single ? (in.station.addr2.isEmpty() ? 12 : 13) : 4 + k);

            QCOMPARE(l.text.left(own.size() + 25), own + kHeadlineLiteral);
            const QList<Run> red = runsOf(l.runs, Copy::Print, Attribute::Colour);
            // The print copy has exactly one red run: the blank and call without a via text, or
            // "Via" and the via call with one.
            QCOMPARE(red.size(), 1);
            if (via.isEmpty()) {
                QCOMPARE(l.text.mid(red[0].start, red[0].length), u' ' + call);
            } else {
                QCOMPARE(l.text.mid(red[0].start, red[0].length), QStringLiteral("Via ") + via);
                // The third bold print run, after the own call and the call, covers the via call
                // with its line end.
                const Run viaBold = runsOf(l.runs, Copy::Print, Attribute::Bold).value(2);
                QCOMPARE(l.text.mid(viaBold.start, viaBold.length), via + u'\n');
            }
            const QList<Run> headers = runsOf(l.runs, Copy::Print, Attribute::Underline);
            QStringList words;
            for (const Run& r : headers)
                words << l.text.mid(r.start, r.length);
            QCOMPARE(words, (QStringList{"\nDate", "UTC", "Freq", "RST", "Mode"}));
            const int qsl = l.quantities.qslLineStart;
            // The QSL word is followed directly by "!".
            QCOMPARE(l.text.mid(qsl, in.qslWord.size() + 1), noBreaks(in.qslWord) + u'!');
            if (single) {
                // The italic run starts on the line end two before the name, whatever the name
                // holds.
                const Run italic = runsOf(l.runs, Copy::Preview, Attribute::Italic).value(0);
                const QString name = noBreaks(in.station.name);
                QCOMPARE(l.text.mid(italic.start, name.size() + 2), QStringLiteral("\n\n") + name);
                QCOMPARE(italic.start + italic.length, T - 2);
            }
        }
    }

    // Both copies carry the same runs, at 8 and 10 against 13 and 15; only the
    // preview of a single QSO is italic, on its address block.
    void printCopyAndPreview_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("via");
        QTest::newRow("single") << true << QString();
        QTest::newRow("single, QSL via") << true << QStringLiteral("q0abc");
        QTest::newRow("multi") << false << QString();
        QTest::newRow("multi, QSL via") << false << QStringLiteral("q0abc");
    }
    void printCopyAndPreview()
    {
        QFETCH(bool, single);
        QFETCH(QString, via);
        const Label l = single ? composeSingle(singleExample(via), singleRow())
                               : composeMulti(multiExample(via), multiRows(), 2);
        QTextEdit printCopy;
        QTextEdit preview;
        // Whatever they held before is replaced.
        printCopy.setPlainText(QStringLiteral("old"));
        // Giving the old text an italic format makes the check below fail if lay kept any old
        // formatting in the print copy.
        StyledText::setItalic(printCopy.document(), 0, 3);
        LabelText::lay(l, &printCopy, &preview);
        QCOMPARE(printCopy.toPlainText(), l.text);
        QCOMPARE(preview.toPlainText(), l.text);

        const Run italicRun = runsOf(l.runs, Copy::Preview, Attribute::Italic).value(0);
        int italics = 0;
        for (int p = 0; p < int(l.text.size()); ++p) {
            const CharStyle ps = *StyledText::styleAt(printCopy.document(), p);
            CharStyle vs = *StyledText::styleAt(preview.document(), p);
            QCOMPARE(ps.font, kFont);
            QVERIFY2(ps.size == 8 || ps.size == 10, qPrintable(QString::number(p)));
            QVERIFY(!ps.italic);
            const bool inAddress = single && p >= italicRun.start && p < italicRun.start + italicRun.length;
            QCOMPARE(vs.italic, inAddress);
            italics += vs.italic;
            vs.italic = false;
            // Preview sizes 13 and 15 map to the print sizes 8 and 10. Any other size becomes -1,
            // so the remaining style must equal the print copy's exactly.
            vs.size = vs.size == 13 ? 8 : vs.size == 15 ? 10 : -1;
            QCOMPARE(vs, ps);
        }
        // 42 is the length of the single example's address run.
        QCOMPARE(italics, single ? 42 : 0);

        // Spots of the resulting appearance.
        auto at = [&](int p) { return *StyledText::styleAt(printCopy.document(), p); };
        const QColor red(255, 0, 0);
        // M is the own call's length ("Q1ABC" or "N0CALL"). M + 25 is the call's first letter
        // after the 25-character literal, and M + 24 the blank before it.
        const int M = single ? 5 : 6;
        QVERIFY(at(0).bold && at(0).size == 10);
        QVERIFY(!at(M).bold && at(M).size == 8);              // the headline literal
        QVERIFY(at(M + 24).bold && at(M + 25).bold);           // the blank before the call, the call
        QCOMPARE(at(M + 25).colour == red, via.isEmpty());
        if (!via.isEmpty()) {
            // The call is as long as the own call in both examples. M + 25 + C is the blank after
            // the call, M + 26 + C the "V" of "Via", and M + 30 + C the via call's first letter.
            const int C = M;
            QVERIFY(!at(M + 25 + C).bold && !at(M + 25 + C).colour.isValid()); // blank before Via
            QVERIFY(at(M + 26 + C).colour == red && !at(M + 26 + C).bold && at(M + 26 + C).size == 8);
            QVERIFY(at(M + 30 + C).colour == red && at(M + 30 + C).bold && at(M + 30 + C).size == 10);
        }
        const int h = runsOf(l.runs, Copy::Print, Attribute::Underline).value(0).start;
        QCOMPARE(l.text.mid(h, 5), QStringLiteral("\nDate"));
        // h + 1 is the "D" of "Date", and h + 5 the blank after it.
        QVERIFY(at(h + 1).bold && at(h + 1).underline);
        QVERIFY(!at(h + 5).bold && !at(h + 5).underline);      // blanks between the words stay plain
        // The header's 47 characters and its line end follow h, so h + 49 is the first character
        // of the first QSO line.
        QVERIFY(!at(h + 49).bold && at(h + 49).size == 8);     // the QSO line
        const int q = l.quantities.qslLineStart;
        // q + 7 is the "!". The blank after it is emphasised only in the single label, whose QSL
        // emphasis is nine characters long against eight.
        QVERIFY(at(q + 7).bold && at(q + 7).size == 10);       // "!"
        QCOMPARE(at(q + 8).bold, single);                     // the blank after it
    }

    // The columns line up only in a fixed-pitch font: in the preview at its
    // size, each field of the QSO line starts where its heading does.
    void previewColumnsStandUnderTheHeader_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("single") << true;
        QTest::newRow("multi") << false;
    }
    void previewColumnsStandUnderTheHeader()
    {
        QFETCH(bool, single);
        Inputs in = single ? singleExample() : multiExample();
        in.baseFont = baseFontName();
        const Label l = single ? composeSingle(in, singleRow()) : composeMulti(in, multiRows(), 2);
        QTextEdit printCopy;
        QTextEdit preview;
        // A fixed width keeps each line unwrapped at the preview's sizes. The document width is
        // then set to the viewport so the layout follows that width.
        preview.resize(458, 232);
        LabelText::lay(l, &printCopy, &preview);
        QTextDocument* doc = preview.document();
        doc->setTextWidth(preview.viewport()->width());
        const QTextBlock header = doc->findBlock(int(l.text.indexOf(QLatin1String("Date"))));
        QCOMPARE(header.text(), kColumnHeader);
        int checked = 0;
        // Walks the QSO lines under the header until a block of at most one character: the single
        // label's " " line, or the empty block after the last multi line.
        for (QTextBlock b = header.next(); b.isValid() && b.text().size() > 1; b = b.next(), ++checked) {
            // Asking for the bounding rectangles lays out both blocks, so their QTextLayout lines
            // exist before they are read.
            doc->documentLayout()->blockBoundingRect(b);
            doc->documentLayout()->blockBoundingRect(header);
            QCOMPARE(b.layout()->lineCount(), 1);
            QCOMPARE(header.layout()->lineCount(), 1);
            // 14, 25, 36 and 43 are the columns of UTC, Freq, RST and Mode. Each must fall within
            // half a pixel on both lines.
            for (int col : {14, 25, 36, 43}) {
                const qreal hx = header.layout()->lineAt(0).cursorToX(col);
                const qreal qx = b.layout()->lineAt(0).cursorToX(col);
                QVERIFY2(qAbs(hx - qx) < 0.5, qPrintable(QStringLiteral("column %1: %2 against %3").arg(col).arg(hx).arg(qx)));
            }
        }
        QCOMPARE(checked, single ? 1 : 2);
    }

    void fontAvailable()
    {
        const QStringList families = QFontDatabase::families();
        QVERIFY(!families.isEmpty());
        QVERIFY(modGlobals::FontAvailable(families.last()));
        // Names match without regard to letter case, and an empty name is never available.
        QVERIFY(modGlobals::FontAvailable(families.first().toUpper()));
        QVERIFY(!modGlobals::FontAvailable(QStringLiteral("No Such Font Family 7")));
        QVERIFY(!modGlobals::FontAvailable(QString()));
        // For a named family, the answer must match whether the font database lists it.
        QCOMPARE(modGlobals::FontAvailable(QStringLiteral("Monaco")), families.contains(QStringLiteral("Monaco"), Qt::CaseInsensitive));
    }

    void baseFontIsFixedPitch()
    {
        const QString name = baseFontName();
        // Monaco is preferred whenever it is installed. Otherwise the chosen name must still be
        // installed and fixed pitch.
        if (modGlobals::FontAvailable(QStringLiteral("Monaco")))
            QCOMPARE(name, QStringLiteral("Monaco"));
        QVERIFY(modGlobals::FontAvailable(name));
        QVERIFY2(QFontInfo(QFont(name)).fixedPitch(), qPrintable(name));
        // "System" is proportional here and would misalign every label.
        QVERIFY(!QFontInfo(QFont(QStringLiteral("System"))).fixedPitch());
    }
};

BREVITO_TEST_MAIN(TestLabelText)
#include "test_labeltext.moc"
