#pragma once
// The program's one menu bar: a File menu and an Edit menu whose items are
// shared by every window that shows a menu bar.
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace ui {

class MenuBar1 : public QObject {
    Q_OBJECT
public:
    enum class Kind { Menu, Plain, QuitItem, AppleMenuItem, PrefsMenuItem, Separator };
    struct ItemSpec {
        const char* menu; // "" for the two menus of the bar
        const char* name;
        const char* text;
        const char* shortcut; // as written: "Cmd+Shift+P"; "" for none
        bool autoEnabled;
        Kind kind;
    };
    // Every item of the bar in its order: the File menu and its four items,
    // then the Edit menu and its eight.
    static const QList<ItemSpec>& itemTable();

    MenuBar1();
    ~MenuBar1() override;

    void Constructor();
    void Untitled0();
    void Untitled1();

    QMenu* FileMenu() const { return m_file; }
    QMenu* EditMenu() const { return m_edit; }
    // The item of this name, searched through all the menus (the menus
    // themselves are found as their menu actions).
    QAction* item(const QString& name) const;
    QList<QAction*> items() const { return m_items; }

    // A new menu-bar widget for a window, showing the shared menus.
    QMenuBar* createMenuBarWidget(QWidget* parent) const;
    void attachShortcuts(QWidget* window) const;
    // AutoEnabled items are enabled, the others disabled, until a window enables them.
    void resetAutoEnabled();

    static QString shortcutToQt(const QString& text);

private:
    QMenu* makeMenu(const ItemSpec& entry);
    QAction* makeItem(const ItemSpec& entry, QMenu* menu);
    QMenu* menuNamed(const QString& name) const;

    QMenu* m_file = nullptr;
    QMenu* m_edit = nullptr;
    QList<QAction*> m_items;
};

} // namespace ui

// The single menu bar, built on first use.
ui::MenuBar1* MenuBar1();
