#pragma once
// The About window: maker, product name, version, description, credits,
// copyright, the author's address and the log program's home page as links,
// and an OK button. It is the one window that enables and handles File > Close.
// Its code: AquaAboutBox.cpp; the links in StaticURL.cpp, the error trail in ErrorTrail.h.
#include "BWindow.h"

#include <QList>
#include <QString>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTextEdit;
class StaticURL;

namespace ui {

class AquaAboutBox : public BWindow {
    Q_OBJECT
public:
    // The fixed texts of the window. The program always uses standard(); a
    // window made with empty values shows how the Open handlers treat them.
    struct Texts {
        QString kAppAboutBoxDescription;
        QString kAppAboutBoxCredits;
        QString kAppCopyrightPrefix;
        QString kAppAuthorName;
        QString kAppHomePageString;
        QString kAppHomePageURL;
        QString kAppEmail;
        QString kAppEmailURL;
        static Texts standard();
    };

    explicit AquaAboutBox(const Texts& texts = Texts::standard());

    QLabel* name() const { return m_name; }
    QLabel* version() const { return m_version; }
    QLabel* description() const { return m_description; }
    QTextEdit* credits() const { return m_credits; }
    QLabel* copyright() const { return m_copyright; }
    StaticURL* homePage() const { return m_homePage; }
    QLabel* StaticText1() const { return m_StaticText1; }
    StaticURL* email() const { return m_email; }
    QPushButton* PushButton1() const { return m_PushButton1; }
    // The nine controls in the order the window creates them.
    const QList<QWidget*>& controls() const { return m_controls; }

    // Open handlers of the controls; each gets its own control.
    void name_Open(QLabel* me);
    void version_Open(QLabel* me);
    void description_Open(QLabel* me);
    void credits_Open(QTextEdit* me);
    void copyright_Open(QLabel* me);
    void homePage_Open(StaticURL* me);
    void email_Open(StaticURL* me);
    void PushButton1_Action();

    void Event_EnableMenuItems() override;
    bool _FileClose_Action();

    // Hides a control and closes the gap: the control and every later one in
    // control order move up by the distance to the next control in that
    // order, and the window loses that much height.
    void hideControl(QWidget* c);

protected:
    void Event_Open() override {}
    // OK is the default button: Return and Enter press it, Escape does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void openControls();
    void AddMenuHandlers();

    Texts m_texts;
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_description = nullptr;
    QTextEdit* m_credits = nullptr;
    QLabel* m_copyright = nullptr;
    StaticURL* m_homePage = nullptr;
    QLabel* m_StaticText1 = nullptr;
    StaticURL* m_email = nullptr;
    QPushButton* m_PushButton1 = nullptr;
    QList<QWidget*> m_controls;
};

} // namespace ui

// The open About window, made (and its texts set) when there is none.
ui::AquaAboutBox* AquaAboutBox();
