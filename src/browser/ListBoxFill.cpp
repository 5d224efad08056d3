// Opening the log: the QSO table and the list query; filling the QSO list.
#include "ListBox.h"
#include "ListBoxRows.h"
#include "ListQueries.h"
#include "QsoCells.h"
#include "Dialogs.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Replaces the whole styled text, so that no style of the old text remains.
void setStyledText(QTextEdit* area, const QString& text)
{
    area->document()->setPlainText(text);
}

// A statement that fails is shown with the statement. A log locked by another
// program is said to be in use, once for a run of locked refills; and the
// cause of the failure, where SQLite's code or a refused file tells it, goes
// under the statement.
void reportFailedRefill(const QString& sql, int errorCode, const QString& cause)
{
    if (SQLiteDatabase::isBusy(errorCode)) {
        if (modGlobals::MLDXdb->busyFailuresInARow() <= 1)
            Dialogs::get().MsgBox(QStringLiteral("The log database is in use by another program:\n\n") +
                                  modGlobals::MLDXdb->connectedFilePath() +
                                  QStringLiteral("\n\nThe list keeps what it shows. Try again in a moment."));
        return;
    }
    QString text = QStringLiteral("Error in SQL String in UpdateListBox: ") + sql;
    if (!cause.isEmpty())
        text += QStringLiteral("\n\n") + cause;
    Dialogs::get().MsgBox(text);
}

enum class Lookup { Named, NoEntry, Failed };

// Runs the table-name query: the first schema entry names the QSO table.
// The result stays in recSetMLDXDB, none when the query failed.
Lookup lookUpTableName()
{
    using namespace modGlobals;
    recSetMLDXDB = MLDXdb ? MLDXdb->SQLSelect(ListQueries::tableNameQuery()) : nullptr;
    if (!recSetMLDXDB)
        return Lookup::Failed;
    if (recSetMLDXDB->atEnd())
        return Lookup::NoEntry;
    strSQLTableName = recSetMLDXDB->IdxField(1);
    // Read to the end: a statement left open would hold a read lock on
    // the log and keep the logging program from writing to it.
    while (!recSetMLDXDB->atEnd())
        recSetMLDXDB->MoveNext();
    return Lookup::Named;
}

// A lookup that gave no name (the log was locked at that moment, say) is
// tried again before the list is read, and the statement, built without the
// table's name or with an earlier log's, is built again with the name found.
// False when the lookup fails again: it has been reported, and nothing runs.
bool lookUpAgain(QString* statement)
{
    using namespace modGlobals;
    const QsoCells::Layout mldx = QsoCells::Layout::MacLoggerDX;
    const QString before = strSQLTableName;
    switch (lookUpTableName()) {
    case Lookup::Failed:
        reportFailedRefill(ListQueries::tableNameQuery(), MLDXdb ? MLDXdb->ErrorCode() : 0,
                           MLDXdb ? MLDXdb->ErrorCause() : QString());
        return false;
    case Lookup::NoEntry:
        // A log without any schema entry: the list shows what the schema
        // names, which is nothing.
        *statement = ListQueries::tableNameQuery();
        return true;
    case Lookup::Named:
        break;
    }
    bSQLTableNameMissing = false;
    if (*statement == ListQueries::tableNameQuery() || *statement == ListQueries::listQuery(mldx, before))
        *statement = ListQueries::listQuery(mldx, strSQLTableName);
    else if (*statement == ListQueries::searchQuery(mldx, before))
        *statement = ListQueries::searchQuery(mldx, strSQLTableName);
    return true;
}

} // namespace

