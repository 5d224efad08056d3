// The main window's start: the state after a normal start for both log
// layouts, the list filled twice, the preferences window shown modally by the
// start (first run, a blank required value) with Save or Quit in it, and a
// start whose preferences cannot be read.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "AquaAboutBox.h"
#include "ListBox.h"
#include "ListQueries.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>

using testsupport::scripted;

namespace {


// Counts the list's fills (each one empties it first) from the start of its Open event.
class FillCountingMain : public ui::winMain {
public:
    // Incremented on every modelReset of the list's model; since each fill empties the list first,
    // one reset stands for one fill.
    int fills = 0;
    // Takes modGlobals::strSQL at each reset, so the test can compare the query behind the first
    // and second fill.
    QStringList fillQueries;

protected:
    // The connection is made before the base Event_Open runs, because the fills happen inside it;
    // connecting afterwards would count zero.
    void Event_Open() override
    {
        connect(lbDBViewer()->model(), &QAbstractItemModel::modelReset, this, [this] {
            ++fills;
            fillQueries << modGlobals::strSQL;
        });
        ui::winMain::Event_Open();
    }
};

// Uses QObject::inherits over BWindow::openWindows(), so subclasses match too, and the name must
// carry its namespace, as in "ui::winHidden".
bool windowOfClassOpen(const char* className)
{
    for (BWindow* w : BWindow::openWindows())
        if (w->inherits(className))
            return true;
    return false;
}

// These are compared for exact equality with entries of scripted().log(), so any change to the
// program's message text must be made here as well.
const QString kNotice = QStringLiteral("box48::No Preference File Found, Please enter information");
const QString kRequired = QStringLiteral("msg:You must enter all required fields in preferences!");
const QString kReallyQuit = QStringLiteral(
    "box36:Really Quit?:Do you REALLY want to quit the program?\nIf you do all changes will be lost!");

} // namespace

class TestMainStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the logs so each call gives a fresh name (log1.sql, log2.rsd, …) inside m_dir, which
    // lives as long as the test object, not one test function.
    int m_files = 0;

    // Returns an empty string when writeDemoLog fails; count defaults to 12 QSOs.
    QString newLog(const QString& ending, int count = 12)
    {
        const QString path = m_dir.filePath(QStringLiteral("log%1.%2").arg(++m_files).arg(ending));
        return testsupport::writeDemoLog(path, count) ? path : QString();
    }

    // The end state after a successful start, for a log of `rows` QSOs.
    static void verifyStarted(ui::winMain* w, const QString& logPath, int rows)
    {
        QVERIFY(!w->isClosed());
        QVERIFY(w->isVisible());
        QVERIFY(w->rbSingleQSO()->isChecked());
        QVERIFY(!w->rbMultiQSO()->isChecked());
        QVERIFY(w->rbPlease()->isChecked());
        QVERIFY(!w->rbTnx()->isChecked());
        QCOMPARE(w->stattxtQSL()->text(), QStringLiteral("PSE QSL"));
        QVERIFY(!w->ckBoxCenterPrint()->isChecked());
        QVERIFY(!w->ckBoxMultiLabel()->isChecked());
        ListBox* list = w->lbDBViewer();
        QCOMPARE(list->selectionType(), ListBox::SelectionType::Single);
        QCOMPARE(list->ListCount(), rows);
        QCOMPARE(list->SelCount(), 0);
        // Checks column 1 never increases from row to row: with 25 rows that is 24 pairwise
        // checks, and a failure prints the offending row's value.
        for (int r = 1; r < rows; ++r) // newest first
            QVERIFY2(list->Cell(r - 1, 1) >= list->Cell(r, 1), qPrintable(list->Cell(r, 1)));
        QVERIFY(w->textAreaVisible()->toPlainText().trimmed().isEmpty());
        QVERIFY(winHidden()->textAreaLabel()->toPlainText().trimmed().isEmpty());
        QCOMPARE(w->statTxtMultiLabels()->text(), QString());
        QCOMPARE(w->statTextVersion()->text(), QStringLiteral("V. 4.0 Universal"));
        QCOMPARE(w->statTxtMyCall()->text(), modGlobals::strCall);
        QCOMPARE(w->statTxtSQLFile()->text(), logPath);
        QCOMPARE(w->textQSLVia()->text(), QString());
        QCOMPARE(w->txtCall()->text(), QString());
        QVERIFY(windowOfClassOpen("ui::winHidden"));
        QVERIFY(!winHidden()->isVisible());
        QVERIFY(modGlobals::strLabelText.isEmpty());
        // Every named child of the content must be enabled; unnamed widgets, ones without a parent
        // widget and the scroll area's viewport are skipped.
        for (QWidget* c : w->content()->findChildren<QWidget*>())
            if (!c->objectName().isEmpty() && c->parentWidget() && c->objectName() != QLatin1String("qt_scrollarea_viewport"))
                QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    }

