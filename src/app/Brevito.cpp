/*
 * Holds the single application object reached through App() and routes menu commands to the
 * frontmost window before the application's own handlers. It ends the program through the
 * autoQuitting signal once AutoQuit is on and no window that counts as open remains. Start-up runs
 * in a fixed order: file types; the application object with its version data and menu bar; the
 * application menu handlers; then Event_Open turns AutoQuit on and the main window is made. notify
 * turns any exception escaping an event handler into an unhandled-error report.
 */
#include "Brevito.h"

#include "AquaAboutBox.h"
#include "BWindow.h"
#include "Dialogs.h"
#include "FileTypes1.h"
#include "MenuBar1.h"
#include "PrinterSetup.h"
#include "modGlobals.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QAction>
#include <QIcon>
#include <QMetaObject>
#include <exception>

namespace {
Brevito* g_app = nullptr;
}

Brevito* App()
{
    return g_app;
}

QAction* FileClose()
{
    Brevito* app = App();
    // This is null until start-up has made both the application and its menu bar, and callers such
    // as the About window treat null as an error.
    if (!app || !app->MenuBar)
        return nullptr;
    return app->MenuBar->item(QStringLiteral("FileClose"));
}

Brevito::Brevito(int& argc, char** argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false); // the program's own AutoQuit decides
}

Brevito::~Brevito()
{
    // The global and the window-event receiver are cleared only while they still point here, so
    // neither is left naming a destroyed object.
    if (g_app == this)
        g_app = nullptr;
    if (BWindow::events() == this)
        BWindow::installEvents(nullptr);
}

void Brevito::Event_Open()
{
    AutoQuit = true;
}

bool Brevito::_AppleAbout_Action()
{
    AquaAboutBox()->Show();
    return true;
}

bool Brevito::_EditPreferences_Action()
{
    winPreferences()->Show();
    return false;
}

bool Brevito::_FilePrint_Action()
{
    modGlobals::PrintInfo();
    return false;
}

bool Brevito::_PageSetup_Action()
{
    // A fresh PrinterSetup is made each time, loaded from the saved setup string. The string is
    // replaced only when the page setup dialog returns true, so a cancelled dialog keeps the old
    // one.
    modGlobals::prtSetup = std::make_unique<PrinterSetup>();
    modGlobals::prtSetup->SetSetupString(modGlobals::strPrinterSetupString);
    modGlobals::prtSetup->ShowPage();
    if (Dialogs::get().PageSetupDialog(modGlobals::prtSetup->printer()))
        modGlobals::strPrinterSetupString = modGlobals::prtSetup->SetupString();
    return false;
}

void Brevito::AddMenuHandler(const QString& itemName, std::function<bool()> handler)
{
    m_handlers.insert(itemName, std::move(handler));
}

void Brevito::dispatchMenu(const QString& itemName)
{
    if (auto* w = qobject_cast<BWindow*>(activeWindow())) {
        auto it = w->menuHandlers.constFind(itemName);
        // A window handler that returns false lets the command fall through to the application
        // handler of the same name. The About window's File > Close returns false, and none of the
        // four application handlers is for FileClose.
        if (it != w->menuHandlers.constEnd() && (*it)())
            return;
    }
    auto it = m_handlers.constFind(itemName);
    if (it != m_handlers.constEnd())
        (*it)();
}

void Brevito::quitPlatform()
{
    // m_quitting stays on while the windows close, so windowClosed emits nothing for each one; the
    // check after the loop decides once.
    m_quitting = true;
    for (BWindow* w : BWindow::openWindows()) {
        // Windows that do not count as open, or are already closed, are left alone.
        if (w->countsAsOpen() && !w->isClosed())
            w->close();
    }
    m_quitting = false;
    if (!anyWindowOpen())
        emit autoQuitting();
}

void Brevito::attachShortcuts(QWidget* window)
{
    if (MenuBar)
        MenuBar->attachShortcuts(window);
}

void Brevito::updateMenuEnabling()
{
    if (!MenuBar)
        return;
    MenuBar->resetAutoEnabled();
    if (auto* w = qobject_cast<BWindow*>(activeWindow()))
        w->Event_EnableMenuItems();
}

