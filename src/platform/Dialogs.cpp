#include "Dialogs.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<Dialogs>& current()
{
    static std::unique_ptr<Dialogs> d;
    return d;
}

// The folder Print to File offers a file in: the home folder, or, where
// none is set or it cannot be written (a home on read-only media), the
// current folder where that can be.
QString offeredFolder()
{
    const QString home = QDir::homePath();
    const QFileInfo h(home);
    if (!qEnvironmentVariableIsEmpty("HOME") && h.isDir() && h.isWritable())
        return home;
    const QString current = QDir::currentPath();
    return QFileInfo(current).isWritable() ? current : home;
}

// The file Print to File offers for a job of the name `job`, in the offered
// folder: the name whole, with '_' for what a file name cannot hold or
// should not (a slash, which would make a folder of a call's first part; a
// NUL or another control character), at most as long as a file name may be.
QString offeredFile(const QString& job)
{
    QString name = job;
    for (QChar& c : name)
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    if (name.isEmpty())
        name = QStringLiteral("labels");
    const QString suffix = QStringLiteral(".pdf");
    constexpr qsizetype MaxBytes = 255; // a file name, in the system's encoding
    name.truncate(MaxBytes);
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    while (QFile::encodeName(name + suffix).size() > MaxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1); // not half a character
    }
    return QDir(offeredFolder()).filePath(name + suffix);
}
}

Dialogs& Dialogs::get()
{
    auto& d = current();
    if (!d)
        d = std::make_unique<QtDialogs>();
    return *d;
}

void Dialogs::install(Dialogs* dialogs)
{
    current().reset(dialogs);
}

// ---------------------------------------------------------------- Qt dialogs

void QtDialogs::MsgBox(const QString& text)
{
    MsgBox(text, 0, QString());
}

int QtDialogs::MsgBox(const QString& text, int code, const QString& title)
{
    QMessageBox box;
    box.setWindowTitle(title);
    // Shown as written: a message quotes file names, a call, a search or a
    // printer administrator's words, which Qt would otherwise take for
    // markup where they hold something like a tag.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    const int buttons = code & 7;
    const int icon = code & (16 | 32 | 48 | 64);
    if (icon == 48)
        box.setIcon(QMessageBox::Warning);
    else if (icon == 32)
        box.setIcon(QMessageBox::Question);
    else if (icon == 16)
        box.setIcon(QMessageBox::Critical);
    else if (icon == 64)
        box.setIcon(QMessageBox::Information);
    if (buttons == 4) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int r = box.exec();
    if (r == QMessageBox::Yes)
        return AnswerYes;
    if (r == QMessageBox::No)
        return AnswerNo;
    return AnswerOK;
}

void QtDialogs::Beep()
{
    QApplication::beep();
}

QString QtDialogs::ChooseOpenFile(const QString& title, const QString& initialFolder,
                                  const QString& nameFilter)
{
    return QFileDialog::getOpenFileName(nullptr, title, initialFolder, nameFilter);
}

bool QtDialogs::PrintDialog(QPrinter& printer, int pages)
{
    // Qt's dialog sets a printer that prints to a file back onto a queue:
    // once it shows, with Print to File as its list's last entry, the list
    // of printers is set to that entry. The file's name it keeps itself.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    QPrintDialog dlg(&printer);
    dlg.setMinMax(1, qMax(1, pages));
    // A printer with no file of its own yet: Qt's dialog would offer, on
    // X11, the job's name as a file in the current or home folder, with a
    // call's slash as a folder that does not exist, and then refuse it as
    // not writable (elsewhere it offers the bare folder). The job keeps its
    // name in the queue's list; the file is one that can be written.
    if (printer.outputFileName().isEmpty())
        if (auto* file = dlg.findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(offeredFile(printer.docName()));
    if (toFile && dlg.testOption(QAbstractPrintDialog::PrintToFile)) {
        QTimer::singleShot(0, &dlg, [&dlg] {
            auto* printers = dlg.findChild<QComboBox*>(QStringLiteral("printers"));
            if (printers && printers->count() > 0)
                printers->setCurrentIndex(printers->count() - 1);
        });
    }
    return dlg.exec() == QDialog::Accepted;
}

bool QtDialogs::PageSetupDialog(QPrinter& printer)
{
    // Shown in inches, as the sheet and its labels are measured: Qt's dialog
    // shows a layout in points in the locale's units, any other in its own.
    const QPageLayout kept = printer.pageLayout();
    QPageLayout shown = kept;
    shown.setUnits(QPageLayout::Inch);
    printer.setPageLayout(shown);
    QPageSetupDialog dlg(&printer);
    // On a CUPS printer, Qt's dialog opens on the queue's default paper,
    // whatever the printer's page, and OK would take that paper: its list of
    // papers is set to the printer's page, or, for a paper the queue does
    // not list, to its custom entry of the page's size.
    if (auto* papers = dlg.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
        const QPageSize page = printer.pageLayout().pageSize();
        int custom = -1;
        bool found = false;
        for (int i = 0; i < papers->count() && !found; ++i) {
            const QVariant paper = papers->itemData(i);
            if (paper.metaType() != QMetaType::fromType<QPageSize>())
                custom = i;
            else if (paper.value<QPageSize>().key() == page.key() && paper.value<QPageSize>().isEquivalentTo(page)) {
                papers->setCurrentIndex(i);
                found = true;
            }
        }
        auto* width = dlg.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
        auto* height = dlg.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
        auto* units = dlg.findChild<QComboBox*>(QStringLiteral("unitCombo"));
        if (!found && custom >= 0 && page.isValid() && width && height && units) {
            papers->setCurrentIndex(custom);
            // The size in the unit the dialog shows.
            const auto unit = QPageSize::Unit(units->currentData().value<QPageLayout::Unit>());
            const QSizeF size = page.size(unit);
            width->setValue(size.width());
            height->setValue(size.height());
        }
    }
    if (dlg.exec() != QDialog::Accepted) {
        printer.setPageLayout(kept);
        return false;
    }
    // The layout keeps its units; margins left as shown keep their value to
    // the point, not the inch rounded to hundredths that the dialog showed.
    QPageLayout chosen = printer.pageLayout();
    const bool marginsAsShown = chosen.units() == shown.units() && chosen.margins() == shown.margins();
    chosen.setUnits(kept.units());
    if (marginsAsShown)
        chosen.setMargins(kept.margins());
    printer.setPageLayout(chosen);
    return true;
}

void QtDialogs::UnhandledError(const QString& message)
{
    std::fprintf(stderr, "Brevito: unhandled error: %s\n", message.toLocal8Bit().constData());
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("Brevito"));
    box.setText(QStringLiteral("An error occurred that the program could not handle. Brevito will quit."));
    box.setDetailedText(message);
    box.setInformativeText(message);
    box.exec();
    std::_Exit(70);
}

