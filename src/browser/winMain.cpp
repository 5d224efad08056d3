// The main window: its controls and their layout, its Open and Close events,
// its accessor. The rest of it: the handlers in winMainHandlers.cpp, the list
// queries in ListQueries.cpp, opening the log and filling the list in
// ListBoxFill.cpp (the cell texts from QsoCells.cpp), ClearSelections.cpp,
// and the preview, composed by src/labels/LabelFormat.cpp.
#include "winMain.h"

#include "Brevito.h"
#include "Fonts.h"
#include "ListBox.h"
#include "MenuBar1.h"
#include "QsoCells.h"
#include "StyledText.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winPreferences.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <limits>

namespace {

// Builds the window's fixed frame: a 1228 by 399 area that cannot be resized, shown centred, with
// minimise and close buttons. Every control below is placed at fixed coordinates inside this area.
BWindow::Properties props()
{
    BWindow::Properties p;
    p.title = QStringLiteral("Brevito");
    p.width = 1228;
    p.height = 399;
    p.resizable = false;
    p.centred = true;
    p.visible = true;
    p.minimiseButton = true;
    p.closeButton = true;
    return p;
}

// Creates a W as a child of the container, names it so it can be found by object name, and
// positions it through placeControl. Controls inside group boxes get the same window-wide
// coordinates as the boxes themselves: rbPlease at left 1036 sits in GroupBox3 at 1019, which sits
// in GroupBox4 at 982.
template <class W>
W* make(QWidget* container, const char* name, int left, int top, int width, int height)
{
    auto* w = new W(container);
    w->setObjectName(QString::fromLatin1(name));
    placeControl(w, container, left, top, width, height);
    return w;
}

// A single-line label that cannot be selected or clicked into, so it never takes the focus or the
// mouse from the controls around it.
QLabel* label(QWidget* container, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* l = make<QLabel>(container, name, left, top, width, height);
    l->setText(text);
    l->setWordWrap(false);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// GroupBox4 is made with an empty caption; the other boxes show theirs as the title.
QGroupBox* groupBox(QWidget* container, const char* name, const QString& caption, int left, int top, int width,
                    int height)
{
    auto* g = make<QGroupBox>(container, name, left, top, width, height);
    g->setTitle(caption);
    return g;
}

// A framed line edit. QLineEdit otherwise limits its text to 32767 characters, so the maximum is
// raised to the largest int.
QLineEdit* textField(QWidget* container, const char* name, int left, int top, int width, int height)
{
    auto* t = make<QLineEdit>(container, name, left, top, width, height);
    t->setFrame(true);
    t->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    return t;
}

// The small "X" clear buttons. With NoFocus, a click on one leaves the focus in the text field, so
// the QSL-via field's lost-focus handler does not run just because its clear button was pressed.
QToolButton* bevelButton(QWidget* container, const char* name, int left, int top, int width, int height)
{
    auto* b = make<QToolButton>(container, name, left, top, width, height);
    b->setText(QStringLiteral("X"));
    b->setCheckable(false);
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Neither default nor auto-default, so pressing Return in a text field does not press one of these
// buttons.
QPushButton* pushButton(QWidget* container, const char* name, const QString& caption, int left, int top, int width,
                        int height)
{
    auto* b = make<QPushButton>(container, name, left, top, width, height);
    b->setText(caption);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Works on a copy of the font passed in and returns it, so the widget's own font changes only when
// the caller sets the result.
QFont sized(QFont f, int pixels, bool bold)
{
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

namespace ui {

// The controls must exist before the constructor returns: the preferences window is handed this
// window as owner, and the Open event reads the controls through their accessors.
winMain::winMain() : BWindow(QStringLiteral("winMain"), props())
{
    Layout();
    CreateControls();
    // A preferences window left open while no main window was stays above this one.
    if (winPreferences* prefs = openWinPreferences())
        prefs->setOwner(this);
}

// The menu bar widget comes from the shared MenuBar1 and is built for this window; menuItem later
// finds the actions by name in the same MenuBar1.
void winMain::Layout()
{
    attachMenuBar(::MenuBar1()->createMenuBarWidget(this));
}

void winMain::CreateControls()
{
    _CreateControls0();
}

void winMain::_CreateControls0()
{
    QWidget* win = content();

    // One column for each of the QsoCells row cells, in their order: call, date and time,
    // frequency, mode, RST. The column indexes used below count from 0 in this order.
    m_lbDBViewer = new ListBox(QsoCells::RowCellCount, win);
    m_lbDBViewer->setObjectName(QStringLiteral("lbDBViewer"));
    placeControl(m_lbDBViewer, win, 21, 30, 472, 232);
    m_lbDBViewer->setFont(fontOrFixedPitch(QStringLiteral("Monaco")));
    m_lbDBViewer->SetSelectionType(ListBox::SelectionType::Multiple);
    m_lbDBViewer->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    m_lbDBViewer->setShowGrid(true);
    // Frequency and RST sort by the numbers they show: 7 MHz before 10 MHz,
    // a report of "-10" dB before "+05". Call, Date/Time and Mode as texts.
    m_lbDBViewer->SetColumnSortKind(2, ListBox::SortKind::Number);
    // Column 4 is the RST column.
    m_lbDBViewer->SetColumnSortKind(4, ListBox::SortKind::Number);
    // Every Change the list emits runs the handler, whatever caused it.
    connect(m_lbDBViewer, &ListBox::Change, this, [this] { lbDBViewer_Change(); });
    // The row that Single QSO composes follows the highlighted QSO to its new place.
    connect(m_lbDBViewer, &ListBox::Sorted, this, [this] { modGlobals::intRow = m_lbDBViewer->ListIndex(); });
    // The list asks this window for each cell's background, and the handler's result is passed
    // back unchanged.
    m_lbDBViewer->SetCellBackgroundPaint(
        [this](CellGraphics& g, int row, int column) { return lbDBViewer_CellBackgroundPaint(g, row, column); });

    // The row of text above the QSO list.
    m_statTxtSQLFile = label(win, "statTxtSQLFile", QStringLiteral("SQL File"), 21, 8, 472, 20);

    // A caption-less box holding the QSL choice, the QSL-via and call-search fields, the own call
    // and the version.
    m_GroupBox4 = groupBox(win, "GroupBox4", QString(), 982, 30, 226, 307);
    m_GroupBox3 = groupBox(m_GroupBox4, "GroupBox3", QStringLiteral("QSL?"), 1019, 47, 130, 100);

    // PSE and TNX share GroupBox3 as their parent, so auto-exclusivity makes them one group, apart
    // from Single/Multi QSO in GroupBox1.
    m_rbPlease = make<QRadioButton>(m_GroupBox3, "rbPlease", 1036, 77, 53, 20);
    m_rbPlease->setText(QStringLiteral("PSE"));
    m_rbPlease->setAutoExclusive(true);
    // toggled fires for the button turned off as well as the one turned on. Checking the flag runs
    // exactly one handler for each change of choice.
    connect(m_rbPlease, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbPlease_Action();
    });

    m_rbTnx = make<QRadioButton>(m_GroupBox3, "rbTnx", 1036, 109, 57, 20);
    m_rbTnx->setText(QStringLiteral("TNX"));
    m_rbTnx->setAutoExclusive(true);
    connect(m_rbTnx, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbTnx_Action();
    });

    // Until PSE or TNX is chosen at start, the caption a composer would copy.
    m_stattxtQSL = label(m_GroupBox4, "stattxtQSL", QStringLiteral("PSE QSL"), 1025, 148, 103, 33);
    // 20 pixels, bold.
    m_stattxtQSL->setFont(sized(m_stattxtQSL->font(), 20, true));
    m_stattxtQSL->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    m_textQSLVia = textField(m_GroupBox4, "textQSLVia", 1014, 298, 142, 22);
    connect(m_textQSLVia, &QLineEdit::textChanged, this, [this] { textQSLVia_TextChange(); });
    // Lets eventFilter below see this field's focus-out events, which become textQSLVia_LostFocus.
    m_textQSLVia->installEventFilter(this);

    m_statTxtQSLVia = label(m_GroupBox4, "statTxtQSLVia", QStringLiteral("QSL Via?"), 1014, 275, 100, 20);

    m_butCallSrchClear = bevelButton(m_GroupBox4, "butCallSrchClear", 1154, 241, 23, 22);
    connect(m_butCallSrchClear, &QToolButton::clicked, this, [this] { butCallSrchClear_Action(); });

    // textChanged, not textEdited, so text set by code runs the search handler just as typing
    // does.
    m_txtCall = textField(m_GroupBox4, "txtCall", 1014, 241, 143, 22);
    connect(m_txtCall, &QLineEdit::textChanged, this, [this] { txtCall_TextChange(); });

    m_StaticText1 = label(m_GroupBox4, "StaticText1", QStringLiteral("Call Search"), 1014, 214, 78, 35);

    m_butQSLViaClear = bevelButton(m_GroupBox4, "butQSLViaClear", 1154, 298, 23, 22);
    connect(m_butQSLViaClear, &QToolButton::clicked, this, [this] { butQSLViaClear_Action(); });

    // A placeholder call sign until the log is opened.
    m_statTxtMyCall = label(m_GroupBox4, "statTxtMyCall", QStringLiteral("N0CALL"), 982, 174, 197, 41);
    m_statTxtMyCall->setFont(sized(m_statTxtMyCall->font(), 32, true));
    m_statTxtMyCall->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    {
        QPalette pal = m_statTxtMyCall->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 128, 64));
        m_statTxtMyCall->setPalette(pal);
    }

    // Replaced during the start by "V. " followed by the application's short version and "
    // Universal".
    m_statTextVersion = label(m_GroupBox4, "statTextVersion", QStringLiteral("Untitled"), 1080, 37, 113, 20);
    m_statTextVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_GroupBox1 = groupBox(win, "GroupBox1", QStringLiteral("Print Type"), 21, 275, 194, 104);

    // Unchecked until the start checks it, which runs its handler once.
    m_rbSingleQSO = make<QRadioButton>(m_GroupBox1, "rbSingleQSO", 67, 303, 100, 20);
    m_rbSingleQSO->setText(QStringLiteral("Single QSO"));
    m_rbSingleQSO->setAutoExclusive(true);
    m_rbSingleQSO->setToolTip(QStringLiteral("One QSO Per Label"));
    connect(m_rbSingleQSO, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbSingleQSO_Action();
    });

    m_rbMultiQSO = make<QRadioButton>(m_GroupBox1, "rbMultiQSO", 67, 323, 107, 25);
    m_rbMultiQSO->setText(QStringLiteral("Multi QSO"));
    m_rbMultiQSO->setAutoExclusive(true);
    m_rbMultiQSO->setToolTip(QStringLiteral("Multiple QSOs Per Label"));
    connect(m_rbMultiQSO, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbMultiQSO_Action();
    });

