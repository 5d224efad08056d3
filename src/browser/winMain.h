#pragma once
// The main window. (Foundation placeholder: an empty window with the menu bar.)
#include "BWindow.h"

namespace ui {
class winMain : public BWindow {
    Q_OBJECT
public:
    winMain();

protected:
    void Event_Close() override;
};
}

ui::winMain* winMain();
