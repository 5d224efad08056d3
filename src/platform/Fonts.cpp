/*
 * Gives a font by family name or the system's fixed-pitch font.
 */
#include "Fonts.h"

#include <QFontDatabase>

QFont fontOrFixedPitch(const QString& family)
{
    if (QFontDatabase::hasFamily(family))
        return QFont(family);
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}
