// Logs with cells of megabytes, as a damaged or hostile log has them, and
// control texts and station data as long: a click on such a row returns
// within a moment with a label that takes only the start of each value, the
// list keeps the cells whole, and every label of real values stays as it was.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "LabelText.h"
#include "ListBox.h"
#include "RecordingPrintTarget.h"
#include "StyledText.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTextEdit>
#include <limits>

using namespace testsupport;

namespace {

constexpr qsizetype k = LabelText::kMaxFieldLength;
// A cell far beyond anything a real log holds.
constexpr qsizetype kEnormous = 4 * 1024 * 1024;
// Every value of a label cut to k (an upper-cased QSL-via text may be three
// times as long), and the fixed text: far below the megabytes of its cells.
constexpr qsizetype kLabelBound = 25 * k;

// An SQL expression for a text of `length` characters made of `unit`.
QString repeatedSql(const QString& unit, qsizetype length)
{
    return QStringLiteral("substr(replace(hex(zeroblob(%1)), '00', '%2'), 1, %3)")
        .arg(length / unit.size() + 1)
        .arg(unit)
        .arg(length);
}

// The label of a real QSO of the default station, in Single QSO.
const QString kRealLabel = QStringLiteral(
    "Q1ABC Confirms 2 Way QSO With K1ZZ\n"
    " \n"
    "Date          UTC        Freq       RST    Mode\n"
    "%1   14.074     599    CW\n"
    " \n"
    "PSE QSL!    Middlesex County, Grid Square: FN42\n"
    "\n"
    "Sam Sample\n"
    "12 Elm Street\n"
    "Anytown, MA\n"
    "USA\n"
    "\n");

struct Cells {
    QString call, date, time, frequency, mode, rst; // SQL expressions
};

// The rows that hold a cell longer than a label takes.
QList<int> enormousRows()
{
    QList<int> rows;
    for (int r = 0; r < list()->ListCount(); ++r)
        for (int c = 0; c < 5; ++c)
            if (list()->CellView(r, c).size() > k) {
                rows << r;
                break;
            }
    return rows;
}

int realRow()
{
    for (int r = 0; r < list()->ListCount(); ++r)
        if (list()->Cell(r, 0) == QLatin1String("K1ZZ"))
            return r;
    return -1;
}

void checkBothCopies()
{
    const QString& t = modGlobals::strLabelText;
    QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), t);
    QCOMPARE(winMain()->textAreaVisible()->toPlainText(), t);
    QCOMPARE(StyledText::length(winHidden()->textAreaLabel()->document()), int(t.size()));
}

} // namespace

class TestHostileCells : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_logs = 0;

    // A log of one real QSO (K1ZZ) and `enormous` QSOs of one station whose
    // cells are the SQL expressions given; MacLoggerDX or logbook.
    QString log(bool mldx, const Cells& cells, int enormous)
    {
        const QString path = m_dir.filePath(QStringLiteral("log%1.%2").arg(++m_logs).arg(mldx ? "sql" : "rsd"));
        QStringList sql;
        if (mldx) {
            sql << QStringLiteral("CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, "
                                  "rx_frequency REAL, mode TEXT, rst_sent TEXT)")
                << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                                  "VALUES ('K1ZZ', 1600000000, 14.074, 'CW', '599')");
            for (int i = 0; i < enormous; ++i)
                sql << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                                      "VALUES (%1, %2, %3, %4, %5)")
                           .arg(cells.call, cells.date.isEmpty() ? QString::number(1600003600 + i) : cells.date,
                                cells.frequency, cells.mode, cells.rst);
        } else {
            sql << QStringLiteral("CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, "
                                  "time TEXT, qrg REAL, mode TEXT, rsttx TEXT)")
                << QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) "
                                  "VALUES ('K1ZZ', '2020-09-13', '1226', 14074, 'CW', '599')");
            for (int i = 0; i < enormous; ++i)
                sql << QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) "
                                      "VALUES (%1, %2, %3, %4, %5, %6)")
                           .arg(cells.call, cells.date, cells.time, cells.frequency, cells.mode, cells.rst);
        }
        return execSql(path, sql) ? path : QString();
    }

