// The demo logs as scripts/run makes them, read by the program: what the
// README invites the operator to try on them is there in both layouts.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "ListBox.h"
#include "winMain.h"

#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

using testsupport::scripted;

namespace {

// The list's cells of one column, top to bottom.
QStringList column(ListBox* list, int c)
{
    QStringList out;
    for (int r = 0; r < list->ListCount(); ++r)
        out << list->Cell(r, c);
    return out;
}

void clickHeading(ListBox* list, int column)
{
    QHeaderView* h = list->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

} // namespace

class TestDemoLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
    }

    void cleanup()
    {
        testsupport::closeAllWindows();
        testsupport::removePrefsFiles();
    }

    void tryOutsOfTheReadme_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("MacLoggerDX") << "sql";
        QTest::newRow("logbook") << "rsd";
    }

    void tryOutsOfTheReadme()
    {
        QFETCH(QString, layout);
        // As scripts/run makes it.
        const QString log = m_dir.filePath(QStringLiteral("demo.") + layout);
        QProcess make;
        make.start(QStringLiteral(BREVITO_MAKEDEMOLOG),
                   {QStringLiteral("--layout"), layout, QStringLiteral("--count"), QStringLiteral("20000"), log});
        QVERIFY(make.waitForFinished(120000));
        QCOMPARE(make.exitCode(), 0);

        ui::winMain* m = testsupport::openMainWindow(log);
        QVERIFY(m);
        ListBox* list = m->lbDBViewer();
        QCOMPARE(list->ListCount(), 20000);
        QHash<QString, int> perCall;
        for (const QString& call : column(list, 0))
            ++perCall[call];
        int most = 0;
        for (int n : std::as_const(perCall))
            most = std::max(most, n);
        QVERIFY2(most >= 9, qPrintable(QStringLiteral("at most %1 QSOs with one station").arg(most)));
        QCOMPARE(perCall.value(QStringLiteral("Q9TEN")), 10);
        QVERIFY(column(list, 2).contains(QStringLiteral(".00000")));
        QVERIFY(column(list, 4).contains(QStringLiteral("5nn")));
        QVERIFY(column(list, 4).contains(QString()));

        // The README's call: ten QSOs, among them each of the three.
        QTest::keyClicks(m->txtCall(), QStringLiteral("q9ten"));
        QCOMPARE(testsupport::calls(), QStringList(10, QStringLiteral("Q9TEN")));
        QCOMPARE(column(list, 2).count(QStringLiteral(".00000")), 1);
        QCOMPARE(column(list, 4).count(QStringLiteral("5nn")), 1);
        QCOMPARE(column(list, 4).count(QString()), 1);
        // One day's two QSOs: the logbook layout lists its days newest first,
        // the QSOs of a day as SQLite reads them, here the later time below.
        const QStringList when = column(list, 1);
        if (layout == QLatin1String("rsd"))
            QCOMPARE(when.mid(0, 2), (QStringList{"2024-02-17  09:48", "2024-02-17  15:02"}));
        else
            QCOMPARE(when.mid(0, 2), (QStringList{"2024-02-17 15:02:00", "2024-02-17 09:48:00"}));
        // Sorted by RST either way, the two that are no number come last.
        for (int way = 0; way < 2; ++way) {
            clickHeading(list, 4);
            const QStringList rst = column(list, 4);
            QCOMPARE(QSet<QString>(rst.cbegin() + 8, rst.cend()), (QSet<QString>{"5nn", ""}));
        }

        // The eight-QSO limit of Multi QSO can be met on them.
        QTest::mouseClick(m->rbMultiQSO(), Qt::LeftButton);
        QTest::keyClicks(m->txtCall(), QStringLiteral("Q9TEN"));
        QCOMPARE(list->ListCount(), 10);
        scripted().clear();
        for (int r = 0; r < 8; ++r)
            testsupport::clickRow(list, r, r ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(list->SelCount(), 8);
        QVERIFY(scripted().log().isEmpty());
        testsupport::clickRow(list, 8, Qt::ControlModifier);
        QCOMPARE(scripted().log(), (QStringList{"beep", "msg:A Maximum of 8 QSOs May be Chosen"}));
    }
};

BREVITO_TEST_MAIN(TestDemoLog)
#include "test_demolog.moc"
