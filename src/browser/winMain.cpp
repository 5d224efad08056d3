#include "winMain.h"

#include "MenuBar1.h"
#include "winHidden.h"

namespace {
BWindow::Properties props()
{
    BWindow::Properties p;
    p.title = QStringLiteral("Brevito");
    p.width = 1228;
    p.height = 399;
    return p;
}
}

namespace ui {
winMain::winMain() : BWindow(QStringLiteral("winMain"), props())
{
    attachMenuBar(::MenuBar1()->createMenuBarWidget(this));
}

void winMain::Event_Close()
{
    ::winHidden()->Close();
}
}

ui::winMain* winMain()
{
    static QPointer<ui::winMain> w;
    return singleInstance(w);
}
