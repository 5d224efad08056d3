// The never-shown print window and its one control. The rest of it: the print
// copy is composed by LabelFormat.cpp and printed by LabelPrint.cpp; the main
// window's files in src/browser/ empty it together with the preview.
#include "winHidden.h"

#include <QTextEdit>

namespace {
BWindow::Properties props()
{
    BWindow::Properties p;
    p.title = QStringLiteral("Untitled");
    p.width = 600;
    p.height = 400;
    p.resizable = true;
    p.centred = false;
    p.visible = false;
    p.countsAsOpen = false;
    return p;
}
}

namespace ui {

winHidden::winHidden() : BWindow(QStringLiteral("winHidden"), props())
{
    Layout();
    CreateControls();
}

void winHidden::Layout() {}

void winHidden::CreateControls()
{
    _CreateControls0();
}

void winHidden::_CreateControls0()
{
    m_textAreaLabel = new QTextEdit(content());
    m_textAreaLabel->setObjectName(QStringLiteral("textAreaLabel"));
    placeControl(m_textAreaLabel, content(), 38, 172, 532, 196);
    m_textAreaLabel->setAcceptRichText(true);
    m_textAreaLabel->setReadOnly(false);
    m_textAreaLabel->setTabChangesFocus(true);
    m_textAreaLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textAreaLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace ui

ui::winHidden* winHidden()
{
    static QPointer<ui::winHidden> w;
    return singleInstance(w);
}
