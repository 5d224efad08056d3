// Opening a log of either layout, the list and search statements, and filling
// the QSO list: cell texts, the set-up, failures, and the search as typed.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "ListBox.h"
#include "QsoCells.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <sqlite3.h>
#include <ctime>

using testsupport::list;
using testsupport::scripted;

namespace {


// The %1 placeholder takes the table name already wrapped in double quotes by mldxLog, so every
// fixture name, odd ones included, reaches SQLite exactly as given. qso_start and rx_frequency are
// REAL, yet text such as 'text', '' or 'x7' that cannot be read as a number is stored as text.
const QString kMldxTable = QStringLiteral(
    "CREATE TABLE %1 (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, rx_frequency REAL, mode TEXT, rst_sent TEXT)");

// The QSOs of the MacLoggerDX fixture, in the order they are stored.
const QStringList kMldxRows = {
    QStringLiteral("('DL4GHI', 'text', 7.0745, 'RTTY', '579')"),
    QStringLiteral("('k2xyz', 0, 0.1357, 'CW', '599')"),
    QStringLiteral("('G7EMP', '', 3.5, 'CW', '599')"),
    QStringLiteral("('K1ABC', 61, 14.074, 'FT8', '-10')"),
    QStringLiteral("(NULL, 100, NULL, NULL, NULL)"),
    QStringLiteral("('N5J_K', 1609459200.9, 14, 'SSB', '59')"),
    QStringLiteral("('W3DEF', NULL, 1296.2, 'SSB', '59')"),
    QStringLiteral("('AB\"C;D''E', 50, 'x7', 'AM', '')"),
};

// The qrg column appears in the list divided by 1000, so 7074.5 becomes 7.07450 and 1296200
// becomes 1296.20000. Date and time are separate text columns that the cell joins.
const QString kLogbookTable = QStringLiteral(
    "CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, time TEXT, qrg REAL, mode TEXT, rsttx TEXT)");

// The rows are stored out of date order, so the expected order in the list comes from the
// statement's order by. Empty and one-character times, a NULL qrg and a lower-case call give the
// edge cases.
const QStringList kLogbookRows = {
    QStringLiteral("('DL3CC', '2021-03-13', '', '', 'SSB', '59')"),
    QStringLiteral("('DL1AA', '2021-03-15', '0930', 7074.5, 'FT8', '-05')"),
    QStringLiteral("(NULL, '2021-03-11', '1200', 1296200, 'CW', '579')"),
    QStringLiteral("('DL2BB', '2021-03-14', '09:30', 14074, 'CW', '599')"),
    QStringLiteral("('dl5ee', '2021-03-10', '2359', 0.1357, 'AM', '59')"),
    QStringLiteral("('DL4DD', '2021-03-12', '7', NULL, NULL, NULL)"),
};

// The list statements are compared character for character with what the program builds, so the
// two spaces after "call," must stay.
const QString kMldxList =
    QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table order by qso_start desc");
const QString kLogbookList =
    QStringLiteral("Select callsign, date, time, qrg, mode, rsttx from logbook order by date desc");

// The main window as its layout leaves it: its own start does not run, so the
// tests set up the program-wide state themselves. The accessor finds it while it is open.
class DesignMain : public ui::winMain {
protected:
    // Left empty so that runOpen in init shows the window without its own start. connect and
    // OpenDatabase then set the program-wide state in the order each test needs.
    void Event_Open() override {}
};

// Reads column c of every list row, top to bottom, so a test can compare whole columns with the
// expected order.
QStringList column(int c)
{
    QStringList out;
    for (int r = 0; r < list()->ListCount(); ++r)
        out << list()->Cell(r, c);
    return out;
}

} // namespace

