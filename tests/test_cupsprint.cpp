// Printing through Qt's own print and page-setup dialogs onto a real CUPS
// queue whose default paper is A4, as an operator who only presses Print: the
// A4Queue of a scheduler of the tests' own (scripts/test-cups), a cups-pdf
// printer, whose PDFs are read back. cups-pdf writes them through
// Ghostscript, whose fonts carry no text: the words of each label are counted
// and their boxes compared with the sheet's labels, not their letters.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "ListBox.h"
#include "PrinterSetup.h"
#include "RecordingPrintTarget.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

using namespace testsupport;

namespace {

// Set by scripts/test: the folder of the tests' own scheduler. Inside
// scripts/test these cases must run, not skip.
const char* const SchedulerVar = "BREVITO_TEST_CUPS";

QString schedulerDir()
{
    return qEnvironmentVariable(SchedulerVar);
}

QString pdfDir()
{
    return schedulerDir() + QStringLiteral("/pdf");
}

// Before anything reads them: only the tests' scheduler is talked to, and
// the C locale of a fresh machine, whose paper is A4.
const bool environment = [] {
    if (!schedulerDir().isEmpty())
        qputenv("CUPS_SERVER", (schedulerDir() + QStringLiteral("/cups.sock")).toLocal8Bit());
    // A destination of the operator's own would win over the scheduler's default.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    return true;
}();

// The program's real print and page-setup dialogs; messages are answered
// from the script, as in every test.
class RealPrintDialogs : public ScriptedDialogs {
public:
    bool PrintDialog(QPrinter& printer) override { return m_qt.PrintDialog(printer); }
    bool PageSetupDialog(QPrinter& printer) override { return m_qt.PageSetupDialog(printer); }

private:
    QtDialogs m_qt;
};

// Plays the operator at each modal dialog that comes up while it lives: the
// action runs on it once, and must end it. A dialog still up after its
// action has returned is cancelled, so that no case can hang.
class DialogOperator : public QObject {
public:
    explicit DialogOperator(std::function<void(QDialog*)> action) : m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogOperator::look);
        m_timer.start(20);
    }
    int met = 0;
    bool leftOpen = false;

private:
    void look()
    {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || m_acting.contains(d))
            return;
        if (m_handled.contains(d)) {
            leftOpen = true;
            d->reject();
            return;
        }
        m_handled << d;
        m_acting << d;
        ++met;
        // Not from within this timer's own call: a dialog that the action
        // brings up is looked for by it as well.
        QTimer::singleShot(0, this, [this, dialog = QPointer<QDialog>(d)] {
            if (dialog)
                m_action(dialog);
            m_acting.removeAll(dialog);
        });
    }

    std::function<void(QDialog*)> m_action;
    QList<QPointer<QDialog>> m_handled;
    QList<QPointer<QDialog>> m_acting; // whose action has not returned yet
    QTimer m_timer;
};

