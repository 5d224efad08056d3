/*
 * Surrounds each main-window test with a clean state and builds what such a test starts from. A
 * test calls initSession, writes a log with writeMldxLog, writeKnownLog or writeDemoLog, then
 * opens the window with openMainWindow or openMainWindowAs, which write the preferences file
 * before the window's start reads it; cleanupSession ends it. The row builders give their QSOs
 * qsoStart values that fall with the index, so index 0 is the newest. list and calls read the main
 * window's list after its start.
 */
#include "MainWindowFixture.h"

#include "DemoLog.h"
#include "Fixtures.h"
#include "ListBox.h"
#include "PrefsFormat.h"
#include "ScriptedDialogs.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace testsupport {

void initSession()
{
    resetGlobals();
    scripted().clear();
    scripted().printAnswers.clear();
}

// Windows are closed first, so whatever they set while closing is emptied as well.
void cleanupSession()
{
    closeAllWindows();
    resetGlobals();
}

QStringList prefsValues(const QString& logPath, const StationData& s)
{
    return {logPath, s.call, s.name, s.addr1, s.addr2, s.cityEtc, s.country, s.county, s.gridSquare};
}

// Country is not set here and keeps StationData's "USA".
StationData springfieldStation()
{
    StationData springfield;
    springfield.call = QStringLiteral("K1ABC");
    springfield.name = QStringLiteral("Jo Smith");
    springfield.addr1 = QStringLiteral("1 Main St");
    springfield.addr2 = QStringLiteral("Apt 2");
    springfield.cityEtc = QStringLiteral("Springfield, IL 62701");
    springfield.county = QStringLiteral("Sangamon");
    springfield.gridSquare = QStringLiteral("EN59");
    return springfield;
}

// County and grid square keep StationData's "Middlesex" and "FN42".
StationData ordinaryStation()
{
    StationData s;
    s.call = QStringLiteral("KB1ABC");
    s.name = QStringLiteral("Sam Sample");
    s.addr1 = QStringLiteral("12 Elm Street");
    s.addr2 = QStringLiteral("Apartment 4");
    s.cityEtc = QStringLiteral("Anytown, MA 01234");
    s.country = QStringLiteral("USA");
    return s;
}

// For a count of 3: i=0 gives VE3XA at 1700010800, i=1 gives VE3XBZ at 1700007200, and i=2 gives
// VE3XC at 1700003600. Odd indexes get the extra Z, and the letter is 'A' plus i.
QList<QsoRow> ordinaryQsos(int count)
{
    QList<QsoRow> rows;
    for (int i = 0; i < count; ++i)
        rows << QsoRow{QStringLiteral("VE3X%1").arg(QChar(u'A' + i)) + (i % 2 ? QStringLiteral("Z") : QString()),
                       1700000000 + 3600 * (count - i), 14.074, QStringLiteral("FT8"), QStringLiteral("59")};
    return rows;
}

QStringList stationFor(const QString& logPath)
{
    return prefsValues(logPath, springfieldStation());
}

QString prefsFilePath()
{
    return preferencesFolder() + QStringLiteral("/com.Quenbrook.Brevito.plist");
}

void writePrefsFile(const QStringList& values)
{
    PrefsFormat::Values v;
    for (int i = 0; i < PrefsFormat::KeyCount; ++i)
        v[size_t(i)] = values.value(i);
    QDir().mkpath(preferencesFolder());
    QFile f(prefsFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(prefsFilePath()));
    f.write(PrefsFormat::formatFile(v).toUtf8());
}

void removePrefsFiles()
{
    QFile::remove(prefsFilePath());
    QFile::remove(preferencesFolder() + QStringLiteral("/com.Quenbrook.Brevito.com"));
}

bool writeDemoLog(const QString& path, int count)
{
    DemoLog::Options o;
    o.count = count;
    o.layout = path.endsWith(QLatin1String("sql"), Qt::CaseInsensitive) ? DemoLog::Layout::MacLoggerDX
                                                                         : DemoLog::Layout::Logbook;
    QString error;
    if (!DemoLog::write(path, o, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

// Index 0 is the newest QSO, so this is also the list's expected order from the top.
QStringList knownCalls()
{
    return {"K1ABC", "W2DEF", "K1ABC", "DL3GHI", "K1ABC", "K1ABC", "W2DEF",
            "K1ABC", "K1ABC", "K1ABC", "K1ABC", "K1ABC", "K1ABC"};
}

// Row i gets mode FT8, CW or SSB by i % 3 and RST "59" followed by i % 10 (i=12 gives "592"). In
// the MacLoggerDX layout, qso_start is 1600000000 - 3600*i. In the logbook layout, the day is 28 -
// i padded to two digits (i=12 gives 16), the time is "09" followed by i+10 ("0910" to "0922"),
// and qrg is 14074 + i.
bool writeKnownLog(const QString& path)
{
    const QStringList calls = knownCalls();
    const QStringList modes = {"FT8", "CW", "SSB"};
    QStringList sql;
    const bool mldx = path.endsWith(QLatin1String("sql"), Qt::CaseInsensitive);
    if (mldx)
        sql << QStringLiteral("CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, "
                              "rx_frequency REAL, mode TEXT, rst_sent TEXT)");
    else
        sql << QStringLiteral("CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, time TEXT, "
                              "qrg REAL, mode TEXT, rsttx TEXT)");
    // Stored oldest first, so only the query's order puts the newest on top.
    for (int i = int(calls.size()) - 1; i >= 0; --i) {
        const QString mode = modes.at(i % 3);
        if (mldx)
            sql << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                                  "VALUES ('%1', %2, %3, '%4', '59%5')")
                       .arg(calls.at(i))
                       .arg(1600000000 - i * 3600)
                       .arg(14.074 + i / 1000.0)
                       .arg(mode)
                       .arg(i % 10);
        else
            sql << QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) "
                                  "VALUES ('%1', '2021-03-%2', '09%3', %4, '%5', '59%6')")
                       .arg(calls.at(i))
                       .arg(28 - i, 2, 10, QLatin1Char('0'))
                       .arg(i + 10)
                       .arg(14074 + i)
                       .arg(mode)
                       .arg(i % 10);
    }
    return execSql(path, sql);
}

