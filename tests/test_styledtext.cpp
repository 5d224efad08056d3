// Runs of font, size, bold, italic, underline and colour on a styled text area.
#include "Fixtures.h"
#include "TestMain.h"

#include "StyledText.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

using StyledText::CharStyle;

// One letter per character for a quick picture of one attribute: 'x' where it is on.
QString picture(const QTextDocument* doc, bool (*on)(const CharStyle&))
{
    // picture() walks every position from 0 to length()-1 and dereferences styleAt() without a
    // check, so styleAt() must give a style for each position inside the text. For "ab\nc" that
    // makes four letters, one for the line end.
    QString s;
    for (int p = 0; p < StyledText::length(doc); ++p)
        s += on(*StyledText::styleAt(doc, p)) ? u'x' : u'.';
    return s;
}

bool isBold(const CharStyle& s) { return s.bold; }
bool isItalic(const CharStyle& s) { return s.italic; }
bool isUnderline(const CharStyle& s) { return s.underline; }
bool isRed(const CharStyle& s) { return s.colour == QColor(255, 0, 0); }
bool hasFont(const CharStyle& s) { return !s.font.isEmpty(); }
bool hasSize(const CharStyle& s) { return s.size > 0; }

} // namespace

class TestStyledText : public QObject {
    Q_OBJECT
private slots:
    void eachAttributeCoversItsRangeOnly_data()
    {
        // The row's number picks the case in the switch below: 0 is font, 1 size, 2 bold, 3
        // italic, 4 underline and 5 colour.
        QTest::addColumn<int>("attribute");
        QTest::newRow("font") << 0;
        QTest::newRow("size") << 1;
        QTest::newRow("bold") << 2;
        QTest::newRow("italic") << 3;
        QTest::newRow("underline") << 4;
        QTest::newRow("colour") << 5;
    }
    void eachAttributeCoversItsRangeOnly()
    {
        QFETCH(int, attribute);
        QTextDocument doc;
        // Line ends count as one character each, and a run may cover them.
        StyledText::setText(&doc, QStringLiteral("ab\ncd\n\nef\n"));
        // a, b, line end, c, d, line end, line end, e, f, line end: ten positions.
        QCOMPARE(StyledText::length(&doc), 10);
        bool (*on)(const CharStyle&) = nullptr;
        switch (attribute) {
        // Start 1 and length 5 cover positions 1 to 5, that is 'b', the first line end, 'c', 'd'
        // and the second line end, which gives ".xxxxx...." below.
        case 0: StyledText::setFont(&doc, 1, 5, QStringLiteral("DejaVu Sans Mono")); on = hasFont; break;
        case 1: StyledText::setSize(&doc, 1, 5, 13.0f); on = hasSize; break;
        case 2: StyledText::setBold(&doc, 1, 5); on = isBold; break;
        case 3: StyledText::setItalic(&doc, 1, 5); on = isItalic; break;
        case 4: StyledText::setUnderline(&doc, 1, 5); on = isUnderline; break;
        case 5: StyledText::setColour(&doc, 1, 5, QColor(255, 0, 0)); on = isRed; break;
        }
        QCOMPARE(picture(&doc, on), QStringLiteral(".xxxxx...."));
        // Only that attribute: the others stay unset.
        const CharStyle s = *StyledText::styleAt(&doc, 3);
        QCOMPARE(int(!s.font.isEmpty()) + int(s.size > 0) + int(s.bold) + int(s.italic)
                     + int(s.underline) + int(s.colour.isValid()),
                 1);
    }

