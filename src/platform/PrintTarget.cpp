#include "PrintTarget.h"

#include "CheckedSaveFile.h"
#include "Dialogs.h"
#include "PrinterSetup.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cups/cups.h>

#include <algorithm>
#include <vector>

namespace {
PrintTarget::Factory& factory()
{
    static PrintTarget::Factory f;
    return f;
}

// Removes from every line of the laid-out document what stands beyond
// `width`. Lines break at blanks only, so a word longer than a line runs on
// past the edge; cut here, it does not reach the page even as clipped text.
// A line of one direction runs over at its logical end, which is cut.
void cutLinesBeyond(QTextDocument& doc, qreal width)
{
    constexpr qreal slack = 0.01;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (bool cut = true; cut;) {
            cut = false;
            doc.documentLayout()->blockBoundingRect(block); // lays the block out
            const QTextLayout* layout = block.layout();
            if (!layout)
                break;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                if (line.naturalTextWidth() <= width + slack)
                    continue;
                const int start = line.textStart();
                const int end = start + line.textLength();
                const qreal x0 = line.cursorToX(start);
                // The longest start of the line that fits.
                int lo = start;
                int hi = end;
                while (lo < hi) {
                    const int mid = lo + (hi - lo + 1) / 2;
                    if (qAbs(line.cursorToX(mid) - x0) <= width + slack)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                while (lo > start && !layout->isValidCursorPosition(lo))
                    --lo; // not half a character
                QTextCursor c(&doc);
                c.setPosition(block.position() + lo);
                c.setPosition(block.position() + end, QTextCursor::KeepAnchor);
                c.removeSelectedText();
                cut = true; // the block is laid out anew: look at it again
                break;
            }
        }
    }
}

// Removes from the laid-out document every line that does not end within
// `height`, so that nothing of it reaches the page, not even as clipped text.
void dropLinesBelow(QTextDocument& doc, qreal height)
{
    constexpr qreal slack = 0.01;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Asking for the block's rectangle lays the document out up to it.
        const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (top + line.y() + line.height() <= height + slack)
                continue;
            // Cut at the line's start; for a block's first line also take the
            // line end before it, so no empty block is left behind.
            int cut = block.position() + line.textStart();
            if (i == 0 && block.position() > 0)
                cut = block.position() - 1;
            QTextCursor c(&doc);
            c.setPosition(cut);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            return;
        }
    }
}

// Gives each stretch of text of one format the format that `change` makes of
// it; `change` returns false to leave a stretch as it is.
void changeFormats(QTextDocument& doc, const std::function<bool(QTextCharFormat&)>& change)
{
    QTextCursor c(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat f = frag.charFormat();
            if (!change(f))
                continue;
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        }
    }
}

// Every colour of the text as the grey of its brightness, as a printer set
// to grayscale prints it.
void coloursToGrey(QTextDocument& doc)
{
    changeFormats(doc, [](QTextCharFormat& f) {
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return false;
        const int g = qGray(f.foreground().color().rgb());
        f.setForeground(QColor(g, g, g));
        return true;
    });
}

QString fileFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Could not print to the file \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QString printerFailure(const QPrinter& printer, const QString& reason)
{
    return QStringLiteral("Could not print on the printer \"%1\": %2").arg(printer.printerName(), reason);
}

// The scheduler's reason for refusing the last request of this thread;
// empty when it took it.
QString cupsRefusal()
{
    return schedulerRefusal(cupsLastError(), QString::fromUtf8(cupsLastErrorString()));
}

