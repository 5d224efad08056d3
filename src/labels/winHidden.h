#pragma once
// The never-shown window that holds the print copy of the label text.
// Its code: winHidden.cpp; LabelFormat.cpp fills the copy, LabelPrint.cpp prints it.
#include "BWindow.h"

class QTextEdit;

namespace ui {
class winHidden : public BWindow {
    Q_OBJECT
public:
    winHidden();
    QTextEdit* textAreaLabel() const { return m_textAreaLabel; }

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    QTextEdit* m_textAreaLabel = nullptr;
};
}

// The live hidden window, made when there is none; never shown.
ui::winHidden* winHidden();
