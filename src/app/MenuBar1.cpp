/*
 * Builds the shared File and Edit menus from a static table of item specs and routes their
 * actions. The constructor runs Untitled0 then Untitled1, each making one menu and filling it;
 * every action, menu actions included, goes into m_items for item(), attachShortcuts and
 * resetAutoEnabled. Each window gets its own QMenuBar showing the same two QMenu objects, and
 * triggers are routed by the action's object name.
 */
#include "MenuBar1.h"

#include "Brevito.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace ui {

const QList<MenuBar1::ItemSpec>& MenuBar1::itemTable()
{
    // Rows are taken by index in Untitled0 (0 to 4) and Untitled1 (5 to the end), so adding a row
    // to the File menu shifts where the Edit menu starts.
    static const QList<ItemSpec> table = {
        {"", "FileMenu", "&File", "", true, Kind::Menu},
        {"FileMenu", "FileClose", "Close", "Cmd+W", false, Kind::Plain},
        {"FileMenu", "FileQuit", "Quit", "Cmd+Q", true, Kind::QuitItem},
        {"FileMenu", "PageSetup", "Page Setup", "Cmd+Shift+P", true, Kind::Plain},
        {"FileMenu", "FilePrint", "Print", "Cmd+P", true, Kind::Plain},
        {"", "EditMenu", "&Edit", "", true, Kind::Menu},
        {"EditMenu", "EditUndo", "&Undo", "Cmd+Z", true, Kind::Plain},
        {"EditMenu", "UntitledMenu1", "-", "", true, Kind::Separator},
        {"EditMenu", "EditCut", "Cu&t", "Cmd+X", true, Kind::Plain},
        {"EditMenu", "EditCopy", "&Copy", "Cmd+C", true, Kind::Plain},
        {"EditMenu", "EditPaste", "&Paste", "Cmd+V", true, Kind::Plain},
        {"EditMenu", "EditClear", "&Delete", "", true, Kind::Plain},
        {"EditMenu", "AppleAbout", "About Brevito", "", true, Kind::AppleMenuItem},
        {"EditMenu", "EditPreferences", "Preferences...", "", true, Kind::PrefsMenuItem},
    };
    return table;
}

MenuBar1::MenuBar1()
{
    setObjectName(QStringLiteral("MenuBar1"));
    Constructor();
}

MenuBar1::~MenuBar1()
{
    // The menus are made without a parent, so this object deletes them; their items are the menus'
    // children and go with them.
    delete m_file;
    delete m_edit;
}

void MenuBar1::Constructor()
{
    Untitled0();
    Untitled1();
}

QString MenuBar1::shortcutToQt(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("Cmd"), QStringLiteral("Ctrl")); // the Command key is Ctrl here
    return s;
}

QMenu* MenuBar1::menuNamed(const QString& name) const
{
    if (m_file && m_file->objectName() == name)
        return m_file;
    if (m_edit && m_edit->objectName() == name)
        return m_edit;
    return nullptr;
}

namespace {
// The standard editing of the focused text field. A read-only field can be
// copied from, while Undo, Cut, Paste and Delete leave it as it is: Qt's own
// commands would change it all the same.
void standardEdit(const QString& name)
{
    QWidget* w = QApplication::focusWidget();
    const bool copy = name == QLatin1String("EditCopy");
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        if (le->isReadOnly() && !copy) return;
        if (name == QLatin1String("EditUndo")) le->undo();
        else if (name == QLatin1String("EditCut")) le->cut();
        else if (copy) le->copy();
        else if (name == QLatin1String("EditPaste")) le->paste();
        else if (name == QLatin1String("EditClear")) le->del();
    } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
        if (te->isReadOnly() && !copy) return;
        if (name == QLatin1String("EditUndo")) te->undo();
        else if (name == QLatin1String("EditCut")) te->cut();
        else if (copy) te->copy();
        else if (name == QLatin1String("EditPaste")) te->paste();
        else if (name == QLatin1String("EditClear")) te->textCursor().removeSelectedText();
    }
}
}