    void valuesAreStored()
    {
        QTextDocument doc;
        StyledText::setText(&doc, QStringLiteral("Q1ABC\n"));
        StyledText::setFont(&doc, 0, 6, QStringLiteral("DejaVu Sans Mono"));
        StyledText::setSize(&doc, 0, 6, 8.0f);
        StyledText::setColour(&doc, 0, 6, QColor(255, 0, 0));
        const CharStyle s = *StyledText::styleAt(&doc, 2);
        QCOMPARE(s.font, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(s.size, 8.0);
        QCOMPARE(s.colour, QColor(255, 0, 0));
        // The colour is kept fully opaque.
        QCOMPARE(s.colour.alpha(), 255);
        // The line end carries the run too.
        QCOMPARE(*StyledText::styleAt(&doc, 5), s);
    }

    void laterRunOfTheSameAttributeWins()
    {
        QTextDocument doc;
        StyledText::setText(&doc, QStringLiteral("0123456789"));
        StyledText::setSize(&doc, 0, 10, 8.0f);
        StyledText::setSize(&doc, 2, 3, 10.0f);
        // 8 covers 0 to 9, then 10 covers 2 to 4, then 13 covers 4 to 7 and takes position 4 from
        // the 10, which gives the list below.
        StyledText::setSize(&doc, 4, 4, 13.0f);
        QList<qreal> sizes;
        for (int p = 0; p < 10; ++p)
            sizes << StyledText::styleAt(&doc, p)->size;
        QCOMPARE(sizes, (QList<qreal>{8, 8, 10, 10, 13, 13, 13, 13, 8, 8}));
    }

    void aRunNeverTurnsAnotherAttributeOff()
    {
        QTextDocument doc;
        StyledText::setText(&doc, QStringLiteral("0123456789"));
        StyledText::setBold(&doc, 0, 5);
        StyledText::setUnderline(&doc, 3, 5);
        StyledText::setColour(&doc, 2, 2, QColor(255, 0, 0));
        // Runs over the whole text, as the base font and size are laid, keep them.
        StyledText::setFont(&doc, 0, 10, QStringLiteral("DejaVu Sans Mono"));
        StyledText::setSize(&doc, 0, 10, 8.0f);
        // Bold on 4 and 5 joins bold on 0 to 4, so bold runs from 0 to 5. Underline stays on 3 to
        // 7 and red on 2 to 3. The whole-text runs of font and size laid before it did not clear
        // either of them.
        StyledText::setBold(&doc, 4, 2);
        QCOMPARE(picture(&doc, isBold), QStringLiteral("xxxxxx...."));
        QCOMPARE(picture(&doc, isUnderline), QStringLiteral("...xxxxx.."));
        QCOMPARE(picture(&doc, isRed), QStringLiteral("..xx......"));
        QCOMPARE(picture(&doc, hasSize), QStringLiteral("xxxxxxxxxx"));
    }

    // The text edit's own setPlainText hands the format at its cursor on to
    // the new text; setting the whole text must not.
    void settingTheWholeTextDiscardsEarlierRuns()
    {
        // A QTextEdit is used because the carrying over of the format at the cursor is the edit's
        // own behaviour, which a bare QTextDocument would not show.
        QTextEdit edit;
        QTextDocument* doc = edit.document();
        StyledText::setText(doc, QStringLiteral("PSE QSL!\nSam"));
        StyledText::setBold(doc, 0, 12);
        StyledText::setItalic(doc, 0, 12);
        StyledText::setSize(doc, 0, 12, 15.0f);
        StyledText::setColour(doc, 0, 12, QColor(255, 0, 0));
        // The cursor is put at position 3, inside text that is bold, italic, large and red, so a
        // leaking format would show up on the new text.
        QTextCursor inside(doc);
        inside.setPosition(3);
        edit.setTextCursor(inside);

        StyledText::setText(doc, QStringLiteral("TNX QSL!\nSam\n"));
        QCOMPARE(doc->toPlainText(), QStringLiteral("TNX QSL!\nSam\n"));
        const QList<StyledText::Span> spans = StyledText::spans(doc);
        // One span that starts at 0 and covers all 13 characters with the default style means no
        // earlier run was kept.
        QCOMPARE(spans.size(), 1);
        QCOMPARE(spans[0].start, 0);
        QCOMPARE(spans[0].length, 13);
        QCOMPARE(spans[0].style, CharStyle());
        // What is typed next is plain as well.
        edit.moveCursor(QTextCursor::End);
        // The 'x' typed at the end lands at position 13.
        edit.insertPlainText(QStringLiteral("x"));
        QCOMPARE(*StyledText::styleAt(doc, 13), CharStyle());
    }

    void rangesAreCutToTheText_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("bold");
        QTest::newRow("inside") << 1 << 2 << QStringLiteral(".xx.");
        QTest::newRow("past the end") << 2 << 100 << QStringLiteral("..xx");
        QTest::newRow("before the start") << -2 << 3 << QStringLiteral("x...");
        QTest::newRow("empty") << 1 << 0 << QStringLiteral("....");
        QTest::newRow("negative length") << 2 << -1 << QStringLiteral("....");
        // Start 4 is the text's length, so nothing is left to mark.
        QTest::newRow("beyond the end") << 4 << 3 << QStringLiteral("....");
        // Start plus length would overflow int here, yet the run must still reach the end:
        // positions 1 to 3.
        QTest::newRow("huge") << 1 << std::numeric_limits<int>::max() << QStringLiteral(".xxx");
    }
    void rangesAreCutToTheText()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, bold);
        QTextDocument doc;
        StyledText::setText(&doc, QStringLiteral("ab\nc"));
        StyledText::setBold(&doc, start, length);
        QCOMPARE(picture(&doc, isBold), bold);
        // Setting a style never adds or removes characters.
        QCOMPARE(StyledText::length(&doc), 4);
    }

    void readingOutsideTheTextGivesNothing()
    {
        QTextDocument doc;
        StyledText::setText(&doc, QString());
        QCOMPARE(StyledText::length(&doc), 0);
        // With empty text, even position 0 is outside.
        QVERIFY(!StyledText::styleAt(&doc, 0));
        QVERIFY(StyledText::spans(&doc).isEmpty());
        StyledText::setText(&doc, QStringLiteral("a\n"));
        // In "a\n" position 1 is the line end and has a style; 2 and -1 are outside.
        QVERIFY(StyledText::styleAt(&doc, 1));
        QVERIFY(!StyledText::styleAt(&doc, 2));
        QVERIFY(!StyledText::styleAt(&doc, -1));
    }
};

BREVITO_TEST_MAIN(TestStyledText)
#include "test_styledtext.moc"
