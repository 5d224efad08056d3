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

#include "LabelSheet.h"
#include "ListBox.h"
#include "PrintTarget.h"
#include "PrinterSetup.h"
#include "RecordingPrintTarget.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QScopeGuard>

#include <cups/cups.h>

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
// from the script, as in every test, and so is the print dialog while the
// script has an answer for it.
class RealPrintDialogs : public ScriptedDialogs {
public:
    bool PrintDialog(QPrinter& printer, int pages) override
    {
        if (!printAnswers.empty())
            return ScriptedDialogs::PrintDialog(printer, pages);
        return m_qt.PrintDialog(printer, pages);
    }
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

// The text of Qt's message box showing `text`, as the operator reads it
// and a screen reader reads it out; the box is closed then.
QString readInMessageBox(const QString& text)
{
    QString read = QStringLiteral("(no message box)");
    DialogOperator op([&](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        QAccessibleInterface* shown = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
        if (shown)
            read = shown->text(QAccessible::Name);
        if (box)
            box->done(QMessageBox::Ok);
    });
    QtDialogs().MsgBox(text);
    return read;
}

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

// The operator who chooses the queue `queue`, or Print to File into `path`,
// then on the dialog's Options the pages `from` to `to` (none: 0), the odd
// (1) or even (2) pages and `copies` copies, and presses Print. The largest
// page the dialog offers goes to `lastPage`.
std::function<void(QDialog*)> choosePagesThenPrint(const QString& queue, const QString& path, int from, int to,
                                                   int pageSet, int copies, int* lastPage)
{
    return [=](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* range = d->findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* first = d->findChild<QSpinBox*>(QStringLiteral("from"));
        auto* last = d->findChild<QSpinBox*>(QStringLiteral("to"));
        auto* set = d->findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
        auto* count = d->findChild<QSpinBox*>(QStringLiteral("copies"));
        if (!qobject_cast<QPrintDialog*>(d) || !printers || !file || !range || !first || !last || !set || !count)
            return; // left open: the case fails
        const int i = queue.isEmpty() ? printers->count() - 1 : printers->findText(queue);
        if (i < 0)
            return;
        printers->setCurrentIndex(i);
        if (queue.isEmpty())
            file->setText(path);
        *lastPage = first->maximum();
        if (from > 0) {
            range->click();
            first->setValue(from);
            last->setValue(to);
        }
        if (pageSet > 0)
            set->setCurrentIndex(pageSet);
        count->setValue(copies);
        pressPrint(d);
    };
}

// The operator who chooses the queue `queue`, or Print to File, ticks
// Reverse in the print dialog, when `reverse`, and then does what `then`
// does: the dialog sets its options anew for each printer chosen.
std::function<void(QDialog*)> reverseThen(const QString& queue, bool reverse,
                                          const std::function<void(QDialog*)>& then)
{
    return [=](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* order = d->findChild<QCheckBox*>(QStringLiteral("reverse"));
        if (!qobject_cast<QPrintDialog*>(d) || !printers || !order)
            return; // left open: the case fails
        const int i = queue.isEmpty() ? printers->count() - 1 : printers->findText(queue);
        if (i < 0)
            return;
        printers->setCurrentIndex(i);
        order->setChecked(reverse);
        then(d);
    };
}

// Whether the kept page setup's margins are `margins`, in points.
bool keptMargins(const QMarginsF& margins)
{
    const QStringList kept =
        QUrlQuery(modGlobals::strPrinterSetupString).queryItemValue(QStringLiteral("margins")).split(u',');
    const qreal want[] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    if (kept.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (qAbs(kept.at(i).toDouble() - want[i]) > 0.01)
            return false;
    return true;
}

// Runs `program` with `arguments`; its output, or why it failed.
QString run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess p;
    p.start(program, arguments);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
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
                   // The job's name is shown only to its owner.
                   " ATTR name requesting-user-name $user\n"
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

// The job's options that would gather, scale, turn, mirror or thin out the
// pages or print them on both sides: each absent, or with the value of the
// sheet as it is, which the value given here names (an empty one: absent
// only). Those the queue's defaults would otherwise fill in must be there.
QStringList sheetChangingOptions(const JobAttributes& job, const QString& pageSet)
{
    const QList<std::pair<QString, QString>> sheet{
        {QStringLiteral("number-up"), QStringLiteral("1")},
        {QStringLiteral("number-up-layout"), QString()},
        {QStringLiteral("page-border"), QStringLiteral("none")},
        {QStringLiteral("fit-to-page"), QStringLiteral("false")},
        {QStringLiteral("fitplot"), QString()},
        {QStringLiteral("scaling"), QStringLiteral("100")},
        {QStringLiteral("natural-scaling"), QString()},
        {QStringLiteral("print-scaling"), QStringLiteral("none")},
        {QStringLiteral("ppi"), QString()},
        {QStringLiteral("orientation-requested"), QStringLiteral("portrait")},
        {QStringLiteral("landscape"), QStringLiteral("false")},
        {QStringLiteral("mirror"), QStringLiteral("false")},
        {QStringLiteral("position"), QStringLiteral("center")},
        {QStringLiteral("sides"), QStringLiteral("one-sided")},
        {QStringLiteral("Duplex"), QString()},
        {QStringLiteral("page-set"), pageSet},
        {QStringLiteral("page-ranges"), QString()},
        {QStringLiteral("PageRegion"), QString()},
    };
    // What the job states so that the sheet prints as it is: the one-sided
    // choice of a PPD that has a Duplex option, and every page of the job.
    const QList<std::pair<QString, QString>> stated{
        {QStringLiteral("Duplex"), QStringLiteral("None")},
        {QStringLiteral("page-ranges"), QStringLiteral("1-2147483647")},
    };
    QStringList found;
    for (auto it = job.begin(); it != job.end(); ++it)
        for (const auto& [name, value] : sheet)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0 && (value.isEmpty() || it.value() != value)
                && !stated.contains({it.key(), it.value()}))
                found << it.key() + u'=' + it.value();
    for (const auto& [name, value] : sheet)
        if (!value.isEmpty() && !job.contains(name))
            found << name + QStringLiteral(" left to the queue's default");
    if (!job.contains(QStringLiteral("page-ranges")))
        found << QStringLiteral("page-ranges left to the queue's default");
    return found;
}

// The PostScript that the filters made of the job `job` for cups-pdf, as
// the test scheduler keeps it; empty when there is none.
QByteArray keptPostScript(const JobAttributes& job)
{
    const QString id = job.value(QStringLiteral("job-id"));
    const QDir ps(schedulerDir() + QStringLiteral("/ps"));
    const QStringList files = ps.entryList({QStringLiteral("*job_%1.ps").arg(id)}, QDir::Files);
    if (id.isEmpty() || files.size() != 1)
        return {};
    QFile f(ps.filePath(files.first()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The one PDF the queue wrote for the last print.
QString queuesPdf()
{
    const QStringList pdfs = QDir(pdfDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    return pdfs.size() == 1 ? pdfDir() + u'/' + pdfs.first() : QString();
}

// Dark pixels of a page rendered at 72 dpi within `width` points of its
// edges, where no label reaches: a border drawn round the page.
int inkAtTheEdges(const QImage& page, int width)
{
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const bool edge = x < width || y < width || x >= page.width() - width || y >= page.height() - width;
            n += edge && qGray(page.pixel(x, y)) < 128;
        }
    return n;
}

// The operator who chooses the queue `queue`, sets `copies` copies and
// Collate on or off, and presses Print.
std::function<void(QDialog*)> chooseCopiesThenPrint(const QString& queue, int copies, bool collate)
{
    return [=](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* count = d->findChild<QSpinBox*>(QStringLiteral("copies"));
        auto* collated = d->findChild<QCheckBox*>(QStringLiteral("collate"));
        if (!qobject_cast<QPrintDialog*>(d) || !printers || !count || !collated)
            return; // left open: the case fails
        const int i = printers->findText(queue);
        if (i < 0)
            return;
        printers->setCurrentIndex(i);
        count->setValue(copies);
        collated->setChecked(collate);
        pressPrint(d);
    };
}

// The operator who chooses Print to File into `path`, the pages `from` to
// `to` (none: 0), Reverse where `reverse`, `copies` copies and Collate on
// or off, and presses Print.
std::function<void(QDialog*)> copiesIntoAFileThenPrint(const QString& path, int from, int to, bool reverse,
                                                       int copies, bool collate)
{
    return [=](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* range = d->findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* first = d->findChild<QSpinBox*>(QStringLiteral("from"));
        auto* last = d->findChild<QSpinBox*>(QStringLiteral("to"));
        auto* order = d->findChild<QCheckBox*>(QStringLiteral("reverse"));
        auto* count = d->findChild<QSpinBox*>(QStringLiteral("copies"));
        auto* collated = d->findChild<QCheckBox*>(QStringLiteral("collate"));
        if (!qobject_cast<QPrintDialog*>(d) || !printers || !file || !range || !first || !last || !order || !count
            || !collated)
            return; // left open: the case fails
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(path);
        if (from > 0) {
            range->click();
            first->setValue(from);
            last->setValue(to);
        }
        order->setChecked(reverse);
        count->setValue(copies);
        collated->setChecked(collate);
        pressPrint(d);
    };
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
    // How far a page setup's margins move the sheet from its default place.
    QPointF m_sheetMoved;
    // What the last Multi-Label run through the queue printed.
    PdfText m_lastRun;

    // Prints the selection into a new file through the real print dialog,
    // on which `operate`, made for that file's path, plays the operator:
    // nothing reaches the queue, and nothing is said.
    void printToFile(QString& pdf, const std::function<std::function<void(QDialog*)>(QString&)>& operate)
    {
        pdf = m_dir.filePath(QStringLiteral("labels%1.pdf").arg(++m_files));
        waitForQueue();
        const QList<int> jobs = jobIds();
        {
            DialogOperator op(operate(pdf));
            modGlobals::PrintInfo();
            QCOMPARE(op.met, 1);
            QVERIFY(!op.leftOpen);
        }
        QCOMPARE(scripted().messages(), QStringList());
        waitForQueue();
        QCOMPARE(jobIds(), jobs);
    }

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
        QVERIFY2(scripted().messages().isEmpty(), qPrintable(scripted().messages().join(u'\n')));
        waitForQueue();
        if (QTest::currentTestFailed())
            return;
        QList<int> jobs = jobIds();
        for (int id : before)
            jobs.removeAll(id);
        QCOMPARE(jobs.size(), 1);
        m_job = jobAttributes(jobs.first(), m_dir.path());
        QVERIFY2(m_job.contains(QStringLiteral("job-printer-uri")), "the job's attributes could not be read back");
        // The program itself leaves out the pages not chosen: every page of
        // the job prints.
        const QStringList changing = sheetChangingOptions(m_job, QStringLiteral("all"));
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

    // Opens the main window on twelve QSOs for a Multi-Label run of the
    // first `count` rows from `row`, `column`, those selected; returns the
    // text of each label in the order of the run.
    QStringList multiLabelRun(int count = 12, int row = 1, int column = 1)
    {
        open(12);
        winMain()->ckBoxMultiLabel()->setChecked(true);
        setPopups(row, column);
        auto selectAll = [count] {
            clickRow(list(), 0);
            for (int r = 1; r < count; ++r)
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

    // A Multi-Label run of `count` (twelve: ten labels on the first page,
    // two on the second) from `row`, `column` printed with `operate` at the
    // dialogs: every page there, each the sheet's, each label on its label.
    void printMultiLabelRun(const std::function<void(QDialog*)>& operate, int dialogs, int count = 12, int row = 1,
                            int column = 1)
    {
        const QStringList labels = multiLabelRun(count, row, column);
        QCOMPARE(labels.size(), count);
        QCOMPARE(list()->SelCount(), count);
        QString pdf;
        print(pdf, operate, dialogs);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(list()->SelCount(), 0);
        const PdfText text = readPdf(pdf);
        m_lastRun = text;
        const int first = 2 * (row - 1) + column - 1;
        const int pages = (first + count - 1) / 10 + 1;
        QCOMPARE(text.pages, pages);
        QCOMPARE(text.pageSizes, QList<QSizeF>(pages, QSizeF(612, 792)));
        onTheirLabels(text, labels, first);
    }

    // Each label of `text` on its own label of the sheet, in order from
    // label `first` (0 for row 1, column 1): the words counted, not read.
    // Every page upright. `printed` names the page of the run that each
    // page of the PDF is, where they are not the same; the labels of the
    // run's other pages are not there; a page named 0 is blank. The labels
    // are where the sheet is, `m_sheetMoved` from its default place.
    void onTheirLabels(const PdfText& text, const QStringList& labels, int first, QList<int> printed = {})
    {
        if (printed.isEmpty())
            for (int page = 1; page <= text.pages; ++page)
                printed << page;
        QCOMPARE(text.rotations, QList<int>(text.pages, 0));
        QCOMPARE(printed.size(), text.pages);
        QList<int> counts(labels.size());
        for (const PdfWord& w : text.words) {
            int label = -1;
            for (int i = 0; i < labels.size() && label < 0; ++i) {
                const int slot = first + i;
                if (printed.value(w.page - 1) == slot / 10 + 1 && inside(labelRect(slot % 10 / 2 + 1, slot % 2 + 1).translated(m_sheetMoved), w))
                    label = i;
            }
            QVERIFY2(label >= 0, qPrintable(describe(w)));
            ++counts[label];
        }
        for (int i = 0; i < labels.size(); ++i) {
            const int times = int(std::count(printed.begin(), printed.end(), (first + i) / 10 + 1));
            // Ghostscript's fonts at times part a word in two, as pdftotext
            // reads them; a word missing or another label's is caught.
            QVERIFY2(counts[i] >= times * wordCount(labels[i]) && counts[i] <= times * (wordCount(labels[i]) + 1),
                     qPrintable(QStringLiteral("label %1: %2 words of %3, on %4 page(s)")
                                    .arg(i + 1)
                                    .arg(counts[i])
                                    .arg(wordCount(labels[i]))
                                    .arg(times)));
        }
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

    void init()
    {
        initSession();
        m_sheetMoved = QPointF();
    }
    void cleanup()
    {
        cleanupSession();
        // A case that failed may have left its job on the scheduler, where
        // it would hold up the cases after it.
        if (!schedulerDir().isEmpty()) {
            QProcess cancel;
            cancel.start(QStringLiteral("cancel"), {QStringLiteral("-a")});
            QVERIFY(cancel.waitForFinished(30000));
            QVERIFY2(cancel.exitCode() == 0, cancel.readAllStandardError().constData());
        }
    }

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

    // Queues whose own defaults would turn, mirror, scale, move, gather or
    // thin out the pages: the job says the sheet's value of each, and one
    // label at row 1, column 1, and a Multi-Label run of ten from row 5,
    // column 1 (two pages), print as on any other queue.
    void queueDefaultsKeepTheSheet_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("multiLabel");
        for (const char* queue :
             {"Landscape4Queue", "ReverseLandscape5Queue", "ReversePortrait6Queue", "LandscapeQueue", "MirrorQueue",
              "OddPagesQueue", "EvenPagesQueue", "FitToPageQueue", "PrintScalingFitQueue", "HalfScaleQueue",
              "BottomRightQueue", "FourUpQueue", "MarginsFitToPageQueue", "MarginsPrintScalingFitQueue"}) {
            QTest::addRow("%s, a single label", queue) << QString::fromLatin1(queue) << false;
            QTest::addRow("%s, a Multi-Label run of 10", queue) << QString::fromLatin1(queue) << true;
        }
        // Defaults of copies, two-sided printing (a PPD option set by the
        // queue), the PPD's own landscape, pages and a border round them.
        for (const char* queue :
             {"CopiesQueue", "TwoSidedDuplexQueue", "TurnedPpdQueue", "PageTwoQueue", "PageBorderQueue"}) {
            QTest::addRow("%s, a single label", queue) << QString::fromLatin1(queue) << false;
            QTest::addRow("%s, a Multi-Label run of 10", queue) << QString::fromLatin1(queue) << true;
        }
    }

    void queueDefaultsKeepTheSheet()
    {
        QFETCH(QString, queue);
        QFETCH(bool, multiLabel);
        Watchdog watchdog("a queue of its own defaults", 180);
        if (multiLabel) {
            printMultiLabelRun(chooseThenPrint(queue, QString()), 1, 10, 5, 1);
        } else {
            open(3);
            clickRow(list(), 1);
            const QString label = modGlobals::strLabelText;
            setPopups(1, 1);
            printOneLabel(label, 0, QSizeF(612, 792), chooseThenPrint(queue, QString()), 1);
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + queue),
                 qPrintable(m_job.value(QStringLiteral("job-printer-uri"))));
        // One copy, as the dialog said: each page printed once.
        const int pages = multiLabel ? 2 : 1;
        QCOMPARE(m_job.value(QStringLiteral("copies")), QStringLiteral("1"));
        QCOMPARE(m_job.value(QStringLiteral("job-impressions-completed")), QString::number(pages));
        // What the filters told the printer: one-sided, upright, one copy.
        const QByteArray ps = keptPostScript(m_job);
        QVERIFY2(!ps.isEmpty(), "the job's PostScript was not kept");
        QVERIFY2(!ps.contains("/Duplex true"), "the filters printed two-sided");
        QVERIFY2(!ps.contains("/Orientation 1"), "the filters turned the page");
        QVERIFY2(!ps.contains("%RBINumCopies:") || ps.contains("%RBINumCopies: 1\n"),
                 "the filters asked the printer for copies");
        if (queue == QLatin1String("TwoSidedDuplexQueue")) {
            QCOMPARE(m_job.value(QStringLiteral("Duplex")), QStringLiteral("None"));
            QVERIFY(ps.contains("<</Duplex false>>setpagedevice"));
        }
        if (queue == QLatin1String("TurnedPpdQueue"))
            QCOMPARE(m_job.value(QStringLiteral("Orientation")), QStringLiteral("Portrait"));
        // No border round any page.
        const QString pdf = queuesPdf();
        QVERIFY(!pdf.isEmpty());
        for (int page = 1; page <= pages; ++page)
            QCOMPARE(inkAtTheEdges(renderPage(pdf, page, m_dir.filePath(QStringLiteral("edges"))), 8), 0);
    }

    // The copies and the collation chosen in the print dialog, also where
    // they are Qt's own defaults, whatever the queue's defaults say: a
    // Multi-Label run of twelve (two pages). Collated copies come as whole
    // runs; uncollated, each page once with the printer asked for the copies.
    void dialogCopiesAndCollationHold_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("printed"); // the run's page of each page of the PDF
        QTest::newRow("2 copies by default, 1 chosen") << QStringLiteral("CopiesQueue") << 1 << false
                                                       << QList<int>{1, 2};
        QTest::newRow("2 copies by default, 1 chosen, collated") << QStringLiteral("CopiesQueue") << 1 << true
                                                                 << QList<int>{1, 2};
        QTest::newRow("collated by default, 2 copies uncollated")
            << QStringLiteral("CollatedQueue") << 2 << false << QList<int>{1, 2};
        QTest::newRow("collated by default, 2 copies collated")
            << QStringLiteral("CollatedQueue") << 2 << true << QList<int>{1, 2, 1, 2};
        QTest::newRow("uncollated by default, 2 copies collated")
            << QStringLiteral("UncollatedQueue") << 2 << true << QList<int>{1, 2, 1, 2};
        QTest::newRow("uncollated by default, 3 copies uncollated")
            << QStringLiteral("UncollatedQueue") << 3 << false << QList<int>{1, 2};
    }

    void dialogCopiesAndCollationHold()
    {
        QFETCH(QString, queue);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<int>, printed);
        Watchdog watchdog("copies and collation", 180);
        const QStringList labels = multiLabelRun(12, 1, 1);
        QCOMPARE(labels.size(), 12);
        QString pdf;
        print(pdf, chooseCopiesThenPrint(queue, copies, collate), 1);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + queue),
                 qPrintable(m_job.value(QStringLiteral("job-printer-uri"))));
        QCOMPARE(m_job.value(QStringLiteral("copies")), QString::number(copies));
        QCOMPARE(m_job.value(QStringLiteral("job-impressions-completed")), QString::number(2 * copies));
        // Each copy of each page, as the filters had it made.
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, printed.size());
        onTheirLabels(text, labels, 0, printed);
        const QByteArray ps = keptPostScript(m_job);
        QVERIFY2(!ps.isEmpty(), "the job's PostScript was not kept");
        const int byThePrinter = copies * 2 / printed.size();
        QVERIFY2(ps.contains(QStringLiteral("%RBINumCopies: %1\n").arg(byThePrinter).toLatin1())
                     || (byThePrinter == 1 && !ps.contains("%RBINumCopies:")),
                 qPrintable(QStringLiteral("the printer is not asked for %1 copies").arg(byThePrinter)));
    }

