// Clearing the selections: every row deselected without the list's Change
// handler, the texts and fields emptied in order, the list refilled only when
// the call-search field held text, and what clearing leaves alone.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "ListBox.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>

using testsupport::scripted;

namespace {


// A started main window that counts its selection changes and re-compositions.
class CountingMain : public ui::winMain {
public:
    // Counts calls of the list's Change handler. Cases reset it to 0 just before the action under
    // test, so any nonzero value afterwards means the handler ran.
    int changes = 0;
    int recomposed = 0;
    // Counts the call and then runs the base handler, so the window still composes as usual.
    void lbDBViewer_Change() override
    {
        ++changes;
        ui::winMain::lbDBViewer_Change();
    }
    // Counts each re-composition and forwards it to the base class unchanged.
    void reCompose() override
    {
        ++recomposed;
        ui::winMain::reCompose();
    }
};

} // namespace

class TestClearing : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // No preferences window comes up modally here; one that did would be closed, not waited on.
    testsupport::ModalOperator m_noModal{nullptr};
    // The known log, written once in initTestCase and opened again by init for each case.
    QString m_log;
    // A log whose logbook table exists but holds no rows, so the list opens empty.
    QString m_emptyLog;
    CountingMain* m = nullptr;

    // Closes every window first, so the case works on exactly one window: a CountingMain opened on
    // `log` and made active.
    void startWith(const QString& log)
    {
        testsupport::closeAllWindows();
        m = testsupport::openMainWindowAs<CountingMain>(log, testsupport::springfieldStation());
        QVERIFY(m);
        QVERIFY(testsupport::activate(m));
    }

