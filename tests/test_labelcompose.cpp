// Composing labels from the main window: what the composers read of the list
// and the controls, what they write, and the two limits of the multi-QSO label.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "LabelText.h"
#include "ListBox.h"
#include "ScriptedDialogs.h"
#include "StyledText.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>

using testsupport::QsoRow;
// Registering QsoRow as a metatype lets QList<QsoRow> serve as a QTest data column, as
// multiQsoLimits_data needs.
Q_DECLARE_METATYPE(QsoRow)

using testsupport::list;
using testsupport::scripted;

namespace {


// Returns the hidden window's copy of the label, the one drawn with print sizes.
QString printCopy()
{
    return winHidden()->textAreaLabel()->toPlainText();
}

// Returns the visible copy in the main window, the one drawn with the larger screen sizes.
QString preview()
{
    return winMain()->textAreaVisible()->toPlainText();
}

// Takes the first five cells of a list row as the composer's input, so the expected labels come
// from what the list shows and follow any sort.
LabelText::QsoCells cellsOf(int row)
{
    return {list()->Cell(row, 0), list()->Cell(row, 1), list()->Cell(row, 2), list()->Cell(row, 3),
            list()->Cell(row, 4)};
}

// Builds the same inputs the composers read: the layout flag, the own call Q1ABC that every
// headline starts with, and the QSL word and via taken from the controls as they are now. It must
// be called after the controls are set.
LabelText::Inputs inputs()
{
    LabelText::Inputs in;
    in.layoutFlag = QStringLiteral("SQL");
    in.ownCall = QStringLiteral("Q1ABC");
    in.qslWord = winMain()->stattxtQSL()->text();
    in.qslVia = winMain()->textQSLVia()->text();
    in.station = LabelText::Station::fromGlobals();
    in.baseFont = LabelText::baseFontName();
    return in;
}

// Sets the state of every row, so rows left out are deselected. The order of `rows` does not
// matter: {3, 0, 2} selects the same rows as {0, 2, 3}.
void selectOnly(const QList<int>& rows)
{
    for (int r = 0; r < list()->ListCount(); ++r)
        list()->SetSelected(r, rows.contains(r));
}

} // namespace

class TestLabelCompose : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the logs opened so far, so each open writes a fresh file (log1.sql, log2.sql, ...)
    // and never overwrites a log still open.
    int m_logs = 0;

    void open(const QList<QsoRow>& rows)
    {
        const QString path = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_logs));
        QVERIFY(testsupport::writeMldxLog(path, rows));
        testsupport::openMainWindow(path);
        QCOMPARE(list()->ListCount(), rows.size());
        // Clears the dialog log so later checks see only dialogs raised after the log opened.
        scripted().clear();
    }

    // Puts the list into multiple selection as Multi QSO does.
    void multiQsoMode()
    {
        winMain()->rbMultiQSO()->setChecked(true);
        // Clears the log again, so only dialogs from the composition that follows are counted.
        scripted().clear();
    }

