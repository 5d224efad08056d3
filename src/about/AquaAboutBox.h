#pragma once
// The About window. (Foundation placeholder: an empty window.)
#include "BWindow.h"

namespace ui {
class AquaAboutBox : public BWindow {
    Q_OBJECT
public:
    AquaAboutBox();
};
}

ui::AquaAboutBox* AquaAboutBox();