void Brevito::windowCreated(BWindow* window)
{
    attachShortcuts(window);
}

void Brevito::windowActivated(BWindow* window)
{
    Q_UNUSED(window); // the frontmost window is asked for, as when a menu opens
    updateMenuEnabling();
}

bool Brevito::anyWindowOpen() const
{
    for (BWindow* w : BWindow::openWindows())
        if (w->countsAsOpen())
            return true;
    return false;
}

void Brevito::windowClosed(BWindow* window)
{
    // A window that never counts as open ends nothing by closing.
    if (window && !window->countsAsOpen())
        return;
    // AutoQuit is off until Event_Open, so a window closing earlier in start-up cannot end the
    // program.
    if (AutoQuit && !m_quitting && !anyWindowOpen())
        emit autoQuitting();
}

bool Brevito::notify(QObject* receiver, QEvent* event)
{
    // Qt cannot carry an exception through its event loop: an error that no
    // handler caught ends here, is reported whole, and ends the program.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Dialogs::get().UnhandledError(QString::fromUtf8(e.what()));
    } catch (...) {
        Dialogs::get().UnhandledError(QStringLiteral("An unknown error."));
    }
    // After the report the event counts as not handled.
    return false;
}

// ------------------------------------------------------------------ start-up

void _InitFileTypes()
{
    FileTypes1::_Initialize();
}

void _NewAppInstance(int& argc, char** argv)
{
    auto* app = new Brevito(argc, argv);
    app->Constructor();
    app->MajorVersion = 4;
    app->MinorVersion = 0;
    app->BugVersion = 0;
    app->NonReleaseVersion = 0;
    app->StageCode = 3;
    app->ShortVersion = QStringLiteral("4.0");
    app->LongVersion = QString();
    app->PackageInfo = QString();
    app->setApplicationName(QStringLiteral("Brevito"));
    app->setApplicationVersion(app->ShortVersion);
    // Every window shows the program's icon; the desktop entry of the same
    // name lets a desktop match the windows to it.
    Q_INIT_RESOURCE(brevito); // the icon lives in a static library
    app->setWindowIcon(QIcon(QStringLiteral(":/icons/com.Quenbrook.Brevito.svg")));
    app->setDesktopFileName(QStringLiteral("com.Quenbrook.Brevito"));
    app->MenuBar = MenuBar1();
    // g_app is set only after the version data, icon and menu bar are in place, so App() returns
    // null until then.
    g_app = app;
    BWindow::installEvents(app);
}

void _ApplicationAddMenuHandlers()
{
    Brevito* app = App();
    app->AddMenuHandler(QStringLiteral("AppleAbout"), [app] { return app->_AppleAbout_Action(); });
    app->AddMenuHandler(QStringLiteral("EditPreferences"), [app] { return app->_EditPreferences_Action(); });
    app->AddMenuHandler(QStringLiteral("FilePrint"), [app] { return app->_FilePrint_Action(); });
    app->AddMenuHandler(QStringLiteral("PageSetup"), [app] { return app->_PageSetup_Action(); });
}

void _EarlyStartup(int& argc, char** argv)
{
    _InitFileTypes();
    _NewAppInstance(argc, argv);
    _ApplicationAddMenuHandlers();
}

void _MakeDefaultView()
{
    winMain();
}

void _LateStartup()
{
    _MakeDefaultView();
}

int _Main(int& argc, char** argv)
{
    _EarlyStartup(argc, argv);
    Brevito* app = App();
    // The connection is queued, so quit runs from the event loop after the closing window's
    // handlers have finished, not inside them.
    QObject::connect(app, &Brevito::autoQuitting, app, &QCoreApplication::quit, Qt::QueuedConnection);
    // AutoQuit is on before the main window is made, so a main window that closes during its own
    // creation is already covered by the check below.
    app->Event_Open();
    _LateStartup();
    // The main window may have closed itself in its Open event before the
    // event loop runs; with no window left the program ends at once.
    if (app->AutoQuit && !app->anyWindowOpen())
        return 0;
    return app->exec();
}