    // A short button, 17 pixels high, below the two radio buttons.
    m_butClearSel = pushButton(m_GroupBox1, "butClearSel", QStringLiteral("Clear Selections"), 58, 353, 120, 17);
    connect(m_butClearSel, &QPushButton::clicked, this, [this] { butClearSel_Action(); });

    // Row offers 1 to 5 and Column 1 or 2, both starting at the first item. No handler is
    // connected to either combo box here.
    m_grpBox8253Label = groupBox(win, "grpBox8253Label", QStringLiteral("8253 Compatible Label"), 508, 275, 223, 105);

    m_popupRow = make<QComboBox>(m_grpBox8253Label, "popupRow", 543, 307, 55, 22);
    m_popupRow->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5")});
    m_popupRow->setCurrentIndex(0);

    m_StaticText3 = label(m_grpBox8253Label, "StaticText3", QStringLiteral("Row"), 620, 305, 35, 27);
    m_StaticText4 = label(m_grpBox8253Label, "StaticText4", QStringLiteral("Column"), 620, 338, 54, 33);

    m_popupColumn = make<QComboBox>(m_grpBox8253Label, "popupColumn", 543, 343, 55, 22);
    m_popupColumn->addItems({QStringLiteral("1"), QStringLiteral("2")});
    m_popupColumn->setCurrentIndex(0);

