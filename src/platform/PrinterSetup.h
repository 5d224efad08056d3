#pragma once
// A printer setup: a printer with the platform's defaults whose page setup
// can be saved as a text and loaded again.
#include <QString>
#include <memory>

class QPrinter;

class PrinterSetup {
public:
    PrinterSetup();
    ~PrinterSetup();

    QPrinter& printer() { return *m_printer; }

    // The page setup as text: paper size, orientation, margins and printer name.
    QString SetupString() const;
    // Loads a text made by SetupString. The empty text leaves the defaults;
    // unknown or damaged parts are ignored.
    void SetSetupString(const QString& setup);

private:
    std::unique_ptr<QPrinter> m_printer;
};
