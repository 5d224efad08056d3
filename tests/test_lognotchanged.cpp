// A whole session on a log: start, search, select in every mode, compose,
// print to PDF files, page setup and saving the preferences. The log file's
// bytes and modification time stay as they were, and nothing is left beside it.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "ListBox.h"
#include "modGlobals.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace testsupport;

namespace {


QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::function<bool(QPrinter&)> toPdf(const QString& path)
{
    return [path](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        return true;
    };
}

} // namespace

class TestLogNotChanged : public QObject {
    Q_OBJECT
private slots:
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    void wholeSessionLeavesTheLogAsItWas_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("MacLoggerDX") << QStringLiteral("sql");
        QTest::newRow("logbook") << QStringLiteral("rsd");
    }

    void wholeSessionLeavesTheLogAsItWas()
    {
        QFETCH(QString, ending);
        QTemporaryDir logDir;
        QTemporaryDir printDir;
        const QString log = logDir.filePath(QStringLiteral("my log.") + ending);
        QVERIFY(writeKnownLog(log));
        // A modification time well in the past, so any write would show.
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadWrite));
        const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-30);
        QVERIFY(logFile.setFileTime(past, QFileDevice::FileModificationTime));
        logFile.close();
        const QByteArray bytesBefore = digest(log);
        const QDateTime timeBefore = QFileInfo(log).lastModified();
        const QStringList filesBefore = filesIn(logDir.path());
        QCOMPARE(filesBefore, QStringList{QFileInfo(log).fileName()});

        ModalOperator noModal(nullptr);
        ui::winMain* w = openMainWindow(log, springfieldStation());
        QVERIFY(w);
        ListBox* list = w->lbDBViewer();
        const int all = int(knownCalls().size());
        QCOMPARE(list->ListCount(), all);

        // Search, then clear the search.
        QTest::keyClicks(w->txtCall(), QStringLiteral("w2"));
        QCOMPARE(list->ListCount(), int(knownCalls().count(QStringLiteral("W2DEF"))));
        w->butCallSrchClear()->click();
        QCOMPARE(list->ListCount(), all);

        // Single QSO: select, TNX, QSL via, print one label.
        clickRow(list, 0);
        QVERIFY(!modGlobals::strLabelText.isEmpty());
        w->rbTnx()->click();
        QTest::keyClicks(w->textQSLVia(), QStringLiteral("q0mgr"));
        QVERIFY(modGlobals::strLabelText.contains(QStringLiteral("Via Q0MGR")));
        scripted().printAnswers.push_back(toPdf(printDir.filePath(QStringLiteral("single.pdf"))));
        w->butPrint()->click();

        // Multi QSO: two QSOs of one station on one label.
        w->rbMultiQSO()->click();
        clickRow(list, 0);
        clickRow(list, 2, Qt::ControlModifier);
        QCOMPARE(list->SelCount(), 2);
        scripted().printAnswers.push_back(toPdf(printDir.filePath(QStringLiteral("multi.pdf"))));
        w->butPrint()->click();

        // Multi-Label: three labels across the sheet.
        w->rbSingleQSO()->click();
        w->ckBoxMultiLabel()->click();
        clickRow(list, 0);
        clickRow(list, 1, Qt::ControlModifier);
        clickRow(list, 3, Qt::ControlModifier);
        QCOMPARE(list->SelCount(), 3);
        scripted().printAnswers.push_back(toPdf(printDir.filePath(QStringLiteral("labels.pdf"))));
        w->butPrint()->click();
        QCOMPARE(list->SelCount(), 0);

        // Centered Print, and a page setup on the way.
        w->ckBoxMultiLabel()->click();
        w->ckBoxCenterPrint()->click();
        clickRow(list, 4);
        scripted().pageSetupAnswers.push_back([](QPrinter&) { return true; });
        App()->_PageSetup_Action();
        scripted().printAnswers.push_back(toPdf(printDir.filePath(QStringLiteral("centred.pdf"))));
        w->butPrint()->click();

        // Save the preferences: written, read back, the log opened anew.
        App()->_EditPreferences_Action();
        ui::winPreferences* prefs = openPrefsWindow();
        QVERIFY(prefs);
        prefs->butSave()->click();
        QVERIFY(!openPrefsWindow());
        QCOMPARE(::winMain()->lbDBViewer()->ListCount(), all);

        QCOMPARE(filesIn(printDir.path()).size(), 4);
        QCOMPARE(noModal.modalCount, 0);
        closeAllWindows();
        modGlobals::recSetMLDXDB.reset();
        modGlobals::MLDXdb.reset();

        QCOMPARE(digest(log), bytesBefore);
        QCOMPARE(QFileInfo(log).lastModified(), timeBefore);
        // No journal, WAL or shared-memory file beside a rollback-journal log.
        QCOMPARE(filesIn(logDir.path()), filesBefore);
    }
};

BREVITO_TEST_MAIN(TestLogNotChanged)
#include "test_lognotchanged.moc"