    // 18 pixels, bold.
    m_butPrint = pushButton(win, "butPrint", QStringLiteral("Print"), 795, 313, 134, 45);
    m_butPrint->setFont(sized(m_butPrint->font(), 18, true));
    connect(m_butPrint, &QPushButton::clicked, this, [this] { butPrint_Action(); });

    m_textAreaVisible = make<QTextEdit>(win, "textAreaVisible", 508, 30, 458, 232);
    m_textAreaVisible->setAcceptRichText(true);
    m_textAreaVisible->setReadOnly(false);
    // Tab leaves the preview for the next control in the tab chain instead of typing a tab
    // character.
    m_textAreaVisible->setTabChangesFocus(true);
    m_textAreaVisible->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textAreaVisible->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textAreaVisible->setToolTip(
        QStringLiteral("This shows what the output will look like once a QSL is selected.\n"));
    {
        // The selection shows only while the preview has the focus.
        QPalette pal = m_textAreaVisible->palette();
        // In the Inactive colour group, the highlight takes the Active background colour and the
        // highlighted text takes the Active text colour, so a selection looks the same as
        // unselected text.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
        m_textAreaVisible->setPalette(pal);
    }

    m_GroupBox5 = groupBox(win, "GroupBox5", QStringLiteral("Print Options"), 272, 275, 221, 105);

