// Opening the log and filling the QSO list. (Foundation placeholder.)
#include "modGlobals.h"

namespace modGlobals {
void OpenDatabase() {}
void UpdateListBox(const QString&) {}
}
