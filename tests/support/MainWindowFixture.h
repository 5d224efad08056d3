#pragma once
// Tests that start the main window as the program does: a preferences file
// naming a made-up log, the window's own start on it, an operator for a
// preferences window shown modally, and the clean state around each test.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class ListBox;
class QWidget;
namespace ui { class winPreferences; class winMain; }

namespace testsupport {

// Each test's init() and cleanup(): every program-wide property empty, the
// dialogs' record and print answers cleared; afterwards every window closed.
void initSession();
void cleanupSession();

// ------------------------------------------------------------ preferences

// The station data a preferences file carries.
struct StationData {
    QString call = QStringLiteral("Q1ABC");
    QString name = QStringLiteral("Sam Sample");
    QString addr1 = QStringLiteral("12 Elm Street");
    QString addr2;
    QString cityEtc = QStringLiteral("Anytown, MA");
    QString country = QStringLiteral("USA");
    QString county = QStringLiteral("Middlesex");
    QString gridSquare = QStringLiteral("FN42");
};

// The nine preferences values, in file order, naming `logPath`.
QStringList prefsValues(const QString& logPath, const StationData& station = {});
// The K1ABC station of Springfield, IL, and its nine values naming `logPath`.
StationData springfieldStation();
// The KB1ABC station of Anytown, MA, with a two-line address: ordinary data
// for the printed sheet.
StationData ordinaryStation();
QStringList stationFor(const QString& logPath);
// The path of the preferences file of this test run.
QString prefsFilePath();
// Writes the preferences file with nine values in file order.
void writePrefsFile(const QStringList& values);
// Removes the preferences file and its old-named predecessor.
void removePrefsFiles();

// ------------------------------------------------------------------ logs

struct QsoRow {
    QString call;
    qint64 qsoStart = 0; // seconds since 1970, UTC
    double mhz = 14.074;
    QString mode = QStringLiteral("SSB");
    QString rst = QStringLiteral("59");
};

// Writes a MacLoggerDX log (table "qso_table") with the rows at `path`.
bool writeMldxLog(const QString& path, const QList<QsoRow>& rows);
// `count` QSOs with the calls K1A00, K1A01, ... the newest first in the list.
QList<QsoRow> distinctCalls(int count);
// `count` QSOs with one station.
QList<QsoRow> oneStation(int count, const QString& call = QStringLiteral("Q4XYZ"));
// `count` QSOs with calls of five and six characters (VE3XA, VE3XBZ, ...),
// 14.074 MHz FT8, RST 59, an hour apart, the newest first in the list.
QList<QsoRow> ordinaryQsos(int count);
// Writes a made-up log of `count` QSOs at `path`: the MacLoggerDX layout when
// the path ends in "sql", the logbook layout otherwise. False on failure.
bool writeDemoLog(const QString& path, int count);
// Writes a small log of known QSOs in the layout its ending chooses, and
// gives the call of each list row, newest first.
bool writeKnownLog(const QString& path);
QStringList knownCalls();

// ------------------------------------------------------------- windows

// Writes the preferences file naming `logPath` and starts the main window on
// it: the list is filled, PSE is on and nothing is selected. Nothing when the
// start closed the window again (the log did not connect). A main window
// already open is returned as it is, without reading the new file.
ui::winMain* openMainWindow(const QString& logPath, const StationData& station = {});

// The same on a new window of a kind made from the main window (one that
// counts calls, say); the start runs on it even where a main window is open.
bool startMainWindow(ui::winMain* fresh, const QString& logPath, const StationData& station);
template <class Window>
Window* openMainWindowAs(const QString& logPath, const StationData& station = {})
{
    Window* w = new Window;
    return startMainWindow(w, logPath, station) ? w : nullptr;
}

// Makes the window the active one, as the operator's click does, and lets
// what that sets off run. False when it did not become active.
bool activate(QWidget* w);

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
// The main window's QSO list, and the calls it lists, top to bottom.
ListBox* list();
QStringList calls();

// Types the values into the window's nine fields, in file order.
void fillPrefsWindow(ui::winPreferences* w, const QStringList& values);

} // namespace testsupport