// The administrator's reason as words on one line, for a message box: the
// scheduler keeps it as typed. A line break or a tab is a space; another
// control character, and a mark that turns the direction of the text after
// it, are shown by their code.
QString plainReason(const QString& reason)
{
    QString out;
    for (const char32_t c : reason.toUcs4()) {
        const QChar::Category cat = QChar::category(c);
        const bool turns = (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
        if (QChar::isSpace(c) || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            out += u' ';
        else if (c < 0x100 && cat == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (turns)
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out.simplified();
}

// What the scheduler says of a queue.
struct QueueAnswer {
    bool answered = false; // the scheduler answered at all
    QString refusal;       // its reason where it cannot answer for the queue
    bool accepting = true;
    QString message; // the queue's state message: why it refuses jobs, where one was given
};

// Asks the scheduler about the queue `name`. The thread's last CUPS answer
// is then this one, not one left from an earlier call.
QueueAnswer askQueue(const QString& name)
{
    char uri[HTTP_MAX_URI];
    // Qt submits to the queue, not to an instance of it.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.section(u'/', 0, 0).toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QueueAnswer answer;
    answer.refusal = cupsRefusal();
    // No answer at all: no scheduler at the other end, or none that replies.
    answer.answered = response || (cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                                   && cupsLastError() != IPP_STATUS_ERROR_INTERNAL);
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        answer.accepting = ippGetBoolean(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        answer.message = plainReason(QString::fromUtf8(ippGetString(a, 0, nullptr)));
    ippDelete(response);
    return answer;
}

// Why the job just submitted on this thread was refused; empty when the
// scheduler took it. A queue that is gone says so, where libcups gives
// only the error of the call that failed; a queue that takes no jobs adds
// the reason its administrator gave; a scheduler that does not answer is
// named as such, where libcups gives the error of its connection.
QString jobRefusal(const QString& name)
{
    const ipp_status_t status = cupsLastError();
    const QString refusal = cupsRefusal();
    if (refusal.isEmpty())
        return refusal;
    const QueueAnswer queue = askQueue(name);
    if (!queue.answered)
        return QStringLiteral("the print system did not answer, and nothing was printed. Print again once it runs.");
    if (!queue.refusal.isEmpty())
        return queue.refusal;
    // The scheduler's own words where no reason was given.
    const bool given = !queue.message.isEmpty()
        && queue.message.compare(QLatin1String("Rejecting Jobs"), Qt::CaseInsensitive) != 0
        && queue.message.compare(QLatin1String("Rejecting Jobs."), Qt::CaseInsensitive) != 0;
    if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS && !queue.accepting && given)
        return QStringLiteral("%1 Reason given: \"%2\".").arg(refusal, queue.message);
    return refusal;
}

QString noPagesChosen(const PrinterSetup& setup, int pages)
{
    if (pages == 1)
        return QStringLiteral("the labels fill 1 page, which is not among the pages chosen in the print dialog (%1)")
            .arg(setup.PagesChosen());
    return QStringLiteral("the labels fill %1 pages, none of which is among the pages chosen in the print dialog (%2)")
        .arg(pages)
        .arg(setup.PagesChosen());
}

} // namespace

QString schedulerRefusal(int status, const QString& message)
{
    // Taken also with attributes of the job ignored or substituted, or
    // conflicting: the job is printed, held or queued.
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return QString();
    const QString reason = message.trimmed();
    return reason.isEmpty() ? QString::fromUtf8(ippErrorString(ipp_status_t(status))) : reason;
}

void pixelSizesToPoints(QTextDocument& doc)
{
    // The styled text areas lay sizes as pixels, one pixel to the program's
    // point; on paper the same number is a real point.
    const auto toPoints = [](QTextCharFormat& f) {
        if (!f.hasProperty(QTextFormat::FontPixelSize))
            return false;
        const int px = f.intProperty(QTextFormat::FontPixelSize);
        f.clearProperty(QTextFormat::FontPixelSize);
        f.setFontPointSize(px);
        return true;
    };
    changeFormats(doc, toPoints);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The line end at the block's end carries the block's character format.
        QTextCharFormat bf = block.charFormat();
        if (toPoints(bf))
            QTextCursor(block).setBlockCharFormat(bf);
    }
    QFont base = doc.defaultFont();
    if (base.pixelSize() > 0) {
        base.setPointSize(base.pixelSize());
        doc.setDefaultFont(base);
    }
}

std::unique_ptr<PrintTarget> PrintTarget::create()
{
    if (factory())
        return factory()();
    return std::make_unique<PrinterPrintTarget>();
}

void PrintTarget::setFactory(Factory f)
{
    factory() = std::move(f);
}

// ------------------------------------------------------------ real printer

struct PrinterPrintTarget::Job {
    QPrinter* printer = nullptr;
    const PrinterSetup* setup = nullptr; // says which pages print
    QPointF origin;          // the sheet's origin on the paper, in points
    int page = 1;            // the page of the run being drawn
    bool printing = false;   // that page is among the pages chosen
    bool pageTaken = false;  // the job has begun, on a page of the run
    bool lastPageFirst = false; // Reverse
    int copies = 1;             // the copies the program makes itself (a file's)
    bool collate = false;       // whole runs, not each page as many times in a row
    // Last page first, or copies into a file: the blocks of each page
    // chosen are kept, and drawn at the end, in the order and copies chosen.
    bool keepPages = false;
    struct Block {
        std::unique_ptr<QTextDocument> doc;
        qreal x, y, width, height;
    };
    std::vector<std::vector<Block>> pages;
    std::unique_ptr<CheckedSaveFile> file; // Print to File, whole or not at all
    std::unique_ptr<QPdfWriter> pdf; // writes into `file`
    QPagedPaintDevice* device = nullptr; // the printer or the PDF writer
    bool grey = false;                   // grayscale, which the PDF writer does not do itself
    QPainter painter;                    // last: ends before the devices go
};

PrinterPrintTarget::PrinterPrintTarget() = default;

PrinterPrintTarget::~PrinterPrintTarget()
{
    End();
}

bool PrinterPrintTarget::Open(PrinterSetup& setup, int pages)
{
    End();
    m_failure.clear();
    QPrinter& printer = setup.printer();
    // The page in force for the run: the print dialog chooses the printer,
    // not the paper, though Qt's puts the queue's default paper in its place,
    // nor the margins, which it raises to the printer's minimum.
    const QPageLayout page = setup.Page();
    if (!Dialogs::get().PrintDialog(printer, pages))
        return false;
    setup.HoldPage(page);
    // A job of none of the pages would send a blank page, or write an empty
    // PDF over the file.
    if (!setup.PrintsAny(pages)) {
        const QString reason = noPagesChosen(setup, pages);
        m_failure = printer.outputFormat() == QPrinter::PdfFormat ? fileFailure(printer.outputFileName(), reason)
                                                                   : printerFailure(printer, reason);
        return false;
    }
    // The sheet is drawn from the paper's corner, its origin at the page
    // setup's margins, whatever part of the paper the printer can reach:
    // what falls outside it is the printer's to clip.
    printer.setFullPage(true);
    auto job = std::make_unique<Job>();
    job->printer = &printer;
    job->origin = QPointF(setup.Margins().left(), setup.Margins().top());
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString path = printer.outputFileName();
        job->file = std::make_unique<CheckedSaveFile>(path);
        if (!job->file->open(QIODevice::WriteOnly)) {
            m_failure = fileFailure(path, job->file->failure());
            return false;
        }
        job->pdf = std::make_unique<QPdfWriter>(job->file.get());
        job->pdf->setResolution(printer.resolution());
        job->pdf->setPageLayout(QPageLayout(printer.pageLayout().pageSize(), QPageLayout::Portrait, QMarginsF(),
                                            QPageLayout::Point));
        job->pdf->setPdfVersion(printer.pdfVersion());
        job->pdf->setTitle(printer.docName());
        job->pdf->setCreator(printer.creator());
        job->grey = printer.colorMode() == QPrinter::GrayScale;
        // No scheduler makes a file's copies: the program does. A queue's
        // job says them, and the scheduler makes them.
        job->copies = qMax(1, printer.copyCount());
        job->collate = printer.collateCopies();
        job->device = job->pdf.get();
    } else {
        job->device = &printer;
    }
    job->setup = &setup;
    job->lastPageFirst = setup.LastPageFirst();
    job->keepPages = job->lastPageFirst || job->copies > 1;
    // A job begun is sent when it ends, blank or not: it begins with the
    // first page chosen, which may come later in the run.
    job->printing = setup.PrintsPage(1);
    if (job->printing && !begin(*job))
        return false;
    if (job->printing && job->keepPages)
        job->pages.emplace_back();
    m_job = std::move(job);
    return true;
}

bool PrinterPrintTarget::begin(Job& job)
{
    job.pageTaken = true;
    if (job.painter.begin(job.device))
        return true;
    if (job.file)
        m_failure = fileFailure(job.printer->outputFileName(), !job.file->failure().isEmpty()
                                                                   ? job.file->failure()
                                                                   : QStringLiteral("the PDF could not be started"));
    else
        m_failure = printerFailure(*job.printer, QStringLiteral("the print job could not be started"));
    return false;
}

bool PrinterPrintTarget::isOpen() const
{
    return m_job != nullptr;
}

void PrinterPrintTarget::DrawBlock(const QTextDocument& doc, qreal x, qreal y, qreal width, qreal height)
{
    if (!m_job || !m_job->painter.isActive() || !m_job->printing)
        return;
    if (m_job->keepPages) {
        m_job->pages.back().push_back({std::unique_ptr<QTextDocument>(doc.clone()), x, y, width, height});
        return;
    }
    draw(*m_job, doc, x, y, width, height);
}

void PrinterPrintTarget::draw(Job& job, const QTextDocument& doc, qreal x, qreal y, qreal width, qreal height)
{
    QPagedPaintDevice& device = *job.device;
    QPainter& p = job.painter;
    const qreal sx = device.logicalDpiX() / 72.0;
    const qreal sy = device.logicalDpiY() / 72.0;

    // A copy laid out on the printer itself, so that font sizes and metrics
    // are the printer's; the print copy on screen stays as it is. Laid out so,
    // the copy measures in printer pixels: positions and sizes are converted
    // from points and the painter stays unscaled (scaled, it would enlarge the
    // already printer-sized text once more).
    std::unique_ptr<QTextDocument> copy(doc.clone());
    pixelSizesToPoints(*copy);
    if (job.grey)
        coloursToGrey(*copy);
    copy->documentLayout()->setPaintDevice(&device);
    copy->setDocumentMargin(0);
    // Breaking a word longer than the line as well would make Qt measure the
    // rest of that word again for every line it fills (minutes for a word of
    // a megabyte); such a word is cut at the block's edge instead.
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    copy->setDefaultTextOption(option);
    copy->setTextWidth(width * sx);
    cutLinesBeyond(*copy, width * sx);
    dropLinesBelow(*copy, height * sy);

    p.save();
    p.resetTransform();
    p.translate((job.origin.x() + x) * sx, (job.origin.y() + y) * sy);
    // Clips to the block: nothing reaches the page outside it.
    copy->drawContents(&p, QRectF(0, 0, width * sx, height * sy));
    p.restore();
}

void PrinterPrintTarget::NewPage()
{
    if (!m_job || !m_failure.isEmpty())
        return;
    // A page outside the pages chosen takes no page of the job; the first
    // one inside begins the job.
    m_job->printing = m_job->setup->PrintsPage(++m_job->page);
    if (!m_job->printing)
        return;
    if (m_job->keepPages)
        m_job->pages.emplace_back();
    if (!m_job->pageTaken)
        begin(*m_job);
    else if (!m_job->keepPages)
        newPage(*m_job);
}

bool PrinterPrintTarget::newPage(Job& job)
{
    if (job.device->newPage())
        return true;
    const QString reason = QStringLiteral("a new page could not be begun");
    m_failure = job.file ? fileFailure(job.printer->outputFileName(), reason) : printerFailure(*job.printer, reason);
    return false;
}

void PrinterPrintTarget::drawKeptPages(Job& job)
{
    std::vector<const std::vector<Job::Block>*> chosen; // in the order chosen
    for (const auto& page : job.pages)
        chosen.push_back(&page);
    if (job.lastPageFirst)
        std::reverse(chosen.begin(), chosen.end());
    // Collated, the run as many times; else each page as many times in a row.
    std::vector<const std::vector<Job::Block>*> sheets;
    for (int run = 0; run < (job.collate ? job.copies : 1); ++run)
        for (const auto* page : chosen)
            sheets.insert(sheets.end(), job.collate ? 1 : job.copies, page);
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i > 0 && !newPage(job))
            return;
        for (const Job::Block& b : *sheets[i])
            draw(job, *b.doc, b.x, b.y, b.width, b.height);
    }
}

