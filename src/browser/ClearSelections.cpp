// Clearing the selections: no QSO selected and no label text composed.
#include "modGlobals.h"

#include "ListBox.h"
#include "StyledText.h"
#include "winHidden.h"
#include "winMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace modGlobals {

void ClearSelections()
{
    ClearListBox();
    StyledText::setText(::winHidden()->textAreaLabel()->document(), QString());
    StyledText::setText(::winMain()->textAreaVisible()->document(), QString());
    strLabelText.clear();
    // Emptying a field that held text runs its handler, as the operator's change would.
    ::winMain()->textQSLVia()->setText(QString());
    ::winMain()->txtCall()->setText(QString());
    ::winMain()->statTxtMultiLabels()->setText(QString());
}

void ClearListBox()
{
    ListBox* list = ::winMain()->lbDBViewer();
    const int n = list->ListCount();
    // Deselecting by code does not run the list's Change handler.
    for (int row = 0; row < n; ++row)
        list->SetSelected(row, false);
}

} // namespace modGlobals
