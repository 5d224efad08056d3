// Start-up, the application object, the menu bar, the file type, Page Setup,
// the rule that ends the program, and the report of uncaught errors.
#include "Fixtures.h"
#include "TestMain.h"

#include "BWindow.h"
#include "FileTypes1.h"
#include "MenuBar1.h"
#include "PrinterSetup.h"
#include "RuntimeException.h"
#include "modGlobals.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QWindow>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <utility>

using testsupport::scripted;

namespace {


// Test window whose hooks are steered by public fields set before runOpen. It can close itself
// while opening, refuse a close request, record whether each request came while the program was
// quitting, and enable File > Close while it is frontmost.
class TestWindow : public BWindow {
public:
    // The counts flag sets both countsAsOpen and visible through props, so a window that does not
    // count is also hidden. With closeInOpen, the window closes from inside its own Open event.
    explicit TestWindow(const QString& name, bool counts = true, bool closeInOpen = false)
        : BWindow(name, props(counts)), m_closeInOpen(closeInOpen)
    {
    }
    // Read only by Event_EnableMenuItems. Set it before runOpen so the first enabling pass already
    // sees it.
    bool enablesFileClose = false;
    // Returned as is by Event_CancelClose, so true keeps the window open. It may be flipped
    // between requests, as the Quit test does.
    bool refusesClose = false;
    // Grows by one entry per Event_CancelClose call, so its length counts the requests. For
    // example, a close by the window itself followed by a refused Quit gives {false, true}.
    QList<bool> closeRequests; // whether the program was quitting, per request

protected:
    void Event_Open() override
    {
        // Closing here exercises a window that ends before its opening has finished.
        // windowClosingItselfInOpenEndsTheProgram expects this alone to end the program.
        if (m_closeInOpen)
            close();
    }
    bool Event_CancelClose(bool appQuitting) override
    {
        // Recorded before answering, so refused requests are counted as well as granted ones.
        closeRequests.append(appQuitting);
        return refusesClose;
    }
    void Event_EnableMenuItems() override
    {
        // Only ever enables the item and never disables it itself.
        if (enablesFileClose)
            FileClose()->setEnabled(true);
    }

private:
    static Properties props(bool counts)
    {
        // Title and size are fixed at "test", 200 x 100. Only the counting flag varies between
        // test windows.
        Properties p;
        p.title = QStringLiteral("test");
        p.width = 200;
        p.height = 100;
        p.countsAsOpen = counts;
        p.visible = counts;
        return p;
    }
    // Consulted once, in Event_Open.
    bool m_closeInOpen;
};

// A window that enables File > Close while frontmost, and one that does not.
std::pair<TestWindow*, TestWindow*> openEnablerAndPlainWindow()
{
    // Opened first, so the window that enables File > Close is not the most recently opened one
    // when the tests start switching the front window.
    auto* enabler = new TestWindow(QStringLiteral("enabler"));
    enabler->enablesFileClose = true;
    enabler->runOpen();
    auto* plain = new TestWindow(QStringLiteral("plain"));
    plain->runOpen();
    return {enabler, plain};
}

bool bringForward(QWidget* w)
{
    // Returns the result of qWaitForWindowActive, false if the window never became active in time.
    // Callers wrap it in QVERIFY so a stalled activation fails the test instead of testing the
    // wrong window.
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Throws from inside event() on a QEvent::User. The message holds a carriage return, so
// uncaughtErrorIsReportedWhole can check that the text after it is not cut off in the error log.
class Thrower : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw RuntimeException(QStringLiteral("the message\rand its trail"));
        return QObject::event(e);
    }
};

} // namespace

