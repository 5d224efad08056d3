// What the main window shows about its list agrees with the rows after every
// refill: the heading's arrow stands only on a column by which the rows
// stand sorted, and the call-search field holds the text the rows were
// searched with, also once the log has been changed in the preferences.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "Brevito.h"
#include "ListBox.h"
#include "modGlobals.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace testsupport;

namespace {

// How two cells of a column compare as the list sorts them: texts letter
// case ignored, numbers by value and before any cell that shows none.
int compareCells(int column, const QString& a, const QString& b, bool ascending)
{
    if (list()->ColumnSortKind(column) == ListBox::SortKind::Number) {
        bool aNumber = false;
        bool bNumber = false;
        const double x = QLocale::c().toDouble(a, &aNumber);
        const double y = QLocale::c().toDouble(b, &bNumber);
        if (aNumber != bNumber)
            return (aNumber ? -1 : 1) * (ascending ? 1 : -1); // numbers first either way
        if (aNumber)
            return x < y ? -1 : x > y ? 1 : 0;
    }
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Why the heading's arrow does not tell the rows' order; empty when it does
// or when no arrow is shown.
QString arrowDisagrees()
{
    const QHeaderView* h = list()->horizontalHeader();
    if (!h->isSortIndicatorShown())
        return {};
    const int column = h->sortIndicatorSection();
    const bool ascending = h->sortIndicatorOrder() == Qt::AscendingOrder;
    for (int r = 1; r < list()->ListCount(); ++r) {
        const QString above = list()->Cell(r - 1, column);
        const QString below = list()->Cell(r, column);
        const int c = compareCells(column, above, below, ascending);
        if (ascending ? c > 0 : c < 0)
            return QStringLiteral("the arrow says %1 on column %2, but row %3 holds \"%4\" and row %5 \"%6\"")
                .arg(ascending ? "ascending" : "descending")
                .arg(column)
                .arg(r - 1)
                .arg(above)
                .arg(r)
                .arg(below);
    }
    return {};
}

void clickHeading(int column)
{
    QHeaderView* h = list()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

// The calls of `all` (newest first) that contain `text`, letter case ignored.
QStringList callsWith(const QStringList& all, const QString& text)
{
    QStringList out;
    for (const QString& c : all)
        if (c.contains(text, Qt::CaseInsensitive))
            out << c;
    return out;
}

// A second log, of other stations than the known log's.
QList<QsoRow> otherLog()
{
    QList<QsoRow> rows;
    const char* const calls[] = {"G4AAA", "K1ZZZ", "VK2BB", "G3XYZ", "W1AW", "GM0ABC", "K1YY"};
    for (int i = 0; i < int(std::size(calls)); ++i)
        rows << QsoRow{QString::fromLatin1(calls[i]), 1650000000 - 3600 * i, 7.0 + i};
    return rows;
}

// The same QSOs in the logbook layout, newest first by date.
bool writeLogbookLog(const QString& path, const QList<QsoRow>& rows)
{
    QStringList sql{QStringLiteral("CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, time TEXT, "
                                   "qrg REAL, mode TEXT, rsttx TEXT)")};
    for (int i = 0; i < rows.size(); ++i)
        sql << QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) "
                              "VALUES ('%1', '2022-05-%2', '1200', %3, '%4', '%5')")
                   .arg(rows[i].call)
                   .arg(28 - i, 2, 10, QLatin1Char('0'))
                   .arg(rows[i].mhz * 1000)
                   .arg(rows[i].mode, rows[i].rst);
    return execSql(path, sql);
}

QStringList sortedCopy(QStringList l)
{
    l.sort();
    return l;
}

QStringList callsOf(const QList<QsoRow>& rows)
{
    QStringList out;
    for (const QsoRow& r : rows)
        out << r.call;
    return out;
}

// The operator changes the log in the preferences: Edit > Preferences,
// "Change SQL File Location", the file chosen, Save.
ui::winPreferences* saveWithLog(const QString& path)
{
    App()->_EditPreferences_Action();
    ui::winPreferences* p = openPrefsWindow();
    if (!p)
        return nullptr;
    scripted().fileAnswers.push_back(path);
    QTest::mouseClick(p->butChange(), Qt::LeftButton);
    QTest::mouseClick(p->butSave(), Qt::LeftButton);
    return p;
}

} // namespace

