// Closing the preferences window: Cancel, Quit, Save refused or completed,
// the close box and quitting the application, with the stored station data
// complete or not and the questions answered Yes or No.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "modGlobals.h"
#include "winMain.h"
#include "winPreferences.h"

#include "ListBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>

using testsupport::scripted;

namespace {


const QString kReallyCancel = QStringLiteral(
    "box36:Really Cancel?:Do you REALLY want to cancel?\nIf you do all changes will be lost!");
const QString kReallyQuit = QStringLiteral(
    "box36:Really Quit?:Do you REALLY want to quit the program?\nIf you do all changes will be lost!");
const QString kCancelRefused = QStringLiteral("msg:You must enter all required fields!");
const QString kSaveRefused = QStringLiteral("msg:You must  enter all required fields!");

bool mainWindowOpen()
{
    return openWinMain() != nullptr;
}

// The window the desktop keeps the preferences window above.
QWindow* ownerOf(ui::winPreferences* p)
{
    return p && p->windowHandle() ? p->windowHandle()->transientParent() : nullptr;
}

// A click on a row and keys typed into the call field, delivered as the
// desktop delivers them: through the main window's platform window, where a
// modal window would hold them back.
void clickRowThroughTheDesktop(ui::winMain* main, int row)
{
    ListBox* list = main->lbDBViewer();
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    const QPoint at = list->viewport()->mapTo(main, cell.center());
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, at);
}

void typeThroughTheDesktop(ui::winMain* main, const QString& text)
{
    main->txtCall()->setFocus();
    for (QChar c : text)
        QTest::keyClick(main->windowHandle(), c.toLatin1());
}

} // namespace

class TestPrefsClose : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // No preferences window comes up modally here; one that did would be closed, not waited on.
    testsupport::ModalOperator m_noModal{nullptr};
    QString m_log;

