// The preferences window: its controls, its Open event and its handlers, Save
// among them. The rest of it: the close protocol in CancelDialogBox.cpp, the
// preferences file it reads and writes in PrefsFile.cpp (its text in
// PrefsFormat.cpp), the required fields in RequiredFields.cpp.
#include "winPreferences.h"

#include "Dialogs.h"
#include "FileTypes1.h"
#include "FolderItem.h"
#include "ListQueries.h"
#include "QsoCells.h"
#include "RequiredFields.h"
#include "StyledText.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <iterator>
#include <limits>

namespace {

BWindow::Properties props()
{
    BWindow::Properties p;
    p.title = QStringLiteral("Preferences");
    p.width = 611;
    p.height = 380;
    p.resizable = true;
    p.minimiseButton = true;
    p.closeButton = true;
    // Modeless, yet a click on the main window does not put it and its
    // unsaved edits out of sight.
    p.owned = true;
    return p;
}

const QColor kRed(255, 0, 0);

QLabel* makeLabel(QWidget* content, const char* name, const QString& text, int l, int t, int w, int h)
{
    auto* c = new QLabel(text, content);
    c->setObjectName(QLatin1String(name));
    placeControl(c, content, l, t, w, h);
    c->setAutoFillBackground(true); // opaque
    c->setTextInteractionFlags(Qt::NoTextInteraction);
    c->setWordWrap(false);
    c->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

// The red required-field stars: the glyph sits high in its line, so the
// text is set from the top of the label.
QLabel* makeStar(QWidget* content, const char* name, int l, int t, bool centred)
{
    QLabel* c = makeLabel(content, name, QStringLiteral("*"), l, t, 18, 31);
    QFont f = c->font();
    f.setPixelSize(32); // one point is one pixel throughout the program
    f.setBold(true);
    c->setFont(f);
    QPalette pal = c->palette();
    pal.setColor(QPalette::WindowText, kRed);
    c->setPalette(pal);
    c->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    return c;
}

QLineEdit* makeField(QWidget* content, const char* name, int l, int t, int w, int h)
{
    auto* c = new QLineEdit(content);
    c->setObjectName(QLatin1String(name));
    placeControl(c, content, l, t, w, h);
    c->setFrame(true);
    c->setFocusPolicy(Qt::StrongFocus);
    c->setMaxLength(std::numeric_limits<int>::max()); // no length limit: a longer value is kept whole
    return c;
}

QPushButton* makeButton(QWidget* content, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* c = new QPushButton(caption, content);
    c->setObjectName(QLatin1String(name));
    placeControl(c, content, l, t, w, h);
    c->setAutoDefault(false);
    c->setFocusPolicy(Qt::NoFocus); // buttons are not in the keyboard order
    return c;
}

template <class T>
T* control(const BWindow* w, const char* name)
{
    return w->content()->findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

} // namespace

namespace ui {

winPreferences::winPreferences() : BWindow(QStringLiteral("winPreferences"), props())
{
    Layout();
    CreateControls();
    // None at the first start, or after a start that failed to connect: a
    // main window made later takes this one over (winMain's constructor).
    setOwner(openWinMain());
}

void winPreferences::Layout()
{
    // Title, size, resizing and title-bar buttons come with the window's properties.
}

void winPreferences::CreateControls()
{
    _CreateControls0();
}

void winPreferences::_CreateControls0()
{
    QWidget* c = content();

    makeLabel(c, "StaticText1", QStringLiteral(" SQL File Location"), 45, 29, 125, 20);
    makeField(c, "textName", 164, 116, 402, 22);
    makeField(c, "textAddr1", 164, 148, 402, 22);
    makeField(c, "textAddr2", 164, 181, 402, 22);
    makeField(c, "textCityEtc", 164, 212, 402, 22);
    QLineEdit* path = makeField(c, "textSQLFileLocation", 45, 51, 521, 22);
    path->setReadOnly(true);
    path->setFocusPolicy(Qt::ClickFocus); // selectable with the mouse, never reached by Tab
    path->setAttribute(Qt::WA_MacShowFocusRect, false);
    makeLabel(c, "StaticText2", QStringLiteral("Name"), 45, 119, 100, 20);
    makeLabel(c, "StaticText3", QStringLiteral("Address 1"), 45, 152, 100, 20);
    makeLabel(c, "StaticText4", QStringLiteral("Address 2"), 45, 184, 100, 20);
    makeLabel(c, "StaticText5", QStringLiteral("City, State, Zip"), 45, 216, 100, 20);
    makeLabel(c, "StaticText6", QStringLiteral("Call"), 45, 92, 77, 20);
    makeField(c, "textCall", 164, 83, 170, 22);
    QPushButton* cancel = makeButton(c, "butCancel", QStringLiteral("Cancel"), 393, 251, 80, 20);
    connect(cancel, &QPushButton::clicked, this, &winPreferences::butCancel_Action);
    QPushButton* save = makeButton(c, "butSave", QStringLiteral("Save"), 485, 251, 80, 20);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &winPreferences::butSave_Action);
    QPushButton* change = makeButton(c, "butChange", QStringLiteral("Change SQL File Location"), 365, 19, 190, 20);
    connect(change, &QPushButton::clicked, this, &winPreferences::butChange_Action);
    makeField(c, "textCountry", 164, 249, 218, 22);
    makeLabel(c, "StaticText7", QStringLiteral("Country"), 45, 251, 100, 20);
    makeField(c, "TextGridSquare", 164, 319, 217, 22);
    makeLabel(c, "StaticText8", QStringLiteral("County"), 45, 286, 100, 20);
    makeLabel(c, "StaticText9", QStringLiteral("Grid Square"), 45, 321, 100, 20);
    makeField(c, "TextCounty", 164, 284, 217, 23);
    makeStar(c, "StaticText10", 15, 49, true);
    makeStar(c, "StaticText11", 142, 83, true);
    makeStar(c, "StaticText12", 142, 116, true);
    makeStar(c, "StaticText13", 142, 148, true);
    makeStar(c, "StaticText14", 142, 212, true);
    makeStar(c, "StaticText15", 142, 249, true);
    makeStar(c, "StaticText16", 142, 346, false);
    QLabel* legend = makeLabel(c, "StaticText17", QStringLiteral("= Required Fields"), 164, 346, 217, 23);
    QFont bold = legend->font();
    bold.setBold(true);
    legend->setFont(bold);
    QPalette pal = legend->palette();
    pal.setColor(QPalette::WindowText, kRed);
    legend->setPalette(pal);
    QPushButton* quit = makeButton(c, "butQuit", QStringLiteral("Quit"), 439, 304, 80, 20);
    connect(quit, &QPushButton::clicked, this, &winPreferences::butQuit_Action);

    // Tab goes round the eight editable fields and nothing else.
    QWidget* order[] = {textCall(), textName(), textAddr1(), textAddr2(),
                        textCityEtc(), textCountry(), TextCounty(), TextGridSquare()};
    for (int i = 0; i + 1 < int(std::size(order)); ++i)
        setTabOrder(order[i], order[i + 1]);
}

QLabel* winPreferences::StaticText1() const { return control<QLabel>(this, "StaticText1"); }
QLineEdit* winPreferences::textName() const { return control<QLineEdit>(this, "textName"); }
QLineEdit* winPreferences::textAddr1() const { return control<QLineEdit>(this, "textAddr1"); }
QLineEdit* winPreferences::textAddr2() const { return control<QLineEdit>(this, "textAddr2"); }
QLineEdit* winPreferences::textCityEtc() const { return control<QLineEdit>(this, "textCityEtc"); }
QLineEdit* winPreferences::textSQLFileLocation() const { return control<QLineEdit>(this, "textSQLFileLocation"); }
QLabel* winPreferences::StaticText2() const { return control<QLabel>(this, "StaticText2"); }
QLabel* winPreferences::StaticText3() const { return control<QLabel>(this, "StaticText3"); }
QLabel* winPreferences::StaticText4() const { return control<QLabel>(this, "StaticText4"); }
QLabel* winPreferences::StaticText5() const { return control<QLabel>(this, "StaticText5"); }
QLabel* winPreferences::StaticText6() const { return control<QLabel>(this, "StaticText6"); }
QLineEdit* winPreferences::textCall() const { return control<QLineEdit>(this, "textCall"); }
QPushButton* winPreferences::butCancel() const { return control<QPushButton>(this, "butCancel"); }
QPushButton* winPreferences::butSave() const { return control<QPushButton>(this, "butSave"); }
QPushButton* winPreferences::butChange() const { return control<QPushButton>(this, "butChange"); }
QLineEdit* winPreferences::textCountry() const { return control<QLineEdit>(this, "textCountry"); }
QLabel* winPreferences::StaticText7() const { return control<QLabel>(this, "StaticText7"); }
QLineEdit* winPreferences::TextGridSquare() const { return control<QLineEdit>(this, "TextGridSquare"); }
QLabel* winPreferences::StaticText8() const { return control<QLabel>(this, "StaticText8"); }
QLabel* winPreferences::StaticText9() const { return control<QLabel>(this, "StaticText9"); }
QLineEdit* winPreferences::TextCounty() const { return control<QLineEdit>(this, "TextCounty"); }
QLabel* winPreferences::StaticText10() const { return control<QLabel>(this, "StaticText10"); }
QLabel* winPreferences::StaticText11() const { return control<QLabel>(this, "StaticText11"); }
QLabel* winPreferences::StaticText12() const { return control<QLabel>(this, "StaticText12"); }
QLabel* winPreferences::StaticText13() const { return control<QLabel>(this, "StaticText13"); }
QLabel* winPreferences::StaticText14() const { return control<QLabel>(this, "StaticText14"); }
QLabel* winPreferences::StaticText15() const { return control<QLabel>(this, "StaticText15"); }
QLabel* winPreferences::StaticText16() const { return control<QLabel>(this, "StaticText16"); }
QLabel* winPreferences::StaticText17() const { return control<QLabel>(this, "StaticText17"); }
QPushButton* winPreferences::butQuit() const { return control<QPushButton>(this, "butQuit"); }

void winPreferences::butCancel_Action()
{
    modGlobals::strButton = QStringLiteral("Cancel");
    ::winPreferences()->Close();
}

void winPreferences::butQuit_Action()
{
    modGlobals::strButton = QStringLiteral("Quit");
    ::winPreferences()->Close();
}

void winPreferences::butSave_Action()
{
    using namespace modGlobals;
    QPointer<winPreferences> self(this);

    // 1. Taken over before the test, so a refused Save leaves them in memory.
    strSQLFileLocation = textSQLFileLocation()->text();
    strCall = textCall()->text();
    strName = textName()->text();
    strAddr1 = textAddr1()->text();
    strAddr2 = textAddr2()->text();
    strCityEtc = textCityEtc()->text();
    strCountry = textCountry()->text();
    strCounty = TextCounty()->text();
    strGridSquare = TextGridSquare()->text();

    // 2. to 4.
    strButton = QStringLiteral("Save");
    if (RequiredFields::anyBlank()) {
        CancelDialogBox();
        return;
    }

    // 5. to 7. The read-back connects a new database object; its failures
    // are reported there, and Save goes on.
    strButton.clear();
    WritePrefsFile();
    // Reading the old file back would replace the operator's values with it
    // and the window would close: the edits stay in the window instead.
    if (PrefsFileWriteFailed())
        return;
    ReadPrefsFile();
    OpenDatabase();

    // 8.
    const QsoCells::Layout layout = QsoCells::layoutFor(strSQLRSD);
    if (layout == QsoCells::Layout::MacLoggerDX) {
        // A log whose schema has no entry names no table either: the list
        // query was not built, as when the lookup failed.
        if (!recSetMLDXDB || strSQL == ListQueries::tableNameQuery()) {
            Dialogs::get().MsgBox(QStringLiteral("Error in SQL String in winPreferences butSave-Action: ") + strSQL);
            return;
        }
        strSQL = ListQueries::tableNameQuery();
        recSetMLDXDB = MLDXdb ? MLDXdb->SQLSelect(strSQL) : nullptr;
        if (!recSetMLDXDB || recSetMLDXDB->atEnd()) {
            Dialogs::get().MsgBox(QStringLiteral("Error in SQL String in winPreferences-Save: ") + strSQL);
            return;
        }
        strSQLTableName = recSetMLDXDB->IdxField(1);
        // Read to the end, so that no open statement keeps a lock on the log.
        while (!recSetMLDXDB->atEnd())
            recSetMLDXDB->MoveNext();
    }
    strSQL = ListQueries::listQuery(layout, strSQLTableName);
    strSQLPattern = QString();

    // 9. to 11. When no main window was open, step 7 made one and ran its
    // start; if that failed again, there is nothing to refresh, and this
    // window stays open for another choice of log.
    ui::winMain* main = openWinMain();
    if (!main)
        return;
    main->statTxtMyCall()->setText(strCall);
    main->statTxtSQLFile()->setText(strSQLFileLocation);
    // The list now shows every QSO of the log just saved, so a search text
    // typed for the log before goes; a list that kept its rows keeps it too.
    const bool listed = UpdateListBox(strSQL);
    main = openWinMain();
    if (!main)
        return;
    if (listed)
        main->emptyCallSearchListedAll();
    main->rbPlease()->setChecked(true);
    main->rbTnx()->setChecked(false);
    StyledText::setText(::winHidden()->textAreaLabel()->document(), QString());
    StyledText::setText(main->textAreaVisible()->document(), QString());

    // 12. With strButton empty the close request asks nothing.
    if (self && !self->isClosed())
        ::winPreferences()->Close();
}

void winPreferences::butChange_Action()
{
    const QString chosen = Dialogs::get().ChooseOpenFile(QStringLiteral("Choose MacLoggerDX SQL File"),
                                                         FolderItem::DocumentsFolder().NativePath(),
                                                         FileTypes1::ApplicationSQL()->chooserFilter());
    if (!chosen.isEmpty())
        textSQLFileLocation()->setText(chosen);
}

bool winPreferences::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    return modGlobals::CancelDialogBox();
}

void winPreferences::Event_Open()
{
    textSQLFileLocation()->setText(modGlobals::strSQLFileLocation);
    textCall()->setText(modGlobals::strCall);
    textName()->setText(modGlobals::strName);
    textAddr1()->setText(modGlobals::strAddr1);
    textAddr2()->setText(modGlobals::strAddr2);
    textCityEtc()->setText(modGlobals::strCityEtc);
    textCountry()->setText(modGlobals::strCountry);
    TextCounty()->setText(modGlobals::strCounty);
    TextGridSquare()->setText(modGlobals::strGridSquare);
}

void winPreferences::keyPressEvent(QKeyEvent* event)
{
    // The window is not a dialog, so the default and cancel buttons are
    // pressed here: Return (or Enter) presses Save, Escape presses Cancel.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            butSave()->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (event->modifiers() == Qt::NoModifier) {
            butCancel()->click();
            return;
        }
        break;
    default:
        break;
    }
    BWindow::keyPressEvent(event);
}

} // namespace ui

ui::winPreferences* openWinPreferences()
{
    for (BWindow* w : BWindow::openWindows())
        if (auto* p = qobject_cast<ui::winPreferences*>(w))
            return p;
    return nullptr;
}

ui::winPreferences* winPreferences()
{
    static QPointer<ui::winPreferences> w;
    return singleInstance(w);
}
