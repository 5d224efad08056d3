// The About window: its controls and their Open events, OK and the Return
// key, File > Close. The rest of it: the two links in StaticURL.cpp, the
// error trail of its handlers in ErrorTrail.h, the version from App() in
// src/app/Brevito.cpp.
#include "AquaAboutBox.h"

#include "Brevito.h"
#include "ErrorTrail.h"
#include "StaticURL.h"

#include <QAction>
#include <QFontMetrics>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>

namespace {

// The window's fixed frame: 284 by 340 pixels, with no title bar and no minimise button. It cannot
// be resized, is centred and is shown as soon as it is made.
BWindow::Properties props()
{
    BWindow::Properties p;
    p.width = 284;
    p.height = 340;
    p.titleBar = false;
    p.minimiseButton = false;
    p.resizable = false;
    p.centred = true;
    p.visible = true;
    return p;
}

// Sizes are in points, and a point is a pixel here, as for every position.
QFont systemFont(int size, bool bold = false)
{
    // Starts from the application's default font so the family follows the platform. It then sets
    // a pixel size rather than a point size, so text heights match the pixel positions given to
    // placeControl.
    QFont f = QApplication::font();
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

// palette() returns a copy, so the role is changed on that copy and the whole palette is set back;
// every other role keeps its value.
void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

// Plain text format shows any markup as ordinary characters. The text given here is only a
// placeholder for layout: the matching Open handler in openControls replaces it. The maker label
// is the exception, because it gets its final text directly.
QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& layoutText, const QFont& font,
                  bool multiLine)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(objectName));
    l->setTextFormat(Qt::PlainText);
    l->setText(layoutText);
    l->setFont(font);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(multiLine);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColour(l, QPalette::WindowText, Qt::black);
    return l;
}

// URL and Email start empty, and homePage_Open or email_Open fills URL when the link's open
// notification fires. The blue set here is replaced by linkBlue in Event_Open.
StaticURL* makeLink(QWidget* parent, const char* objectName, const QString& layoutText)
{
    auto* u = new StaticURL(parent);
    u->setObjectName(QLatin1String(objectName));
    u->setText(layoutText);
    u->setFont(systemFont(10));
    u->setUnderline(true);
    u->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    u->setTextColor(QColor(0, 0, 204));
    u->URL = QString();
    u->Email = QString();
    return u;
}

} // namespace

