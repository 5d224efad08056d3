// The main window: its properties, its thirty controls, their fonts, tooltips
// and tab order, the accessors, and which handler runs for which change.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "ListBox.h"
#include "MenuBar1.h"
#include "winHidden.h"
#include "winMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <type_traits>

// The control accessors are typed as their kind.
#define KIND(name, type) static_assert(std::is_same_v<decltype(std::declval<ui::winMain&>().name()), type*>, #name)
// Each KIND line is a compile-time check that the accessor returns a pointer to exactly the named
// type. For example, if lbDBViewer() returned a plain QWidget*, is_same_v would be false and the
// build would stop with "lbDBViewer" as the message.
KIND(lbDBViewer, ListBox);
KIND(statTxtSQLFile, QLabel);
KIND(GroupBox4, QGroupBox);
KIND(GroupBox3, QGroupBox);
KIND(rbPlease, QRadioButton);
KIND(rbTnx, QRadioButton);
KIND(stattxtQSL, QLabel);
KIND(textQSLVia, QLineEdit);
KIND(statTxtQSLVia, QLabel);
KIND(butCallSrchClear, QToolButton);
KIND(txtCall, QLineEdit);
KIND(StaticText1, QLabel);
KIND(butQSLViaClear, QToolButton);
KIND(statTxtMyCall, QLabel);
KIND(statTextVersion, QLabel);
KIND(GroupBox1, QGroupBox);
KIND(rbSingleQSO, QRadioButton);
KIND(rbMultiQSO, QRadioButton);
KIND(butClearSel, QPushButton);
KIND(grpBox8253Label, QGroupBox);
KIND(popupRow, QComboBox);
KIND(StaticText3, QLabel);
KIND(StaticText4, QLabel);
KIND(popupColumn, QComboBox);
KIND(butPrint, QPushButton);
KIND(textAreaVisible, QTextEdit);
KIND(GroupBox5, QGroupBox);
KIND(ckBoxCenterPrint, QCheckBox);
KIND(ckBoxMultiLabel, QCheckBox);
KIND(statTxtMultiLabels, QLabel);
#undef KIND

namespace {

// A main window as its layout leaves it: its start (reading the preferences,
// opening the log, the defaults) does not run. The accessor finds it while it is open.
class DesignMain : public ui::winMain {
protected:
    void Event_Open() override {}
};

// Records which handler ran, in order; its start does not run either.
class SpyMain : public ui::winMain {
public:
    // Each overridden handler appends its own name here in call order, so the tests can compare
    // exact sequences, including repeats.
    QStringList ran;
    void Event_Open() override {}
    // None of these overrides calls the base handler, so only the recording happens and no real
    // handler work runs.
    void lbDBViewer_Change() override { ran << QStringLiteral("lbDBViewer_Change"); }
    void rbPlease_Action() override { ran << QStringLiteral("rbPlease_Action"); }
    void rbTnx_Action() override { ran << QStringLiteral("rbTnx_Action"); }
    void textQSLVia_LostFocus() override { ran << QStringLiteral("textQSLVia_LostFocus"); }
    void textQSLVia_TextChange() override { ran << QStringLiteral("textQSLVia_TextChange"); }
    void butCallSrchClear_Action() override { ran << QStringLiteral("butCallSrchClear_Action"); }
    void txtCall_TextChange() override { ran << QStringLiteral("txtCall_TextChange"); }
    void butQSLViaClear_Action() override { ran << QStringLiteral("butQSLViaClear_Action"); }
    void rbSingleQSO_Action() override { ran << QStringLiteral("rbSingleQSO_Action"); }
    void rbMultiQSO_Action() override { ran << QStringLiteral("rbMultiQSO_Action"); }
    void butClearSel_Action() override { ran << QStringLiteral("butClearSel_Action"); }
    void butPrint_Action() override { ran << QStringLiteral("butPrint_Action"); }
    void ckBoxCenterPrint_Action() override { ran << QStringLiteral("ckBoxCenterPrint_Action"); }
    void ckBoxMultiLabel_Action() override { ran << QStringLiteral("ckBoxMultiLabel_Action"); }

