// Reading and writing the preferences file. (Foundation placeholder.)
#include "modGlobals.h"

namespace modGlobals {
bool WritePrefsFile() { return false; }
bool ReadPrefsFile() { return false; }
}