private slots:
    // Deleting the preferences files makes every test a first run unless it writes a preferences
    // file itself before winMain().
    void init()
    {
        testsupport::resetGlobals();
        testsupport::removePrefsFiles();
        scripted().clear();
        scripted().boxAnswers.clear();
    }
    void cleanup()
    {
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    void normalStart_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("query");
        QTest::newRow("MacLoggerDX") << "sql"
                                     << "Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table order "
                                        "by qso_start desc";
        QTest::newRow("logbook") << "rsd"
                                 << "Select callsign, date, time, qrg, mode, rsttx from logbook order by date desc";
    }

    void normalStart()
    {
        testsupport::ModalOperator noModal(nullptr);
        QFETCH(QString, ending);
        QFETCH(QString, query);
        const QString log = newLog(ending, 25);
        // The file must exist before winMain() is called, because the checks that follow expect a
        // finished start.
        testsupport::writePrefsFile(testsupport::stationFor(log));
        ui::winMain* w = winMain();
        verifyStarted(w, log, 25);
        QCOMPARE(modGlobals::strSQL, query);
        QCOMPARE(modGlobals::intRow, 0);
        // An empty scripted log means the start showed no message and gave no beep.
        QVERIFY(scripted().log().isEmpty());
        QCOMPARE(winMain(), w);
        QCOMPARE(noModal.modalCount, 0);
    }

    void listIsFilledTwiceWithTheSameQuery()
    {
        testsupport::ModalOperator noModal(nullptr);
        const QString log = newLog(QStringLiteral("sql"));
        testsupport::writePrefsFile(testsupport::stationFor(log));
        // Built directly rather than through winMain() so the counting subclass is the one that
        // starts; runOpen() drives the start, and winMain() must then return this same object.
        auto* w = new FillCountingMain;
        w->runOpen();
        QCOMPARE(w->fills, 2);
        // Both fills must use the same query text, not merely have the same count.
        QCOMPARE(w->fillQueries.at(0), w->fillQueries.at(1));
        QCOMPARE(winMain(), w);
        QCOMPARE(noModal.modalCount, 0);
    }

    // A preferences window shown modally by the start, and saved in it: the
    // start goes on with what the Save left, and the list fills.
    void modalWindowSavedAtStart_data()
    {
        QTest::addColumn<bool>("fileFirst");
        QTest::addColumn<QStringList>("before"); // what the log shows before the window
        // "first run" writes no file and expects only the notice; "required value blank" writes a
        // file with a blank value and expects a beep, then the required-fields message.
        QTest::newRow("first run") << false << QStringList{kNotice};
        QTest::newRow("required value blank") << true << QStringList{"beep", kRequired};
    }

    void modalWindowSavedAtStart()
    {
        QFETCH(bool, fileFirst);
        QFETCH(QStringList, before);
        const QString log = newLog(QStringLiteral("sql"), 9);
        QStringList values = testsupport::stationFor(log);
        if (fileFirst) {
            QStringList blank = values;
            blank[1] = QStringLiteral("   ");
            testsupport::writePrefsFile(blank);
        }
        QStringList shownFields;
        // The callback runs when the start shows the preferences window modally; it records the
        // fields before filling them, so the test sees what the window was pre-filled with.
        testsupport::ModalOperator op([&](ui::winPreferences* p) {
            shownFields << p->textCall()->text() << p->textName()->text();
            testsupport::fillPrefsWindow(p, values);
            p->butSave()->click();
        });
        ui::winMain* w = winMain();
        QCOMPARE(op.modalCount, 1);
        QVERIFY(!op.leftOpen); // Save closed it
        QCOMPARE(scripted().log(), before);
        QCOMPARE(shownFields.at(0), fileFirst ? QStringLiteral("   ") : QString());
        QCOMPARE(shownFields.at(1), fileFirst ? values.at(2) : QString());
        verifyStarted(w, log, 9);
        QVERIFY(!windowOfClassOpen("ui::winPreferences"));
        QVERIFY(modGlobals::MLDXdb && modGlobals::MLDXdb->isConnected());
        // K1ABC is the call that stationFor put in values and the window's Save wrote.
        QCOMPARE(modGlobals::strCall, QStringLiteral("K1ABC"));
        QFile f(testsupport::prefsFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file must begin with the SQLFile line naming the log path, then the Call line.
        QVERIFY(f.readAll().startsWith("SQLFile" + log.toUtf8() + "\nCall   K1ABC\n"));
    }

    // Reading the preferences fails: the main window closes at once, sets
    // nothing and runs no query; the program ends unless another window is open.
    void failedRead_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("aboutOpen");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("prefsOpen");
        QTest::addColumn<bool>("ends"); // the program ends: no window that counts is left open
        const QString badKey = QStringLiteral("msg:Error in ReadPrefsFile\nPreference Key: Colour not Correct");
        const QString noFile = QStringLiteral("msg:Problem Reading Preferences File %1\n\nNo such file or directory")
                                   .arg(testsupport::prefsFilePath());
        // Columns in order: setup, About box open, expected log, preferences window left open,
        // program ends. An open About box keeps the program from ending with the same messages.
        QTest::newRow("unknown key") << "bad key" << false << QStringList{badKey} << false << true;
        QTest::newRow("unknown key, About open") << "bad key" << true << QStringList{badKey} << false << false;
        QTest::newRow("path not resolvable") << "relative path" << false
                                             << QStringList{"msg:Problem Finding SQL Database"} << false << true;
        QTest::newRow("first run, window closed") << "first run, close" << false << QStringList{kNotice, noFile}
                                                  << false << true;
        // Quit announces that the program ends: the read stops without a word more.
        QTest::newRow("first run, Quit") << "first run, quit" << false << QStringList{kNotice, kReallyQuit} << false
                                         << true;
        QTest::newRow("first run, Quit, About open")
            << "first run, quit" << true << QStringList{kNotice, kReallyQuit} << false << false;
        QTest::newRow("required value blank, Quit")
            << "blank, quit" << false << QStringList{"beep", kRequired, kReallyQuit} << false << true;
        // The connection fails: the preferences window stays open, and the program with it.
        QTest::newRow("log missing") << "missing log" << false
                                     << QStringList{"beep", "msg:Database Error: 14\n\nunable to open database file"}
                                     << true << false;
    }

    void failedRead()
    {
        QFETCH(QString, setup);
        QFETCH(bool, aboutOpen);
        QFETCH(QStringList, expected);
        QFETCH(bool, prefsOpen);
        QFETCH(bool, ends);
        const QString log = newLog(QStringLiteral("sql"));
        QStringList values = testsupport::stationFor(log);
        // "first run, close" and "first run, quit" match no branch, so no preferences file is
        // written and the start sees a first run.
        if (setup == QLatin1String("bad key")) {
            testsupport::writePrefsFile(values);
            QFile f(testsupport::prefsFilePath());
            QVERIFY(f.open(QIODevice::Append));
            f.write("Colour red\n");
        } else if (setup == QLatin1String("relative path")) {
            // Index 0 is the log path; a relative one cannot be resolved to the database.
            values[0] = QStringLiteral("logs/log.sql");
            testsupport::writePrefsFile(values);
        } else if (setup == QLatin1String("missing log")) {
            values[0] = m_dir.filePath(QStringLiteral("not here.sql"));
            testsupport::writePrefsFile(values);
        } else if (setup == QLatin1String("blank, quit")) {
            // Index 3 blanked makes a required value empty, so the window opens with a beep and
            // the required-fields message.
            values[3] = QString();
            testsupport::writePrefsFile(values);
        }
        // Rows ending in "quit" press Quit, and the Really Quit box is answered Yes from
        // boxAnswers.
        const bool quit = setup.endsWith(QLatin1String("quit"));
        if (quit)
            scripted().boxAnswers = {Dialogs::AnswerYes};
        // Either path leaves without saving: Quit, or closing the window outright.
        testsupport::ModalOperator op([quit](ui::winPreferences* p) {
            if (quit)
                p->butQuit()->click();
            else
                p->close();
        });
        if (aboutOpen)
            AquaAboutBox()->Show();
        // The spy exists before winMain() so an autoQuitting emitted during the failed start is
        // counted.
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);

        // A QPointer clears itself when the window is deleted, which the last check relies on.
        QPointer<ui::winMain> w = winMain();
        QVERIFY(w);
        QVERIFY(w->isClosed());
        QVERIFY(!op.leftOpen);
        QCOMPARE(scripted().log(), expected);
        // "Untitled" shows the start set no labels before closing.
        QCOMPARE(w->statTextVersion()->text(), QStringLiteral("Untitled"));
        QVERIFY(!w->rbSingleQSO()->isChecked() && !w->rbPlease()->isChecked());
        QCOMPARE(w->lbDBViewer()->ListCount(), 0);
        QVERIFY(!windowOfClassOpen("ui::winHidden"));
        QCOMPARE(windowOfClassOpen("ui::winPreferences"), prefsOpen);
        // In the "log missing" row the window that stays open must no longer be modal.
        if (prefsOpen)
            QCOMPARE(testsupport::openPrefsWindow()->windowModality(), Qt::NonModal);
        // Whether the program ends is judged only by whether autoQuitting fired at least once.
        QCOMPARE(autoQuitting.count() > 0, ends);
        // The closed window goes away with the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After the deferred delete is delivered, the closed main window must be gone.
        QVERIFY(!w);
    }

    void closingTheMainWindowEndsTheProgram()
    {
        testsupport::ModalOperator noModal(nullptr);
        const QString log = newLog(QStringLiteral("rsd"));
        testsupport::writePrefsFile(testsupport::stationFor(log));
        ui::winMain* w = winMain();
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);
        // Close must report success for a normally started window.
        QVERIFY(w->Close());
        QVERIFY(!windowOfClassOpen("ui::winHidden"));
        // Closing the main window also closes the hidden window; the program must announce its end
        // only once.
        QCOMPARE(autoQuitting.count(), 1); // once, not again for the hidden window
        // Closing does not tear down the database connection set up by the start.
        QVERIFY(modGlobals::MLDXdb && modGlobals::MLDXdb->isConnected()); // the state stays
        QCOMPARE(noModal.modalCount, 0);
    }
};

BREVITO_TEST_MAIN(TestMainStart)
#include "test_mainstart.moc"