private slots:
    void init() { testsupport::initSession(); }
    void cleanup() { testsupport::cleanupSession(); }

    void singleQsoWritesTextPrintCopyAndPreview()
    {
        open(testsupport::distinctCalls(3));
        selectOnly({1});
        modGlobals::FormatTextSingleQSO(1);
        // The expected label comes from the same composer, so this checks what FormatTextSingleQSO
        // reads and where it writes; the wording is pinned only by the headline check below.
        const LabelText::Label expected = LabelText::composeSingle(inputs(), cellsOf(1));
        QVERIFY(expected.text.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With K1A01\n")));
        QCOMPARE(modGlobals::strLabelText, expected.text);
        QCOMPARE(printCopy(), expected.text);
        QCOMPARE(preview(), expected.text);
        // Print sizes on the print copy, screen sizes on the preview, italic
        // address block only on the preview.
        const int name = expected.quantities.addressBlockStart;
        // Offset 40 lies past the headline "Q1ABC Confirms 2 Way QSO With K1A01\n", which is 36
        // characters long, so it falls in the body, while offset 0 is in the headline. The preview
        // is 5 points larger in each: 10 against 15 and 8 against 13.
        const QTextDocument* p = winHidden()->textAreaLabel()->document();
        const QTextDocument* v = winMain()->textAreaVisible()->document();
        QCOMPARE(StyledText::styleAt(p, 40)->size, 8.0);
        QCOMPARE(StyledText::styleAt(v, 40)->size, 13.0);
        QCOMPARE(StyledText::styleAt(p, 0)->size, 10.0);
        QCOMPARE(StyledText::styleAt(v, 0)->size, 15.0);
        QVERIFY(StyledText::styleAt(v, name)->italic);
        QVERIFY(!StyledText::styleAt(p, name)->italic);
        QVERIFY(scripted().log().isEmpty());
    }

    void singleQsoComposesTheRowGiven()
    {
        // A row that is not itself selected, while another is, is composed.
        open(testsupport::distinctCalls(3));
        selectOnly({0});
        // Row 0 is selected, yet row 2 is given, and the headline names K1A02, the partner in row
        // 2.
        modGlobals::FormatTextSingleQSO(2);
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With K1A02\n")));
    }

    // Each case must leave every output untouched: no selection with or without Multi-Label, row
    // -1, row 3 in a three-row list whose last index is 2, and a negative row while a row is
    // selected.
    void singleQsoComposesNothing_data()
    {
        QTest::addColumn<bool>("multiLabel");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("row");
        QTest::newRow("nothing selected") << false << QList<int>{} << 0;
        QTest::newRow("nothing selected, Multi-Label") << true << QList<int>{} << 0;
        QTest::newRow("row -1") << false << QList<int>{} << -1;
        QTest::newRow("row past the list") << false << QList<int>{1} << 3;
        QTest::newRow("negative row, rows selected") << false << QList<int>{1} << -1;
    }

    void singleQsoComposesNothing()
    {
        QFETCH(bool, multiLabel);
        QFETCH(QList<int>, selected);
        QFETCH(int, row);
        open(testsupport::distinctCalls(3));
        winMain()->ckBoxMultiLabel()->setChecked(multiLabel);
        list()->SetSelectionType(ListBox::SelectionType::Multiple);
        // Earlier values in all four outputs make any write visible.
        modGlobals::strLabelText = QStringLiteral("earlier");
        StyledText::setText(winHidden()->textAreaLabel()->document(), QStringLiteral("earlier print"));
        StyledText::setText(winMain()->textAreaVisible()->document(), QStringLiteral("earlier preview"));
        winMain()->statTxtMultiLabels()->setText(QStringLiteral("earlier status"));
        selectOnly(selected);
        modGlobals::FormatTextSingleQSO(row);
        QCOMPARE(modGlobals::strLabelText, QStringLiteral("earlier"));
        QCOMPARE(printCopy(), QStringLiteral("earlier print"));
        QCOMPARE(preview(), QStringLiteral("earlier preview"));
        if (!(multiLabel && !selected.isEmpty()))
            QCOMPARE(winMain()->statTxtMultiLabels()->text(), QStringLiteral("earlier status"));
        QVERIFY(scripted().log().isEmpty());
    }

    // With Multi-Label the status counts the three selected rows; without it the status keeps the
    // text set before.
    void statusLineWithMultiLabel_data()
    {
        QTest::addColumn<bool>("multiLabel");
        QTest::addColumn<QString>("status");
        QTest::newRow("on") << true << QStringLiteral("Label 1 of 3");
        QTest::newRow("off") << false << QStringLiteral("earlier status");
    }

    void statusLineWithMultiLabel()
    {
        QFETCH(bool, multiLabel);
        QFETCH(QString, status);
        // Five distinct calls make row 4's partner K1A04, which is checked below.
        open(testsupport::distinctCalls(5));
        winMain()->ckBoxMultiLabel()->setChecked(multiLabel);
        list()->SetSelectionType(ListBox::SelectionType::Multiple);
        winMain()->statTxtMultiLabels()->setText(QStringLiteral("earlier status"));
        selectOnly({0, 2, 4});
        // The label number is 1 whichever row is composed.
        modGlobals::FormatTextSingleQSO(4);
        QCOMPARE(winMain()->statTxtMultiLabels()->text(), status);
        QVERIFY(modGlobals::strLabelText.contains(QStringLiteral("With K1A04\n")));
    }

    void multiQsoComposesEverySelectedRowInListOrder()
    {
        open(testsupport::oneStation(5));
        multiQsoMode();
        // The rows are selected out of order, but the label lists them in list order 0, 2, 3.
        selectOnly({3, 0, 2});
        modGlobals::FormatTextMultiQSO();
        const QList<LabelText::QsoCells> rows{cellsOf(0), cellsOf(2), cellsOf(3)};
        const LabelText::Label expected = LabelText::composeMulti(inputs(), rows, 3);
        QCOMPARE(modGlobals::strLabelText, expected.text);
        QCOMPARE(printCopy(), expected.text);
        QCOMPARE(preview(), expected.text);
        // Three QSOs give 7 line breaks here and eight give 12 in eightQsosAreAllowed, so each QSO
        // line adds one break to four fixed ones.
        QCOMPARE(expected.text.count(QLatin1Char('\n')), 4 + 3);
        QVERIFY(scripted().log().isEmpty());
    }

    void multiQsoWithNothingSelectedWritesNothing()
    {
        open(testsupport::oneStation(3));
        multiQsoMode();
        // An earlier text shows that an empty selection writes nothing.
        modGlobals::strLabelText = QStringLiteral("earlier");
        modGlobals::FormatTextMultiQSO();
        QCOMPARE(modGlobals::strLabelText, QStringLiteral("earlier"));
        QVERIFY(scripted().log().isEmpty());
    }

    void multiQsoLimits_data()
    {
        QTest::addColumn<QList<QsoRow>>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("shown");
        QList<QsoRow> nine = testsupport::oneStation(10);
        // Nine of ten rows exceed the limit of eight. The beep and the message come in the
        // opposite order to the other-station case, and the log is compared in exact order.
        QTest::newRow("nine QSOs") << nine << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
                                   << QStringList{"beep", "msg:A Maximum of 8 QSOs May be Chosen"};
        QList<QsoRow> mixed = testsupport::oneStation(4);
        // One row gets another call, while the rest keep the shared call of oneStation.
        mixed[2].call = QStringLiteral("Q9OTHER");
        QTest::newRow("another station") << mixed << QList<int>{0, 1, 2, 3}
                                         << QStringList{"msg:All Entries Must Be for the Same Call!", "beep"};
    }

    void multiQsoLimits()
    {
        QFETCH(QList<QsoRow>, rows);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, shown);
        open(rows);
        multiQsoMode();
        // A via call and a status text are set so that the clearing checked below is visible.
        winMain()->textQSLVia()->setText(QStringLiteral("Q0MGR"));
        winMain()->statTxtMultiLabels()->setText(QStringLiteral("status"));
        selectOnly(selected);
        // The dialog log is cleared after the selection, so only the composition's dialogs are
        // compared.
        scripted().clear();
        modGlobals::FormatTextMultiQSO();
        QCOMPARE(scripted().log(), shown);
        // Cleared: nothing selected, nothing composed, fields and status empty.
        QCOMPARE(list()->SelCount(), 0);
        QCOMPARE(modGlobals::strLabelText, QString());
        QCOMPARE(printCopy(), QString());
        QCOMPARE(preview(), QString());
        QCOMPARE(winMain()->textQSLVia()->text(), QString());
        QCOMPARE(winMain()->statTxtMultiLabels()->text(), QString());
        QCOMPARE(list()->ListCount(), rows.size());
    }

    // A row of another station stops the composition; while its message is
    // up the copies hold the label of the selected rows above it.
    void anotherStationWhileItsMessageIsUp_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("other");
        QTest::addColumn<QList<int>>("above");
        // `above` lists the selected rows before `other` in list order. For example, {6, 0, 4, 1}
        // in list order is 0, 1, 4, 6; the composition stops at row 4, which leaves 0 and 1.
        QTest::newRow("second selected") << QList<int>{4, 2} << 4 << QList<int>{2};
        QTest::newRow("after several ranges") << QList<int>{6, 0, 4, 1} << 4 << QList<int>{0, 1};
        QTest::newRow("last of eight") << QList<int>{7, 0, 1, 2, 3, 4, 5, 6} << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6};
    }

    void anotherStationWhileItsMessageIsUp()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, other);
        QFETCH(QList<int>, above);
        QList<QsoRow> rows = testsupport::oneStation(8);
        rows[other].call = QStringLiteral("Q9OTHER");
        open(rows);
        multiQsoMode();
        selectOnly(selected);
        QList<LabelText::QsoCells> cells;
        for (const int r : above)
            cells << cellsOf(r);
        const QString expected = LabelText::composeMulti(inputs(), cells, cells.size()).text;
        QStringList whileUp;
        // The hook runs when each dialog appears, so it captures all three copies while the
        // message is up, not after the clearing.
        scripted().onEvent = [&whileUp](const ScriptedDialogs::Event& e) {
            if (e.kind == ScriptedDialogs::Kind::Message)
                whileUp << modGlobals::strLabelText << printCopy() << preview();
        };
        modGlobals::FormatTextMultiQSO();
        // Removes the hook before `whileUp`, which it captures by reference, goes out of scope.
        scripted().onEvent = nullptr;
        QCOMPARE(scripted().log(), (QStringList{"msg:All Entries Must Be for the Same Call!", "beep"}));
        QCOMPARE(whileUp, (QStringList{expected, expected, expected}));
        QCOMPARE(list()->SelCount(), 0);
        QCOMPARE(printCopy(), QString());
    }

    // After a sort the rows are composed in the order the list now shows them.
    void multiQsoFollowsTheListAfterASort()
    {
        open(testsupport::oneStation(7));
        multiQsoMode();
        // Collects one column's texts top to bottom, to compare the list before and after the
        // sort.
        auto column = [](int c) {
            QStringList texts;
            for (int r = 0; r < list()->ListCount(); ++r)
                texts << list()->Cell(r, c);
            return texts;
        };
        const QStringList before = column(2);
        list()->SetColumnSortDirection(2, ListBox::SortDescending); // Frequency, the highest at the top
        list()->SetSortedColumn(2);
        list()->Sort();
        // Makes sure the sort moved rows; otherwise list order and log order would match and prove
        // nothing.
        QVERIFY(column(2) != before);
        selectOnly({5, 1, 2, 6});
        modGlobals::FormatTextMultiQSO();
        // The rows selected as {5, 1, 2, 6} are expected in the sorted list's order 1, 2, 5, 6.
        const QList<LabelText::QsoCells> rows{cellsOf(1), cellsOf(2), cellsOf(5), cellsOf(6)};
        QCOMPARE(modGlobals::strLabelText, LabelText::composeMulti(inputs(), rows, rows.size()).text);
        QCOMPARE(preview(), modGlobals::strLabelText);
    }

    void eightQsosAreAllowed()
    {
        open(testsupport::oneStation(8));
        multiQsoMode();
        selectOnly({0, 1, 2, 3, 4, 5, 6, 7});
        modGlobals::FormatTextMultiQSO();
        QVERIFY(scripted().log().isEmpty());
        // Eight QSOs, the upper limit, compose without a dialog: four fixed breaks plus one per
        // QSO.
        QCOMPARE(modGlobals::strLabelText.count(QLatin1Char('\n')), 4 + 8);
    }
};

BREVITO_TEST_MAIN(TestLabelCompose)
#include "test_labelcompose.moc"
