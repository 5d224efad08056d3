// The hyperlink label and the About window: link colours and opening, texts,
// hiding a control, OK and Return, File > Close, one window, the error trail.
#include "Fixtures.h"
#include "TestMain.h"

#include "AquaAboutBox.h"
#include "BWindow.h"
#include "RuntimeException.h"
#include "StaticURL.h"

#include <QAction>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>

using testsupport::scripted;

namespace {


// Stands for the default browser and mail program: records every link it is given.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    // Every link handed to the recorder, in order. init empties it before each case.
    QStringList opened;
public slots:
    // QDesktopServices calls this slot by its name, which initTestCase passes as "open".
    void open(const QUrl& url)
    {
        opened << url.toString();
    }
};

// One recorder serves the whole run, so it outlives every handler registration made in
// initTestCase.
LinkRecorder& links()
{
    static LinkRecorder r;
    return r;
}

// A second window used to take activation away from the About window.
class OtherWindow : public BWindow {
public:
    OtherWindow() : BWindow(QStringLiteral("other"), props()) {}

private:
    static Properties props()
    {
        Properties p;
        p.title = QStringLiteral("other");
        p.width = 200;
        p.height = 100;
        return p;
    }
};

// Sends a mouse event as the platform would and says whether the label took it.
bool sendMouse(QWidget* w, QEvent::Type type, QPoint at)
{
    // After a release no button is held any longer, so only press and move events carry the left
    // button as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    // Starting the event as not accepted makes the return value show whether the label's handler
    // accepted it.
    e.setAccepted(false);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

void sendEnter(QWidget* w)
{
    // (5, 5) lies inside the 236 x 13 link of the fixture.
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(w, &e);
}

void sendLeave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A link as the About window lays it out: 236 x 13, layout colour 0, 0, 204.
struct LinkFixture {
    QWidget holder;
    StaticURL* link;
    LinkFixture()
    {
        // The holder owns the label and deletes it when the fixture goes.
        link = new StaticURL(&holder);
        link->setGeometry(10, 10, 236, 13);
        link->setTextColor(QColor(0, 0, 204));
        link->setText(QStringLiteral("https://text.example.org/page"));
        holder.resize(300, 40);
        holder.show();
    }
};

QString textOf(QWidget* w)
{
    // Any type other than these gives "<no text>", so a check against an unexpected widget fails
    // visibly.
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text();
    return QStringLiteral("<no text>");
}

QList<int> topsOf(ui::AquaAboutBox* w)
{
    QList<int> tops;
    // The tops follow the order of controls(), which the data rows below rely on.
    for (QWidget* c : w->controls())
        tops << c->y();
    return tops;
}

const QString kNotOnWindow = QStringLiteral("The control to hide is not on the About window.");

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both schemes the links use are routed to the recorder, so clicks open no browser or mail
        // program.
        for (const char* scheme : {"https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &links(), "open");
    }
    void cleanupTestCase()
    {
        for (const char* scheme : {"https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init()
    {
        scripted().clear();
        links().opened.clear();
    }
    // versionIsReadFromTheApplication changes ShortVersion, so it is put back here. Closing every
    // window makes AquaAboutBox() build a new window in the next case.
    void cleanup()
    {
        App()->ShortVersion = QStringLiteral("4.0");
        testsupport::closeAllWindows();
    }

    // ------------------------------------------------------------ StaticURL

    void linkColourAfterEachNotification_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QColor>("colour");
        // Blue is the resting colour after Open, magenta the colour while hovered, and red the
        // colour while pressed.
        const QColor blue(0, 0, 255), magenta(255, 0, 255), red(255, 0, 0), green(0, 128, 0);
        QTest::newRow("open") << QStringList{"open"} << blue;
        QTest::newRow("owner sets a colour in Open") << QStringList{"openGreen"} << green;
        // The colour the owner sets in Open lasts only until the first mouse notification. After
        // that, leaving gives blue.
        QTest::newRow("owner colour until the first mouse notification") << QStringList{"openGreen", "exit"} << blue;
        QTest::newRow("enter") << QStringList{"open", "enter"} << magenta;
        QTest::newRow("enter, exit") << QStringList{"open", "enter", "exit"} << blue;
        QTest::newRow("enter, press") << QStringList{"open", "enter", "press"} << red;
        QTest::newRow("press, exit while held") << QStringList{"open", "press", "exit"} << blue;
        // Entering again while the button is still held gives magenta, not red.
        QTest::newRow("press, enter while held") << QStringList{"open", "press", "exit", "enter"} << magenta;
        // After a release the colour goes back to blue even while the pointer stays over the link.
        QTest::newRow("release inside, pointer still over it")
            << QStringList{"open", "enter", "press", "releaseInside"} << blue;
        QTest::newRow("release outside") << QStringList{"open", "enter", "press", "releaseOutside"} << blue;
        QTest::newRow("release inside, leave, enter again")
            << QStringList{"open", "enter", "press", "releaseInside", "exit", "enter"} << magenta;
    }
    void linkColourAfterEachNotification()
    {
        QFETCH(QStringList, steps);
        QFETCH(QColor, colour);
        LinkFixture f;
        QCOMPARE(f.link->TextColor(), QColor(0, 0, 204));
        // A step name that matches no branch does nothing.
        for (const QString& step : steps) {
            if (step == QLatin1String("open")) {
                f.link->Event_Open();
            } else if (step == QLatin1String("openGreen")) {
                QObject::connect(f.link, &StaticURL::Open, f.link,
                                 [](StaticURL* me) { me->setTextColor(QColor(0, 128, 0)); });
                f.link->Event_Open();
            } else if (step == QLatin1String("enter")) {
                sendEnter(f.link);
            } else if (step == QLatin1String("exit")) {
                sendLeave(f.link);
            } else if (step == QLatin1String("press")) {
                QVERIFY2(sendMouse(f.link, QEvent::MouseButtonPress, QPoint(100, 6)), "the press is claimed");
            } else if (step == QLatin1String("releaseInside")) {
                sendMouse(f.link, QEvent::MouseButtonRelease, QPoint(100, 6));
            } else if (step == QLatin1String("releaseOutside")) {
                // y = 40 lies below the link's height of 13.
                sendMouse(f.link, QEvent::MouseButtonRelease, QPoint(100, 40));
            }
        }
        QCOMPARE(f.link->TextColor(), colour);
        // Every row also checks that the underline stays on.
        QVERIFY(f.link->Underline());
    }

    void releasePosition_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("opens");
        // With the fixture's 236 x 13 link, only a release with 0 < x < 236 and 0 < y < 13 opens
        // the link. Both edges on zero and both edges on the size count as outside.
        QTest::newRow("X = 0") << 0 << 6 << false;
        QTest::newRow("Y = 0") << 100 << 0 << false;
        QTest::newRow("X = 1, Y = 1") << 1 << 1 << true;
        QTest::newRow("X = Width - 1, Y = Height - 1") << 235 << 12 << true;
        QTest::newRow("X = Width") << 236 << 6 << false;
        QTest::newRow("Y = Height") << 100 << 13 << false;
        QTest::newRow("negative X") << -5 << 6 << false;
        QTest::newRow("negative Y") << 100 << -1 << false;
    }
    void releasePosition()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, opens);
        LinkFixture f;
        f.link->Event_Open();
        f.link->URL = QStringLiteral("https://link.example.org/");
        QTest::mousePress(f.link, Qt::LeftButton, Qt::NoModifier, QPoint(100, 6));
        QVERIFY(links().opened.isEmpty()); // a press alone opens nothing
        QCOMPARE(f.link->TextColor(), QColor(255, 0, 0));
        QTest::mouseRelease(f.link, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        // Whether or not the release opens anything, the colour goes back to blue.
        QCOMPARE(links().opened, opens ? QStringList{QStringLiteral("https://link.example.org/")} : QStringList{});
        QCOMPARE(f.link->TextColor(), QColor(0, 0, 255));
    }

    void linkThatOpens_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("opened");
        // With URL empty, the label's text is opened and Email is never used. A set URL always
        // wins over both.
        QTest::newRow("URL empty: the text") << "" << "https://text.example.org/page" << "" << "https://text.example.org/page";
        QTest::newRow("URL empty, Email set: still the text")
            << "" << "https://text.example.org/other" << "mailto:unused@example.org" << "https://text.example.org/other";
        QTest::newRow("URL set: the URL") << "mailto:op@example.org" << "https://text.example.org/page" << ""
                                          << "mailto:op@example.org";
        QTest::newRow("URL and Email set: the URL") << "https://url.example.org/" << "https://text.example.org/page"
                                                    << "mailto:unused@example.org" << "https://url.example.org/";
    }
    void linkThatOpens()
    {
        QFETCH(QString, url);
        QFETCH(QString, text);
        QFETCH(QString, email);
        QFETCH(QString, opened);
        LinkFixture f;
        f.link->Event_Open();
        f.link->URL = url;
        f.link->Email = email;
        f.link->setText(text);
        // A click at (50, 6) is well inside the link, so only the choice of target is under test.
        QTest::mouseClick(f.link, Qt::LeftButton, Qt::NoModifier, QPoint(50, 6));
        QCOMPARE(links().opened, QStringList{opened});
    }

    void ownerOpenErrorCarriesTheLinkLocation()
    {
        LinkFixture f;
        QObject::connect(f.link, &StaticURL::Open, f.link, [](StaticURL*) {
            // The error message is a trail of places, one per line, separated by \r. StaticURL
            // adds its own place after the owner's.
            throw RuntimeException(QStringLiteral("owner failed\rOwner.Open"));
        });
        try {
            f.link->Event_Open();
            QFAIL("the owner's error was swallowed");
        } catch (const RuntimeException& e) {
            QCOMPARE(e.Message, QStringLiteral("owner failed\rOwner.Open\rStaticURL.Open"));
        }
        // Blue and underline were set before the owner ran.
        QCOMPARE(f.link->TextColor(), QColor(0, 0, 255));
        QVERIFY(f.link->Underline());
    }

    // --------------------------------------------------------- AquaAboutBox

    void windowTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "name" << "Brevito";
        QTest::newRow("version") << "version" << "Version 4.0 Universal";
        // findChild looks up each control by object name, so a renamed control fails the
        // QVERIFY(c).
        QTest::newRow("description") << "description"
                                     << "This program reads the MacLoggerDX SQL database and enables QSO info "
                                        "printing on an 8253 Label.";
        QTest::newRow("credits") << "credits" << ui::AquaAboutBox::Texts::standard().kAppAboutBoxCredits;
        QTest::newRow("copyright") << "copyright" << QStringLiteral("Copyright \u00A9 Quenbrook");
        QTest::newRow("homePage") << "homePage" << "MacLoggerDx Home Page";
        QTest::newRow("StaticText1") << "StaticText1" << "Quenbrook";
        QTest::newRow("email") << "email" << "brevito@example.org";
        QTest::newRow("PushButton1") << "PushButton1" << "OK";
    }
    void windowTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        ui::AquaAboutBox* w = AquaAboutBox();
        QWidget* c = w->findChild<QWidget*>(control);
        QVERIFY(c);
        QCOMPARE(textOf(c), text);
        QVERIFY(!c->isHidden());
        // The credits must hold text for every row, not only the credits row.
        QVERIFY(!w->credits()->toPlainText().isEmpty());
    }

    void linksOfTheWindow()
    {
        ui::AquaAboutBox* w = AquaAboutBox();
        QCOMPARE(w->homePage()->URL, QStringLiteral("https://macloggerdx.example.org/"));
        QCOMPARE(w->email()->URL, QStringLiteral("mailto:brevito@example.org"));
        QCOMPARE(w->homePage()->TextColor(), QColor(0, 0, 255));
        QVERIFY(w->email()->Underline());
        // 118 is about half of the 236-pixel width, so the click lands inside both links.
        QTest::mouseClick(w->homePage(), Qt::LeftButton, Qt::NoModifier, QPoint(118, 6));
        QTest::mouseClick(w->email(), Qt::LeftButton, Qt::NoModifier, QPoint(118, 6));
        // The links open in click order: the home page first, then the mail address.
        QCOMPARE(links().opened, (QStringList{QStringLiteral("https://macloggerdx.example.org/"),
                                              QStringLiteral("mailto:brevito@example.org")}));
    }

    void versionIsReadFromTheApplication()
    {
        App()->ShortVersion = QStringLiteral("9.12");
        QCOMPARE(AquaAboutBox()->version()->text(), QStringLiteral("Version 9.12 Universal"));
    }

    void windowShape()
    {
        ui::AquaAboutBox* w = AquaAboutBox();
        QVERIFY(w->isVisible());
        // The content area and the window share the 284 x 340 size.
        QCOMPARE(w->content()->size(), QSize(284, 340));
        QCOMPARE(w->size(), QSize(284, 340));
        QVERIFY(w->windowTitle().isEmpty());
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
        const QList<QRect> expected = {{24, 61, 236, 19}, {24, 92, 236, 12}, {24, 106, 236, 48},
                                       {24, 182, 236, 59}, {24, 295, 236, 12}, {24, 313, 236, 13},
                                       {44, 7, 196, 62},  {24, 157, 236, 13}, {96, 253, 80, 20}};
        QCOMPARE(w->controls().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(w->controls().at(i)->geometry(), expected.at(i));
        QCOMPARE(w->StaticText1()->palette().color(QPalette::WindowText), QColor(89, 172, 104));
        const QFont maker = w->StaticText1()->font();
        QVERIFY(maker.bold() && maker.italic());
        // 196 is the width of StaticText1 in the expected geometry.
        QVERIFY2(QFontMetrics(maker).horizontalAdvance(w->StaticText1()->text()) <= 196, "the maker's name is clipped");
        QVERIFY(w->PushButton1()->isDefault());
    }

    void hideControl_data()
    {
        QTest::addColumn<QStringList>("hide");
        QTest::addColumn<QList<int>>("tops");
        // Hiding a control shifts it and every later control in control order by the distance from
        // its top to the next control's top, and shortens the window by the same amount. For email
        // (top 157), the next control is PushButton1 at 253, so both move up 96 and the height
        // drops from 340 to 244.
        QTest::addColumn<int>("height");
        // Control order: name, version, description, credits, copyright,
        // homePage, StaticText1, email, PushButton1.
        QTest::newRow("email") << QStringList{"email"} << QList<int>{61, 92, 106, 182, 295, 313, 7, 61, 157} << 244;
        // Description sits at 106 and credits at 182, so the shift is 76. Credits moves from 182
        // to 106, StaticText1 from 7 to -69, and the height becomes 264.
        QTest::newRow("description") << QStringList{"description"}
                                     << QList<int>{61, 92, 30, 106, 219, 237, -69, 81, 177} << 264;
        // Hiding a control that is already hidden moves nothing further.
        QTest::newRow("email, then email again") << QStringList{"email", "email"}
                                                 << QList<int>{61, 92, 106, 182, 295, 313, 7, 61, 157} << 244;
        // StaticText1 (top 7) lies above homePage (top 313), so the distance is -306. The later
        // controls move down 306 and the height grows to 646.
        QTest::newRow("homePage: next in order lies above")
            << QStringList{"homePage"} << QList<int>{61, 92, 106, 182, 295, 619, 313, 463, 559} << 646;
    }
    void hideControl()
    {
        QFETCH(QStringList, hide);
        QFETCH(QList<int>, tops);
        QFETCH(int, height);
        ui::AquaAboutBox* w = AquaAboutBox();
        for (const QString& name : hide)
            w->hideControl(w->findChild<QWidget*>(name));
        QCOMPARE(topsOf(w), tops);
        QCOMPARE(w->content()->height(), height);
        QCOMPARE(w->height(), height);
        // Only the controls named in the row end up hidden.
        for (QWidget* c : w->controls())
            QCOMPARE(c->isHidden(), hide.contains(c->objectName()));
    }

    void emptyTextsAtOpen_data()
    {
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("homePageText");
        QTest::newRow("description") << "description" << "description" << 264 << "MacLoggerDx Home Page";
        QTest::newRow("credits") << "credits" << "credits" << 227 << "MacLoggerDx Home Page";
        // An empty home page text hides nothing. The link then shows its address, and the height
        // stays 340.
        QTest::newRow("home page text: shows the address") << "homePageText" << "" << 340
                                                           << "https://macloggerdx.example.org/";
        // An empty address hides its link with the same shift as hiding it directly: 646 for
        // homePage and 244 for email.
        QTest::newRow("home page address: hidden") << "homePageURL" << "homePage" << 646 << "MacLoggerDx Home Page";
        QTest::newRow("mail address link: hidden") << "emailURL" << "email" << 244 << "MacLoggerDx Home Page";
    }
    void emptyTextsAtOpen()
    {
        QFETCH(QString, empty);
        QFETCH(QString, hidden);
        QFETCH(int, height);
        QFETCH(QString, homePageText);
        // Each row clears one field of the standard texts and builds the window from that copy
        // instead of through AquaAboutBox().
        ui::AquaAboutBox::Texts t = ui::AquaAboutBox::Texts::standard();
        if (empty == QLatin1String("description")) t.kAppAboutBoxDescription.clear();
        if (empty == QLatin1String("credits")) t.kAppAboutBoxCredits.clear();
        if (empty == QLatin1String("homePageText")) t.kAppHomePageString.clear();
        if (empty == QLatin1String("homePageURL")) t.kAppHomePageURL.clear();
        if (empty == QLatin1String("emailURL")) t.kAppEmailURL.clear();
        auto* w = new ui::AquaAboutBox(t);
        w->runOpen();
        for (QWidget* c : w->controls())
            QCOMPARE(c->isHidden(), c->objectName() == hidden);
        QCOMPARE(w->height(), height);
        QCOMPARE(w->homePage()->text(), homePageText);
    }

    void okAndKeys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        // Return and Enter close the window even while the credits text area holds the focus.
        QTest::newRow("Return, credits focused") << "credits" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter, credits focused") << "credits" << int(Qt::Key_Enter) << true;
        QTest::newRow("Return, OK focused") << "PushButton1" << int(Qt::Key_Return) << true;
        // Escape never closes the About window, whichever widget has the focus.
        QTest::newRow("Escape, credits focused") << "credits" << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape, OK focused") << "PushButton1" << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape, window itself") << "" << int(Qt::Key_Escape) << false;
    }
    void okAndKeys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        ui::AquaAboutBox* w = AquaAboutBox();
        // An empty name in the row sends the key to the window itself.
        QWidget* target = focus.isEmpty() ? static_cast<QWidget*>(w) : w->findChild<QWidget*>(focus);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(w->isClosed(), closes);
    }

    void okButtonCloses()
    {
        ui::AquaAboutBox* w = AquaAboutBox();
        QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
        QVERIFY(w->isClosed());
        // A closed About window is not reused: the next call builds a new one.
        QVERIFY(AquaAboutBox() != w); // the next About is a new window
    }

    void fileCloseOnlyWhileFrontmost_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("File > Close") << false;
        QTest::newRow("Command-W") << true;
    }
    void fileCloseOnlyWhileFrontmost()
    {
        QFETCH(bool, byShortcut);
        ui::AquaAboutBox* about = AquaAboutBox();
        auto* other = new OtherWindow;
        other->runOpen();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        // While another window is frontmost, File > Close is disabled, and dispatching it by name
        // leaves the About window open.
        QVERIFY(!FileClose()->isEnabled());
        App()->dispatchMenu(QStringLiteral("FileClose"));
        QVERIFY(!about->isClosed());

        about->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QVERIFY(FileClose()->isEnabled());
        if (byShortcut)
            QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
        else
            FileClose()->trigger();
        QVERIFY(about->isClosed());
        // Only the frontmost window closes, and no dialog is shown on the way.
        QVERIFY(!other->isClosed());
        QVERIFY(scripted().log().isEmpty());
    }

    void secondAboutBringsTheSameWindowForward()
    {
        App()->dispatchMenu(QStringLiteral("AppleAbout"));
        ui::AquaAboutBox* first = AquaAboutBox();
        QVERIFY(first->isVisible());
        // Changing the name's text shows whether the second About sets the texts again.
        first->name()->setText(QStringLiteral("touched"));
        auto* other = new OtherWindow;
        other->runOpen();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));

        App()->dispatchMenu(QStringLiteral("AppleAbout"));
        QCOMPARE(AquaAboutBox(), first);
        QVERIFY(QTest::qWaitForWindowActive(first));
        QCOMPARE(first->name()->text(), QStringLiteral("touched")); // its texts are not set again
        // Only one About window may be open after the second command.
        int abouts = 0;
        for (BWindow* w : BWindow::openWindows())
            abouts += qobject_cast<ui::AquaAboutBox*>(w) ? 1 : 0;
        QCOMPARE(abouts, 1);
    }

    void hideControlErrorTrail()
    {
        ui::AquaAboutBox::Texts t = ui::AquaAboutBox::Texts::standard();
        // The credits are emptied before opening, and the window is then opened with runOpen.
        t.kAppAboutBoxCredits.clear();
        auto* w = new ui::AquaAboutBox(t);
        w->runOpen();
        // A text area that is not one of the window's controls cannot be hidden.
        QWidget elsewhere;
        auto* stray = new QTextEdit(&elsewhere);
        // Each level appends its place to the trail: first the hide, then the credits' Open
        // handler that called it.
        const QString trail = kNotOnWindow + QStringLiteral("\rAquaAboutBox.HideControl\rAquaAboutBox.Credits.Open");
        try {
            w->credits_Open(stray);
            QFAIL("hideControl raised nothing");
        } catch (const RuntimeException& e) {
            QCOMPARE(e.Message, trail);
        }
        // Raised from an event, it ends at the platform's report.
        QMetaObject::invokeMethod(w, [w, stray] { w->credits_Open(stray); }, Qt::QueuedConnection);
        // Delivering the pending meta-call events runs the queued call now, so the log can be
        // checked straight away.
        QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("error:") + trail});
        // The failed hide leaves the stray text area visible.
        QVERIFY(!stray->isHidden());

        // The last control in control order has none to measure the gap to.
        try {
            w->hideControl(w->PushButton1());
            QFAIL("hiding the last control raised nothing");
        } catch (const RuntimeException& e) {
            // Only the end of the trail is checked here.
            QVERIFY2(e.Message.endsWith(QStringLiteral("\rAquaAboutBox.HideControl")), qPrintable(e.Message));
        }
        // The failed hide leaves the button showing.
        QVERIFY(!w->PushButton1()->isHidden());
    }
};

// Expands to a main() that prepares the environment and the application and then runs every slot
// of TestAbout.
BREVITO_TEST_MAIN(TestAbout)
#include "test_about.moc"
