#include "AquaAboutBox.h"

namespace {
BWindow::Properties props()
{
    BWindow::Properties p;
    p.width = 284;
    p.height = 340;
    p.titleBar = false;
    p.minimiseButton = false;
    return p;
}
}

namespace ui {
AquaAboutBox::AquaAboutBox() : BWindow(QStringLiteral("AquaAboutBox"), props()) {}
}

ui::AquaAboutBox* AquaAboutBox()
{
    static QPointer<ui::AquaAboutBox> w;
    return singleInstance(w);
}
