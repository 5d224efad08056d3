#pragma once
// A printer setup: a printer on the program's default page, whose page setup
// can be saved as a text and loaded again. The default page is the label
// sheet's: US Letter, portrait, with margins of 18 pt (0.25") on every side,
// whatever the locale or the printer's own default says.
#include <QString>
#include <memory>

class QPageLayout;
class QPrinter;

class PrinterSetup {
public:
    static constexpr double DefaultMargin = 18; // points
    PrinterSetup();
    ~PrinterSetup();

    QPrinter& printer() { return *m_printer; }

    // The page setup as text: paper size, orientation, margins and printer name.
    QString SetupString() const;
    // Loads a text made by SetupString. The empty text leaves the defaults;
    // unknown or damaged parts are ignored.
    void SetSetupString(const QString& setup);

    // Makes `page` the page of the print job again, upright, whatever paper
    // or orientation a print dialog put in its place, with the job's own
    // paper option naming it as the chosen printer does, since a queue
    // otherwise prints on its default paper. The job prints one-sided, and
    // no option of the dialog's gathers, scales, turns or mirrors its pages;
    // nor does the queue's default for any of these, nor for the pages it
    // prints: the job says the sheet's own value of each. The odd or even
    // pages chosen in the dialog stay the job's.
    void HoldPage(const QPageLayout& page);

    // Whether page `page` (from 1) of a run is in the page range chosen in
    // the print dialog. The job prints every page it is given, so the
    // printing program leaves the others out.
    bool PrintsPage(int page) const;
    // Whether a run of `pages` pages prints any: a page in the range, and
    // among those the odd or even ones chosen on a queue.
    bool PrintsAny(int pages) const;
    // The pages chosen, for a message: "page 3", "pages 2 to 3", "the even
    // pages of 1 to 2", "the odd pages"; "every page" when all print.
    QString PagesChosen() const;

private:
    std::unique_ptr<QPrinter> m_printer;
    // The odd or even pages chosen for a queue, counted among the job's
    // pages: the dialog has turned the operator's choice round where the
    // range begins on an even page.
    enum class PageSet { All, Odd, Even } m_pageSet = PageSet::All;
};