    // Unlike the radio buttons, both check boxes run their handlers on every change, whether the
    // box is turned on or off.
    m_ckBoxCenterPrint = make<QCheckBox>(m_GroupBox5, "ckBoxCenterPrint", 317, 335, 131, 25);
    m_ckBoxCenterPrint->setText(QStringLiteral("Centered Print"));
    m_ckBoxCenterPrint->setToolTip(
        QStringLiteral("Single Label Centered Output\n(Can be used with direct feed card)"));
    connect(m_ckBoxCenterPrint, &QCheckBox::toggled, this, [this] { ckBoxCenterPrint_Action(); });

    // Created after Centered Print but placed above it: 303 against 335.
    m_ckBoxMultiLabel = make<QCheckBox>(m_GroupBox5, "ckBoxMultiLabel", 317, 303, 104, 26);
    m_ckBoxMultiLabel->setText(QStringLiteral("Multi-Label"));
    m_ckBoxMultiLabel->setToolTip(QStringLiteral("Single QSOs on Multiple Labels"));
    connect(m_ckBoxMultiLabel, &QCheckBox::toggled, this, [this] { ckBoxMultiLabel_Action(); });

    // The caption above the preview, "Untitled" until the start empties it.
    m_statTxtMultiLabels = label(win, "statTxtMultiLabels", QStringLiteral("Untitled"), 508, 7, 454, 21);