QPushButton* button(QDialog* d, QDialogButtonBox::StandardButton which)
{
    const auto* box = d->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// The operator who only presses Print in the print dialog; nothing else.
void pressPrint(QDialog* d)
{
    if (!qobject_cast<QPrintDialog*>(d))
        return;
    if (QPushButton* print = button(d, QDialogButtonBox::Ok))
        print->click();
}

// The operator who looks at the printer's properties first, confirms them
// as they are, then presses Print.
void lookAtPropertiesThenPrint(QDialog* d)
{
    if (!qobject_cast<QPrintDialog*>(d)) {
        // The properties, shown from the print dialog.
        if (QPushButton* ok = button(d, QDialogButtonBox::Ok))
            ok->click();
        return;
    }
    if (auto* properties = d->findChild<QPushButton*>(QStringLiteral("properties")))
        properties->click(); // returns once they are confirmed
    pressPrint(d);
}

// The label of a row and column of the sheet, in points from the paper's
// edge: 4" x 2", the top margin 0.5", the left edges at 0.15625" and 4.34375".
QRectF labelRect(int row, int column)
{
    return QRectF(column == 1 ? 11.25 : 312.75, 36 + 144 * (row - 1), 288, 144);
}

// Ghostscript's fonts give a word the box of the font's whole height, some
// 2 pt above and below its letters; the first line of a label at row 4 starts
// at the label's top edge.
constexpr qreal Across = 1.5;
constexpr qreal Down = 2.5;

bool inside(const QRectF& label, const PdfWord& w)
{
    return label.adjusted(-Across, -Down, Across, Down).contains(w.box);
}

QString describe(const PdfWord& w)
{
    return QStringLiteral("a word of page %1 at %2, %3 to %4, %5")
        .arg(w.page)
        .arg(w.box.left())
        .arg(w.box.top())
        .arg(w.box.right())
        .arg(w.box.bottom());
}

int wordCount(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
}

void setPopups(int row, int column)
{
    winMain()->popupRow()->setCurrentText(QString::number(row));
    winMain()->popupColumn()->setCurrentText(QString::number(column));
}

// The operator who opens the printer's properties, sets Pages per sheet to
// the entry that starts with `pages` on their Page tab, confirms them and
// presses Print.
std::function<void(QDialog*)> pagesPerSheetThenPrint(const QString& pages)
{
    return [pages](QDialog* d) {
        if (!qobject_cast<QPrintDialog*>(d)) {
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("pagesPerSheetCombo"));
            const int i = combo ? combo->findText(pages + u' ', Qt::MatchStartsWith) : -1;
            if (i < 0)
                return; // left open: the case fails
            combo->setCurrentIndex(i);
            if (QPushButton* ok = button(d, QDialogButtonBox::Ok))
                ok->click();
            return;
        }
        if (auto* properties = d->findChild<QPushButton*>(QStringLiteral("properties")))
            properties->click();
        pressPrint(d);
    };
}

// The operator who chooses the printer `queue` and two-sided printing on the
// long edge in the print dialog, then presses Print.
void twoSidedOnDuplexQueue(QDialog* d)
{
    auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
    const int i = printers ? printers->findText(QStringLiteral("DuplexQueue")) : -1;
    if (!qobject_cast<QPrintDialog*>(d) || i < 0)
        return;
    printers->setCurrentIndex(i);
    auto* twoSided = d->findChild<QRadioButton*>(QStringLiteral("duplexLong"));
    if (!twoSided || !twoSided->isEnabled())
        return; // the queue offers no two-sided printing: left open, the case fails
    twoSided->setChecked(true);
    pressPrint(d);
}

// The operator who chooses Print to File into `path`, or the queue `queue`,
// in the print dialog and presses Print.
std::function<void(QDialog*)> chooseThenPrint(const QString& queue, const QString& path)
{
    return [queue, path](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!qobject_cast<QPrintDialog*>(d) || !printers || !file)
            return;
        const int i = queue.isEmpty() ? printers->count() - 1 : printers->findText(queue);
        if (i < 0)
            return;
        printers->setCurrentIndex(i);
        if (queue.isEmpty())
            file->setText(path);
        pressPrint(d);
    };
}

// What the job the scheduler recorded says, attribute by attribute, as
// ipptool shows the values.
using JobAttributes = QMap<QString, QString>;

// The scheduler's jobs, of every queue and state, by job id.
QList<int> jobIds()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")});
    if (!lpstat.waitForFinished(30000) || lpstat.exitCode() != 0)
        return {-1};
    QList<int> ids;
    static const QRegularExpression job(QStringLiteral("^\\S+-(\\d+)\\s"), QRegularExpression::MultilineOption);
    for (auto it = job.globalMatch(QString::fromLocal8Bit(lpstat.readAllStandardOutput())); it.hasNext();)
        ids << it.next().captured(1).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every attribute of the job `id`, read back from the scheduler with an
