// A log far larger than most: 5,500,000 made-up QSOs, without the index on
// the start time, so that each listing sorts every row. The bounds on one
// statement grow with the log: it lists in full, newest first, with no
// message, at the start and for a search that every call matches. Making the
// log takes a while, so it is made once, in the build's test-data folder, and
// later runs take it from there. The sanitizer build, which looks for faults
// of memory rather than of scale, gives a smaller count (BREVITO_HUGELOG_QSOS).
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "DemoLog.h"
#include "ListBox.h"
#include "SQLiteDatabase.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <string>

using namespace testsupport;

namespace {

constexpr qint64 kQsos = BREVITO_HUGELOG_QSOS;

std::string aLogOf(const char* what)
{
    return what + QLocale::c().toString(kQsos).toStdString() + " QSOs";
}

QString firstValue(SQLiteDatabase& db, const QString& sql)
{
    auto rs = db.SQLSelect(sql);
    return rs && !rs->atEnd() ? rs->IdxField(1) : QString();
}

// True when the log at `path` is whole: every QSO in it and no index.
bool complete(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    SQLiteDatabase db;
    db.setDatabaseFile(path);
    return db.Connect() && firstValue(db, QStringLiteral("SELECT count(*) FROM qso_table")) == QString::number(kQsos) &&
           firstValue(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'")) ==
               QStringLiteral("0");
}

// The log, made when it is not there whole: written under another name and
// renamed when done, so that a run cut short leaves no log that looks whole.
QString hugeLog()
{
    const QString folder = QStringLiteral(BREVITO_TEST_DATA);
    const QString path = folder + QStringLiteral("/qsos-%1-without-index.sql").arg(kQsos);
    if (complete(path))
        return path;
    QDir().mkpath(folder);
    QFile::remove(path);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    DemoLog::Options o;
    o.count = kQsos;
    o.startIndex = false;
    QString error;
    if (!DemoLog::write(part, o, &error)) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    return QFile::rename(part, path) ? path : QString();
}

} // namespace

class TestHugeLog : public QObject {
    Q_OBJECT

private slots:
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    void listsInFull()
    {
        const QString log = hugeLog();
        QVERIFY(!log.isEmpty());
        QString newest;
        QString oldest;
        {
            SQLiteDatabase db;
            db.setDatabaseFile(log);
            QVERIFY(db.Connect());
            // max() and min() pick their row in one pass, without the sort.
            newest = firstValue(db, QStringLiteral("SELECT call, max(qso_start) FROM qso_table"));
            oldest = firstValue(db, QStringLiteral("SELECT call, min(qso_start) FROM qso_table"));
        }
        {
            Watchdog guard(aLogOf("the start on a log of "), 1200);
            QVERIFY(openMainWindow(log));
        }
        QCOMPARE(scripted().log(), QStringList());
        ListBox* list = winMain()->lbDBViewer();
        QCOMPARE(qint64(list->ListCount()), kQsos);
        QCOMPARE(list->Cell(0, 0), newest);
        QCOMPARE(list->Cell(list->ListCount() - 1, 0), oldest);

        // The costliest statement of the program: a search that every call matches.
        {
            Watchdog guard(aLogOf("a search on a log of "), 1200);
            winMain()->txtCall()->setText(QStringLiteral("%"));
        }
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(qint64(list->ListCount()), kQsos);
        QCOMPARE(list->Cell(0, 0), newest);
    }
};

BREVITO_TEST_MAIN(TestHugeLog)
#include "test_hugelog.moc"
