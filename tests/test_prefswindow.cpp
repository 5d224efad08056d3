// The preferences window: its controls, the fields filled from memory, the
// keyboard order, Return and Escape, and choosing the log file.
#include "Fixtures.h"
#include "TestMain.h"

#include "FileTypes1.h"
#include "FolderItem.h"
#include "MenuBar1.h"
#include "modGlobals.h"
#include "winPreferences.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using testsupport::scripted;

namespace {


// Object names of the nine line fields, in the same order as `properties`: index i of one matches
// index i of the other. That is why `fieldTexts` output compares directly with a list given to
// `setMemory`. For example, index 0 is the path field paired with `strSQLFileLocation`.
const char* const kFields[] = {"textSQLFileLocation", "textCall", "textName", "textAddr1", "textAddr2",
                               "textCityEtc", "textCountry", "TextCounty", "TextGridSquare"};

// The globals the fields are filled from and saved to. The order must match `kFields`, since
// `setMemory` writes through these pointers by index.
QString* properties[] = {&modGlobals::strSQLFileLocation, &modGlobals::strCall,    &modGlobals::strName,
                         &modGlobals::strAddr1,           &modGlobals::strAddr2,   &modGlobals::strCityEtc,
                         &modGlobals::strCountry,         &modGlobals::strCounty,  &modGlobals::strGridSquare};

// Reads the nine fields by object name, searching all descendants of the content widget. A field
// that is not found yields "<missing>", so the comparison fails and names the gap instead of
// dereferencing null.
QStringList fieldTexts(ui::winPreferences* w)
{
    QStringList out;
    for (const char* f : kFields) {
        auto* e = w->content()->findChild<QLineEdit*>(QLatin1String(f));
        out << (e ? e->text() : QStringLiteral("<missing>"));
    }
    return out;
}

// Station values chosen so trimming would show: leading and trailing blanks, non-ASCII letters, an
// empty Address 2 and a County of a single blank. The order follows `kFields`.
const QStringList kStation = {QStringLiteral("/srv/logs/Station Log.sql"), QStringLiteral(" K1ABC  "),
                              QStringLiteral("  Jürgen Müller"), QStringLiteral("Hauptstraße 5 "), QString(),
                              QStringLiteral("Zürich, ZH 8000"), QStringLiteral("Schweiz"), QStringLiteral(" "),
                              QStringLiteral("JN47pi")};

// `QStringList::value` returns an empty string past the end, so a list shorter than nine clears
// the remaining globals. The bound 9 is the length of both arrays.
void setMemory(const QStringList& v)
{
    for (int i = 0; i < 9; ++i)
        *properties[i] = v.value(i);
}

// Keyboard tests need the window active for focus and key events to land. Failing that, it only
// warns, and the test fails later at its own checks.
ui::winPreferences* activeWindow()
{
    // While a preferences window is open this returns that same window, as
    // `sameWindowWhileOpenNewOneAfterClose` checks.
    ui::winPreferences* w = ::winPreferences();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the preferences window did not become active");
    return w;
}

} // namespace

