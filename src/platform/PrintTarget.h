#pragma once
// A print job as the print routines see it: the print dialog opens it or not,
// blocks of styled text are drawn at positions in points from the sheet's
// origin (the page setup's margins from the paper's corner), pages are
// begun, and the job ends.
// A job that cannot begin or cannot be finished says why. The real target
// draws on the printer of a PrinterSetup; tests install a recording one
// through the factory.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class PrinterSetup;
class QTextDocument;

class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    // Shows the print dialog (Dialogs::get().PrintDialog) for the setup's
    // printer, offering a range within the job's `pages`. On OK true is
    // returned, and the job begins with the first page chosen; on Cancel
    // nothing begins. On OK with a job that cannot begin, false is returned
    // and Failure() says why; so too when none of the `pages` is among the
    // pages chosen in the dialog, and then nothing is sent. The setup must
    // outlive the job.
    virtual bool Open(PrinterSetup& setup, int pages = 1) = 0;
    virtual bool isOpen() const = 0;

    // Draws the document, laid out `width` points wide, as one block with its
    // top-left corner at (x, y) on the current page; not on a page outside
    // the pages chosen in the print dialog, which is left out of the job.
    // Only the lines that fit wholly into `height` points are drawn; the rest
    // is dropped, not continued. Nothing is drawn outside the block. Ignored
    // when no job is open.
    virtual void DrawBlock(const QTextDocument& doc, qreal x, qreal y, qreal width, qreal height) = 0;

    // Begins a new page. Ignored when no job is open.
    virtual void NewPage() = 0;

    // Ends the job and sends its pages on. Also done on destruction. False
    // when the job failed at any point; Failure() then says why.
    virtual bool End() = 0;

    // Why the job failed, naming the printer or the output file and giving
    // the system's reason where there is one; empty while nothing failed,
    // and after Cancel.
    virtual QString Failure() const = 0;

    // A new target from the installed factory; the real one unless replaced.
    static std::unique_ptr<PrintTarget> create();
    using Factory = std::function<std::unique_ptr<PrintTarget>()>;
    // Replaces the factory; an empty one goes back to the real target.
    static void setFactory(Factory factory);
};

// The scheduler's reason for refusing a request it answered with the IPP
// `status` and `message`; empty when it took it: a job printed, held or
// queued, also with some of its attributes ignored or substituted.
QString schedulerRefusal(int status, const QString& message);

// Turns the pixel sizes of the styled text areas (one pixel to the program's
// point) into point sizes of the same number, for laying out on paper.
void pixelSizesToPoints(QTextDocument& doc);

// Draws on a QPrinter from the paper's corner, whatever part of the paper
// the printer reaches, the pages chosen in the order chosen; a job the
// scheduler refuses fails with its reason. Print to File, which no
// scheduler copies, holds the copies chosen, collated or not, and is
// written through a CheckedSaveFile: the PDF appears whole or
// not at all, also on a disk that fills at its last bytes, and a failed write
// reports the system's reason, which QPrinter's own PDF output would swallow.
class PrinterPrintTarget : public PrintTarget {
public:
    PrinterPrintTarget();
    ~PrinterPrintTarget() override;

    bool Open(PrinterSetup& setup, int pages = 1) override;
    bool isOpen() const override;
    void DrawBlock(const QTextDocument& doc, qreal x, qreal y, qreal width, qreal height) override;
    void NewPage() override;
    bool End() override;
    QString Failure() const override;

private:
    struct Job;
    // Begins the job's painter; false, with the failure, when it cannot.
    bool begin(Job& job);
    // Begins the job's next page; false, with the failure, when it cannot.
    bool newPage(Job& job);
    static void draw(Job& job, const QTextDocument& doc, qreal x, qreal y, qreal width, qreal height);
    // Draws the pages kept, in the order and the copies chosen; stops at a
    // page that cannot be begun, with the failure.
    void drawKeptPages(Job& job);
    std::unique_ptr<Job> m_job;
    QString m_failure;
};
