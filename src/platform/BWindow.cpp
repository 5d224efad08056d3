#include "BWindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {
QList<BWindow*>& registry()
{
    static QList<BWindow*> windows;
    return windows;
}

WindowEvents* g_events = nullptr;
}

void BWindow::installEvents(WindowEvents* events)
{
    g_events = events;
}

WindowEvents* BWindow::events()
{
    return g_events;
}

BWindow::BWindow(const QString& name, const Properties& props) : QWidget(nullptr), m_props(props)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false); // the program's own rule decides when it ends

    Qt::WindowFlags flags = (props.owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (props.closeButton)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (props.minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(props.titleBar ? props.title : QString());

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setMinimumSize(props.width, props.height);
    if (!props.resizable)
        m_content->setFixedSize(props.width, props.height);
    m_layout->addWidget(m_content, 1);
    if (props.resizable) {
        resize(props.width, props.height);
        setMinimumSize(64, 64);
        setMaximumSize(32000, 32000);
    } else {
        m_layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    registry().append(this);
    if (WindowEvents* receiver = events())
        receiver->windowCreated(this);
}

BWindow::~BWindow()
{
    registry().removeAll(this);
    if (!m_closed) {
        m_closed = true;
        if (WindowEvents* receiver = events())
            receiver->windowClosed(this);
    }
}

void BWindow::attachMenuBar(QMenuBar* bar)
{
    m_layout->setMenuBar(bar);
}

void BWindow::runOpen()
{
    if (m_opened)
        return;
    m_opened = true;
    QPointer<BWindow> self(this);
    Event_Open();
    if (!self || m_closed)
        return;
    if (m_props.visible) {
        if (m_props.centred)
            centre();
        show();
    }
}

void BWindow::centre()
{
    // At least as large as the content; adjustSize() would cut a window down
    // to two thirds of a small screen.
    if (layout())
        layout()->activate();
    resize(size().expandedTo(sizeHint()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = frameGeometry().size().isValid() ? frameGeometry().size() : size();
        move(centredOrigin(s, screen->availableGeometry()));
    }
}

void BWindow::Show()
{
    if (m_closed)
        return;
    if (!isVisible() && m_props.centred)
        centre();
    show();
    raise();
    activateWindow();
}

void BWindow::ShowModal()
{
    if (m_closed)
        return;
    QPointer<BWindow> self(this);
    // Qt ignores a change of modality on a visible window.
    if (isVisible() && windowModality() != Qt::ApplicationModal)
        hide();
    setWindowModality(Qt::ApplicationModal);
    if (!isVisible() && m_props.centred)
        centre();
    show();
    raise();
    activateWindow();
    if (!self || m_closed)
        return;
    QEventLoop loop;
    connect(this, &BWindow::closed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

QList<BWindow*> BWindow::openWindows()
{
    QList<BWindow*> out;
    for (BWindow* w : registry())
        if (!w->m_closed)
            out.append(w);
    return out;
}

void BWindow::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    WindowEvents* receiver = events();
    const bool quitting = receiver && receiver->isQuitting();
    if (Event_CancelClose(quitting)) {
        event->ignore();
        return;
    }
    event->accept();
    m_closed = true;
    applyToOwned(); // they no longer stand above a window that is gone
    Event_Close();
    emit closed();
    if (receiver)
        receiver->windowClosed(this);
}

void BWindow::setOwner(BWindow* owner)
{
    if (!m_props.owned || owner == this)
        return;
    m_owner = owner;
    applyOwner();
}

void BWindow::applyOwner()
{
    // The platform window exists from the first show on; until then the
    // owner is applied by that show.
    QWindow* own = windowHandle();
    if (!own)
        return;
    QWindow* parent = m_owner && !m_owner->m_closed ? m_owner->windowHandle() : nullptr;
    if (own->transientParent() == parent)
        return;
    own->setTransientParent(parent);
    // Qt's X11 platform tells the desktop only as the window is mapped: one
    // already on screen that gets an owner (a main window made while it was
    // open) is mapped again, once the owner is (it is shown after this), so
    // that the desktop knows the owner by then. One whose owner closed stays
    // as it is.
    if (parent && isVisible())
        QMetaObject::invokeMethod(
            this,
            [this, parent] {
                if (!m_closed && isVisible() && windowHandle() && windowHandle()->transientParent() == parent) {
                    hide();
                    show();
                }
            },
            Qt::QueuedConnection);
}

void BWindow::applyToOwned()
{
    for (BWindow* w : registry())
        if (w->m_owner == this && !w->m_closed)
            w->applyOwner();
}

void BWindow::showEvent(QShowEvent* event)
{
    // Sent before the platform window is mapped: the transient parent goes out with it.
    applyOwner();
    applyToOwned();
    QWidget::showEvent(event);
}

bool BWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        if (WindowEvents* receiver = events())
            receiver->windowActivated(this);
    }
    return QWidget::event(e);
}

QPoint centredOrigin(const QSize& window, const QRect& screen)
{
    const auto along = [](int start, int room, int length) {
        return length >= room ? start : start + (room - length) / 2;
    };
    return QPoint(along(screen.left(), screen.width(), window.width()),
                  along(screen.top(), screen.height(), window.height()));
}

void placeControl(QWidget* control, QWidget* container, int left, int top, int width, int height)
{
    // Positions are given from the content corner; a group box in between
    // shifts them by its own position.
    QPoint origin(0, 0);
    QWidget* w = container;
    while (w && w->objectName() != QLatin1String("content") && w->parentWidget()) {
        origin += w->pos();
        w = w->parentWidget();
    }
    if (control->parentWidget() != container)
        control->setParent(container);
    control->setGeometry(left - origin.x(), top - origin.y(), width, height);
    if (container->isVisible())
        control->show();
}