    // Tab order: the window's controls by tab index, each group's own controls
    // by theirs inside it. The list and the "X" buttons are no tab stops.
    const QList<QWidget*> chain = {
        m_rbPlease,     m_rbTnx,       m_txtCall,    m_textQSLVia,      m_rbSingleQSO,
        m_rbMultiQSO,   m_butClearSel, m_popupRow,   m_popupColumn,     m_butPrint,
        m_textAreaVisible, m_ckBoxCenterPrint, m_ckBoxMultiLabel,
    };
    // Links each control to the next one: 13 controls, so 12 setTabOrder calls, from PSE down to
    // Multi-Label.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// The column is ignored, so a whole row is banded: rows 0, 2, 4 and so on get the pale blue filled
// over the full cell, and odd rows keep the default background. The result is always false.
bool winMain::lbDBViewer_CellBackgroundPaint(CellGraphics& g, int row, int column)
{
    Q_UNUSED(column);
    if (row % 2 == 0) {
        g.SetForeColor(QColor(0xED, 0xF3, 0xFE));
        g.FillRect(0, 0, g.Width(), g.Height());
    }
    return false;
}

// Looks the action up in MenuBar1 by name on every call; nothing is cached in this window.
QAction* winMain::menuItem(const char* name) const
{
    return ::MenuBar1()->item(QString::fromLatin1(name));
}

// Each accessor passes the name its action has in MenuBar1.
QAction* winMain::EditMenu() const { return menuItem("EditMenu"); }
QAction* winMain::EditPreferences() const { return menuItem("EditPreferences"); }
QAction* winMain::AppleAbout() const { return menuItem("AppleAbout"); }
QAction* winMain::EditClear() const { return menuItem("EditClear"); }
QAction* winMain::EditPaste() const { return menuItem("EditPaste"); }
QAction* winMain::EditCopy() const { return menuItem("EditCopy"); }
QAction* winMain::EditCut() const { return menuItem("EditCut"); }
QAction* winMain::UntitledMenu1() const { return menuItem("UntitledMenu1"); }
QAction* winMain::EditUndo() const { return menuItem("EditUndo"); }
QAction* winMain::FileMenu() const { return menuItem("FileMenu"); }
QAction* winMain::FilePrint() const { return menuItem("FilePrint"); }
QAction* winMain::PageSetup() const { return menuItem("PageSetup"); }
QAction* winMain::FileQuit() const { return menuItem("FileQuit"); }
QAction* winMain::FileClose() const { return menuItem("FileClose"); }

void winMain::Event_Open()
{
    // A confirmed Quit in a preferences window that the start waits on closes
    // this window; it must not be deleted while its Open event is still running.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Every step that can show another window or run handlers is followed by a check of isClosed
    // inside startSequence.
    startSequence();
    setAttribute(Qt::WA_DeleteOnClose, true);
    // deleteLater deletes only once control is back in the event loop, so winMain() can still
    // return the pointer of a window that closed during its start.
    if (isClosed())
        deleteLater();
}

// Reads the preferences, opens the log, makes the two radio choices, empties the hidden label, the
// caption, Centered Print and the preview, shows the version and fills the list, in that order. It
// stops as soon as the window is closed.
void winMain::startSequence()
{
    const bool read = modGlobals::ReadPrefsFile();
    if (isClosed())
        return; // Quit in the preferences window: the program is ending
    // Preferences that could not be read end the start by closing this window.
    if (!read) {
        Close();
        return;
    }
    modGlobals::OpenDatabase();
    if (isClosed())
        return;
    // Turning these on runs their handlers: single selection and the first
    // fill, then the "PSE QSL" caption.
    rbSingleQSO()->setChecked(true);
    if (isClosed())
        return;
    rbPlease()->setChecked(true);
    if (isClosed())
        return;
    // The hidden window's label text is emptied before that window is hidden.
    StyledText::setText(::winHidden()->textAreaLabel()->document(), QString());
    ::winHidden()->Hide();
    statTxtMultiLabels()->setText(QString());
    // Runs the check box's handler only if the box was checked.
    ckBoxCenterPrint()->setChecked(false);
    StyledText::setText(textAreaVisible()->document(), QString());
    statTextVersion()->setText(QStringLiteral("V. ") + App()->ShortVersion + QStringLiteral(" Universal"));
    // The last step: the list is filled with the query held in modGlobals::strSQL.
    modGlobals::UpdateListBox(modGlobals::strSQL);
}

// The hidden window is closed together with the main window.
void winMain::Event_Close()
{
    ::winHidden()->Close();
}

bool winMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_textQSLVia && event->type() == QEvent::FocusOut) {
        // A menu popping up or another window coming forward leaves the focus in the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A focus-out of any other kind counts as the operator leaving the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            textQSLVia_LostFocus();
    }
    // The focus event is always passed on, so the filter never consumes it and the field handles
    // its own focus loss.
    return BWindow::eventFilter(watched, event);
}

} // namespace ui

// Returns the first main window among the open windows.
ui::winMain* openWinMain()
{
    for (BWindow* w : BWindow::openWindows())
        if (auto* m = qobject_cast<ui::winMain*>(w))
            return m;
    return nullptr;
}

// A new window builds its controls in its constructor, and its Open event runs through runOpen
// before it is returned.
ui::winMain* winMain()
{
    if (ui::winMain* open = openWinMain())
        return open;
    auto* w = new ui::winMain;
    w->runOpen();
    return w;
}