QAction* MenuBar1::makeItem(const ItemSpec& entry, QMenu* menu)
{
    const QString name = QString::fromLatin1(entry.name);
    QAction* a = nullptr;
    if (entry.kind == Kind::Separator) {
        // A separator is the menu's own action from addSeparator, so it is not parented here, yet
        // it is still recorded in m_items.
        a = menu->addSeparator();
    } else {
        a = new QAction(menu);
        menu->addAction(a);
    }
    a->setObjectName(name);
    // The table's enabled state is kept on the action so resetAutoEnabled can restore it later.
    a->setProperty("autoEnabled", entry.autoEnabled);
    a->setProperty("kind", int(entry.kind));
    a->setEnabled(entry.autoEnabled);
    // The "-" of a separator only says what it is; a separator with a text
    // would show that text beside its line.
    if (entry.kind != Kind::Separator)
        a->setText(QString::fromUtf8(entry.text));
    a->setVisible(true);
    if (entry.kind != Kind::Separator) {
        a->setShortcut(QKeySequence(shortcutToQt(QString::fromLatin1(entry.shortcut))));
        // With WindowShortcut a key fires only in a window that holds the action, which is why
        // attachShortcuts adds the actions to each window.
        a->setShortcutContext(Qt::WindowShortcut);
        switch (entry.kind) {
        // These roles let Qt move Quit, About and Preferences into the platform's application menu
        // where it has one.
        case Kind::QuitItem: a->setMenuRole(QAction::QuitRole); break;
        case Kind::AppleMenuItem: a->setMenuRole(QAction::AboutRole); break;
        case Kind::PrefsMenuItem: a->setMenuRole(QAction::PreferencesRole); break;
        default: a->setMenuRole(QAction::NoRole); break;
        }
        // The name is captured by value and the application is looked up on each trigger; with no
        // application, Quit and dispatched items do nothing while Edit items still act on the
        // focused field. EditPreferences starts with "Edit" but is dispatched.
        connect(a, &QAction::triggered, this, [name] {
            Brevito* app = App();
            if (name == QLatin1String("FileQuit")) {
                if (app)
                    app->quitPlatform();
            } else if (name.startsWith(QLatin1String("Edit")) && name != QLatin1String("EditPreferences")) {
                standardEdit(name);
            } else if (app) {
                app->dispatchMenu(name);
            }
        });
    }
    m_items.append(a);
    return a;
}

QMenu* MenuBar1::makeMenu(const ItemSpec& entry)
{
    auto* menu = new QMenu();
    menu->setObjectName(QString::fromLatin1(entry.name));
    // The menu's own action stands for the menu in m_items, so item("FileMenu") finds it and
    // resetAutoEnabled enables or disables the whole menu.
    QAction* a = menu->menuAction();
    a->setObjectName(QString::fromLatin1(entry.name));
    a->setProperty("autoEnabled", entry.autoEnabled);
    a->setProperty("kind", int(entry.kind));
    menu->setTitle(QString::fromUtf8(entry.text));
    m_items.append(a);
    // AutoEnabled: the items are brought up to date each time the menu is shown.
    connect(menu, &QMenu::aboutToShow, this, [] {
        if (Brevito* app = App())
            app->updateMenuEnabling();
    });
    return menu;
}

void MenuBar1::Untitled0()
{
    const auto& t = itemTable();
    m_file = makeMenu(t[0]);
    for (int i = 1; i <= 4; ++i)
        makeItem(t[i], menuNamed(QString::fromLatin1(t[i].menu)));
}

void MenuBar1::Untitled1()
{
    const auto& t = itemTable();
    m_edit = makeMenu(t[5]);
    for (int i = 6; i < t.size(); ++i)
        makeItem(t[i], menuNamed(QString::fromLatin1(t[i].menu)));
}

QAction* MenuBar1::item(const QString& name) const
{
    for (QAction* a : m_items)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QMenuBar* MenuBar1::createMenuBarWidget(QWidget* parent) const
{
    // Each call makes a new bar owned by parent; the menus are shared, not copied, so enabling an
    // item shows in every window's bar.
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    bar->addMenu(m_file);
    bar->addMenu(m_edit);
    return bar;
}

void MenuBar1::attachShortcuts(QWidget* window) const
{
    for (QAction* a : m_items)
        if (!a->menu() && !a->isSeparator() && !a->shortcut().isEmpty())
            window->addAction(a);
}

void MenuBar1::resetAutoEnabled()
{
    // Reads back the autoEnabled property set when each action was made.
    for (QAction* a : m_items)
        a->setEnabled(a->property("autoEnabled").toBool());
}

} // namespace ui

ui::MenuBar1* MenuBar1()
{
    // QPointer turns null if the bar object is deleted, and the next call then builds a fresh one.
    static QPointer<ui::MenuBar1> bar;
    if (!bar)
        bar = new ui::MenuBar1;
    return bar.data();
}
