/*
 * Makes a plain label act as a link by driving its colour from notifications: Qt's enter, leave,
 * press and release events are forwarded to the Event_ methods. These set blue, magenta or red,
 * and a release inside the label opens its link through the desktop services. The owner calls
 * Event_Open once, which sets the blue underlined look and then emits Open so the owner can fill
 * in URL and the text.
 */
#include "StaticURL.h"

#include "ErrorTrail.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>
#include <cmath>

namespace {
// Whole pixels from the control's corner; a release half a pixel left of it is outside.
qint64 pixel(qreal v)
{
    return qint64(std::floor(v));
}
}

StaticURL::StaticURL(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QColor StaticURL::TextColor() const
{
    // This reads WindowText, the same role setTextColor writes.
    return palette().color(QPalette::WindowText);
}

void StaticURL::setTextColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

bool StaticURL::Underline() const
{
    return font().underline();
}

void StaticURL::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void StaticURL::Event_Open()
{
    try {
        // Replaces whatever colour the owner set at creation with linkBlue before the owner's Open
        // handler runs.
        setTextColor(linkBlue());
        setUnderline(true);
        emit Open(this);
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "StaticURL.Open");
    }
}

void StaticURL::Event_MouseEnter()
{
    try {
        setTextColor(hoverMagenta());
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "StaticURL.MouseEnter");
    }
}

void StaticURL::Event_MouseExit()
{
    try {
        setTextColor(linkBlue());
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "StaticURL.MouseExit");
    }
}

bool StaticURL::Event_MouseDown(qint64 X, qint64 Y)
{
    Q_UNUSED(X);
    Q_UNUSED(Y);
    try {
        setTextColor(pressedRed());
        // Always returns true, so mousePressEvent accepts every press.
        return true;
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "StaticURL.MouseDown");
    }
}

void StaticURL::Event_MouseUp(qint64 X, qint64 Y)
{
    try {
        // Inside means 1 to width-1 across and 1 to height-1 down, in whole pixels. In a 236 by 13
        // label, a release at (100, 5) opens the link, while one at (100, 13) only restores blue.
        if (0 < X && 0 < Y && X < qint64(width()) && Y < qint64(height())) {
            const QString link = URL.isEmpty() ? text() : URL;
            QDesktopServices::openUrl(QUrl(link));
        }
        setTextColor(linkBlue());
    } catch (RuntimeException& e) {
        passOnWithLocation(e, "StaticURL.MouseUp");
    }
}

void StaticURL::enterEvent(QEnterEvent* event)
{
    event->accept();
    Event_MouseEnter();
}

void StaticURL::leaveEvent(QEvent* event)
{
    event->accept();
    Event_MouseExit();
}

void StaticURL::mousePressEvent(QMouseEvent* event)
{
    // A claimed press makes this label receive the release, wherever it happens.
    if (Event_MouseDown(pixel(event->position().x()), pixel(event->position().y())))
        event->accept();
    else
        event->ignore();
}

void StaticURL::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    Event_MouseUp(pixel(event->position().x()), pixel(event->position().y()));
}

void StaticURL::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}
