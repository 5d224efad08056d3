#pragma once
// The preferences window: the path of the log database and the station data,
// shown from the program-wide values and taken over by Save. Its code:
// winPreferences.cpp (controls, handlers, Save), CancelDialogBox.cpp (the
// close protocol), PrefsFile.cpp and PrefsFormat.cpp (the file).
#include "BWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class winPreferences : public BWindow {
    Q_OBJECT
public:
    winPreferences();

    // The controls, found by name.
    QLabel* StaticText1() const;
    QLineEdit* textName() const;
    QLineEdit* textAddr1() const;
    QLineEdit* textAddr2() const;
    QLineEdit* textCityEtc() const;
    QLineEdit* textSQLFileLocation() const;
    QLabel* StaticText2() const;
    QLabel* StaticText3() const;
    QLabel* StaticText4() const;
    QLabel* StaticText5() const;
    QLabel* StaticText6() const;
    QLineEdit* textCall() const;
    QPushButton* butCancel() const;
    QPushButton* butSave() const;
    QPushButton* butChange() const;
    QLineEdit* textCountry() const;
    QLabel* StaticText7() const;
    QLineEdit* TextGridSquare() const;
    QLabel* StaticText8() const;
    QLabel* StaticText9() const;
    QLineEdit* TextCounty() const;
    QLabel* StaticText10() const;
    QLabel* StaticText11() const;
    QLabel* StaticText12() const;
    QLabel* StaticText13() const;
    QLabel* StaticText14() const;
    QLabel* StaticText15() const;
    QLabel* StaticText16() const;
    QLabel* StaticText17() const;
    QPushButton* butQuit() const;

    void butCancel_Action();
    void butSave_Action();
    void butChange_Action();
    void butQuit_Action();

protected:
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Open() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
};
}

ui::winPreferences* winPreferences();
// The open preferences window, or nothing; never makes one.
ui::winPreferences* openWinPreferences();
