// Composing the label text from the main window's list and controls.
#include "modGlobals.h"

#include <QFontDatabase>

namespace modGlobals {

// Placeholders until the main window's list and controls exist.
void FormatTextSingleQSO(qint64) {}
void FormatTextMultiQSO() {}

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
