// Qt's print dialog as an X11 desktop shows it: ctest runs this test on an
// X server of its own (xvfb-run, the xcb platform), where the dialog offers
// Print to File a file named for the job, not the bare folder it offers on
// the offscreen platform. Print to File must offer a file that can be
// written, whatever characters the job's name (a call) holds, and the job
// keeps its name. On the tests' own CUPS scheduler where one is running
// (BREVITO_TEST_CUPS), so the dialog opens on its default queue and the
// operator turns to Print to File, as on a desktop with a printer.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "SmallDisk.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "Dialogs.h"
#include "PrinterSetup.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

using namespace testsupport;

namespace {

// Before anything reads them: only the tests' scheduler is talked to, or,
// without one, none at all (a socket that does not exist), so the machine's
// printers are left alone.
const bool environment = [] {
    const QString scheduler = qEnvironmentVariable("BREVITO_TEST_CUPS");
    qputenv("CUPS_SERVER", scheduler.isEmpty() ? QByteArray("/nonexistent/brevito-test-cups.sock")
                                               : (scheduler + QStringLiteral("/cups.sock")).toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return true;
}();

// Messages are answered from the script; the print dialog is Qt's own.
class RealPrintDialog : public ScriptedDialogs {
public:
    bool PrintDialog(QPrinter& printer, int pages) override { return m_qt.PrintDialog(printer, pages); }

private:
    QtDialogs m_qt;
};

// What the operator met in the print dialog.
struct Met {
    int printDialogs = 0;
    QString offered;   // the file that Print to File offered
    QStringList boxes; // the texts of the message boxes the dialog showed
    bool leftOpen = false;
};

// Plays the operator at each modal window that comes up while it lives: in
// the print dialog, chooses Print to File, reads the file it offers and
// presses Print, typing nothing; a message box is read and closed. A window
// still up after that (the print dialog after a box that refused its file)
// is cancelled, so that no case can hang.
class Operator : public QObject {
public:
    explicit Operator(Met& met) : m_met(met)
    {
        connect(&m_timer, &QTimer::timeout, this, &Operator::look);
        m_timer.start(20);
    }

private:
    void look()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_acting.contains(w))
            return;
        if (m_handled.contains(w)) {
            m_met.leftOpen = true;
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            return;
        }
        m_handled << w;
        m_acting << w;
        // Not from within this timer's own call: a box that Print brings up
        // is looked for by it as well.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w)] {
            if (window)
                act(window);
            m_acting.removeAll(window);
        });
    }

    void act(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            m_met.boxes << box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* d = qobject_cast<QPrintDialog*>(w);
        auto* printers = d ? d->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
        auto* file = d ? d->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
        const auto* buttons = d ? d->findChild<QDialogButtonBox*>() : nullptr;
        QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (!printers || !file || !print)
            return; // left open: the case fails
        ++m_met.printDialogs;
        // Print to File is the list's last entry.
        printers->setCurrentIndex(printers->count() - 1);
        m_met.offered = file->text();
        print->click();
    }

    Met& m_met;
    QList<QPointer<QWidget>> m_handled;
    QList<QPointer<QWidget>> m_acting; // whose action has not returned yet
    QTimer m_timer;
};

} // namespace