private slots:
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    // One QSO with an enormous cell, or all its cells enormous, clicked in
    // Single QSO; then the real QSO of the same log.
    void clickOnAnEnormousCell_data()
    {
        QTest::addColumn<bool>("mldx");
        QTest::addColumn<int>("column"); // the enormous cell; -1: every cell
        // What the label's QSO line holds of the enormous QSO.
        QTest::addColumn<QString>("qsoLineStart");

        // The largest double, as the list shows a number too large for one.
        const QString largest = QString::number(std::numeric_limits<double>::max(), 'f', 3);
        const QString mldxDate = QStringLiteral("2020-09-13    13:26:40   ");
        const QString lastDate = QStringLiteral("9999-12-31    23:59:59   ");
        const QString logbookDate = QStringLiteral("2021-03-14    18:05      ");
        QTest::newRow("MacLoggerDX call") << true << 0 << mldxDate + QStringLiteral("7.074");
        // A number far too large for a date is the last date there is.
        QTest::newRow("MacLoggerDX date") << true << 1 << lastDate + QStringLiteral("7.074");
        QTest::newRow("MacLoggerDX frequency") << true << 2 << mldxDate + largest;
        QTest::newRow("MacLoggerDX mode") << true << 3 << mldxDate + QStringLiteral("7.074");
        QTest::newRow("MacLoggerDX RST") << true << 4 << mldxDate + QStringLiteral("7.074");
        QTest::newRow("MacLoggerDX every cell") << true << -1 << lastDate + largest;
        QTest::newRow("logbook call") << false << 0 << logbookDate + QStringLiteral("7.074");
        // The date at the cell's start and the time at its end stay as they are.
        QTest::newRow("logbook date") << false << 1 << logbookDate + QStringLiteral("7.074");
        QTest::newRow("logbook frequency") << false << 2 << logbookDate + largest;
        QTest::newRow("logbook RST") << false << 4 << logbookDate + QStringLiteral("7.074");
        QTest::newRow("logbook every cell") << false << -1 << logbookDate + largest;
    }

    void clickOnAnEnormousCell()
    {
        QFETCH(bool, mldx);
        QFETCH(int, column);
        QFETCH(QString, qsoLineStart);
        const auto enormousIn = [column](int c) { return column < 0 || column == c; };
        const QString digits = QStringLiteral("(%1 || 'x')").arg(repeatedSql(QStringLiteral("9"), kEnormous));
        Cells cells;
        cells.call = enormousIn(0) ? repeatedSql(QStringLiteral("K1AB"), kEnormous) : QStringLiteral("'Q4XYZ'");
        if (mldx) {
            cells.date = enormousIn(1) ? digits : QString();
            cells.frequency = enormousIn(2) ? digits : QStringLiteral("7.074");
        } else {
            cells.date = enormousIn(1)
                ? QStringLiteral("('2021-03-14' || %1)").arg(repeatedSql(QStringLiteral("-"), kEnormous))
                : QStringLiteral("'2021-03-14'");
            cells.time = QStringLiteral("'1805'");
            cells.frequency = enormousIn(2) ? digits : QStringLiteral("7074");
        }
        cells.mode = enormousIn(3) ? repeatedSql(QStringLiteral("SSB "), kEnormous) : QStringLiteral("'SSB'");
        cells.rst = enormousIn(4) ? repeatedSql(QStringLiteral("59"), kEnormous) : QStringLiteral("'59'");
        const QString path = log(mldx, cells, 1);
        QVERIFY(!path.isEmpty());
        QVERIFY(openMainWindow(path));
        QCOMPARE(list()->ListCount(), 2);
        QVERIFY(realRow() >= 0);
        const int row = 1 - realRow();
        // The list keeps the texts whole; numbers are shown as numbers.
        for (int c : {0, 3, 4})
            QCOMPARE(list()->CellView(row, c).size() >= kEnormous, enormousIn(c));
        if (!mldx)
            QCOMPARE(list()->CellView(row, 1).size() >= kEnormous, enormousIn(1));
        scripted().clear();
        {
            Watchdog dog("a click on a row of enormous cells");
            clickRow(list(), row);
            QCoreApplication::processEvents();
        }
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(modGlobals::intRow, row);
        const QString& t = modGlobals::strLabelText;
        QVERIFY2(t.size() <= kLabelBound, qPrintable(QString::number(t.size())));
        QVERIFY(t.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With ") + list()->Cell(row, 0).left(k) + u'\n'));
        const QStringList lines = t.split(u'\n');
        QCOMPARE(lines.size(), 13);
        QVERIFY2(lines[3].startsWith(qsoLineStart), qPrintable(lines[3].left(80)));
        QVERIFY(lines[3].endsWith(list()->Cell(row, 3).left(k)));
        QCOMPARE(lines.mid(4), kRealLabel.split(u'\n').mid(4));
        checkBothCopies();

        // The real QSO of the log: its label is what it always was.
        {
            Watchdog dog("a click on a real row");
            clickRow(list(), realRow());
            QCoreApplication::processEvents();
        }
        QCOMPARE(t, kRealLabel.arg(mldx ? QStringLiteral("2020-09-13    12:26:40")
                                        : QStringLiteral("2020-09-13    12:26   ")));
        checkBothCopies();
    }

    // Eight QSOs of one station with enormous cells, Ctrl-clicked one after
    // the other in Multi QSO.
    void multiQsoOfEnormousCells_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rst");
        const QString enormousCall = repeatedSql(QStringLiteral("K1AB"), kEnormous / 4);
        QTest::newRow("calls") << enormousCall << QStringLiteral("'SSB'") << QStringLiteral("'59'");
        QTest::newRow("modes and RSTs") << QStringLiteral("'Q4XYZ'")
                                        << repeatedSql(QStringLiteral("SSB "), kEnormous / 4)
                                        << repeatedSql(QStringLiteral("59"), kEnormous / 4);
    }

    void multiQsoOfEnormousCells()
    {
        QFETCH(QString, call);
        QFETCH(QString, mode);
        QFETCH(QString, rst);
        const QString path = log(true, Cells{call, QString(), QString(), QStringLiteral("14.074"), mode, rst}, 8);
        QVERIFY(!path.isEmpty());
        QVERIFY(openMainWindow(path));
        winMain()->rbMultiQSO()->setChecked(true);
        QCoreApplication::processEvents();
        const QList<int> rows = enormousRows();
        QCOMPARE(rows.size(), 8);
        scripted().clear();
        {
            Watchdog dog("Ctrl-clicks on eight rows of enormous cells");
            for (const int r : rows)
                clickRow(list(), r, Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(list()->SelCount(), 8);
        const QString& t = modGlobals::strLabelText;
        QVERIFY2(t.size() <= kLabelBound, qPrintable(QString::number(t.size())));
        QVERIFY(t.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With ") + list()->Cell(rows[0], 0).left(k) +
                             u'\n'));
        QCOMPARE(t.count(u'\n'), 4 + 8);
        checkBothCopies();
    }

    // Two enormous calls that differ only far beyond what a label takes are
    // two stations: the calls are compared whole.
    void enormousCallsThatDifferFarOn()
    {
        const QString same = repeatedSql(QStringLiteral("K1AB"), kEnormous);
        const QString path = log(true, Cells{same + QStringLiteral(" || 'A'"), QString(), QString(),
                                             QStringLiteral("14.074"), QStringLiteral("'SSB'"), QStringLiteral("'59'")},
                                 1);
        QVERIFY(!path.isEmpty());
        QVERIFY(execSql(path, {QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                                              "VALUES (%1 || 'B', 1500000000, 7.0745, 'CW', '599')")
                                   .arg(same)}));
        QVERIFY(openMainWindow(path));
        winMain()->rbMultiQSO()->setChecked(true);
        const QList<int> rows = enormousRows();
        QCOMPARE(rows.size(), 2);
        scripted().clear();
        {
            Watchdog dog("Ctrl-clicks on two rows of enormous calls");
            clickRow(list(), rows[0], Qt::ControlModifier);
            clickRow(list(), rows[1], Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
        QCOMPARE(scripted().messages(), QStringList{QStringLiteral("All Entries Must Be for the Same Call!")});
        QCOMPARE(list()->SelCount(), 0);
        QCOMPARE(modGlobals::strLabelText, QString());
    }

    // Multi-Label printing of three QSOs with enormous cells: every label
    // drawn is bounded.
    void multiLabelOfEnormousCells()
    {
        const QString path = log(true, Cells{repeatedSql(QStringLiteral("K1AB"), kEnormous), QString(), QString(),
                                             QStringLiteral("14.074"), repeatedSql(QStringLiteral("SSB "), kEnormous),
                                             QStringLiteral("'59'")},
                                 3);
        QVERIFY(!path.isEmpty());
        QVERIFY(openMainWindow(path));
        winMain()->ckBoxMultiLabel()->setChecked(true);
        const QList<int> rows = enormousRows();
        QCOMPARE(rows.size(), 3);
        for (const int r : rows)
            list()->SetSelected(r, true);
        scripted().clear();
        PrintRecorder recorder;
        {
            Watchdog dog("Multi-Label printing of three rows of enormous cells");
            scripted().printAnswers.push_back([](QPrinter&) { return true; });
            modGlobals::PrintInfo();
        }
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        QCOMPARE(recorder.jobs.size(), 1);
        QCOMPARE(recorder.jobs[0].blocks.size(), 3);
        for (const RecordedBlock& b : recorder.jobs[0].blocks) {
            QVERIFY2(b.text.size() <= kLabelBound, qPrintable(QString::number(b.text.size())));
            QVERIFY(b.text.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With ") +
                                      list()->Cell(rows[0], 0).left(k) + u'\n'));
        }
    }

    // The QSL-via text, the own call and the station data far longer than
    // any real one, as a Save that was refused for its length leaves them.
    void enormousQslViaAndStation()
    {
        const QString path = log(true, Cells{QStringLiteral("'Q4XYZ'"), QString(), QString(), QStringLiteral("14.074"),
                                             QStringLiteral("'SSB'"), QStringLiteral("'59'")},
                                 1);
        QVERIFY(openMainWindow(path));
        using namespace modGlobals;
        const QList<std::pair<QString*, QChar>> station = {{&strName, u'n'},    {&strAddr1, u'a'},   {&strAddr2, u'b'},
                                                           {&strCityEtc, u'c'}, {&strCountry, u'o'}, {&strCounty, u'y'},
                                                           {&strGridSquare, u'g'}};
        for (const auto& [value, letter] : station)
            *value = QString(kEnormous, letter);
        // The controls show their texts themselves: longer than a label
        // takes is enough for these.
        winMain()->statTxtMyCall()->setText(QString(4 * k, u'M'));
        winMain()->textQSLVia()->setText(QString(4 * k, u'v'));
        scripted().clear();
        {
            Watchdog dog("a click with an enormous QSL-via text and station data");
            clickRow(list(), 1 - realRow());
            QCoreApplication::processEvents();
        }
        QCOMPARE(scripted().log(), QStringList());
        const QString& t = strLabelText;
        QVERIFY2(t.size() <= kLabelBound, qPrintable(QString::number(t.size())));
        const QStringList lines = t.split(u'\n');
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines[0], QString(k, u'M') + QStringLiteral(" Confirms 2 Way QSO With Q4XYZ Via ") + QString(k, u'V'));
        QCOMPARE(lines[5], QStringLiteral("PSE QSL!    ") + QString(k, u'y') + QStringLiteral(" County, Grid Square: ") +
                               QString(k, u'g'));
        QCOMPARE(lines.mid(7), (QStringList{QString(k, u'n'), QString(k, u'a'), QString(k, u'b'), QString(k, u'c'),
                                            QString(k, u'o'), QString(), QString()}));
        checkBothCopies();
    }
};

BREVITO_TEST_MAIN(TestHostileCells)
#include "test_hostilecells.moc"
