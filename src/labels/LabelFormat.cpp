// Composing the label text from the main window's list and controls: the
// values are gathered here, composed by LabelText and laid on the print copy
// and the preview.
#include "modGlobals.h"

#include "Dialogs.h"
#include "LabelText.h"
#include "ListBox.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {

LabelText::Inputs inputsFromWindow(ui::winMain* w)
{
    LabelText::Inputs in;
    in.layoutFlag = modGlobals::strSQLRSD;
    in.ownCall = w->statTxtMyCall()->text();
    in.qslWord = w->stattxtQSL()->text();
    in.qslVia = w->textQSLVia()->text();
    in.station = LabelText::Station::fromGlobals();
    in.baseFont = LabelText::baseFontName();
    return in;
}

// As much of each cell as a label takes: a cell of megabytes in a damaged
// log is not copied whole for a label that shows a line of it.
LabelText::QsoCells cellsOf(const ListBox* list, int row)
{
    return LabelText::QsoCells{LabelText::labelField(list->CellView(row, 0)),
                               LabelText::labelDateTime(list->CellView(row, 1)),
                               LabelText::labelField(list->CellView(row, 2)),
                               LabelText::labelField(list->CellView(row, 3)),
                               LabelText::labelField(list->CellView(row, 4))};
}

void layOnBothCopies(const LabelText::Label& label, ui::winMain* w)
{
    modGlobals::strLabelText = label.text;
    LabelText::lay(label, ::winHidden()->textAreaLabel(), w->textAreaVisible());
}

} // namespace

namespace modGlobals {

void FormatTextSingleQSO(qint64 row)
{
    ui::winMain* w = ::winMain();
    ListBox* list = w->lbDBViewer();
    const int selected = list->SelCount();
    if (w->ckBoxMultiLabel()->isChecked() && selected > 0)
        w->statTxtMultiLabels()->setText(QStringLiteral("Label 1 of ") + QString::number(selected));
    if (selected == 0)
        return;
    // A row outside the list composes nothing.
    if (row < 0 || row >= list->ListCount())
        return;
    const LabelText::Inputs in = inputsFromWindow(w);
    layOnBothCopies(LabelText::composeSingle(in, cellsOf(list, int(row))), w);
}

void FormatTextMultiQSO()
{
    ui::winMain* w = ::winMain();
    ListBox* list = w->lbDBViewer();
    if (list->SelCount() > LabelText::kMaxMultiQsoRows) {
        Dialogs::get().Beep();
        Dialogs::get().MsgBox(QStringLiteral("A Maximum of 8 QSOs May be Chosen"));
        ClearSelections();
        return;
    }
    const LabelText::Inputs in = inputsFromWindow(w);
    // The selected rows in list order. The label is laid once, with all of
    // them; a row of another station stops the loop, and the rows above it
    // are laid before its message, as they stand while the message is up.
    QList<LabelText::QsoCells> rows;
    int first = -1;
    for (const int i : list->SelectedRows()) {
        rows.append(cellsOf(list, i));
        if (first < 0)
            first = i;
        // The whole calls, not the parts a label takes.
        if (rows.size() > 1 && !LabelText::sameCall(list->CellView(i, 0), list->CellView(first, 0))) {
            layOnBothCopies(LabelText::composeMulti(in, rows, rows.size() - 1), w);
            Dialogs::get().MsgBox(QStringLiteral("All Entries Must Be for the Same Call!"));
            ClearSelections();
            Dialogs::get().Beep();
            return;
        }
    }
    if (!rows.isEmpty())
        layOnBothCopies(LabelText::composeMulti(in, rows, rows.size()), w);
}

bool FontAvailable(const QString& fontName)
{
    // Family names match regardless of letter case, as the font database does.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (family.compare(fontName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace modGlobals
