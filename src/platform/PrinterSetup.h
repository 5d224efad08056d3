#pragma once
// A printer setup: a printer on the program's default page, whose page setup
// can be saved as a text and loaded again. The default page is the label
// sheet's: US Letter, portrait, with margins of 18 pt (0.25") on every side,
// whatever the locale or the printer's own default says.
#include <QMarginsF>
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

    // The margins of the page setup, in points: the sheet's origin on the
    // paper. Those the operator chose, also where they are less than the
    // printer can reach: Qt raises a printer's margins to its minimum.
    QMarginsF Margins() const;
    // The printer's page with the margins of the page setup.
    QPageLayout Page() const;

    // Gives the printer the page setup's page, from the paper's corner, so
    // that a page setup dialog shows the setup's margins and takes any,
    // also those less than the printer can reach; only the sides changed
    // there change.
    void ShowPage();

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
    // pages and the order chosen in the dialog are the printing program's
    // to honour (PrintsPage, LastPageFirst): the job prints every page it
    // is given, in the order given. `page`'s margins become the setup's.
    // A queue that has not the page's paper and takes no size of a job's
    // own prints on its own paper, its default or else the one nearest in
    // size: the labels keep their places from the paper's top-left corner.
    void HoldPage(const QPageLayout& page);

    // Whether page `page` (from 1) of a run is in the page range chosen in
    // the print dialog, and among the odd or even pages chosen there,
    // counted among the run's pages. The job prints every page it is
    // given, so the printing program leaves the others out.
    bool PrintsPage(int page) const;
    // Whether a run of `pages` pages prints any.
    bool PrintsAny(int pages) const;
    // Whether the pages chosen print last page first (Reverse in the dialog).
    bool LastPageFirst() const { return m_lastPageFirst; }
    // The pages chosen, for a message: "page 3", "pages 2 to 3", "the even
    // pages of 1 to 2", "the odd pages"; "every page" when all print.
    QString PagesChosen() const;

private:
    // Gives the printer `layout`, its margins the setup's.
    void placePage(const QPageLayout& layout);

    std::unique_ptr<QPrinter> m_printer;
    // The odd or even pages chosen for a queue, as the operator means them:
    // counted among the run's pages.
    enum class PageSet { All, Odd, Even } m_pageSet = PageSet::All;
    bool m_lastPageFirst = false;
    // The margins chosen, and the printer's own margins once given them
    // (raised where it cannot print so close to the edge), on the printer
    // then chosen: margins of that printer's that differ from these were set
    // on it since, as a page setup dialog does. Another printer chosen has
    // margins of its own.
    QMarginsF m_margins{DefaultMargin, DefaultMargin, DefaultMargin, DefaultMargin};
    QMarginsF m_placed;
    QString m_placedOn;
};
