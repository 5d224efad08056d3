/*
 * Mounts an 8 MiB tmpfs on a folder so a test can fill it and then remount it read-only. The mount
 * is made inside a mount namespace that the process enters on first use. Any failure leaves
 * m_mounted false with a reason in m_why. makeReadOnly and the destructor touch the folder only
 * when m_mounted is set, and the destructor detaches the mount lazily.
 */
#include "ReadOnlyMedia.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace testsupport {

namespace {

// Once per process: a mount namespace of its own, whose mounts do not
// propagate to the rest of the system.
bool privateMounts(QString* why)
{
    // The static lambda runs on the first call only; later calls reuse the errno it stored, so a
    // failed unshare is reported again rather than retried.
    static int error = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return errno;
        // Making every mount under the root private stops the tmpfs mounted below from propagating
        // back to mounts still shared with the parent namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    if (error != 0)
        *why = QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    return error == 0;
}

} // namespace

ReadOnlyMedia::ReadOnlyMedia(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    // The folder is created first, so it exists even when mounting is refused.
    if (!privateMounts(&m_why))
        return;
    if (::mount("brevito-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=8m,mode=0755") != 0) {
        m_why = QStringLiteral("cannot mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

ReadOnlyMedia::~ReadOnlyMedia()
{
    // MNT_DETACH detaches the mount at once, even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool ReadOnlyMedia::makeReadOnly()
{
    // The remount keeps the files already written, and fails when nothing was mounted.
    return m_mounted && ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr,
                                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

} // namespace testsupport
