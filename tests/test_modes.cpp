// Single QSO / Multi QSO, Centered Print and Multi-Label: the transitions
// between the five modes, what each disables, what is emptied or refilled,
// that no sequence of clicks leaves the five modes, and the list's sort and
// heading state after the radio buttons.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "ListBox.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QQueue>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>

using testsupport::scripted;

namespace {


// Mode holds the expected state of the four mode controls, the list's selection type, and the
// names of the controls that must be disabled.
struct Mode {
    bool single, multi, centred, multiLabel;
    ListBox::SelectionType selection;
    QStringList disabled; // every other control is enabled
};

// Centered Print disables the 8253 label group, the controls inside it and Multi-Label.
const QStringList kCentredOff = {"grpBox8253Label", "popupRow", "popupColumn", "StaticText3", "StaticText4",
                                 "ckBoxMultiLabel"};
// Multi-Label disables the QSL-via field and its label, Centered Print and Multi QSO.
const QStringList kMultiLabelOff = {"textQSLVia", "statTxtQSLVia", "ckBoxCenterPrint", "rbMultiQSO"};

const QHash<QString, Mode>& modes()
{
    using S = ListBox::SelectionType;
    // The table lists exactly five modes. Multi-label keeps Single QSO checked yet allows multiple
    // selection in the list.
    static const QHash<QString, Mode> m = {
        {"single", {true, false, false, false, S::Single, {}}},
        {"single centred", {true, false, true, false, S::Single, kCentredOff}},
        {"multi", {false, true, false, false, S::Multiple, {}}},
        {"multi centred", {false, true, true, false, S::Multiple, kCentredOff}},
        {"multi-label", {true, false, false, true, S::Multiple, kMultiLabelOff}},
    };
    return m;
}

// The clicks that lead from the start to each mode.
QStringList pathTo(const QString& mode)
{
    if (mode == QLatin1String("single centred"))
        return {"ckBoxCenterPrint"};
    if (mode == QLatin1String("multi"))
        return {"rbMultiQSO"};
    if (mode == QLatin1String("multi centred"))
        return {"rbMultiQSO", "ckBoxCenterPrint"};
    if (mode == QLatin1String("multi-label"))
        return {"ckBoxMultiLabel"};
    // "single" is where the start leaves the window, so it and any unknown name need no clicks.
    return {};
}

// These four controls are the only ones clicked when exploring modes.
const QStringList kModeControls = {"rbSingleQSO", "rbMultiQSO", "ckBoxCenterPrint", "ckBoxMultiLabel"};

QWidget* control(ui::winMain* w, const QString& name)
{
    return w->content()->findChild<QWidget*>(name);
}

void click(ui::winMain* w, const QString& name)
{
    QTest::mouseClick(control(w, name), Qt::LeftButton);
}

// stateKey uses the same format as keyOf, so a live window can be looked up among the expected
// modes. For example, single centred gives "1010 single" and multi-label gives "1001 multiple".
QString stateKey(ui::winMain* w)
{
    const bool multiple = w->lbDBViewer()->selectionType() == ListBox::SelectionType::Multiple;
    return QStringLiteral("%1%2%3%4 %5")
        .arg(int(w->rbSingleQSO()->isChecked()))
        .arg(int(w->rbMultiQSO()->isChecked()))
        .arg(int(w->ckBoxCenterPrint()->isChecked()))
        .arg(int(w->ckBoxMultiLabel()->isChecked()))
        .arg(multiple ? "multiple" : "single");
}

QString keyOf(const Mode& m)
{
    return QStringLiteral("%1%2%3%4 %5")
        .arg(int(m.single))
        .arg(int(m.multi))
        .arg(int(m.centred))
        .arg(int(m.multiLabel))
        .arg(m.selection == ListBox::SelectionType::Multiple ? "multiple" : "single");
}

// All thirty control names; verifyMode checks every one, so an unexpected disabled control fails
// too.
const QStringList kControls = {
    "lbDBViewer", "statTxtSQLFile", "GroupBox4", "GroupBox3", "rbPlease", "rbTnx", "stattxtQSL", "textQSLVia",
    "statTxtQSLVia", "butCallSrchClear", "txtCall", "StaticText1", "butQSLViaClear", "statTxtMyCall",
    "statTextVersion", "GroupBox1", "rbSingleQSO", "rbMultiQSO", "butClearSel", "grpBox8253Label", "popupRow",
    "StaticText3", "StaticText4", "popupColumn", "butPrint", "textAreaVisible", "GroupBox5", "ckBoxCenterPrint",
    "ckBoxMultiLabel", "statTxtMultiLabels"};

QStringList rowsOf(ListBox* list)
{
    QStringList out;
    // Each row becomes its first two cells joined by '|', so both row order and content are
    // compared.
    for (int r = 0; r < list->ListCount(); ++r)
        out << list->Cell(r, 0) + QLatin1Char('|') + list->Cell(r, 1);
    return out;
}

QList<int> selectedRows(ListBox* list)
{
    QList<int> out;
    // The row indices come out in ascending order.
    for (int r = 0; r < list->ListCount(); ++r)
        if (list->Selected(r))
            out << r;
    return out;
}

} // namespace

