// Opening the log: the QSO table and the list query; filling the QSO list.
#include "ListBox.h"
#include "ListQueries.h"
#include "QsoCells.h"
#include "Dialogs.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>
#include <vector>

namespace {

// Replaces the whole styled text, so that no style of the old text remains.
void setStyledText(QTextEdit* area, const QString& text)
{
    area->document()->setPlainText(text);
}

// The cells of every row of a result, one text after another, held until the
// result has been read to its end.
class RowsRead {
public:
    void add(const QStringView* cells, int count)
    {
        for (int c = 0; c < count; ++c) {
            m_chars.insert(m_chars.end(), cells[c].utf16(), cells[c].utf16() + cells[c].size());
            m_lengths.push_back(quint32(cells[c].size()));
        }
        m_counts.push_back(quint8(count));
    }

    void addTo(ListBox* list) const
    {
        QStringView views[QsoCells::RowCells::MaxCells];
        size_t cell = 0;
        size_t from = 0;
        for (const quint8 count : m_counts) {
            for (int c = 0; c < count; ++c, ++cell) {
                views[c] = QStringView(m_chars.data() + from, qsizetype(m_lengths[cell]));
                from += m_lengths[cell];
            }
            list->AddRow(views, count);
        }
    }

private:
    std::vector<char16_t> m_chars;
    std::vector<quint32> m_lengths; // of each cell's text in m_chars
    std::vector<quint8> m_counts; // cells of each row
};

// A statement that fails is shown with the statement. A log locked by another
// program is said to be in use, once for a run of locked refills; and a cause
// that SQLite's code tells goes under the statement.
void reportFailedRefill(const QString& sql, int errorCode)
{
    if (SQLiteDatabase::isBusy(errorCode)) {
        if (modGlobals::MLDXdb->busyFailuresInARow() <= 1)
            Dialogs::get().MsgBox(QStringLiteral("The log database is in use by another program:\n\n") +
                                  modGlobals::MLDXdb->connectedFilePath() +
                                  QStringLiteral("\n\nThe list keeps what it shows. Try again in a moment."));
        return;
    }
    QString text = QStringLiteral("Error in SQL String in UpdateListBox: ") + sql;
    if (const QString cause = SQLiteDatabase::plainCause(errorCode); !cause.isEmpty())
        text += QStringLiteral("\n\n") + cause;
    Dialogs::get().MsgBox(text);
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
    // The connection reads the file it was opened on; once that file is no
    // longer at the log's path, its rows are not the log's any more.
    if (MLDXdb && MLDXdb->fileHasMoved()) {
        Dialogs::get().MsgBox(QStringLiteral("The log database has been moved, replaced or deleted since it was "
                                             "opened:\n\n") +
                              MLDXdb->connectedFilePath() +
                              QStringLiteral("\n\nChoose it again in the preferences and save them."));
        return;
    }
    // Only the search statement has a parameter; a list statement set without
    // clearing the pattern runs as it is.
    QStringList binds;
    if (!strSQLPattern.isNull() && sql.contains(QLatin1Char('?')))
        binds << strSQLPattern;
    std::unique_ptr<RecordSet> rs = MLDXdb ? MLDXdb->SQLSelect(sql, binds) : nullptr;
    if (!rs) {
        reportFailedRefill(sql, MLDXdb ? MLDXdb->ErrorCode() : 0);
        return;
    }
    // Every row is read before the list changes: a read that fails on a
    // later row (a log damaged in the middle, a disk error) is reported like
    // a statement that fails at once, and the list keeps what it showed.
    QsoCells::RowCells cells(QsoCells::layoutFor(strSQLRSD));
    RowsRead rows;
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
    rs.reset(); // the log's read lock goes with it
    if (failed != 0) {
        reportFailedRefill(sql, failed);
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
    rows.addTo(list);
}

} // namespace modGlobals
