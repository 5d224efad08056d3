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
    // Every row at once, the last one as well: deselecting by code does not
    // run the list's Change handler, and the operator's rule that one row
    // stays selected does not hold here.
    ::winMain()->lbDBViewer()->DeselectAll();
}

} // namespace modGlobals