// ---------------------------------------------------------- scripted dialogs

void ScriptedDialogs::record(Event e)
{
    events.append(e);
    if (onEvent)
        onEvent(events.last());
}

void ScriptedDialogs::MsgBox(const QString& text)
{
    record({Kind::Message, text, QString(), 0, QString()});
}

int ScriptedDialogs::MsgBox(const QString& text, int code, const QString& title)
{
    record({Kind::Message, text, title, code, QString()});
    const bool question = (code & 7) == 4;
    if (!question)
        return AnswerOK;
    if (boxAnswers.empty())
        return AnswerNo;
    const int a = boxAnswers.front();
    boxAnswers.pop_front();
    return a;
}

void ScriptedDialogs::Beep()
{
    record({Kind::Beep, QString(), QString(), 0, QString()});
}

QString ScriptedDialogs::ChooseOpenFile(const QString& title, const QString& initialFolder,
                                        const QString& nameFilter)
{
    record({Kind::ChooseFile, title, initialFolder, 0, nameFilter});
    if (fileAnswers.empty())
        return QString();
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

bool ScriptedDialogs::PrintDialog(QPrinter& printer, int pages)
{
    record({Kind::Print, QString(), QString(), pages, QString()});
    if (printAnswers.empty())
        return false;
    auto a = std::move(printAnswers.front());
    printAnswers.pop_front();
    return a ? a(printer) : false;
}

bool ScriptedDialogs::PageSetupDialog(QPrinter& printer)
{
    record({Kind::PageSetup, QString(), QString(), 0, QString()});
    if (pageSetupAnswers.empty())
        return false;
    auto a = std::move(pageSetupAnswers.front());
    pageSetupAnswers.pop_front();
    return a ? a(printer) : false;
}

void ScriptedDialogs::UnhandledError(const QString& message)
{
    record({Kind::UnhandledError, message, QString(), 0, QString()});
}

QStringList ScriptedDialogs::log() const
{
    QStringList out;
    for (const Event& e : events) {
        switch (e.kind) {
        case Kind::Message:
            if (e.code == 0 && e.title.isEmpty())
                out << QStringLiteral("msg:") + e.text;
            else
                out << QStringLiteral("box%1:%2:%3").arg(e.code).arg(e.title, e.text);
            break;
        case Kind::Beep: out << QStringLiteral("beep"); break;
        case Kind::ChooseFile: out << QStringLiteral("choose:") + e.text; break;
        case Kind::Print: out << QStringLiteral("print"); break;
        case Kind::PageSetup: out << QStringLiteral("pagesetup"); break;
        case Kind::UnhandledError: out << QStringLiteral("error:") + e.text; break;
        }
    }
    return out;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Event& e : events)
        if (e.kind == Kind::Message)
            out << e.text;
    return out;
}

int ScriptedDialogs::beeps() const
{
    int n = 0;
    for (const Event& e : events)
        if (e.kind == Kind::Beep)
            ++n;
    return n;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() : d(new ScriptedDialogs)
{
    Dialogs::install(d);
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    Dialogs::install(new ScriptedDialogs);
}
