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
    // no option of the dialog's gathers, scales, turns or mirrors its pages.
    void HoldPage(const QPageLayout& page);

private:
    std::unique_ptr<QPrinter> m_printer;
};
