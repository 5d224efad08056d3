#pragma once
// Fixtures for tests that start the main window as the program does: a
// preferences file, made-up logs, and an operator for a preferences window
// shown modally.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class ListBox;
namespace ui { class winPreferences; class winMain; }

namespace testsupport {

// The nine preferences values, in file order, for a log at `logPath`.
QStringList stationFor(const QString& logPath);
// The path of the preferences file of this test run.
QString prefsFilePath();
// Writes the preferences file with nine values in file order.
void writePrefsFile(const QStringList& values);
// Removes the preferences file and its old-named predecessor.
void removePrefsFiles();
// Writes a made-up log of `count` QSOs at `path`: the MacLoggerDX layout when
// the path ends in "sql", the logbook layout otherwise. False on failure.
bool writeDemoLog(const QString& path, int count);
// Writes a small log of known QSOs in the layout its ending chooses, and
// gives the call of each list row, newest first.
bool writeKnownLog(const QString& path);
QStringList knownCalls();

// The open preferences window, or nothing.
ui::winPreferences* openPrefsWindow();

// Plays the operator of a preferences window that is shown modally: when its
// event loop waits, the action runs in it. A window still open after the
// action is closed (and its loop ended if it refuses), so no test can hang.
class ModalOperator : public QObject {
public:
    explicit ModalOperator(std::function<void(ui::winPreferences*)> action);
    int modalCount = 0;  // modal windows the operator met
    bool leftOpen = false; // a window was still open after the action and had to be closed

private:
    void waiting();
    std::function<void(ui::winPreferences*)> m_action;
    QList<QPointer<ui::winPreferences>> m_handled;
};

// Clicks a row of the list as the operator does, with keys held.
void clickRow(ListBox* list, int row, Qt::KeyboardModifiers modifiers = {});

// Types the values into the window's nine fields, in file order.
void fillPrefsWindow(ui::winPreferences* w, const QStringList& values);

} // namespace testsupport