namespace modGlobals {

void OpenDatabase()
{
    const QsoCells::Layout layout = QsoCells::layoutFor(strSQLRSD);
    strSQLPattern = QString();
    bSQLTableNameMissing = false;
    if (layout == QsoCells::Layout::MacLoggerDX) {
        strSQL = ListQueries::tableNameQuery();
        const Lookup found = lookUpTableName();
        // A log without any schema entry names no table either.
        if (found != Lookup::Named) {
            bSQLTableNameMissing = true;
            QString text = QStringLiteral("Error in SQL String in winMain-Open: ") + strSQL;
            if (found == Lookup::Failed && MLDXdb && !MLDXdb->ErrorCause().isEmpty())
                text += QStringLiteral("\n\n") + MLDXdb->ErrorCause();
            Dialogs::get().MsgBox(text);
            return;
        }
    }
    strSQL = ListQueries::listQuery(layout, strSQLTableName);
    // Reached once: when no main window is open this makes one, and when its
    // start fails again it is closed and left alone rather than made anew.
    ui::winMain* w = ::winMain();
    if (w->isClosed())
        return;
    w->statTxtMyCall()->setText(strCall);
    w->statTxtSQLFile()->setText(strSQLFileLocation);
}

bool UpdateListBox(const QString& sql)
{
    // The connection reads the file it was opened on; once that file is no
    // longer at the log's path, its rows are not the log's any more.
    if (MLDXdb && MLDXdb->fileHasMoved()) {
        Dialogs::get().MsgBox(QStringLiteral("The log database has been moved, replaced or deleted since it was "
                                             "opened:\n\n") +
                              MLDXdb->connectedFilePath() +
                              QStringLiteral("\n\nChoose it again in the preferences and save them."));
        return false;
    }
    // No statement runs with a table name that was never found.
    QString statement = sql;
    if (bSQLTableNameMissing && QsoCells::layoutFor(strSQLRSD) == QsoCells::Layout::MacLoggerDX) {
        const bool listStatement = sql == strSQL;
        if (!lookUpAgain(&statement))
            return false;
        if (listStatement)
            strSQL = statement;
    }
    // Only the search statement has a parameter; a list statement set without
    // clearing the pattern runs as it is.
    QStringList binds;
    if (!strSQLPattern.isNull() && statement.contains(QLatin1Char('?')))
        binds << strSQLPattern;
    std::unique_ptr<RecordSet> rs = MLDXdb ? MLDXdb->SQLSelect(statement, binds) : nullptr;
    if (!rs) {
        reportFailedRefill(statement, MLDXdb ? MLDXdb->ErrorCode() : 0, MLDXdb ? MLDXdb->ErrorCause() : QString());
        return false;
    }
    // Every row is read before the list changes: a read that fails on a
    // later row (a log damaged in the middle, a disk error) is reported like
    // a statement that fails at once, and the list keeps what it showed.
    // The rows read become the list's rows as they are, without a copy.
    QsoCells::RowCells cells(QsoCells::layoutFor(strSQLRSD));
    ListBoxRows rows(QsoCells::RowCellCount);
    const int columns = rs->FieldCount();
    for (; !rs->atEnd(); rs->MoveNext()) {
        cells.beginRow();
        for (int position = 1; position <= columns; ++position) {
            int length = 0;
            const char* text = rs->fieldUtf8(position, &length);
            cells.field(position, text, length);
        }
        rows.add(cells.cells(), cells.count());
    }
    const int failed = rs->ErrorCode();
    const QString cause = rs->ErrorCause();
    rs.reset(); // the log's read lock goes with it
    if (failed != 0) {
        reportFailedRefill(statement, failed, cause);
        return false;
    }

    ui::winMain* w = ::winMain();
    ListBox* list = w->lbDBViewer();
    list->DeleteAllRows();
    setStyledText(::winHidden()->textAreaLabel(), QStringLiteral(" "));
    setStyledText(w->textAreaVisible(), QStringLiteral(" "));
    w->statTxtSQLFile()->setText(MLDXdb->connectedFilePath());

    list->SetColumnWidths(QStringLiteral("100, 175, 80, 50, 50"));
    list->SetHeading(0, QStringLiteral("Call"));
    list->SetHeading(1, QStringLiteral("Date/Time"));
    list->SetHeading(2, QStringLiteral("Frequency"));
    list->SetHeading(3, QStringLiteral("Mode"));
    list->SetHeading(4, QStringLiteral("RST"));
    list->SetColumnAlignment(0, ListBox::Alignment::Left);
    list->SetColumnAlignment(1, ListBox::Alignment::Center);
    list->SetColumnAlignment(2, ListBox::Alignment::Right);
    list->SetColumnAlignment(3, ListBox::Alignment::Center);
    list->SetColumnAlignment(4, ListBox::Alignment::Center);
    list->AddRows(std::move(rows));
    return true;
}

} // namespace modGlobals