    // The job's name in the queue's list says what it prints: the call of a
    // single label, the number of labels of a Multi-Label run.
    void jobIsNamedForItsLabels_data()
    {
        QTest::addColumn<int>("labels"); // 0: a single label
        QTest::addColumn<QString>("name");
        QTest::newRow("a single label") << 0 << QStringLiteral("VE3XBZ");
        QTest::newRow("a Multi-Label run of 12") << 12 << QStringLiteral("12 labels");
        QTest::newRow("a Multi-Label run of 1") << 1 << QStringLiteral("1 label");
    }

    void jobIsNamedForItsLabels()
    {
        QFETCH(int, labels);
        QFETCH(QString, name);
        Watchdog watchdog("the job's name", 180);
        const auto operate = chooseThenPrint(QStringLiteral("LetterQueue"), QString());
        if (labels > 0) {
            printMultiLabelRun(operate, 1, labels);
        } else {
            open(3);
            clickRow(list(), 1);
            const QString label = modGlobals::strLabelText;
            setPopups(1, 1);
            printOneLabel(label, 0, QSizeF(612, 792), operate, 1);
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_job.value(QStringLiteral("job-name")), name);
    }

    // Page Setup shows the page in inches, as the sheet is measured; what it
    // keeps is what the operator chose: nothing on Cancel, the margins to the
    // point on OK, also those it shows rounded.
    void pageSetupShowsInches()
    {
        Watchdog watchdog("page setup in inches", 60);
        struct Shown {
            QVariant unit;
            QStringList margins; // left, top, right, bottom, as shown
        };
        auto look = [](QDialog* d, Shown& shown) {
            auto* units = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            QList<QDoubleSpinBox*> boxes;
            for (const char* name : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"})
                boxes << d->findChild<QDoubleSpinBox*>(QLatin1String(name));
            if (!units || boxes.contains(nullptr))
                return boxes;
            shown.unit = units->currentData();
            for (QDoubleSpinBox* b : boxes)
                shown.margins << QString::number(b->value(), 'f', 3);
            return boxes;
        };
        const QVariant inches = QVariant::fromValue(QPageLayout::Inch);
        Shown first;
        pageSetup([&](QDialog* d) {
            return look(d, first).contains(nullptr) ? Answer::LeaveOpen : Answer::Cancel;
        });
        QCOMPARE(first.unit, inches);
        QCOMPARE(first.margins, (QStringList{"0.250", "0.250", "0.250", "0.250"}));
        QCOMPARE(modGlobals::strPrinterSetupString, QString());

        // A calibrated page setup: OK with nothing changed keeps it.
        {
            PrinterSetup calibrated;
            calibrated.SetSetupString(QStringLiteral("paper=Letter&orientation=portrait&margins=18.5,23,18,18"));
            modGlobals::strPrinterSetupString = calibrated.SetupString();
        }
        const QString calibrated = modGlobals::strPrinterSetupString;
        QCOMPARE(QUrlQuery(calibrated).queryItemValue(QStringLiteral("margins")), QStringLiteral("18.5,23,18,18"));
        Shown second;
        pageSetup([&](QDialog* d) { return look(d, second).contains(nullptr) ? Answer::LeaveOpen : Answer::Ok; });
        QCOMPARE(second.unit, inches);
        QCOMPARE(second.margins, (QStringList{"0.260", "0.320", "0.250", "0.250"}));
        QCOMPARE(modGlobals::strPrinterSetupString, calibrated);

        // The left margin set to half an inch.
        Shown third;
        pageSetup([&](QDialog* d) {
            const QList<QDoubleSpinBox*> boxes = look(d, third);
            if (boxes.contains(nullptr))
                return Answer::LeaveOpen;
            boxes.first()->setValue(0.5);
            return Answer::Ok;
        });
        QCOMPARE(third.unit, inches);
        const QUrlQuery kept(modGlobals::strPrinterSetupString);
        QCOMPARE(kept.queryItemValue(QStringLiteral("margins")), QStringLiteral("36,23,18,18"));
        QCOMPARE(kept.queryItemValue(QStringLiteral("paper")), QStringLiteral("Letter"));
        // And it opens in inches again, on what it keeps.
        Shown fourth;
        pageSetup([&](QDialog* d) { return look(d, fourth).contains(nullptr) ? Answer::LeaveOpen : Answer::Cancel; });
        QCOMPARE(fourth.unit, inches);
        QCOMPARE(fourth.margins, (QStringList{"0.500", "0.320", "0.250", "0.250"}));
    }

    // The pages chosen in the print dialog, of a Multi-Label run of ten from
    // row 5, column 1 (two pages), on a queue and to a file: only those
    // print, with their labels, and the run ends as after any print. The
    // dialog offers no page past the run's last.
    void chosenPagesPrint_data()
    {
        QTest::addColumn<QString>("queue"); // none: Print to File
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pageSet");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<int>>("printed"); // the run's page of each page printed; 0 for a blank one
        const QString letter = QStringLiteral("LetterQueue");
        QTest::newRow("queue, pages 2 to 2") << letter << 2 << 2 << 0 << 1 << QList<int>{2};
        QTest::newRow("queue, pages 1 to 1") << letter << 1 << 1 << 0 << 1 << QList<int>{1};
        QTest::newRow("queue, pages 1 to 2") << letter << 1 << 2 << 0 << 1 << QList<int>{1, 2};
        QTest::newRow("queue, pages 2 to 2, 2 copies") << letter << 2 << 2 << 0 << 2 << QList<int>{2, 2};
        // The filters would end the even pages of a run of two with a blank page.
        QTest::newRow("queue, even pages") << letter << 0 << 0 << 2 << 1 << QList<int>{2};
        QTest::newRow("queue, odd pages") << letter << 0 << 0 << 1 << 1 << QList<int>{1};
        QTest::newRow("queue, even pages of 2 to 2") << letter << 2 << 2 << 2 << 1 << QList<int>{2};
        QTest::newRow("queue, odd pages of 1 to 2") << letter << 1 << 2 << 1 << 1 << QList<int>{1};
        // None: nothing reaches the queue, and the message says why.
        QTest::newRow("queue, odd pages of 2 to 2") << letter << 2 << 2 << 1 << 1 << QList<int>{};
        QTest::newRow("file, pages 2 to 2") << QString() << 2 << 2 << 0 << 1 << QList<int>{2};
        QTest::newRow("file, pages 1 to 1") << QString() << 1 << 1 << 0 << 1 << QList<int>{1};
    }

    void chosenPagesPrint()
    {
        QFETCH(QString, queue);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pageSet);
        QFETCH(int, copies);
        QFETCH(QList<int>, printed);
        Watchdog watchdog("pages chosen in the print dialog", 180);
        const QStringList labels = multiLabelRun(10, 5, 1);
        QCOMPARE(labels.size(), 10);
        QCOMPARE(list()->SelCount(), 10);
        int lastPage = 0;
        QString pdf;
        if (queue.isEmpty()) {
            printToFile(pdf, [&](QString& file) {
                return choosePagesThenPrint(queue, file, from, to, pageSet, copies, &lastPage);
            });
            if (QTest::currentTestFailed())
                return;
        } else if (printed.isEmpty()) {
            waitForQueue();
            const QList<int> jobs = jobIds();
            {
                DialogOperator op(choosePagesThenPrint(queue, pdf, from, to, pageSet, copies, &lastPage));
                modGlobals::PrintInfo();
                QCOMPARE(op.met, 1);
                QVERIFY(!op.leftOpen);
            }
            QCOMPARE(scripted().messages(),
                     QStringList{QStringLiteral("Could not print on the printer \"%1\": the labels fill 2 pages, none of "
                                                "which is among the pages chosen in the print dialog (the odd pages "
                                                "of 2)").arg(queue)});
            waitForQueue();
            QCOMPARE(jobIds(), jobs);
            QCOMPARE(lastPage, 2);
            QCOMPARE(list()->SelCount(), 10);
            return;
        } else {
            print(pdf, choosePagesThenPrint(queue, pdf, from, to, pageSet, copies, &lastPage), 1);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(m_job.value(QStringLiteral("copies"), QStringLiteral("1")), QString::number(copies));
        }
        QCOMPARE(lastPage, 2);
        QCOMPARE(list()->SelCount(), 0);
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), QString());
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, printed.size());
        QCOMPARE(text.pageSizes, QList<QSizeF>(printed.size(), QSizeF(612, 792)));
        onTheirLabels(text, labels, 8, printed);
    }

    // Pages chosen that the labels do not fill, as a print dialog that does
    // not know the run's pages would allow: nothing reaches the queue and no
    // file is written or replaced; the message says why, and a Multi-Label
    // run keeps its selection to be printed again.
    void pagesPastTheLabelsPrintNothing_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("multiLabel");
        QTest::addColumn<bool>("fileThere"); // a file of that name before the print
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("reason");
        const QString two = QStringLiteral("the labels fill 2 pages, none of which is among the pages chosen in "
                                           "the print dialog (%1)");
        const QString one = QStringLiteral("the labels fill 1 page, which is not among the pages chosen in the "
                                           "print dialog (%1)");
        QTest::newRow("queue, a run of 2 pages, page 3") << false << true << false << 3 << 3 << two.arg(u"page 3");
        QTest::newRow("queue, a run of 2 pages, pages 3 to 9")
            << false << true << false << 3 << 9 << two.arg(u"pages 3 to 9");
        QTest::newRow("queue, a single label, page 2") << false << false << false << 2 << 2 << one.arg(u"page 2");
        QTest::newRow("file, a run of 2 pages, page 3, a file there")
            << true << true << true << 3 << 3 << two.arg(u"page 3");
        QTest::newRow("file, a run of 2 pages, page 3") << true << true << false << 3 << 3 << two.arg(u"page 3");
        QTest::newRow("file, a single label, page 2, a file there")
            << true << false << true << 2 << 2 << one.arg(u"page 2");
    }

    void pagesPastTheLabelsPrintNothing()
    {
        QFETCH(bool, toFile);
        QFETCH(bool, multiLabel);
        QFETCH(bool, fileThere);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, reason);
        Watchdog watchdog("pages past the labels", 120);
        if (multiLabel) {
            QCOMPARE(multiLabelRun(10, 5, 1).size(), 10);
        } else {
            open(3);
            clickRow(list(), 1);
            setPopups(1, 1);
        }
        const int selected = list()->SelCount();
        const QString preview = winMain()->textAreaVisible()->toPlainText();
        const QString path = m_dir.filePath(QStringLiteral("labels%1.pdf").arg(++m_files));
        if (fileThere) {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the labels printed before") > 0);
        }
        waitForQueue();
        for (const QString& f : QDir(pdfDir()).entryList(QDir::Files))
            QVERIFY(QFile::remove(pdfDir() + u'/' + f));
        const QList<int> jobs = jobIds();
        scripted().printAnswers.push_back([&](QPrinter& printer) {
            if (toFile) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
            } else {
                printer.setPrinterName(QStringLiteral("LetterQueue"));
            }
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
            return true;
        });
        modGlobals::PrintInfo();
        const QString failure = toFile ? QStringLiteral("Could not print to the file \"%1\": %2")
                                             .arg(QDir::toNativeSeparators(path), reason)
                                       : QStringLiteral("Could not print on the printer \"LetterQueue\": ") + reason;
        QCOMPARE(scripted().messages(), QStringList{failure});
        waitForQueue();
        QCOMPARE(jobIds(), jobs);
        QCOMPARE(QDir(pdfDir()).entryList(QDir::Files), QStringList());
        if (fileThere) {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("the labels printed before"));
        } else {
            QVERIFY(!QFile::exists(path));
        }
        QCOMPARE(list()->SelCount(), selected);
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), preview);
    }

    // A run that was opened for pages it then does not reach sends no job
    // either: the queue is given no blank page.
    void runEndingBeforeTheChosenPagesSendsNothing()
    {
        Watchdog watchdog("a run that ends before its pages", 120);
        waitForQueue();
        const QList<int> jobs = jobIds();
        scripted().printAnswers.push_back([](QPrinter& printer) {
            printer.setPrinterName(QStringLiteral("LetterQueue"));
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(3, 3);
            return true;
        });
        PrinterSetup setup;
        PrinterPrintTarget target;
        QVERIFY(target.Open(setup, 3));
        QTextDocument label(QStringLiteral("K1ABC"));
        LabelSheet::DrawLabel(target, label, 0, 0);
        QVERIFY(!target.End());
        QCOMPARE(target.Failure(),
                 QStringLiteral("Could not print on the printer \"LetterQueue\": the labels fill 1 page, which is not "
                                "among the pages chosen in the print dialog (page 3)"));
        waitForQueue();
        QCOMPARE(jobIds(), jobs);
    }

    // Each option that the print dialog or a printer's PPD may give the job,
    // in its own letter case and in another, set on the job before it
    // begins: none reaches the scheduler with a value that would change the
    // sheet, and the label prints on its label.
    void jobOptionsKeepTheSheet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        const QList<std::pair<const char*, const char*>> options{
            {"PageSize", "A4"}, {"pagesize", "A4"}, {"PageRegion", "A4"}, {"PAGEREGION", "A4"},
            {"media", "A4"}, {"Media", "Legal"}, {"number-up", "2"}, {"Number-Up", "4"},
            {"number-up-layout", "btrl"}, {"NUMBER-UP-LAYOUT", "btrl"}, {"page-border", "double"},
            {"Page-Border", "single"}, {"fit-to-page", "true"}, {"Fit-To-Page", "true"}, {"fitplot", "true"},
            {"FitPlot", "true"}, {"scaling", "50"}, {"Scaling", "50"}, {"natural-scaling", "50"},
            {"Natural-Scaling", "50"}, {"print-scaling", "fit"}, {"PRINT-SCALING", "fill"}, {"ppi", "300"},
            {"PPI", "300"}, {"orientation-requested", "4"}, {"Orientation-Requested", "6"}, {"landscape", "true"},
            {"Landscape", "true"}, {"mirror", "true"}, {"MIRROR", "true"}, {"position", "bottom-right"},
            {"Position", "bottom-right"}, {"sides", "two-sided-long-edge"}, {"SIDES", "two-sided-short-edge"},
            {"Duplex", "DuplexNoTumble"}, {"duplex", "DuplexTumble"}, {"DUPLEX", "DuplexNoTumble"},
        };
        for (const auto& [name, value] : options)
            QTest::addRow("%s=%s", name, value) << QString::fromLatin1(name) << QString::fromLatin1(value);
    }

    void jobOptionsKeepTheSheet()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        Watchdog watchdog("an option of the job's", 120);
        open(3);
        clickRow(list(), 1);
        const QString label = modGlobals::strLabelText;
        setPopups(1, 1);
        scripted().printAnswers.push_back([&](QPrinter& printer) {
            printer.setPrinterName(QStringLiteral("LetterQueue"));
            QPrintEngine* engine = printer.printEngine();
            const auto cupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
            engine->setProperty(cupsOptions, engine->property(cupsOptions).toStringList() << name << value);
            return true;
        });
        printOneLabel(label, 0, QSizeF(612, 792), pressPrint, 0);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_job.value(QStringLiteral("job-printer-uri")).endsWith(QLatin1String("/LetterQueue")));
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

    // A Multi-Label run of twelve from row 5, column 2: three pages, of one
    // label, ten and one. Odd or Even Pages count among the run's pages,
    // whatever page the range begins on; Reverse prints the pages chosen
    // last page first. No blank page is added, and the job says that all
    // its pages print, in its own order.
    void pagesPrintAsChosen_data()
    {
        QTest::addColumn<QString>("queue"); // none: Print to File
        QTest::addColumn<int>("from");      // none: 0
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pageSet"); // 1 odd, 2 even
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QList<int>>("printed"); // the run's page of each page printed, in order
        const QString letter = QStringLiteral("LetterQueue");
        QTest::newRow("queue, odd pages of 2 to 3") << letter << 2 << 3 << 1 << false << QList<int>{3};
        QTest::newRow("queue, even pages of 2 to 3") << letter << 2 << 3 << 2 << false << QList<int>{2};
        QTest::newRow("queue, even pages") << letter << 0 << 0 << 2 << false << QList<int>{2};
        QTest::newRow("queue, reverse") << letter << 0 << 0 << 0 << true << QList<int>{3, 2, 1};
        QTest::newRow("queue, reverse, pages 1 to 2") << letter << 1 << 2 << 0 << true << QList<int>{2, 1};
        QTest::newRow("queue, reverse, odd pages") << letter << 0 << 0 << 1 << true << QList<int>{3, 1};
        QTest::newRow("queue, reverse, odd pages of 2 to 3") << letter << 2 << 3 << 1 << true << QList<int>{3};
        // A queue that prints the last page first unless the job says otherwise.
        const QString reversing = QStringLiteral("ReverseOrderQueue");
        QTest::newRow("queue of reverse order") << reversing << 0 << 0 << 0 << false << QList<int>{1, 2, 3};
        QTest::newRow("queue of reverse order, reverse") << reversing << 0 << 0 << 0 << true << QList<int>{3, 2, 1};
        QTest::newRow("file, reverse") << QString() << 0 << 0 << 0 << true << QList<int>{3, 2, 1};
        QTest::newRow("file, reverse, pages 2 to 3") << QString() << 2 << 3 << 0 << true << QList<int>{3, 2};
    }

    void pagesPrintAsChosen()
    {
        QFETCH(QString, queue);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pageSet);
        QFETCH(bool, reverse);
        QFETCH(QList<int>, printed);
        Watchdog watchdog("pages and order chosen in the print dialog", 180);
        const QStringList labels = multiLabelRun(12, 5, 2);
        QCOMPARE(labels.size(), 12);
        int lastPage = 0;
        QString pdf;
        if (queue.isEmpty()) {
            printToFile(pdf, [&](QString& file) {
                return reverseThen(queue, reverse, choosePagesThenPrint(queue, file, from, to, pageSet, 1, &lastPage));
            });
            if (QTest::currentTestFailed())
                return;
        } else {
            print(pdf, reverseThen(queue, reverse, choosePagesThenPrint(queue, pdf, from, to, pageSet, 1, &lastPage)), 1);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(m_job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + queue));
            QCOMPARE(m_job.value(QStringLiteral("outputorder")), QStringLiteral("normal"));
        }
        QCOMPARE(lastPage, 3);
        QCOMPARE(list()->SelCount(), 0);
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, printed.size());
        onTheirLabels(text, labels, 9, printed);
    }

    // Copies chosen in the print dialog for Print to File, which has no
    // scheduler to make them: the file holds every copy, collated as whole
    // runs or each page as many times in a row, also last page first and of
    // a range. A Multi-Label run of twelve from row 5, column 2: three pages.
    void copiesIntoAFile_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("from"); // none: 0
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed"); // the run's page of each page printed, in order
        QTest::newRow("3 copies, collated") << 3 << true << false << 0 << 0 << QList<int>{1, 2, 3, 1, 2, 3, 1, 2, 3};
        QTest::newRow("3 copies, not collated")
            << 3 << false << false << 0 << 0 << QList<int>{1, 1, 1, 2, 2, 2, 3, 3, 3};
        QTest::newRow("2 copies, collated, reverse, pages 2 to 3")
            << 2 << true << true << 2 << 3 << QList<int>{3, 2, 3, 2};
        QTest::newRow("2 copies, not collated, reverse, pages 2 to 3")
            << 2 << false << true << 2 << 3 << QList<int>{3, 3, 2, 2};
    }

    void copiesIntoAFile()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(bool, reverse);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        Watchdog watchdog("copies into a file", 180);
        const QStringList labels = multiLabelRun(12, 5, 2);
        QCOMPARE(labels.size(), 12);
        QString pdf;
        printToFile(pdf, [&](QString& file) { return copiesIntoAFileThenPrint(file, from, to, reverse, copies, collate); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(list()->SelCount(), 0);
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, printed.size());
        QCOMPARE(text.pageSizes, QList<QSizeF>(printed.size(), QSizeF(612, 792)));
        onTheirLabels(text, labels, 9, printed);
    }

    // Printers that reach less of the Letter paper than its edges (1" from
    // every edge; a laser's 0.25" at the sides and 0.5" at top and bottom),
    // chosen in the print dialog, also where it opens on another printer
    // after a print there, and Print to File likewise: each label at its
    // place on the paper, every word where it stands when printed the same
    // way on the Letter queue, which reaches the whole paper.
    void labelsAtTheirPlaceOnEveryPrinter_data()
    {
        QTest::addColumn<QString>("earlier"); // the printer of a print before; none: no print before
        QTest::addColumn<QString>("queue");   // none: Print to File
        QTest::addColumn<bool>("multiLabel");
        const QString inch = QStringLiteral("InchMarginsQueue");
        const QString laser = QStringLiteral("LaserMarginsQueue");
        QTest::newRow("1 inch, a single label") << QString() << inch << false;
        QTest::newRow("laser, a single label") << QString() << laser << false;
        QTest::newRow("1 inch, a Multi-Label run of 12") << QString() << inch << true;
        QTest::newRow("laser, a Multi-Label run of 12") << QString() << laser << true;
        QTest::newRow("after 1 inch, laser") << inch << laser << false;
        QTest::newRow("after laser, 1 inch") << laser << inch << false;
        QTest::newRow("after 1 inch, a file") << inch << QString() << false;
    }

    void labelsAtTheirPlaceOnEveryPrinter()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, queue);
        QFETCH(bool, multiLabel);
        Watchdog watchdog("printers that reach less of the paper", 240);
        const QString letter = QStringLiteral("LetterQueue");
        PdfText reference;
        PdfText printed;
        if (multiLabel) {
            printMultiLabelRun(chooseThenPrint(letter, QString()), 1);
            reference = m_lastRun;
            if (!QTest::currentTestFailed())
                printMultiLabelRun(chooseThenPrint(queue, QString()), 1);
            printed = m_lastRun;
        } else {
            open(3);
            clickRow(list(), 1);
            const QString label = modGlobals::strLabelText;
            setPopups(2, 2);
            // Printed on the queue, or into a file; the dialog must open on
            // `shown`, where one is given.
            const auto printOn = [&](const QString& on, const QString& shown) {
                if (!on.isEmpty()) {
                    QString opened;
                    return printOneLabel(label, 3, QSizeF(612, 792), [&](QDialog* d) {
                        if (auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers")))
                            opened = printers->currentText();
                        if (shown.isEmpty() || opened == shown)
                            chooseThenPrint(on, QString())(d);
                    });
                }
                const QString pdf = m_dir.filePath(QStringLiteral("labels%1.pdf").arg(++m_files));
                [&] {
                    DialogOperator op(chooseThenPrint(QString(), pdf));
                    modGlobals::PrintInfo();
                    QCOMPARE(op.met, 1);
                    QVERIFY(!op.leftOpen);
                    QCOMPARE(scripted().messages(), QStringList());
                }();
                if (QTest::currentTestFailed())
                    return PdfText();
                const PdfText text = readPdf(pdf);
                [&] { QCOMPARE(text.pages, 1); }();
                if (!QTest::currentTestFailed())
                    onTheirLabels(text, {label}, 3);
                return text;
            };
            modGlobals::strLastPrinterName = letter;
            reference = printOn(queue.isEmpty() ? QString() : letter, letter);
            if (!earlier.isEmpty() && !QTest::currentTestFailed()) {
                printOn(earlier, QString());
                QCOMPARE(modGlobals::strLastPrinterName, earlier);
            }
            // The dialog opens on the printer of the print before, and the
            // operator chooses another.
            if (!QTest::currentTestFailed()) {
                modGlobals::strLastPrinterName = earlier.isEmpty() ? letter : earlier;
                printed = printOn(queue, modGlobals::strLastPrinterName);
            }
        }
        if (QTest::currentTestFailed())
            return;
        if (!queue.isEmpty())
            QVERIFY(m_job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + queue));
        QCOMPARE(printed.words.size(), reference.words.size());
        for (int i = 0; i < printed.words.size(); ++i) {
            const QRectF a = printed.words.at(i).box;
            const QRectF b = reference.words.at(i).box;
            QVERIFY2(printed.words.at(i).page == reference.words.at(i).page && qAbs(a.left() - b.left()) < 0.5
                         && qAbs(a.top() - b.top()) < 0.5,
                     qPrintable(describe(printed.words.at(i)) + QStringLiteral(", on the Letter queue ")
                                + describe(reference.words.at(i))));
        }
    }

    // A printer of A4 paper only, which takes no paper of the job's own
    // size: the job says its A4, and every word stands where it stands on
    // the Letter queue, measured from the paper's top-left corner, also for
    // a paper chosen in Page Setup that the printer lacks, and with margins
    // set there.
    void labelsAtTheirPlaceOnPaperWithoutLetter_data()
    {
        QTest::addColumn<QString>("paper"); // chosen in Page Setup; none: no page setup
        QTest::addColumn<QMarginsF>("margins"); // set in Page Setup; none: as they are
        QTest::addColumn<bool>("setupOnIt"); // Page Setup made on the A4 printer
        QTest::addColumn<bool>("multiLabel");
        QTest::newRow("a single label") << QString() << QMarginsF() << false << false;
        QTest::newRow("a Multi-Label run of 12") << QString() << QMarginsF() << false << true;
        QTest::newRow("US Legal in Page Setup, a single label")
            << QStringLiteral("US Legal") << QMarginsF() << false << false;
        QTest::newRow("margins of a page setup, a Multi-Label run of 12")
            << QString() << QMarginsF(36, 9, 18, 18) << false << true;
        // Its page setup offers its own papers only, and OK takes the one
        // shown: the page setup's paper is A4, here and on the Letter queue.
        QTest::newRow("margins of a page setup on the A4 printer, a single label")
            << QString() << QMarginsF(36, 9, 18, 18) << true << false;
    }

    void labelsAtTheirPlaceOnPaperWithoutLetter()
    {
        QFETCH(QString, paper);
        QFETCH(QMarginsF, margins);
        QFETCH(bool, setupOnIt);
        QFETCH(bool, multiLabel);
        Watchdog watchdog("a printer without US Letter", 240);
        const QString a4only = QStringLiteral("A4OnlyQueue");
        const QPrinterInfo info = QPrinterInfo::printerInfo(a4only);
        QVERIFY2(!info.isNull(), "the scheduler has no A4OnlyQueue");
        QCOMPARE(info.supportedPageSizes().size(), 1);
        QVERIFY(!info.supportsCustomPageSizes());
        if (setupOnIt) {
            PrinterSetup earlier;
            earlier.printer().setPrinterName(a4only);
            modGlobals::strPrinterSetupString = earlier.SetupString();
        }
        if (!paper.isEmpty())
            pageSetup(paper);
        if (!margins.isNull()) {
            pageSetup([&](QDialog* d) {
                auto* units = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
                if (!units)
                    return Answer::LeaveOpen;
                QPageLayout inUnit(QPageSize(QPageSize::Letter), QPageLayout::Portrait, margins, QPageLayout::Point);
                inUnit.setUnits(units->currentData().value<QPageLayout::Unit>());
                const QMarginsF shown = inUnit.margins();
                const QList<std::pair<const char*, qreal>> values{{"leftMargin", shown.left()},
                                                                   {"topMargin", shown.top()},
                                                                   {"rightMargin", shown.right()},
                                                                   {"bottomMargin", shown.bottom()}};
                for (const auto& [name, value] : values) {
                    auto* side = d->findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
                    if (!side)
                        return Answer::LeaveOpen;
                    side->setValue(value);
                }
                return Answer::Ok;
            });
            QVERIFY2(keptMargins(margins), qPrintable(modGlobals::strPrinterSetupString));
            m_sheetMoved = QPointF(margins.left() - 18, margins.top() - 18);
            const QUrlQuery kept(modGlobals::strPrinterSetupString);
            QCOMPARE(kept.queryItemValue(QStringLiteral("paper")),
                     setupOnIt ? QStringLiteral("A4") : QStringLiteral("Letter"));
        }
        const QSizeF a4(595, 842);
        const QSizeF page = !paper.isEmpty() ? QSizeF(612, 1008) : setupOnIt ? a4 : QSizeF(612, 792);
        PdfText reference;
        PdfText printed;
        if (multiLabel) {
            printMultiLabelRun(chooseThenPrint(QStringLiteral("LetterQueue"), QString()), 1);
            reference = m_lastRun;
            if (QTest::currentTestFailed())
                return;
            const QStringList labels = multiLabelRun(12, 1, 1);
            QCOMPARE(labels.size(), 12);
            QString pdf;
            print(pdf, chooseThenPrint(a4only, QString()), 1);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(list()->SelCount(), 0);
            printed = readPdf(pdf);
            QCOMPARE(printed.pageSizes, QList<QSizeF>(2, a4));
            onTheirLabels(printed, labels, 0);
        } else {
            open(3);
            clickRow(list(), 1);
            const QString label = modGlobals::strLabelText;
            setPopups(2, 2);
            reference = printOneLabel(label, 3, page, chooseThenPrint(QStringLiteral("LetterQueue"), QString()));
            if (QTest::currentTestFailed())
                return;
            printed = printOneLabel(label, 3, a4, chooseThenPrint(a4only, QString()));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + a4only));
        // The printer's paper, by the name its PPD gives it.
        QCOMPARE(m_job.value(QStringLiteral("PageSize")), QStringLiteral("A4"));
        QCOMPARE(printed.words.size(), reference.words.size());
        for (int i = 0; i < printed.words.size(); ++i) {
            const QRectF a = printed.words.at(i).box;
            const QRectF b = reference.words.at(i).box;
            QVERIFY2(printed.words.at(i).page == reference.words.at(i).page && qAbs(a.left() - b.left()) < 0.5
                         && qAbs(a.top() - b.top()) < 0.5,
                     qPrintable(describe(printed.words.at(i)) + QStringLiteral(", on the Letter queue ")
                                + describe(reference.words.at(i))));
        }
    }

    // Margins set in Page Setup move every label by as much, on any printer,
    // also below what the printer can reach, and to a file, also where the
    // page setup is made on such a printer; the page setup keeps the margins
    // chosen.
    void pageSetupMarginsMoveEveryLabel_data()
    {
        QTest::addColumn<QString>("setupOn"); // the page setup's printer; none: the default
        QTest::addColumn<QString>("queue"); // none: Print to File
        QTest::addColumn<QString>("shown"); // the printer the print dialog opens on; none: the default
        QTest::addColumn<QMarginsF>("margins"); // in points
        QTest::addColumn<bool>("multiLabel");
        // Whole points, and whole in the dialog's millimetres and inches alike.
        const QString inch = QStringLiteral("InchMarginsQueue");
        const QString laser = QStringLiteral("LaserMarginsQueue");
        const QMarginsF nearTheEdge(0, 36, 0, 0);
        QTest::newRow("1 inch, a single label") << QString() << inch << QString() << nearTheEdge << false;
        QTest::newRow("laser, a Multi-Label run of 12")
            << QString() << laser << QString() << QMarginsF(36, 0, 18, 18) << true;
        QTest::newRow("file, from the 1 inch printer, a single label")
            << QString() << QString() << inch << nearTheEdge << false;
        // The page setup shows and takes margins the printer cannot reach;
        // a side left as it was keeps its margin.
        QTest::newRow("set up on the 1 inch printer, a single label")
            << inch << inch << QString() << nearTheEdge << false;
        QTest::newRow("set up on the laser, only the left margin, a Multi-Label run of 12")
            << laser << laser << QString() << QMarginsF(36, 18, 18, 18) << true;
        QTest::newRow("set up on the laser, only the bottom margin, a single label")
            << laser << laser << QString() << QMarginsF(18, 18, 18, 36) << false;
        QTest::newRow("only the right margin, a single label")
            << QString() << QStringLiteral("LetterQueue") << QString() << QMarginsF(18, 18, 36, 18) << false;
    }

    void pageSetupMarginsMoveEveryLabel()
    {
        QFETCH(QString, setupOn);
        QFETCH(QString, queue);
        QFETCH(QString, shown);
        QFETCH(QMarginsF, margins);
        QFETCH(bool, multiLabel);
        Watchdog watchdog("margins of a page setup", 180);
        if (!setupOn.isEmpty()) {
            // A page setup kept from a print on that printer, at the sheet's margins.
            PrinterSetup earlier;
            earlier.printer().setPrinterName(setupOn);
            earlier.HoldPage(earlier.Page());
            modGlobals::strPrinterSetupString = earlier.SetupString();
            QVERIFY2(keptMargins(QMarginsF(18, 18, 18, 18)), qPrintable(modGlobals::strPrinterSetupString));
        }
        pageSetup([&](QDialog* d) {
            auto* units = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            if (!units)
                return Answer::LeaveOpen;
            // In the unit the dialog shows.
            const auto unit = units->currentData().value<QPageLayout::Unit>();
            QPageLayout inUnit(QPageSize(QPageSize::Letter), QPageLayout::Portrait, margins, QPageLayout::Point);
            inUnit.setUnits(unit);
            const QMarginsF shown = inUnit.margins();
            const QList<std::pair<const char*, qreal>> values{{"leftMargin", shown.left()},
                                                               {"topMargin", shown.top()},
                                                               {"rightMargin", shown.right()},
                                                               {"bottomMargin", shown.bottom()}};
            for (const auto& [name, value] : values) {
                auto* side = d->findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
                if (!side)
                    return Answer::LeaveOpen;
                // Only the sides to change: the others are left as shown.
                if (side->value() != value)
                    side->setValue(value);
            }
            return Answer::Ok;
        });
        QVERIFY2(keptMargins(margins), qPrintable(modGlobals::strPrinterSetupString));
        m_sheetMoved = QPointF(margins.left() - 18, margins.top() - 18);
        modGlobals::strLastPrinterName = shown;
        if (multiLabel) {
            printMultiLabelRun(chooseThenPrint(queue, QString()), 1);
        } else {
            open(3);
            clickRow(list(), 1);
            const QString label = modGlobals::strLabelText;
            setPopups(3, 2);
            if (queue.isEmpty()) {
                const QString pdf = m_dir.filePath(QStringLiteral("labels%1.pdf").arg(++m_files));
                {
                    DialogOperator op(chooseThenPrint(QString(), pdf));
                    modGlobals::PrintInfo();
                    QCOMPARE(op.met, 1);
                    QVERIFY(!op.leftOpen);
                }
                QCOMPARE(scripted().messages(), QStringList());
                const PdfText text = readPdf(pdf);
                QCOMPARE(text.pages, 1);
                onTheirLabels(text, {label}, 5);
                return;
            }
            printOneLabel(label, 5, QSizeF(612, 792), chooseThenPrint(queue, QString()));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + queue));
        // Kept as chosen, after the print too.
        QVERIFY2(keptMargins(margins), qPrintable(modGlobals::strPrinterSetupString));
    }

    // A queue that refuses the job, or one deleted while the print dialog
    // was open: the message names the printer and gives the scheduler's
    // reason, nothing prints, and a Multi-Label run keeps its selection. A
    // queue that holds the job or is stopped takes it: no message, and the
    // run ends as after any print.
    void refusedPrintIsTold_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("deleted"); // while the print dialog is open
        QTest::addColumn<bool>("multiLabel");
        QTest::addColumn<QString>("reason"); // the scheduler's; none: the job is taken
        QTest::addColumn<QString>("state");  // of the job taken
        // With the reason its administrator gave, where there is one.
        const QString rejecting =
            QStringLiteral("Destination \"RejectingQueue\" is not accepting jobs. Reason given: \"not today\".");
        const QString gone = QStringLiteral("The printer or class does not exist.");
        QTest::newRow("rejecting, a single label") << QStringLiteral("RejectingQueue") << false << false << rejecting
                                                   << QString();
        QTest::newRow("rejecting, a Multi-Label run of 10")
            << QStringLiteral("RejectingQueue") << false << true << rejecting << QString();
        QTest::newRow("out of label sheets, a single label")
            << QStringLiteral("OutOfSheetsQueue") << false << false
            << QStringLiteral("Destination \"OutOfSheetsQueue\" is not accepting jobs. Reason given: "
                              "\"Out of label sheets\".")
            << QString();
        // Its control characters and its turn of direction are not handed to
        // the box raw: a line break or a tab is a space, the rest are shown
        // by their code; and a tag in it is not taken for markup.
        QTest::newRow("a reason of control characters and a tag, a single label")
            << QStringLiteral("ScrawledReasonQueue") << false << false
            << QStringLiteral("Destination \"ScrawledReasonQueue\" is not accepting jobs. Reason given: \"Load "
                              "<b>A4</b> sheets from tray 2\\x1b[7m Ask \\u202eat the desk\".")
            << QString();
        QTest::newRow("rejecting with no reason given, a single label")
            << QStringLiteral("SilentlyRejectingQueue") << false << false
            << QStringLiteral("Destination \"SilentlyRejectingQueue\" is not accepting jobs.") << QString();
        QTest::newRow("deleted, a single label") << QStringLiteral("VanishingQueue") << true << false << gone
                                                 << QString();
        QTest::newRow("deleted, a Multi-Label run of 10")
            << QStringLiteral("VanishingQueue") << true << true << gone << QString();
        QTest::newRow("holding, a Multi-Label run of 10")
            << QStringLiteral("HoldingQueue") << false << true << QString() << QStringLiteral("pending-held");
        QTest::newRow("stopped, a Multi-Label run of 10")
            << QStringLiteral("StoppedQueue") << false << true << QString() << QStringLiteral("pending");
    }

    void refusedPrintIsTold()
    {
        QFETCH(QString, queue);
        QFETCH(bool, deleted);
        QFETCH(bool, multiLabel);
        QFETCH(QString, reason);
        QFETCH(QString, state);
        Watchdog watchdog("a print the scheduler refuses", 180);
        bool ok = false;
        if (deleted) {
            // A queue of its own, made like the Letter one.
            const QString device = run(QStringLiteral("lpstat"), {QStringLiteral("-v"), QStringLiteral("LetterQueue")},
                                       &ok).section(QStringLiteral(": "), 1).trimmed();
            QVERIFY2(ok && !device.isEmpty(), qPrintable(device));
            const QString made = run(QStringLiteral("lpadmin"),
                                     {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"), device,
                                      QStringLiteral("-P"), QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")},
                                     &ok);
            QVERIFY2(ok, qPrintable(made));
        }
        if (multiLabel) {
            QCOMPARE(multiLabelRun(10, 5, 1).size(), 10);
        } else {
            open(3);
            clickRow(list(), 1);
            setPopups(1, 1);
        }
        const int selected = list()->SelCount();
        waitForQueue();
        for (const QString& f : QDir(pdfDir()).entryList(QDir::Files))
            QVERIFY(QFile::remove(pdfDir() + u'/' + f));
        const QList<int> before = jobIds();
        QString deleting;
        {
            DialogOperator op([&](QDialog* d) {
                auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
                const int i = printers ? printers->findText(queue) : -1;
                if (!qobject_cast<QPrintDialog*>(d) || i < 0)
                    return; // left open: the case fails
                printers->setCurrentIndex(i);
                if (deleted) {
                    bool gone = false;
                    deleting = run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}, &gone);
                    if (gone)
                        deleting.clear();
                    else
                        deleting += QStringLiteral(" (lpadmin -x failed)");
                }
                pressPrint(d);
            });
            modGlobals::PrintInfo();
            QCOMPARE(op.met, 1);
            QVERIFY(!op.leftOpen);
        }
        QList<int> jobs = jobIds();
        for (int id : before)
            jobs.removeAll(id);
        // The job a queue took and keeps goes before anything is checked:
        // the next case waits for the queues to be empty.
        const JobAttributes job = jobs.isEmpty() ? JobAttributes() : jobAttributes(jobs.first(), m_dir.path());
        for (int id : jobs) {
            const QString cancelled = run(QStringLiteral("cancel"), {QString::number(id)}, &ok);
            QVERIFY2(ok, qPrintable(cancelled));
        }
        QVERIFY2(deleting.isEmpty(), qPrintable(deleting));
        if (reason.isEmpty()) {
            QCOMPARE(scripted().messages(), QStringList());
            QCOMPARE(jobs.size(), 1);
            QVERIFY(job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + queue));
            QCOMPARE(job.value(QStringLiteral("job-state")), state);
            QCOMPARE(list()->SelCount(), multiLabel ? 0 : selected);
            return;
        }
        const QString message = QStringLiteral("Could not print on the printer \"%1\": %2").arg(queue, reason);
        QCOMPARE(scripted().messages(), QStringList{message});
        // The operator reads it in the box as it is written.
        QCOMPARE(readInMessageBox(message), message);
        QCOMPARE(jobs, QList<int>());
        waitForQueue();
        QCOMPARE(QDir(pdfDir()).entryList(QDir::Files), QStringList());
        QCOMPARE(list()->SelCount(), selected);
    }

    // A scheduler that stops between the print dialog and Print: the
    // message names the printer and says the print system did not answer.
    // A scheduler of this case's own, stopped while the dialog is open.
    void silentSchedulerIsTold_data()
    {
        QTest::addColumn<bool>("multiLabel");
        QTest::newRow("a single label") << false;
        QTest::newRow("a Multi-Label run of 10") << true;
    }

    void silentSchedulerIsTold()
    {
        QFETCH(bool, multiLabel);
        Watchdog watchdog("a scheduler that stopped answering", 180);
        const QString script =
            QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath()).filePath(QStringLiteral("../scripts/test-cups"));
        const QString other = m_dir.filePath(QStringLiteral("scheduler%1").arg(++m_files));
        bool ok = false;
        const QString started = run(script, {QStringLiteral("start"), other}, &ok);
        QVERIFY2(ok, qPrintable(started));
        const QByteArray ours = qgetenv("CUPS_SERVER");
        const auto talkTo = [](const QByteArray& server) {
            qputenv("CUPS_SERVER", server);
            cupsSetServer(server.constData());
        };
        bool stopped = false;
        const auto back = qScopeGuard([&] {
            talkTo(ours);
            if (!stopped)
                run(script, {QStringLiteral("stop"), other}, &stopped);
        });
        talkTo(QFile::encodeName(other + QStringLiteral("/cups.sock")));
        if (multiLabel) {
            QCOMPARE(multiLabelRun(10, 5, 1).size(), 10);
        } else {
            open(3);
            clickRow(list(), 1);
            setPopups(1, 1);
        }
        const int selected = list()->SelCount();
        QString stopping;
        {
            DialogOperator op([&](QDialog* d) {
                auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
                const int i = printers ? printers->findText(QStringLiteral("LetterQueue")) : -1;
                if (!qobject_cast<QPrintDialog*>(d) || i < 0)
                    return; // left open: the case fails
                printers->setCurrentIndex(i);
                stopping = run(script, {QStringLiteral("stop"), other}, &stopped);
                pressPrint(d);
            });
            modGlobals::PrintInfo();
            QCOMPARE(op.met, 1);
            QVERIFY(!op.leftOpen);
        }
        QVERIFY2(stopped, qPrintable(stopping));
        QCOMPARE(scripted().messages(),
                 QStringList{QStringLiteral("Could not print on the printer \"LetterQueue\": the print system did "
                                            "not answer, and nothing was printed. Print again once it runs.")});
        QCOMPARE(list()->SelCount(), selected);
    }

    // A CUPS instance of a queue (Queue/labels, as `lpoptions -p` makes
    // it): the queue's PPD is read for it, and the job says its one-sided
    // and upright choices over the queue's two-sided or landscape default.
    void instanceKeepsTheSheet_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::newRow("two-sided by default") << QStringLiteral("TwoSidedDuplexQueue/labels");
        QTest::newRow("landscape by the PPD's default") << QStringLiteral("TurnedPpdQueue/labels");
    }

    void instanceKeepsTheSheet()
    {
        QFETCH(QString, instance);
        Watchdog watchdog("an instance of a queue", 180);
        // What `lpoptions -p Queue/labels` writes for an operator who is not
        // root; as root it would write the machine's own file.
        const QString options = testHome() + QStringLiteral("/.cups/lpoptions");
        QVERIFY(QDir().mkpath(QFileInfo(options).absolutePath()));
        {
            QFile f(options);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(f.write(QStringLiteral("Dest %1\n").arg(instance).toUtf8()) > 0);
        }
        const auto removed = qScopeGuard([&] { QFile::remove(options); });
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(instance),
                 qPrintable(QPrinterInfo::availablePrinterNames().join(u' ')));
        open(3);
        clickRow(list(), 1);
        const QString label = modGlobals::strLabelText;
        setPopups(1, 1);
        printOneLabel(label, 0, QSizeF(612, 792), chooseThenPrint(instance, QString()), 1);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_job.value(QStringLiteral("job-printer-uri")).endsWith(u'/' + instance.section(u'/', 0, 0)),
                 qPrintable(m_job.value(QStringLiteral("job-printer-uri"))));
        const QByteArray ps = keptPostScript(m_job);
        QVERIFY2(!ps.isEmpty(), "the job's PostScript was not kept");
        if (instance.startsWith(QLatin1String("TwoSided"))) {
            QCOMPARE(m_job.value(QStringLiteral("Duplex")), QStringLiteral("None"));
            QVERIFY2(!ps.contains("/Duplex true"), "the filters printed two-sided");
        } else {
            QCOMPARE(m_job.value(QStringLiteral("Orientation")), QStringLiteral("Portrait"));
            QVERIFY2(!ps.contains("/Orientation 1"), "the filters turned the page");
        }
    }

    // The job's name in the queue's list, whatever the log's call: at most
    // 32 characters, no control characters, and a word for no call at all.
    void jobNameIsShortAndPlain_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("name");
        const QString forty = QStringLiteral("VP2E/K1ABC/") + QString(29, u'X');
        QTest::newRow("a call of 40 characters") << forty << forty.left(31) + QChar(0x2026);
        QTest::newRow("a call of 32 characters") << forty.left(32) << forty.left(32);
        QTest::newRow("control characters") << QStringLiteral("W1\x01""AW\x7f""/M\x1b") << QStringLiteral("W1AW/M");
        QTest::newRow("no call") << QString() << QStringLiteral("1 label");
    }

    void jobNameIsShortAndPlain()
    {
        QFETCH(QString, call);
        QFETCH(QString, name);
        Watchdog watchdog("the job's name", 180);
        QList<QsoRow> rows = ordinaryQsos(3);
        rows[1].call = call;
        const QString log = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_files));
        QVERIFY(writeMldxLog(log, rows));
        openMainWindow(log, ordinaryStation());
        QCOMPARE(list()->ListCount(), 3);
        scripted().clear();
        int row = -1;
        for (int r = 0; r < list()->ListCount() && row < 0; ++r)
            if (list()->CellView(r, 0).toString() == call)
                row = r;
        QVERIFY(row >= 0);
        clickRow(list(), row);
        setPopups(1, 1);
        QString pdf;
        print(pdf, chooseThenPrint(QStringLiteral("LetterQueue"), QString()), 1);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_job.value(QStringLiteral("job-name")), name);
    }
};

BREVITO_TEST_MAIN(TestCupsPrint)
#include "test_cupsprint.moc"
