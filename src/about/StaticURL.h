#pragma once
// A label that works as a link: blue and underlined, magenta while the pointer
// is over it, red while pressed; a release inside opens URL (or, with URL
// empty, the label's own text) in the default application.
#include <QColor>
#include <QLabel>
#include <QString>

class QEnterEvent;
class QMouseEvent;

class StaticURL : public QLabel {
    Q_OBJECT
public:
    explicit StaticURL(QWidget* parent = nullptr);

    // The link a release inside opens; empty opens the label's text instead.
    QString URL;
    // Kept like URL but read by nothing: a mail address goes in URL as a mailto link.
    QString Email;

    QColor TextColor() const;
    void setTextColor(const QColor& colour);
    bool Underline() const;
    void setUnderline(bool on);

    // The label's notifications. The owner window sends the open notification
    // once, when it creates its controls; the others come from the mouse.
    void Event_Open();
    void Event_MouseEnter();
    void Event_MouseExit();
    bool Event_MouseDown(qint64 X, qint64 Y);
    void Event_MouseUp(qint64 X, qint64 Y);

    static QColor linkBlue() { return QColor(0, 0, 255); }
    static QColor hoverMagenta() { return QColor(255, 0, 255); }
    static QColor pressedRed() { return QColor(255, 0, 0); }

signals:
    // Raised at the end of the open notification, after the link look is set.
    void Open(StaticURL* control);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