class TestModes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // No preferences window comes up modally here; one that did would be closed, not waited on.
    testsupport::ModalOperator m_noModal{nullptr};
    QString m_log;

    ui::winMain* start()
    {
        // Closing every window first makes winMain() build a new main window, whose start reads
        // the preferences written in init. Failing to activate only logs a warning and does not
        // stop the test.
        testsupport::closeAllWindows();
        ui::winMain* w = winMain();
        if (!testsupport::activate(w))
            qWarning("the main window did not become active");
        return w;
    }

    static void verifyMode(ui::winMain* w, const QString& name)
    {
        const Mode& m = modes().value(name);
        QCOMPARE(w->rbSingleQSO()->isChecked(), m.single);
        QCOMPARE(w->rbMultiQSO()->isChecked(), m.multi);
        QCOMPARE(w->ckBoxCenterPrint()->isChecked(), m.centred);
        QCOMPARE(w->ckBoxMultiLabel()->isChecked(), m.multiLabel);
        QCOMPARE(w->lbDBViewer()->selectionType(), m.selection);
        for (const QString& c : kControls)
            QVERIFY2(control(w, c)->isEnabled() == !m.disabled.contains(c), qPrintable(c));
        // The QSL-via "X" button stays enabled in every mode, even in multi-label where its field
        // is disabled.
        QVERIFY(w->butQSLViaClear()->isEnabled());
    }

