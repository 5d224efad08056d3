// Save in the preferences window: refused, stopped at the table lookup, and
// completed for both layouts; logs that cannot be connected; and Save after a
// failed connection at start-up, which opens the main window anew.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "ListBox.h"
#include "PrefsFormat.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>

using testsupport::scripted;

namespace {


// Reads the preferences file whole. A file that cannot be opened gives an empty array, so a
// missing file compares equal to an empty one.
QByteArray prefsFileBytes()
{
    QFile f(testsupport::prefsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the exact bytes Save is expected to write. Key i takes entry i of the list, and
// QStringList::value gives an empty string past the end, so a short list leaves the remaining keys
// empty. The result is encoded as UTF-8 to compare with the file.
QByteArray fileOf(const QStringList& values)
{
    PrefsFormat::Values v;
    for (int i = 0; i < PrefsFormat::KeyCount; ++i)
        v[size_t(i)] = values.value(i);
    return PrefsFormat::formatFile(v).toUtf8();
}

// Lists the nine globals in the order of the preferences fields, so the result compares directly
// with the lists filled into the window: 0 is the log path, 1 the call, 2 the name, and so on up
// to 8, the grid square.
QStringList memory()
{
    using namespace modGlobals;
    return {strSQLFileLocation, strCall, strName, strAddr1, strAddr2, strCityEtc, strCountry, strCounty, strGridSquare};
}

// Counts the main windows among the open windows. It shows that a Save after a failed start makes
// exactly one new main window, and none when that start fails too.
int windowsOfMain()
{
    int n = 0;
    for (BWindow* w : BWindow::openWindows())
        n += qobject_cast<ui::winMain*>(w) ? 1 : 0;
    return n;
}

// The expected entries of the scripted log carry a "msg:" prefix. This one and the next are the
// two table-lookup messages, from the main window's open and from Save.
const QString kLookupInOpen =
    QStringLiteral("msg:Error in SQL String in winMain-Open: SELECT name FROM sqlite_master");
const QString kLookupInSave =
    QStringLiteral("msg:Error in SQL String in winPreferences butSave-Action: SELECT name FROM sqlite_master");
// The message expected when the chosen log path does not exist.
const QString kMissing = QStringLiteral("msg:Database Error: 14\n\nunable to open database file");
// The list query expected for every log whose ending is not sql.
const QString kLogbookQuery =
    QStringLiteral("Select callsign, date, time, qrg, mode, rsttx from logbook order by date desc");

} // namespace

// Drives Save in the preferences window through the real windows. Scripted answers and the log
// replace message boxes and beeps.
class TestPrefsSave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // No preferences window comes up modally here; one that did would be closed, not waited on.
    testsupport::ModalOperator m_noModal{nullptr};
    // Every test but the one with a failed start runs on this log. Its 5 rows let a ListCount of 5
    // show that the main window was not refreshed.
    QString m_startLog; // the log the main window starts with: 5 QSOs
    // Numbers the files made in the temporary folder. The folder lives as long as the test case,
    // so the names must not repeat between tests.
    int m_files = 0;

    // Makes a new unique path per call. For example, the first call with "sql" gives log1.sql and
    // a following call with "rsd" gives log2.rsd.
    QString newPath(const QString& ending)
    {
        return m_dir.filePath(QStringLiteral("log%1.%2").arg(++m_files).arg(ending));
    }

    // A running main window with a composed label, TNX and a search text.
    ui::winMain* startComposed()
    {
        // When the main window's start has failed, the closed window is returned untouched, so the
        // caller's check reports it instead of the clicks below running on a closed window.
        ui::winMain* w = winMain();
        if (w->isClosed())
            return w;
        // Typing into the call field, selecting row 0 and pressing TNX leaves state behind: the
        // TNX radio, the visible text and the label. A refresh must clear it, and a refused Save
        // must keep it.
        w->txtCall()->setText(QStringLiteral("%"));
        testsupport::clickRow(w->lbDBViewer(), 0);
        QTest::mouseClick(w->rbTnx(), Qt::LeftButton);
        return w;
    }

    // Goes through the menu action as the operator would. The window is filled only when it was
    // found, so a missing window reaches the caller's QVERIFY as null instead of crashing here.
    ui::winPreferences* openPrefs(const QStringList& values)
    {
        App()->_EditPreferences_Action();
        ui::winPreferences* p = testsupport::openPrefsWindow();
        if (p)
            testsupport::fillPrefsWindow(p, values);
        return p;
    }

private slots:
    // Written once for the whole test case. init points the preferences at this log before every
    // test.
    void initTestCase()
    {
        m_startLog = newPath(QStringLiteral("sql"));
        QVERIFY(testsupport::writeDemoLog(m_startLog, 5));
    }

    // Globals and the scripted log are reset before the preferences file is rewritten. Each test
    // then starts its main window from the same station and the 5-row log.
    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
        scripted().boxAnswers.clear();
        testsupport::writePrefsFile(testsupport::stationFor(m_startLog));
    }

