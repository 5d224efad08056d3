#pragma once
// The application object: version data, the menu bar, the four application
// menu handlers, the rule that ends the program when its last window has
// closed, and the report of errors that no handler caught.
#include "BWindow.h"

#include <QApplication>
#include <QHash>
#include <functional>

namespace ui { class MenuBar1; }

// It hears what the windows announce (WindowEvents) and acts on it.
class Brevito : public QApplication, public WindowEvents {
    Q_OBJECT
public:
    Brevito(int& argc, char** argv);
    ~Brevito() override;

    // Version data, set once at start-up.
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BugVersion = 0;
    int NonReleaseVersion = 0;
    int StageCode = 0;
    QString ShortVersion;
    QString LongVersion;
    QString PackageInfo;

    ui::MenuBar1* MenuBar = nullptr;
    // While on, the program quits as soon as its last open window has closed.
    bool AutoQuit = false;

    void Constructor() {}
    void Event_Open();
    bool _AppleAbout_Action();
    bool _EditPreferences_Action();
    bool _FilePrint_Action();
    bool _PageSetup_Action();

    // Boolean menu handlers by menu item name.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    bool hasMenuHandler(const QString& itemName) const { return m_handlers.contains(itemName); }
    // A menu command: the frontmost window's handler first, then the application's.
    void dispatchMenu(const QString& itemName);
    // The Quit command: closes every open window; the last one ends the program.
    void quitPlatform();
    bool isQuitting() const override { return m_quitting; }

    // Every window carries the menu bar's shortcuts, so they work whichever
    // window is frontmost.
    void attachShortcuts(QWidget* window);
    // Brings the enabled state of the menu items up to date for the frontmost window.
    void updateMenuEnabling();
    bool anyWindowOpen() const;

    // A new window gets the shortcuts, a frontmost one the menu enabling, and
    // a closed one may end the program.
    void windowCreated(BWindow* window) override;
    void windowActivated(BWindow* window) override;
    void windowClosed(BWindow* window) override;

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // AutoQuit found no open window left: the program ends (start-up connects it to quit).
    void autoQuitting();

private:
    QHash<QString, std::function<bool()>> m_handlers;
    bool m_quitting = false;
};

// The single application object, or nothing before start-up has made it.
Brevito* App();
// The File > Close item of the application's menu bar, or nothing.
class QAction;
QAction* FileClose();

// Start-up, in the order the program runs it.
int _Main(int& argc, char** argv);
void _EarlyStartup(int& argc, char** argv);
void _InitFileTypes();
void _NewAppInstance(int& argc, char** argv);
void _ApplicationAddMenuHandlers();
void _LateStartup();
void _MakeDefaultView();
