// A saved preferences file or PDF has its folder synced after the rename, so
// that the new name is on disk with the file and a power cut finds it there.
// The syncs are watched where the save file asks for them: which descriptor,
// a file or a folder, and what the saved name holds when its folder is synced.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "TestMain.h"

#include "CheckedSaveFile.h"
#include "ListBox.h"
#include "PrefsFormat.h"
#include "modGlobals.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

struct Sync {
    bool folder = false;
    QString path;       // what the descriptor names
    QByteArray landed;  // for a folder: what the saved name held then
};

QList<Sync> g_syncs;
QString g_saved;        // the name being saved
int g_folderError = 0;  // errno every folder sync fails with; 0: none fails

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

int recordingSync(int fd)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    g_syncs.append({folder, n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString(),
                    folder ? bytesOf(g_saved) : QByteArray()});
    if (folder && g_folderError != 0) {
        errno = g_folderError;
        return -1;
    }
    return ::fsync(fd);
}

QStringList foldersSynced()
{
    QStringList out;
    for (const Sync& s : g_syncs)
        if (s.folder)
            out << s.path;
    return out;
}

PrefsFormat::Values values(const QString& call)
{
    PrefsFormat::Values v;
    StationData station;
    station.call = call;
    const QStringList fields = prefsValues(QStringLiteral("/logs/station.sql"), station);
    for (int i = 0; i < PrefsFormat::KeyCount; ++i)
        v[size_t(i)] = fields.value(i);
    return v;
}

} // namespace

class TestSaveSync : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_folders = 0;

    QString newFolder()
    {
        const QString f = m_dir.filePath(QStringLiteral("folder%1").arg(++m_folders));
        QDir().mkpath(f);
        return f;
    }

    // Prints the first QSO of a small log to a PDF at `path`.
    void printFirstQso(const QString& path)
    {
        const QString log = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_folders));
        QVERIFY(writeMldxLog(log, distinctCalls(3)));
        QVERIFY(openMainWindow(log));
        clickRow(list(), 0);
        g_saved = path;
        g_syncs.clear();
        scripted().clear();
        scripted().printAnswers.push_back(printToPdf(path));
        modGlobals::PrintInfo();
    }

private slots:
    void initTestCase() { CheckedSaveFile::setSyncFunction(recordingSync); }
    void cleanupTestCase() { CheckedSaveFile::setSyncFunction(nullptr); }
    void init()
    {
        initSession();
        g_syncs.clear();
        g_folderError = 0;
    }
    void cleanup() { cleanupSession(); }

    // The new file is synced, renamed, and then the folder it was renamed
    // into: the link's target's folder where the name is a link.
    void preferencesFolderSyncedAfterTheRename_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a new file") << "new";
        QTest::newRow("an older file replaced") << "older";
        QTest::newRow("a link to a file in another folder") << "link";
        QTest::newRow("a link to a link to a file in a third folder") << "two links";
    }

    void preferencesFolderSyncedAfterTheRename()
    {
        QFETCH(QString, kind);
        const QString named = newFolder() + QStringLiteral("/com.Quenbrook.Brevito.plist");
        QString saved = named; // where the bytes land
        if (kind == QLatin1String("older")) {
            QFile f(named);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        } else if (kind == QLatin1String("link")) {
            saved = newFolder() + QStringLiteral("/prefs");
            QVERIFY(QFile::link(saved, named));
        } else if (kind == QLatin1String("two links")) {
            const QString middle = newFolder() + QStringLiteral("/middle");
            saved = newFolder() + QStringLiteral("/prefs");
            QVERIFY(QFile::link(saved, middle));
            QVERIFY(QFile::link(middle, named));
        }
        const QByteArray wanted = PrefsFormat::formatFile(values(QStringLiteral("NEW1"))).toUtf8();
        modGlobals::PrefsFile = FolderItem(named);
        setPrefsMemory(values(QStringLiteral("NEW1")));
        g_saved = saved;
        modGlobals::WritePrefsFile();

        QCOMPARE(scripted().log(), QStringList());
        QVERIFY(!modGlobals::PrefsFileWriteFailed());
        QCOMPARE(bytesOf(saved), wanted);
        const QString folder = QFileInfo(saved).absolutePath();
        QCOMPARE(foldersSynced(), QStringList{folder});
        QCOMPARE(g_syncs.size(), 2);
        QVERIFY(!g_syncs[0].folder); // the new file itself, before it takes the name
        QCOMPARE(QFileInfo(g_syncs[0].path).absolutePath(), folder);
        QCOMPARE(g_syncs[1].landed, wanted); // the name already held the new file
    }

    void pdfFolderSyncedAfterTheRename()
    {
        const QString pdf = newFolder() + QStringLiteral("/labels.pdf");
        printFirstQso(pdf);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        QVERIFY(bytesOf(pdf).startsWith("%PDF"));
        QCOMPARE(foldersSynced(), QStringList{QFileInfo(pdf).absolutePath()});
        QVERIFY(!g_syncs.isEmpty() && g_syncs.last().folder);
        QCOMPARE(g_syncs.last().landed, bytesOf(pdf));
    }

    // The rename cannot be taken back: when the folder then fails to sync,
    // the file is there, whole, and it is not said to have failed.
    void folderThatFailsToSync_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("preferences") << false;
        QTest::newRow("Print to File") << true;
    }

    void folderThatFailsToSync()
    {
        QFETCH(bool, pdf);
        g_folderError = EIO;
        const QString path = newFolder() + (pdf ? QStringLiteral("/labels.pdf") : QStringLiteral("/prefs.plist"));
        if (pdf) {
            printFirstQso(path);
            QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
            QVERIFY(bytesOf(path).startsWith("%PDF"));
        } else {
            modGlobals::PrefsFile = FolderItem(path);
            setPrefsMemory(values(QStringLiteral("NEW1")));
            g_saved = path;
            modGlobals::WritePrefsFile();
            QCOMPARE(scripted().log(), QStringList());
            QVERIFY(!modGlobals::PrefsFileWriteFailed());
            QCOMPARE(bytesOf(path), PrefsFormat::formatFile(values(QStringLiteral("NEW1"))).toUtf8());
        }
        QCOMPARE(foldersSynced(), QStringList{QFileInfo(path).absolutePath()});
    }
};

BREVITO_TEST_MAIN(TestSaveSync)
#include "test_savesync.moc"