class TestPrefsWindow : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from empty globals, with no recorded dialog events and no queued chooser
    // answers. `firstRunFieldsAreEmpty` and the cancelled-chooser test depend on that.
    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
        scripted().fileAnswers.clear();
    }
    // Closing every window makes the next `::winPreferences()` build a new window filled from
    // memory.
    void cleanup() { testsupport::closeAllWindows(); }

    void windowProperties()
    {
        ui::winPreferences* w = ::winPreferences();
        QCOMPARE(w->objectName(), QStringLiteral("winPreferences"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Preferences"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->content()->size(), QSize(611, 380));
        // The outer window and its content agree on 611 by 380, with no frame or margin added.
        QCOMPARE(w->size(), QSize(611, 380)); // also on a screen where two thirds are narrower
        QCOMPARE(w->minimumSize(), QSize(64, 64));
        QCOMPARE(w->maximumSize(), QSize(32000, 32000));
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));

        // Resizing moves and stretches nothing.
        const QList<QWidget*> controls = w->content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QList<QRect> before;
        for (QWidget* c : controls)
            before << c->geometry();
        w->resize(900, 600);
        QCOMPARE(w->content()->size(), QSize(900, 600));
        // 300 by 200 is smaller than the controls' extent, and the controls must still keep their
        // geometry.
        w->resize(300, 200);
        for (int i = 0; i < controls.size(); ++i)
            QCOMPARE(controls.at(i)->geometry(), before.at(i));
    }

    // Each row tag is a control's object name. Kind is the Qt class, or "star", "legend star" and
    // "legend" for the red labels. Only a plain "star" is centred; the legend star at the bottom
    // is left aligned.
    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("StaticText1") << "QLabel" << " SQL File Location" << QRect(45, 29, 125, 20);
        QTest::newRow("textName") << "QLineEdit" << "" << QRect(164, 116, 402, 22);
        QTest::newRow("textAddr1") << "QLineEdit" << "" << QRect(164, 148, 402, 22);
        QTest::newRow("textAddr2") << "QLineEdit" << "" << QRect(164, 181, 402, 22);
        QTest::newRow("textCityEtc") << "QLineEdit" << "" << QRect(164, 212, 402, 22);
        QTest::newRow("textSQLFileLocation") << "QLineEdit" << "" << QRect(45, 51, 521, 22);
        QTest::newRow("StaticText2") << "QLabel" << "Name" << QRect(45, 119, 100, 20);
        QTest::newRow("StaticText3") << "QLabel" << "Address 1" << QRect(45, 152, 100, 20);
        QTest::newRow("StaticText4") << "QLabel" << "Address 2" << QRect(45, 184, 100, 20);
        QTest::newRow("StaticText5") << "QLabel" << "City, State, Zip" << QRect(45, 216, 100, 20);
        QTest::newRow("StaticText6") << "QLabel" << "Call" << QRect(45, 92, 77, 20);
        QTest::newRow("textCall") << "QLineEdit" << "" << QRect(164, 83, 170, 22);
        QTest::newRow("butCancel") << "QPushButton" << "Cancel" << QRect(393, 251, 80, 20);
        QTest::newRow("butSave") << "QPushButton" << "Save" << QRect(485, 251, 80, 20);
        QTest::newRow("butChange") << "QPushButton" << "Change SQL File Location" << QRect(365, 19, 190, 20);
        QTest::newRow("textCountry") << "QLineEdit" << "" << QRect(164, 249, 218, 22);
        QTest::newRow("StaticText7") << "QLabel" << "Country" << QRect(45, 251, 100, 20);
        QTest::newRow("TextGridSquare") << "QLineEdit" << "" << QRect(164, 319, 217, 22);
        QTest::newRow("StaticText8") << "QLabel" << "County" << QRect(45, 286, 100, 20);
        QTest::newRow("StaticText9") << "QLabel" << "Grid Square" << QRect(45, 321, 100, 20);
        QTest::newRow("TextCounty") << "QLineEdit" << "" << QRect(164, 284, 217, 23);
        QTest::newRow("StaticText10") << "star" << "*" << QRect(15, 49, 18, 31);
        QTest::newRow("StaticText11") << "star" << "*" << QRect(142, 83, 18, 31);
        QTest::newRow("StaticText12") << "star" << "*" << QRect(142, 116, 18, 31);
        QTest::newRow("StaticText13") << "star" << "*" << QRect(142, 148, 18, 31);
        QTest::newRow("StaticText14") << "star" << "*" << QRect(142, 212, 18, 31);
        QTest::newRow("StaticText15") << "star" << "*" << QRect(142, 249, 18, 31);
        QTest::newRow("StaticText16") << "legend star" << "*" << QRect(142, 346, 18, 31);
        QTest::newRow("StaticText17") << "legend" << "= Required Fields" << QRect(164, 346, 217, 23);
        QTest::newRow("butQuit") << "QPushButton" << "Quit" << QRect(439, 304, 80, 20);
    }

    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        ui::winPreferences* w = ::winPreferences();
        QWidget* c = w->content()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY2(c, qPrintable(name));
        QCOMPARE(c->geometry(), geometry);
        QVERIFY(c->isVisible());
        QVERIFY(c->isEnabled());
        QVERIFY(c->toolTip().isEmpty());
        // Traced for the kinds: "legend star" ends with "star", so it is red, bold and 32 pixels,
        // but left aligned because it is not exactly "star". "legend" is red and bold but not
        // pixel sized, so its point size must match the window's.
        const QColor red(255, 0, 0);
        if (auto* l = qobject_cast<QLabel*>(c)) {
            QCOMPARE(l->text(), text);
            QCOMPARE(l->focusPolicy(), Qt::NoFocus);
            QCOMPARE(l->textInteractionFlags(), Qt::NoTextInteraction);
            QVERIFY(l->autoFillBackground());
            const bool star = kind.endsWith(QLatin1String("star"));
            const bool redText = star || kind == QLatin1String("legend");
            QCOMPARE(l->palette().color(QPalette::WindowText) == red, redText);
            QCOMPARE(l->font().bold(), redText);
            QCOMPARE(l->font().pixelSize() == 32, star);
            const Qt::Alignment h = l->alignment() & Qt::AlignHorizontal_Mask;
            QCOMPARE(h, kind == QLatin1String("star") ? Qt::AlignHCenter : Qt::AlignLeft);
            // Star labels are sized in pixels, so their `pointSizeF` is -1 and cannot match the
            // window font. Only the other labels are compared.
            if (!star)
                QCOMPARE(l->font().pointSizeF(), w->font().pointSizeF());
        } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
            QCOMPARE(kind, QStringLiteral("QLineEdit"));
            QVERIFY(e->hasFrame());
            QVERIFY(e->placeholderText().isEmpty());
            QVERIFY(e->inputMask().isEmpty());
            QCOMPARE(e->echoMode(), QLineEdit::Normal);
            // Only the path field is read-only and left out of the Tab chain. It changes through
            // the chooser alone.
            QCOMPARE(e->isReadOnly(), name == QLatin1String("textSQLFileLocation"));
            QCOMPARE(bool(e->focusPolicy() & Qt::TabFocus), name != QLatin1String("textSQLFileLocation"));
        } else if (auto* b = qobject_cast<QPushButton*>(c)) {
            QCOMPARE(kind, QStringLiteral("QPushButton"));
            QCOMPARE(b->text(), text);
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            // With Save as the default button, Return in any line field clicks it, as
            // `returnPressesSave` checks.
            QCOMPARE(b->isDefault(), name == QLatin1String("butSave"));
        } else {
            QFAIL("a control of an unexpected kind");
        }
    }

    void exactlyThirtyControls()
    {
        ui::winPreferences* w = ::winPreferences();
        // 30 matches the rows of `controls_data`, so no direct child goes unchecked by that table.
        QCOMPARE(w->content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 30);
        // Each accessor finds its control.
        QCOMPARE(w->textCall(), w->content()->findChild<QLineEdit*>(QStringLiteral("textCall")));
        QVERIFY(w->StaticText1() && w->StaticText17() && w->butQuit() && w->TextCounty() && w->butChange());
    }

    void fieldsShowMemoryUntrimmed()
    {
        // The fields show the stored values exactly, with " K1ABC  " kept blanks and all.
        setMemory(kStation);
        QCOMPARE(fieldTexts(::winPreferences()), kStation);
    }

    void firstRunFieldsAreEmpty()
    {
        // Nine empty strings, one per field, because `init` left every global empty.
        QCOMPARE(fieldTexts(::winPreferences()), QStringList(9));
    }

    // While the window is open, asking for it again neither replaces it nor refills its fields
    // from memory, so the typed "edited" survives. After `Close`, a new window reads the changed
    // global.
    void sameWindowWhileOpenNewOneAfterClose()
    {
        setMemory(kStation);
        ui::winPreferences* w = ::winPreferences();
        w->textName()->setText(QStringLiteral("edited"));
        modGlobals::strName = QStringLiteral("changed in memory");
        QCOMPARE(::winPreferences(), w);
        QCOMPARE(w->textName()->text(), QStringLiteral("edited"));
        w->Close();
        ui::winPreferences* again = ::winPreferences();
        QVERIFY(again != w);
        QCOMPARE(again->textName()->text(), QStringLiteral("changed in memory"));
    }

    void tabCyclesTheEditableFields()
    {
        ui::winPreferences* w = activeWindow();
        w->textCall()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(w->focusWidget(), w->textCall());
        // Eight presses from Call cycle through the seven other editable fields and wrap back to
        // Call. The path field and the buttons never take Tab focus.
        const QStringList expected = {"textName", "textAddr1", "textAddr2", "textCityEtc",
                                      "textCountry", "TextCounty", "TextGridSquare", "textCall"};
        QStringList seen;
        for (int i = 0; i < expected.size(); ++i) {
            // Each key goes to whichever widget holds focus now, as a user's key would.
            QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
            seen << (w->focusWidget() ? w->focusWidget()->objectName() : QStringLiteral("<none>"));
        }
        QCOMPARE(seen, expected);
        QCOMPARE(w->textName()->text(), QString()); // Tab is never typed into a field

        // Going backwards from Call reaches the last field in the chain, Grid Square.
        QTest::keyClick(w->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w->focusWidget(), w->TextGridSquare());
    }

    void returnPressesSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::newRow("Return in Call") << "textCall" << int(Qt::Key_Return);
        QTest::newRow("Return in Grid Square") << "TextGridSquare" << int(Qt::Key_Return);
        QTest::newRow("Enter in Name") << "textName" << int(Qt::Key_Enter);
    }

    void returnPressesSave()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        ui::winPreferences* w = activeWindow();
        // The spies count clicks: exactly one Save and no Cancel, whichever field had focus.
        QSignalSpy save(w->butSave(), &QPushButton::clicked);
        QSignalSpy cancel(w->butCancel(), &QPushButton::clicked);
        QLineEdit* e = w->content()->findChild<QLineEdit*>(field);
        e->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(e, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(save.count(), 1);
        QCOMPARE(cancel.count(), 0);
    }

    void escapePressesCancel()
    {
        ui::winPreferences* w = activeWindow();
        QSignalSpy save(w->butSave(), &QPushButton::clicked);
        // Escape clicks Cancel only, never Quit, even with unsaved typing in a field.
        QSignalSpy cancel(w->butCancel(), &QPushButton::clicked);
        QSignalSpy quit(w->butQuit(), &QPushButton::clicked);
        w->textAddr1()->setFocus(Qt::OtherFocusReason);
        w->textAddr1()->setText(QStringLiteral("typed"));
        QTest::keyClick(w->textAddr1(), Qt::Key_Escape);
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(quit.count(), 0);
        QCOMPARE(save.count(), 0);
    }

    void chooserSetsOnlyThePathField()
    {
        setMemory(kStation);
        // `strSQLRSD` is preset so the test can prove the chooser leaves it alone. The queued
        // answer is the file the scripted chooser returns.
        modGlobals::strSQLRSD = QStringLiteral("SQL");
        ui::winPreferences* w = ::winPreferences();
        w->textName()->setText(QStringLiteral("typed, not saved"));
        const QString chosen = QStringLiteral("/media/other disk/contacts.rsd");
        scripted().fileAnswers.push_back(chosen);

        w->butChange()->click();

        // The click records one chooser event. It opens in the Documents folder carried in `title`
        // and uses the SQL file type's filter.
        QCOMPARE(scripted().events.size(), 1);
        const ScriptedDialogs::Event& e = scripted().events.first();
        QCOMPARE(e.kind, ScriptedDialogs::Kind::ChooseFile);
        QCOMPARE(e.text, QStringLiteral("Choose MacLoggerDX SQL File"));
        QCOMPARE(e.title, FolderItem::DocumentsFolder().NativePath()); // not the folder of the log in use
        QCOMPARE(e.filter, FileTypes1::ApplicationSQL()->chooserFilter());

        // Only the path field takes the chosen file. The typed name stays in its field, and the
        // other fields keep the stored values.
        QStringList expected = kStation;
        expected[0] = chosen;
        expected[2] = QStringLiteral("typed, not saved");
        QCOMPARE(fieldTexts(w), expected);
        // Memory, the layout flag and the connection wait for Save.
        QCOMPARE(modGlobals::strSQLFileLocation, kStation.first());
        QCOMPARE(modGlobals::strName, kStation.at(2));
        QCOMPARE(modGlobals::strSQLRSD, QStringLiteral("SQL"));
        QVERIFY(!modGlobals::MLDXdb);
    }

    // Each command that edits, given from the Edit menu or by its shortcut.
    void pathFieldTakesNoEdits_data()
    {
        // A menu item name is triggered through `MenuBar1`, while an empty name sends Ctrl plus
        // the key. A key of 0 is unused for menu rows.
        QTest::addColumn<QString>("item"); // an Edit menu item, or "" for the key
        QTest::addColumn<int>("key");
        QTest::newRow("Edit > Paste") << "EditPaste" << 0;
        QTest::newRow("Edit > Cut") << "EditCut" << 0;
        QTest::newRow("Edit > Delete") << "EditClear" << 0;
        QTest::newRow("Edit > Undo") << "EditUndo" << 0;
        QTest::newRow("Ctrl+V") << "" << int(Qt::Key_V);
        QTest::newRow("Ctrl+X") << "" << int(Qt::Key_X);
        QTest::newRow("Ctrl+Z") << "" << int(Qt::Key_Z);
    }
    void pathFieldTakesNoEdits()
    {
        QFETCH(QString, item);
        QFETCH(int, key);
        setMemory(kStation);
        ui::winPreferences* w = activeWindow();
        // Neither path passes the field to the command, so focus is set on the field before each
        // call.
        const auto command = [&](QLineEdit* field) {
            if (item.isEmpty())
                QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
            else
                MenuBar1()->item(item)->trigger();
        };
        // A known clipboard text gives Paste something to insert and makes a Cut visible as a
        // clipboard change.
        QGuiApplication::clipboard()->setText(QStringLiteral("Jo Smith"));

        QLineEdit* path = w->textSQLFileLocation();
        // An undo history for Undo to lose: the path it shows replaced, by an
        // edit that can be undone, that of another log.
        path->setText(QStringLiteral("/srv/logs/earlier.sql"));
        path->selectAll();
        path->insert(kStation.first());
        QCOMPARE(path->text(), kStation.first());
        // Qt tells of the history only while the field can be edited.
        const bool readOnly = path->isReadOnly();
        path->setReadOnly(false);
        QVERIFY(path->isUndoAvailable());
        path->setReadOnly(readOnly);
        path->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), path);
        path->selectAll();
        // With all text selected, an allowed edit would change the path: Paste to "Jo Smith", Cut
        // or Delete to empty, Undo to the earlier path.
        command(path);
        QCOMPARE(path->text(), kStation.first());

        // The same command does edit a field that may be edited.
        QLineEdit* call = w->textCall();
        call->setFocus(Qt::MouseFocusReason);
        // Typed characters give this field its own undo history, so Undo has something to revert
        // here too.
        QTest::keyClicks(call, QStringLiteral("Z9"));
        call->selectAll();
        const QString before = call->text();
        command(call);
        // Paste puts in "Jo Smith", Cut and Delete empty the selection, and Undo removes the
        // typing; each leaves the text different.
        QVERIFY2(call->text() != before, qPrintable(call->text()));
        QCOMPARE(path->text(), kStation.first());
        // Only Cut in the Call field replaces the clipboard. The same Cut in the path field left
        // it untouched.
        QCOMPARE(QGuiApplication::clipboard()->text() == QStringLiteral("Jo Smith"),
                 item != QLatin1String("EditCut") && key != Qt::Key_X); // only the editable field was cut
    }

    void pathFieldCanBeSelectedAndCopied_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Edit > Copy") << "EditCopy";
        QTest::newRow("Ctrl+C") << "";
    }
    // Read-only does not block selection or copying: Ctrl+A selects the whole path and Copy puts
    // it on the clipboard unchanged.
    void pathFieldCanBeSelectedAndCopied()
    {
        QFETCH(QString, item);
        setMemory(kStation);
        ui::winPreferences* w = activeWindow();
        QLineEdit* path = w->textSQLFileLocation();
        path->setFocus(Qt::MouseFocusReason);
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        QTest::keyClick(path, Qt::Key_A, Qt::ControlModifier); // Select All
        QCOMPARE(path->selectedText(), kStation.first());
        if (item.isEmpty())
            QTest::keyClick(path, Qt::Key_C, Qt::ControlModifier);
        else
            MenuBar1()->item(item)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), kStation.first());
        QCOMPARE(path->text(), kStation.first());
    }

    void longValuesAreShownWhole()
    {
        // Longer than a line field holds by default (32767 characters).
        QStringList station = kStation;
        // Field i gets 40000 + i copies of letter 'a' + i, so the name field (i = 2) holds 40002
        // 'c's. Every value exceeds `QLineEdit`'s default limit of 32767.
        for (int i = 0; i < station.size(); ++i)
            station[i] = QString(40000 + i, QLatin1Char('a' + i));
        setMemory(station);
        ui::winPreferences* w = ::winPreferences();
        QCOMPARE(fieldTexts(w), station);
        // Typed on, too, and not cut.
        QTest::keyClicks(w->textName(), QStringLiteral("xyz"));
        // 40002 stored characters plus three typed: 40005, with nothing truncated.
        QCOMPARE(w->textName()->text().size(), 40002 + 3);
    }

    void cancelledChooserChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        // Both an empty and a set path must survive a cancelled chooser, in the field and in
        // memory.
        QTest::newRow("empty path") << "";
        QTest::newRow("a path") << "/srv/logs/Station Log.sql";
    }

    void cancelledChooserChangesNothing()
    {
        QFETCH(QString, path);
        QStringList station = kStation;
        station[0] = path;
        setMemory(station);
        ui::winPreferences* w = ::winPreferences();
        // No queued answer means the scripted chooser reports cancel. The log then holds only the
        // one "choose:" entry.
        w->butChange()->click(); // no answer: cancelled
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("choose:Choose MacLoggerDX SQL File")});
        QCOMPARE(fieldTexts(w), station);
        QCOMPARE(modGlobals::strSQLFileLocation, path);
    }
};

BREVITO_TEST_MAIN(TestPrefsWindow)
#include "test_prefswindow.moc"