bool PrinterPrintTarget::End()
{
    if (!m_job)
        return m_failure.isEmpty();
    const std::unique_ptr<Job> job = std::move(m_job);
    const QPrinter& printer = *job->printer;
    // A run that ended before any page chosen in the dialog never began its job.
    if (m_failure.isEmpty() && !job->pageTaken)
        m_failure = job->file ? fileFailure(printer.outputFileName(), noPagesChosen(*job->setup, job->page))
                              : printerFailure(printer, noPagesChosen(*job->setup, job->page));
    if (m_failure.isEmpty() && job->painter.isActive())
        drawKeptPages(*job);
    // The CUPS engine submits the job as the painter ends, and keeps the
    // scheduler's answer from the program: libcups keeps it for the thread.
    // Asked first, the queue's answer stands in for a submission not made.
    const bool submits = !job->file && m_failure.isEmpty() && job->painter.isActive();
    if (submits)
        askQueue(printer.printerName());
    const bool ended = job->painter.isActive() && job->painter.end();
    if (job->file) {
        const QString path = printer.outputFileName();
        if (m_failure.isEmpty() && !job->file->failure().isEmpty())
            m_failure = fileFailure(path, job->file->failure());
        if (!m_failure.isEmpty() || !ended) {
            if (m_failure.isEmpty())
                m_failure = fileFailure(path, QStringLiteral("the PDF could not be finished"));
            job->file->cancel(); // no half-written file where the operator expects the labels
        } else if (!job->file->commit()) {
            m_failure = fileFailure(path, job->file->failure());
        }
    } else if (m_failure.isEmpty()) {
        if (!ended)
            m_failure = printerFailure(printer, QStringLiteral("the print job could not be finished"));
        else if (const QString refusal = submits ? jobRefusal(printer.printerName()) : QString(); !refusal.isEmpty())
            m_failure = printerFailure(printer, refusal);
        else if (printer.printerState() == QPrinter::Error)
            m_failure = printerFailure(printer, QStringLiteral("the printer reported an error"));
        else if (printer.printerState() == QPrinter::Aborted)
            m_failure = printerFailure(printer, QStringLiteral("the print job was aborted"));
    }
    return m_failure.isEmpty();
}

QString PrinterPrintTarget::Failure() const
{
    return m_failure;
}
