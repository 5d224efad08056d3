#pragma once
// A print target that draws nothing and records every job: whether the print
// dialog opened it, each block with its page, origin (points from the
// sheet's origin, as drawn), size, text and character formats, the pages
// begun and the end. It never fails. For tests only.
#include "PrintTarget.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// A stretch of characters with one look. Offsets count every line end as one.
struct RecordedRun {
    int start = 0;
    int length = 0;
    QString family;
    qreal pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour; // black where the text has no colour of its own
};

struct RecordedBlock {
    int page = 0;
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;
    QString text; // plain text, line ends as '\n'
    QList<RecordedRun> runs;

    // The run that covers `position`; nullptr when none does.
    const RecordedRun* runAt(int position) const;
};

struct RecordedJob {
    bool opened = false; // the print dialog was confirmed
    bool ended = false;
    int pages = 0;       // pages begun, 1 once opened
    int pagesSaid = 0;   // the pages the job was opened for, as the print dialog was told
    QList<RecordedBlock> blocks;
    // In order: "cancel", or "open", then "draw <page> (<x>, <y>)", "page <n>", "end".
    QStringList events;
};

// Installs itself as the print target factory for its lifetime; each target
// made meanwhile appends one job to `jobs`.
class PrintRecorder {
public:
    PrintRecorder();
    ~PrintRecorder();
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    QList<RecordedJob> jobs;

    // The formats of a document as runs of equal look, merged where adjacent.
    static QList<RecordedRun> runsOf(const class QTextDocument& doc);
};

class RecordingPrintTarget : public PrintTarget {
public:
    explicit RecordingPrintTarget(PrintRecorder& recorder);
    ~RecordingPrintTarget() override;

    bool Open(PrinterSetup& setup, int pages = 1) override;
    bool isOpen() const override;
    void DrawBlock(const QTextDocument& doc, qreal x, qreal y, qreal width, qreal height) override;
    void NewPage() override;
    bool End() override;
    QString Failure() const override { return QString(); } // records, never fails

private:
    RecordedJob& job() { return m_recorder.jobs[m_index]; }

    PrintRecorder& m_recorder;
    qsizetype m_index = -1;
    bool m_open = false;
};
