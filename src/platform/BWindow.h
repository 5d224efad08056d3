#pragma once
// The base of every window of the program: a fixed content area in points
// (one point is one pixel here), a close request that may be refused, a Close
// event, the list of open windows, per-window menu handlers, and modal
// showing that waits until the window has closed.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class BWindow;
class QMenuBar;
class QVBoxLayout;

// What the windows tell the program about themselves. This layer does not
// know what a new, frontmost or closed window means to the program (its
// shortcuts, the menu enabling, the end of the run): the application installs
// one of these and decides.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // A window was made; its controls are not there yet.
    virtual void windowCreated(BWindow* window) = 0;
    // A window came to the front.
    virtual void windowActivated(BWindow* window) = 0;
    // A window has closed, or went away without being closed.
    virtual void windowClosed(BWindow* window) = 0;
    // True while the program closes every window because it quits.
    virtual bool isQuitting() const = 0;
};

class BWindow : public QWidget {
    Q_OBJECT
public:
    struct Properties {
        QString title;
        int width = 0;
        int height = 0;
        bool resizable = false;
        bool centred = true;
        bool visible = true;       // shown when created
        bool minimiseButton = true;
        bool closeButton = true;
        bool titleBar = true;      // false: a window without a title text
        bool countsAsOpen = true;  // false for a window that never ends the program by staying open
        // Kept above the window that owns it (setOwner) while both are open,
        // and still modeless. Qt's X11 platform marks only a dialog-type
        // window as another's, so such a window is of that type.
        bool owned = false;
    };

    explicit BWindow(const QString& name, const Properties& props);
    ~BWindow() override;

    // The area the controls are placed on; left and top are measured from its corner.
    QWidget* content() const { return m_content; }
    void attachMenuBar(QMenuBar* bar);

    // Runs the Open event, then shows the window when it is visible when created.
    // The accessors call this once, right after construction.
    void runOpen();

    bool isClosed() const { return m_closed; }
    bool countsAsOpen() const { return m_props.countsAsOpen; }

    // The window this one stays above, for a window made `owned`: the
    // desktop's transient parent, set as each of the two is shown and
    // dropped when the owner closes. Nothing changes for the owner: it still
    // takes clicks and keys, and may close first.
    void setOwner(BWindow* owner);
    BWindow* owner() const { return m_owner.data(); }

    void Show();      // modeless, brought to the front
    void ShowModal(); // returns only when the window has closed
    void Hide() { hide(); }
    bool Close() { return close(); }

    // Menu handlers of this window, by menu item name; true means handled.
    QHash<QString, std::function<bool()>> menuHandlers;
    // Runs while this window is frontmost, when the menus are brought up to date.
    virtual void Event_EnableMenuItems() {}

    // Every window that is open (created and not yet closed), oldest first.
    static QList<BWindow*> openWindows();

    // The receiver of what the windows announce; none until one is installed.
    static void installEvents(WindowEvents* events);
    static WindowEvents* events();

signals:
    void closed();

protected:
    virtual void Event_Open() {}
    // The close request: true keeps the window open.
    virtual bool Event_CancelClose(bool appQuitting) { Q_UNUSED(appQuitting); return false; }
    virtual void Event_Close() {}

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;

private:
    void centre();
    void applyOwner();
    void applyToOwned();

    Properties m_props;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_closed = false;
    bool m_opened = false;
    QPointer<BWindow> m_owner;
};

// The single-instance accessor behind winMain(), winPreferences() and the like:
// returns the open window, also while its Open event runs; otherwise makes a
// new one and runs its Open event. A window that closed itself in its Open
// event is still returned; the next call makes a new one.
template <class W>
W* singleInstance(QPointer<W>& slot)
{
    if (slot && !slot->isClosed())
        return slot.data();
    W* w = new W;
    slot = w;
    w->runOpen();
    return w;
}

// Where a window of this size (its frame) goes on a screen's free area:
// centred, except along a side where the screen is smaller than the window,
// which starts at the screen's left or top edge so its title bar and its top
// left stay on the screen.
QPoint centredOrigin(const QSize& window, const QRect& screen);

// Places a control at a position given, as everywhere in the program, from the
// window's content corner, also when the control lies inside a group box.
void placeControl(QWidget* control, QWidget* container, int left, int top, int width, int height);