ui::winPreferences* openPrefsWindow()
{
    for (BWindow* w : BWindow::openWindows())
        if (auto* p = qobject_cast<ui::winPreferences*>(w))
            return p;
    return nullptr;
}

ModalOperator::ModalOperator(std::function<void(ui::winPreferences*)> action) : m_action(std::move(action))
{
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &ModalOperator::waiting);
}

void ModalOperator::waiting()
{
    ui::winPreferences* w = openPrefsWindow();
    if (!w || w->windowModality() != Qt::ApplicationModal || m_handled.contains(w))
        return;
    m_handled.append(w);
    ++modalCount;
    QPointer<ui::winPreferences> p(w);
    QTimer::singleShot(0, this, [this, p] {
        if (p && m_action)
            m_action(p.data());
        if (p && !p->isClosed()) {
            leftOpen = true;
            p->close();
            if (p && !p->isClosed())
                emit p->closed(); // ends the modal loop all the same
        }
    });
}

void clickRow(ListBox* list, int row, Qt::KeyboardModifiers modifiers)
{
    // Events are processed first so the model and view know the new rows.
    QCoreApplication::processEvents(); // rows just added are shown
    const QModelIndex i = list->model()->index(row, 0);
    // visualRect only lies inside the viewport once the row is scrolled into view; the click lands
    // at its centre.
    list->scrollTo(i);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(i).center());
}

void fillPrefsWindow(ui::winPreferences* w, const QStringList& values)
{
    QLineEdit* fields[] = {w->textSQLFileLocation(), w->textCall(),    w->textName(),
                           w->textAddr1(),           w->textAddr2(),   w->textCityEtc(),
                           w->textCountry(),         w->TextCounty(), w->TextGridSquare()};
    for (int i = 0; i < 9; ++i)
        fields[i]->setText(values.value(i));
}

bool writeMldxLog(const QString& path, const QList<QsoRow>& rows)
{
    QStringList sql{QStringLiteral("CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, "
                                   "rx_frequency REAL, mode TEXT, rst_sent TEXT)")};
    for (const QsoRow& r : rows) {
        QString call = r.call;
        // Doubling each quote keeps a call such as O'X as one SQL literal.
        call.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                              "VALUES ('%1', %2, %3, '%4', '%5')")
                   .arg(call)
                   .arg(r.qsoStart)
                   .arg(r.mhz, 0, 'f', 5)
                   .arg(r.mode, r.rst);
    }
    return execSql(path, sql);
}

QList<QsoRow> distinctCalls(int count)
{
    QList<QsoRow> rows;
    for (int i = 0; i < count; ++i)
        rows << QsoRow{QStringLiteral("K1A%1").arg(i, 2, 10, QLatin1Char('0')), 1600000000 + 3600 * (count - i)};
    return rows;
}

QList<QsoRow> oneStation(int count, const QString& call)
{
    QList<QsoRow> rows;
    for (int i = 0; i < count; ++i)
        rows << QsoRow{call, 1600000000 + 3600 * (count - i), 7.0 + i, QStringLiteral("CW"), QStringLiteral("599")};
    return rows;
}

namespace {

// The start closes the window when the preferences do not connect the log.
bool stillOpen(ui::winMain* w)
{
    // A close posted during the start takes effect only when events run, so they are processed
    // before the check.
    QCoreApplication::processEvents();
    return !w->isClosed();
}

} // namespace

ui::winMain* openMainWindow(const QString& logPath, const StationData& station)
{
    writePrefsFile(prefsValues(logPath, station));
    // The window's start reads the preferences, fills the list and turns PSE on.
    ui::winMain* w = ::winMain();
    return stillOpen(w) ? w : nullptr;
}

bool startMainWindow(ui::winMain* fresh, const QString& logPath, const StationData& station)
{
    writePrefsFile(prefsValues(logPath, station));
    // The start runs on the given window itself, even where another main window is open.
    fresh->runOpen();
    return stillOpen(fresh);
}

bool activate(QWidget* w)
{
    w->activateWindow();
    // qWaitForWindowActive gives up after its default timeout, and then false is returned; events
    // still run before returning.
    const bool active = QTest::qWaitForWindowActive(w);
    QCoreApplication::processEvents();
    return active;
}

ListBox* list()
{
    // The list is looked up through winMain() on each call, so calls() fetches it anew at every
    // step.
    return winMain()->lbDBViewer();
}

QStringList calls()
{
    QStringList out;
    for (int r = 0; r < list()->ListCount(); ++r)
        out << list()->Cell(r, 0);
    return out;
}

} // namespace testsupport