class TestX11PrintDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_folders = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(environment);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Needs an X server, where Qt's print dialog offers a file named for the job: ctest runs this test "
                  "under xvfb-run (the xvfb package).");
        QVERIFY(m_dir.isValid());
        Dialogs::install(new RealPrintDialog);
    }

    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    // The file offered for a job of each name, in the home folder: the name
    // whole, a slash, a NUL and other control characters as '_', cut to
    // what a file name holds. Print takes it, and the job keeps its name.
    void offersAFileThatCanBeWritten_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("file");
        QTest::newRow("a portable call") << QStringLiteral("DL1ABC/P") << QStringLiteral("DL1ABC_P.pdf");
        QTest::newRow("a call abroad") << QStringLiteral("VP2E/K1ABC") << QStringLiteral("VP2E_K1ABC.pdf");
        QTest::newRow("two slashes") << QStringLiteral("W1AW/VE3/M") << QStringLiteral("W1AW_VE3_M.pdf");
        QTest::newRow("a Multi-Label run") << QStringLiteral("12 labels") << QStringLiteral("12 labels.pdf");
        QTest::newRow("a point in the call") << QStringLiteral("W1.AW") << QStringLiteral("W1.AW.pdf");
        QTest::newRow("a NUL, a tab, a line end")
            << QString::fromUtf16(u"K1\u0000A\tB\nC", 8) << QStringLiteral("K1_A_B_C.pdf");
        QTest::newRow("longer than a file name holds")
            << QString(300, u'\u00e9') << QString(125, u'\u00e9') + QStringLiteral(".pdf");
    }

    void offersAFileThatCanBeWritten()
    {
        QFETCH(QString, job);
        QFETCH(QString, file);
        Watchdog watchdog("the print dialog's file", 60);
        PrinterSetup setup;
        QPrinter& printer = setup.printer();
        printer.setDocName(job);
        Met met;
        bool printed = false;
        {
            Operator op(met);
            printed = Dialogs::get().PrintDialog(printer, 1);
        }
        const QString home = QDir::homePath();
        QVERIFY(home.startsWith(testHome()));
        QCOMPARE(met.printDialogs, 1);
        QVERIFY2(met.boxes.isEmpty(), qPrintable(met.boxes.join(u'\n')));
        QCOMPARE(met.offered, home + u'/' + file);
        QVERIFY(!met.leftOpen);
        QVERIFY(printed);
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer.outputFileName(), home + u'/' + file);
        // The queue's list would name the job for its labels.
        QCOMPARE(printer.docName(), job);
        // The dialog tried the file and left nothing behind.
        QVERIFY(!QFile::exists(printer.outputFileName()));
    }

    // A label of a portable call printed to a file as the operator who
    // chooses Print to File and types nothing: the labels are in the file
    // offered, nothing is said, and the next print's dialog opens on it.
    void portableCallPrintsIntoTheFileOffered()
    {
        Watchdog watchdog("a portable call into a file", 120);
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
        const QString log = m_dir.filePath(QStringLiteral("portable.sql"));
        QsoRow qso;
        qso.call = QStringLiteral("DL1ABC/P");
        qso.qsoStart = 1700000000;
        QVERIFY(writeMldxLog(log, {qso}));
        QVERIFY(openMainWindow(log, ordinaryStation()));
        QCOMPARE(calls(), QStringList{QStringLiteral("DL1ABC/P")});
        clickRow(list(), 0);
        scripted().clear();
        const QString pdf = QDir::homePath() + QStringLiteral("/DL1ABC_P.pdf");
        QFile::remove(pdf);
        Met met;
        {
            Operator op(met);
            modGlobals::PrintInfo();
        }
        QCOMPARE(met.printDialogs, 1);
        QVERIFY2(met.boxes.isEmpty(), qPrintable(met.boxes.join(u'\n')));
        QCOMPARE(met.offered, pdf);
        QVERIFY(!met.leftOpen);
        QCOMPARE(scripted().messages(), QStringList());
        QCOMPARE(modGlobals::strLastOutputFile, pdf);
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        QVERIFY(text.find(QStringLiteral("DL1ABC/P")));
        QVERIFY(QFile::remove(pdf));

        // Printed again, the dialog offers the file written.
        Met again;
        {
            Operator op(again);
            modGlobals::PrintInfo();
        }
        QCOMPARE(again.offered, pdf);
        QVERIFY2(again.boxes.isEmpty(), qPrintable(again.boxes.join(u'\n')));
        QCOMPARE(scripted().messages(), QStringList());
        QVERIFY(QFile::exists(pdf));
    }

    // A home folder that cannot be written (on read-only media), or none
    // set: the file is offered in the current folder, and Print takes it
    // without a word.
    void offersTheCurrentFolderWithoutAWritableHome_data()
    {
        QTest::addColumn<bool>("readOnly"); // else no HOME at all
        QTest::newRow("a home on read-only media") << true;
        QTest::newRow("no home set") << false;
    }

    void offersTheCurrentFolderWithoutAWritableHome()
    {
        QFETCH(bool, readOnly);
        Watchdog watchdog("a home that cannot be written", 60);
        const QByteArray home = qgetenv("HOME");
        const QString current = QDir::currentPath();
        const QString here = m_dir.filePath(QStringLiteral("here%1").arg(++m_folders));
        QVERIFY(QDir().mkpath(here));
        QVERIFY(QDir::setCurrent(here));
        const auto back = qScopeGuard([&] {
            qputenv("HOME", home);
            QDir::setCurrent(current);
        });
        std::unique_ptr<SmallDisk> disk;
        if (readOnly) {
            disk = std::make_unique<SmallDisk>(m_dir.filePath(QStringLiteral("home%1").arg(m_folders)),
                                               SmallDisk::Block);
            if (!disk->ok())
                QSKIP(qPrintable(QStringLiteral("a file system of its own is needed, read-only: ") + disk->why()));
            QVERIFY(disk->makeReadOnly());
            qputenv("HOME", QFile::encodeName(disk->folder()));
        } else {
            qunsetenv("HOME");
        }
        PrinterSetup setup;
        QPrinter& printer = setup.printer();
        printer.setDocName(QStringLiteral("DL1ABC/P"));
        Met met;
        bool printed = false;
        {
            Operator op(met);
            printed = Dialogs::get().PrintDialog(printer, 1);
        }
        QCOMPARE(met.printDialogs, 1);
        QVERIFY2(met.boxes.isEmpty(), qPrintable(met.boxes.join(u'\n')));
        QCOMPARE(met.offered, here + QStringLiteral("/DL1ABC_P.pdf"));
        QVERIFY(!met.leftOpen);
        QVERIFY(printed);
        QCOMPARE(printer.outputFileName(), met.offered);
    }
};

BREVITO_TEST_MAIN(TestX11PrintDialog)
#include "test_x11printdialog.moc"