// IPP Get-Job-Attributes request; empty when it cannot be read.
JobAttributes jobAttributes(int id, const QString& folder)
{
    const QString request = folder + QStringLiteral("/get-job-attributes.test");
    QFile f(request);
    if (!f.open(QIODevice::WriteOnly)
        || f.write("{\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
                   " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage attributes-natural-language en\n"
                   " ATTR uri printer-uri $uri\n ATTR integer job-id $job_id\n"
                   " ATTR keyword requested-attributes all\n STATUS successful-ok\n}\n")
               < 0)
        return {};
    f.close();
    const QString socket = QString::fromLatin1(QUrl::toPercentEncoding(schedulerDir() + QStringLiteral("/cups.sock")));
    QProcess ipptool;
    ipptool.start(QStringLiteral("ipptool"), {QStringLiteral("-tv"), QStringLiteral("-d"),
                                              QStringLiteral("job_id=%1").arg(id),
                                              QStringLiteral("ipp://%1/printers/").arg(socket), request});
    if (!ipptool.waitForFinished(30000) || ipptool.exitCode() != 0)
        return {};
    // The response's attributes follow the line that says the request passed.
    const QStringList lines = QString::fromLocal8Bit(ipptool.readAllStandardOutput()).split(u'\n');
    static const QRegularExpression attribute(QStringLiteral("^\\s+(\\S+) \\([^)]*\\) = (.*)$"));
    JobAttributes out;
    bool response = false;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("[PASS]")))
            response = true;
        else if (const auto m = attribute.match(line); response && m.hasMatch())
            out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

// The job's options that would gather, scale, turn or mirror the pages or
// print them on both sides: each absent, or with the value of the sheet as
// it is, which the value given here names (an empty one: absent only).
QStringList sheetChangingOptions(const JobAttributes& job)
{
    static const QList<std::pair<QString, QString>> sheet{
        {QStringLiteral("number-up"), QStringLiteral("1")},
        {QStringLiteral("number-up-layout"), QString()},
        {QStringLiteral("page-border"), QString()},
        {QStringLiteral("fit-to-page"), QString()},
        {QStringLiteral("fitplot"), QString()},
        {QStringLiteral("scaling"), QString()},
        {QStringLiteral("natural-scaling"), QString()},
        {QStringLiteral("print-scaling"), QString()},
        {QStringLiteral("ppi"), QString()},
        {QStringLiteral("orientation-requested"), QString()},
        {QStringLiteral("landscape"), QString()},
        {QStringLiteral("mirror"), QString()},
        {QStringLiteral("position"), QString()},
        {QStringLiteral("sides"), QStringLiteral("one-sided")},
        {QStringLiteral("Duplex"), QString()},
    };
    QStringList found;
    for (auto it = job.begin(); it != job.end(); ++it)
        for (const auto& [name, value] : sheet)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0 && (value.isEmpty() || it.value() != value))
                found << it.key() + u'=' + it.value();
    return found;
}

} // namespace

class TestCupsPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    void open(int count)
    {
        const QString log = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_files));
        QVERIFY(writeMldxLog(log, ordinaryQsos(count)));
        openMainWindow(log, ordinaryStation());
        QCOMPARE(list()->ListCount(), count);
        scripted().clear();
    }

    // Waits until the queue has no job left: cups-pdf has written each PDF.
    void waitForQueue()
    {
        QDeadlineTimer deadline(120000);
        for (;;) {
            QProcess lpstat;
            lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
            QVERIFY(lpstat.waitForFinished(30000));
            QVERIFY2(lpstat.exitCode() == 0, lpstat.readAllStandardError().constData());
            if (lpstat.readAllStandardOutput().trimmed().isEmpty())
                return;
            QVERIFY2(!deadline.hasExpired(), "the queue did not finish its jobs");
            QTest::qWait(100);
        }
    }

    // The job of the last print, as the scheduler recorded it.
    JobAttributes m_job;

    // Prints the selection with the real print dialog, on which `operate`
    // plays the operator at each of `dialogs` dialogs, and waits for the
    // queue to write its PDF. The queue gets one job, and it carries no
    // option that changes the sheet.
    void print(QString& pdf, const std::function<void(QDialog*)>& operate, int dialogs)
    {
        waitForQueue();
        if (QTest::currentTestFailed())
            return;
        for (const QString& f : QDir(pdfDir()).entryList(QDir::Files))
            QVERIFY(QFile::remove(pdfDir() + u'/' + f));
        const QList<int> before = jobIds();
        {
            DialogOperator op(operate);
            modGlobals::PrintInfo();
            QCOMPARE(op.met, dialogs);
            QVERIFY(!op.leftOpen);
        }
        QCOMPARE(scripted().messages(), QStringList());
        waitForQueue();
        if (QTest::currentTestFailed())
            return;
        QList<int> jobs = jobIds();
        for (int id : before)
            jobs.removeAll(id);
        QCOMPARE(jobs.size(), 1);
        m_job = jobAttributes(jobs.first(), m_dir.path());
        QVERIFY2(m_job.contains(QStringLiteral("job-printer-uri")), "the job's attributes could not be read back");
        const QStringList changing = sheetChangingOptions(m_job);
        QVERIFY2(changing.isEmpty(), qPrintable(QStringLiteral("the job carries ") + changing.join(u' ')));
        const QStringList pdfs = QDir(pdfDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QVERIFY2(pdfs.size() == 1, qPrintable(pdfs.join(u' ') + QStringLiteral(" in ") + pdfDir()));
        pdf = pdfDir() + u'/' + pdfs.first();
        if (qEnvironmentVariableIsSet("BREVITO_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("BREVITO_KEEP_PDF") + QStringLiteral("/%1-%2.pdf")
                                 .arg(QString::fromLatin1(QTest::currentTestFunction()))
                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    }

    void print(QString& pdf, bool properties = false)
    {
        print(pdf, properties ? lookAtPropertiesThenPrint : pressPrint, properties ? 2 : 1);
    }

    // Prints the composed label through the queue: one page of `page`, the
    // label's words inside the label of `slot` (counted from 0).
    PdfText printOneLabel(const QString& label, int slot, const QSizeF& page,
                          const std::function<void(QDialog*)>& operate = pressPrint, int dialogs = 1)
    {
        QString pdf;
        print(pdf, operate, dialogs);
        if (QTest::currentTestFailed())
            return {};
        const PdfText text = readPdf(pdf);
        [&] {
            QCOMPARE(text.pages, 1);
            QCOMPARE(text.pageSizes.value(0), page);
        }();
        if (!QTest::currentTestFailed())
            onTheirLabels(text, {label}, slot);
        return text;
    }

    // What the operator does in the page-setup dialog.
    enum class Answer { Ok, Cancel, LeaveOpen };

    // Runs File > Page Setup with the real dialog, where `choose` plays the
    // operator; returns the paper the dialog opened on.
    QString pageSetup(const std::function<Answer(QDialog*)>& choose)
    {
        QString shown;
        DialogOperator op([&](QDialog* d) {
            auto* papers = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            if (!qobject_cast<QPageSetupDialog*>(d) || !papers)
                return;
            shown = papers->currentText();
            const Answer a = choose(d);
            if (a == Answer::Cancel)
                d->reject();
            else if (QPushButton* ok = button(d, QDialogButtonBox::Ok); ok && a == Answer::Ok)
                ok->click();
        });
        App()->_PageSetup_Action();
        [&] {
            QCOMPARE(op.met, 1);
            QVERIFY2(!op.leftOpen, "the page setup was left open");
        }();
        return shown;
    }

    // The operator reads the paper the page setup shows, then chooses
    // `paper` and presses OK, or, with no paper, cancels.
    QString pageSetup(const QString& paper)
    {
        return pageSetup([&](QDialog* d) {
            if (paper.isEmpty())
                return Answer::Cancel;
            auto* papers = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            const int i = papers->findText(paper);
            if (i < 0)
                return Answer::LeaveOpen;
            papers->setCurrentIndex(i);
            return Answer::Ok;
        });
    }

    // Opens the main window on twelve QSOs for a Multi-Label run from row 1,
    // column 1, all selected; returns the text of each label in the order
    // of the run.
    QStringList multiLabelRun()
    {
        open(12);
        winMain()->ckBoxMultiLabel()->setChecked(true);
        setPopups(1, 1);
        auto selectAll = [] {
            clickRow(list(), 0);
            for (int r = 1; r < 12; ++r)
                clickRow(list(), r, Qt::ControlModifier);
        };
        QStringList labels;
        selectAll();
        {
            PrintRecorder recorder;
            Dialogs::install(new ScriptedDialogs);
            scripted().printAnswers.push_back([](QPrinter&) { return true; });
            modGlobals::PrintInfo();
            Dialogs::install(new RealPrintDialogs);
            if (recorder.jobs.size() == 1)
                for (const RecordedBlock& b : recorder.jobs[0].blocks)
                    labels << b.text;
        }
        selectAll();
        return labels;
    }

    // A Multi-Label run of twelve printed with `operate` at the dialogs:
    // ten labels on the first page, two on the second, each page the sheet's.
    void printMultiLabelRun(const std::function<void(QDialog*)>& operate, int dialogs)
    {
        const QStringList labels = multiLabelRun();
        QCOMPARE(labels.size(), 12);
        QCOMPARE(list()->SelCount(), 12);
        QString pdf;
        print(pdf, operate, dialogs);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(list()->SelCount(), 0);
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 2);
        QCOMPARE(text.pageSizes, (QList<QSizeF>{QSizeF(612, 792), QSizeF(612, 792)}));
        onTheirLabels(text, labels, 0);
    }

    // Each label of `text` on its own label of the sheet, in order from
    // label `first` (0 for row 1, column 1): the words counted, not read.
    void onTheirLabels(const PdfText& text, const QStringList& labels, int first)
    {
        QList<int> counts(labels.size());
        for (const PdfWord& w : text.words) {
            int label = -1;
            for (int i = 0; i < labels.size() && label < 0; ++i) {
                const int slot = first + i;
                if (w.page == slot / 10 + 1 && inside(labelRect(slot % 10 / 2 + 1, slot % 2 + 1), w))
                    label = i;
            }
            QVERIFY2(label >= 0, qPrintable(describe(w)));
            ++counts[label];
        }
        for (int i = 0; i < labels.size(); ++i)
            QVERIFY2(counts[i] == wordCount(labels[i]),
                     qPrintable(QStringLiteral("label %1: %2 words of %3").arg(i + 1).arg(counts[i]).arg(
                         wordCount(labels[i]))));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(environment);
        const bool inScripts = !schedulerDir().isEmpty();
        if (!inScripts)
            QSKIP("Needs the tests' own CUPS scheduler with its A4 queue: scripts/test starts one. By hand: "
                  "scripts/test-cups start DIR, then BREVITO_TEST_CUPS=DIR.");
        QVERIFY2(havePoppler(), "pdftotext and pdftoppm (poppler-utils) are needed");
        const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
        QVERIFY2(queue.printerName() == QLatin1String("A4Queue"),
                 qPrintable(QStringLiteral("no scheduler with its A4Queue at %1: the default printer is \"%2\"")
                                .arg(qEnvironmentVariable("CUPS_SERVER"), queue.printerName())));
        QCOMPARE(queue.defaultPageSize().key(), QStringLiteral("A4"));
        Dialogs::install(new RealPrintDialogs);
    }

    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    // One label at its slot, on the sheet's page, not on the queue's A4.
    void singleLabelOnTheSheet_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("properties");
        QTest::newRow("row 1, column 1") << 1 << 1 << false;
        QTest::newRow("row 3, column 2") << 3 << 2 << false;
        QTest::newRow("row 5, column 1") << 5 << 1 << false;
        // Confirmed, the properties give the job the queue's default paper.
        QTest::newRow("row 2, column 1, properties looked at") << 2 << 1 << true;
    }

    void singleLabelOnTheSheet()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, properties);
        Watchdog watchdog("a single label through the queue", 180);
        open(3);
        clickRow(list(), 1);
        const QString label = modGlobals::strLabelText;
        QVERIFY(label.contains(QStringLiteral("Apartment 4")));
        setPopups(row, column);
        const PdfText text = printOneLabel(label, 2 * (row - 1) + column - 1, QSizeF(612, 792),
                                           properties ? lookAtPropertiesThenPrint : pressPrint, properties ? 2 : 1);
        if (QTest::currentTestFailed())
            return;
        // Printed again at once, the same.
        QString pdf;
        print(pdf);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readPdf(pdf).pageSizes, text.pageSizes);
    }

    // On a queue whose default paper is the sheet's, the job is the same.
    void letterQueuePrintsTheSheet()
    {
        Watchdog watchdog("a single label through the Letter queue", 180);
        open(3);
        clickRow(list(), 1);
        const QString label = modGlobals::strLabelText;
        setPopups(4, 2);
        // The dialog opens on the printer the last print chose.
        modGlobals::strLastPrinterName = QStringLiteral("LetterQueue");
        printOneLabel(label, 7, QSizeF(612, 792));
        QCOMPARE(modGlobals::strLastPrinterName, QStringLiteral("LetterQueue"));
    }

    // A Multi-Label run of twelve from row 1, column 1: ten labels on the
    // first page, two on the second, each page the sheet's.
    void multiLabelRunOnTheSheet()
    {
        Watchdog watchdog("a Multi-Label run through the queue", 180);
        printMultiLabelRun(pressPrint, 1);
    }

    // Print to File chosen in the same dialog: the program's own PDF, on the
    // sheet's page as well.
    void printToFileOnTheSheet()
    {
        Watchdog watchdog("Print to File through the dialog", 60);
        open(3);
        clickRow(list(), 2);
        const QString label = modGlobals::strLabelText;
        setPopups(4, 1);
        const QString pdf = m_dir.filePath(QStringLiteral("labels%1.pdf").arg(++m_files));
        {
            DialogOperator op([&](QDialog* d) {
                auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
                auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
                if (!qobject_cast<QPrintDialog*>(d) || !printers || !file)
                    return;
                printers->setCurrentIndex(printers->count() - 1);
                file->setText(pdf);
                pressPrint(d);
            });
            modGlobals::PrintInfo();
            QCOMPARE(op.met, 1);
            QVERIFY(!op.leftOpen);
        }
        QCOMPARE(scripted().messages(), QStringList());
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        QCOMPARE(text.pageSizes.value(0), QSizeF(612, 792));
        onTheirLabels(text, {label}, 6);
        // Qt's own PDF keeps the letters.
        QVERIFY(text.find(QStringLiteral("KB1ABC")));
    }

    // The paper the operator chose in Page Setup is the job's paper; the
    // labels keep their places from the top of the page.
    void pageSetupPaperIsTheJobsPaper_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QSizeF>("page");
        QTest::newRow("US Legal") << QStringLiteral("US Legal") << QSizeF(612, 1008);
        QTest::newRow("A4") << QStringLiteral("A4") << QSizeF(595, 842);
    }

    void pageSetupPaperIsTheJobsPaper()
    {
        QFETCH(QString, paper);
        QFETCH(QSizeF, page);
        Watchdog watchdog("a page setup's page through the queue", 180);
        open(3);
        clickRow(list(), 0);
        const QString label = modGlobals::strLabelText;
        pageSetup(paper);
        QVERIFY(!modGlobals::strPrinterSetupString.isEmpty());
        setPopups(2, 2);
        printOneLabel(label, 3, page);
    }

    // A paper the queue does not list (a page setup made on another
    // printer, of a size of its own) is the job's paper all the same.
    void unlistedPaperIsTheJobsPaper()
    {
        Watchdog watchdog("a paper the queue does not list", 180);
        open(3);
        clickRow(list(), 0);
        const QString label = modGlobals::strLabelText;
        {
            PrinterSetup other;
            const QMarginsF margins(18, 18, 18, 18);
            const QPageSize fiveByNine(QSizeF(360, 648), QPageSize::Point, QString(), QPageSize::ExactMatch);
            QVERIFY(other.printer().setPageLayout(
                QPageLayout(fiveByNine, QPageLayout::Portrait, margins, QPageLayout::Point)));
            modGlobals::strPrinterSetupString = other.SetupString();
        }
        setPopups(2, 1);
        printOneLabel(label, 2, QSizeF(360, 648));
    }

    // Page Setup opens again on the paper chosen in it, also after a
    // cancelled one.
    void pageSetupReopensOnItsPaper_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::newRow("US Letter") << QStringLiteral("US Letter");
        QTest::newRow("US Legal") << QStringLiteral("US Legal");
        // The queue's other name of the sheet's paper.
        QTest::newRow("ANSI A") << QStringLiteral("ANSI A");
    }

    void pageSetupReopensOnItsPaper()
    {
        QFETCH(QString, paper);
        Watchdog watchdog("page setups", 60);
        // Before any page setup it opens on the sheet's paper.
        QCOMPARE(pageSetup(QString()), QStringLiteral("US Letter"));
        QCOMPARE(modGlobals::strPrinterSetupString, QString());
        pageSetup(paper);
        const QString kept = modGlobals::strPrinterSetupString;
        QVERIFY(!kept.isEmpty());
        QCOMPARE(pageSetup(QString()), paper);
        QCOMPARE(modGlobals::strPrinterSetupString, kept);
        QCOMPARE(pageSetup(QString()), paper);
    }

    // Pages per sheet chosen in the printer's properties: the sheet prints
    // as it is, a page to a sheet, every label on its label.
    void pagesPerSheetKeepsTheSheet_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<bool>("multiLabel");
        QTest::newRow("2, a single label") << QStringLiteral("2") << false;
        QTest::newRow("4, a single label") << QStringLiteral("4") << false;
        QTest::newRow("2, a Multi-Label run of 12") << QStringLiteral("2") << true;
        QTest::newRow("4, a Multi-Label run of 12") << QStringLiteral("4") << true;
    }

    void pagesPerSheetKeepsTheSheet()
    {
        QFETCH(QString, pages);
        QFETCH(bool, multiLabel);
        Watchdog watchdog("pages per sheet", 180);
        if (multiLabel) {
            printMultiLabelRun(pagesPerSheetThenPrint(pages), 2);
            return;
        }
        open(3);
        clickRow(list(), 1);
        const QString label = modGlobals::strLabelText;
        setPopups(3, 2);
        printOneLabel(label, 5, QSizeF(612, 792), pagesPerSheetThenPrint(pages), 2);
    }

    // Two-sided chosen in the print dialog, on a queue that offers it: the
    // job is one-sided, each page of the run a sheet of its own.
    void twoSidedChoiceIsOneSided()
    {
        Watchdog watchdog("two-sided chosen", 180);
        printMultiLabelRun(twoSidedOnDuplexQueue, 1);
        QVERIFY2(m_job.value(QStringLiteral("job-printer-uri")).endsWith(QLatin1String("/DuplexQueue")),
                 qPrintable(m_job.value(QStringLiteral("job-printer-uri"))));
        QCOMPARE(m_job.value(QStringLiteral("sides")), QStringLiteral("one-sided"));
    }

    // A queue that gathers pages by its own default: the job says one page
    // to a sheet, and the run prints as it does on any other queue.
    void queueDefaultKeepsTheSheet()
    {
        Watchdog watchdog("a queue that gathers pages", 180);
        printMultiLabelRun(chooseThenPrint(QStringLiteral("GatheringQueue"), QString()), 1);
        QVERIFY2(m_job.value(QStringLiteral("job-printer-uri")).endsWith(QLatin1String("/GatheringQueue")),
                 qPrintable(m_job.value(QStringLiteral("job-printer-uri"))));
    }

    // Landscape in Page Setup: the page keeps its paper and margins and
    // prints upright, the label on its label.
    void landscapePageSetupPrintsUpright()
    {
        Watchdog watchdog("a landscape page setup", 180);
        open(3);
        clickRow(list(), 0);
        const QString label = modGlobals::strLabelText;
        pageSetup([&](QDialog* d) {
            auto* turn = d->findChild<QRadioButton*>(QStringLiteral("landscape"));
            if (!turn)
                return Answer::LeaveOpen;
            turn->click();
            return Answer::Ok;
        });
        const QString kept = modGlobals::strPrinterSetupString;
        QVERIFY(!kept.isEmpty());
        QCOMPARE(QUrlQuery(kept).queryItemValue(QStringLiteral("paper")), QStringLiteral("Letter"));
        QCOMPARE(QUrlQuery(kept).queryItemValue(QStringLiteral("margins")), QStringLiteral("18,18,18,18"));
        QCOMPARE(QUrlQuery(kept).queryItemValue(QStringLiteral("orientation")), QStringLiteral("landscape"));
        setPopups(4, 1);
        printOneLabel(label, 6, QSizeF(612, 792));
    }

    // A paper the queue does not list, kept from a page setup on another
    // printer: Page Setup opens on it, and OK keeps it.
    void pageSetupReopensOnAnUnlistedPaper()
    {
        Watchdog watchdog("page setups of a paper the queue does not list", 180);
        open(3);
        clickRow(list(), 0);
        const QString label = modGlobals::strLabelText;
        {
            PrinterSetup other;
            const QPageSize fiveByNine(QSizeF(360, 648), QPageSize::Point, QString(), QPageSize::ExactMatch);
            QVERIFY(other.printer().setPageLayout(QPageLayout(fiveByNine, QPageLayout::Portrait,
                                                              QMarginsF(18, 18, 18, 18), QPageLayout::Point)));
            modGlobals::strPrinterSetupString = other.SetupString();
        }
        QSizeF shownSize;
        const QString shown = pageSetup([&](QDialog* d) {
            auto* width = d->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
            auto* height = d->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
            auto* units = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            if (!width || !height || !units)
                return Answer::LeaveOpen;
            // In points, whatever unit the dialog shows.
            const auto unit = QPageSize::Unit(units->currentData().value<QPageLayout::Unit>());
            shownSize = QPageSize(QSizeF(width->value(), height->value()), unit, QString(), QPageSize::ExactMatch)
                            .size(QPageSize::Point);
            return Answer::Ok;
        });
        QCOMPARE(shown, QStringLiteral("Custom"));
        QVERIFY2(qAbs(shownSize.width() - 360) < 0.05 && qAbs(shownSize.height() - 648) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(shownSize.width()).arg(shownSize.height())));
        const QUrlQuery kept(modGlobals::strPrinterSetupString);
        QCOMPARE(kept.queryItemValue(QStringLiteral("width")), QStringLiteral("360"));
        QCOMPARE(kept.queryItemValue(QStringLiteral("height")), QStringLiteral("648"));
        setPopups(2, 1);
        printOneLabel(label, 2, QSizeF(360, 648));
    }

    // Print to File chosen in the dialog: the next print's dialog opens on
    // Print to File into that file, so Print writes it again and the queue
    // gets no job; a print to a queue after it is remembered in its turn.
    void printToFileIsRemembered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("labels.pdf") << QStringLiteral("labels%1.pdf");
        QTest::newRow("a name that does not end in .pdf") << QStringLiteral("labels%1");
    }

    void printToFileIsRemembered()
    {
        QFETCH(QString, name);
        Watchdog watchdog("the last print's choice", 180);
        open(3);
        clickRow(list(), 2);
        const QString label = modGlobals::strLabelText;
        setPopups(4, 1);
        const QString pdf = m_dir.filePath(name.arg(++m_files));
        waitForQueue();
        const QList<int> jobs = jobIds();
        {
            DialogOperator op(chooseThenPrint(QString(), pdf));
            modGlobals::PrintInfo();
            QCOMPARE(op.met, 1);
            QVERIFY(!op.leftOpen);
        }
        QVERIFY(QFile::remove(pdf));
        QString shown;
        {
            DialogOperator op([&](QDialog* d) {
                if (auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename")))
                    shown = file->text();
                pressPrint(d);
            });
            modGlobals::PrintInfo();
            QCOMPARE(op.met, 1);
            QVERIFY(!op.leftOpen);
        }
        QCOMPARE(scripted().messages(), QStringList());
        QCOMPARE(shown, pdf);
        waitForQueue();
        QCOMPARE(jobIds(), jobs);
        QVERIFY2(QFile::exists(pdf), "the file was not written again");
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        onTheirLabels(text, {label}, 6);

        QVERIFY(QFile::remove(pdf));
        QString out;
        print(out, chooseThenPrint(QStringLiteral("LetterQueue"), QString()), 1);
        if (QTest::currentTestFailed())
            return;
        print(out);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_job.value(QStringLiteral("job-printer-uri")).endsWith(QLatin1String("/LetterQueue")));
        QVERIFY(!QFile::exists(pdf));
    }
};

BREVITO_TEST_MAIN(TestCupsPrint)
#include "test_cupsprint.moc"
