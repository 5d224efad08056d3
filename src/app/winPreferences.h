#pragma once
// The preferences window. (Foundation placeholder: an empty window.)
#include "BWindow.h"

namespace ui {
class winPreferences : public BWindow {
    Q_OBJECT
public:
    winPreferences();
};
}

ui::winPreferences* winPreferences();