    // Returns what ran since the last call.
    QStringList take()
    {
        // The list is copied before it is cleared, so each assertion sees only the names recorded
        // since the previous take().
        QStringList r = ran;
        ran.clear();
        return r;
    }
};

// findChild searches all descendants of content(), so controls nested inside group boxes are found
// by object name too. It returns null when no widget has that name.
QWidget* control(ui::winMain* w, const QString& name)
{
    return w->content()->findChild<QWidget*>(name);
}

} // namespace

// Each slot starts from a fresh design-time window made in init, and cleanup closes every window,
// so no state carries over from one slot to the next.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Globals are reset before the window is built, so nothing from the previous slot reaches its
    // construction. The pointer is not kept here; the slots reach the window through winMain().
    void init()
    {
        testsupport::resetGlobals();
        (new DesignMain)->runOpen();
    }
    void cleanup() { testsupport::closeAllWindows(); }

    // The content area has a fixed size of 1228 by 399. The window is checked for fixed size,
    // close and minimise buttons only, centring on the primary screen, and a menu bar built from
    // MenuBar1's items.
    void windowProperties()
    {
        ui::winMain* w = winMain();
        QCOMPARE(w->objectName(), QStringLiteral("winMain"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Brevito"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->content()->size(), QSize(1228, 399));
        QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(f.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(f.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowFullscreenButtonHint));
        // Centred on the screen; on one narrower than the window, from its left edge.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The frame geometry includes the window decorations, so centring is measured on the outer
        // frame. The tolerance of 2 absorbs rounding when the two widths differ by an odd amount.
        const QRect frame = w->frameGeometry();
        // Example: on a 1024-wide screen, a frame wider than 1024 must start at the screen's left
        // edge rather than at a negative x.
        if (frame.width() > screen.width())
            QCOMPARE(frame.left(), screen.left());
        else
            QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 2, qPrintable(QString::number(frame.left())));
        // The vertical position has no fallback for small screens; it is always compared to the
        // screen's centre.
        QVERIFY2(qAbs(frame.center().y() - screen.center().y()) <= 2, qPrintable(QString::number(frame.top())));
        auto* bar = w->findChild<QMenuBar*>();
        QVERIFY(bar);
        // contains() compares pointers, so the bar must hold the very QAction objects that
        // MenuBar1 hands out, not copies of them.
        QVERIFY(bar->actions().contains(MenuBar1()->item(QStringLiteral("FileMenu"))));
        QVERIFY(bar->actions().contains(MenuBar1()->item(QStringLiteral("EditMenu"))));
        // A second call must return the same pointer, not build another window.
        QCOMPARE(winMain(), w); // one main window
    }

    // Each row's tag is also the control's objectName, and controls() uses it for the lookup. The
    // place is given in content() coordinates, not relative to the parent. For example, GroupBox3
    // at (1019, 47) sits 37 and 17 pixels inside GroupBox4 at (982, 30).
    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("place");
        // The expected text is empty; none of the branches in controls reads lbDBViewer, so the
        // text it compares stays empty.
        QTest::newRow("lbDBViewer") << "ListBox" << "content" << "" << QRect(21, 30, 472, 232);
        QTest::newRow("statTxtSQLFile") << "QLabel" << "content" << "SQL File" << QRect(21, 8, 472, 20);
        QTest::newRow("GroupBox4") << "QGroupBox" << "content" << "" << QRect(982, 30, 226, 307);
        QTest::newRow("GroupBox3") << "QGroupBox" << "GroupBox4" << "QSL?" << QRect(1019, 47, 130, 100);
        QTest::newRow("rbPlease") << "QRadioButton" << "GroupBox3" << "PSE" << QRect(1036, 77, 53, 20);
        QTest::newRow("rbTnx") << "QRadioButton" << "GroupBox3" << "TNX" << QRect(1036, 109, 57, 20);
        QTest::newRow("stattxtQSL") << "QLabel" << "GroupBox4" << "PSE QSL" << QRect(1025, 148, 103, 33);
        QTest::newRow("textQSLVia") << "QLineEdit" << "GroupBox4" << "" << QRect(1014, 298, 142, 22);
        QTest::newRow("statTxtQSLVia") << "QLabel" << "GroupBox4" << "QSL Via?" << QRect(1014, 275, 100, 20);
        QTest::newRow("butCallSrchClear") << "QToolButton" << "GroupBox4" << "X" << QRect(1154, 241, 23, 22);
        QTest::newRow("txtCall") << "QLineEdit" << "GroupBox4" << "" << QRect(1014, 241, 143, 22);
        QTest::newRow("StaticText1") << "QLabel" << "GroupBox4" << "Call Search" << QRect(1014, 214, 78, 35);
        QTest::newRow("butQSLViaClear") << "QToolButton" << "GroupBox4" << "X" << QRect(1154, 298, 23, 22);
        // "N0CALL" is the design-time text. DesignMain skips the start, so no station call
        // replaces it.
        QTest::newRow("statTxtMyCall") << "QLabel" << "GroupBox4" << "N0CALL" << QRect(982, 174, 197, 41);
        QTest::newRow("statTextVersion") << "QLabel" << "GroupBox4" << "Untitled" << QRect(1080, 37, 113, 20);
        QTest::newRow("GroupBox1") << "QGroupBox" << "content" << "Print Type" << QRect(21, 275, 194, 104);
        QTest::newRow("rbSingleQSO") << "QRadioButton" << "GroupBox1" << "Single QSO" << QRect(67, 303, 100, 20);
        QTest::newRow("rbMultiQSO") << "QRadioButton" << "GroupBox1" << "Multi QSO" << QRect(67, 323, 107, 25);
        QTest::newRow("butClearSel") << "QPushButton" << "GroupBox1" << "Clear Selections" << QRect(58, 353, 120, 17);
        QTest::newRow("grpBox8253Label") << "QGroupBox" << "content" << "8253 Compatible Label" << QRect(508, 275, 223, 105);
        // A combo box shows the text of its current item, here the first item, "1".
        QTest::newRow("popupRow") << "QComboBox" << "grpBox8253Label" << "1" << QRect(543, 307, 55, 22);
        QTest::newRow("StaticText3") << "QLabel" << "grpBox8253Label" << "Row" << QRect(620, 305, 35, 27);
        QTest::newRow("StaticText4") << "QLabel" << "grpBox8253Label" << "Column" << QRect(620, 338, 54, 33);
        QTest::newRow("popupColumn") << "QComboBox" << "grpBox8253Label" << "1" << QRect(543, 343, 55, 22);
        QTest::newRow("butPrint") << "QPushButton" << "content" << "Print" << QRect(795, 313, 134, 45);
        QTest::newRow("textAreaVisible") << "QTextEdit" << "content" << "" << QRect(508, 30, 458, 232);
        QTest::newRow("GroupBox5") << "QGroupBox" << "content" << "Print Options" << QRect(272, 275, 221, 105);
        QTest::newRow("ckBoxCenterPrint") << "QCheckBox" << "GroupBox5" << "Centered Print" << QRect(317, 335, 131, 25);
        QTest::newRow("ckBoxMultiLabel") << "QCheckBox" << "GroupBox5" << "Multi-Label" << QRect(317, 303, 104, 26);
        QTest::newRow("statTxtMultiLabels") << "QLabel" << "content" << "Untitled" << QRect(508, 7, 454, 21);
    }

    // The class name is compared exactly, so a subclass of the expected kind would fail. The
    // parent is the direct parent widget, not merely an ancestor.
    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QString, in);
        QFETCH(QString, text);
        QFETCH(QRect, place);
        ui::winMain* w = winMain();
        QWidget* c = control(w, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(c);
        QCOMPARE(QString::fromLatin1(c->metaObject()->className()), kind);
        QCOMPARE(c->parentWidget()->objectName(), in);
        // Mapping the control's origin to content() turns a position inside nested group boxes
        // into content coordinates, which is how the data rows give it.
        QCOMPARE(QRect(c->mapTo(w->content(), QPoint(0, 0)), c->size()), place);
        // isVisible() is true only once the window itself is shown, which runOpen in init has
        // done.
        QVERIFY(c->isEnabled() && c->isVisible());
        QString shown;
        // The branches are tried in order, and QAbstractButton covers the radio, check, tool and
        // push buttons. Any other kind leaves the shown text empty.
        if (auto* l = qobject_cast<QLabel*>(c)) shown = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(c)) shown = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(c)) shown = g->title();
        else if (auto* e = qobject_cast<QLineEdit*>(c)) shown = e->text();
        else if (auto* t = qobject_cast<QTextEdit*>(c)) shown = t->toPlainText();
        else if (auto* p = qobject_cast<QComboBox*>(c)) shown = p->currentText();
        QCOMPARE(shown, text);
        // Exactly one widget may carry the name, so the lookup in control() cannot return the
        // wrong one.
        QCOMPARE(w->content()->findChildren<QWidget*>(QString::fromLatin1(QTest::currentDataTag())).size(), 1);
    }

    void designTimeState()
    {
        ui::winMain* w = winMain();
        // No radio button is checked at design time, in either group.
        for (QRadioButton* r : {w->rbPlease(), w->rbTnx(), w->rbSingleQSO(), w->rbMultiQSO()})
            QVERIFY(!r->isChecked());
        QVERIFY(!w->ckBoxCenterPrint()->isChecked() && !w->ckBoxMultiLabel()->isChecked());
        QStringList rows;
        for (int i = 0; i < w->popupRow()->count(); ++i)
            rows << w->popupRow()->itemText(i);
        // popupRow offers 1 to 5, while popupColumn offers only two items, "1" and "2".
        QCOMPARE(rows, (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(w->popupColumn()->count(), 2);
        QCOMPARE(w->popupColumn()->itemText(1), QStringLiteral("2"));
        ListBox* l = w->lbDBViewer();
        QCOMPARE(l->ColumnCount(), 5);
        // At design time the list allows multiple selection, has five columns and a heading whose
        // first title is empty, and holds no rows.
        QCOMPARE(l->selectionType(), ListBox::SelectionType::Multiple);
        QVERIFY(l->HasHeading());
        QCOMPARE(l->Heading(0), QString());
        QCOMPARE(l->ListCount(), 0);
        // Neither button is marked as default or auto-default.
        QVERIFY(!w->butPrint()->isDefault() && !w->butPrint()->autoDefault());
        QVERIFY(!w->butClearSel()->isDefault() && !w->butClearSel()->autoDefault());
        for (QLineEdit* e : {w->txtCall(), w->textQSLVia()}) {
            QVERIFY(e->placeholderText().isEmpty());
            QCOMPARE(e->echoMode(), QLineEdit::Normal);
            QVERIFY(e->inputMask().isEmpty());
            // QLineEdit's own default maximum length is 32767, so anything above a million shows
            // that the limit was raised explicitly.
            QVERIFY(e->maxLength() > 1000000);
        }
        QTextEdit* preview = w->textAreaVisible();
        // tabChangesFocus makes Tab leave the preview instead of inserting a tab character; the
        // walk in tabOrder depends on that.
        QVERIFY(!preview->isReadOnly() && preview->acceptRichText() && preview->tabChangesFocus());
        QCOMPARE(preview->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void fontsColoursAndTooltips()
    {
        ui::winMain* w = winMain();
        const QFont listFont = w->lbDBViewer()->font();
        // The list uses Monaco where that family is installed. Otherwise it must match the system
        // fixed-pitch font in both family and point size.
        if (QFontDatabase::hasFamily(QStringLiteral("Monaco"))) {
            QCOMPARE(listFont.family(), QStringLiteral("Monaco"));
        } else {
            const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            QCOMPARE(listFont.family(), fixed.family());
            QCOMPARE(listFont.pointSizeF(), fixed.pointSizeF());
        }
        // pixelSize() returns -1 for a font sized in points, so these checks also show that the
        // sizes were set in pixels.
        QCOMPARE(w->stattxtQSL()->font().pixelSize(), 20);
        QVERIFY(w->stattxtQSL()->font().bold());
        // The mask drops the vertical alignment bits, so only horizontal centring is compared.
        QCOMPARE(w->stattxtQSL()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(w->statTxtMyCall()->font().pixelSize(), 32);
        QVERIFY(w->statTxtMyCall()->font().bold());
        QCOMPARE(w->statTxtMyCall()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(w->statTxtMyCall()->palette().color(QPalette::WindowText), QColor(0, 128, 64));
        QCOMPARE(w->statTextVersion()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(w->butPrint()->font().pixelSize(), 18);
        QVERIFY(w->butPrint()->font().bold());
        for (QWidget* plain : std::initializer_list<QWidget*>{w->statTxtSQLFile(), w->StaticText1(), w->butClearSel(),
                                                              w->txtCall(), w->statTxtMultiLabels()}) {
            QVERIFY(!plain->font().bold() && !plain->font().italic() && !plain->font().underline());
            // QApplication::font(widget) is the default font for the widget's class, so equality
            // shows that these controls keep the application font unchanged.
            QCOMPARE(plain->font(), QApplication::font(plain));
        }
        QCOMPARE(w->rbSingleQSO()->toolTip(), QStringLiteral("One QSO Per Label"));
        QCOMPARE(w->rbMultiQSO()->toolTip(), QStringLiteral("Multiple QSOs Per Label"));
        QCOMPARE(w->ckBoxMultiLabel()->toolTip(), QStringLiteral("Single QSOs on Multiple Labels"));
        QCOMPARE(w->ckBoxCenterPrint()->toolTip(),
                 QStringLiteral("Single Label Centered Output\n(Can be used with direct feed card)"));
        // This tooltip ends with a newline, and the comparison requires that newline.
        QCOMPARE(w->textAreaVisible()->toolTip(),
                 QStringLiteral("This shows what the output will look like once a QSL is selected.\n"));
        QVERIFY(w->txtCall()->toolTip().isEmpty());
    }

    void tabOrder()
    {
        ui::winMain* w = winMain();
        // setFocus and keyboard Tab handling only take effect in the active window, so the test
        // waits for activation first.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txtCall()->setFocus();
        // butCallSrchClear sits between the two fields but has no focus policy, so Tab goes
        // straight from txtCall to textQSLVia.
        QTest::keyClick(w->txtCall(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->textQSLVia());

        // The whole chain, as Tab walks it through the controls.
        QStringList order;
        QWidget* start = w->rbPlease();
        // Qt's focus chain is circular, so following nextInFocusChain from rbPlease eventually
        // comes back to it, and that ends the loop.
        QWidget* at = start;
        do {
            // Tab enters a group of radio buttons at its checked one: they count as stops all the same.
            const bool stop = (at->focusPolicy() & Qt::TabFocus) || qobject_cast<QRadioButton*>(at);
            // The name lookup keeps only widgets that are the named controls themselves. This
            // drops inner widgets in the chain, such as viewports, sub-editors or the menu bar,
            // that have no matching name.
            if (stop && control(w, at->objectName()) == at)
                order << at->objectName();
            at = at->nextInFocusChain();
        } while (at != start);
        QCOMPARE(order, (QStringList{"rbPlease", "rbTnx", "txtCall", "textQSLVia", "rbSingleQSO", "rbMultiQSO",
                                     "butClearSel", "popupRow", "popupColumn", "butPrint", "textAreaVisible",
                                     "ckBoxCenterPrint", "ckBoxMultiLabel"}));
        // The list takes no Tab focus, so it is absent from the walked order.
        QVERIFY(!(w->lbDBViewer()->focusPolicy() & Qt::TabFocus));
        // Both "X" buttons have NoFocus, which is why the click below cannot take the focus away
        // from txtCall.
        QCOMPARE(w->butCallSrchClear()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w->butQSLViaClear()->focusPolicy(), Qt::NoFocus);
        // Pressing an "X" leaves the focus where it was.
        w->txtCall()->setFocus();
        QTest::mouseClick(w->butQSLViaClear(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->txtCall());
    }

    void groupBoxDisablesItsControls()
    {
        ui::winMain* w = winMain();
        // Disabling a parent widget disables all of its children in Qt. butPrint lies outside this
        // group box, so it stays enabled.
        w->grpBox8253Label()->setEnabled(false);
        for (QWidget* c : std::initializer_list<QWidget*>{w->popupRow(), w->popupColumn(), w->StaticText3(), w->StaticText4()})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->butPrint()->isEnabled());
        // Re-enabling the group box enables the four controls again because none of them was
        // disabled on its own.
        w->grpBox8253Label()->setEnabled(true);
        for (QWidget* c : std::initializer_list<QWidget*>{w->popupRow(), w->popupColumn(), w->StaticText3(), w->StaticText4()})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    }

    void radioButtonGroups()
    {
        ui::winMain* w = winMain();
        // Radio buttons are exclusive per parent widget, so rbPlease and rbTnx in GroupBox3 form
        // one group, and rbSingleQSO and rbMultiQSO in GroupBox1 form another.
        w->rbTnx()->setChecked(true);
        w->rbSingleQSO()->setChecked(true);
        QVERIFY(!w->rbPlease()->isChecked());
        w->rbPlease()->setChecked(true);
        QVERIFY(!w->rbTnx()->isChecked());
        QVERIFY(w->rbSingleQSO()->isChecked()); // the other group is untouched
        // A mouse click follows the same exclusivity as setChecked, and it leaves the QSL group
        // alone.
        QTest::mouseClick(w->rbMultiQSO(), Qt::LeftButton);
        QVERIFY(w->rbMultiQSO()->isChecked() && !w->rbSingleQSO()->isChecked());
        QVERIFY(w->rbPlease()->isChecked());
    }

    void handlersRunForChangesByCode()
    {
        auto* w = new SpyMain;
        // SpyMain skips the start, so the only setup is showing the window with its design-time
        // values.
        w->runOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(w->take().isEmpty()); // applying the design-time values ran nothing

        w->rbPlease()->setChecked(true);
        // Checking an already-checked button changes nothing and runs no handler, so the two calls
        // record one entry.
        w->rbPlease()->setChecked(true);
        QCOMPARE(w->take(), QStringList{"rbPlease_Action"});
        w->rbTnx()->setChecked(true); // turns rbPlease off, whose handler does not run
        QCOMPARE(w->take(), QStringList{"rbTnx_Action"});
        QTest::mouseClick(w->rbSingleQSO(), Qt::LeftButton);
        w->rbMultiQSO()->setChecked(true);
        // The earlier setChecked has already turned rbMultiQSO on, so this click records nothing.
        // That leaves one entry for each of the two radio buttons.
        QTest::mouseClick(w->rbMultiQSO(), Qt::LeftButton); // already on
        QCOMPARE(w->take(), (QStringList{"rbSingleQSO_Action", "rbMultiQSO_Action"}));

        w->ckBoxCenterPrint()->setChecked(true);
        w->ckBoxCenterPrint()->setChecked(true);
        // A check box's handler runs on every change in either direction: on, then off, gives two
        // entries, while the repeated "on" gives none.
        w->ckBoxCenterPrint()->setChecked(false);
        QTest::mouseClick(w->ckBoxMultiLabel(), Qt::LeftButton);
        QCOMPARE(w->take(), (QStringList{"ckBoxCenterPrint_Action", "ckBoxCenterPrint_Action", "ckBoxMultiLabel_Action"}));

        w->txtCall()->setText(QStringLiteral("k1"));
        w->txtCall()->setText(QStringLiteral("k1"));
        w->txtCall()->clear();
        // The text handlers run only when the text really changes. Setting "k1" twice records
        // once, and clearing twice records once, because the second clear finds the field already
        // empty.
        w->txtCall()->clear();
        w->textQSLVia()->setText(QStringLiteral("W"));
        w->textQSLVia()->setText(QStringLiteral("W"));
        QCOMPARE(w->take(), (QStringList{"txtCall_TextChange", "txtCall_TextChange", "textQSLVia_TextChange"}));
        w->txtCall()->setFocus();
        // Typing records one change per keystroke: two characters give two entries.
        QTest::keyClicks(w->txtCall(), QStringLiteral("ab"));
        QCOMPARE(w->take(), (QStringList{"txtCall_TextChange", "txtCall_TextChange"}));

        w->textQSLVia()->setFocus();
        // Gaining focus runs nothing; only leaving textQSLVia runs its LostFocus handler.
        QVERIFY(w->take().isEmpty());
        w->txtCall()->setFocus();
        QCOMPARE(w->take(), QStringList{"textQSLVia_LostFocus"});

        QTest::mouseClick(w->butCallSrchClear(), Qt::LeftButton);
        QTest::mouseClick(w->butQSLViaClear(), Qt::LeftButton);
        QTest::mouseClick(w->butClearSel(), Qt::LeftButton);
        QTest::mouseClick(w->butPrint(), Qt::LeftButton);
        QCOMPARE(w->take(), (QStringList{"butCallSrchClear_Action", "butQSLViaClear_Action", "butClearSel_Action",
                                         "butPrint_Action"}));

        w->popupRow()->setCurrentIndex(3);
        w->popupColumn()->setCurrentIndex(1);
        w->textAreaVisible()->setPlainText(QStringLiteral("typed"));
        // Changing a combo box index or the preview text runs none of the recorded handlers.
        QVERIFY(w->take().isEmpty());

        ListBox* l = w->lbDBViewer();
        for (int r = 0; r < 3; ++r)
            l->AddRow(QStringLiteral("r%1").arg(r));
        // Processing events lets the view lay out the new rows, so that visualRect below gives a
        // real position.
        QCoreApplication::processEvents();
        l->SetSelected(1, true);
        l->SetSelected(1, false);
        // Selecting and deselecting a row by code runs no change handler; only the mouse click
        // that follows does.
        QVERIFY(w->take().isEmpty());
        // The click lands in the centre of row 2's first cell, in viewport coordinates.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(2, 0)).center());
        QCOMPARE(w->take(), QStringList{"lbDBViewer_Change"});
        // Deleting every row also runs no change handler, even though a row was selected.
        l->DeleteAllRows();
        QVERIFY(w->take().isEmpty());
    }

    void menuItemAccessors()
    {
        ui::winMain* w = winMain();
        const QList<std::pair<QString, QAction*>> items = {
            {"EditMenu", w->EditMenu()},   {"EditPreferences", w->EditPreferences()},
            {"AppleAbout", w->AppleAbout()}, {"EditClear", w->EditClear()},
            {"EditPaste", w->EditPaste()}, {"EditCopy", w->EditCopy()},
            {"EditCut", w->EditCut()},     {"UntitledMenu1", w->UntitledMenu1()},
            {"EditUndo", w->EditUndo()},   {"FileMenu", w->FileMenu()},
            {"FilePrint", w->FilePrint()}, {"PageSetup", w->PageSetup()},
            {"FileQuit", w->FileQuit()},   {"FileClose", w->FileClose()},
        };
        // Each accessor must return the action whose objectName is the listed name, and it must be
        // the same object that MenuBar1()->item gives for that name.
        for (const auto& [name, item] : items) {
            QVERIFY2(item, qPrintable(name));
            QCOMPARE(item->objectName(), name);
            QCOMPARE(item, MenuBar1()->item(name));
        }
    }

    void closingClosesTheHiddenWindow()
    {
        ui::winMain* w = winMain();
        ui::winHidden* h = winHidden();
        QVERIFY(!h->isClosed());
        // Closing the main window must succeed and also close the hidden window.
        QVERIFY(w->Close());
        QVERIFY(w->isClosed());
        QVERIFY(h->isClosed());
        // The next use makes a new main window, which runs its start anew.
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.sql"));
        // The log of three QSOs and the preferences naming its station are written before
        // winMain() is called, so the new window's start finds them.
        QVERIFY(testsupport::writeDemoLog(log, 3));
        testsupport::writePrefsFile(testsupport::stationFor(log));
        // The operator counts modal windows; a count of 0 afterwards means the start asked nothing
        // modally, such as for preferences.
        testsupport::ModalOperator noModal(nullptr);
        ui::winMain* again = winMain();
        QCOMPARE(noModal.modalCount, 0);
        QVERIFY(again != w);
        QVERIFY(!again->isClosed());
        // The start shows the log's full path in statTxtSQLFile and loads its three rows into the
        // list.
        QCOMPARE(again->statTxtSQLFile()->text(), log);
        QCOMPARE(again->lbDBViewer()->ListCount(), 3);
        QVERIFY(!winHidden()->isClosed());
        QVERIFY(again->Close());
        // The preferences file is removed so that later slots do not start from this station.
        testsupport::removePrefsFiles();
    }
};

BREVITO_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