private slots:
    void initTestCase()
    {
        m_log = m_dir.filePath(QStringLiteral("log.sql"));
        QVERIFY(testsupport::writeDemoLog(m_log, 5));
    }

    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
        scripted().boxAnswers.clear();
        testsupport::writePrefsFile(testsupport::stationFor(m_log));
    }

    void cleanup()
    {
        QCOMPARE(m_noModal.modalCount, 0);
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    void closeProtocol_data()
    {
        QTest::addColumn<QString>("begun");    // Cancel, Quit, Save blank, Save, close box, quitting
        QTest::addColumn<bool>("complete");    // the stored data hold every required value
        QTest::addColumn<int>("answer");       // to a question, if one comes
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("prefsOpen");
        QTest::addColumn<bool>("mainOpen");
        const int yes = Dialogs::AnswerYes;
        const int no = Dialogs::AnswerNo;
        QTest::newRow("Cancel, Yes") << "Cancel" << true << yes << QStringList{kReallyCancel} << false << true;
        QTest::newRow("Cancel, No") << "Cancel" << true << no << QStringList{kReallyCancel} << true << true;
        QTest::newRow("Cancel, other answer") << "Cancel" << true << 2 << QStringList{kReallyCancel} << true << true;
        QTest::newRow("Cancel, data incomplete")
            << "Cancel" << false << yes << QStringList{"beep", kCancelRefused} << true << true;
        QTest::newRow("Quit, Yes") << "Quit" << true << yes << QStringList{kReallyQuit} << false << false;
        QTest::newRow("Quit, No") << "Quit" << true << no << QStringList{kReallyQuit} << true << true;
        QTest::newRow("Quit, data incomplete, Yes") << "Quit" << false << yes << QStringList{kReallyQuit} << false
                                                    << false;
        QTest::newRow("Save, field blank") << "Save blank" << true << yes << QStringList{"beep", kSaveRefused}
                                           << true << true;
        QTest::newRow("Save, data incomplete, field blank")
            << "Save blank" << false << yes << QStringList{"beep", kSaveRefused} << true << true;
        QTest::newRow("Save completed") << "Save" << true << yes << QStringList{} << false << true;
        QTest::newRow("close box") << "close box" << true << yes << QStringList{} << false << true;
        QTest::newRow("close box, data incomplete") << "close box" << false << yes << QStringList{} << false << true;
        QTest::newRow("quitting, data incomplete") << "quitting" << false << yes << QStringList{} << false << false;
    }

    void closeProtocol()
    {
        QFETCH(QString, begun);
        QFETCH(bool, complete);
        QFETCH(int, answer);
        QFETCH(QStringList, log);
        QFETCH(bool, prefsOpen);
        QFETCH(bool, mainOpen);
        QVERIFY(!winMain()->isClosed());
        if (!complete)
            modGlobals::strCityEtc = QStringLiteral(" \t");
        const QString storedName = modGlobals::strName;
        App()->_EditPreferences_Action();
        QPointer<ui::winPreferences> p = testsupport::openPrefsWindow();
        QVERIFY(p);
        if (!complete) // the field shows the stored value; a Save would take it over
            QCOMPARE(p->textCityEtc()->text(), QStringLiteral(" \t"));
        p->textName()->setText(begun == QLatin1String("Save blank") ? QStringLiteral("   ") : QStringLiteral("Edited"));
        scripted().clear();
        scripted().boxAnswers = {answer};
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);

        if (begun == QLatin1String("Cancel"))
            QTest::mouseClick(p->butCancel(), Qt::LeftButton);
        else if (begun == QLatin1String("Quit"))
            QTest::mouseClick(p->butQuit(), Qt::LeftButton);
        else if (begun.startsWith(QLatin1String("Save")))
            QTest::mouseClick(p->butSave(), Qt::LeftButton);
        else if (begun == QLatin1String("close box"))
            p->close();
        else
            App()->quitPlatform();

        QCOMPARE(scripted().log(), log);
        QCOMPARE(bool(p && !p->isClosed()), prefsOpen);
        QCOMPARE(mainWindowOpen(), mainOpen);
        QCOMPARE(autoQuitting.count() > 0, !mainOpen && !prefsOpen);
        QVERIFY(modGlobals::strButton.isEmpty());
        const bool asked = log.contains(kReallyCancel) || log.contains(kReallyQuit);
        QCOMPARE(scripted().boxAnswers.size(), size_t(asked ? 0 : 1));
        // Only Save takes the fields over; a refused Save keeps them in memory.
        if (begun.startsWith(QLatin1String("Save")))
            QCOMPARE(modGlobals::strName, begun == QLatin1String("Save") ? QStringLiteral("Edited") : QStringLiteral("   "));
        else
            QCOMPARE(modGlobals::strName, storedName);
        if (prefsOpen && !begun.startsWith(QLatin1String("Save")))
            QCOMPARE(p->textName()->text(), QStringLiteral("Edited")); // the edits stay in the window
    }

    void cancelledEditsAreGoneWhenTheWindowOpensAgain()
    {
        winMain();
        App()->_EditPreferences_Action();
        ui::winPreferences* p = testsupport::openPrefsWindow();
        p->textCall()->setText(QStringLiteral("W9EDIT"));
        scripted().boxAnswers = {Dialogs::AnswerYes};
        p->butCancel()->click();
        QVERIFY(!testsupport::openPrefsWindow());
        App()->_EditPreferences_Action();
        QCOMPARE(testsupport::openPrefsWindow()->textCall()->text(), QStringLiteral("K1ABC"));
    }

    void refusedSaveThenCancelIsRefusedToo()
    {
        winMain();
        App()->_EditPreferences_Action();
        ui::winPreferences* p = testsupport::openPrefsWindow();
        p->textCountry()->setText(QString());
        p->butSave()->click();
        QCOMPARE(modGlobals::strCountry, QString());
        scripted().clear();
        scripted().boxAnswers = {Dialogs::AnswerYes};
        p->butCancel()->click();
        QCOMPARE(scripted().log(), (QStringList{"beep", kCancelRefused}));
        QVERIFY(!p->isClosed());
        // The close box leaves, and the refused value stays in memory.
        p->close();
        QVERIFY(p->isClosed());
        QCOMPARE(modGlobals::strCountry, QString());
    }

    // The window opened from the menu stays above the main window, which
    // still takes clicks and keys; the main window may still close first,
    // and the program still ends only once both have closed.
    void keptAboveTheMainWindowYetModeless_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("main window's close box, then the preferences'") << "main close box";
        QTest::newRow("Quit confirmed") << "Quit";
        QTest::newRow("the application quits") << "quitting";
    }

    void keptAboveTheMainWindowYetModeless()
    {
        QFETCH(QString, end);
        const QString log = m_dir.filePath(QStringLiteral("known.sql"));
        QVERIFY(QFileInfo::exists(log) || testsupport::writeKnownLog(log));
        testsupport::writePrefsFile(testsupport::stationFor(log));
        QPointer<ui::winMain> main = winMain();
        QVERIFY(main && main->isVisible());
        QCOMPARE(testsupport::calls(), testsupport::knownCalls());

        App()->_EditPreferences_Action();
        QPointer<ui::winPreferences> p = testsupport::openPrefsWindow();
        QVERIFY(p && p->isVisible());
        QVERIFY(main->windowHandle());
        QCOMPARE(ownerOf(p), main->windowHandle());
        // Qt's X11 platform tells the desktop of the owner only for this type.
        QCOMPARE(p->windowType(), Qt::Dialog);
        QCOMPARE(p->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
        p->textName()->setText(QStringLiteral("Edited"));

        // The operator goes back to the main window: a click selects, keys search.
        QVERIFY(testsupport::activate(main));
        clickRowThroughTheDesktop(main, 2);
        QCOMPARE(main->lbDBViewer()->SelCount(), 1);
        QVERIFY(main->lbDBViewer()->Selected(2));
        typeThroughTheDesktop(main, QStringLiteral("DL"));
        QCOMPARE(main->txtCall()->text(), QStringLiteral("DL"));
        QCOMPARE(testsupport::calls(), QStringList{QStringLiteral("DL3GHI")});

        // The preferences window is still there, above it, with its edits; the
        // menu brings the same window forward.
        QVERIFY(!p->isClosed() && p->isVisible());
        QCOMPARE(ownerOf(p), main->windowHandle());
        App()->_EditPreferences_Action();
        QCOMPARE(testsupport::openPrefsWindow(), p.data());
        QCOMPARE(::winPreferences(), p.data());
        QCOMPARE(p->textName()->text(), QStringLiteral("Edited"));

        scripted().clear();
        scripted().boxAnswers = {Dialogs::AnswerYes};
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);
        if (end == QLatin1String("main close box")) {
            QVERIFY(main->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!main);
            // Not taken along by the main window: open, with its edits, above nothing.
            QVERIFY(p && !p->isClosed() && p->isVisible());
            QCOMPARE(p->textName()->text(), QStringLiteral("Edited"));
            QCOMPARE(ownerOf(p), nullptr);
            QCOMPARE(autoQuitting.count(), 0);
            QVERIFY(p->close());
            QCOMPARE(scripted().log(), QStringList{});
        } else if (end == QLatin1String("Quit")) {
            p->butQuit()->click();
            QCOMPARE(scripted().log(), QStringList{kReallyQuit});
        } else {
            App()->quitPlatform();
            QCOMPARE(scripted().log(), QStringList{});
        }
        QVERIFY(!p || p->isClosed());
        QVERIFY(!mainWindowOpen());
        QVERIFY(BWindow::openWindows().isEmpty());
        QCOMPARE(autoQuitting.count(), 1);
    }

    // After a start that could not connect, the preferences window is open
    // with no main window; a main window made later (by the first code that
    // reaches it, as a Save does) takes it over.
    void aMainWindowMadeLaterTakesTheWindowOver()
    {
        testsupport::writePrefsFile(testsupport::stationFor(m_dir.filePath(QStringLiteral("not here.sql"))));
        QVERIFY(winMain()->isClosed());
        QPointer<ui::winPreferences> p = testsupport::openPrefsWindow();
        QVERIFY(p && p->isVisible());
        QCOMPARE(ownerOf(p), nullptr);
        QCOMPARE(p->windowModality(), Qt::NonModal);
        p->textName()->setText(QStringLiteral("Edited"));

        testsupport::writePrefsFile(testsupport::stationFor(m_log));
        ui::winMain* main = winMain();
        QVERIFY(main && !main->isClosed() && main->isVisible());
        QCoreApplication::processEvents(); // the window is mapped again, now as the main window's
        QCOMPARE(testsupport::openPrefsWindow(), p.data());
        QVERIFY(p->isVisible());
        QCOMPARE(p->textName()->text(), QStringLiteral("Edited"));
        QCOMPARE(ownerOf(p), main->windowHandle());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // After a failed connection at start-up the main window is closed and the
    // preferences window left open: a confirmed Quit closes it and the
    // program ends, without opening a main window again.
    void quitWhileTheMainWindowIsClosed()
    {
        QStringList values = testsupport::stationFor(m_dir.filePath(QStringLiteral("not here.sql")));
        testsupport::writePrefsFile(values);
        QVERIFY(winMain()->isClosed());
        ui::winPreferences* p = testsupport::openPrefsWindow();
        QVERIFY(p);
        scripted().clear();
        scripted().boxAnswers = {Dialogs::AnswerYes};
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);
        p->butQuit()->click();
        QCOMPARE(scripted().log(), QStringList{kReallyQuit});
        QVERIFY(p->isClosed());
        QVERIFY(!mainWindowOpen());
        QVERIFY(BWindow::openWindows().isEmpty());
        QVERIFY(autoQuitting.count() > 0);
    }
};

BREVITO_TEST_MAIN(TestPrefsClose)
#include "test_prefsclose.moc"
