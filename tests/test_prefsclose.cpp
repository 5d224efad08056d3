// Closing the preferences window: Cancel, Quit, Save refused or completed,
// the close box and quitting the application, with the stored station data
// complete or not and the questions answered Yes or No.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "modGlobals.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using testsupport::scripted;

namespace {


const QString kReallyCancel = QStringLiteral(
    "box36:Really Cancel?:Do you REALLY want to cancel?\nIf you do all changes will be lost!");
const QString kReallyQuit = QStringLiteral(
    "box36:Really Quit?:Do you REALLY want to quit the program?\nIf you do all changes will be lost!");
const QString kCancelRefused = QStringLiteral("msg:You must enter all required fields!");
const QString kSaveRefused = QStringLiteral("msg:You must  enter all required fields!");

bool mainWindowOpen()
{
    return openWinMain() != nullptr;
}

} // namespace

class TestPrefsClose : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // No preferences window comes up modally here; one that did would be closed, not waited on.
    testsupport::ModalOperator m_noModal{nullptr};
    QString m_log;

private slots:
    void initTestCase()
    {
        m_log = m_dir.filePath(QStringLiteral("log.sql"));
        QVERIFY(testsupport::writeDemoLog(m_log, 5));
    }

    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
        scripted().boxAnswers.clear();
        testsupport::writePrefsFile(testsupport::stationFor(m_log));
    }

    void cleanup()
    {
        QCOMPARE(m_noModal.modalCount, 0);
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    void closeProtocol_data()
    {
        QTest::addColumn<QString>("begun");    // Cancel, Quit, Save blank, Save, close box, quitting
        QTest::addColumn<bool>("complete");    // the stored data hold every required value
        QTest::addColumn<int>("answer");       // to a question, if one comes
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("prefsOpen");
        QTest::addColumn<bool>("mainOpen");
        const int yes = Dialogs::AnswerYes;
        const int no = Dialogs::AnswerNo;
        QTest::newRow("Cancel, Yes") << "Cancel" << true << yes << QStringList{kReallyCancel} << false << true;
        QTest::newRow("Cancel, No") << "Cancel" << true << no << QStringList{kReallyCancel} << true << true;
        QTest::newRow("Cancel, other answer") << "Cancel" << true << 2 << QStringList{kReallyCancel} << true << true;
        QTest::newRow("Cancel, data incomplete")
            << "Cancel" << false << yes << QStringList{"beep", kCancelRefused} << true << true;
        QTest::newRow("Quit, Yes") << "Quit" << true << yes << QStringList{kReallyQuit} << false << false;
        QTest::newRow("Quit, No") << "Quit" << true << no << QStringList{kReallyQuit} << true << true;
        QTest::newRow("Quit, data incomplete, Yes") << "Quit" << false << yes << QStringList{kReallyQuit} << false
                                                    << false;
        QTest::newRow("Save, field blank") << "Save blank" << true << yes << QStringList{"beep", kSaveRefused}
                                           << true << true;
        QTest::newRow("Save, data incomplete, field blank")
            << "Save blank" << false << yes << QStringList{"beep", kSaveRefused} << true << true;
        QTest::newRow("Save completed") << "Save" << true << yes << QStringList{} << false << true;
        QTest::newRow("close box") << "close box" << true << yes << QStringList{} << false << true;
        QTest::newRow("close box, data incomplete") << "close box" << false << yes << QStringList{} << false << true;
        QTest::newRow("quitting, data incomplete") << "quitting" << false << yes << QStringList{} << false << false;
    }

    void closeProtocol()
    {
        QFETCH(QString, begun);
        QFETCH(bool, complete);
        QFETCH(int, answer);
        QFETCH(QStringList, log);
        QFETCH(bool, prefsOpen);
        QFETCH(bool, mainOpen);
        QVERIFY(!winMain()->isClosed());
        if (!complete)
            modGlobals::strCityEtc = QStringLiteral(" \t");
        const QString storedName = modGlobals::strName;
        App()->_EditPreferences_Action();
        QPointer<ui::winPreferences> p = testsupport::openPrefsWindow();
        QVERIFY(p);
        if (!complete) // the field shows the stored value; a Save would take it over
            QCOMPARE(p->textCityEtc()->text(), QStringLiteral(" \t"));
        p->textName()->setText(begun == QLatin1String("Save blank") ? QStringLiteral("   ") : QStringLiteral("Edited"));
        scripted().clear();
        scripted().boxAnswers = {answer};
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);

        if (begun == QLatin1String("Cancel"))
            QTest::mouseClick(p->butCancel(), Qt::LeftButton);
        else if (begun == QLatin1String("Quit"))
            QTest::mouseClick(p->butQuit(), Qt::LeftButton);
        else if (begun.startsWith(QLatin1String("Save")))
            QTest::mouseClick(p->butSave(), Qt::LeftButton);
        else if (begun == QLatin1String("close box"))
            p->close();
        else
            App()->quitPlatform();

        QCOMPARE(scripted().log(), log);
        QCOMPARE(bool(p && !p->isClosed()), prefsOpen);
        QCOMPARE(mainWindowOpen(), mainOpen);
        QCOMPARE(autoQuitting.count() > 0, !mainOpen && !prefsOpen);
        QVERIFY(modGlobals::strButton.isEmpty());
        const bool asked = log.contains(kReallyCancel) || log.contains(kReallyQuit);
        QCOMPARE(scripted().boxAnswers.size(), size_t(asked ? 0 : 1));
        // Only Save takes the fields over; a refused Save keeps them in memory.
        if (begun.startsWith(QLatin1String("Save")))
            QCOMPARE(modGlobals::strName, begun == QLatin1String("Save") ? QStringLiteral("Edited") : QStringLiteral("   "));
        else
            QCOMPARE(modGlobals::strName, storedName);
        if (prefsOpen && !begun.startsWith(QLatin1String("Save")))
            QCOMPARE(p->textName()->text(), QStringLiteral("Edited")); // the edits stay in the window
    }

    void cancelledEditsAreGoneWhenTheWindowOpensAgain()
    {
        winMain();
        App()->_EditPreferences_Action();
        ui::winPreferences* p = testsupport::openPrefsWindow();
        p->textCall()->setText(QStringLiteral("W9EDIT"));
        scripted().boxAnswers = {Dialogs::AnswerYes};
        p->butCancel()->click();
        QVERIFY(!testsupport::openPrefsWindow());
        App()->_EditPreferences_Action();
        QCOMPARE(testsupport::openPrefsWindow()->textCall()->text(), QStringLiteral("K1ABC"));
    }

    void refusedSaveThenCancelIsRefusedToo()
    {
        winMain();
        App()->_EditPreferences_Action();
        ui::winPreferences* p = testsupport::openPrefsWindow();
        p->textCountry()->setText(QString());
        p->butSave()->click();
        QCOMPARE(modGlobals::strCountry, QString());
        scripted().clear();
        scripted().boxAnswers = {Dialogs::AnswerYes};
        p->butCancel()->click();
        QCOMPARE(scripted().log(), (QStringList{"beep", kCancelRefused}));
        QVERIFY(!p->isClosed());
        // The close box leaves, and the refused value stays in memory.
        p->close();
        QVERIFY(p->isClosed());
        QCOMPARE(modGlobals::strCountry, QString());
    }

    // After a failed connection at start-up the main window is closed and the
    // preferences window left open: a confirmed Quit closes it and the
    // program ends, without opening a main window again.
    void quitWhileTheMainWindowIsClosed()
    {
        QStringList values = testsupport::stationFor(m_dir.filePath(QStringLiteral("not here.sql")));
        testsupport::writePrefsFile(values);
        QVERIFY(winMain()->isClosed());
        ui::winPreferences* p = testsupport::openPrefsWindow();
        QVERIFY(p);
        scripted().clear();
        scripted().boxAnswers = {Dialogs::AnswerYes};
        QSignalSpy autoQuitting(App(), &Brevito::autoQuitting);
        p->butQuit()->click();
        QCOMPARE(scripted().log(), QStringList{kReallyQuit});
        QVERIFY(p->isClosed());
        QVERIFY(!mainWindowOpen());
        QVERIFY(BWindow::openWindows().isEmpty());
        QVERIFY(autoQuitting.count() > 0);
    }
};

BREVITO_TEST_MAIN(TestPrefsClose)
#include "test_prefsclose.moc"
