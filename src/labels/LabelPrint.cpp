// Printing labels: one label at a slot of the label sheet or at the Centered
// Print position, or one single-QSO label per selected row across pages.
#include "modGlobals.h"

#include "Dialogs.h"
#include "LabelSheet.h"
#include "LabelText.h"
#include "ListBox.h"
#include "PrintTarget.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// The dialog opens on the printer and the output file that the last print
// chose, instead of the defaults of a new printer.
void applyLastChoice(QPrinter& printer)
{
    const QString& name = modGlobals::strLastPrinterName;
    if (!name.isEmpty() && name != printer.printerName() && QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    // After Print to File, a printer that prints to that file, whatever its
    // name ends with: the print dialog opens on Print to File for it.
    if (!modGlobals::strLastOutputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(modGlobals::strLastOutputFile);
    }
}

void keepChoice(const QPrinter& printer)
{
    modGlobals::strLastPrinterName = printer.printerName();
    modGlobals::strLastOutputFile =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

// The job's name in the queue's list: the call of a single label, short
// whatever a damaged log holds.
QString callOfTheLabel()
{
    const ListBox* list = ::winMain()->lbDBViewer();
    const int row = list->ListIndex();
    QString call = row >= 0 ? LabelText::labelField(list->CellView(row, 0)).simplified() : QString();
    call.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    constexpr int MaxLength = 32;
    if (call.size() > MaxLength) {
        int cut = MaxLength - 1;
        if (call.at(cut - 1).isHighSurrogate())
            --cut; // not half a character
        call = call.left(cut) + QChar(0x2026);
    }
    return call.isEmpty() ? QStringLiteral("1 label") : call;
}

QString numberOfLabels(qint64 labels)
{
    return labels == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(labels);
}

// Loads the kept page setup into the new printer setup and shows the print
// dialog for a job of `pages` pages, named `name`.
std::unique_ptr<PrintTarget> openPrintJob(int pages, const QString& name)
{
    if (!modGlobals::strPrinterSetupString.isEmpty())
        modGlobals::prtSetup->SetSetupString(modGlobals::strPrinterSetupString);
    QPrinter& printer = modGlobals::prtSetup->printer();
    applyLastChoice(printer);
    printer.setDocName(name);
    std::unique_ptr<PrintTarget> target = PrintTarget::create();
    // Kept also when the job then fails, so the operator can choose anew from there.
    if (target->Open(*modGlobals::prtSetup, pages) || !target->Failure().isEmpty())
        keepChoice(printer);
    return target;
}

void reportFailure(const PrintTarget& job)
{
    Dialogs::get().MsgBox(job.Failure());
}

void drawPrintCopy(PrintTarget& target)
{
    LabelSheet::DrawLabel(target, *::winHidden()->textAreaLabel()->document(), modGlobals::intXPrint,
                          modGlobals::intYPrint);
}

} // namespace

namespace modGlobals {

void PrintInfo()
{
    ui::winMain* w = ::winMain();
    if (w->lbDBViewer()->SelCount() == 0) {
        Dialogs::get().Beep();
        Dialogs::get().MsgBox(QStringLiteral("You must select at least one QSO to process!"));
        return;
    }
    if (!w->rbSingleQSO()->isChecked() || !w->ckBoxMultiLabel()->isChecked())
        PrintInfoSingleLabel();
    else
        PreparePrintInfoMultiLabelSingleQSO();
}

void PrintInfoSingleLabel()
{
    prtSetup = std::make_unique<PrinterSetup>();
    ui::winMain* w = ::winMain();
    if (w->ckBoxCenterPrint()->isChecked()) {
        LabelSheet::SetCenteredOrigin(intXPrint, intYPrint);
    } else {
        const qint64 row = LabelSheet::WholeNumber(w->popupRow()->currentText());
        const qint64 column = LabelSheet::WholeNumber(w->popupColumn()->currentText());
        LabelSheet::SetSlotOrigin(row, column, intXPrint, intYPrint);
    }
    std::unique_ptr<PrintTarget> job = openPrintJob(1, callOfTheLabel());
    if (job->isOpen()) {
        drawPrintCopy(*job);
        job->End();
    }
    if (!job->Failure().isEmpty())
        reportFailure(*job);
}

void PreparePrintInfoMultiLabelSingleQSO()
{
    prtSetup = std::make_unique<PrinterSetup>();
    ui::winMain* w = ::winMain();
    LabelSlotCursor slot(LabelSheet::WholeNumber(w->popupRow()->currentText()),
                         LabelSheet::WholeNumber(w->popupColumn()->currentText()));
    // Only the selected rows are visited, as the list had them when the run
    // began (a selection holds rows of the list only: emptying the list
    // clears it); the print dialog is told the pages they fill.
    const std::vector<int> selected = w->lbDBViewer()->SelectedRows();
    LabelSlotCursor last = slot;
    for (size_t i = 1; i < selected.size(); ++i)
        last.advance();
    bool firstLabel = true;
    std::unique_ptr<PrintTarget> job = openPrintJob(last.page(), numberOfLabels(qint64(selected.size())));
    // A job that cannot begin prints nothing: the selection, the preview and
    // the print copy stay, so the operator can print them again.
    if (!job->Failure().isEmpty()) {
        reportFailure(*job);
        return;
    }
    // The last list row first: with the newest QSO at the top, the oldest
    // selected QSO takes the start slot.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        FormatTextSingleQSO(*it);
        if (!firstLabel && slot.advance())
            job->NewPage(); // ignored when the dialog was cancelled
        slot.applyTo(intXPrint, intYPrint);
        if (job->isOpen())
            drawPrintCopy(*job);
        firstLabel = false;
    }
    if (!job->End()) {
        // The labels did not print, or not for sure: keep the selection so
        // the run can be printed again, and show again the label the
        // preview showed before the run.
        FormatTextSingleQSO(intRow);
        reportFailure(*job);
        return;
    }
    ClearSelections();
}

} // namespace modGlobals
