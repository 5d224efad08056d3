#include "RecordingPrintTarget.h"

#include "Dialogs.h"
#include "PrinterSetup.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

const RecordedRun* RecordedBlock::runAt(int position) const
{
    for (const RecordedRun& r : runs)
        if (position >= r.start && position < r.start + r.length)
            return &r;
    return nullptr;
}

PrintRecorder::PrintRecorder()
{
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
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // The last character is the document's closing paragraph mark, not text.
    const int count = doc.characterCount() - 1;
    for (int pos = 0; pos < count; ++pos) {
        // The format of the character before the cursor; at a block's start,
        // the block's own, which is that of the line end before it.
        c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        const QFont font = f.font().resolve(base);
        RecordedRun r;
        r.start = pos;
        r.length = 1;
        r.family = font.family();
        // A pixel size stands for the same number of points on paper.
        r.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : qreal(font.pixelSize());
        r.bold = font.bold();
        r.italic = font.italic();
        r.underline = font.underline();
        r.colour = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
        if (!runs.isEmpty()) {
            RecordedRun& last = runs.last();
            if (last.family == r.family && last.pointSize == r.pointSize && last.bold == r.bold
                && last.italic == r.italic && last.underline == r.underline && last.colour == r.colour) {
                ++last.length;
                continue;
            }
        }
        runs.append(r);
    }
    return runs;
}

RecordingPrintTarget::RecordingPrintTarget(PrintRecorder& recorder) : m_recorder(recorder)
{
    m_recorder.jobs.append(RecordedJob());
    m_index = m_recorder.jobs.size() - 1;
}

RecordingPrintTarget::~RecordingPrintTarget()
{
    End();
}

bool RecordingPrintTarget::Open(PrinterSetup& setup)
{
    End();
    m_open = Dialogs::get().PrintDialog(setup.printer());
    job().opened = m_open;
    if (m_open) {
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

void RecordingPrintTarget::End()
{
    if (!m_open)
        return;
    m_open = false;
    job().ended = true;
    job().events << QStringLiteral("end");
}
