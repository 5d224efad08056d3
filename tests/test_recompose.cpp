// The main window's handlers on a started window: the selection change,
// PSE/TNX, the QSL-via field and its "X", the call-search "X", Print, and the
// rule by which they re-compose the label text.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "ListBox.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>

using testsupport::scripted;

namespace {


// A started main window that counts its re-compositions.
class CountingMain : public ui::winMain {
public:
    int recomposed = 0;
    // Counts each call and then hands over to the base composer, so the label text and both of its
    // copies still change as they would without the count.
    void reCompose() override
    {
        ++recomposed;
        ui::winMain::reCompose();
    }
    // Returns the count since the last take and resets it, so each check sees only the
    // compositions its own actions caused. Typing three keys and then taking gives 3, and taking
    // again with nothing done between gives 0.
    int take()
    {
        const int n = recomposed;
        recomposed = 0;
        return n;
    }
};

QString preview(ui::winMain* w)
{
    return w->textAreaVisible()->toPlainText();
}

// The hidden window's label area is the copy Print uses. Comparing it with strLabelText shows that
// a composition updated both copies, not just the visible one.
QString printCopy()
{
    return winHidden()->textAreaLabel()->toPlainText();
}

} // namespace

// Each test gets a fresh started window on the same known log. The counter and the scripted log
// are emptied before the test acts, and cleanup closes every window and removes the preferences
// files so nothing carries over.
class TestRecompose : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // No preferences window comes up modally here; one that did would be closed, not waited on.
    testsupport::ModalOperator m_noModal{nullptr};
    // Path of the log inside the temporary folder, which lives for the whole test case.
    QString m_log;
    CountingMain* m = nullptr;

