/*
 * Gives a test a file system of fixed size on a folder, mounted in a private mount namespace
 * entered on first use. The constructor first checks that the size is a whole number of 4 KiB
 * blocks and enters the namespace. It then either mounts a tmpfs of that size directly or, for
 * times kept to the second, creates an image file, formats it as ext4 and loop-mounts it by
 * running mkfs.ext4 and mount. A failure at any step leaves m_mounted false and a reason in m_why.
 * freeBytes, makeReadOnly and the unmount in the destructor act only when m_mounted is set.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace testsupport {

namespace {

// Once, for the thread that makes the first disk: a mount namespace of its
// own, whose mounts do not propagate to the rest of the system. Other
// threads keep the namespace they had.
bool privateMounts(QString* why)
{
    static int error = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return errno;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    if (error != 0)
        *why = QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    return error == 0;
}

} // namespace

SmallDisk::SmallDisk(const QString& folder, qint64 bytes, Times times) : m_folder(folder)
{
    QDir().mkpath(folder);
    // For example, 8 MiB is 8388608 bytes, exactly 2048 blocks, and passes. 5000 bytes fails the
    // remainder test, and 0 or a negative size fails the lower bound.
    if (bytes < Block || bytes % Block != 0) {
        m_why = QStringLiteral("%1 bytes is no whole number of blocks").arg(bytes);
        return;
    }
    if (!privateMounts(&m_why))
        return;
    if (times == Times::Seconds) {
        // Made and mounted by programs started from this thread, which see its mounts.
        m_image = folder + QStringLiteral(".img");
        // The file is sized with resize, so the image takes `bytes` before it is formatted.
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
            m_why = QStringLiteral("cannot make %1").arg(m_image);
            return;
        }
        image.close();
        const auto run = [](const QStringList& command) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(command.first(), command.mid(1));
            // Returns an empty string on success. On a timeout after 60 s, a crash or a nonzero
            // exit it returns the merged output followed by QProcess's error string, so an empty
            // string always means success.
            return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                       ? QString()
                       : QString::fromLocal8Bit(p.readAll()).trimmed() + p.errorString();
        };
        // -I 128 sets 128-byte inodes, which keep file times to the second. -F formats a plain
        // file without asking, and -q keeps the output quiet.
        QString failed = run({QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"),
                              QStringLiteral("-I"), QStringLiteral("128"), m_image});
        // mount runs only when mkfs.ext4 reported nothing.
        if (failed.isEmpty())
            failed = run({QStringLiteral("mount"), QStringLiteral("-o"), QStringLiteral("loop,nosuid,nodev"), m_image,
                          folder});
        if (!failed.isEmpty()) {
            m_why = QStringLiteral("cannot mount an ext4 image: %1").arg(failed);
            return;
        }
        m_mounted = true;
        return;
    }
    // For 8 MiB this gives "size=8388608,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("brevito-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_why = QStringLiteral("cannot mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    // m_image is set before formatting is tried, so an image left by a failed mkfs or mount is
    // still removed.
    if (!m_image.isEmpty())
        QFile::remove(m_image);
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs s {};
    if (!m_mounted || ::statvfs(QFile::encodeName(m_folder).constData(), &s) != 0)
        return -1;
    // f_bavail counts the blocks free to an unprivileged user, in units of f_frsize. For example,
    // 2000 blocks of 4096 bytes give 8192000.
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

bool SmallDisk::makeReadOnly()
{
    return m_mounted && ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr,
                                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

} // namespace testsupport