namespace ui {

// Every field is filled, so with these texts no Open handler hides a control.
AquaAboutBox::Texts AquaAboutBox::Texts::standard()
{
    Texts t;
    t.kAppAboutBoxDescription = QStringLiteral(
        "This program reads the MacLoggerDX SQL database and enables QSO info printing on an 8253 Label.");
    t.kAppAboutBoxCredits = QStringLiteral(
        "Thanks to the operators who tried Brevito on the air and sent in their ideas for it.");
    t.kAppCopyrightPrefix = QStringLiteral("Copyright \u00A9 ");
    t.kAppAuthorName = QStringLiteral("Quenbrook");
    t.kAppHomePageString = QStringLiteral("MacLoggerDx Home Page");
    t.kAppHomePageURL = QStringLiteral("https://macloggerdx.example.org/");
    t.kAppEmail = QStringLiteral("brevito@example.org");
    t.kAppEmailURL = QStringLiteral("mailto:brevito@example.org");
    return t;
}

// Controls must exist and be listed in m_controls before openControls runs, because hideControl
// looks them up there; the menu handlers are added last.
AquaAboutBox::AquaAboutBox(const Texts& texts)
    : BWindow(QStringLiteral("AquaAboutBox"), props()), m_texts(texts)
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void AquaAboutBox::Layout()
{
    // Size, title, buttons and placement come with the window properties.
}

void AquaAboutBox::CreateControls()
{
    _CreateControls0();
    openControls();
}

void AquaAboutBox::_CreateControls0()
{
    QWidget* c = content();

    m_name = makeLabel(c, "name", QStringLiteral("myApp"), systemFont(14, true), false);
    placeControl(m_name, c, 24, 61, 236, 19);

    m_version = makeLabel(c, "version", QStringLiteral("app.shortVersion"), systemFont(10), true);
    placeControl(m_version, c, 24, 92, 236, 12);

    m_description = makeLabel(c, "description", QStringLiteral("kAppAboutBoxDescription"), systemFont(11), true);
    placeControl(m_description, c, 24, 106, 236, 48);

    // A read-only plain text box with a permanent vertical scroll bar, so a long credits text
    // scrolls within its 59 pixels instead of growing. Tab moves focus on rather than typing a
    // tab.
    m_credits = new QTextEdit(c);
    m_credits->setObjectName(QStringLiteral("credits"));
    m_credits->setReadOnly(true);
    m_credits->setAcceptRichText(false);
    m_credits->setPlainText(QStringLiteral("kAppAboutBoxCredits"));
    m_credits->setFont(systemFont(10));
    m_credits->setAlignment(Qt::AlignLeft);
    m_credits->setTabChangesFocus(true);
    m_credits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_credits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_credits->setLineWrapMode(QTextEdit::WidgetWidth);
    setTextColour(m_credits, QPalette::Base, Qt::white);
    setTextColour(m_credits, QPalette::Text, Qt::black);
    placeControl(m_credits, c, 24, 182, 236, 59);

    m_copyright = makeLabel(c, "copyright", QStringLiteral("kAppCopyrightPrefix + kAppAuthorName"), systemFont(10),
                            true);
    placeControl(m_copyright, c, 24, 295, 236, 12);

    m_homePage = makeLink(c, "homePage", QStringLiteral("kAppHomePageString"));
    placeControl(m_homePage, c, 24, 313, 236, 13);
    // Connecting here, before openControls calls Event_Open, is what lets the link receive its
    // text and URL when Open is emitted.
    connect(m_homePage, &StaticURL::Open, this, &AquaAboutBox::homePage_Open);

    QFont maker(QStringLiteral("Comic Sans MS"));
    maker.setPixelSize(40);
    maker.setBold(true);
    maker.setItalic(true);
    // Where Comic Sans is missing, the stand-in may be wider: shrink it until
    // the maker's name fits its label rather than clip it.
    const QString makerName = QStringLiteral("Quenbrook");
    // Takes one pixel off at a time, from 40 down to no less than 12. If the name measures 230
    // pixels at size 40, it shrinks until it is at most 196, the label's width. At size 12 the
    // loop stops even if the name is still wider.
    while (maker.pixelSize() > 12 && QFontMetrics(maker).horizontalAdvance(makerName) > 196)
        maker.setPixelSize(maker.pixelSize() - 1);
    m_StaticText1 = makeLabel(c, "StaticText1", makerName, maker, false);
    setTextColour(m_StaticText1, QPalette::WindowText, QColor(89, 172, 104));
    // This label sits at x 44 with width 196, narrower than the other controls at x 24 with width
    // 236; 196 is the width the loop above fits the name to.
    placeControl(m_StaticText1, c, 44, 7, 196, 62);

    m_email = makeLink(c, "email", QStringLiteral("kAppEmail"));
    placeControl(m_email, c, 24, 157, 236, 13);
    connect(m_email, &StaticURL::Open, this, &AquaAboutBox::email_Open);

    m_PushButton1 = new QPushButton(QStringLiteral("OK"), c);
    m_PushButton1->setObjectName(QStringLiteral("PushButton1"));
    // Default but not auto-default: the button is drawn as the default button, while
    // keyPressEvent, not the button's own focus handling, turns Return and Enter into a click.
    m_PushButton1->setDefault(true);
    m_PushButton1->setAutoDefault(false);
    placeControl(m_PushButton1, c, 96, 253, 80, 20);
    connect(m_PushButton1, &QPushButton::clicked, this, &AquaAboutBox::PushButton1_Action);

    m_controls = {m_name, m_version, m_description, m_credits, m_copyright,
                  m_homePage, m_StaticText1, m_email, m_PushButton1};
}

void AquaAboutBox::openControls()
{
    // All controls exist before the first one opens: hiding one moves the later ones.
    name_Open(m_name);
    version_Open(m_version);
    description_Open(m_description);
    credits_Open(m_credits);
    copyright_Open(m_copyright);
    // Each link opens through its own notification, which sets the link look and then emits Open
    // to the handler connected in _CreateControls0.
    m_homePage->Event_Open();
    m_email->Event_Open();
}

void AquaAboutBox::name_Open(QLabel* me)
{
    // Each handler catches a RuntimeException, adds its own location and throws it on; other
    // exception types pass through unchanged.
    try {
        me->setText(QStringLiteral("Brevito"));
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.Name.Open");
    }
}

void AquaAboutBox::version_Open(QLabel* me)
{
    try {
        Brevito* app = App();
        // App() is null before start-up has made the application object, and that becomes an error
        // carrying this handler's location.
        if (!app)
            throw RuntimeException(QStringLiteral("There is no application object to read the version from."));
        // With ShortVersion "4.0" the label reads "Version 4.0 Universal".
        me->setText(QStringLiteral("Version ") + app->ShortVersion + QStringLiteral(" Universal"));
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.Version.Open");
    }
}

void AquaAboutBox::description_Open(QLabel* me)
{
    try {
        // An empty description hides the label and moves it and every later control up by 76
        // pixels, the distance to credits.
        if (!m_texts.kAppAboutBoxDescription.isEmpty())
            me->setText(m_texts.kAppAboutBoxDescription);
        else
            hideControl(me);
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.Description.Open");
    }
}

void AquaAboutBox::credits_Open(QTextEdit* me)
{
    try {
        if (!m_texts.kAppAboutBoxCredits.isEmpty())
            me->setPlainText(m_texts.kAppAboutBoxCredits);
        else
            hideControl(me);
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.Credits.Open");
    }
}

void AquaAboutBox::copyright_Open(QLabel* me)
{
    try {
        // The two parts are joined with nothing between them, so the prefix carries its own
        // trailing space.
        me->setText(m_texts.kAppCopyrightPrefix + m_texts.kAppAuthorName);
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.Copyright.Open");
    }
}

void AquaAboutBox::homePage_Open(StaticURL* me)
{
    try {
        // An empty display string falls back to showing the URL, and an empty URL hides the link
        // whatever its text.
        me->setText(m_texts.kAppHomePageString);
        me->URL = m_texts.kAppHomePageURL;
        if (me->text().isEmpty())
            me->setText(me->URL);
        if (me->URL.isEmpty())
            hideControl(me);
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.HomePage.Open");
    }
}

void AquaAboutBox::email_Open(StaticURL* me)
{
    try {
        // This uses the same fallback as homePage. An empty URL hides the address, moving it and
        // the OK button up by 96 pixels, the distance from 157 to 253.
        me->setText(m_texts.kAppEmail);
        me->URL = m_texts.kAppEmailURL;
        if (me->text().isEmpty())
            me->setText(me->URL);
        if (me->URL.isEmpty())
            hideControl(me);
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.Email.Open");
    }
}

void AquaAboutBox::PushButton1_Action()
{
    // The OK button, Return and Enter all arrive here.
    Close();
}

void AquaAboutBox::AddMenuHandlers()
{
    // The handler is registered on the window itself, so Brevito::dispatchMenu tries it before any
    // application handler while this window is frontmost.
    menuHandlers.insert(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void AquaAboutBox::Event_EnableMenuItems()
{
    try {
        // This is null when there is no application object or no menu bar yet. It is called from
        // Brevito::updateMenuEnabling after the menu bar resets its automatic enabling.
        QAction* item = ::FileClose();
        if (!item)
            throw RuntimeException(QStringLiteral("The menu bar has no File > Close item."));
        item->setEnabled(true);
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.EnableMenuItems");
    }
}

bool AquaAboutBox::_FileClose_Action()
{
    try {
        Close();
        // Not handled: nothing else answers File > Close, so nothing more happens.
        return false;
    } catch (RuntimeException& e) {
        // passOnWithLocation never returns, so no value is needed after the catch.
        passOnWithLocation(e, "AquaAboutBox.FileClose");
    }
}

void AquaAboutBox::hideControl(QWidget* c)
{
    try {
        if (!c)
            throw RuntimeException(QStringLiteral("No control was given to hide."));
        // A control that is already hidden returns early, so a second call moves nothing.
        if (c->isHidden())
            return;
        const qsizetype i = m_controls.indexOf(c);
        if (i < 0)
            throw RuntimeException(QStringLiteral("The control to hide is not on the About window."));
        // The gap is measured to the next control in control order; the last one has none.
        if (i + 1 >= m_controls.size())
            throw RuntimeException(QStringLiteral("The control to hide has no control after it."));
        // The gap is measured before anything moves. For example, description at y 106 and credits
        // at y 182 give d = 76.
        const int d = m_controls.at(i + 1)->y() - c->y();
        c->hide();
        // The loop starts at i, so the hidden control moves with the rest.
        for (qsizetype j = i; j < m_controls.size(); ++j) {
            QWidget* w = m_controls.at(j);
            w->move(w->x(), w->y() - d);
        }
        // The content loses the same d, so hiding description leaves it 76 pixels shorter.
        content()->setFixedHeight(content()->height() - d);
        // If the window has a layout, it is activated again so that it takes up the new fixed
        // height.
        if (layout())
            layout()->activate();
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "AquaAboutBox.HideControl");
    }
}

void AquaAboutBox::keyPressEvent(QKeyEvent* event)
{
    // Keypad Enter arrives with the keypad modifier set, so it still counts as plain. Any other
    // modifier, such as Shift with Return, goes on to BWindow.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Return is accepted even when the button is hidden or disabled, so it never reaches
        // BWindow.
        if (m_PushButton1 && m_PushButton1->isVisible() && m_PushButton1->isEnabled())
            m_PushButton1->click();
        event->accept();
        return;
    }
    BWindow::keyPressEvent(event);
}

} // namespace ui

ui::AquaAboutBox* AquaAboutBox()
{
    // QPointer turns null when the window object is destroyed, so singleInstance is never handed a
    // pointer to a deleted window.
    static QPointer<ui::AquaAboutBox> w;
    return singleInstance(w);
}