class TestListAgrees : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_logs = 0;

    QString newPath(const char* ending)
    {
        return m_dir.filePath(QStringLiteral("log%1.%2").arg(++m_logs).arg(QLatin1String(ending)));
    }

private slots:
    void init() { initSession(); }
    void cleanup()
    {
        cleanupSession();
        removePrefsFiles();
    }

    // A click on a heading sorts by it, then a refill puts the rows back in
    // the statement's order, newest first: the arrow goes with that order,
    // while the sort column and its direction stay chosen. The next click on
    // that heading sorts as before and the arrow comes back.
    void headingArrowAfterARefill_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("refill");
        const struct {
            const char* name;
            int column, clicks;
        } sorts[] = {{"by call, ascending", 0, 1}, {"by call, descending", 0, 2}, {"by frequency, descending", 2, 2}};
        for (const auto& s : sorts)
            for (const char* refill : {"keystroke", "letter deleted", "X button", "Clear Selections", "Single QSO",
                                       "log changed in Preferences"})
                QTest::addRow("%s, then %s", s.name, refill) << s.column << s.clicks << QString::fromLatin1(refill);
    }

    void headingArrowAfterARefill()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QString, refill);
        const QString log = newPath("sql");
        QVERIFY(writeKnownLog(log));
        ui::winMain* w = openMainWindow(log);
        QVERIFY(w);
        QHeaderView* header = list()->horizontalHeader();
        QVERIFY(!header->isSortIndicatorShown());
        // What the field holds before the sort, and what the rows are after the refill.
        QStringList expected = knownCalls();
        if (refill == QLatin1String("keystroke")) {
            expected = callsWith(knownCalls(), QStringLiteral("k"));
        } else if (refill == QLatin1String("Single QSO")) {
            QTest::mouseClick(w->rbMultiQSO(), Qt::LeftButton);
        } else if (refill != QLatin1String("log changed in Preferences")) {
            QTest::keyClicks(w->txtCall(), QStringLiteral("w"));
            QCOMPARE(calls(), callsWith(knownCalls(), QStringLiteral("w")));
        }
        const QString other = newPath("sql");
        if (refill == QLatin1String("log changed in Preferences")) {
            QVERIFY(writeMldxLog(other, otherLog()));
            expected = callsOf(otherLog());
        }

        for (int i = 0; i < clicks; ++i)
            clickHeading(column);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), column);
        const Qt::SortOrder order = header->sortIndicatorOrder();
        QCOMPARE(order, clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        QVERIFY2(arrowDisagrees().isEmpty(), qPrintable(arrowDisagrees()));

        scripted().clear();
        if (refill == QLatin1String("keystroke"))
            QTest::keyClicks(w->txtCall(), QStringLiteral("k"));
        else if (refill == QLatin1String("letter deleted"))
            QTest::keyClick(w->txtCall(), Qt::Key_Backspace);
        else if (refill == QLatin1String("X button"))
            QTest::mouseClick(w->butCallSrchClear(), Qt::LeftButton);
        else if (refill == QLatin1String("Clear Selections"))
            QTest::mouseClick(w->butClearSel(), Qt::LeftButton);
        else if (refill == QLatin1String("Single QSO"))
            QTest::mouseClick(w->rbSingleQSO(), Qt::LeftButton);
        else
            QVERIFY(saveWithLog(other));
        QCOMPARE(scripted().messages(), QStringList());
        QCOMPARE(calls(), expected); // the statement's order, newest first
        QVERIFY2(arrowDisagrees().isEmpty(), qPrintable(arrowDisagrees()));
        QVERIFY(!header->isSortIndicatorShown());
        QCOMPARE(list()->SortedColumn(), column); // still the one chosen

        // The heading clicked again: sorted as before, and the arrow says so.
        clickHeading(column);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(header->sortIndicatorOrder(), order);
        QVERIFY2(arrowDisagrees().isEmpty(), qPrintable(arrowDisagrees()));
        QCOMPARE(sortedCopy(calls()), sortedCopy(expected));
        // And once more: turned round.
        clickHeading(column);
        QCOMPARE(header->sortIndicatorOrder(), order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
        QVERIFY2(arrowDisagrees().isEmpty(), qPrintable(arrowDisagrees()));
    }

    // A click on the Frequency or the RST heading sorts the rows by the
    // numbers the cells show, in both layouts: 7 MHz before 10 MHz, a report
    // of "-10" before "+05". A frequency that is no number shows and sorts
    // as 0; a report that is none comes after every number. QSOs of equal
    // value keep their order, and the highlight goes with its QSO.
    void numberColumnsSortByValue_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("sorted"); // the calls, top to bottom
        const QStringList byFrequency{"K1AJ", "K1AE", "K1AG", "K1AI", "K1AB", "K1AD",
                                      "K1AA", "K1AK", "K1AH", "K1AF", "K1AC"};
        const QStringList byFrequencyDown{"K1AC", "K1AF", "K1AH", "K1AA", "K1AK", "K1AD",
                                          "K1AB", "K1AI", "K1AE", "K1AG", "K1AJ"};
        const QStringList byReport{"K1AB", "K1AG", "K1AI", "K1AD", "K1AA", "K1AK",
                                   "K1AH", "K1AC", "K1AE", "K1AJ", "K1AF"};
        const QStringList byReportDown{"K1AC", "K1AH", "K1AA", "K1AK", "K1AD", "K1AI",
                                       "K1AG", "K1AB", "K1AF", "K1AE", "K1AJ"};
        for (const char* ending : {"sql", "rsd"}) {
            const char* layout = *ending == 's' ? "MacLoggerDX, MHz" : "logbook, kHz";
            QTest::addRow("%s: Frequency, ascending", layout) << ending << 2 << 1 << byFrequency;
            QTest::addRow("%s: Frequency, descending", layout) << ending << 2 << 2 << byFrequencyDown;
            QTest::addRow("%s: RST, ascending", layout) << ending << 4 << 1 << byReport;
            QTest::addRow("%s: RST, descending", layout) << ending << 4 << 2 << byReportDown;
        }
    }

    void numberColumnsSortByValue()
    {
        QFETCH(QString, ending);
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, sorted);
        const bool mldx = ending == QLatin1String("sql");
        // Newest first; MHz, and the same in kHz for the logbook layout.
        const struct {
            const char *call, *mhz, *khz, *rst;
        } qsos[] = {{"K1AA", "14.074", "14074", "'59'"},     {"K1AB", "1.84", "1840", "'-10'"},
                    {"K1AC", "1296.2", "1296200", "'599'"},  {"K1AD", "10.136", "10136", "'+05'"},
                    {"K1AE", "NULL", "NULL", "NULL"},        {"K1AF", "144.174", "144174", "'5nn'"},
                    {"K1AG", "'abc'", "'abc'", "'-05'"},     {"K1AH", "18.1", "18100", "'579'"},
                    {"K1AI", "0.1357", "135.7", "'0'"},      {"K1AJ", "-3.5", "-3500", "''"},
                    {"K1AK", "14.074", "14074.0", "'59'"}};
        QStringList sql{mldx ? QStringLiteral("CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start "
                                              "REAL, rx_frequency REAL, mode TEXT, rst_sent TEXT)")
                             : QStringLiteral("CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, "
                                              "time TEXT, qrg REAL, mode TEXT, rsttx TEXT)")};
        for (int i = 0; i < int(std::size(qsos)); ++i)
            sql << (mldx ? QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                                          "VALUES ('%1', %2, %3, 'CW', %4)")
                               .arg(QLatin1String(qsos[i].call))
                               .arg(1600000000 - 3600 * i)
                               .arg(QLatin1String(qsos[i].mhz), QLatin1String(qsos[i].rst))
                         : QStringLiteral("INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx) "
                                          "VALUES ('%1', '2022-05-%2', '1200', %3, 'CW', %4)")
                               .arg(QLatin1String(qsos[i].call))
                               .arg(28 - i, 2, 10, QLatin1Char('0'))
                               .arg(QLatin1String(qsos[i].khz), QLatin1String(qsos[i].rst)));
        const QString log = newPath(qPrintable(ending));
        QVERIFY(execSql(log, sql));
        ui::winMain* w = openMainWindow(log);
        QVERIFY(w);
        QCOMPARE(calls().size(), int(std::size(qsos)));
        QHash<QString, QStringList> cellsOf; // each QSO's row, to see it go whole
        for (int r = 0; r < list()->ListCount(); ++r)
            for (int c = 0; c < list()->ColumnCount(); ++c)
                cellsOf[list()->Cell(r, 0)] << list()->Cell(r, c);
        QCOMPARE(cellsOf.value("K1AB").at(2), QStringLiteral("1.84000"));
        QCOMPARE(cellsOf.value("K1AI").at(2), QStringLiteral(".13570"));
        QCOMPARE(cellsOf.value("K1AG").at(2), QStringLiteral(".00000"));
        clickRow(list(), 7); // K1AH
        QCOMPARE(modGlobals::intRow, 7);

        for (int i = 0; i < clicks; ++i)
            clickHeading(column);
        QCOMPARE(calls(), sorted);
        for (int r = 0; r < list()->ListCount(); ++r) {
            QStringList row;
            for (int c = 0; c < list()->ColumnCount(); ++c)
                row << list()->Cell(r, c);
            QCOMPARE(row, cellsOf.value(row.first()));
        }
        QHeaderView* header = list()->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(header->sortIndicatorOrder(), clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        QVERIFY2(arrowDisagrees().isEmpty(), qPrintable(arrowDisagrees()));
        QCOMPARE(list()->SelCount(), 1);
        QCOMPARE(list()->Cell(list()->ListIndex(), 0), QStringLiteral("K1AH"));
        QCOMPARE(modGlobals::intRow, int(sorted.indexOf("K1AH")));
    }

    // A refill that fails keeps the rows as they were sorted, and the arrow.
    void failedRefillKeepsTheArrow()
    {
        const QString log = newPath("sql");
        QVERIFY(writeKnownLog(log));
        ui::winMain* w = openMainWindow(log);
        QVERIFY(w);
        clickHeading(0);
        const QStringList sorted = calls();
        // The log goes from under the open connection: the next refill is refused.
        QVERIFY(QFile::rename(log, log + QStringLiteral(".moved")));
        scripted().clear();
        QTest::keyClicks(w->txtCall(), QStringLiteral("k"));
        QCOMPARE(scripted().messages().size(), 1);
        QCOMPARE(calls(), sorted);
        QVERIFY(list()->horizontalHeader()->isSortIndicatorShown());
        QVERIFY2(arrowDisagrees().isEmpty(), qPrintable(arrowDisagrees()));
    }

    // A search, then the log changed in the preferences: the new log's QSOs
    // are listed, all of them, and the field is empty, as for a log just
    // opened. Typing searches the new log from there. When the new log's
    // rows could not be listed, the list keeps its rows and the field the
    // text they were searched with.
    void callFieldAfterALogChange_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("sameLog");
        QTest::addColumn<bool>("listed"); // the new log lists
        // Typed after Save, before anything else: a text that cannot be
        // searched, which puts back the text the rows were searched with.
        QTest::addColumn<QString>("unsearchable");
        const QString nul = QStringLiteral("K1") + QChar(0);
        const QString tooLong(20000, QChar(0x65E5));
        QTest::newRow("MacLoggerDX log") << "sql" << "k1" << false << true << QString();
        QTest::newRow("logbook log") << "rsd" << "k1" << false << true << QString();
        QTest::newRow("a search that the new log does not match") << "sql" << "dl3" << false << true << QString();
        QTest::newRow("the same log saved again") << "sql" << "w2" << true << true << QString();
        QTest::newRow("a logbook log that cannot be opened") << "rsd" << "k1" << false << false << QString();
        QTest::newRow("MacLoggerDX log, then a NUL") << "sql" << "k1" << false << true << nul;
        QTest::newRow("the same log saved again, then a text too long") << "sql" << "w2" << true << true << tooLong;
        QTest::newRow("logbook log, then a text too long") << "rsd" << "k1" << false << true << tooLong;
        QTest::newRow("a logbook log that cannot be opened, then a NUL") << "rsd" << "k1" << false << false << nul;
    }

    void callFieldAfterALogChange()
    {
        QFETCH(QString, ending);
        QFETCH(QString, search);
        QFETCH(bool, sameLog);
        QFETCH(bool, listed);
        QFETCH(QString, unsearchable);
        const QString log = newPath(qPrintable(ending));
        QVERIFY(writeKnownLog(log));
        ui::winMain* w = openMainWindow(log);
        QVERIFY(w);
        QTest::keyClicks(w->txtCall(), search);
        const QStringList searched = callsWith(knownCalls(), search);
        QCOMPARE(calls(), searched);

        QString other = log;
        QStringList all = knownCalls();
        if (!sameLog) {
            other = newPath(qPrintable(ending));
            all = callsOf(otherLog());
            if (listed)
                QVERIFY(ending == QLatin1String("sql") ? writeMldxLog(other, otherLog()) : writeLogbookLog(other, otherLog()));
        }
        scripted().clear();
        ui::winPreferences* p = saveWithLog(other);
        QVERIFY(p);

        // A text that cannot be searched is told and puts back the text the
        // rows now shown were searched with: none once Save listed them all.
        const auto refuse = [&](const QString& searchedWith, const QStringList& rows) {
            if (unsearchable.isEmpty())
                return;
            scripted().clear();
            w->txtCall()->setText(unsearchable);
            QCOMPARE(scripted().messages().size(), 1);
            QVERIFY(scripted().messages().first().startsWith(QLatin1String("This search text cannot be searched")));
            QCOMPARE(w->txtCall()->text(), searchedWith);
            QCOMPARE(calls(), rows);
        };
        if (!listed) {
            QVERIFY(!scripted().messages().isEmpty());
            QCOMPARE(calls(), searched);
            QCOMPARE(w->txtCall()->text(), search);
            refuse(search, searched);
            return;
        }
        QCOMPARE(scripted().messages(), QStringList());
        QVERIFY(p->isClosed());
        QCOMPARE(w->statTxtSQLFile()->text(), other);
        QCOMPARE(calls(), all);
        QCOMPARE(w->txtCall()->text(), QString());
        refuse(QString(), all);
        if (QTest::currentTestFailed())
            return;

        // Typing searches the log now open, for the text now in the field.
        QTest::keyClicks(w->txtCall(), QStringLiteral("g"));
        QCOMPARE(w->txtCall()->text(), QStringLiteral("g"));
        QCOMPARE(calls(), callsWith(all, QStringLiteral("g")));
        QTest::keyClick(w->txtCall(), Qt::Key_Backspace);
        QCOMPARE(calls(), callsWith(all, QString()));
    }
};

BREVITO_TEST_MAIN(TestListAgrees)
#include "test_listagrees.moc"
