#include "winPreferences.h"

namespace {
BWindow::Properties props()
{
    BWindow::Properties p;
    p.title = QStringLiteral("Preferences");
    p.width = 611;
    p.height = 380;
    p.resizable = true;
    return p;
}
}

namespace ui {
winPreferences::winPreferences() : BWindow(QStringLiteral("winPreferences"), props()) {}
}

ui::winPreferences* winPreferences()
{
    static QPointer<ui::winPreferences> w;
    return singleInstance(w);
}
