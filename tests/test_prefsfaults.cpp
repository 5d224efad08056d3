// The preferences file under faults the other preferences tests leave out: a
// folder where the file should be, and the disk full at every point of a
// write. The file that was there stays as it was, no half-written file is
// left, and the operator is told.
#include "Fixtures.h"
#include "TestMain.h"

#include "BWindow.h"
#include "PrefsFormat.h"
#include "modGlobals.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace testsupport;

namespace {


const QString kPrefsName = QStringLiteral("com.Quenbrook.Brevito.plist");

QString prefsPath()
{
    return preferencesFolder() + QLatin1Char('/') + kPrefsName;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

PrefsFormat::Values values(const QString& call)
{
    PrefsFormat::Values v;
    v[0] = QStringLiteral("/logs/station.sql");
    v[1] = call;
    v[2] = QStringLiteral("Sam Sample");
    v[3] = QStringLiteral("12 Elm Street");
    v[4] = QStringLiteral("Apt 3");
    v[5] = QStringLiteral("Anytown, MA 01234");
    v[6] = QStringLiteral("USA");
    v[7] = QStringLiteral("Middlesex");
    v[8] = QStringLiteral("FN42");
    return v;
}

void setMemory(const PrefsFormat::Values& v)
{
    QString* p[] = {&modGlobals::strSQLFileLocation, &modGlobals::strCall,   &modGlobals::strName,
                    &modGlobals::strAddr1,           &modGlobals::strAddr2,  &modGlobals::strCityEtc,
                    &modGlobals::strCountry,         &modGlobals::strCounty, &modGlobals::strGridSquare};
    for (int i = 0; i < PrefsFormat::KeyCount; ++i)
        *p[i] = v[i];
}

// Every write of this process fails once the file would grow beyond `bytes`,
// as on a disk that is full from there on.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_previous)(int) = nullptr;
    bool m_ok = false;
};

QStringList folderEntries()
{
    return QDir(preferencesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestPrefsFaults : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        resetGlobals();
        scripted().clear();
        QDir().mkpath(preferencesFolder());
        QFile::remove(prefsPath());
        QDir(prefsPath()).removeRecursively();
    }
    void cleanup()
    {
        closeAllWindows();
        QDir(prefsPath()).removeRecursively();
        QFile::remove(prefsPath());
        resetGlobals();
    }

    // The disk fills at any byte of the new file, from the first to the last:
    // the old file stays whole, no temporary file is left, and the message
    // gives the system's reason. With room for every byte the write succeeds.
    void diskFullDuringWrite_data()
    {
        const qsizetype size = PrefsFormat::formatFile(values(QStringLiteral("NEW1"))).toUtf8().size();
        QTest::addColumn<qint64>("room");
        QTest::newRow("no room at all") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("within the first key") << qint64(5);
        QTest::newRow("half") << qint64(size / 2);
        QTest::newRow("all but the last line end") << qint64(size - 1);
        QTest::newRow("exactly enough") << qint64(size);
    }

    void diskFullDuringWrite()
    {
        QFETCH(qint64, room);
        const QByteArray old = PrefsFormat::formatFile(values(QStringLiteral("OLD1"))).toUtf8();
        const QByteArray wanted = PrefsFormat::formatFile(values(QStringLiteral("NEW1"))).toUtf8();
        writeBytes(prefsPath(), old);
        modGlobals::PrefsFile = FolderItem(prefsPath());
        setMemory(values(QStringLiteral("NEW1")));
        {
            FileSizeLimit limit{rlim_t(room)};
            QVERIFY(limit.ok());
            QCOMPARE(modGlobals::WritePrefsFile(), false);
        }
        QCOMPARE(folderEntries(), QStringList{kPrefsName});
        if (room >= wanted.size()) {
            QCOMPARE(scripted().log(), QStringList());
            QCOMPARE(bytesOf(prefsPath()), wanted);
            return;
        }
        QCOMPARE(bytesOf(prefsPath()), old);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:Problem Saving Preferences File ") + prefsPath() +
                                               QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(EFBIG))});
        // The old file still reads back as it was.
        scripted().clear();
        const PrefsFormat::Parsed back = PrefsFormat::parse(QString::fromUtf8(bytesOf(prefsPath())));
        QVERIFY(!back.badKey);
        QCOMPARE(back.assignments.value(1).second, QStringLiteral("OLD1"));
    }

    // A folder stands where the preferences file should be: writing and
    // reading both say so, and the folder and what is in it stay.
    void folderWhereTheFileShouldBe()
    {
        QVERIFY(QDir().mkpath(prefsPath()));
        writeBytes(prefsPath() + QStringLiteral("/keep.txt"), "kept");
        modGlobals::PrefsFile = FolderItem(prefsPath());
        setMemory(values(QStringLiteral("NEW1")));

        QCOMPARE(modGlobals::WritePrefsFile(), false);
        QStringList msgs = scripted().messages();
        QCOMPARE(msgs.size(), 1);
        const QString saving = QStringLiteral("Problem Saving Preferences File ") + prefsPath() + QStringLiteral("\n\n");
        QVERIFY2(msgs[0].startsWith(saving) && msgs[0].size() > saving.size(), qPrintable(msgs[0]));
        QVERIFY(QFileInfo(prefsPath()).isDir());
        QCOMPARE(bytesOf(prefsPath() + QStringLiteral("/keep.txt")), QByteArray("kept"));
        QCOMPARE(folderEntries(), QStringList{kPrefsName});

        // Reading it: told, nothing connected, no window waits for the operator.
        scripted().clear();
        QCOMPARE(modGlobals::ReadPrefsFile(), false);
        msgs = scripted().messages();
        QCOMPARE(scripted().log().size(), 1);
        const QString reading = QStringLiteral("Problem Reading Preferences File ") + prefsPath() + QStringLiteral("\n\n");
        QVERIFY2(msgs.value(0).startsWith(reading) && msgs[0].size() > reading.size(), qPrintable(msgs.value(0)));
        QVERIFY(!modGlobals::MLDXdb->isConnected());
        QVERIFY(BWindow::openWindows().isEmpty());
        QCOMPARE(modGlobals::strCall, QStringLiteral("NEW1")); // nothing read, nothing replaced
        QVERIFY(QFileInfo(prefsPath()).isDir());
    }
};

BREVITO_TEST_MAIN(TestPrefsFaults)
#include "test_prefsfaults.moc"
