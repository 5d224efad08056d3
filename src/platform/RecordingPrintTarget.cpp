/*
 * Records print jobs for tests instead of drawing them. A PrintRecorder installs a factory, so
 * each RecordingPrintTarget made while it lives appends one RecordedJob to the recorder's list,
 * and the target writes into that job by index. The calls go Open, then DrawBlock and NewPage any
 * number of times, then End. Draws and pages outside an open job are dropped, and the destructor
 * ends a job left open. runsOf turns each drawn document's character formats into merged runs of
 * equal look.
 */
#include "RecordingPrintTarget.h"

#include "Dialogs.h"
#include "PrinterSetup.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

// Scans in order and returns the first run whose half-open range [start, start + length) holds
// position.
const RecordedRun* RecordedBlock::runAt(int position) const
{
    for (const RecordedRun& r : runs)
        if (position >= r.start && position < r.start + r.length)
            return &r;
    return nullptr;
}

PrintRecorder::PrintRecorder()
{
    // The factory captures this, so no target made here may outlive the recorder; the destructor's
    // empty factory removes it.
    PrintTarget::setFactory([this] { return std::make_unique<RecordingPrintTarget>(*this); });
}

PrintRecorder::~PrintRecorder()
{
    PrintTarget::setFactory({});
}

QList<RecordedRun> PrintRecorder::runsOf(const QTextDocument& doc)
{
    QList<RecordedRun> runs;
    const QFont base = doc.defaultFont();
    // Adds `length` characters of one format, merged into the last run when they look the same.
    auto add = [&](int start, int length, const QTextCharFormat& f) {
        if (length <= 0)
            return;
        // Properties the fragment leaves unset come from the document's default font, so a run
        // names the family and size really used.
        const QFont font = f.font().resolve(base);
        RecordedRun r;
        r.start = start;
        r.length = length;
        r.family = font.family();
        // A pixel size stands for the same number of points on paper.
        r.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : qreal(font.pixelSize());
        r.bold = font.bold();
        r.italic = font.italic();
        r.underline = font.underline();
        r.colour = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
        if (!runs.isEmpty()) {
            RecordedRun& last = runs.last();
            // Example: a fragment at 0 of length 5, then the line end at 5 with the same look,
            // become one run with start 0 and length 6.
            if (last.start + last.length == start && last.family == r.family && last.pointSize == r.pointSize
                && last.bold == r.bold && last.italic == r.italic && last.underline == r.underline
                && last.colour == r.colour) {
                last.length += length;
                return;
            }
        }
        runs.append(r);
    };
    // Fragment by fragment. A line end has the format of the block it ends
    // the way a cursor after it reads it: the next block's own format. The
    // document's closing paragraph mark is not text.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        int at = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            add(fragment.position(), fragment.length(), fragment.charFormat());
            at = fragment.position() + fragment.length();
        }
        // Only between blocks: the last block gets no run for its end.
        if (block.next().isValid())
            add(at, 1, block.next().charFormat());
    }
    return runs;
}

RecordingPrintTarget::RecordingPrintTarget(PrintRecorder& recorder) : m_recorder(recorder)
{
    m_recorder.jobs.append(RecordedJob());
    // An index, not a reference: jobs appended by later targets may move the list's elements.
    m_index = m_recorder.jobs.size() - 1;
}

RecordingPrintTarget::~RecordingPrintTarget()
{
    End();
}

bool RecordingPrintTarget::Open(PrinterSetup& setup, int pages)
{
    // Opening again ends an open job first, writing "end" into the same job before its new "open"
    // or "cancel".
    End();
    job().pagesSaid = pages;
    m_open = Dialogs::get().PrintDialog(setup.printer(), pages);
    job().opened = m_open;
    if (m_open) {
        // Pages count from 1, so blocks drawn before any NewPage land on page 1.
        job().pages = 1;
        job().events << QStringLiteral("open");
    } else {
        job().events << QStringLiteral("cancel");
    }
    return m_open;
}

bool RecordingPrintTarget::isOpen() const
{
    return m_open;
}

void RecordingPrintTarget::DrawBlock(const QTextDocument& doc, qreal x, qreal y, qreal width, qreal height)
{
    if (!m_open)
        return;
    RecordedBlock b;
    b.page = job().pages;
    b.x = x;
    b.y = y;
    b.width = width;
    b.height = height;
    b.text = doc.toPlainText();
    b.runs = PrintRecorder::runsOf(doc);
    job().blocks.append(b);
    job().events << QStringLiteral("draw %1 (%2, %3)").arg(b.page).arg(x).arg(y);
}

void RecordingPrintTarget::NewPage()
{
    if (!m_open)
        return;
    ++job().pages;
    job().events << QStringLiteral("page %1").arg(job().pages);
}

bool RecordingPrintTarget::End()
{
    // Ending twice, or a job never opened, records nothing more; the result is always true.
    if (!m_open)
        return true;
    m_open = false;
    job().ended = true;
    job().events << QStringLiteral("end");
    return true;
}