// Each test starts from reset globals and an empty script of dialog answers. cleanup closes every
// window so window counts and the front window do not leak into the next test.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Called before emptying the script, so globals such as prtSetup start empty in every
        // test.
        testsupport::resetGlobals();
        scripted().clear();
        // Page setup answers are queued per test. Clearing them keeps an unused answer from one
        // test from being consumed by the next test's dialog.
        scripted().pageSetupAnswers.clear();
    }
    void cleanup() { testsupport::closeAllWindows(); }

    void applicationObjectAndVersionData()
    {
        // The application object must be the qApp instance itself, not a separate object. The
        // handler loop requires handlers for the four names that the menu table and the dispatch
        // tests rely on.
        Brevito* app = App();
        QVERIFY(app);
        QCOMPARE(app, qobject_cast<Brevito*>(qApp));
        QCOMPARE(app->MajorVersion, 4);
        QCOMPARE(app->MinorVersion, 0);
        QCOMPARE(app->BugVersion, 0);
        QCOMPARE(app->NonReleaseVersion, 0);
        QCOMPARE(app->StageCode, 3);
        QCOMPARE(app->ShortVersion, QStringLiteral("4.0"));
        QVERIFY(app->LongVersion.isEmpty());
        QVERIFY(app->PackageInfo.isEmpty());
        QVERIFY(app->AutoQuit);
        QCOMPARE(app->MenuBar, MenuBar1());
        QVERIFY(MenuBar1() == MenuBar1()); // one menu bar for the run
        for (const char* h : {"AppleAbout", "EditPreferences", "FilePrint", "PageSetup"})
            QVERIFY2(app->hasMenuHandler(QString::fromLatin1(h)), h);
    }

    // The icon is drawn from the program's own SVG, which needs Qt's SVG
    // icon engine; every window shows it.
    void windowsShowTheProgramsIcon()
    {
        // The icon's resource name and the desktop file name must agree.
        QVERIFY(QFile::exists(QStringLiteral(":/icons/com.Quenbrook.Brevito.svg")));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("com.Quenbrook.Brevito"));
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(64, 64));
        // A transparent corner and an opaque centre show the SVG was really rendered, rather than
        // an empty or fully filled square.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // the label does not fill the square
        QCOMPARE(qAlpha(image.pixel(32, 32)), 255);

        auto* w = new TestWindow(QStringLiteral("withIcon"));
        w->runOpen();
        QVERIFY(w->windowHandle());
        // An equal cacheKey means the window shows the very icon set on the application, not
        // merely an icon that looks alike.
        QCOMPARE(w->windowHandle()->icon().cacheKey(), icon.cacheKey());
    }

    void fileType()
    {
        // The only registered file type. Extensions is one semicolon-separated string, and the
        // chooser filter must still offer both of its patterns.
        FileType* t = FileTypes1::ApplicationSQL();
        QVERIFY(t);
        QCOMPARE(t->Name, QStringLiteral("application/sql"));
        QCOMPARE(t->Extensions, QStringLiteral(".sql;.rsd"));
        QCOMPARE(t->MacType, QStringLiteral("SQL"));
        QCOMPARE(t->MacCreator, QStringLiteral("SQL"));
        QVERIFY(t->MimeType.isEmpty());
        QVERIFY(t->ConformsTo.isEmpty());
        QVERIFY(t->Imported);
        QCOMPARE(FileTypes1::list().size(), 1);
        QCOMPARE(FileTypes1::All(), QStringLiteral("application/sql"));
        const QString filter = t->chooserFilter();
        QVERIFY2(filter.contains(QLatin1String("*.sql")) && filter.contains(QLatin1String("*.rsd")), qPrintable(filter));
    }

    void menuBarItems_data()
    {
        // For an item, order is its index in its parent menu. For a top-level menu, whose menu
        // column is empty, 0 means File and 1 means Edit. Kind is stored as an int so the enum
        // fits a data column.
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("autoEnabled");
        QTest::addColumn<int>("kind");
        using K = ui::MenuBar1::Kind;
        QTest::newRow("FileMenu") << 0 << "" << "&File" << "" << true << int(K::Menu);
        QTest::newRow("FileClose") << 0 << "FileMenu" << "Close" << "Ctrl+W" << false << int(K::Plain);
        QTest::newRow("FileQuit") << 1 << "FileMenu" << "Quit" << "Ctrl+Q" << true << int(K::QuitItem);
        QTest::newRow("PageSetup") << 2 << "FileMenu" << "Page Setup" << "Ctrl+Shift+P" << true << int(K::Plain);
        QTest::newRow("FilePrint") << 3 << "FileMenu" << "Print" << "Ctrl+P" << true << int(K::Plain);
        QTest::newRow("EditMenu") << 1 << "" << "&Edit" << "" << true << int(K::Menu);
        QTest::newRow("EditUndo") << 0 << "EditMenu" << "&Undo" << "Ctrl+Z" << true << int(K::Plain);
        QTest::newRow("UntitledMenu1") << 1 << "EditMenu" << "-" << "" << true << int(K::Separator);
        QTest::newRow("EditCut") << 2 << "EditMenu" << "Cu&t" << "Ctrl+X" << true << int(K::Plain);
        QTest::newRow("EditCopy") << 3 << "EditMenu" << "&Copy" << "Ctrl+C" << true << int(K::Plain);
        QTest::newRow("EditPaste") << 4 << "EditMenu" << "&Paste" << "Ctrl+V" << true << int(K::Plain);
        QTest::newRow("EditClear") << 5 << "EditMenu" << "&Delete" << "" << true << int(K::Plain);
        QTest::newRow("AppleAbout") << 6 << "EditMenu" << "About Brevito" << "" << true << int(K::AppleMenuItem);
        QTest::newRow("EditPreferences") << 7 << "EditMenu" << "Preferences..." << "" << true << int(K::PrefsMenuItem);
    }

    void menuBarItems()
    {
        QFETCH(int, order);
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(bool, autoEnabled);
        QFETCH(int, kind);
        // The data tag doubles as the action's object name, so each row tag must match the name
        // the menu bar registers.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        ui::MenuBar1* bar = MenuBar1();
        QAction* a = bar->item(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->objectName(), name);
        QCOMPARE(a->property("autoEnabled").toBool(), autoEnabled);
        QCOMPARE(a->property("kind").toInt(), kind);
        QVERIFY(a->isVisible());
        // Separators have no text to compare, and a menu's text is its title. Only plain, quit,
        // about and preferences items carry a shortcut, compared in portable form such as
        // "Ctrl+Shift+P".
        if (kind == int(ui::MenuBar1::Kind::Separator)) {
            QVERIFY(a->isSeparator());
        } else if (kind == int(ui::MenuBar1::Kind::Menu)) {
            QVERIFY(a->menu());
            QCOMPARE(a->menu()->title(), text);
        } else {
            QCOMPARE(a->text(), text);
            QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
        }
        if (menu.isEmpty()) {
            // A top-level row's action must be the menuAction of File or Edit. For example,
            // EditMenu with order 1 is checked against EditMenu()'s action.
            QMenu* m = order == 0 ? bar->FileMenu() : bar->EditMenu();
            QCOMPARE(m->menuAction(), a);
        } else {
            QMenu* m = menu == QLatin1String("FileMenu") ? bar->FileMenu() : bar->EditMenu();
            QCOMPARE(m->objectName(), menu);
            // Checked first so that at() is never called out of range on a menu shorter than the
            // table.
            QVERIFY(order < m->actions().size());
            QCOMPARE(m->actions().at(order), a);
        }
    }

    void editSeparatorIsAPlainLine()
    {
        // Drawn as a plain separator: no text beside the line, and as high as
        // a separator of a menu that sets none.
        QMenu* edit = MenuBar1()->EditMenu();
        QAction* sep = MenuBar1()->item(QStringLiteral("UntitledMenu1"));
        QVERIFY(sep->isSeparator());
        QVERIFY(sep->text().isEmpty());
        // A default QMenu with the same neighbours gives the height a separator gets when nothing
        // styles it.
        QMenu plain;
        plain.addAction(QStringLiteral("&Undo"));
        QAction* plainSep = plain.addSeparator();
        plain.addAction(QStringLiteral("Cu&t"));
        edit->ensurePolished();
        plain.ensurePolished();
        // Requiring a non-zero height keeps two collapsed separators from passing the comparison
        // below.
        QVERIFY(edit->actionGeometry(sep).height() > 0);
        QCOMPARE(edit->actionGeometry(sep).height(), plain.actionGeometry(plainSep).height());
    }

    void menuBarHasExactlyTheTableItems()
    {
        // 14 is the two menus plus 4 File items and 8 Edit items, matching every row of
        // menuBarItems_data with nothing extra.
        QCOMPARE(MenuBar1()->items().size(), 14);
        QCOMPARE(MenuBar1()->FileMenu()->actions().size(), 4);
        QCOMPARE(MenuBar1()->EditMenu()->actions().size(), 8);
    }

    void pageSetupCancelledFirstUseKeepsStringEmpty()
    {
        // resetGlobals leaves no setup object, so this really is the first use.
        QVERIFY(!modGlobals::prtSetup);
        scripted().pageSetupAnswers.push_back([](QPrinter&) { return false; });
        QCOMPARE(App()->_PageSetup_Action(), false);
        // Even a cancelled first dialog leaves a setup object behind, but it saves no setup
        // string.
        QVERIFY(modGlobals::prtSetup); // a new setup object all the same
        QVERIFY(modGlobals::strPrinterSetupString.isEmpty());
        // The log holds exactly one entry, so the dialog was shown once and nothing else was
        // logged.
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("pagesetup")});
    }

    void pageSetupConfirmedIsOfferedAgain()
    {
        // Changes both paper and orientation so the second dialog can show that both were kept.
        scripted().pageSetupAnswers.push_back([](QPrinter& p) {
            QPageLayout l = p.pageLayout();
            l.setPageSize(QPageSize(QPageSize::A5));
            l.setOrientation(QPageLayout::Landscape);
            p.setPageLayout(l);
            return true;
        });
        App()->_PageSetup_Action();
        const QString first = modGlobals::strPrinterSetupString;
        QVERIFY(!first.isEmpty());
        // Kept alive so that the next setup cannot take its address.
        std::unique_ptr<PrinterSetup> firstSetup(modGlobals::prtSetup.release());

        // The second answer records whether the dialog reopened on A5 landscape. It then changes
        // the orientation and cancels, so the kept string must not pick up that change.
        bool sawFirstSettings = false;
        scripted().pageSetupAnswers.push_back([&](QPrinter& p) {
            sawFirstSettings = p.pageLayout().pageSize().id() == QPageSize::A5 &&
                               p.pageLayout().orientation() == QPageLayout::Landscape;
            QPageLayout l = p.pageLayout();
            l.setOrientation(QPageLayout::Portrait); // changed, then cancelled
            p.setPageLayout(l);
            return false;
        });
        App()->_PageSetup_Action();
        QVERIFY(sawFirstSettings);
        QCOMPARE(modGlobals::strPrinterSetupString, first);
        QVERIFY(modGlobals::prtSetup);
        // Because firstSetup is still alive, an equal address here could only mean the same object
        // was reused.
        QVERIFY(modGlobals::prtSetup.get() != firstSetup.get()); // a new setup object each time
    }

    void pageSetupShortcutWorksInAnyWindow()
    {
        // A window with no PageSetup handler of its own, so the shortcut must reach the
        // application's handler.
        auto* w = new TestWindow(QStringLiteral("someWindow"));
        w->runOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        scripted().pageSetupAnswers.push_back([](QPrinter&) { return false; });
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("pagesetup")});
    }

    void setupStringRoundTrips_data()
    {
        // Each row varies the paper size, the orientation and the base margin.
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("margin");
        QTest::newRow("letter portrait") << int(QPageSize::Letter) << false << 18.0;
        QTest::newRow("A4 landscape") << int(QPageSize::A4) << true << 36.0;
        QTest::newRow("A5 no margins") << int(QPageSize::A5) << false << 0.0;
    }

    void setupStringRoundTrips()
    {
        QFETCH(int, pageSize);
        QFETCH(bool, landscape);
        QFETCH(double, margin);
        PrinterSetup a;
        QPageLayout l = a.printer().pageLayout();
        l.setPageSize(QPageSize(QPageSize::PageSizeId(pageSize)));
        l.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        l.setUnits(QPageLayout::Point);
        l.setMinimumMargins(QMarginsF());
        // Each side gets a different margin, m to m + 3, so sides swapped in the string would
        // show. Minimum margins are cleared first so the zero-margin row is not raised.
        l.setMargins(QMarginsF(margin, margin + 1, margin + 2, margin + 3));
        a.printer().setPageLayout(l);
        const QString s = a.SetupString();

        PrinterSetup b;
        b.SetSetupString(s);
        const QPageLayout lb = b.printer().pageLayout();
        QCOMPARE(int(lb.pageSize().id()), pageSize);
        QCOMPARE(lb.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QMarginsF m = lb.margins(QPageLayout::Point);
        // Only the left and bottom margins are checked, within 0.01 pt. The setup string is
        // printed on failure.
        QVERIFY2(qAbs(m.left() - margin) < 0.01 && qAbs(m.bottom() - (margin + 3)) < 0.01, qPrintable(s));
        // Serialising again must give the identical string, so the format is stable across a load
        // and a save.
        QCOMPARE(b.SetupString(), s);
    }

    void emptySetupStringLeavesDefaults()
    {
        PrinterSetup fresh;
        PrinterSetup loaded;
        // Both an empty string and a malformed one must leave the page size of a setup that was
        // never loaded.
        loaded.SetSetupString(QString());
        QCOMPARE(loaded.printer().pageLayout().pageSize().id(), fresh.printer().pageLayout().pageSize().id());
        QCOMPARE(loaded.SetupString(), fresh.SetupString());
        loaded.SetSetupString(QStringLiteral("garbage;;=&&paper=nonsense"));
        QCOMPARE(loaded.printer().pageLayout().pageSize().id(), fresh.printer().pageLayout().pageSize().id());
    }

    void programEndsWhenLastWindowCloses_data()
    {
        // A window can end by being closed or by being deleted without a close; both must count
        // toward ending the program.
        QTest::addColumn<bool>("byDeleting");
        QTest::newRow("closed") << false;
        QTest::newRow("gone without closing") << true;
    }

    void programEndsWhenLastWindowCloses()
    {
        QFETCH(bool, byDeleting);
        const auto end = [byDeleting](TestWindow* w) {
            if (byDeleting)
                delete w;
            else
                w->close();
        };
        // Each autoQuitting emission counts as one decision to end the program.
        QSignalSpy quit(App(), &Brevito::autoQuitting);
        // counts is false: hidden and not counted as open, so it must neither keep the program
        // alive nor end it.
        auto* hidden = new TestWindow(QStringLiteral("hiddenOne"), false);
        hidden->runOpen();
        auto* a = new TestWindow(QStringLiteral("first"));
        a->runOpen();
        auto* b = new TestWindow(QStringLiteral("second"));
        b->runOpen();
        end(a);
        QCOMPARE(quit.count(), 0); // another window is still open
        end(b);
        QCOMPARE(quit.count(), 1); // the hidden window does not count
        // The hidden window stays open after the quit signal, so that signal closes no windows by
        // itself.
        QVERIFY(!hidden->isClosed());
        end(hidden);
        QCOMPARE(quit.count(), 1); // nor does it end anything when it goes
    }

    void windowClosingItselfInOpenEndsTheProgram()
    {
        QSignalSpy quit(App(), &Brevito::autoQuitting);
        // Counts as open and closes itself during Open. Being the only counted window, its closing
        // alone must end the program.
        auto* w = new TestWindow(QStringLiteral("selfClosing"), true, true);
        w->runOpen();
        QVERIFY(w->isClosed());
        QVERIFY(!w->isVisible());
        QCOMPARE(quit.count(), 1);
    }

    void quitItemClosesEveryWindow()
    {
        QSignalSpy quit(App(), &Brevito::autoQuitting);
        auto* a = new TestWindow(QStringLiteral("one"));
        a->runOpen();
        auto* b = new TestWindow(QStringLiteral("two"));
        b->runOpen();
        // Triggering Quit asks every open window to close. Here both agree, so both close and
        // autoQuitting fires once.
        MenuBar1()->item(QStringLiteral("FileQuit"))->trigger();
        QVERIFY(a->isClosed());
        QVERIFY(b->isClosed());
        QCOMPARE(quit.count(), 1);
    }

    // A close request tells the window whether the program is quitting; a
    // window that refuses keeps the program running, also through Quit.
    void closeRequestKnowsWhetherTheProgramQuits()
    {
        QSignalSpy quit(App(), &Brevito::autoQuitting);
        auto* a = new TestWindow(QStringLiteral("closedByItself"));
        a->runOpen();
        auto* b = new TestWindow(QStringLiteral("refusing"));
        b->refusesClose = true;
        b->runOpen();
        // A window that closes itself is asked once with appQuitting false.
        a->close();
        QCOMPARE(a->closeRequests, QList<bool>{false});
        // The refusal keeps b open, and the request is still recorded with appQuitting false.
        b->close();
        QCOMPARE(b->closeRequests, QList<bool>{false});

        // Quit asks b again with appQuitting true. One refusal stops the whole quit: no signal is
        // emitted and isQuitting stays false.
        MenuBar1()->item(QStringLiteral("FileQuit"))->trigger();
        QCOMPARE(b->closeRequests, (QList<bool>{false, true}));
        QVERIFY(!b->isClosed());
        QCOMPARE(quit.count(), 0);
        QVERIFY(!App()->isQuitting());

        // Once the refusal is lifted, the next Quit adds a third request and ends the program.
        b->refusesClose = false;
        MenuBar1()->item(QStringLiteral("FileQuit"))->trigger();
        QCOMPARE(b->closeRequests, (QList<bool>{false, true, true}));
        QVERIFY(b->isClosed());
        QCOMPARE(quit.count(), 1);
    }

    void fileCloseEnabledOnlyByTheFrontmostWindow()
    {
        const auto [about, other] = openEnablerAndPlainWindow();
        QVERIFY(FileClose());
        QVERIFY(bringForward(other));
        // Called explicitly after each activation so that this test checks the rule itself, not
        // when it is applied.
        App()->updateMenuEnabling();
        QVERIFY(!FileClose()->isEnabled());
        QVERIFY(bringForward(about));
        App()->updateMenuEnabling();
        QVERIFY(FileClose()->isEnabled());
        QVERIFY(bringForward(other));
        App()->updateMenuEnabling();
        QVERIFY(!FileClose()->isEnabled());
    }

    // The enabling follows the frontmost window without being asked: when a
    // window comes forward and again each time the File menu opens.
    void menuEnablingOnActivationAndWhenTheFileMenuOpens()
    {
        const auto [about, other] = openEnablerAndPlainWindow();
        QMenu* file = MenuBar1()->FileMenu();
        const auto openFileMenu = [file] {
            // popup followed by hide opens and closes the File menu without choosing any item.
            file->popup(QPoint(0, 0));
            file->hide();
        };

        QVERIFY(bringForward(about));
        QVERIFY(FileClose()->isEnabled());
        QVERIFY(bringForward(other));
        QVERIFY(!FileClose()->isEnabled());

        // Set to the wrong state by hand so that only the menu's opening can bring it back in line
        // with the front window.
        FileClose()->setEnabled(true); // out of date until the menu opens
        openFileMenu();
        // Confirms the popup did not change the active window, so the result is judged against the
        // right window.
        QCOMPARE(QApplication::activeWindow(), other);
        QVERIFY(!FileClose()->isEnabled());
        QVERIFY(bringForward(about));
        FileClose()->setEnabled(false);
        openFileMenu();
        QCOMPARE(QApplication::activeWindow(), about);
        QVERIFY(FileClose()->isEnabled());
    }

    void frontmostWindowHandlerComesFirst()
    {
        int windowRuns = 0;
        auto* w = new TestWindow(QStringLiteral("handlerWindow"));
        // A window handler returning true stops the dispatch. Returning false lets the
        // application's handler run, seen as "pagesetup" in the log.
        w->menuHandlers.insert(QStringLiteral("PageSetup"), [&] { ++windowRuns; return true; });
        w->runOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        App()->dispatchMenu(QStringLiteral("PageSetup"));
        QCOMPARE(windowRuns, 1);
        QVERIFY(scripted().log().isEmpty()); // the application's handler did not run
        w->menuHandlers[QStringLiteral("PageSetup")] = [&] { ++windowRuns; return false; };
        App()->dispatchMenu(QStringLiteral("PageSetup"));
        QCOMPARE(windowRuns, 2);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("pagesetup")});
    }

    void placementOnAScreen_data()
    {
        // Expected origins follow free area top-left plus half the leftover space on each axis,
        // rounded down, or the area's edge on an axis where the window is larger.
        QTest::addColumn<QRect>("screen"); // its free area
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("origin");
        const QRect small(0, 0, 800, 600);
        // (800 - 611) / 2 = 94 and (600 - 380) / 2 = 110.
        QTest::newRow("fits: centred") << small << QSize(611, 380) << QPoint(94, 110);
        QTest::newRow("fits exactly") << small << QSize(800, 600) << QPoint(0, 0);
        // Too wide, so x is pinned at 0, while y is still centred: (600 - 420) / 2 = 90.
        QTest::newRow("wider than the screen") << small << QSize(1228, 420) << QPoint(0, 90);
        QTest::newRow("taller than the screen") << small << QSize(400, 700) << QPoint(200, 0);
        QTest::newRow("larger both ways: top-left") << small << QSize(1228, 700) << QPoint(0, 0);
        // A free area that does not start at 0, 0 (a menu bar or panel above, a second screen).
        const QRect offset(1920, 24, 1024, 744);
        // Offsets add the area's corner: 1920 + (1024 - 611) / 2 = 2126, and 24 + (744 - 380) / 2
        // = 206.
        QTest::newRow("offset screen, fits") << offset << QSize(611, 380) << QPoint(1920 + 206, 24 + 182);
        QTest::newRow("offset screen, larger both ways") << offset << QSize(1228, 800) << offset.topLeft();
    }
    void placementOnAScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, origin);
        // centredOrigin is a pure function of the two sizes, so this test needs no window.
        QCOMPARE(centredOrigin(window, screen), origin);
    }

    void windowOpensAtLeastAtItsContentSize_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<bool>("resizable");
        // On the test screen (800 x 800): more than two thirds of it, and more than all of it.
        QTest::newRow("resizable, over two thirds of the screen") << QSize(611, 380) << true;
        QTest::newRow("resizable, larger than the screen") << QSize(1000, 900) << true;
        QTest::newRow("fixed, wider than the screen") << QSize(1228, 399) << false;
        QTest::newRow("resizable, small") << QSize(200, 100) << true;
    }
    void windowOpensAtLeastAtItsContentSize()
    {
        QFETCH(QSize, content);
        QFETCH(bool, resizable);
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        // Fails early on a larger screen, where every row would fit and the overflow cases would
        // test nothing.
        QVERIFY2(avail.width() * 2 / 3 < 611 && avail.width() < 1000 && avail.height() < 900,
                 "the test screen is larger than expected");
        // Properties are title, width, height and resizable, in that order.
        BWindow::Properties p{QStringLiteral("placed"), content.width(), content.height(), resizable};
        auto* w = new BWindow(QStringLiteral("placed"), p);
        w->runOpen();
        QVERIFY(w->isVisible());
        // All of the content shows in the window, none of it cut off at the window's edge.
        const QRect shown = w->content()->geometry();
        // The content area must be at least the requested size and lie wholly inside the window.
        QVERIFY2(shown.width() >= content.width() && shown.height() >= content.height() && w->rect().contains(shown),
                 qPrintable(QStringLiteral("%1 x %2 of %3 x %4").arg(shown.width()).arg(shown.height())
                                .arg(w->width()).arg(w->height())));
        // Centred where it fits, else from the screen's edge. The frame is
        // known only once the window shows, so centring may be off by it.
        const QRect frame = w->frameGeometry();
        // Frame thickness is the frame size minus the client size. It is used as the tolerance for
        // centring, since the frame is known only once the window shows.
        const int frameX = frame.width() - w->width();
        const int frameY = frame.height() - w->height();
        // Where the window fits, the left and right gaps may differ by at most the frame's width.
        if (w->width() <= avail.width())
            QVERIFY(qAbs((frame.left() - avail.left()) - (avail.right() - frame.right())) <= frameX);
        else
            QCOMPARE(frame.left(), avail.left());
        if (w->height() <= avail.height())
            QVERIFY(qAbs((frame.top() - avail.top()) - (avail.bottom() - frame.bottom())) <= frameY);
        else
            QCOMPARE(frame.top(), avail.top());
        // Whatever the size, the frame's top-left must be on the free area, never off screen.
        QVERIFY(avail.contains(frame.topLeft()));
        w->close();
    }

    void singleInstanceAccessor()
    {
        // The accessor returns the window being opened while its Open event runs.
        struct W : BWindow {
            static QPointer<W>& slot()
            {
                // A QPointer clears itself when its window is deleted, so the slot never points at
                // a freed window.
                static QPointer<W> s;
                return s;
            }
            W() : BWindow(QStringLiteral("single"), Properties{QStringLiteral("t"), 50, 50}) {}
            W* seenInOpen = nullptr;
            // Records what the accessor returns while Open runs. It must already be the window
            // being opened, not null or an older one.
            void Event_Open() override { seenInOpen = singleInstance(slot()); }
        };
        W* a = singleInstance(W::slot());
        QCOMPARE(a->seenInOpen, a);
        // A second call while the window is open returns the same window instead of opening
        // another.
        QCOMPARE(singleInstance(W::slot()), a);
        a->close();
        // The slot still points at a, which is closed but not deleted, yet a new window is
        // returned: a closed window is not handed out again.
        W* b = singleInstance(W::slot()); // a is closed but not yet deleted
        QVERIFY(b != a);
        QVERIFY(!b->isClosed());
        QCOMPARE(b->seenInOpen, b);
    }

    void showModalBlocksUntilClosed()
    {
        // Shown first, as the accessors do, then made modal.
        auto* w = new TestWindow(QStringLiteral("modalOne"));
        w->runOpen();
        QVERIFY(w->isVisible());
        QWidget* modalSeen = nullptr;
        // A zero-time timer runs only once ShowModal is processing events. It records the modal
        // widget, then closes the window, which ends ShowModal's wait.
        QTimer::singleShot(0, w, [&] {
            modalSeen = QApplication::activeModalWidget();
            w->close();
        });
        w->ShowModal();
        // If ShowModal had returned before the timer fired, modalSeen would still be null here.
        QCOMPARE(modalSeen, w);
        QVERIFY(w->isClosed());
    }

    void uncaughtErrorIsReportedWhole()
    {
        Thrower t;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&t, &e);
        // The whole message, including the text after the carriage return, must reach the error
        // log as one entry.
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("error:the message\rand its trail")});
    }

    void scriptedDialogsRecordInOrder()
    {
        Dialogs& d = Dialogs::get();
        // Only one answer is queued. The second question gets no scripted answer, and the test
        // expects AnswerNo for it.
        scripted().boxAnswers.push_back(Dialogs::AnswerYes);
        d.Beep();
        d.MsgBox(QStringLiteral("plain"));
        QCOMPARE(d.MsgBox(QStringLiteral("sure?"), Dialogs::CodeQuestionYesNo, QStringLiteral("Title")), Dialogs::AnswerYes);
        QCOMPARE(d.MsgBox(QStringLiteral("again?"), Dialogs::CodeQuestionYesNo, QStringLiteral("T2")), Dialogs::AnswerNo);
        QCOMPARE(d.MsgBox(QStringLiteral("note"), Dialogs::CodeCaution, QString()), Dialogs::AnswerOK);
        // Each call is logged in order: the beep, the plain message, and each boxed message with
        // its title and text, with an empty title for the note.
        QCOMPARE(scripted().log(), (QStringList{QStringLiteral("beep"), QStringLiteral("msg:plain"),
                                                QStringLiteral("box36:Title:sure?"), QStringLiteral("box36:T2:again?"),
                                                QStringLiteral("box48::note")}));
        QCOMPARE(scripted().beeps(), 1);
        // All four MsgBox calls count as messages, and only the Beep counts as a beep.
        QCOMPARE(scripted().messages().size(), 4);
    }
};

BREVITO_TEST_MAIN(TestStartup)
#include "test_startup.moc"