    // A nonzero count means some preferences window came up modally during the test. Closing all
    // windows and removing the preferences files keeps one test from reaching into the next.
    void cleanup()
    {
        QCOMPARE(m_noModal.modalCount, 0);
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    // A file that cannot be written: the operator is told, the old file stays,
    // and the edits stay in the window and in memory instead of being replaced
    // by the old file read back.
    void failedWriteKeepsTheEdits()
    {
        ui::winMain* w = startComposed();
        QVERIFY(!w->isClosed());
        // The file's bytes before Save, to show that a failed write leaves them untouched.
        const QByteArray before = prefsFileBytes();
        QStringList values = testsupport::stationFor(m_startLog);
        values[2] = QStringLiteral("New Name");
        ui::winPreferences* p = openPrefs(values);
        QVERIFY(p);
        // A regular file where the preferences folder should be.
        const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
        QFile b(blocker);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        // The preferences path now runs through a regular file as if it were a folder, so writing
        // the file must fail.
        modGlobals::PrefsFile = FolderItem(blocker + QStringLiteral("/com.Quenbrook.Brevito.plist"));
        // Cleared so only the messages from Save itself are counted.
        scripted().clear();
        p->butSave()->click();
        const QStringList shown = scripted().messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("Problem Saving Preferences File ") + blocker), qPrintable(shown.first()));
        // The same window is still the open preferences window, not closed and opened anew.
        QCOMPARE(testsupport::openPrefsWindow(), p);
        QCOMPARE(p->textName()->text(), QStringLiteral("New Name"));
        // The edited name is still in memory, not the old name read back from the file.
        QCOMPARE(modGlobals::strName, QStringLiteral("New Name"));
        QCOMPARE(prefsFileBytes(), before);
    }

    // Each row blanks one required field, by its index in the values list: empty, spaces only, or
    // a tab. Indices 4, 7 and 8 are the ones completed clears as optional, so they get no row
    // here.
    void refused_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("path empty") << 0 << "";
        QTest::newRow("call only blanks") << 1 << "   ";
        QTest::newRow("name tab") << 2 << "\t";
        QTest::newRow("address empty") << 3 << "";
        QTest::newRow("city blank") << 5 << " ";
        QTest::newRow("country empty") << 6 << "";
    }

    void refused()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        ui::winMain* w = startComposed();
        const QByteArray before = prefsFileBytes();
        const QString shown = w->textAreaVisible()->toPlainText();
        // A fresh path that was never written: the refusal must come before any attempt to connect
        // to it.
        QStringList values = testsupport::stationFor(newPath(QStringLiteral("sql")));
        values[field] = value;
        // The county is padded with blanks, to show below that refused values reach memory exactly
        // as typed.
        values[7] = QStringLiteral("  Cook  ");
        ui::winPreferences* p = openPrefs(values);
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);
        // Exactly a beep and the one message, in that order, with nothing after them.
        QCOMPARE(scripted().log(), (QStringList{"beep", "msg:You must  enter all required fields!"}));
        // Memory takes over the typed values even though the file is not written.
        QCOMPARE(memory(), values); // taken over as typed, blanks included
        QCOMPARE(prefsFileBytes(), before);
        QVERIFY(!p->isClosed());
        QVERIFY(modGlobals::strButton.isEmpty());
        // The main window is as it was.
        QVERIFY(w->rbTnx()->isChecked());
        QCOMPARE(w->textAreaVisible()->toPlainText(), shown);
        // The status still shows the start log, not the new path.
        QCOMPARE(w->statTxtSQLFile()->text(), m_startLog);
    }

    // The endings cover the two layouts. "SQL" checks that the ending is compared without regard
    // to case. The padded call checks that the call is shown as given.
    void completed_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("optionalEmpty");
        QTest::addColumn<QString>("call");
        QTest::newRow("MacLoggerDX") << "sql" << false << "W9XYZ";
        QTest::newRow("MacLoggerDX, upper-case ending") << "SQL" << false << "W9XYZ";
        QTest::newRow("logbook") << "rsd" << false << "W9XYZ";
        QTest::newRow("optional values empty") << "sql" << true << "W9XYZ";
        QTest::newRow("call with blanks") << "rsd" << false << "  W9XYZ ";
    }

    void completed()
    {
        QFETCH(QString, ending);
        QFETCH(bool, optionalEmpty);
        QFETCH(QString, call);
        ui::winMain* w = startComposed();
        QVERIFY(!modGlobals::strLabelText.isEmpty());
        // A log of 17 rows, unlike the start log's 5, so the row count proves the list was
        // reloaded from the new log.
        const QString log = newPath(ending);
        QVERIFY(testsupport::writeDemoLog(log, 17));
        QStringList values = testsupport::stationFor(log);
        values[1] = call;
        // The chained assignment clears indices 4, 7 and 8 together.
        if (optionalEmpty)
            values[4] = values[7] = values[8] = QString();
        ui::winPreferences* p = openPrefs(values);
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);

        // A completed Save neither beeps nor shows a message.
        QVERIFY(scripted().log().isEmpty());
        QVERIFY(p->isClosed());
        // The file holds exactly the formatted values, padding of the call included.
        QCOMPARE(prefsFileBytes(), fileOf(values));
        QCOMPARE(memory(), values);
        QVERIFY(modGlobals::strButton.isEmpty());
        QVERIFY(modGlobals::MLDXdb && modGlobals::MLDXdb->isConnected());
        QCOMPARE(modGlobals::MLDXdb->connectedFilePath(), log);
        // Both "sql" and "SQL" select the MacLoggerDX query; "rsd" selects the logbook query.
        const bool mldx = ending.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0;
        QCOMPARE(modGlobals::strSQL, mldx ? QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from "
                                                           "qso_table order by qso_start desc")
                                          : kLogbookQuery);
        // The same main window, refreshed.
        QCOMPARE(openWinMain(), w);
        // The call appears with its blanks, as it was typed.
        QCOMPARE(w->statTxtMyCall()->text(), call);
        QCOMPARE(w->statTxtSQLFile()->text(), log);
        QCOMPARE(w->lbDBViewer()->ListCount(), 17);
        // After the refresh no row is selected, the Please radio replaces TNX, and both the
        // visible and the hidden text areas are empty.
        QCOMPARE(w->lbDBViewer()->SelCount(), 0);
        QVERIFY(w->rbPlease()->isChecked() && !w->rbTnx()->isChecked());
        QCOMPARE(w->stattxtQSL()->text(), QStringLiteral("PSE QSL"));
        QCOMPARE(w->textAreaVisible()->toPlainText(), QString());
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), QString());
    }

    // Values so long that the file would be larger than the reader takes,
    // and values that make it exactly as large: a file Save writes can
    // always be read again. Sizes count bytes, so characters of two, three
    // and four bytes count as such.
    void overLongValues_data()
    {
        QTest::addColumn<int>("field");
        // A value is built by repeating this unit, so its byte length per character is known: 1,
        // 2, 3 or 4 bytes in UTF-8.
        QTest::addColumn<QString>("unit");  // the value is made of it
        QTest::addColumn<qint64>("beyond"); // bytes of the file beyond the bound
        // The field name expected in the refusal message. It stays empty in the rows at the bound,
        // which are not refused.
        QTest::addColumn<QString>("caption");
        // Rows with beyond 0 make the file exactly MaxFileBytes long, and Save must accept them.
        QTest::newRow("Name at the bound") << 2 << "a" << qint64(0) << "";
        QTest::newRow("Name of two-byte characters at the bound") << 2 << "\u00e9" << qint64(0) << "";
        QTest::newRow("Name of four-byte characters at the bound") << 2 << "\U0001F600" << qint64(0) << "";
        // The captions follow the same order as memory() and the window's fields, so captions[i]
        // names field i.
        const char* const captions[] = {"SQL File Location", "Call", "Name", "Address 1", "Address 2",
                                        "City, State, Zip", "Country", "County", "Grid Square"};
        // One row per field, each an ASCII value one byte over the bound.
        for (int i = 0; i < 9; ++i)
            QTest::addRow("%s one byte beyond", captions[i]) << i << "a" << qint64(1) << captions[i];
        QTest::newRow("Name of two-byte characters beyond") << 2 << "\u00e9" << qint64(1) << "Name";
        QTest::newRow("Address 1 of three-byte characters beyond") << 3 << "\u20ac" << qint64(2) << "Address 1";
        QTest::newRow("County of four-byte characters beyond") << 7 << "\U0001F600" << qint64(3) << "County";
        // A value far past the bound, a tenth of the bound beyond it.
        QTest::newRow("Name far beyond") << 2 << "a" << PrefsFormat::MaxFileBytes / 10 << "Name";
    }

    void overLongValues()
    {
        QFETCH(int, field);
        QFETCH(QString, unit);
        QFETCH(qint64, beyond);
        QFETCH(QString, caption);
        ui::winMain* w = winMain();
        QVERIFY(!w->isClosed());
        const QStringList old = testsupport::stationFor(m_startLog);
        const QByteArray before = prefsFileBytes();
        // The starting file must be exactly what fileOf produces for the station values, or the
        // size arithmetic below would not hold.
        QCOMPARE(before, fileOf(old));
        // A value that makes the file MaxFileBytes + beyond bytes long.
        QStringList values = old;
        values[field].clear();
        // The bytes the value must take: the target size minus the size of the file with this
        // field empty.
        const qint64 room = PrefsFormat::MaxFileBytes + beyond - fileOf(values).size();
        const qint64 unitBytes = unit.toUtf8().size();
        // Whole units fill most of the room and ASCII 'a' fills the rest. For example, a room of
        // 10 with a four-byte unit gives 2 units (8 bytes) plus 2 'a', which is 10 bytes.
        values[field] = unit.repeated(room / unitBytes) + QString(room % unitBytes, u'a');
        const QByteArray file = fileOf(values);
        // Confirms that the construction reached the exact target size.
        QCOMPARE(file.size(), PrefsFormat::MaxFileBytes + beyond);
        ui::winPreferences* p = openPrefs(values);
        QVERIFY(p);
        // The same field order as memory() and the captions.
        QLineEdit* const fields[] = {p->textSQLFileLocation(), p->textCall(),    p->textName(),
                                     p->textAddr1(),           p->textAddr2(),   p->textCityEtc(),
                                     p->textCountry(),         p->TextCounty(), p->TextGridSquare()};
        // The line field holds the whole value, not a shortened one.
        QCOMPARE(fields[field]->text(), values[field]);
        scripted().clear();
        {
            // Scoped to the click alone, so only Save itself runs under the watchdog.
            testsupport::Watchdog dog("Save of an over-long value");
            QTest::mouseClick(p->butSave(), Qt::LeftButton);
        }
        if (beyond <= 0) {
            // Written, read back, and the window closed.
            QCOMPARE(scripted().log(), QStringList());
            QVERIFY(p->isClosed());
            QVERIFY(prefsFileBytes() == file);
            QCOMPARE(memory(), values);
        } else {
            // Refused with the reason; the file and the edits are kept.
            QCOMPARE(scripted().messages(),
                     QStringList{QStringLiteral("Problem Saving Preferences File %1\n\nIt would be %2 bytes long, "
                                                "more than the 1048576 bytes such a file can have; the %3 alone takes "
                                                "%4 of them. Shorten it and save again: the file is left as it was.")
                                     .arg(testsupport::prefsFilePath())
                                     .arg(file.size())
                                     .arg(caption)
                                     .arg(values[field].toUtf8().size())});
            QCOMPARE(testsupport::openPrefsWindow(), p);
            QCOMPARE(fields[field]->text(), values[field]);
            QVERIFY(prefsFileBytes() == before);
            // The main window was not refreshed: its call is still the old one.
            QCOMPARE(openWinMain(), w);
            QCOMPARE(w->statTxtMyCall()->text(), old[1]);
        }
        // The program starts again from what is on disk.
        scripted().clear();
        // Reading the disk again proves both cases. A file written at the bound reads back as the
        // new values, and a refused Save left the old file, which reads back as the old values.
        QVERIFY(modGlobals::ReadPrefsFile());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(memory(), beyond <= 0 ? values : old);
    }

    // A MacLoggerDX log whose schema names no table: Save writes and reads
    // back, then stops where the list query would be built.
    void longStoredValuesAreSavedWhole()
    {
        // Values longer than a line field holds by default (32767 characters),
        // as read at the start: Save without an edit writes them back unchanged.
        QStringList values = testsupport::stationFor(m_startLog);
        // Starting at 1 keeps the log path at index 0. For example, i = 1 gives 34000 'b'
        // characters and i = 8 gives 41000 'i' characters.
        for (int i = 1; i < values.size(); ++i)
            values[i] = QString(33000 + 1000 * i, QLatin1Char('a' + i));
        // Written before the main window starts, so the start reads these long values into memory.
        testsupport::writePrefsFile(values);
        ui::winMain* w = winMain();
        QVERIFY(!w->isClosed());
        QCOMPARE(memory(), values);
        // The window is opened but not filled, so its fields hold only what was read at the start.
        App()->_EditPreferences_Action();
        ui::winPreferences* p = testsupport::openPrefsWindow();
        QVERIFY(p);
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);
        QVERIFY(scripted().log().isEmpty());
        QVERIFY(p->isClosed());
        QCOMPARE(memory(), values);
        // Every value is written back whole.
        QVERIFY(prefsFileBytes() == fileOf(values));
    }

    void stoppedAtTheTableLookup()
    {
        ui::winMain* w = startComposed();
        const QString log = newPath(QStringLiteral("sql"));
        // Setting user_version alone leaves a log file that exists but has no tables.
        QVERIFY(testsupport::execSql(log, {QStringLiteral("PRAGMA user_version = 1")}));
        const QStringList values = testsupport::stationFor(log);
        ui::winPreferences* p = openPrefs(values);
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);
        // The lookup fails twice: first in the main window's open, then in Save.
        QCOMPARE(scripted().log(), (QStringList{kLookupInOpen, kLookupInSave}));
        QVERIFY(!p->isClosed());
        // The file is written before Save stops.
        QCOMPARE(prefsFileBytes(), fileOf(values));
        // The query is left at the table lookup.
        QCOMPARE(modGlobals::strSQL, QStringLiteral("SELECT name FROM sqlite_master"));
        QVERIFY(modGlobals::MLDXdb && modGlobals::MLDXdb->isConnected());
        // Not refreshed.
        QCOMPARE(w->statTxtSQLFile()->text(), m_startLog);
        QCOMPARE(w->lbDBViewer()->ListCount(), 5);
        QVERIFY(w->rbTnx()->isChecked());
    }

    // The log chosen is missing, or SQLite finds it malformed (half of it
    // there, as a copy still being made leaves it): that one is named, with
    // what the operator can do.
    void logThatCannotBeConnected_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QStringList>("log");
        // Whether the preferences window is expected to stay open. In the rows shown, the sql rows
        // keep it open after the two lookup messages, while the rsd rows close it after the
        // UpdateListBox message.
        QTest::addColumn<bool>("prefsOpen");
        QTest::newRow("MacLoggerDX") << "sql" << false << QStringList{"beep", kMissing, kLookupInOpen, kLookupInSave}
                                     << true;
        QTest::newRow("logbook") << "rsd" << false
                                 << QStringList{"beep", kMissing,
                                                "msg:Error in SQL String in UpdateListBox: " + kLogbookQuery}
                                 << false;
        // $LOG stands for the damaged path and is replaced before the comparison.
        const QString malformed = QStringLiteral(
            "msg:Database Error: 11\n\ndatabase disk image is malformed\n\nThe log $LOG looks damaged, or another "
            "program is writing it (a copy or a sync that has not finished). Wait for it to finish, then try again; if "
            "the log stays so, open it once in the program that writes it.");
        QTest::newRow("MacLoggerDX, damaged") << "sql" << true
                                              << QStringList{"beep", malformed, kLookupInOpen, kLookupInSave} << true;
        QTest::newRow("logbook, damaged") << "rsd" << true
                                          << QStringList{"beep", malformed,
                                                         "msg:Error in SQL String in UpdateListBox: " + kLogbookQuery}
                                          << false;
    }

    void logThatCannotBeConnected()
    {
        QFETCH(QString, ending);
        QFETCH(bool, damaged);
        QFETCH(QStringList, log);
        QFETCH(bool, prefsOpen);
        ui::winMain* w = startComposed();
        // A path in the temporary folder where no file is ever written.
        QString path = m_dir.filePath(QStringLiteral("not here.") + ending);
        if (damaged) {
            path = newPath(ending);
            // A log of 3000 rows, large enough that cutting it in half leaves a partial file
            // rather than nothing.
            QVERIFY(testsupport::writeDemoLog(path, 3000));
            QFile f(path);
            // Truncates the file to half its size.
            QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2));
        }
        // Only the malformed message contains the placeholder; the other entries are unchanged.
        log.replaceInStrings(QStringLiteral("$LOG"), path);
        QStringList values = testsupport::stationFor(path);
        values[1] = QStringLiteral("W9XYZ");
        ui::winPreferences* p = openPrefs(values);
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);
        QCOMPARE(scripted().log(), log);
        QCOMPARE(!p->isClosed(), prefsOpen);
        // The database object exists but holds no connection.
        QVERIFY(modGlobals::MLDXdb && !modGlobals::MLDXdb->isConnected());
        QCOMPARE(prefsFileBytes(), fileOf(values));
        // The same main window is kept; no new one is made.
        QCOMPARE(openWinMain(), w);
        QCOMPARE(w->lbDBViewer()->ListCount(), 5); // the old rows stay
        if (prefsOpen) {
            QCOMPARE(p->windowModality(), Qt::NonModal);
            // The call still shows the value the main window started with, not W9XYZ.
            QCOMPARE(w->statTxtMyCall()->text(), QStringLiteral("K1ABC")); // not refreshed
            QVERIFY(w->rbTnx()->isChecked());
        } else {
            // When the window closes, the main window shows the new call, Please is selected and
            // the text is cleared, even though its old rows stay.
            QCOMPARE(w->statTxtMyCall()->text(), QStringLiteral("W9XYZ"));
            QVERIFY(w->rbPlease()->isChecked());
            QCOMPARE(w->textAreaVisible()->toPlainText(), QString());
        }
    }

    // The start failed to connect, so the main window closed and the
    // preferences window stayed open. Save opens a new main window, whose
    // start runs, and refreshes it.
    void saveAfterAFailedStart()
    {
        // The preferences point to a missing log, so the main window's start fails.
        testsupport::writePrefsFile(testsupport::stationFor(m_dir.filePath(QStringLiteral("not here.sql"))));
        // A QPointer turns null if the first window is deleted, so the comparison with the new
        // window still works in that case.
        QPointer<ui::winMain> first = winMain();
        QVERIFY(first->isClosed());
        ui::winPreferences* p = testsupport::openPrefsWindow();
        QVERIFY(p && !p->isClosed());
        // The start gave one beep and the missing-file message.
        QCOMPARE(scripted().log(), (QStringList{"beep", kMissing}));
        // Checks that the failed start and the Save that follows do not make the application quit
        // by itself.
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);

        const QString log = newPath(QStringLiteral("rsd"));
        QVERIFY(testsupport::writeDemoLog(log, 8));
        // Filled directly, since the window is already open after the failed start.
        testsupport::fillPrefsWindow(p, testsupport::stationFor(log));
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);

        QVERIFY(scripted().log().isEmpty());
        QVERIFY(p->isClosed());
        ui::winMain* w = openWinMain();
        QVERIFY(w);
        // A distinct window, not the closed first one.
        QVERIFY(w != first.data());
        QCOMPARE(windowsOfMain(), 1);
        QVERIFY(w->isVisible());
        // The version text shows that the new window's start ran.
        QCOMPARE(w->statTextVersion()->text(), QStringLiteral("V. 4.0 Universal"));
        QVERIFY(w->rbSingleQSO()->isChecked() && w->rbPlease()->isChecked());
        QCOMPARE(w->lbDBViewer()->ListCount(), 8);
        QCOMPARE(w->statTxtSQLFile()->text(), log);
        // The call comes from the station values that were filled in.
        QCOMPARE(w->statTxtMyCall()->text(), QStringLiteral("K1ABC"));
        QVERIFY(w->textAreaVisible()->toPlainText().isEmpty());
        QCOMPARE(autoQuitting.count(), 0);
    }

    // The new main window's start fails as well: Save goes no further, no
    // other main window is made, and the preferences window stays open.
    void saveAfterAFailedStartFailingAgain_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("log");
        // The lookup fails before any main window is reached.
        QTest::newRow("MacLoggerDX") << "sql" << QStringList{"beep", kMissing, kLookupInOpen, kLookupInSave};
        // Save's own read, then the new main window's start.
        QTest::newRow("logbook") << "rsd" << QStringList{"beep", kMissing, "beep", kMissing};
    }

    void saveAfterAFailedStartFailingAgain()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, log);
        // A failed start, as in the test before.
        testsupport::writePrefsFile(testsupport::stationFor(m_dir.filePath(QStringLiteral("not here.sql"))));
        QVERIFY(winMain()->isClosed());
        ui::winPreferences* p = testsupport::openPrefsWindow();
        QVERIFY(p);
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);
        // The new path does not exist, so Save's connection fails again.
        testsupport::fillPrefsWindow(p, testsupport::stationFor(m_dir.filePath(QStringLiteral("gone.") + ending)));
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);
        QCOMPARE(scripted().log(), log);
        QVERIFY(!p->isClosed());
        // The window stays non-modal, so the operator can still work in it.
        QCOMPARE(p->windowModality(), Qt::NonModal);
        QCOMPARE(windowsOfMain(), 0);
        QCOMPARE(autoQuitting.count(), 0);
        // Deletes the windows scheduled with deleteLater, so no closed main window is still around
        // during the second Save.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The operator can choose another log and save again.
        const QString good = newPath(QStringLiteral("sql"));
        QVERIFY(testsupport::writeDemoLog(good, 4));
        // Only the log path changes; the other fields keep what was filled in.
        p->textSQLFileLocation()->setText(good);
        scripted().clear();
        QTest::mouseClick(p->butSave(), Qt::LeftButton);
        QVERIFY(scripted().log().isEmpty());
        QVERIFY(p->isClosed());
        // This time exactly one main window exists, and it shows the 4 rows of the good log.
        QCOMPARE(windowsOfMain(), 1);
        QCOMPARE(openWinMain()->lbDBViewer()->ListCount(), 4);
    }
};

BREVITO_TEST_MAIN(TestPrefsSave)
#include "test_prefssave.moc"
