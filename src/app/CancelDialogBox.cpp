// The preferences window's close protocol. (Foundation placeholder.)
#include "modGlobals.h"

namespace modGlobals {
bool CancelDialogBox() { return false; }
}
