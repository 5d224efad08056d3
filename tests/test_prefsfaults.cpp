// The preferences file under faults the other preferences tests leave out: a
// folder where the file should be, and the disk full at every point of a
// write. The file that was there stays as it was, no half-written file is
// left, and the operator is told.
#include "Fixtures.h"
#include "ReadOnlyMedia.h"
#include "TestMain.h"
#include "Watchdog.h"

#include "BWindow.h"
#include "PrefsFormat.h"
#include "modGlobals.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

QStringList memory()
{
    return {modGlobals::strSQLFileLocation, modGlobals::strCall,   modGlobals::strName,
            modGlobals::strAddr1,           modGlobals::strAddr2,  modGlobals::strCityEtc,
            modGlobals::strCountry,         modGlobals::strCounty, modGlobals::strGridSquare};
}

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
        setPrefsMemory(values(QStringLiteral("NEW1")));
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

    // A preferences file that is no file, or far larger than any: refused
    // before anything blocks on it or reads it into memory, with the reason.
    // One of exactly 1 MiB is still read, to its bad key.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString reading = QStringLiteral("Problem Reading Preferences File $PREFS\n\n");
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << reading + "It is a character device, not a file.";
        QTest::newRow("FIFO") << "fifo" << reading + "It is a named pipe (FIFO), not a file.";
        QTest::newRow("200 MB: nine good lines, then zeros")
            << "200 MB" << reading + "It is 209715200 bytes long, more than the 1048576 bytes such a file can have.";
        QTest::newRow("one byte more than 1 MiB")
            << "1 MiB + 1" << reading + "It is 1048577 bytes long, more than the 1048576 bytes such a file can have.";
        QTest::newRow("1 MiB: nine good lines, then zeros")
            << "1 MiB" << "Error in ReadPrefsFile\nPreference Key: \\x00\\x00\\x00\\x00\\x00\\x00\\x00 not Correct";
    }

    void unreadableFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QByteArray name = QFile::encodeName(prefsPath());
        const QByteArray good = PrefsFormat::formatFile(values(QStringLiteral("NEW1"))).toUtf8();
        const auto sized = [&](qint64 size) {
            writeBytes(prefsPath(), good);
            QCOMPARE(::truncate(name.constData(), off_t(size)), 0); // the rest reads as zeros, without taking room
        };
        if (kind == QLatin1String("link to /dev/zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), prefsPath()));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == QLatin1String("200 MB"))
            sized(200 * 1024 * 1024);
        else if (kind == QLatin1String("1 MiB + 1"))
            sized(1024 * 1024 + 1);
        else
            sized(1024 * 1024);
        setPrefsMemory(values(QStringLiteral("OLD1")));
        message.replace(QLatin1String("$PREFS"), prefsPath());

        bool read = true;
        {
            Watchdog guard(("reading preferences file: " + kind).toStdString());
            read = modGlobals::ReadPrefsFile();
        }
        QVERIFY(!read);
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("msg:") + message});
        QVERIFY(!modGlobals::MLDXdb->isConnected());
        QVERIFY(BWindow::openWindows().isEmpty());
        const QString kept = kind == QLatin1String("1 MiB") ? QStringLiteral("NEW1") : QStringLiteral("OLD1");
        QCOMPARE(memory().value(1), kept);
        QVERIFY(::unlink(name.constData()) == 0);
    }

    // A key that is no text to show: it is shown with its control and format
    // characters escaped, so that the message says what is in the file.
    void unknownKeyShownPrintable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("NULs") << QString(7, QChar(0)) << R"(\x00\x00\x00\x00\x00\x00\x00)";
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[2J") << R"(\x1b[2J)";
        QTest::newRow("lone CR and a tab") << QStringLiteral("Ab\rc\td") << R"(Ab\x0dc\x09d)";
        QTest::newRow("backslash") << QStringLiteral("C:\\x00") << R"(C:\\x00)";
        QTest::newRow("right-to-left override") << QStringLiteral("\u202eLLAC") << R"(\u202eLLAC)";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << R"(a\u2028b)";
        QTest::newRow("letters beyond ASCII stay") << QStringLiteral("Käse日") << "Käse日";
    }

    void unknownKeyShownPrintable()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        writeBytes(prefsPath(), (key.leftJustified(PrefsFormat::KeyWidth, u' ') + QStringLiteral("value\n")).toUtf8() +
                                    PrefsFormat::formatFile(values(QStringLiteral("NEW1"))).toUtf8());
        QVERIFY(!modGlobals::ReadPrefsFile());
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Error in ReadPrefsFile\nPreference Key: ") + shown +
                             QStringLiteral(" not Correct")});
    }

    // Saving where the file cannot be written: the message gives the real
    // reason, not what the write found once the cause had been passed over.
    // A link whose target's folder exists is written through.
    void saveFaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a file in a missing folder")
            << "dangling link" << "It is a link to $DIR/gone/prefs, whose folder $DIR/gone does not exist.";
        QTest::newRow("configuration folder to be made on read-only media")
            << "read-only, missing" << "The folder $DIR/media/config cannot be made: Read-only file system.";
        QTest::newRow("configuration folder on read-only media") << "read-only" << "Read-only file system";
        QTest::newRow("a file where the folder should be")
            << "file in the way" << "The folder $DIR/blocker/config cannot be made: Not a directory.";
        QTest::newRow("link to a new file in a folder that exists") << "link" << "";
    }

    void saveFaults()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString d = dir.path();
        QString path = d + QStringLiteral("/config/") + kPrefsName;
        std::unique_ptr<ReadOnlyMedia> media;
        if (kind == QLatin1String("dangling link") || kind == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(d + QStringLiteral("/config")));
            const QString target = d + (kind == QLatin1String("link") ? QStringLiteral("/prefs") : QStringLiteral("/gone/prefs"));
            QVERIFY(QFile::link(target, path));
        } else if (kind.startsWith(QLatin1String("read-only"))) {
            media = std::make_unique<ReadOnlyMedia>(d + QStringLiteral("/media"));
            if (!media->ok())
                QSKIP(qPrintable(QStringLiteral("read-only media are needed: ") + media->why()));
            if (kind == QLatin1String("read-only"))
                QVERIFY(QDir().mkpath(d + QStringLiteral("/media/config")));
            QVERIFY(media->makeReadOnly());
            path = d + QStringLiteral("/media/config/") + kPrefsName;
        } else if (kind == QLatin1String("file in the way")) {
            writeBytes(d + QStringLiteral("/blocker"), "x");
            path = d + QStringLiteral("/blocker/config/") + kPrefsName;
        }
        modGlobals::PrefsFile = FolderItem(path);
        setPrefsMemory(values(QStringLiteral("NEW1")));
        QCOMPARE(modGlobals::WritePrefsFile(), false);

        if (kind == QLatin1String("link")) {
            QCOMPARE(scripted().log(), QStringList());
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(bytesOf(d + QStringLiteral("/prefs")), PrefsFormat::formatFile(values(QStringLiteral("NEW1"))).toUtf8());
            return;
        }
        QVERIFY(modGlobals::PrefsFileWriteFailed());
        const QStringList msgs = scripted().messages();
        QCOMPARE(msgs.size(), 1);
        const QString saving = QStringLiteral("Problem Saving Preferences File ") + path + QStringLiteral("\n\n");
        reason.replace(QLatin1String("$DIR"), d);
        QCOMPARE(msgs[0], saving + reason);
        QVERIFY(!QFileInfo::exists(path));
    }

    // A folder stands where the preferences file should be: writing and
    // reading both say so, and the folder and what is in it stay.
    void folderWhereTheFileShouldBe()
    {
        QVERIFY(QDir().mkpath(prefsPath()));
        writeBytes(prefsPath() + QStringLiteral("/keep.txt"), "kept");
        modGlobals::PrefsFile = FolderItem(prefsPath());
        setPrefsMemory(values(QStringLiteral("NEW1")));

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