private slots:
    void initTestCase()
    {
        m_log = m_dir.filePath(QStringLiteral("known.sql"));
        // The known log is written once and kept in m_dir for every slot in this class.
        QVERIFY(testsupport::writeKnownLog(m_log));
    }

    void init()
    {
        testsupport::initSession();
        // Each slot gets a fresh session and preferences pointing at the known log, before start()
        // opens the window.
        testsupport::writePrefsFile(testsupport::stationFor(m_log));
    }

    void cleanup()
    {
        // No slot may open a modal window; any that did is counted here.
        QCOMPARE(m_noModal.modalCount, 0);
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    void pathsReachTheirModes()
    {
        // Each mode is reached from its own fresh window, so the hash's unspecified order does not
        // matter.
        for (auto it = modes().cbegin(); it != modes().cend(); ++it) {
            ui::winMain* w = start();
            for (const QString& c : pathTo(it.key()))
                click(w, c);
            verifyMode(w, it.key());
        }
    }

    void transitions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("to");
        // "refill" means the search, the QSL manager, the selection, the preview and the hidden
        // label are emptied and every known call is listed again. "unchanged" keeps all of them.
        // "kept" keeps the search, rows and selection but empties the QSL manager and the label
        // count.
        QTest::addColumn<QString>("effect"); // "refill", "unchanged" or "kept"
        QTest::newRow("single, Multi QSO") << "single" << "rbMultiQSO" << "multi" << "refill";
        QTest::newRow("single, Centered Print") << "single" << "ckBoxCenterPrint" << "single centred" << "unchanged";
        QTest::newRow("single, Multi-Label") << "single" << "ckBoxMultiLabel" << "multi-label" << "kept";
        QTest::newRow("single centred, Multi QSO") << "single centred" << "rbMultiQSO" << "multi centred" << "refill";
        QTest::newRow("single centred, Centered Print off")
            << "single centred" << "ckBoxCenterPrint" << "single" << "unchanged";
        QTest::newRow("multi, Single QSO") << "multi" << "rbSingleQSO" << "single" << "refill";
        QTest::newRow("multi, Centered Print") << "multi" << "ckBoxCenterPrint" << "multi centred" << "unchanged";
        QTest::newRow("multi, Multi-Label") << "multi" << "ckBoxMultiLabel" << "multi-label" << "refill";
        QTest::newRow("multi centred, Single QSO") << "multi centred" << "rbSingleQSO" << "single centred" << "refill";
        QTest::newRow("multi centred, Centered Print off")
            << "multi centred" << "ckBoxCenterPrint" << "multi" << "unchanged";
        QTest::newRow("multi-label, Multi-Label off") << "multi-label" << "ckBoxMultiLabel" << "single" << "kept";
    }

    void transitions()
    {
        QFETCH(QString, from);
        QFETCH(QString, action);
        QFETCH(QString, to);
        QFETCH(QString, effect);
        ui::winMain* w = start();
        for (const QString& c : pathTo(from))
            click(w, c);
        verifyMode(w, from);

        // A search, a selection (two rows where several may be chosen) and a QSL manager.
        ListBox* list = w->lbDBViewer();
        w->txtCall()->setText(QStringLiteral("k1"));
        testsupport::clickRow(list, 1);
        // Where several rows may be chosen, a Ctrl-click on row 3 adds a second selection to row
        // 1.
        if (list->selectionType() == ListBox::SelectionType::Multiple)
            testsupport::clickRow(list, 3, Qt::ControlModifier);
        // From multi-label the field is disabled, so the manager stays empty there.
        if (w->textQSLVia()->isEnabled())
            w->textQSLVia()->setText(QStringLiteral("w9x"));
        const QStringList rows = rowsOf(list);
        const QList<int> selected = selectedRows(list);
        const QString via = w->textQSLVia()->text();
        const QString shown = w->textAreaVisible()->toPlainText();
        const QString printed = winHidden()->textAreaLabel()->toPlainText();
        QVERIFY(shown.contains(QLatin1String("Confirms 2 Way QSO With K1ABC")));
        QCOMPARE(rows.size(), 10);
        // The scripted log is cleared here, so the final check covers only the mode click.
        scripted().clear();

        click(w, action);
        verifyMode(w, to);
        if (effect == QLatin1String("refill")) {
            QCOMPARE(w->txtCall()->text(), QString());
            QCOMPARE(w->textQSLVia()->text(), QString());
            QCOMPARE(list->ListCount(), testsupport::knownCalls().size());
            for (int r = 0; r < list->ListCount(); ++r)
                QCOMPARE(list->Cell(r, 0), testsupport::knownCalls().at(r));
            QCOMPARE(list->SelCount(), 0);
            QVERIFY(w->textAreaVisible()->toPlainText().trimmed().isEmpty());
            QVERIFY(winHidden()->textAreaLabel()->toPlainText().trimmed().isEmpty());
        } else {
            QCOMPARE(w->txtCall()->text(), QStringLiteral("k1"));
            QCOMPARE(rowsOf(list), rows);
            QCOMPARE(selectedRows(list), selected);
        }
        if (effect == QLatin1String("unchanged")) {
            QCOMPARE(w->textQSLVia()->text(), via);
            QCOMPARE(w->textAreaVisible()->toPlainText(), shown);
            QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), printed);
        }
        if (effect == QLatin1String("kept")) {
            QCOMPARE(w->textQSLVia()->text(), QString());
            QCOMPARE(w->statTxtMultiLabels()->text(), QString());
            // The transition from multi-label has no manager to drop, so the preview stays as it
            // was. From single, "w9x" was typed, so the label is composed again without it.
            if (via.isEmpty()) {
                QCOMPARE(w->textAreaVisible()->toPlainText(), shown);
            } else {
                // Composed again without the QSL manager.
                QVERIFY(w->textAreaVisible()->toPlainText().startsWith(
                    QStringLiteral("K1ABC Confirms 2 Way QSO With K1ABC\n")));
                // The hidden window's label text must match the visible preview.
                QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), w->textAreaVisible()->toPlainText());
            }
        }
        QVERIFY(scripted().log().isEmpty());
    }

    // Every click on each of the four controls, in every mode reached, from
    // the start: the five modes and no other (never Multi QSO or Centered
    // Print together with Multi-Label). Disabled controls ignore the click.
    void noSequenceLeavesTheFiveModes()
    {
        QSet<QString> expected;
        // The expected keys come from the five modes, for example "0110 multiple" for multi
        // centred.
        for (const Mode& m : modes())
            expected.insert(keyOf(m));
        QSet<QString> reached;
        QQueue<QStringList> paths;
        paths.enqueue({});
        // This is a breadth-first search over click sequences, each replayed on a fresh window.
        // Every path is checked against the five keys, but only a key seen for the first time is
        // extended by the four clicks. So at most 1 + 5 × 4 = 21 paths run.
        while (!paths.isEmpty()) {
            const QStringList path = paths.dequeue();
            ui::winMain* w = start();
            for (const QString& c : path)
                click(w, c);
            const QString key = stateKey(w);
            QVERIFY2(expected.contains(key), qPrintable(path.join(QLatin1Char(',')) + QLatin1String(" -> ") + key));
            if (reached.contains(key))
                continue;
            reached.insert(key);
            for (const QString& c : kModeControls)
                paths.enqueue(path + QStringList{c});
        }
        // All five modes must be reachable from the start.
        QCOMPARE(reached, expected);
    }

    void sortAndHeading()
    {
        ui::winMain* w = start();
        ListBox* list = w->lbDBViewer();
        QHeaderView* header = list->horizontalHeader();
        // The click lands 5 pixels into the column's section at half the header height, away from
        // the section edges.
        const auto clickHeading = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        clickHeading(0);
        QCOMPARE(list->SortedColumn(), 0);
        // The first click on column 0 sorts by call, which puts DL3GHI first.
        QCOMPARE(list->Cell(0, 0), QStringLiteral("DL3GHI")); // sorted by call

        click(w, QStringLiteral("rbMultiQSO"));
        // Switching to Multi QSO drops the sort column and its indicator but keeps the heading,
        // the default header types, and column 1's descending direction. The rows then appear in
        // query order.
        QCOMPARE(list->SortedColumn(), -1);
        QVERIFY(!header->isSortIndicatorShown());
        QVERIFY(list->HasHeading() && header->isVisible());
        for (int c = 0; c < list->ColumnCount(); ++c)
            QCOMPARE(list->HeaderType(c), ListBox::HeaderDefault);
        QCOMPARE(list->ColumnSortDirection(1), ListBox::SortDescending);
        QCOMPARE(list->Cell(0, 0), QStringLiteral("K1ABC")); // query order, newest first
        QCOMPARE(list->Cell(1, 0), QStringLiteral("W2DEF"));

        clickHeading(0);
        QCOMPARE(list->Cell(0, 0), QStringLiteral("DL3GHI"));
        click(w, QStringLiteral("rbSingleQSO"));
        // SortedColumn still reports 0, yet the rows are in the refill's order, not sorted by
        // call.
        QCOMPARE(list->SortedColumn(), 0); // chosen by the click, and kept
        QVERIFY(list->HasHeading());
        for (int c = 0; c < list->ColumnCount(); ++c)
            QCOMPARE(list->HeaderType(c), ListBox::HeaderDefault);
        QCOMPARE(list->ColumnSortDirection(1), ListBox::SortDescending);
        QCOMPARE(list->Cell(0, 0), QStringLiteral("K1ABC")); // the refill's order
        QCOMPARE(list->Cell(1, 0), QStringLiteral("W2DEF"));
    }

    void multiLabelKeepsTheRowAndCountsLaterSelections()
    {
        ui::winMain* w = start();
        ListBox* list = w->lbDBViewer();
        testsupport::clickRow(list, 2);
        const QString shown = w->textAreaVisible()->toPlainText();
        click(w, QStringLiteral("ckBoxMultiLabel"));
        // Turning Multi-Label on keeps row 2 selected and the preview as it was, and the label
        // count stays empty until a second row is chosen.
        QCOMPARE(selectedRows(list), QList<int>{2});
        QCOMPARE(w->textAreaVisible()->toPlainText(), shown);
        QCOMPARE(w->statTxtMultiLabels()->text(), QString());
        testsupport::clickRow(list, 5, Qt::ControlModifier);
        // With rows 2 and 5 selected, the count reads "Label 1 of 2".
        QCOMPARE(w->statTxtMultiLabels()->text(), QStringLiteral("Label 1 of 2"));
        QCOMPARE(modGlobals::intRow, 2); // the first selected row is composed
        QVERIFY(w->textAreaVisible()->toPlainText().startsWith(QStringLiteral("K1ABC Confirms 2 Way QSO With K1ABC\n")));

        // Single QSO is already on: clicking it changes nothing.
        QSignalSpy refills(list->model(), &QAbstractItemModel::modelReset);
        click(w, QStringLiteral("rbSingleQSO"));
        QCOMPARE(refills.count(), 0);
        QCOMPARE(list->SelCount(), 2);
        QCOMPARE(w->statTxtMultiLabels()->text(), QStringLiteral("Label 1 of 2"));

        // The QSL-via "X" still composes, although the field is disabled.
        w->textAreaVisible()->clear();
        // The preview is cleared first, so text appearing after the click shows that the button
        // composed it again.
        QTest::mouseClick(w->butQSLViaClear(), Qt::LeftButton);
        QVERIFY(w->textAreaVisible()->toPlainText().startsWith(QStringLiteral("K1ABC Confirms 2 Way QSO With K1ABC\n")));
    }
};

BREVITO_TEST_MAIN(TestModes)
#include "test_modes.moc"
