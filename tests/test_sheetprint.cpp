// Printing onto a real label sheet: an 8253-compatible sheet of 2 x 5 labels
// of 4" x 2" on US Letter. End to end into PDF files, read back with poppler,
// as a new operator on a fresh machine prints: no page setup made and the C
// locale. Also the operator's page setup, the print dialog's memory within a
// run, and prints that fail (a vanished output folder, a full disk).
#include "ChildRun.h"
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "TestMain.h"

#include "ListBox.h"
#include "PrinterSetup.h"
#include "RecordingPrintTarget.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextEdit>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using namespace testsupport;

namespace {

// A fresh Debian machine runs in the C locale, whose paper is A4. Set before
// anything reads the locale.
const bool cLocale = [] {
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    return true;
}();

// Set in the child process that prints onto a "full disk": the file size
// limit in bytes.
const char* const FileSizeLimitVar = "BREVITO_TEST_FILE_SIZE_LIMIT";

// The label of a row and column of the sheet, in points from the paper's edge.
QRectF labelRect(int row, int column)
{
    return QRectF(column == 1 ? 11.25 : 312.75, 36 + 144 * (row - 1), 288, 144);
}

constexpr qreal Tolerance = 1.5;

void setPopups(int row, int column)
{
    winMain()->popupRow()->setCurrentText(QString::number(row));
    winMain()->popupColumn()->setCurrentText(QString::number(column));
}

// The words of a text, sorted: pdftotext gives them in its own reading order.
QStringList wordsOf(const QString& text)
{
    QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    words.sort();
    return words;
}

QStringList sorted(QStringList words)
{
    words.sort();
    return words;
}

QString describe(const PdfWord& w)
{
    return QStringLiteral("\"%1\" at %2, %3 to %4, %5")
        .arg(w.text)
        .arg(w.box.left())
        .arg(w.box.top())
        .arg(w.box.right())
        .arg(w.box.bottom());
}

bool inside(const QRectF& label, const PdfWord& w)
{
    return label.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(w.box);
}

} // namespace

class TestSheetPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString newPath(const QString& suffix)
    {
        return m_dir.filePath(QStringLiteral("f%1").arg(++m_files) + suffix);
    }

    void open(int qsos)
    {
        const QString log = newPath(QStringLiteral(".sql"));
        QVERIFY(writeMldxLog(log, ordinaryQsos(qsos)));
        openMainWindow(log, ordinaryStation());
        QCOMPARE(list()->ListCount(), qsos);
        scripted().clear();
    }

    // Prints the composed label as a single label at the slot into a PDF.
    PdfText printSingle(int row, int column)
    {
        setPopups(row, column);
        const QString pdf = newPath(QStringLiteral(".pdf"));
        scripted().printAnswers.push_back(printToPdf(pdf));
        modGlobals::PrintInfo();
        return readPdf(pdf);
    }

    // Runs the full-disk case of the current test in a child process whose
    // files may not grow past a few kilobytes; true when this is the parent.
    bool ranInChild()
    {
        if (testsupport::inChild(FileSizeLimitVar))
            return false;
        // A watchdog only: the child prints one small label.
        const testsupport::ChildEnd end = testsupport::runInChild(FileSizeLimitVar, 120000, QStringLiteral("4096"));
        [&] {
            QVERIFY2(!end.crashed && end.code == 0, qPrintable(end.output));
            QVERIFY2(end.output.contains(QStringLiteral("PASS   : TestSheetPrint::") +
                                         QString::fromLatin1(QTest::currentTestFunction())),
                     qPrintable(end.output));
        }();
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(cLocale);
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
    }

    void init()
    {
        initSession();
        scripted().pageSetupAnswers.clear();
    }
    void cleanup() { cleanupSession(); }

    // Without a page setup the page is the sheet's, though the locale's paper
    // is A4 and its default margins are Qt's.
    void defaultPageIsTheSheet()
    {
        QCOMPARE(QLocale().measurementSystem(), QLocale::MetricSystem);
        PrinterSetup setup;
        const QPageLayout l = setup.printer().pageLayout();
        QCOMPARE(l.pageSize().id(), QPageSize::Letter);
        QCOMPARE(l.orientation(), QPageLayout::Portrait);
        QCOMPARE(l.margins(QPageLayout::Point), QMarginsF(18, 18, 18, 18));
        QCOMPARE(l.paintRect(QPageLayout::Point), QRectF(18, 18, 612 - 36, 792 - 36));
        // An empty kept page setup leaves it so.
        setup.SetSetupString(QString());
        QCOMPARE(setup.printer().pageLayout().margins(QPageLayout::Point), QMarginsF(18, 18, 18, 18));
    }

    void singleLabelLiesOnItsLabel_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        for (int row = 1; row <= 5; ++row)
            for (int column = 1; column <= 2; ++column)
                QTest::addRow("row %d, column %d", row, column) << row << column;
    }

    void singleLabelLiesOnItsLabel()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        open(3);
        clickRow(list(), 1);
        winMain()->textQSLVia()->setText(QStringLiteral("W1QSLV"));
        const QString label = modGlobals::strLabelText;
        QVERIFY(label.startsWith(QStringLiteral("KB1ABC Confirms 2 Way QSO With VE3XBZ Via W1QSLV\n")));
        QVERIFY(label.contains(QStringLiteral("Apartment 4")));

        const PdfText text = printSingle(row, column);
        QCOMPARE(text.pages, 1);
        QCOMPARE(text.pageSizes.value(0), QSizeF(612, 792));
        // All of the label is printed, and all of it on its label.
        QStringList printed;
        for (const PdfWord& w : text.words)
            printed << w.text;
        QCOMPARE(sorted(printed), wordsOf(label));
        const QRectF slot = labelRect(row, column);
        for (const PdfWord& w : text.words)
            QVERIFY2(inside(slot, w), qPrintable(describe(w)));
    }

    // Ten labels from row 1, column 1: one page, each label on its own label
    // of the sheet, in the order of the run.
    void multiLabelRunOfTenLiesOnTheSheet()
    {
        open(10);
        winMain()->ckBoxMultiLabel()->setChecked(true);
        setPopups(1, 1);
        auto selectAll = [] {
            clickRow(list(), 0);
            for (int r = 1; r < 10; ++r)
                clickRow(list(), r, Qt::ControlModifier);
            QCOMPARE(list()->SelCount(), 10);
        };
        // The recording target gives the text of each label in run order.
        QStringList labels;
        selectAll();
        {
            PrintRecorder recorder;
            scripted().printAnswers.push_back([](QPrinter&) { return true; });
            modGlobals::PrintInfo();
            QCOMPARE(recorder.jobs.size(), 1);
            for (const RecordedBlock& b : recorder.jobs[0].blocks)
                labels << b.text;
        }
        QCOMPARE(labels.size(), 10);

        selectAll();
        const QString pdf = newPath(QStringLiteral(".pdf"));
        scripted().printAnswers.push_back(printToPdf(pdf));
        modGlobals::PrintInfo();
        QCOMPARE(list()->SelCount(), 0);
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        QCOMPARE(text.pageSizes.value(0), QSizeF(612, 792));
        QList<QStringList> onLabel(10);
        for (const PdfWord& w : text.words) {
            int slot = -1;
            for (int i = 0; i < 10 && slot < 0; ++i)
                if (inside(labelRect(i / 2 + 1, i % 2 + 1), w))
                    slot = i;
            QVERIFY2(slot >= 0, qPrintable(describe(w)));
            onLabel[slot] << w.text;
        }
        for (int i = 0; i < 10; ++i)
            QCOMPARE(sorted(onLabel[i]), wordsOf(labels[i]));
        if (qEnvironmentVariableIsSet("BREVITO_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("BREVITO_KEEP_PDF"));
    }

    // The operator's page setup replaces the default page: its paper, upright
    // also when it was set up in landscape, and its margins move every label
    // by the same amount.
    void pageSetupReplacesTheDefaultPage_data()
    {
        QTest::addColumn<QPageLayout>("layout");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QPointF>("moved");
        const QMarginsF m36(36, 36, 36, 36);
        QTest::newRow("margins of 36 pt")
            << QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, m36, QPageLayout::Point)
            << QSizeF(612, 792) << QPointF(18, 18);
        QTest::newRow("A4 landscape, margins of 10 and 30 pt")
            << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 30, 10, 10),
                           QPageLayout::Point)
            << QSizeF(595, 842) << QPointF(-8, 12);
    }

    void pageSetupReplacesTheDefaultPage()
    {
        QFETCH(QPageLayout, layout);
        QFETCH(QSizeF, page);
        QFETCH(QPointF, moved);
        open(3);
        clickRow(list(), 0);
        const PdfText before = printSingle(1, 1);
        const PdfWord* first = before.find(QStringLiteral("KB1ABC"));
        QVERIFY(first);
        QVERIFY(inside(labelRect(1, 1), *first));

        QPageLayout opened;
        scripted().pageSetupAnswers.push_back([&](QPrinter& p) {
            opened = p.pageLayout();
            return p.setPageLayout(layout);
        });
        App()->_PageSetup_Action();
        // The page setup dialog opened on the default page.
        QCOMPARE(opened.pageSize().id(), QPageSize::Letter);
        QCOMPARE(opened.margins(QPageLayout::Point), QMarginsF(18, 18, 18, 18));

        for (int column = 1; column <= 2; ++column) {
            const PdfText with = printSingle(1, column);
            QCOMPARE(with.pageSizes.value(0), page);
            const PdfWord* call = with.find(QStringLiteral("KB1ABC"));
            QVERIFY(call);
            // The columns' origins stay 295 pt apart, as without a page setup.
            const QPointF expected = first->box.topLeft() + QPointF(column == 2 ? 295 : 0, 0) + moved;
            QVERIFY2(qAbs(call->box.left() - expected.x()) < 0.5 && qAbs(call->box.top() - expected.y()) < 0.5,
                     qPrintable(QStringLiteral("column %1: at %2, %3 instead of %4, %5")
                                    .arg(column)
                                    .arg(call->box.left())
                                    .arg(call->box.top())
                                    .arg(expected.x())
                                    .arg(expected.y())));
        }
    }

    // Within a run the print dialog opens on the output file that the last
    // print chose, also when that print failed; a cancelled dialog changes
    // nothing.
    void printDialogRemembersTheOutputFile()
    {
        open(3);
        clickRow(list(), 0);
        const QString first = newPath(QStringLiteral(".pdf"));
        const QString gone = m_dir.filePath(QStringLiteral("gone/labels.pdf"));
        QStringList opened;
        auto answer = [&](const QString& path, bool ok) {
            scripted().printAnswers.push_back([&opened, path, ok](QPrinter& p) {
                opened << p.outputFileName();
                if (!path.isEmpty())
                    p.setOutputFileName(path);
                return ok;
            });
        };
        answer(first, true);
        answer(QString(), true);
        answer(m_dir.filePath(QStringLiteral("cancelled.pdf")), false);
        answer(gone, true);
        answer(QString(), false);
        for (int i = 0; i < 5; ++i)
            modGlobals::PrintInfo();
        QCOMPARE(opened, (QStringList{QString(), first, first, first, gone}));
        QVERIFY(QFile::exists(first));
        QCOMPARE(scripted().messages().size(), 1); // the print into the vanished folder
    }

    // A print that cannot be written says so, naming the file and the
    // system's reason; nothing half-written is left where the labels were
    // to go, and a Multi-Label run keeps its selection, preview and print copy.
    void failedPrintSaysSoAndLosesNothing_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<bool>("multiLabel");
        QTest::newRow("vanished folder, Multi-Label") << false << true;
        QTest::newRow("vanished folder, single label") << false << false;
        QTest::newRow("full disk, Multi-Label") << true << true;
        QTest::newRow("full disk, single label") << true << false;
    }

    void failedPrintSaysSoAndLosesNothing()
    {
        QFETCH(bool, fullDisk);
        QFETCH(bool, multiLabel);
        if (fullDisk && ranInChild())
            return;
        open(4);
        if (multiLabel)
            winMain()->ckBoxMultiLabel()->setChecked(true);
        setPopups(1, 1);
        clickRow(list(), 0);
        if (multiLabel) {
            clickRow(list(), 1, Qt::ControlModifier);
            clickRow(list(), 3, Qt::ControlModifier);
            // The preview of a stored row other than the topmost, the row
            // the run composes last (it goes from the last selected row up):
            // a failed run must bring this one back.
            modGlobals::intRow = 3;
            modGlobals::FormatTextSingleQSO(modGlobals::intRow);
        }
        const int selected = list()->SelCount();
        QCOMPARE(selected, multiLabel ? 3 : 1);
        const QString label = modGlobals::strLabelText;
        QVERIFY(label.contains(multiLabel ? QStringLiteral("VE3XDZ") : QStringLiteral("VE3XA")));
        const QString status = winMain()->statTxtMultiLabels()->text();
        QCOMPARE(status, multiLabel ? QStringLiteral("Label 1 of 3") : QString());

        QTemporaryDir out;
        QString pdf;
        QString reason;
        if (fullDisk) {
            // The file of an earlier print is left as it was.
            pdf = QDir(out.path()).filePath(QStringLiteral("labels.pdf"));
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the labels printed before");
            old.close();
            reason = qt_error_string(EFBIG);
        } else {
            const QString folder = QDir(out.path()).filePath(QStringLiteral("stick"));
            QVERIFY(QDir().mkpath(folder));
            pdf = folder + QStringLiteral("/labels.pdf");
            QVERIFY(QDir(folder).removeRecursively());
            reason = qt_error_string(ENOENT);
        }
        scripted().printAnswers.push_back(printToPdf(pdf));
        if (fullDisk) {
            rlimit was{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &was), 0);
            rlimit small = was;
            small.rlim_cur = qEnvironmentVariable(FileSizeLimitVar).toULong();
            // Past the limit a write fails with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            modGlobals::PrintInfo();
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &was), 0);
        } else {
            modGlobals::PrintInfo();
        }

        QCOMPARE(scripted().log(),
                 (QStringList{QStringLiteral("print"),
                              QStringLiteral("msg:Could not print to the file \"%1\": %2").arg(pdf, reason)}));
        QCOMPARE(list()->SelCount(), selected);
        QVERIFY(list()->Selected(0));
        QCOMPARE(modGlobals::strLabelText, label);
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), label);
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), label);
        QCOMPARE(winMain()->statTxtMultiLabels()->text(), status);
        if (fullDisk) {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the labels printed before"));
            QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("labels.pdf")});
        } else {
            QVERIFY(!QFileInfo::exists(QFileInfo(pdf).path()));
        }

        // Printed again, now where it can be written, the same labels print.
        const QString good = QDir(out.path()).filePath(QStringLiteral("again.pdf"));
        scripted().printAnswers.push_back(printToPdf(good));
        modGlobals::PrintInfo();
        const PdfText text = readPdf(good);
        int labels = 0;
        for (const PdfWord& w : text.words)
            labels += w.text == QLatin1String("KB1ABC");
        QCOMPARE(labels, selected);
        QCOMPARE(list()->SelCount(), multiLabel ? 0 : 1);
    }
};

BREVITO_TEST_MAIN(TestSheetPrint)
#include "test_sheetprint.moc"