private slots:
    void initTestCase()
    {
        // The log is written once here, and every init opens a new window on it.
        m_log = m_dir.filePath(QStringLiteral("known.sql"));
        QVERIFY(testsupport::writeKnownLog(m_log));
    }

    void init()
    {
        testsupport::initSession();
        m = testsupport::openMainWindowAs<CountingMain>(m_log, testsupport::springfieldStation());
        QVERIFY(m);
        QVERIFY(testsupport::activate(m));
        m->take(); // the start composes nothing, but counts are taken from here on
        scripted().clear();
    }

    void cleanup()
    {
        // Checked before the windows close, so a preferences window that came up during the test
        // fails that test.
        QCOMPARE(m_noModal.modalCount, 0);
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    void selectionChangeStoresTheRowAndComposes()
    {
        // One click gives exactly one composition, and the clicked row's number is stored in
        // intRow.
        testsupport::clickRow(m->lbDBViewer(), 3);
        QCOMPARE(modGlobals::intRow, 3);
        QCOMPARE(m->take(), 1);
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("K1ABC Confirms 2 Way QSO With DL3GHI\n")));
        QCOMPARE(preview(m), modGlobals::strLabelText);
        QCOMPARE(printCopy(), modGlobals::strLabelText);
        // An empty scripted log means the selection change raised no beep, message or print.
        QVERIFY(scripted().log().isEmpty());
    }

    void selectionChangedByCodeRunsNothing()
    {
        testsupport::clickRow(m->lbDBViewer(), 1);
        m->take();
        // A selection made by code emits no Change, so nothing composes and intRow keeps the 1
        // from the earlier click.
        QSignalSpy change(m->lbDBViewer(), &ListBox::Change);
        m->lbDBViewer()->SetSelected(4, true);
        m->lbDBViewer()->SetSelected(4, false);
        QCOMPARE(change.count(), 0);
        QCOMPARE(m->take(), 0);
        QCOMPARE(modGlobals::intRow, 1);
    }

    void pseTnxWithNothingComposedChangeOnlyTheCaption()
    {
        // With nothing composed, the switch changes only the caption and composes nothing.
        QTest::mouseClick(m->rbTnx(), Qt::LeftButton);
        QCOMPARE(m->stattxtQSL()->text(), QStringLiteral("TNX QSL"));
        QCOMPARE(m->take(), 0);
        QVERIFY(modGlobals::strLabelText.isEmpty());
        QVERIFY(preview(m).trimmed().isEmpty());
        // The next selection composes with the word now shown.
        testsupport::clickRow(m->lbDBViewer(), 0);
        QVERIFY(modGlobals::strLabelText.contains(QLatin1String("TNX QSL")));
        QVERIFY(!modGlobals::strLabelText.contains(QLatin1String("PSE QSL")));
    }

    void pseTnxWhileComposedComposeAgain()
    {
        testsupport::clickRow(m->lbDBViewer(), 2);
        // Discards the composition from the click so that only the switch is counted.
        m->take();
        QTest::mouseClick(m->rbTnx(), Qt::LeftButton);
        QCOMPARE(m->take(), 1);
        QVERIFY(preview(m).contains(QLatin1String("TNX QSL")));
        QVERIFY(printCopy().contains(QLatin1String("TNX QSL")));
        QTest::mouseClick(m->rbTnx(), Qt::LeftButton); // already on: nothing runs
        QCOMPARE(m->take(), 0);
        QTest::mouseClick(m->rbPlease(), Qt::LeftButton);
        QCOMPARE(m->take(), 1);
        QCOMPARE(m->stattxtQSL()->text(), QStringLiteral("PSE QSL"));
        QVERIFY(preview(m).contains(QLatin1String("PSE QSL")) && !preview(m).contains(QLatin1String("TNX QSL")));
    }

    void qslViaFollowsEachKeystroke()
    {
        testsupport::clickRow(m->lbDBViewer(), 1);
        m->take();
        m->textQSLVia()->setFocus();
        // Three keystrokes are three text changes and give three compositions. The typed "w9x"
        // appears upper-cased in the label.
        QTest::keyClicks(m->textQSLVia(), QStringLiteral("w9x"));
        QCOMPARE(m->take(), 3);
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("K1ABC Confirms 2 Way QSO With W2DEF Via W9X\n")));
        QCOMPARE(preview(m), modGlobals::strLabelText);
        QCOMPARE(printCopy(), modGlobals::strLabelText);
        // Leaving the field composes once more.
        m->txtCall()->setFocus();
        // Moving focus out of the field adds one more composition.
        QCOMPARE(m->take(), 1);
    }

    void qslViaWithNothingSelectedChangesNothing()
    {
        // Without a selection, each keystroke still composes, but the label text and both copies
        // stay empty.
        QTest::keyClicks(m->textQSLVia(), QStringLiteral("w9x"));
        QCOMPARE(m->take(), 3);
        QVERIFY(modGlobals::strLabelText.isEmpty());
        QVERIFY(preview(m).trimmed().isEmpty());
        QVERIFY(printCopy().trimmed().isEmpty());
    }

    void qslViaClear_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("compositions");
        QTest::newRow("empty field") << "" << 1;
        QTest::newRow("text in the field") << "W9X" << 2; // its text change, then the button's own
    }

    void qslViaClear()
    {
        QFETCH(QString, held);
        QFETCH(int, compositions);
        testsupport::clickRow(m->lbDBViewer(), 0);
        // Set before take() so that this change is not counted. An empty held text changes
        // nothing, so only the button's own composition is left.
        m->textQSLVia()->setText(held);
        m->take();
        // With the text blanked by hand, only a composition brings it back.
        blankBothCopies();
        // The label starting with the call and no "Via" line shows that the composition ran after
        // the field was cleared.
        QTest::mouseClick(m->butQSLViaClear(), Qt::LeftButton);
        QCOMPARE(m->take(), compositions);
        QCOMPARE(m->textQSLVia()->text(), QString());
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("K1ABC Confirms 2 Way QSO With K1ABC\n")));
        QCOMPARE(preview(m), modGlobals::strLabelText);
    }

    void callSearchClear_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("empty field") << "";
        QTest::newRow("text in the field") << "w2";
    }

    void callSearchClear()
    {
        QFETCH(QString, held);
        // The search text is set before the row is picked. With "w2" the list is narrowed to the
        // two rows checked below.
        m->txtCall()->setText(held);
        ListBox* list = m->lbDBViewer();
        const int rowsBefore = list->ListCount();
        testsupport::clickRow(list, rowsBefore - 1);
        QVERIFY(!modGlobals::strLabelText.isEmpty());
        const QString sqlBefore = modGlobals::strSQL;
        // Counts the list's refills, one for each model reset.
        QSignalSpy refills(list->model(), &QAbstractItemModel::modelReset);
        m->take();
        // The call-search clear never composes. With an empty field nothing refills and the
        // selection and text stay. With text, the list is refilled with every known call, the
        // selection is dropped and both copies are blanked.
        QTest::mouseClick(m->butCallSrchClear(), Qt::LeftButton);
        QCOMPARE(m->txtCall()->text(), QString());
        QCOMPARE(m->take(), 0);
        if (held.isEmpty()) {
            QCOMPARE(refills.count(), 0);
            QCOMPARE(modGlobals::strSQL, sqlBefore);
            QCOMPARE(list->SelCount(), 1);
            QCOMPARE(preview(m), modGlobals::strLabelText);
        } else {
            QCOMPARE(rowsBefore, 2);
            QCOMPARE(refills.count(), 1);
            QCOMPARE(list->ListCount(), testsupport::knownCalls().size());
            QCOMPARE(list->Cell(0, 0), QStringLiteral("K1ABC"));
            QCOMPARE(list->SelCount(), 0);
            QVERIFY(preview(m).trimmed().isEmpty());
            QVERIFY(printCopy().trimmed().isEmpty());
        }
        QVERIFY(scripted().log().isEmpty());
    }

    void printWithNothingSelected()
    {
        // With no row selected, Print beeps and shows the message instead of printing.
        QTest::mouseClick(m->butPrint(), Qt::LeftButton);
        QCOMPARE(scripted().log(),
                 (QStringList{"beep", "msg:You must select at least one QSO to process!"}));
    }

    void printWithARowSelected()
    {
        testsupport::clickRow(m->lbDBViewer(), 0);
        QTest::mouseClick(m->butPrint(), Qt::LeftButton);
        QCOMPARE(scripted().log(), QStringList{"print"}); // cancelled by the script
    }

    void multiQsoComposesTheCurrentSelection()
    {
        // In multi-QSO mode a control-click adds row 2 to the selection. intRow keeps 0 from the
        // first click.
        QTest::mouseClick(m->rbMultiQSO(), Qt::LeftButton);
        ListBox* list = m->lbDBViewer();
        testsupport::clickRow(list, 0);
        testsupport::clickRow(list, 2, Qt::ControlModifier);
        QCOMPARE(list->SelCount(), 2);
        QCOMPARE(modGlobals::intRow, 0);
        m->take();
        // setText on the QSL-via field composes once, using every selected row.
        m->textQSLVia()->setText(QStringLiteral("w9x"));
        QCOMPARE(m->take(), 1);
        QVERIFY(modGlobals::strLabelText.startsWith(QStringLiteral("K1ABC Confirms 2 Way QSO With K1ABC Via W9X\n")));
        // One line per selected QSO under the column header.
        const QStringList lines = modGlobals::strLabelText.split(QLatin1Char('\n'));
        // The header must come after the opening lines, so its index is above 0. The next two
        // lines begin with the first ten characters of column 1 of rows 0 and 2, in selection
        // order.
        const int header = int(lines.indexOf(QStringLiteral("Date          UTC        Freq       RST    Mode")));
        QVERIFY(header > 0);
        QVERIFY(lines.at(header + 1).startsWith(list->Cell(0, 1).left(10)));
        QVERIFY(lines.at(header + 2).startsWith(list->Cell(2, 1).left(10)));
    }

private:
    // Clears the visible text and the hidden print copy, so only a fresh composition can fill them
    // again.
    void blankBothCopies()
    {
        m->textAreaVisible()->clear();
        winHidden()->textAreaLabel()->clear();
    }
};

BREVITO_TEST_MAIN(TestRecompose)
#include "test_recompose.moc"
