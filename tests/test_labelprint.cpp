// Printing from the main window: the refusal with nothing selected, the
// choice of routine, the label origin from the popups and Centered Print, the
// multi-label run over slots and pages, and one run end to end into a PDF.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "TestMain.h"

#include "ListBox.h"
#include "PrinterSetup.h"
#include "RecordingPrintTarget.h"
#include "StyledText.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTextEdit>

using namespace testsupport;

namespace {


// Sets the state of every row, so rows left out are deselected whatever the order of `rows`.
void selectOnly(const QList<int>& rows)
{
    for (int r = 0; r < list()->ListCount(); ++r)
        list()->SetSelected(r, rows.contains(r));
}

// Each print answer is queued on scripted().printAnswers and used for one print dialog. Returning
// true accepts the dialog, and cancel() returns false.
std::function<bool(QPrinter&)> confirm()
{
    return [](QPrinter&) { return true; };
}

std::function<bool(QPrinter&)> cancel()
{
    return [](QPrinter&) { return false; };
}

// The popups are set by their text, which is how the print origin is chosen.
void setPopups(int row, int column)
{
    winMain()->popupRow()->setCurrentText(QString::number(row));
    winMain()->popupColumn()->setCurrentText(QString::number(column));
}

// The call each block was composed for, from its headline.
QString partnerOf(const RecordedBlock& b)
{
    // For "Q1ABC Confirms 2 Way QSO With K1A01" the last word is K1A01. With a Via part the last
    // word would be the via call, which is why confirmedIn cuts at " Via ".
    const QString first = b.text.section(QLatin1Char('\n'), 0, 0);
    return first.section(QLatin1Char(' '), -1);
}

// The QSOs a label text confirms: the call of its headline and the date and
// time of each of its QSO lines, as the list's cells give them.
struct Confirmed {
    QString call;
    QStringList dateTimes;
    // The defaulted comparison lets QCOMPARE compare whole Confirmed values.
    bool operator==(const Confirmed&) const = default;
};

char* toString(const Confirmed& c)
{
    // QTest prints this text when a comparison of Confirmed fails, and it frees the returned copy
    // itself.
    return qstrdup(qPrintable(c.call + QStringLiteral(": ") + c.dateTimes.join(QStringLiteral(", "))));
}

Confirmed confirmedIn(const QString& text)
{
    Confirmed c;
    const QString headline = text.section(QLatin1Char('\n'), 0, 0);
    // The call is the text between " With " and " Via ": "... With K1A01 Via W1V" gives K1A01, and
    // with no Via part the rest of the line.
    c.call = headline.section(QStringLiteral(" With "), 1).section(QStringLiteral(" Via "), 0, 0);
    // Matches a date, four spaces and a time at the start of any line, since MultilineOption makes
    // ^ match at each line. The two parts are joined by one space.
    static const QRegularExpression line(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d) {4}(\\d\\d:\\d\\d:\\d\\d) "),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        c.dateTimes << m.captured(1) + u' ' + m.captured(2);
    }
    return c;
}

// What the highlighted rows hold, in list order; only the topmost one with `first`.
Confirmed highlighted(bool first = false)
{
    // The call comes from the first selected row only. With `first` set, only one date is
    // collected, as on a single-QSO label or the first label of a Multi-Label run.
    Confirmed c;
    for (int r = 0; r < list()->ListCount(); ++r) {
        if (!list()->Selected(r))
            continue;
        if (c.call.isEmpty())
            c.call = list()->Cell(r, 0);
        c.dateTimes << list()->Cell(r, 1);
        if (first)
            break;
    }
    return c;
}

// The highlighted QSOs by call and frequency, in any order.
QStringList highlightedQsos()
{
    QStringList qsos;
    for (int r = 0; r < list()->ListCount(); ++r)
        if (list()->Selected(r))
            qsos << list()->Cell(r, 0) + u' ' + list()->Cell(r, 2);
    // Sorting makes the comparison ignore row order, so the same QSOs still match after a sort
    // moves them.
    qsos.sort();
    return qsos;
}

} // namespace

class TestLabelPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_logs = 0;

    void open(int rows)
    {
        // Each open writes a new numbered file, so an earlier log still open is never overwritten.
        const QString path = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_logs));
        QVERIFY(writeMldxLog(path, distinctCalls(rows)));
        openMainWindow(path);
        QCOMPARE(list()->ListCount(), rows);
        QVERIFY(winMain()->rbSingleQSO()->isChecked()); // the start's mode
        scripted().clear();
    }

    void multiLabelMode()
    {
        winMain()->ckBoxMultiLabel()->setChecked(true);
        scripted().clear();
    }

    // Selects one row and composes it, as the operator's click does.
    void compose(int row)
    {
        selectOnly({row});
        modGlobals::FormatTextSingleQSO(row);
    }

private slots:
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    void nothingSelectedIsRefused_data()
    {
        // Mode 2 turns on Multi-Label with the Single QSO radio still checked, because open()
        // asserts that it starts checked.
        QTest::addColumn<int>("mode"); // 0 single, 1 multi QSO, 2 Multi-Label
        QTest::newRow("single") << 0;
        QTest::newRow("multi QSO") << 1;
        QTest::newRow("Multi-Label") << 2;
    }

    void nothingSelectedIsRefused()
    {
        QFETCH(int, mode);
        open(3);
        if (mode == 1)
            winMain()->rbMultiQSO()->setChecked(true);
        if (mode == 2)
            multiLabelMode();
        selectOnly({});
        scripted().clear();
        // A queued accepting answer shows that no dialog was reached. A cancelled dialog still
        // records a job with a "cancel" event, so an empty job list means the print stopped before
        // any dialog.
        PrintRecorder recorder;
        scripted().printAnswers.push_back(confirm());
        modGlobals::PrintInfo();
        QCOMPARE(scripted().log(),
                 (QStringList{QStringLiteral("beep"), QStringLiteral("msg:You must select at least one QSO to process!")}));
        QVERIFY(recorder.jobs.isEmpty());
    }

    // The slot origins: column 1 is at x 5 and column 2 at x 300, and rows 1 to 5 are at y 20,
    // 165, 310, 450 and 597. Centered Print ignores the popups and gives (148, 20).
    void singleLabelOrigin_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("1,1") << 1 << 1 << false << 5 << 20;
        QTest::newRow("3,2") << 3 << 2 << false << 300 << 310;
        QTest::newRow("5,1") << 5 << 1 << false << 5 << 597;
        QTest::newRow("2,2") << 2 << 2 << false << 300 << 165;
        QTest::newRow("4,1") << 4 << 1 << false << 5 << 450;
        QTest::newRow("centred, popups 4,2") << 4 << 2 << true << 148 << 20;
    }

    void singleLabelOrigin()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, centred);
        QFETCH(int, x);
        QFETCH(int, y);
        open(3);
        compose(1);
        setPopups(row, column);
        winMain()->ckBoxCenterPrint()->setChecked(centred);
        PrintRecorder recorder;
        scripted().printAnswers.push_back(confirm());
        modGlobals::PrintInfo();
        QCOMPARE(recorder.jobs.size(), 1);
        const RecordedJob& job = recorder.jobs.first();
        QVERIFY(job.opened && job.ended);
        QCOMPARE(job.pages, 1);
        // `pagesSaid` is the page count given to the print dialog, and `pages` is the count
        // actually drawn.
        QCOMPARE(job.pagesSaid, 1);
        QCOMPARE(job.blocks.size(), 1);
        const RecordedBlock& b = job.blocks.first();
        QCOMPARE(QPointF(b.x, b.y), QPointF(x, y));
        // The block size is the same in every slot and with Centered Print.
        QCOMPARE(QSizeF(b.width, b.height), QSizeF(540, 648));
        QCOMPARE(b.text, modGlobals::strLabelText);
        // The chosen origin is also kept in the globals intXPrint and intYPrint.
        QCOMPARE(modGlobals::intXPrint, x);
        QCOMPARE(modGlobals::intYPrint, y);
        // The print copy's print sizes and styles reach the page.
        QCOMPARE(b.runAt(0)->pointSize, 10.0);
        // The headline at offset 0 is bold at 10 points and the body at offset 40 is 8 points, the
        // print copy's sizes.
        QVERIFY(b.runAt(0)->bold);
        QCOMPARE(b.runAt(40)->pointSize, 8.0);
    }

    void singleLabelLeavesEverythingAndPrintsAgain()
    {
        open(3);
        compose(2);
        const QString text = modGlobals::strLabelText;
        PrintRecorder recorder;
        scripted().printAnswers.push_back(confirm());
        // Two prints need two queued answers, one for each dialog.
        scripted().printAnswers.push_back(confirm());
        modGlobals::PrintInfo();
        modGlobals::PrintInfo();
        QCOMPARE(recorder.jobs.size(), 2);
        QCOMPARE(recorder.jobs[0].blocks.first().text, text);
        QCOMPARE(recorder.jobs[1].blocks.first().text, text);
        // Equal event lists show that the first print changed nothing the second print depends on.
        // The selection, the text and both copies are kept as well.
        QCOMPARE(recorder.jobs[1].events, recorder.jobs[0].events);
        QCOMPARE(list()->SelCount(), 1);
        QVERIFY(list()->Selected(2));
        QCOMPARE(modGlobals::strLabelText, text);
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), text);
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), text);
    }

    void cancelledSingleLabelDrawsNothing()
    {
        open(3);
        compose(0);
        setPopups(2, 2);
        PrintRecorder recorder;
        scripted().printAnswers.push_back(cancel());
        modGlobals::PrintInfo();
        QCOMPARE(recorder.jobs.size(), 1);
        QCOMPARE(recorder.jobs.first().events, QStringList{QStringLiteral("cancel")});
        QVERIFY(recorder.jobs.first().blocks.isEmpty());
        // The origin was set all the same; nothing else changed.
        QCOMPARE(modGlobals::intXPrint, 300);
        // Popups 2,2 give (300, 165), the same slot as in the origin table.
        QCOMPARE(modGlobals::intYPrint, 165);
        QCOMPARE(list()->SelCount(), 1);
        QVERIFY(scripted().messages().isEmpty());
    }

    void multiQsoPrintsTheComposedLabelOnce()
    {
        open(4);
        winMain()->rbMultiQSO()->setChecked(true);
        selectOnly({1, 2});
        // The print copy is set to text no composer would write, showing that multi-QSO printing
        // draws the print copy as it stands, without composing again.
        StyledText::setText(winHidden()->textAreaLabel()->document(), QStringLiteral("the multi-QSO label"));
        PrintRecorder recorder;
        scripted().printAnswers.push_back(confirm());
        modGlobals::PrintInfo();
        QCOMPARE(recorder.jobs.size(), 1);
        QCOMPARE(recorder.jobs.first().blocks.size(), 1);
        QCOMPARE(recorder.jobs.first().blocks.first().text, QStringLiteral("the multi-QSO label"));
        QCOMPARE(list()->SelCount(), 2); // a single label keeps the selection
    }

    void multiLabelRun_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QStringList>("events");
        // Slots fill row by row, column 1 and then column 2, five rows to a page, which makes ten
        // slots. The eleventh label opens page 2 at 1,1, and a run from 5,2 takes the last slot
        // and then continues on page 2.
        QTest::newRow("ten from 1,1") << 1 << 1 << 10
            << QStringList{"open", "draw 1 (5, 20)", "draw 1 (300, 20)", "draw 1 (5, 165)", "draw 1 (300, 165)",
                           "draw 1 (5, 310)", "draw 1 (300, 310)", "draw 1 (5, 450)", "draw 1 (300, 450)",
                           "draw 1 (5, 597)", "draw 1 (300, 597)", "end"};
        QTest::newRow("eleven from 1,1") << 1 << 1 << 11
            << QStringList{"open", "draw 1 (5, 20)", "draw 1 (300, 20)", "draw 1 (5, 165)", "draw 1 (300, 165)",
                           "draw 1 (5, 310)", "draw 1 (300, 310)", "draw 1 (5, 450)", "draw 1 (300, 450)",
                           "draw 1 (5, 597)", "draw 1 (300, 597)", "page 2", "draw 2 (5, 20)", "end"};
        QTest::newRow("three from 5,2") << 5 << 2 << 3
            << QStringList{"open", "draw 1 (300, 597)", "page 2", "draw 2 (5, 20)", "draw 2 (300, 20)", "end"};
        QTest::newRow("two from 2,2") << 2 << 2 << 2
            << QStringList{"open", "draw 1 (300, 165)", "draw 1 (5, 310)", "end"};
        QTest::newRow("one") << 3 << 1 << 1 << QStringList{"open", "draw 1 (5, 310)", "end"};
    }

    void multiLabelRun()
    {
        QFETCH(int, startRow);
        QFETCH(int, startColumn);
        QFETCH(int, labels);
        QFETCH(QStringList, events);
        // Two extra rows leave row 0 and the last row unselected, so the run must skip rows at
        // both ends.
        open(labels + 2);
        multiLabelMode();
        setPopups(startRow, startColumn);
        QList<int> rows;
        for (int r = 1; r <= labels; ++r)
            rows << r; // row 0 and the last row stay unselected
        selectOnly(rows);
        PrintRecorder recorder;
        scripted().printAnswers.push_back(confirm());
        modGlobals::PrintInfo();
        QCOMPARE(recorder.jobs.size(), 1); // one dialog, one job for the whole run
        QCOMPARE(recorder.jobs.first().events, events);
        // The print dialog is told the pages the run then fills.
        QCOMPARE(recorder.jobs.first().pagesSaid, recorder.jobs.first().pages);
        // From the last list row to the first: the oldest selected QSO first.
        const QList<RecordedBlock>& blocks = recorder.jobs.first().blocks;
        for (int i = 0; i < blocks.size(); ++i)
            QCOMPARE(partnerOf(blocks[i]), list()->Cell(labels - i, 0));
        // The print dialog is the only dialog of a run.
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        // The selections are cleared afterwards; the popups keep the start slot.
        QCOMPARE(list()->SelCount(), 0);
        QCOMPARE(modGlobals::strLabelText, QString());
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), QString());
        QCOMPARE(winMain()->statTxtMultiLabels()->text(), QString());
        QCOMPARE(winMain()->popupRow()->currentText(), QString::number(startRow));
    }

    // After a sort the run goes from the last row the list now shows to the
    // first, over selected rows in several ranges.
    void multiLabelRunFollowsTheListAfterASort()
    {
        open(9);
        multiLabelMode();
        setPopups(1, 1);
        list()->SetColumnSortDirection(0, ListBox::SortDescending); // Call: K1A08 at the top
        list()->SetSortedColumn(0);
        list()->Sort();
        // After a descending sort by call, row r holds K1A0(8 − r). Rows 7, 0, 3, 4 and 8 hold
        // K1A01, K1A08, K1A05, K1A04 and K1A00; printed from the bottom row up, that gives K1A00,
        // K1A01, K1A04, K1A05 and K1A08.
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("K1A08"));
        selectOnly({7, 0, 3, 4, 8});
        PrintRecorder recorder;
        scripted().printAnswers.push_back(confirm());
        modGlobals::PrintInfo();
        QCOMPARE(recorder.jobs.size(), 1);
        QStringList partners;
        for (const RecordedBlock& b : recorder.jobs.first().blocks)
            partners << partnerOf(b);
        QCOMPARE(partners, (QStringList{"K1A00", "K1A01", "K1A04", "K1A05", "K1A08"}));
        QCOMPARE(list()->SelCount(), 0);
    }

    void cancelledMultiLabelRunStillClears()
    {
        open(14);
        multiLabelMode();
        setPopups(1, 1);
        selectOnly({0, 3, 5, 7, 8, 9, 10, 11, 12, 13, 1, 2});
        PrintRecorder recorder;
        scripted().printAnswers.push_back(cancel());
        modGlobals::PrintInfo();
        QCOMPARE(recorder.jobs.size(), 1);
        QCOMPARE(recorder.jobs.first().events, QStringList{QStringLiteral("cancel")});
        // Nothing reached a page, yet the run still cleared the selection and the texts.
        QCOMPARE(recorder.jobs.first().pages, 0);
        QCOMPARE(list()->SelCount(), 0);
        QCOMPARE(modGlobals::strLabelText, QString());
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), QString());
        // Every row was still composed and the slots advanced: twelve labels
        // from 1,1 end at row 1, column 2 of the second page.
        QCOMPARE(modGlobals::intXPrint, 300);
        QCOMPARE(modGlobals::intYPrint, 20);
        QVERIFY(scripted().messages().isEmpty());
    }

    void keptPageSetupIsLoadedIntoEveryPrint()
    {
        open(2);
        compose(0);
        PrinterSetup chosen;
        QPageLayout l = chosen.printer().pageLayout();
        l.setPageSize(QPageSize(QPageSize::A5));
        l.setOrientation(QPageLayout::Landscape);
        chosen.printer().setPageLayout(l);
        // The setup string holds an A5 landscape layout, which every print must load into the
        // printer it shows in the dialog.
        modGlobals::strPrinterSetupString = chosen.SetupString();
        PrintRecorder recorder;
        bool sawSetup = false;
        // The answer only records whether the printer came with that layout, then cancels, since
        // no page is needed.
        scripted().printAnswers.push_back([&](QPrinter& p) {
            sawSetup = p.pageLayout().pageSize().id() == QPageSize::A5
                       && p.pageLayout().orientation() == QPageLayout::Landscape;
            return false;
        });
        PrinterSetup* before = modGlobals::prtSetup.get();
        modGlobals::PrintInfo();
        QVERIFY(sawSetup);
        QVERIFY(modGlobals::prtSetup);
        // After the print a setup object exists; if one existed before, it has been replaced by
        // another.
        QVERIFY(modGlobals::prtSetup.get() != before || before == nullptr);
    }

    // End to end: a single label and a three-label run into PDF files; the own
    // call's first word stands at the slot's origin, from the printable area,
    // on the right page.
    void printsIntoPdf()
    {
        if (!havePoppler())
            QSKIP("pdftotext (poppler-utils) is needed");
        open(5);
        const QString single = m_dir.filePath(QStringLiteral("single.pdf"));
        const QString run = m_dir.filePath(QStringLiteral("run.pdf"));
        // The answer sends the job to a PDF file and accepts, so the page can be read back as
        // text.
        auto toPdf = [](const QString& path) {
            return [path](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(path);
                return true;
            };
        };
        compose(1);
        setPopups(3, 2);
        scripted().printAnswers.push_back(toPdf(single));
        modGlobals::PrintInfo();
        const PdfText one = readPdf(single);
        QCOMPARE(one.pages, 1);
        QVERIFY(!one.words.isEmpty());
        QCOMPARE(one.words.first().text, QStringLiteral("Q1ABC"));
        // onDefaultPage maps a slot origin to where it lands on the PDF page. Positions are
        // allowed 2 points of slack.
        const QPointF at = onDefaultPage(QPointF(300, 310));
        QVERIFY2(qAbs(one.words.first().box.left() - at.x()) < 2 && qAbs(one.words.first().box.top() - at.y()) < 2,
                 qPrintable(QStringLiteral("at (%1, %2)").arg(one.words.first().box.left()).arg(one.words.first().box.top())));
        // Row 1 was composed, so its partner K1A01 must be on the page.
        QVERIFY(one.find(QStringLiteral("K1A01")));

        multiLabelMode();
        // Three labels from 5,2 take the last slot of page 1 and then 1,1 and 1,2 of page 2.
        // Printed from the bottom up, selected rows 4, 2 and 0 give K1A04, K1A02 and K1A00.
        setPopups(5, 2);
        selectOnly({0, 2, 4});
        scripted().printAnswers.push_back(toPdf(run));
        modGlobals::PrintInfo();
        const PdfText three = readPdf(run);
        QCOMPARE(three.pages, 2);
        const QList<QPointF> origins{onDefaultPage(QPointF(300, 597)), onDefaultPage(QPointF(5, 20)),
                                     onDefaultPage(QPointF(300, 20))};
        const QList<int> pages{1, 2, 2};
        const QStringList calls{QStringLiteral("K1A04"), QStringLiteral("K1A02"), QStringLiteral("K1A00")};
        int found = 0;
        // Each occurrence of the own call marks one label's origin. `found` counts them in the
        // order the words are read, and more than three fails.
        for (const PdfWord& w : three.words) {
            if (w.text != QLatin1String("Q1ABC"))
                continue;
            QVERIFY(found < 3);
            QCOMPARE(w.page, pages[found]);
            QVERIFY2(qAbs(w.box.left() - origins[found].x()) < 2 && qAbs(w.box.top() - origins[found].y()) < 2,
                     qPrintable(QStringLiteral("label %1 at (%2, %3)").arg(found).arg(w.box.left()).arg(w.box.top())));
            const PdfWord* call = three.find(calls[found]);
            QVERIFY(call);
            QCOMPARE(call->page, pages[found]);
            ++found;
        }
        QCOMPARE(found, 3);
        // The run's PDF is kept at the path named by BREVITO_KEEP_PDF, for a look by eye.
        if (qEnvironmentVariableIsSet("BREVITO_KEEP_PDF"))
            QFile::copy(run, qEnvironmentVariable("BREVITO_KEEP_PDF"));
    }

    // A click on a heading sorts the list and the highlight moves with its
    // QSOs; what is composed and printed afterwards is what is highlighted.
    void sortedListComposesAndPrintsTheHighlighted_data()
    {
        // Twelve cases: three modes, two columns and two directions.
        QTest::addColumn<int>("mode"); // 0 Single QSO, 1 Multi QSO, 2 Multi-Label
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        const char* const modes[] = {"single", "multi QSO", "Multi-Label"};
        for (int mode : {0, 1, 2})
            for (int column : {0, 2})
                for (bool descending : {false, true})
                    QTest::addRow("%s, by %s, %s", modes[mode], column ? "frequency" : "call",
                                  descending ? "descending" : "ascending")
                        << mode << column << descending;
    }
    void sortedListComposesAndPrintsTheHighlighted()
    {
        QFETCH(int, mode);
        QFETCH(int, column);
        QFETCH(bool, descending);
        // Newest first; neither the calls nor the frequency texts are in that order.
        const QList<std::pair<const char*, double>> qsos{
            {"W5ZZ", 14.074},  {"K2BBB", 7.074}, {"DL1AA", 28.074}, {"K2BBB", 21.074}, {"AA9YT", 3.573},
            {"GM5ED", 10.136}, {"K2BBB", 144.2}, {"Z97", 50.313},   {"Z90", 1.84},     {"VK3X", 18.1}};
        QList<QsoRow> rows;
        for (int i = 0; i < qsos.size(); ++i)
            rows << QsoRow{QString::fromLatin1(qsos[i].first), 1600000000 - 3600 * i, qsos[i].second};
        const QString path = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_logs));
        QVERIFY(writeMldxLog(path, rows));
        ui::winMain* w = openMainWindow(path);
        QCOMPARE(list()->ListCount(), 10);
        if (mode == 1)
            w->rbMultiQSO()->setChecked(true);
        if (mode == 2)
            multiLabelMode();
        // The operator's clicks: one QSO, the three of one station, or two QSOs.
        const QList<int> picked = mode == 0 ? QList<int>{5} : mode == 1 ? QList<int>{1, 3, 6} : QList<int>{4, 8};
        for (int i = 0; i < picked.size(); ++i)
            clickRow(list(), picked[i], i ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(list()->SelCount(), picked.size());
        // A multi-QSO label confirms every highlighted QSO, while single and Multi-Label labels
        // confirm only the topmost.
        QCOMPARE(confirmedIn(modGlobals::strLabelText), highlighted(mode != 1));
        const QStringList before = highlightedQsos();
        const int rowBefore = list()->ListIndex();

        QHeaderView* header = list()->horizontalHeader();
        // One click on a heading sorts ascending and a second makes it descending, as the checks
        // below confirm. Each click lands 5 pixels inside the section.
        for (int click = 0; click < (descending ? 2 : 1); ++click)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        QCOMPARE(list()->SortedColumn(), column);
        QCOMPARE(list()->ColumnSortDirection(column), descending ? ListBox::SortDescending : ListBox::SortAscending);
        QCOMPARE(highlightedQsos(), before); // the highlight went with its QSOs
        // The row number of before now holds a QSO that is not highlighted.
        QVERIFY(list()->ListIndex() != rowBefore);
        QVERIFY(!before.contains(list()->Cell(rowBefore, 0) + u' ' + list()->Cell(rowBefore, 2)));

        // TNX re-composes: the highlighted QSO, the first of them with Multi-Label.
        QTest::mouseClick(w->rbTnx(), Qt::LeftButton);
        QVERIFY(modGlobals::strLabelText.contains(QLatin1String("TNX QSL")));
        QCOMPARE(confirmedIn(modGlobals::strLabelText), highlighted(mode != 1));
        QCOMPARE(w->textAreaVisible()->toPlainText(), modGlobals::strLabelText);
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), modGlobals::strLabelText);
        if (mode == 2)
            QCOMPARE(w->statTxtMultiLabels()->text(), QStringLiteral("Label 1 of 2"));

        // A QSL-via call re-composes at every keystroke (the field is off with Multi-Label).
        if (mode != 2) {
            QTest::keyClicks(w->textQSLVia(), QStringLiteral("w1v"));
            QVERIFY(modGlobals::strLabelText.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1String(" Via W1V")));
            QCOMPARE(confirmedIn(modGlobals::strLabelText), highlighted(mode != 1));
        }

        // Print: the label of each highlighted QSO, and no other.
        const Confirmed expected = highlighted(mode != 1);
        QList<Confirmed> each;
        for (int r = 0; r < list()->ListCount(); ++r)
            if (list()->Selected(r))
                each.prepend(Confirmed{list()->Cell(r, 0), {list()->Cell(r, 1)}}); // printed from the last row up
        const QString composed = modGlobals::strLabelText;
        PrintRecorder recorder;
        scripted().printAnswers.push_back(confirm());
        QTest::mouseClick(w->butPrint(), Qt::LeftButton);
        QCOMPARE(recorder.jobs.size(), 1);
        const RecordedJob& job = recorder.jobs.first();
        QVERIFY(job.opened && job.ended);
        // Multi-Label prints one block per highlighted QSO. The other modes print the composed
        // label once.
        if (mode == 2) {
            QCOMPARE(job.blocks.size(), each.size());
            for (int i = 0; i < each.size(); ++i)
                QCOMPARE(confirmedIn(job.blocks[i].text), each[i]);
        } else {
            QCOMPARE(job.blocks.size(), 1);
            QCOMPARE(job.blocks.first().text, composed);
            QCOMPARE(confirmedIn(job.blocks.first().text), expected);
        }
    }
};

BREVITO_TEST_MAIN(TestLabelPrint)
#include "test_labelprint.moc"