private slots:
    void initTestCase()
    {
        m_log = m_dir.filePath(QStringLiteral("known.sql"));
        QVERIFY(testsupport::writeKnownLog(m_log));
        m_emptyLog = m_dir.filePath(QStringLiteral("empty.rsd"));
        // Only the table is created here: a log of zero QSOs, not a missing one.
        QVERIFY(testsupport::execSql(m_emptyLog, {QStringLiteral(
            "CREATE TABLE logbook (callsign TEXT, date TEXT, time TEXT, qrg REAL, mode TEXT, rsttx TEXT)")}));
    }

    // Each case gets a fresh session and a fresh window on the known log, so selections and
    // counters never carry over between cases.
    void init()
    {
        testsupport::initSession();
        startWith(m_log);
    }

    void cleanup()
    {
        // Any modal dialog met during the case fails it here, before the windows are closed.
        QCOMPARE(m_noModal.modalCount, 0);
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    // `mode` is the object name of the control clicked first; empty leaves the window in its
    // default single-QSO mode. `search` is typed into the call field before any row is selected.
    // `via` is set only after the selection.
    void clearing_data()
    {
        QTest::addColumn<QString>("mode");       // control clicked before selecting
        QTest::addColumn<QList<int>>("rows");    // rows the operator selects
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("via");
        QTest::newRow("single, last row") << "" << QList<int>{12} << "" << "";
        QTest::newRow("single, first row, QSL via") << "" << QList<int>{0} << "" << "W9X";
        QTest::newRow("multi, three rows") << "rbMultiQSO" << QList<int>{0, 2, 4} << "" << "";
        QTest::newRow("multi, search text") << "rbMultiQSO" << QList<int>{0, 1} << "k1" << "W9X";
        QTest::newRow("multi-label, four rows") << "ckBoxMultiLabel" << QList<int>{1, 3, 5, 12} << "" << "";
        QTest::newRow("multi-label, search text") << "ckBoxMultiLabel" << QList<int>{0, 1} << "w2" << "";
        QTest::newRow("single, search text") << "" << QList<int>{1} << "d" << "";
    }

    void clearing()
    {
        QFETCH(QString, mode);
        QFETCH(QList<int>, rows);
        QFETCH(QString, search);
        QFETCH(QString, via);
        if (!mode.isEmpty())
            QTest::mouseClick(m->content()->findChild<QWidget*>(mode), Qt::LeftButton);
        ListBox* list = m->lbDBViewer();
        m->txtCall()->setText(search);
        // The first row is a plain click and every later one is Control-clicked, so all listed
        // rows end up selected together.
        for (int i = 0; i < rows.size(); ++i)
            testsupport::clickRow(list, rows.at(i), i ? Qt::ControlModifier : Qt::NoModifier);
        // Set after the selection so the field's handler composes with rows selected. Clearing
        // then empties the field, which fires that handler once more.
        m->textQSLVia()->setText(via);
        QCOMPARE(list->SelCount(), rows.size());
        QVERIFY(!modGlobals::strLabelText.isEmpty());
        // These choices must survive the clearing: TNX, row popup index 3, column popup index 1.
        QTest::mouseClick(m->rbTnx(), Qt::LeftButton);
        m->popupRow()->setCurrentIndex(3);
        m->popupColumn()->setCurrentIndex(1);
        const QString sqlBefore = modGlobals::strSQL;
        const int countBefore = list->ListCount();
        QStringList callsBefore;
        for (int r = 0; r < countBefore; ++r)
            callsBefore << list->Cell(r, 0);
        const qint64 rowBefore = modGlobals::intRow;
        const bool single = m->rbSingleQSO()->isChecked();
        const bool multiLabel = m->ckBoxMultiLabel()->isChecked();
        const ListBox::SelectionType selection = list->selectionType();
        // Every refill of the list resets its model, so this spy counts refills.
        QSignalSpy refills(list->model(), &QAbstractItemModel::modelReset);
        m->changes = 0;
        m->recomposed = 0;
        // Clears the scripted log so that any beep or message seen later comes from the clearing
        // itself.
        scripted().clear();

        QTest::mouseClick(m->butClearSel(), Qt::LeftButton);

        QCOMPARE(list->SelCount(), 0);
        for (int r = 0; r < list->ListCount(); ++r)
            QVERIFY(!list->Selected(r));
        // Zero means the rows were deselected without the Change handler, which would otherwise
        // have composed again.
        QCOMPARE(m->changes, 0);
        // The QSL-via field's own handler composes, with nothing selected.
        QCOMPARE(m->recomposed, via.isEmpty() ? 0 : 1);
        QVERIFY(modGlobals::strLabelText.isEmpty());
        QCOMPARE(m->textQSLVia()->text(), QString());
        QCOMPARE(m->txtCall()->text(), QString());
        QCOMPARE(m->statTxtMultiLabels()->text(), QString());
        // With an empty call field the list is not refilled. The same rows stay, in the same
        // order, under the same SQL; the last row's call is compared as a spot check.
        if (search.isEmpty()) {
            QCOMPARE(refills.count(), 0);
            QCOMPARE(list->ListCount(), countBefore);
            QCOMPARE(list->Cell(countBefore - 1, 0), callsBefore.last());
            QCOMPARE(modGlobals::strSQL, sqlBefore);
            QCOMPARE(m->textAreaVisible()->toPlainText(), QString());
            QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), QString());
        } else {
            // Every QSO again, newest first; the refill blanks both copies.
            QCOMPARE(refills.count(), 1);
            // The refill lists every known QSO, in the same order as knownCalls.
            QCOMPARE(list->ListCount(), testsupport::knownCalls().size());
            for (int r = 0; r < list->ListCount(); ++r)
                QCOMPARE(list->Cell(r, 0), testsupport::knownCalls().at(r));
            // Trimmed, so that whitespace left by the refill still counts as blank.
            QVERIFY(m->textAreaVisible()->toPlainText().trimmed().isEmpty());
            QVERIFY(winHidden()->textAreaLabel()->toPlainText().trimmed().isEmpty());
        }
        // Left as they were.
        QCOMPARE(modGlobals::intRow, rowBefore);
        QCOMPARE(m->rbSingleQSO()->isChecked(), single);
        QCOMPARE(m->ckBoxMultiLabel()->isChecked(), multiLabel);
        QCOMPARE(list->selectionType(), selection);
        QVERIFY(m->rbTnx()->isChecked());
        QCOMPARE(m->stattxtQSL()->text(), QStringLiteral("TNX QSL"));
        QCOMPARE(m->popupRow()->currentIndex(), 3);
        QCOMPARE(m->popupColumn()->currentIndex(), 1);
        // Clearing raises no beep and no message.
        QVERIFY(scripted().log().isEmpty());

        // Nothing is composed now: PSE changes the caption only, Print refuses.
        m->recomposed = 0;
        QTest::mouseClick(m->rbPlease(), Qt::LeftButton);
        QCOMPARE(m->stattxtQSL()->text(), QStringLiteral("PSE QSL"));
        QCOMPARE(m->recomposed, 0);
        QTest::mouseClick(m->butPrint(), Qt::LeftButton);
        // With nothing selected, Print gives exactly a beep and then this message, in this order.
        QCOMPARE(scripted().log(), (QStringList{"beep", "msg:You must select at least one QSO to process!"}));
        // The next selection composes anew.
        testsupport::clickRow(list, 0);
        QVERIFY(!modGlobals::strLabelText.isEmpty());
    }

    // Calls ClearSelections directly on a window whose list has no rows. Every leftover text must
    // still be emptied, with no refill and no message.
    void emptyList()
    {
        startWith(m_emptyLog);
        QCOMPARE(m->lbDBViewer()->ListCount(), 0);
        m->textAreaVisible()->setPlainText(QStringLiteral("left over"));
        winHidden()->textAreaLabel()->setPlainText(QStringLiteral("left over"));
        m->statTxtMultiLabels()->setText(QStringLiteral("Label 1 of 1"));
        modGlobals::strLabelText = QStringLiteral("left over");
        QSignalSpy refills(m->lbDBViewer()->model(), &QAbstractItemModel::modelReset);
        scripted().clear();
        modGlobals::ClearSelections();
        QCOMPARE(m->textAreaVisible()->toPlainText(), QString());
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), QString());
        QCOMPARE(m->statTxtMultiLabels()->text(), QString());
        QVERIFY(modGlobals::strLabelText.isEmpty());
        QCOMPARE(refills.count(), 0);
        QVERIFY(scripted().log().isEmpty());
    }

    // The last row listed is the one whose selection is rejected. Nine rows go past the limit of
    // eight; in the other case row 3 belongs to another call. The beep and the message come in
    // opposite orders in the two cases.
    void rejectedMultiSelection_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("nine QSOs") << QList<int>{0, 2, 4, 5, 7, 8, 9, 10, 11}
                                   << QStringList{"beep", "msg:A Maximum of 8 QSOs May be Chosen"};
        QTest::newRow("another station") << QList<int>{0, 2, 3}
                                         << QStringList{"msg:All Entries Must Be for the Same Call!", "beep"};
    }

    void rejectedMultiSelection()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, log);
        QTest::mouseClick(m->rbMultiQSO(), Qt::LeftButton);
        ListBox* list = m->lbDBViewer();
        // Stops one short, selecting every row except the last one.
        for (int i = 0; i + 1 < rows.size(); ++i)
            testsupport::clickRow(list, rows.at(i), i ? Qt::ControlModifier : Qt::NoModifier);
        // None of the earlier selections may be rejected.
        QVERIFY(scripted().log().isEmpty());
        m->changes = 0;
        // The Control-click on the last row triggers the rejection and its clearing.
        testsupport::clickRow(list, rows.last(), Qt::ControlModifier);
        QCOMPARE(scripted().log(), log);
        QCOMPARE(m->changes, 1); // the clearing it started runs no second composition
        // The rejection leaves no row selected, and the list keeps every known QSO.
        QCOMPARE(list->SelCount(), 0);
        QCOMPARE(list->ListCount(), testsupport::knownCalls().size());
        QVERIFY(m->textAreaVisible()->toPlainText().isEmpty());
        QVERIFY(winHidden()->textAreaLabel()->toPlainText().isEmpty());
        QVERIFY(modGlobals::strLabelText.isEmpty());
    }

    void clearListBoxDeselectsEveryRowSilently()
    {
        ListBox* list = m->lbDBViewer();
        // Multiple selection is set so that SetSelected can hold all rows at once.
        list->SetSelectionType(ListBox::SelectionType::Multiple);
        for (int r = 0; r < list->ListCount(); ++r)
            list->SetSelected(r, true);
        // The spy counts Change emissions; ClearListBox must deselect every row without emitting
        // any.
        QSignalSpy change(list, &ListBox::Change);
        modGlobals::ClearListBox();
        QCOMPARE(list->SelCount(), 0);
        QCOMPARE(change.count(), 0);
        // Only the selection goes; every row is still in the list.
        QCOMPARE(list->ListCount(), testsupport::knownCalls().size());
    }
};

BREVITO_TEST_MAIN(TestClearing)
#include "test_clearing.moc"
