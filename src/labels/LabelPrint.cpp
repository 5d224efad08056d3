// Printing labels. (Foundation placeholder: prints nothing.)
#include "modGlobals.h"

namespace modGlobals {
void PrintInfo() {}
void PrintInfoSingleLabel() {}
void PreparePrintInfoMultiLabelSingleQSO() {}
}
