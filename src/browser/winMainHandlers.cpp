// The main window's control handlers: the selection, PSE/TNX, the QSL-via
// field, the two "X" buttons, Clear Selections, Print, the call search, and
// the selection modes and print options. The controls themselves are made in
// winMain.cpp.
//
// A change that a handler makes to another control runs that control's
// handler, as the operator's change would; setting the value a control
// already has runs nothing. Only the list's selection, when changed here,
// stays silent.
#include "winMain.h"

#include "Dialogs.h"
#include "ListBox.h"
#include "ListQueries.h"
#include "QsoCells.h"
#include "StyledText.h"
#include "modGlobals.h"
#include "winHidden.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

constexpr int kDateTimeColumn = 1;

void emptyStyledText(QTextEdit* area)
{
    StyledText::setText(area->document(), QString());
}

void setHeaderTypes(ListBox* list, int type)
{
    for (int c = 0; c < list->ColumnCount(); ++c)
        list->SetHeaderType(c, type);
}

} // namespace

namespace ui {

void winMain::reCompose()
{
    if (rbSingleQSO()->isChecked())
        modGlobals::FormatTextSingleQSO(modGlobals::intRow);
    else
        modGlobals::FormatTextMultiQSO();
}

void winMain::lbDBViewer_Change()
{
    modGlobals::intRow = lbDBViewer()->ListIndex();
    reCompose();
}

void winMain::rbPlease_Action()
{
    stattxtQSL()->setText(QStringLiteral("PSE QSL"));
    if (!modGlobals::strLabelText.isEmpty())
        reCompose();
}

void winMain::rbTnx_Action()
{
    stattxtQSL()->setText(QStringLiteral("TNX QSL"));
    if (!modGlobals::strLabelText.isEmpty())
        reCompose();
}

void winMain::textQSLVia_TextChange()
{
    reCompose();
}

void winMain::textQSLVia_LostFocus()
{
    reCompose();
}

void winMain::butQSLViaClear_Action()
{
    // Emptying a field that held text re-composes through its own handler first.
    textQSLVia()->setText(QString());
    reCompose();
}

void winMain::butCallSrchClear_Action()
{
    txtCall()->setText(QString());
}

void winMain::txtCall_TextChange()
{
    // The typed text goes to the statement as a bound pattern, never into its text.
    const QString searchText = txtCall()->text().toUpper();
    // A text that cannot be searched as it stands is not searched for part of
    // it: the field goes back to the text the list was searched with, so the
    // two agree. That text is searched already; its handler does not run again.
    const QString refused = ListQueries::unsearchable(
        searchText, modGlobals::MLDXdb ? modGlobals::MLDXdb->likePatternLimit() : SQLiteDatabase::DefaultLikePatternLimit);
    if (!refused.isEmpty()) {
        Dialogs::get().MsgBox(refused + QStringLiteral("\n\nThe search field goes back to the text the list was "
                                                       "searched with."));
        const QSignalBlocker quiet(txtCall());
        txtCall()->setText(m_txtCallSearched);
        return;
    }
    m_txtCallSearched = txtCall()->text();
    const QsoCells::Layout layout = QsoCells::layoutFor(modGlobals::strSQLRSD);
    modGlobals::strSQL = ListQueries::searchQuery(layout, modGlobals::strSQLTableName);
    modGlobals::strSQLPattern = ListQueries::searchPattern(searchText);
    modGlobals::UpdateListBox(modGlobals::strSQL);
}

void winMain::emptyCallSearchListedAll()
{
    // Not through the handler: it would put the search statement into strSQL
    // and list by it, now and at every later refill from strSQL, and no LIKE
    // pattern matches a QSO without a call, which the list statement lists.
    const QSignalBlocker quiet(txtCall());
    txtCall()->setText(QString());
    m_txtCallSearched.clear();
}

void winMain::butClearSel_Action()
{
    modGlobals::ClearSelections();
}

void winMain::butPrint_Action()
{
    modGlobals::PrintInfo();
}

void winMain::rbSingleQSO_Action()
{
    ListBox* list = lbDBViewer();
    list->SetSelectionType(ckBoxMultiLabel()->isChecked() ? ListBox::SelectionType::Multiple
                                                          : ListBox::SelectionType::Single);
    modGlobals::strLabelText.clear();
    emptyStyledText(::winHidden()->textAreaLabel());
    emptyStyledText(textAreaVisible());
    textQSLVia()->setText(QString());
    txtCall()->setText(QString());
    setHeaderTypes(list, ListBox::HeaderDefault);
    list->SetColumnSortDirection(kDateTimeColumn, ListBox::SortDescending);
    list->Sort();
    modGlobals::UpdateListBox(modGlobals::strSQL);
}

void winMain::rbMultiQSO_Action()
{
    ListBox* list = lbDBViewer();
    list->SetSelectionType(ListBox::SelectionType::Multiple);
    list->SetColumnSortDirection(kDateTimeColumn, ListBox::SortDescending);
    list->Sort();
    modGlobals::strLabelText.clear();
    emptyStyledText(::winHidden()->textAreaLabel());
    emptyStyledText(textAreaVisible());
    setHeaderTypes(list, ListBox::HeaderNotSortable);
    textQSLVia()->setText(QString());
    txtCall()->setText(QString());
    setHeaderTypes(list, ListBox::HeaderDefault);
    list->SetSortedColumn(-1);
    list->SetHasHeading(false);
    list->SetHasHeading(true);
    modGlobals::UpdateListBox(modGlobals::strSQL);
}

void winMain::ckBoxCenterPrint_Action()
{
    if (ckBoxCenterPrint()->isChecked()) {
        grpBox8253Label()->setEnabled(false);
        ckBoxMultiLabel()->setChecked(false);
        ckBoxMultiLabel()->setEnabled(false);
    } else {
        grpBox8253Label()->setEnabled(true);
        ckBoxMultiLabel()->setEnabled(true);
        rbMultiQSO()->setEnabled(true);
    }
}

void winMain::ckBoxMultiLabel_Action()
{
    if (ckBoxMultiLabel()->isChecked()) {
        lbDBViewer()->SetSelectionType(ListBox::SelectionType::Multiple);
        textQSLVia()->setText(QString());
        textQSLVia()->setEnabled(false);
        statTxtQSLVia()->setEnabled(false);
        ckBoxCenterPrint()->setChecked(false);
        ckBoxCenterPrint()->setEnabled(false);
        rbMultiQSO()->setEnabled(false);
        // From Multi QSO this runs the Single QSO handler, which empties and refills.
        rbSingleQSO()->setChecked(true);
        statTxtMultiLabels()->setText(QString());
    } else {
        // Rows selected while several were allowed stay selected.
        lbDBViewer()->SetSelectionType(ListBox::SelectionType::Single);
        textQSLVia()->setEnabled(true);
        statTxtQSLVia()->setEnabled(true);
        rbSingleQSO()->setEnabled(true);
        rbSingleQSO()->setChecked(true);
        rbMultiQSO()->setEnabled(true);
        ckBoxCenterPrint()->setEnabled(true);
        statTxtMultiLabels()->setText(QString());
    }
}

} // namespace ui
