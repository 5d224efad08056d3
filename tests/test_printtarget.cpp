// Print targets: the factory, the recording target, and the real one drawing
// styled text on a QPrinter that writes a PDF, checked with poppler's tools.
#include "Fixtures.h"
#include "PdfText.h"
#include "TestMain.h"

#include "LabelSheet.h"
#include "PrintTarget.h"
#include "StyledText.h"
#include "PrinterSetup.h"
#include "RecordingPrintTarget.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <cups/ipp.h>

using namespace testsupport;

namespace {


const QString Mono = QStringLiteral("DejaVu Sans Mono");

void format(QTextDocument& doc, int start, int length, const std::function<void(QTextCharFormat&)>& set)
{
    QTextCursor c(&doc);
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    set(f);
    c.mergeCharFormat(f);
}

// A label-like text: 8-pt monospace, own call and partner call bold at 10 pt,
// the partner call (with the blank before it) red, two headings underlined.
std::unique_ptr<QTextDocument> labelDocument()
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText(QStringLiteral("K1ABC Confirms 2 Way QSO With W2XYZ\n"
                                     " \n"
                                     "Date          UTC        Freq       RST    Mode\n"
                                     "2023-04-01    12:34:56    14.07400   599    FT8\n"));
    const int T = doc->characterCount() - 1;
    format(*doc, 0, T, [](QTextCharFormat& f) { f.setFontFamilies({Mono}); });
    format(*doc, 0, T, [](QTextCharFormat& f) { f.setFontPointSize(8); });
    for (auto [s, l] : {std::pair{0, 5}, std::pair{29, 6}})
        format(*doc, s, l, [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); f.setFontPointSize(10); });
    format(*doc, 29, 6, [](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); });
    for (auto [s, l] : {std::pair{37, 5}, std::pair{52, 3}})
        format(*doc, s, l, [](QTextCharFormat& f) { f.setFontUnderline(true); f.setFontWeight(QFont::Bold); });
    return doc;
}

std::unique_ptr<QTextDocument> tallDocument(int lines)
{
    QStringList text;
    text << QString(300, QLatin1Char('W')); // one word wider than the block
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("Line%1").arg(i, 3, 10, QLatin1Char('0'));
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText(text.join(QLatin1Char('\n')));
    format(*doc, 0, doc->characterCount() - 1, [](QTextCharFormat& f) {
        f.setFontFamilies({Mono});
        f.setFontPointSize(8);
    });
    return doc;
}

// Sizes in points: the 8-pt word "Confirms" as wide as the font says, the
// 10-pt call W2XYZ 10/8 as tall as it.
void checkPointSizes(const PdfText& text)
{
    QPrinter ref(QPrinter::HighResolution);
    const qreal scale = ref.logicalDpiX() / 72.0;
    QFont mono(Mono);
    mono.setPointSizeF(8);
    const qreal confirms = QFontMetricsF(mono, &ref).horizontalAdvance(QStringLiteral("Confirms")) / scale;
    const PdfWord* c = text.find(QStringLiteral("Confirms"));
    const PdfWord* call = text.find(QStringLiteral("W2XYZ"));
    QVERIFY(c && call);
    QVERIFY2(qAbs(c->box.width() - confirms) < 0.5,
             qPrintable(QStringLiteral("%1 against %2").arg(c->box.width()).arg(confirms)));
    QVERIFY2(qAbs(call->box.height() / c->box.height() - 1.25) < 0.03,
             qPrintable(QStringLiteral("%1 / %2").arg(call->box.height()).arg(c->box.height())));
}

QString runText(const RecordedRun& r)
{
    return QStringLiteral("%1+%2 %3 %4%5%6%7 %8")
        .arg(r.start).arg(r.length).arg(r.family).arg(r.pointSize)
        .arg(r.bold ? QStringLiteral(" bold") : QString())
        .arg(r.italic ? QStringLiteral(" italic") : QString())
        .arg(r.underline ? QStringLiteral(" underline") : QString())
        .arg(r.colour.name());
}

