// Composing the label text. (Foundation placeholder.)
#include "modGlobals.h"

namespace modGlobals {
void FormatTextSingleQSO(qint64) {}
void FormatTextMultiQSO() {}
bool FontAvailable(const QString&) { return false; }
}
