#pragma once
// The main window: the QSO list, the call search, the label preview, the
// PSE/TNX and QSL-via controls and the print options. Its state lives in its
// controls and in modGlobals. Its code: winMain.cpp (controls, Open),
// winMainHandlers.cpp (handlers), ListBoxFill.cpp and ListQueries.cpp (the
// list), ClearSelections.cpp, src/labels/LabelFormat.cpp (the preview).
#include "BWindow.h"

class CellGraphics;
class ListBox;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QToolButton;

namespace ui {
class winMain : public BWindow {
    Q_OBJECT
public:
    winMain();

    void Layout();
    void CreateControls();
    void _CreateControls0();

    // The controls, in layout order.
    ListBox* lbDBViewer() const { return m_lbDBViewer; }
    QLabel* statTxtSQLFile() const { return m_statTxtSQLFile; }
    QGroupBox* GroupBox4() const { return m_GroupBox4; }
    QGroupBox* GroupBox3() const { return m_GroupBox3; }
    QRadioButton* rbPlease() const { return m_rbPlease; }
    QRadioButton* rbTnx() const { return m_rbTnx; }
    QLabel* stattxtQSL() const { return m_stattxtQSL; }
    QLineEdit* textQSLVia() const { return m_textQSLVia; }
    QLabel* statTxtQSLVia() const { return m_statTxtQSLVia; }
    QToolButton* butCallSrchClear() const { return m_butCallSrchClear; }
    QLineEdit* txtCall() const { return m_txtCall; }
    QLabel* StaticText1() const { return m_StaticText1; }
    QToolButton* butQSLViaClear() const { return m_butQSLViaClear; }
    QLabel* statTxtMyCall() const { return m_statTxtMyCall; }
    QLabel* statTextVersion() const { return m_statTextVersion; }
    QGroupBox* GroupBox1() const { return m_GroupBox1; }
    QRadioButton* rbSingleQSO() const { return m_rbSingleQSO; }
    QRadioButton* rbMultiQSO() const { return m_rbMultiQSO; }
    QPushButton* butClearSel() const { return m_butClearSel; }
    QGroupBox* grpBox8253Label() const { return m_grpBox8253Label; }
    QComboBox* popupRow() const { return m_popupRow; }
    QLabel* StaticText3() const { return m_StaticText3; }
    QLabel* StaticText4() const { return m_StaticText4; }
    QComboBox* popupColumn() const { return m_popupColumn; }
    QPushButton* butPrint() const { return m_butPrint; }
    QTextEdit* textAreaVisible() const { return m_textAreaVisible; }
    QGroupBox* GroupBox5() const { return m_GroupBox5; }
    QCheckBox* ckBoxCenterPrint() const { return m_ckBoxCenterPrint; }
    QCheckBox* ckBoxMultiLabel() const { return m_ckBoxMultiLabel; }
    QLabel* statTxtMultiLabels() const { return m_statTxtMultiLabels; }

    // The control handlers. Changes made by code run them as the operator's
    // changes do: a radio button's when it is turned on, a check box's when its
    // value changes, a text field's when its text changes.
    virtual bool lbDBViewer_CellBackgroundPaint(CellGraphics& g, int row, int column);
    virtual void lbDBViewer_Change();
    virtual void rbPlease_Action();
    virtual void rbTnx_Action();
    virtual void textQSLVia_LostFocus();
    virtual void textQSLVia_TextChange();
    virtual void butCallSrchClear_Action();
    virtual void txtCall_TextChange();
    virtual void butQSLViaClear_Action();
    virtual void rbSingleQSO_Action();
    virtual void rbMultiQSO_Action();
    virtual void butClearSel_Action();
    virtual void butPrint_Action();
    virtual void ckBoxCenterPrint_Action();
    virtual void ckBoxMultiLabel_Action();

    // Rebuilds the label text after a change: in Single QSO mode the row
    // stored at the operator's last selection change, in Multi QSO mode the
    // rows selected now.
    virtual void reCompose();

    // Empties the call-search field without a search of its own, once the
    // list has just been filled with every QSO of the log: so the field
    // does not show a search text that the rows were not searched with.
    void emptyCallSearchListedAll();

    // The items of the window's menu bar.
    QAction* EditMenu() const;
    QAction* EditPreferences() const;
    QAction* AppleAbout() const;
    QAction* EditClear() const;
    QAction* EditPaste() const;
    QAction* EditCopy() const;
    QAction* EditCut() const;
    QAction* UntitledMenu1() const;
    QAction* EditUndo() const;
    QAction* FileMenu() const;
    QAction* FilePrint() const;
    QAction* PageSetup() const;
    QAction* FileQuit() const;
    QAction* FileClose() const;

protected:
    void Event_Open() override;
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* menuItem(const char* name) const;
    void startSequence();

    ListBox* m_lbDBViewer = nullptr;
    QLabel* m_statTxtSQLFile = nullptr;
    QGroupBox* m_GroupBox4 = nullptr;
    QGroupBox* m_GroupBox3 = nullptr;
    QRadioButton* m_rbPlease = nullptr;
    QRadioButton* m_rbTnx = nullptr;
    QLabel* m_stattxtQSL = nullptr;
    QLineEdit* m_textQSLVia = nullptr;
    QLabel* m_statTxtQSLVia = nullptr;
    QToolButton* m_butCallSrchClear = nullptr;
    QLineEdit* m_txtCall = nullptr;
    QString m_txtCallSearched; // the call-search text the list was last searched with
    QLabel* m_StaticText1 = nullptr;
    QToolButton* m_butQSLViaClear = nullptr;
    QLabel* m_statTxtMyCall = nullptr;
    QLabel* m_statTextVersion = nullptr;
    QGroupBox* m_GroupBox1 = nullptr;
    QRadioButton* m_rbSingleQSO = nullptr;
    QRadioButton* m_rbMultiQSO = nullptr;
    QPushButton* m_butClearSel = nullptr;
    QGroupBox* m_grpBox8253Label = nullptr;
    QComboBox* m_popupRow = nullptr;
    QLabel* m_StaticText3 = nullptr;
    QLabel* m_StaticText4 = nullptr;
    QComboBox* m_popupColumn = nullptr;
    QPushButton* m_butPrint = nullptr;
    QTextEdit* m_textAreaVisible = nullptr;
    QGroupBox* m_GroupBox5 = nullptr;
    QCheckBox* m_ckBoxCenterPrint = nullptr;
    QCheckBox* m_ckBoxMultiLabel = nullptr;
    QLabel* m_statTxtMultiLabels = nullptr;
};
}

// The main window: the open one (also while its Open event runs), otherwise a
// new one whose Open event has run. A window that closed itself in its Open
// event is still returned; the next call makes a new one.
ui::winMain* winMain();
// The open main window, or nothing; never makes one.
ui::winMain* openWinMain();