class TestListFill : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the files made so far. Each fixture therefore gets a new file name in the temporary
    // directory and never reopens an earlier test's log.
    int m_files = 0;

    QString newPath(const QString& ending)
    {
        // For example, the third call with "sql" gives log3.sql. The ending is kept because one
        // test checks that the shown path ends in ".sql".
        return m_dir.filePath(QStringLiteral("log%1.%2").arg(++m_files).arg(ending));
    }

    // The statements in before run ahead of the QSO table's creation, so their tables come first
    // in sqlite_master. An empty return means the fixture could not be written, and openAndFill's
    // first check fails on it.
    QString mldxLog(const QString& table = QStringLiteral("qso_table"), const QStringList& before = {})
    {
        const QString path = newPath(QStringLiteral("sql"));
        QString quoted = table;
        // Doubling each inner quote and wrapping the name in quotes makes a name such as we"ird
        // create a table whose name is exactly we"ird.
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
        QStringList sql = before;
        sql << kMldxTable.arg(quoted);
        for (const QString& row : kMldxRows)
            sql << QStringLiteral("INSERT INTO %1 (call, qso_start, rx_frequency, mode, rst_sent) VALUES %2")
                       .arg(quoted, row);
        if (!testsupport::execSql(path, sql))
            return QString();
        return path;
    }

    QString logbookLog()
    {
        const QString path = newPath(QStringLiteral("rsd"));
        QStringList sql{kLogbookTable};
        for (const QString& row : kLogbookRows)
            sql << QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) VALUES %1").arg(row);
        if (!testsupport::execSql(path, sql))
            return QString();
        return path;
    }

    // The program-wide state as reading the preferences leaves it.
    static bool connect(const QString& path, const QString& layoutFlag)
    {
        modGlobals::recSetMLDXDB.reset();
        modGlobals::MLDXdb = std::make_unique<SQLiteDatabase>();
        modGlobals::MLDXdb->setDatabaseFile(path);
        modGlobals::strSQLRSD = layoutFlag;
        modGlobals::strCall = QStringLiteral("W1AW");
        modGlobals::strSQLFileLocation = path;
        return modGlobals::MLDXdb->Connect();
    }

    static void openAndFill(const QString& path, const QString& layoutFlag)
    {
        QVERIFY(!path.isEmpty());
        QVERIFY(connect(path, layoutFlag));
        // OpenDatabase must run before the refill: it finds the table name and builds strSQL,
        // which UpdateListBox then runs.
        modGlobals::OpenDatabase();
        modGlobals::UpdateListBox(modGlobals::strSQL);
        // Work posted to the event loop during the fill runs here, before the test reads the list.
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
        (new DesignMain)->runOpen();
    }
    void cleanup()
    {
        testsupport::closeAllWindows();
        testsupport::resetGlobals();
    }

    void cellsOfBothLayouts_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        // MacLoggerDX: newest qso_start first; texts sort above numbers, NULL comes last.
        QTest::newRow("qso_start text") << "SQL" << 0 << QStringList{"DL4GHI", "1970-01-01 00:00:00", "7.07450", "RTTY", "579"};
        // The empty qso_start has no leading number and counts as 0, so it shows the epoch, just
        // like 'text' in the row above.
        QTest::newRow("qso_start empty") << "SQL" << 1 << QStringList{"G7EMP", "1970-01-01 00:00:00", "3.50000", "CW", "599"};
        // Stored as 1609459200.9, shown as 2021-01-01 00:00:00: the fraction of a second is
        // dropped, not rounded up.
        QTest::newRow("fraction cut") << "SQL" << 2 << QStringList{"N5J_K", "2021-01-01 00:00:00", "14.00000", "SSB", "59"};
        // A NULL call, frequency, mode and RST become empty texts, or .00000 for the frequency.
        // qso_start 100 shows as 00:01:40.
        QTest::newRow("NULL call") << "SQL" << 3 << QStringList{"", "1970-01-01 00:01:40", ".00000", "", ""};
        QTest::newRow("qso_start 61") << "SQL" << 4 << QStringList{"K1ABC", "1970-01-01 00:01:01", "14.07400", "FT8", "-10"};
        // The frequency 'x7' has no leading number, so it reads as 0. Frequencies below 1 are
        // written without a leading zero.
        QTest::newRow("frequency text") << "SQL" << 5 << QStringList{"AB\"C;D'E", "1970-01-01 00:00:50", ".00000", "AM", ""};
        QTest::newRow("qso_start 0") << "SQL" << 6 << QStringList{"k2xyz", "1970-01-01 00:00:00", ".13570", "CW", "599"};
        QTest::newRow("qso_start NULL") << "SQL" << 7 << QStringList{"W3DEF", "1970-01-01 00:00:00", "1296.20000", "SSB", "59"};
        // logbook: newest date first.
        QTest::newRow("time 0930") << "RSD" << 0 << QStringList{"DL1AA", "2021-03-15  09:30", "7.07450", "FT8", "-05"};
        QTest::newRow("time 09:30") << "RSD" << 1 << QStringList{"DL2BB", "2021-03-14  09:30", "14.07400", "CW", "599"};
        // An empty time leaves only the colon. "7" gives "7:7", because its first two and last two
        // characters are the same single character.
        QTest::newRow("time and qrg empty") << "RSD" << 2 << QStringList{"DL3CC", "2021-03-13  :", ".00000", "SSB", "59"};
        QTest::newRow("time 7") << "RSD" << 3 << QStringList{"DL4DD", "2021-03-12  7:7", ".00000", "", ""};
        QTest::newRow("NULL callsign") << "RSD" << 4 << QStringList{"", "2021-03-11  12:00", "1296.20000", "CW", "579"};
        // 0.1357 divided by 1000 is 0.0001357, which rounds at the fifth decimal to .00014.
        QTest::newRow("small qrg") << "RSD" << 5 << QStringList{"dl5ee", "2021-03-10  23:59", ".00014", "AM", "59"};
    }

    void cellsOfBothLayouts()
    {
        QFETCH(QString, flag);
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        // The local time zone plays no part.
        const QByteArray oldTz = qgetenv("TZ");
        // The zone is set to one whose offset is not a whole hour, and tzset makes the C library
        // read TZ again. Any use of local time in the fill would then shift the expected UTC
        // texts. The old value is restored only after the fill.
        qputenv("TZ", "Asia/Kathmandu");
        tzset();
        openAndFill(flag == QLatin1String("SQL") ? mldxLog() : logbookLog(), flag);
        qputenv("TZ", oldTz);
        tzset();
        // The list statement has no where clause, so the row with a NULL call is counted too.
        QCOMPARE(list()->ListCount(), flag == QLatin1String("SQL") ? kMldxRows.size() : kLogbookRows.size());
        QStringList actual;
        for (int c = 0; c < 5; ++c)
            actual << list()->Cell(row, c);
        QCOMPARE(actual, cells);
        // An empty scripted log means the fill raised no message box and no beep.
        QVERIFY(scripted().log().isEmpty());
    }

    void cellFormats_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Negative seconds count back from the epoch: -1 is the last second of 1969.
        QTest::newRow("before 1970") << "utc" << "-1" << "1969-12-31 23:59:59";
        QTest::newRow("leap day") << "utc" << "951782400" << "2000-02-29 00:00:00";
        QTest::newRow("exponent") << "utc" << "1.6e9" << "2020-09-13 12:26:40";
        // Values past the end of year 9999 are clamped to its last second. This holds for 1e300
        // and for 1e999, which overflows a double.
        QTest::newRow("after 9999") << "utc" << "1e300" << "9999-12-31 23:59:59";
        QTest::newRow("too large") << "utc" << "1e999" << "9999-12-31 23:59:59";
        QTest::newRow("before year 1") << "utc" << "-1e15" << "0001-01-01 00:00:00";
        // Leading blanks are skipped and the text after the number is ignored, so 86400 seconds
        // gives one day past the epoch.
        QTest::newRow("number then text") << "utc" << "  86400abc" << "1970-01-02 00:00:00";
        QTest::newRow("plus sign") << "freq" << "+3" << "3.00000";
        QTest::newRow("point first") << "freq" << ".5" << ".50000";
        QTest::newRow("lone point") << "freq" << "." << ".00000";
        QTest::newRow("letters") << "freq" << "abc" << ".00000";
        QTest::newRow("negative") << "freq" << "-14.074" << "-14.07400";
        // A negative value that rounds to zero shows as .00000, with no minus sign.
        QTest::newRow("negative rounds to 0") << "freq" << "-0.000001" << ".00000";
        QTest::newRow("carry") << "freq" << "0.999999" << "1.00000";
        // 0.015625 is exactly representable, so it is a true half at the fifth decimal and rounds
        // to the even digit 2. The next row, just above the half, rounds up to 3.
        QTest::newRow("exact half goes to even") << "freq" << "0.015625" << ".01562";
        QTest::newRow("just above a half") << "freq" << "0.0156250000001" << ".01563";
        QTest::newRow("many digits") << "freq" << "14.07400499999999999999999" << "14.07400";
        QTest::newRow("large") << "freq" << "123456789012.345678" << "123456789012.34567";
        QTest::newRow("tiny") << "freq" << "1e-400" << ".00000";
        QTest::newRow("long date") << "logbook" << "20210315|0930" << "20210315  09:30";
        // The time is split by whole characters, not UTF-16 units, so "1😀2" gives "1😀" and "😀2"
        // around the colon. A long date is passed through unchanged.
        QTest::newRow("wide characters") << "logbook" << "2021-03-15|1😀2" << "2021-03-15  1😀:😀2";
    }

    void cellFormats()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The kind column selects the helper. Logbook inputs carry the date and the time separated
        // by '|', which are split here into the two arguments.
        if (kind == QLatin1String("utc"))
            QCOMPARE(QsoCells::utcDateTime(QsoCells::leadingNumber(input)), expected);
        else if (kind == QLatin1String("freq"))
            QCOMPARE(QsoCells::frequencyText(QsoCells::leadingNumber(input)), expected);
        else
            QCOMPARE(QsoCells::logbookDateTime(input.section(QLatin1Char('|'), 0, 0), input.section(QLatin1Char('|'), 1)),
                     expected);
    }

    void statements_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("listQuery");
        QTest::addColumn<QString>("searchQuery");
        QTest::newRow("MacLoggerDX") << "SQL" << kMldxList
                                     << "Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table where "
                                        "upper(call) like ? order by qso_start desc";
        QTest::newRow("logbook") << "RSD" << kLogbookList
                                 << "Select callsign,  date, time, qrg, mode, rsttx from logbook where upper(callsign) "
                                    "like ? order by date desc";
    }

    void statements()
    {
        QFETCH(QString, flag);
        QFETCH(QString, listQuery);
        QFETCH(QString, searchQuery);
        openAndFill(flag == QLatin1String("SQL") ? mldxLog() : logbookLog(), flag);
        QCOMPARE(modGlobals::strSQL, listQuery);
        // A null pattern means no search has been typed since the log was opened.
        QVERIFY(modGlobals::strSQLPattern.isNull());
        QCOMPARE(winMain()->statTxtMyCall()->text(), QStringLiteral("W1AW"));
        QCOMPARE(winMain()->statTxtSQLFile()->text(), modGlobals::strSQLFileLocation);
        if (flag == QLatin1String("SQL"))
            QCOMPARE(modGlobals::strSQLTableName, QStringLiteral("qso_table"));
        else
            QVERIFY(!modGlobals::recSetMLDXDB); // no lookup for a logbook log

        // Each keystroke refills. After "d" and then "l" the typed text is upper-cased and wrapped
        // in % signs, giving the pattern %DL%, which is bound to the ? in the search statement.
        QTest::keyClicks(winMain()->txtCall(), QStringLiteral("d"));
        QTest::keyClicks(winMain()->txtCall(), QStringLiteral("l"));
        QCOMPARE(modGlobals::strSQL, searchQuery);
        QCOMPARE(modGlobals::strSQLPattern, QStringLiteral("%DL%"));
        QVERIFY(list()->ListCount() > 0);
        for (const QString& call : column(0))
            QVERIFY2(call.contains(QLatin1String("dl"), Qt::CaseInsensitive), qPrintable(call));
        // A list statement put in place while the search pattern is still set.
        modGlobals::strSQL = listQuery;
        // Although strSQLPattern still holds %DL%, the list statement has no ?, so every row is
        // listed again.
        modGlobals::UpdateListBox(modGlobals::strSQL);
        QCOMPARE(list()->ListCount(), flag == QLatin1String("SQL") ? kMldxRows.size() : kLogbookRows.size());
        QVERIFY(scripted().log().isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        // The statement compares upper(call) with the upper-cased pattern, so "1ab" finds K1ABC
        // and "2X" finds the lower-case k2xyz.
        QTest::newRow("lower-case fragment") << "SQL" << "1ab" << QStringList{"K1ABC"};
        QTest::newRow("stored in lower case") << "SQL" << "2X" << QStringList{"k2xyz"};
        // A lone % matches every call except the NULL one, in qso_start order, because LIKE on
        // NULL is never true.
        QTest::newRow("percent") << "SQL" << "%"
                                 << QStringList{"DL4GHI", "G7EMP", "N5J_K", "K1ABC", "AB\"C;D'E", "k2xyz", "W3DEF"};
        // The typed _ and % keep their LIKE meaning: _ stands for any one character, % for any run
        // of characters.
        QTest::newRow("underscore any one") << "SQL" << "n_j" << QStringList{"N5J_K"};
        QTest::newRow("percent inside") << "SQL" << "d%e" << QStringList{"AB\"C;D'E", "W3DEF"};
        QTest::newRow("quote") << "SQL" << "\"" << QStringList{"AB\"C;D'E"};
        QTest::newRow("apostrophe") << "SQL" << "'" << QStringList{"AB\"C;D'E"};
        QTest::newRow("semicolon") << "SQL" << ";" << QStringList{"AB\"C;D'E"};
        // The typed text is only bound as the pattern value, so quotes, semicolons and SQL words
        // match nothing. The table is left as it was, as the refill after it shows.
        QTest::newRow("crafted") << "SQL" << "%\" or 1=1 --" << QStringList{};
        QTest::newRow("statement after") << "SQL" << "x'; drop table qso_table; --" << QStringList{};
        QTest::newRow("logbook fragment") << "RSD" << "e" << QStringList{"dl5ee"};
        QTest::newRow("logbook quote") << "RSD" << "\"" << QStringList{};
        QTest::newRow("logbook apostrophe") << "RSD" << "'" << QStringList{};
        QTest::newRow("logbook semicolon") << "RSD" << ";" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, flag);
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        openAndFill(flag == QLatin1String("SQL") ? mldxLog() : logbookLog(), flag);
        winMain()->txtCall()->setText(typed);
        QCOMPARE(column(0), calls);
        QVERIFY(scripted().log().isEmpty());
        // The log is as it was: the next refill lists everything again.
        winMain()->txtCall()->setText(QString());
        // 7 and 5 are the fixture sizes less the row with a NULL call, which an empty field's
        // pattern does not match.
        QCOMPARE(list()->ListCount(), flag == QLatin1String("SQL") ? 7 : 5);
    }

    void emptyFieldListsEveryCallNewestFirst()
    {
        openAndFill(mldxLog(), QStringLiteral("SQL"));
        QTest::keyClicks(winMain()->txtCall(), QStringLiteral("k1"));
        QCOMPARE(column(0), QStringList{"K1ABC"});
        list()->SetSelected(0, true);
        QTest::keyClick(winMain()->txtCall(), Qt::Key_Backspace);
        QTest::keyClick(winMain()->txtCall(), Qt::Key_Backspace);
        // An emptied field still searches, with the pattern %%. For that reason the NULL-call row
        // stays out, and the refill clears the selection made before.
        QCOMPARE(modGlobals::strSQLPattern, QStringLiteral("%%"));
        QCOMPARE(column(0), (QStringList{"DL4GHI", "G7EMP", "N5J_K", "K1ABC", "AB\"C;D'E", "k2xyz", "W3DEF"}));
        QCOMPARE(list()->SelCount(), 0);
    }

    void failedStatementChangesNothing()
    {
        openAndFill(mldxLog(), QStringLiteral("SQL"));
        ListBox* l = list();
        l->SetSelected(2, true);
        winMain()->textAreaVisible()->setPlainText(QStringLiteral("preview"));
        winHidden()->textAreaLabel()->setPlainText(QStringLiteral("print copy"));
        winMain()->statTxtSQLFile()->setText(QStringLiteral("path label"));
        const QStringList calls = column(0);
        const QString bad = QStringLiteral("Select call, qso_start from nowhere order by qso_start desc");
        // The table does not exist, so the statement fails. The test then checks that the list,
        // its selection, both text areas and the path label are all left as they were, which shows
        // the failure comes before any of them is reset.
        modGlobals::UpdateListBox(bad);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + bad});
        QCOMPARE(column(0), calls);
        QCOMPARE(l->SelCount(), 1);
        QVERIFY(l->Selected(2));
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), QStringLiteral("preview"));
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), QStringLiteral("print copy"));
        QCOMPARE(winMain()->statTxtSQLFile()->text(), QStringLiteral("path label"));
    }

    void searchBeforeAnyTableLookupFails()
    {
        QVERIFY(connect(mldxLog(), QStringLiteral("SQL")));
        // Without OpenDatabase the table name is still empty, so the search statement reads "from
        // where" and fails. The list, never filled, stays empty.
        winMain()->txtCall()->setText(QStringLiteral("k"));
        QCOMPARE(scripted().messages(),
                 QStringList{QStringLiteral("Error in SQL String in UpdateListBox: Select call,  qso_start, "
                                            "rx_frequency, mode, rst_sent from  where upper(call) like ? order by "
                                            "qso_start desc")});
        QCOMPARE(list()->ListCount(), 0);
    }

    void firstSchemaEntryIsNotTheQsoTable()
    {
        // prefs is created before qso_table, so it is the first schema entry. The lookup takes
        // that name, and the list statement then fails because prefs has none of the QSO columns.
        const QString path = mldxLog(QStringLiteral("qso_table"), {QStringLiteral("CREATE TABLE prefs (k, v)")});
        QVERIFY(connect(path, QStringLiteral("SQL")));
        modGlobals::OpenDatabase();
        QCOMPARE(modGlobals::strSQLTableName, QStringLiteral("prefs"));
        const QString sql =
            QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from prefs order by qso_start desc");
        QCOMPARE(modGlobals::strSQL, sql);
        QVERIFY(scripted().log().isEmpty());
        modGlobals::UpdateListBox(modGlobals::strSQL);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + sql});
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(list()->Heading(0), QString()); // the set-up comes only with a refill
    }

    void tableNamesThatNeedQuoting_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("inStatement");
        QTest::newRow("plain") << "qso_table" << "qso_table";
        QTest::newRow("blank") << "my qsos" << "\"my qsos\"";
        QTest::newRow("keyword") << "order" << "\"order\"";
        QTest::newRow("digit first") << "2021log" << "\"2021log\"";
        QTest::newRow("quote inside") << "we\"ird" << "\"we\"\"ird\"";
    }

    void tableNamesThatNeedQuoting()
    {
        QFETCH(QString, table);
        QFETCH(QString, inStatement);
        // The name is expected in quotes in the statement when it holds a blank or a quote, starts
        // with a digit, or is a keyword. Inner quotes are doubled, and a plain name is left bare.
        openAndFill(mldxLog(table), QStringLiteral("SQL"));
        QCOMPARE(modGlobals::strSQLTableName, table);
        QCOMPARE(modGlobals::strSQL, QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from ") +
                                         inStatement + QStringLiteral(" order by qso_start desc"));
        QCOMPARE(list()->ListCount(), kMldxRows.size());
        winMain()->txtCall()->setText(QStringLiteral("k1"));
        QCOMPARE(modGlobals::strSQL, QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from ") +
                                         inStatement +
                                         QStringLiteral(" where upper(call) like ? order by qso_start desc"));
        QCOMPARE(column(0), QStringList{"K1ABC"});
        QVERIFY(scripted().log().isEmpty());
    }

    void failedTableLookup_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("query fails") << false;
        QTest::newRow("no schema entry") << true;
    }

    void failedTableLookup()
    {
        QFETCH(bool, connected);
        const QString path = newPath(QStringLiteral("sql"));
        // Setting user_version writes a valid database file that has no tables, so in the "no
        // schema entry" case the lookup runs and returns no row.
        QVERIFY(testsupport::execSql(path, {QStringLiteral("PRAGMA user_version = 1")}));
        const bool ok = connect(path, QStringLiteral("SQL"));
        QVERIFY(ok);
        if (!connected)
            modGlobals::MLDXdb = std::make_unique<SQLiteDatabase>(); // a connection that is not open
        modGlobals::strSQLTableName = QStringLiteral("earlier");
        winMain()->statTxtMyCall()->setText(QStringLiteral("placeholder"));
        winMain()->statTxtSQLFile()->setText(QStringLiteral("SQL File"));
        modGlobals::OpenDatabase();
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Error in SQL String in winMain-Open: SELECT name FROM sqlite_master")});
        QCOMPARE(modGlobals::strSQL, QStringLiteral("SELECT name FROM sqlite_master"));
        // Both failures keep the earlier table name and the status labels. strSQL still holds the
        // lookup statement, which the message also shows.
        QCOMPARE(modGlobals::strSQLTableName, QStringLiteral("earlier"));
        QCOMPARE(bool(modGlobals::recSetMLDXDB), connected);
        QCOMPARE(winMain()->statTxtMyCall()->text(), QStringLiteral("placeholder"));
        QCOMPARE(winMain()->statTxtSQLFile()->text(), QStringLiteral("SQL File"));
    }

    void tableLookupLeavesTheLogFreeToWrite()
    {
        const QString path = mldxLog();
        QVERIFY(connect(path, QStringLiteral("SQL")));
        modGlobals::OpenDatabase();
        QVERIFY(modGlobals::recSetMLDXDB); // the lookup's result is kept
        // The logging program writes while the list is open.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // With a busy timeout of 0, any lock held by the kept lookup result would make the write
        // fail at once rather than wait. The handle is closed before rc is checked, so it is
        // closed even when the write fails.
        sqlite3_busy_timeout(db, 0);
        const int rc = sqlite3_exec(db,
                                    "BEGIN IMMEDIATE; INSERT INTO qso_table (call, qso_start) VALUES ('NEW1', 2e9);"
                                    " COMMIT;",
                                    nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
        modGlobals::UpdateListBox(modGlobals::strSQL);
        QVERIFY(column(0).contains(QStringLiteral("NEW1")));
    }

    void everyRefillSetsUpTheList()
    {
        openAndFill(mldxLog(), QStringLiteral("SQL"));
        ListBox* l = list();
        // The operator's settings made here test which of them a refill resets. Column widths,
        // headings, alignment, selection, text areas and path label are reset. Selection type,
        // sort column, sort direction, strLabelText and intRow are kept.
        l->horizontalHeader()->resizeSection(1, 300); // the operator widened a column
        l->SetSelectionType(ListBox::SelectionType::Single);
        l->SetSortedColumn(2);
        l->SetColumnSortDirection(2, ListBox::SortDescending);
        l->SetSelected(1, true);
        winMain()->textAreaVisible()->setHtml(QStringLiteral("<b>composed</b>"));
        winHidden()->textAreaLabel()->setHtml(QStringLiteral("<b>composed</b>"));
        modGlobals::strLabelText = QStringLiteral("composed");
        modGlobals::intRow = 1;
        winMain()->statTxtSQLFile()->setText(QStringLiteral("elsewhere"));

        winMain()->txtCall()->setText(QStringLiteral("k")); // a keystroke refills
        QCOMPARE(l->ColumnWidths(), QStringLiteral("100, 175, 80, 50, 50"));
        QStringList headings;
        for (int c = 0; c < 5; ++c)
            headings << l->Heading(c);
        QCOMPARE(headings, (QStringList{"Call", "Date/Time", "Frequency", "Mode", "RST"}));
        QCOMPARE(l->ColumnAlignment(0), ListBox::Alignment::Left);
        QCOMPARE(l->ColumnAlignment(1), ListBox::Alignment::Center);
        QCOMPARE(l->ColumnAlignment(2), ListBox::Alignment::Right);
        QCOMPARE(l->ColumnAlignment(3), ListBox::Alignment::Center);
        QCOMPARE(l->ColumnAlignment(4), ListBox::Alignment::Center);
        QCOMPARE(l->SelCount(), 0);
        // Only calls containing k, in either case, remain, newest qso_start first.
        QCOMPARE(column(0), (QStringList{"N5J_K", "K1ABC", "k2xyz"}));
        for (QTextEdit* area : {winMain()->textAreaVisible(), winHidden()->textAreaLabel()}) {
            QCOMPARE(area->toPlainText(), QStringLiteral(" "));
            // Both the first block and the format at the end of the text are checked, so text
            // added after the refill would not come out bold.
            QVERIFY(!area->document()->firstBlock().charFormat().font().bold());
            QTextCursor c(area->document());
            c.movePosition(QTextCursor::End);
            QVERIFY(c.charFormat().fontWeight() != QFont::Bold);
        }
        QCOMPARE(winMain()->statTxtSQLFile()->text(), modGlobals::MLDXdb->connectedFilePath());
        QVERIFY(winMain()->statTxtSQLFile()->text().endsWith(QStringLiteral(".sql")));
        QCOMPARE(modGlobals::strLabelText, QStringLiteral("composed"));
        QCOMPARE(modGlobals::intRow, 1);
        QVERIFY(modGlobals::strSQL.contains(QLatin1String("like ?")));
        QCOMPARE(l->selectionType(), ListBox::SelectionType::Single);
        QCOMPARE(l->SortedColumn(), 2);
        QCOMPARE(l->ColumnSortDirection(2), ListBox::SortDescending);
    }

    void emptyResult()
    {
        // A search that finds no rows still sets up the headings and widths, and it blanks both
        // text areas.
        openAndFill(logbookLog(), QStringLiteral("RSD"));
        winMain()->txtCall()->setText(QStringLiteral("zzz"));
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(list()->Heading(4), QStringLiteral("RST"));
        QCOMPARE(list()->ColumnWidths(), QStringLiteral("100, 175, 80, 50, 50"));
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), QStringLiteral(" "));
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), QStringLiteral(" "));
        QCOMPARE(winMain()->statTxtSQLFile()->text(), modGlobals::MLDXdb->connectedFilePath());
        QVERIFY(scripted().log().isEmpty());
    }

    void errorWhileReadingRowsKeepsTheList()
    {
        openAndFill(mldxLog(), QStringLiteral("SQL"));
        list()->SetSelected(2, true);
        winMain()->textAreaVisible()->setPlainText(QStringLiteral("preview"));
        const QStringList calls = column(0);
        // The second row fails as it is stepped to, after the first was read.
        const QString sql = QStringLiteral(
            "select x, json(case when x = 2 then 'not json' else '1' end) from "
            "(select 1 as x union all select 2 union all select 3)");
        modGlobals::UpdateListBox(sql);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:Error in SQL String in UpdateListBox: ") + sql});
        QCOMPARE(column(0), calls);
        QVERIFY(list()->Selected(2));
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), QStringLiteral("preview"));
    }

    void stripesOnEveryOtherRow()
    {
        openAndFill(mldxLog(), QStringLiteral("SQL"));
        ListBox* l = list();
        // With the grid hidden, the sampled pixel lies on the row background and not on a grid
        // line.
        l->setShowGrid(false);
        const QImage img = l->viewport()->grab().toImage();
        const QColor base = l->palette().color(QPalette::Base);
        for (int r = 0; r < 6; ++r) {
            const QRect cell = l->visualRect(l->model()->index(r, 2)); // right-aligned text: its left part is bare
            // The sample is taken 3 pixels in from the left edge of the right-aligned frequency
            // cell, where no text is drawn. Even rows carry the stripe colour, odd rows the
            // palette's base colour.
            const QColor c = img.pixelColor(cell.left() + 3, cell.center().y());
            QCOMPARE(c, r % 2 == 0 ? QColor(0xED, 0xF3, 0xFE) : base);
        }
    }
};

BREVITO_TEST_MAIN(TestListFill)
#include "test_listfill.moc"