// The print dialog's answer: into `pdf`, pages `from` to `to` (none chosen:
// 0), last page first where `reverse`.
std::function<bool(QPrinter&)> printPagesToPdf(const QString& pdf, int from, int to, bool reverse)
{
    return [=](QPrinter& printer) {
        printToPdf(pdf)(printer);
        if (reverse)
            printer.setPageOrder(QPrinter::LastPageFirst);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        return true;
    };
}

// Each page of the PDF holds the label drawn 100 pt lower for each page of
// the run, on the run's page `printed[i]`; 0: a blank page.
void compareLabelPages(const QString& pdf, const QList<int>& printed)
{
    const PdfText text = readPdf(pdf);
    QCOMPARE(text.pages, printed.size());
    for (int i = 0; i < printed.size(); ++i) {
        const QList<PdfWord> words = text.onPage(i + 1);
        QCOMPARE(words.size(), printed[i] ? 17 : 0);
        if (printed[i])
            QVERIFY2(qAbs(words.first().box.top() - onDefaultPage(QPointF(5, 100 * printed[i])).y()) < 1.5,
                     qPrintable(QStringLiteral("page %1: the label at %2").arg(i + 1).arg(words.first().box.top())));
    }
}

} // namespace

class TestPrintTarget : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
        scripted().printAnswers.clear();
    }

    void factoryGivesRealTargetUnlessReplaced()
    {
        QVERIFY(dynamic_cast<PrinterPrintTarget*>(PrintTarget::create().get()));
        {
            PrintRecorder recorder;
            QVERIFY(dynamic_cast<RecordingPrintTarget*>(PrintTarget::create().get()));
            QCOMPARE(recorder.jobs.size(), 1);
        }
        QVERIFY(dynamic_cast<PrinterPrintTarget*>(PrintTarget::create().get()));
    }

    void recordingTargetRecordsWhatIsDrawn()
    {
        PrintRecorder recorder;
        PrinterSetup setup;
        const auto doc = labelDocument();
        auto second = std::make_unique<QTextDocument>();
        second->setPlainText(QStringLiteral("N0CALL"));

        scripted().printAnswers.push_back([](QPrinter&) { return true; });
        {
            auto target = PrintTarget::create();
            QVERIFY(target->Open(setup));
            QVERIFY(target->isOpen());
            LabelSheet::DrawLabel(*target, *doc, 5, 20);
            target->NewPage();
            target->DrawBlock(*second, 300, 310, 100, 50);
            // No explicit End: the job ends when the target goes.
        }
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        QCOMPARE(recorder.jobs.size(), 1);
        const RecordedJob& job = recorder.jobs[0];
        QCOMPARE(job.events, (QStringList{"open", "draw 1 (5, 20)", "page 2", "draw 2 (300, 310)", "end"}));
        QVERIFY(job.opened);
        QVERIFY(job.ended);
        QCOMPARE(job.pages, 2);
        QCOMPARE(job.blocks.size(), 2);

        const RecordedBlock& b = job.blocks[0];
        QCOMPARE(b.page, 1);
        QCOMPARE(b.x, 5.0);
        QCOMPARE(b.y, 20.0);
        QCOMPARE(b.width, 540.0);
        QCOMPARE(b.height, 648.0);
        QCOMPARE(b.text, doc->toPlainText());
        const int T = doc->characterCount() - 1;
        QStringList runs;
        for (const RecordedRun& r : b.runs)
            runs << runText(r);
        // Line ends carry formats too: the one at 35 is plain, the one at 37
        // belongs to the first heading run.
        QCOMPARE(runs, (QStringList{
                           "0+5 DejaVu Sans Mono 10 bold #000000",
                           "5+24 DejaVu Sans Mono 8 #000000",
                           "29+6 DejaVu Sans Mono 10 bold #ff0000",
                           "35+2 DejaVu Sans Mono 8 #000000",
                           "37+5 DejaVu Sans Mono 8 bold underline #000000",
                           "42+10 DejaVu Sans Mono 8 #000000",
                           "52+3 DejaVu Sans Mono 8 bold underline #000000",
                           QStringLiteral("55+%1 DejaVu Sans Mono 8 #000000").arg(T - 55),
                       }));
        QCOMPARE(b.runAt(30)->colour, QColor(255, 0, 0));
        QVERIFY(!b.runAt(T));

        const RecordedBlock& c = job.blocks[1];
        QCOMPARE(c.page, 2);
        QCOMPARE(c.x, 300.0);
        QCOMPARE(c.y, 310.0);
        QCOMPARE(c.width, 100.0);
        QCOMPARE(c.height, 50.0);
        QCOMPARE(c.text, QStringLiteral("N0CALL"));
        QCOMPARE(c.runs.size(), 1);
        QCOMPARE(c.runs[0].family, second->defaultFont().family());
    }

    void recordingTargetCancelledDrawsNothing()
    {
        PrintRecorder recorder;
        PrinterSetup setup;
        const auto doc = labelDocument();
        auto target = PrintTarget::create();
        QVERIFY(!target->Open(setup)); // no scripted answer: the operator cancels
        QVERIFY(!target->isOpen());
        target->DrawBlock(*doc, 5, 20, 540, 648);
        target->NewPage();
        target->End();
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        const RecordedJob& job = recorder.jobs[0];
        QCOMPARE(job.events, QStringList{QStringLiteral("cancel")});
        QVERIFY(!job.opened);
        QVERIFY(!job.ended);
        QCOMPARE(job.pages, 0);
        QVERIFY(job.blocks.isEmpty());
    }

    void realTargetCancelledWritesNothing()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cancelled.pdf"));
        PrinterSetup setup;
        setup.printer().setOutputFormat(QPrinter::PdfFormat);
        setup.printer().setOutputFileName(pdf);
        const auto doc = labelDocument();
        PrinterPrintTarget target;
        QVERIFY(!target.Open(setup));
        QVERIFY(!target.isOpen());
        target.DrawBlock(*doc, 5, 20, 540, 648);
        target.NewPage();
        target.End();
        QVERIFY(!QFile::exists(pdf));
    }

    // Two labels on two pages of a PDF: each first word at its origin, from the
    // printable area, on its page, the sizes and the red run as laid down, and
    // nothing outside the block.
    void realTargetDrawsInPointsFromThePrintableArea()
    {
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        PrinterSetup setup;
        const auto doc = labelDocument();
        const QString before = doc->toHtml();

        scripted().printAnswers.push_back(printToPdf(pdf));
        PrinterPrintTarget target;
        QVERIFY(target.Open(setup));
        LabelSheet::DrawLabel(target, *doc, 5, 20);
        target.NewPage();
        LabelSheet::DrawLabel(target, *doc, 300, 310);
        target.End();
        QVERIFY(!target.isOpen());

        // The document on screen is left as it was.
        QCOMPARE(doc->toHtml(), before);
        QVERIFY(!doc->documentLayout()->paintDevice());
        QCOMPARE(doc->textWidth(), -1.0);

        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 2);
        const QList<QPointF> origins = {onDefaultPage(QPointF(5, 20)), onDefaultPage(QPointF(300, 310))};
        for (int page = 1; page <= 2; ++page) {
            const QList<PdfWord> words = text.onPage(page);
            QCOMPARE(words.size(), 17);
            const QPointF o = origins[page - 1];
            QCOMPARE(words.first().text, QStringLiteral("K1ABC"));
            QVERIFY2(qAbs(words.first().box.left() - o.x()) < 1.5 && qAbs(words.first().box.top() - o.y()) < 1.5,
                     qPrintable(QStringLiteral("page %1: K1ABC at (%2, %3)").arg(page)
                                    .arg(words.first().box.left()).arg(words.first().box.top())));
            const QRectF block(o, QSizeF(540, 648));
            for (const PdfWord& w : words)
                QVERIFY2(block.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box), qPrintable(w.text));
        }

        checkPointSizes(text);
        if (QTest::currentTestFailed())
            return;
        const PdfWord* call = text.find(QStringLiteral("W2XYZ"));

        // The partner call is red; the own call is not.
        const QImage img = renderPage(pdf, 1, dir.filePath(QStringLiteral("page1")));
        QVERIFY(!img.isNull());
        QVERIFY(redPixels(img, call->box.toAlignedRect()) > 10);
        QCOMPARE(redPixels(img, text.find(QStringLiteral("K1ABC"))->box.toAlignedRect()), 0);
    }

    // The page range chosen in the print dialog, to a file: the job has the
    // run's pages of the range only, each with its own label. A range that
    // none of the run's pages is in writes nothing and says why, as does a
    // run that ends before the range it was opened for.
    void realTargetPrintsOnlyTheChosenPages_data()
    {
        QTest::addColumn<int>("said");  // the pages the job is opened for
        QTest::addColumn<int>("drawn"); // the pages then drawn
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed"); // the run's page of each page of the PDF; none: nothing
        QTest::addColumn<QString>("reason");
        QTest::newRow("3 pages, all") << 3 << 3 << 0 << 0 << QList<int>{1, 2, 3} << QString();
        QTest::newRow("3 pages, 2 to 2") << 3 << 3 << 2 << 2 << QList<int>{2} << QString();
        QTest::newRow("3 pages, 2 to 3") << 3 << 3 << 2 << 3 << QList<int>{2, 3} << QString();
        QTest::newRow("3 pages, 3 to 9") << 3 << 3 << 3 << 9 << QList<int>{3} << QString();
        QTest::newRow("3 pages, 4 to 5")
            << 3 << 3 << 4 << 5 << QList<int>{}
            << QStringLiteral("the labels fill 3 pages, none of which is among the pages chosen in the print dialog "
                              "(pages 4 to 5)");
        QTest::newRow("1 page, 2 to 2")
            << 1 << 1 << 2 << 2 << QList<int>{}
            << QStringLiteral("the labels fill 1 page, which is not among the pages chosen in the print dialog "
                              "(page 2)");
        QTest::newRow("3 pages said, 1 drawn, 3 to 3")
            << 3 << 1 << 3 << 3 << QList<int>{}
            << QStringLiteral("the labels fill 1 page, which is not among the pages chosen in the print dialog "
                              "(page 3)");
    }

    void realTargetPrintsOnlyTheChosenPages()
    {
        QFETCH(int, said);
        QFETCH(int, drawn);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        QFETCH(QString, reason);
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        PrinterSetup setup;
        const auto doc = labelDocument();
        scripted().printAnswers.push_back(printPagesToPdf(pdf, from, to, false));
        PrinterPrintTarget target;
        const bool opened = target.Open(setup, said);
        QCOMPARE(scripted().events.value(0).code, said);
        // Each page's label lower down the page than the last.
        for (int page = 1; page <= drawn && target.isOpen(); ++page) {
            if (page > 1)
                target.NewPage();
            LabelSheet::DrawLabel(target, *doc, 5, 100 * page);
        }
        const bool ended = target.End();
        const QString failure = QStringLiteral("Could not print to the file \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(pdf), reason);
        if (printed.isEmpty()) {
            QVERIFY(!ended);
            QCOMPARE(target.Failure(), failure);
            QCOMPARE(opened, drawn != said);
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QVERIFY(opened && ended);
        QCOMPARE(target.Failure(), QString());
        compareLabelPages(pdf, printed);
    }

    // Reverse chosen in the print dialog, to a file: the pages chosen come
    // last page first, each with its own label, a blank page chosen too.
    void realTargetPrintsLastPageFirst_data()
    {
        QTest::addColumn<int>("from"); // none: 0
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed"); // the run's page of each page of the PDF; 0 for the blank one
        QTest::newRow("4 pages") << 0 << 0 << QList<int>{0, 3, 2, 1};
        QTest::newRow("4 pages, 2 to 3") << 2 << 3 << QList<int>{3, 2};
    }

    void realTargetPrintsLastPageFirst()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        PrinterSetup setup;
        const auto doc = labelDocument();
        scripted().printAnswers.push_back(printPagesToPdf(pdf, from, to, true));
        PrinterPrintTarget target;
        QVERIFY(target.Open(setup, 4));
        // Each page's label lower down the page than the last; page 4 blank.
        for (int page = 1; page <= 4; ++page) {
            if (page > 1)
                target.NewPage();
            if (page < 4)
                LabelSheet::DrawLabel(target, *doc, 5, 100 * page);
        }
        QVERIFY(target.End());
        compareLabelPages(pdf, printed);
    }

    // Copies chosen in the print dialog for a file, which no scheduler makes:
    // the file holds every one, collated as whole runs or each page as many
    // times in a row, also last page first and of a range. A run of three
    // pages, each page's label lower down than the last.
    void realTargetPrintsCopiesIntoAFile_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("from"); // none: 0
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed"); // the run's page of each page of the PDF
        QTest::newRow("3 copies, collated") << 3 << true << false << 0 << 0 << QList<int>{1, 2, 3, 1, 2, 3, 1, 2, 3};
        QTest::newRow("3 copies, not collated")
            << 3 << false << false << 0 << 0 << QList<int>{1, 1, 1, 2, 2, 2, 3, 3, 3};
        QTest::newRow("2 copies, collated, 2 to 3") << 2 << true << false << 2 << 3 << QList<int>{2, 3, 2, 3};
        QTest::newRow("2 copies, collated, reverse, 2 to 3") << 2 << true << true << 2 << 3 << QList<int>{3, 2, 3, 2};
        QTest::newRow("2 copies, not collated, reverse, 2 to 3")
            << 2 << false << true << 2 << 3 << QList<int>{3, 3, 2, 2};
        QTest::newRow("1 copy, not collated") << 1 << false << false << 0 << 0 << QList<int>{1, 2, 3};
    }

    void realTargetPrintsCopiesIntoAFile()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(bool, reverse);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        PrinterSetup setup;
        const auto doc = labelDocument();
        scripted().printAnswers.push_back([=](QPrinter& printer) {
            printPagesToPdf(pdf, from, to, reverse)(printer);
            printer.setCopyCount(copies);
            printer.setCollateCopies(collate);
            return true;
        });
        PrinterPrintTarget target;
        QVERIFY(target.Open(setup, 3));
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                target.NewPage();
            LabelSheet::DrawLabel(target, *doc, 5, 100 * page);
        }
        QVERIFY2(target.End(), qPrintable(target.Failure()));
        compareLabelPages(pdf, printed);
    }

    // Grayscale chosen in the print dialog for a PDF: the red call prints grey.
    void grayscalePrintsNoColour()
    {
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("grey.pdf"));
        PrinterSetup setup;
        const auto doc = labelDocument();
        scripted().printAnswers.push_back([pdf](QPrinter& p) {
            p.setOutputFileName(pdf);
            p.setColorMode(QPrinter::GrayScale);
            return true;
        });
        PrinterPrintTarget target;
        QVERIFY(target.Open(setup));
        LabelSheet::DrawLabel(target, *doc, 5, 20);
        QVERIFY(target.End());
        const PdfText text = readPdf(pdf);
        const PdfWord* call = text.find(QStringLiteral("W2XYZ"));
        QVERIFY(call);
        const QImage img = renderPage(pdf, 1, dir.filePath(QStringLiteral("grey")));
        const QRect area = call->box.toAlignedRect();
        int grey = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                grey += c.red() < 200 && c.red() == c.green() && c.green() == c.blue();
            }
        QVERIFY(grey > 10);
        QCOMPARE(redPixels(img, area), 0);
        // The document on screen keeps its red.
        QTextCursor c(doc.get());
        c.setPosition(31);
        QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
    }

    // The label areas lay sizes as pixels (one to the program's point): on
    // paper they print as that many points.
    void pixelSizedTextPrintsAtThatManyPoints()
    {
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("pixels.pdf"));
        QTextDocument doc;
        StyledText::setText(&doc, QStringLiteral("K1ABC Confirms 2 Way QSO With W2XYZ\n"));
        StyledText::setFont(&doc, 0, 36, Mono);
        StyledText::setSize(&doc, 0, 36, 8);
        StyledText::setSize(&doc, 30, 5, 10);
        PrinterSetup setup;
        scripted().printAnswers.push_back(printToPdf(pdf));
        PrinterPrintTarget target;
        QVERIFY(target.Open(setup));
        LabelSheet::DrawLabel(target, doc, 5, 20);
        target.End();

        const PdfText text = readPdf(pdf);
        checkPointSizes(text);
        // The document itself keeps its pixel sizes.
        QCOMPARE(StyledText::styleAt(&doc, 6)->size, 8.0f);
    }

    // A text too tall for the block: the lines that fit, whole, and not one more;
    // the rest is dropped, not continued on a page of its own.
    void realTargetCutsTextThatDoesNotFit()
    {
        if (!havePoppler())
            QSKIP("pdftotext (poppler-utils) is needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("tall.pdf"));
        PrinterSetup setup;
        const auto doc = tallDocument(100);
        const int chars = doc->characterCount();

        scripted().printAnswers.push_back(printToPdf(pdf));
        {
            PrinterPrintTarget target;
            QVERIFY(target.Open(setup));
            LabelSheet::DrawLabel(target, *doc, 5, 20);
        }
        QCOMPARE(doc->characterCount(), chars);

        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        const QRectF block = onDefaultPage(QRectF(5, 20, 540, 648));
        QList<int> numbers;
        QList<QRectF> lineBoxes;
        for (const PdfWord& w : text.words) {
            QVERIFY2(block.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box),
                     qPrintable(QStringLiteral("%1 at %2,%3-%4,%5").arg(w.text).arg(w.box.left())
                                    .arg(w.box.top()).arg(w.box.right()).arg(w.box.bottom())));
            if (w.text.startsWith(QLatin1String("Line"))) {
                numbers << w.text.mid(4).toInt();
                lineBoxes << w.box;
            }
        }
        // The wide word wraps inside the block instead of running past it.
        QVERIFY(text.words.first().text.startsWith(QLatin1Char('W')));
        QVERIFY(text.words.first().box.width() <= 540.5);
        QVERIFY(numbers.size() > 40);
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], i + 1);
        QVERIFY(!text.find(QStringLiteral("Line100")));
        // The next line would have ended below the block.
        const qreal pitch = lineBoxes.last().top() - lineBoxes[lineBoxes.size() - 2].top();
        QVERIFY2(lineBoxes.last().bottom() + pitch > block.bottom(),
                 qPrintable(QStringLiteral("last line ends at %1, pitch %2").arg(lineBoxes.last().bottom()).arg(pitch)));
    }

    // The scheduler's answer to a job as the real target reads it: taken
    // also where the scheduler ignored or substituted some of the job's
    // attributes, since the job prints (told of a failure, the operator
    // would print it twice); refused with the scheduler's reason, or the
    // answer's name where it gave none.
    void schedulerAnswerIsRead_data()
    {
        QTest::addColumn<QString>("status"); // as IPP names it
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal"); // none: taken
        QTest::newRow("taken") << QStringLiteral("successful-ok") << QStringLiteral("successful-ok") << QString();
        QTest::newRow("taken, attributes ignored or substituted")
            << QStringLiteral("successful-ok-ignored-or-substituted-attributes")
            << QStringLiteral("successful-ok-ignored-or-substituted-attributes") << QString();
        QTest::newRow("taken, attributes conflicting") << QStringLiteral("successful-ok-conflicting-attributes")
                                                        << QString() << QString();
        const QString rejecting = QStringLiteral("Destination \"Q\" is not accepting jobs.");
        QTest::newRow("not accepting jobs") << QStringLiteral("server-error-not-accepting-jobs") << rejecting
                                            << rejecting;
        QTest::newRow("refused without a reason") << QStringLiteral("client-error-not-found") << QStringLiteral(" ")
                                                  << QStringLiteral("client-error-not-found");
    }

    void schedulerAnswerIsRead()
    {
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        const int code = ippErrorValue(status.toLatin1().constData());
        QVERIFY2(code >= 0 && QString::fromLatin1(ippErrorString(ipp_status_t(code))) == status, qPrintable(status));
        QCOMPARE(schedulerRefusal(code, message), refusal);
    }
};

BREVITO_TEST_MAIN(TestPrintTarget)
#include "test_printtarget.moc"
