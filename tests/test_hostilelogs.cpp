// Logs that are not what the program expects, each made by the test: the
// program tells the operator in its own message where it has one, keeps what
// it showed, and neither crashes, hangs nor changes the log.
#include "Fixtures.h"
#include "TestMain.h"

#include "BWindow.h"
#include "DemoLog.h"
#include "LabelText.h"
#include "ListBox.h"
#include "PrefsFormat.h"
#include "RecordingPrintTarget.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTextEdit>
#include <sqlite3.h>

using namespace testsupport;

namespace {

ScriptedDialogs& scripted()
{
    return static_cast<ScriptedDialogs&>(Dialogs::get());
}

ListBox* list()
{
    return winMain()->lbDBViewer();
}

const QString kMldxTable = QStringLiteral(
    "CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, rx_frequency REAL, mode TEXT, "
    "rst_sent TEXT)");
const QString kLogbookTable = QStringLiteral(
    "CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, time TEXT, qrg REAL, mode TEXT, "
    "rsttx TEXT)");
const QString kMldxList =
    QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from qso_table order by qso_start desc");
const QString kLogbookList =
    QStringLiteral("Select callsign, date, time, qrg, mode, rsttx from logbook order by date desc");

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A preferences file naming the log, with complete station data.
void writePrefsNaming(const QString& log)
{
    PrefsFormat::Values v;
    v[PrefsFormat::index(PrefsFormat::Key::SQLFile)] = log;
    v[PrefsFormat::index(PrefsFormat::Key::Call)] = QStringLiteral("Q1ABC");
    v[PrefsFormat::index(PrefsFormat::Key::Name)] = QStringLiteral("Sam Sample");
    v[PrefsFormat::index(PrefsFormat::Key::Addr1)] = QStringLiteral("12 Elm Street");
    v[PrefsFormat::index(PrefsFormat::Key::CityEtc)] = QStringLiteral("Anytown, MA");
    v[PrefsFormat::index(PrefsFormat::Key::Country)] = QStringLiteral("USA");
    QDir().mkpath(preferencesFolder());
    writeBytes(preferencesFolder() + QStringLiteral("/com.Quenbrook.Brevito.plist"),
               PrefsFormat::formatFile(v).toUtf8());
}

// What the main window's start does with the log: read the preferences that
// name it, and when they connect it, find the table and fill the list.
bool start(const QString& log)
{
    writePrefsNaming(log);
    if (!modGlobals::ReadPrefsFile())
        return false;
    modGlobals::OpenDatabase();
    modGlobals::UpdateListBox(modGlobals::strSQL);
    QCoreApplication::processEvents();
    return true;
}

QStringList cellsOf(int row)
{
    QStringList out;
    for (int c = 0; c < 5; ++c)
        out << list()->Cell(row, c);
    return out;
}

QStringList column(int c)
{
    QStringList out;
    for (int r = 0; r < list()->ListCount(); ++r)
        out << list()->Cell(r, c);
    return out;
}

int rowOf(const QString& call)
{
    return int(column(0).indexOf(call));
}

ui::winPreferences* openPrefsWindow()
{
    for (BWindow* w : BWindow::openWindows())
        if (auto* p = qobject_cast<ui::winPreferences*>(w))
            return p;
    return nullptr;
}

// The file and every file beside it, so that a test can tell the log was not
// touched: names, sizes and a hash of the contents.
QStringList folderState(const QString& folder)
{
    QStringList out;
    QDir d(folder);
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        QString s = fi.fileName();
        if (fi.isFile())
            s += QStringLiteral(" %1 %2").arg(fi.size()).arg(QString::fromLatin1(
                     QCryptographicHash::hash(bytesOf(fi.filePath()), QCryptographicHash::Sha1).toHex()));
        out << s;
    }
    return out;
}

// Selects one row and composes its label, as a click does.
void compose(int row)
{
    for (int r = 0; r < list()->ListCount(); ++r)
        list()->SetSelected(r, r == row);
    modGlobals::FormatTextSingleQSO(row);
}

} // namespace

class TestHostileLogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // A new empty folder for one log, so that what lies beside it can be compared.
    QString newFolder()
    {
        const QString f = m_dir.filePath(QStringLiteral("case%1").arg(++m_files));
        QDir().mkpath(f);
        return f;
    }

    QString mldxLog(const QStringList& rows, const QStringList& before = {})
    {
        const QString path = newFolder() + QStringLiteral("/log.sql");
        QStringList sql = before;
        sql << kMldxTable;
        for (const QString& r : rows)
            sql << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) VALUES ") + r;
        return execSql(path, sql) ? path : QString();
    }

    QString logbookLog(const QStringList& rows)
    {
        const QString path = newFolder() + QStringLiteral("/log.rsd");
        QStringList sql{kLogbookTable};
        for (const QString& r : rows)
            sql << QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) VALUES ") + r;
        return execSql(path, sql) ? path : QString();
    }

private slots:
    void init()
    {
        resetGlobals();
        scripted().clear();
        scripted().printAnswers.clear();
    }
    void cleanup()
    {
        closeAllWindows();
        resetGlobals();
    }

    // ------------------------------------------------- the log cannot be opened

    void connectFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("message");
        QTest::newRow("random bytes") << "random" << "sql" << "Database Error: 26\n\nfile is not a database";
        QTest::newRow("random bytes, logbook") << "random" << "rsd" << "Database Error: 26\n\nfile is not a database";
        QTest::newRow("cut in half") << "half" << "sql" << "Database Error: 11\n\ndatabase disk image is malformed";
        QTest::newRow("cut in half, logbook") << "half" << "rsd"
                                              << "Database Error: 11\n\ndatabase disk image is malformed";
        QTest::newRow("directory") << "directory" << "sql" << "Database Error: 266\n\ndisk I/O error";
        QTest::newRow("no file") << "missing" << "sql" << "Database Error: 14\n\nunable to open database file";
        // Only a crafted schema puts a trigger before its table.
        QTest::newRow("trigger first") << "trigger" << "sql"
                                       << "Database Error: 11\n\nmalformed database schema (trg) - no such table: "
                                          "main.qso_table";
    }

    void connectFails()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ending);
        QFETCH(QString, message);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/log.") + ending;
        if (kind == QLatin1String("random")) {
            QRandomGenerator rng(9);
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(rng.bounded(256));
            writeBytes(log, bytes);
        } else if (kind == QLatin1String("half")) {
            DemoLog::Options o;
            o.count = 3000;
            o.layout = ending == QLatin1String("sql") ? DemoLog::Layout::MacLoggerDX : DemoLog::Layout::Logbook;
            QVERIFY(DemoLog::write(log, o));
            const QByteArray whole = bytesOf(log);
            writeBytes(log, whole.left(whole.size() / 2));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(log));
        } else if (kind == QLatin1String("trigger")) {
            QVERIFY(execSql(log, {kMldxTable, QStringLiteral("CREATE TABLE audit (x)"),
                                  QStringLiteral("CREATE TRIGGER trg AFTER INSERT ON qso_table BEGIN INSERT INTO audit "
                                                 "VALUES (new.call); END"),
                                  QStringLiteral("INSERT INTO qso_table (call, qso_start) VALUES ('K1ABC', 5)"),
                                  QStringLiteral("PRAGMA writable_schema = ON"),
                                  QStringLiteral("UPDATE sqlite_master SET rowid = 0 WHERE name = 'trg'")}));
        }
        const QStringList before = folderState(folder);

        QVERIFY(!start(log));
        QCOMPARE(scripted().log(), (QStringList{QStringLiteral("beep"), QStringLiteral("msg:") + message}));
        // The operator can choose another log.
        ui::winPreferences* prefs = openPrefsWindow();
        QVERIFY(prefs);
        QVERIFY(prefs->isVisible());
        QCOMPARE(prefs->windowModality(), Qt::NonModal);
        QVERIFY(!modGlobals::MLDXdb->isConnected());
        QCOMPARE(folderState(folder), before);
    }

    // A file of no bytes is an SQLite database without any table.
    void zeroByteFile_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("MacLoggerDX") << "sql"
                                     << QStringList{"msg:Error in SQL String in winMain-Open: SELECT name FROM "
                                                    "sqlite_master"};
        QTest::newRow("logbook") << "rsd"
                                 << QStringList{"msg:Error in SQL String in UpdateListBox: " + kLogbookList};
    }

    void zeroByteFile()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, messages);
        const QString folder = newFolder();
        const QString log = folder + QStringLiteral("/empty.") + ending;
        writeBytes(log, QByteArray());
        const QStringList before = folderState(folder);
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), messages);
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(folderState(folder), before);
    }

    // ------------------------------------------------------ cells of a megabyte

    void megabyteCells()
    {
        const qsizetype mb = 1024 * 1024;
        auto big = [mb](const QString& unit) {
            QString s;
            s.reserve(mb);
            while (s.size() < mb)
                s += unit;
            s.truncate(mb);
            return s;
        };
        // No blank in the call and the RST: words a megabyte long.
        const QString call = big(QStringLiteral("K1ABC"));
        const QString mode = big(QStringLiteral("SSB "));
        const QString rst = big(QStringLiteral("59"));
        const QString log = mldxLog({QStringLiteral("('K1ZZ', 1600000000, 14.074, 'CW', '599')"),
                                     QStringLiteral("('%1', 1600003600, 7.0745, '%2', '%3')").arg(call, mode, rst)});
        QVERIFY(!log.isEmpty());
        QVERIFY(start(log));
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->ListCount(), 2);
        QCOMPARE(cellsOf(0), (QStringList{call, "2020-09-13 13:26:40", "7.07450", mode, rst}));
        QCOMPARE(cellsOf(1), (QStringList{"K1ZZ", "2020-09-13 12:26:40", "14.07400", "CW", "599"}));
        QCOMPARE(list()->rowHeight(0), list()->rowHeight(1));
        QCOMPARE(list()->ColumnWidths(), QStringLiteral("100, 175, 80, 50, 50"));
        // The list shows the start of such a cell; measuring all of it on
        // every paint took a second.
        const QString shown = list()->model()->index(0, 0).data(Qt::DisplayRole).toString();
        QVERIFY(shown.size() < 5000);
        QVERIFY(call.startsWith(shown.chopped(1)));
        QCOMPARE(list()->model()->index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("K1ZZ"));
        const QImage shot = list()->viewport()->grab().toImage();
        QVERIFY(!shot.isNull());

        compose(0);
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With ") + call + u'\n'));
        QVERIFY(modGlobals::strLabelText.contains(u' ' + rst + QStringLiteral("    ") + mode + u'\n'));
        QCOMPARE(winMain()->textAreaVisible()->toPlainText(), modGlobals::strLabelText);
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), modGlobals::strLabelText);
        // Lines break at blanks only: breaking a megabyte word anywhere took minutes.
        QCOMPARE(winMain()->textAreaVisible()->document()->defaultTextOption().wrapMode(), QTextOption::WordWrap);
        QCOMPARE(winHidden()->textAreaLabel()->document()->defaultTextOption().wrapMode(), QTextOption::WordWrap);

        PrintRecorder recorder;
        scripted().printAnswers.push_back([](QPrinter&) { return true; });
        modGlobals::PrintInfo();
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        QCOMPARE(recorder.jobs.size(), 1);
        QCOMPARE(recorder.jobs[0].blocks.size(), 1);
        const RecordedBlock& b = recorder.jobs[0].blocks[0];
        QCOMPARE(b.text, modGlobals::strLabelText);
        QCOMPARE(QRectF(b.x, b.y, b.width, b.height), QRectF(5, 20, 540, 648));
        // The call in red, bold, at the emphasis size, all of it.
        const RecordedRun* red = b.runAt(31);
        QVERIFY(red);
        QCOMPARE(red->start, 29);
        QCOMPARE(red->length, int(call.size()) + 1);
        QVERIFY(red->bold);
        QCOMPARE(red->pointSize, 10.0);
        QCOMPARE(red->colour, QColor(255, 0, 0));
    }
};

BREVITO_TEST_MAIN(TestHostileLogs)
#include "test_hostilelogs.moc"
