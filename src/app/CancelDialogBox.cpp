// The preferences window's close protocol: decides every close request of
// the window by the button that began it.
#include "modGlobals.h"

#include "Dialogs.h"
#include "RequiredFields.h"
#include "winMain.h"

namespace modGlobals {

namespace {

bool askedYes(const QString& question, const QString& title)
{
    const QString text = question + QStringLiteral("\nIf you do all changes will be lost!");
    return Dialogs::get().MsgBox(text, Dialogs::CodeQuestionYesNo, title) == Dialogs::AnswerYes;
}

} // namespace

bool CancelDialogBox()
{
    Dialogs& dlg = Dialogs::get();
    if (strButton == QLatin1String("Save")) {
        dlg.Beep();
        dlg.MsgBox(QStringLiteral("You must  enter all required fields!"));
        strButton.clear();
        return false;
    }
    if (strButton == QLatin1String("Cancel")) {
        // The stored values, not the fields: Cancel takes nothing over.
        if (RequiredFields::anyBlank()) {
            dlg.Beep();
            dlg.MsgBox(QStringLiteral("You must enter all required fields!"));
            strButton.clear();
            return true;
        }
        const bool yes = askedYes(QStringLiteral("Do you REALLY want to cancel?"), QStringLiteral("Really Cancel?"));
        strButton.clear();
        return !yes;
    }
    if (strButton == QLatin1String("Quit")) {
        const bool yes =
            askedYes(QStringLiteral("Do you REALLY want to quit the program?"), QStringLiteral("Really Quit?"));
        if (yes) {
            // Only a main window that is open: after a failed connection at
            // start-up there is none, and making one just to close it would
            // read the preferences and connect the log once more.
            if (ui::winMain* main = openWinMain())
                main->Close();
        }
        strButton.clear();
        return !yes;
    }
    // The close box, or the application quitting.
    return false;
}

} // namespace modGlobals
