// The label sheet: slot origins, Centered Print, popup texts as numbers, and
// the order in which a multi-label run fills slots and pages.
#include "Fixtures.h"
#include "TestMain.h"

#include "LabelSheet.h"

using LabelSheet::LabelOrigin;
using LabelSheet::LabelPlacement;

// Registers LabelOrigin as a metatype so the data tables can hold it in columns and QFETCH can
// read it back.
Q_DECLARE_METATYPE(LabelSheet::LabelOrigin)

namespace {

// The expected slot of one label. Row and column are qint64 because QCOMPARE needs the same type
// on both sides as the LabelPlacement fields.
struct Slot {
    int page;
    qint64 row;
    qint64 column;
};

// Renders each placement as "p<page> r<row> c<column> (x,y)", adds " new" when it begins a page,
// and joins them with "; ". An empty run therefore gives an empty string. startSlots compares
// against this text, and the QVERIFY2 calls use it as their failure message.
QString describe(const QList<LabelPlacement>& run)
{
    QStringList out;
    for (const LabelPlacement& p : run)
        out << QStringLiteral("p%1 r%2 c%3 (%4,%5)%6")
                   .arg(p.page).arg(p.row).arg(p.column).arg(p.x).arg(p.y)
                   .arg(p.newPage ? QStringLiteral(" new") : QString());
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestLabelSheet : public QObject {
    Q_OBJECT
private slots:
    // Rows 1 to 5 map to y 20, 165, 310, 450 and 597, and columns 1 and 2 map to x 5 and 300.
    // Centred always gives (148,20). A row or column number without a slot (0, 6, 3, or text that
    // reads as 0) leaves that coordinate at its previous value.
    void origin_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<LabelOrigin>("previous");
        QTest::addColumn<LabelOrigin>("expected");

        // With a zero previous origin, the rows that do have a slot show that nothing of the
        // previous origin leaks into them.
        const LabelOrigin zero{0, 0};
        QTest::newRow("r1 c1") << "1" << "1" << false << zero << LabelOrigin{5, 20};
        QTest::newRow("r2 c2") << "2" << "2" << false << zero << LabelOrigin{300, 165};
        QTest::newRow("r3 c2") << "3" << "2" << false << zero << LabelOrigin{300, 310};
        QTest::newRow("r4 c1") << "4" << "1" << false << zero << LabelOrigin{5, 450};
        QTest::newRow("r5 c1") << "5" << "1" << false << zero << LabelOrigin{5, 597};
        QTest::newRow("r5 c2") << "5" << "2" << false << zero << LabelOrigin{300, 597};
        QTest::newRow("centred ignores the popups")
            << "3" << "2" << true << LabelOrigin{300, 310} << LabelOrigin{148, 20};
        QTest::newRow("centred with popups without entries")
            << "0" << "9" << true << zero << LabelOrigin{148, 20};
        QTest::newRow("row without entry keeps y")
            << "6" << "1" << false << LabelOrigin{300, 310} << LabelOrigin{5, 310};
        QTest::newRow("row 0 keeps y")
            << "0" << "2" << false << LabelOrigin{5, 597} << LabelOrigin{300, 597};
        QTest::newRow("column without entry keeps x")
            << "4" << "3" << false << LabelOrigin{148, 20} << LabelOrigin{148, 450};
        QTest::newRow("neither has an entry")
            << "" << "x" << false << LabelOrigin{148, 20} << LabelOrigin{148, 20};
        // " 2" reads as row 2, giving y 165, and "1 " reads as column 1, giving x 5, because
        // WholeNumber skips leading blanks and stops at the first non-digit.
        QTest::newRow("texts with blanks and trailing characters")
            << " 2" << "1 " << false << zero << LabelOrigin{5, 165};
    }

    // Checks OriginFor against the table. For the non-centred rows it also checks SetSlotOrigin,
    // which takes numbers already parsed by WholeNumber and changes x and y in place. Both forms
    // must agree.
    void origin()
    {
        QFETCH(QString, row);
        QFETCH(QString, column);
        QFETCH(bool, centred);
        QFETCH(LabelOrigin, previous);
        QFETCH(LabelOrigin, expected);
        const LabelOrigin got = LabelSheet::OriginFor(row, column, centred, previous);
        QCOMPARE(got.x, expected.x);
        QCOMPARE(got.y, expected.y);

        // The in-place form the print routines use on intXPrint and intYPrint.
        if (!centred) {
            // Starting from the previous origin lets the "keeps x" and "keeps y" rows show what
            // the in-place form leaves untouched.
            qint64 x = previous.x, y = previous.y;
            LabelSheet::SetSlotOrigin(LabelSheet::WholeNumber(row), LabelSheet::WholeNumber(column), x, y);
            QCOMPARE(x, expected.x);
            QCOMPARE(y, expected.y);
        }
    }

    // WholeNumber skips leading blanks, takes an optional sign and digits, and stops at the first
    // other character. Text with no digits gives 0, and a value beyond qint64 stays at its
    // maximum.
    void wholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("digit") << "5" << qint64(5);
        QTest::newRow("leading blanks") << "  3" << qint64(3);
        QTest::newRow("stops at other character") << "2.9" << qint64(2);
        QTest::newRow("sign") << "-1" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("no digits") << "Row" << qint64(0);
        QTest::newRow("too long saturates") << "123456789012345678901234" << std::numeric_limits<qint64>::max();
    }

    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(LabelSheet::WholeNumber(text), expected);
    }

    // Ten labels from row 1, column 1: one page, column 1 then 2, row by row.
    void tenLabelsFillOnePage()
    {
        // A page holds five rows of two columns. Labels fill column 1 then column 2 of each row
        // before moving down a row.
        const QList<Slot> expected = {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {1, 3, 1},
                                      {1, 3, 2}, {1, 4, 1}, {1, 4, 2}, {1, 5, 1}, {1, 5, 2}};
        // Runs alongside expected: two labels per row share one y.
        const QList<qint64> ys = {20, 20, 165, 165, 310, 310, 450, 450, 597, 597};
        const auto run = LabelSheet::LabelRun(1, 1, 10);
        QCOMPARE(run.size(), 10);
        for (int i = 0; i < run.size(); ++i) {
            QCOMPARE(run[i].page, expected[i].page);
            QCOMPARE(run[i].row, expected[i].row);
            QCOMPARE(run[i].column, expected[i].column);
            // x depends only on the column: 5 for column 1, 300 for column 2.
            QCOMPARE(run[i].x, expected[i].column == 1 ? qint64(5) : qint64(300));
            QCOMPARE(run[i].y, ys[i]);
            QVERIFY2(!run[i].newPage, qPrintable(describe(run)));
        }
    }

    void eleventhLabelStartsSecondPage()
    {
        // The eleventh label (index 10) no longer fits the ten slots of page 1. It wraps to page
        // 2, row 1, column 1, at origin (5,20).
        const auto run = LabelSheet::LabelRun(1, 1, 11);
        QCOMPARE(run.size(), 11);
        QCOMPARE(run[9].page, 1);
        const LabelPlacement& last = run[10];
        QCOMPARE(last.page, 2);
        QCOMPARE(last.row, qint64(1));
        QCOMPARE(last.column, qint64(1));
        QCOMPARE(last.x, qint64(5));
        QCOMPARE(last.y, qint64(20));
        QVERIFY(last.newPage);
        // The first label of a run is not flagged as a new page, so only the wrap counts. Each
        // bool adds 0 or 1.
        int newPages = 0;
        for (const auto& p : run)
            newPages += p.newPage;
        QCOMPARE(newPages, 1);
    }

    void startSlots_data()
    {
        QTest::addColumn<qint64>("startRow");
        QTest::addColumn<qint64>("startColumn");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // Row 5, column 2 is the last slot. Only the label that wraps to page 2 carries " new";
        // the next one continues on page 2 unflagged.
        QTest::newRow("r5 c2, three labels") << qint64(5) << qint64(2) << 3
            << "p1 r5 c2 (300,597); p2 r1 c1 (5,20) new; p2 r1 c2 (300,20)";
        QTest::newRow("r2 c2, two labels") << qint64(2) << qint64(2) << 2
            << "p1 r2 c2 (300,165); p1 r3 c1 (5,310)";
        QTest::newRow("one label stays at the start slot") << qint64(4) << qint64(2) << 1
            << "p1 r4 c2 (300,450)";
        // Starting at row 5, column 1 leaves one free slot on page 1, so only the third label
        // turns the page.
        QTest::newRow("r5 c1 fills the page before turning it") << qint64(5) << qint64(1) << 3
            << "p1 r5 c1 (5,597); p1 r5 c2 (300,597); p2 r1 c1 (5,20) new";
        QTest::newRow("no labels") << qint64(1) << qint64(1) << 0 << "";
    }

    void startSlots()
    {
        QFETCH(qint64, startRow);
        QFETCH(qint64, startColumn);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(describe(LabelSheet::LabelRun(startRow, startColumn, count)), expected);
    }

    // Any start slot enters the one sequence at its own place, over many pages.
    void laterStartJoinsTheSameSequence()
    {
        // Forty labels from slot 1 fill exactly four pages. Slot row 3, column 2 is the sixth slot
        // (index 5), so 35 labels from there end at the same place, and each fromMiddle[i] must
        // equal full[i + 5].
        const auto full = LabelSheet::LabelRun(1, 1, 40);
        const auto fromMiddle = LabelSheet::LabelRun(3, 2, 35);
        for (int i = 0; i < fromMiddle.size(); ++i) {
            const auto& a = full[i + 5];
            const auto& b = fromMiddle[i];
            QCOMPARE(b.page, a.page);
            QCOMPARE(b.row, a.row);
            QCOMPARE(b.column, a.column);
            QCOMPARE(b.x, a.x);
            QCOMPARE(b.y, a.y);
            QCOMPARE(b.newPage, a.newPage);
        }
        QCOMPARE(full.last().page, 4);
        QCOMPARE(fromMiddle.last().page, 4);
    }

    void cursorReportsEachNewPageOnce()
    {
        // The cursor starts on page 1, slot 1. advance() returns true when the move lands on a new
        // page.
        LabelSlotCursor c(1, 1);
        QCOMPARE(c.page(), 1);
        QList<int> turns;
        // After the 10th, 20th and 30th advance, the cursor stands in slot 1 of the next page.
        for (int i = 1; i <= 30; ++i)
            if (c.advance())
                turns << i;
        // The 11th and 21st label begin a page; the 31st is in slot 1 of page 4.
        QCOMPARE(turns, (QList<int>{10, 20, 30}));
        QCOMPARE(c.page(), 4);
        QCOMPARE(c.row(), qint64(1));
        QCOMPARE(c.column(), qint64(1));
    }

    // A start row below the sheet must not stack every further label on one spot.
    void startBelowTheSheetTurnsThePage()
    {
        // Row 7 has no slot, so the first label keeps y 20 from the given origin and takes x 300
        // from column 2. The second label goes to page 2, slot 1, instead of row 8.
        QCOMPARE(describe(LabelSheet::LabelRun(7, 2, 2, LabelOrigin{5, 20})),
                 QStringLiteral("p1 r7 c2 (300,20); p2 r1 c1 (5,20) new"));
    }

    // The origin of a slot without an entry carries over from the one before.
    void runCarriesCoordinatesWithoutEntry()
    {
        // Column 3 has no slot, so the first label keeps x 148 from the given origin and takes y
        // 20 from row 1. The run then moves on to row 2, column 1, with ordinary slot origins.
        QCOMPARE(describe(LabelSheet::LabelRun(1, 3, 3, LabelOrigin{148, 310})),
                 QStringLiteral("p1 r1 c3 (148,20); p1 r2 c1 (5,165); p1 r2 c2 (300,165)"));
    }
};

BREVITO_TEST_MAIN(TestLabelSheet)
#include "test_labelsheet.moc"
