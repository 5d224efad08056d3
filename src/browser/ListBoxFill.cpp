// Opening the log: the QSO table and the list query; filling the QSO list.
#include "ListBox.h"
#include "ListQueries.h"
#include "QsoCells.h"
#include "RuntimeException.h"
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

} // namespace

namespace modGlobals {

void OpenDatabase()
{
    const QsoCells::Layout layout = QsoCells::layoutFor(strSQLRSD);
    strSQLPattern = QString();
    if (layout == QsoCells::Layout::MacLoggerDX) {
        strSQL = ListQueries::tableNameQuery();
        recSetMLDXDB = MLDXdb ? MLDXdb->SQLSelect(strSQL) : nullptr;
        // A log without any schema entry names no table either.
        if (!recSetMLDXDB || recSetMLDXDB->atEnd()) {
            Dialogs::get().MsgBox(QStringLiteral("Error in SQL String in winMain-Open: ") + strSQL);
            return;
        }
        strSQLTableName = recSetMLDXDB->IdxField(1);
        // Read to the end: a statement left open would hold a read lock on
        // the log and keep the logging program from writing to it.
        while (!recSetMLDXDB->atEnd())
            recSetMLDXDB->MoveNext();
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

void UpdateListBox(const QString& sql)
{
    // Only the search statement has a parameter; a list statement set without
    // clearing the pattern runs as it is.
    QStringList binds;
    if (!strSQLPattern.isNull() && sql.contains(QLatin1Char('?')))
        binds << strSQLPattern;
    std::unique_ptr<RecordSet> rs = MLDXdb ? MLDXdb->SQLSelect(sql, binds) : nullptr;
    if (!rs) {
        Dialogs::get().MsgBox(QStringLiteral("Error in SQL String in UpdateListBox: ") + sql);
        return;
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

    QsoCells::RowCells cells(QsoCells::layoutFor(strSQLRSD));
    const int columns = rs->FieldCount();
    // Each row is added with all its cells at once: the same row as adding it
    // empty and setting its cells one by one, for a fraction of the work.
    for (; !rs->atEnd(); rs->MoveNext()) {
        cells.beginRow();
        for (int position = 1; position <= columns; ++position) {
            int length = 0;
            const char* text = rs->fieldUtf8(position, &length);
            cells.field(position, text, length);
        }
        list->AddRow(cells.cells(), cells.count());
    }
    if (rs->ErrorCode() != 0)
        throw RuntimeException(QStringLiteral("UpdateListBox: reading the QSOs failed (%1: %2)")
                                   .arg(rs->ErrorCode())
                                   .arg(rs->ErrorMessage()));
}

} // namespace modGlobals
