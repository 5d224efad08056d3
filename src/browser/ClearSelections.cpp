// Clearing the selections. (Foundation placeholder.)
#include "modGlobals.h"

namespace modGlobals {
void ClearSelections() {}
void ClearListBox() {}
}
