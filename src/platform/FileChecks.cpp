/*
 * Asks about a path with stat before anything opens it, and opens only what stat found to be a
 * regular file, without blocking, to look again through the open descriptor. kindOf gives the
 * operator's wording for a file mode, which notAFile and readSmallFile both use. systemReason and
 * whyMissing turn a failure into a reason; readSmallFile and makeFolders give such a reason when
 * they return false.
 */
#include "FileChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileChecks {

QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    // A mode that none of the tests above match gets the general wording rather than an empty
    // text, which would pass for a regular file.
    return QStringLiteral("a special file");
}

namespace {

// Opening cannot block (a FIFO) and takes no terminal; only ever done to a
// path that stat found to be a regular file, since opening some devices
// already does something.
int openQuietly(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

} // namespace

QString systemReason(int error)
{
    // strerror's text is converted at once, before another call can overwrite it.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notAFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return QString();
    if (!S_ISREG(st.st_mode))
        return kindOf(st.st_mode);
    // Only a path stat found regular is opened; O_NONBLOCK keeps the open from hanging if a FIFO
    // was put in its place since.
    const int fd = openQuietly(name);
    // A failed open gives no kind: whoever opens the file next reports the failure.
    if (fd < 0)
        return QString();
    struct stat again {};
    const bool ok = ::fstat(fd, &again) == 0;
    ::close(fd);
    return ok ? kindOf(again.st_mode) : QString();
}

QString whyMissing(const QString& path)
{
    const QFileInfo link(path);
    // Not a link, so nothing stands at the path itself.
    if (!link.isSymLink())
        return systemReason(ENOENT);
    const QString target = link.symLinkTarget();
    const QString folder = QFileInfo(target).absolutePath();
    // For a link to /mnt/x/labels.txt, the first text is given when /mnt/x is missing, the second
    // when only the file is.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("It is a link to %1, whose folder %2 does not exist.").arg(target, folder);
    return QStringLiteral("It is a link to %1, which does not exist.").arg(target);
}

bool readSmallFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason)
{
    bytes->clear();
    const QByteArray name = QFile::encodeName(path);
    const auto tooLarge = [&](qint64 size) {
        *reason = QStringLiteral("It is %1 bytes long, more than the %2 bytes such a file can have.")
                      .arg(size)
                      .arg(maxBytes);
        return false;
    };
    struct stat st {};
    // errno is read right after stat fails, before whyMissing can touch it.
    if (::stat(name.constData(), &st) != 0) {
        *reason = errno == ENOENT ? whyMissing(path) : systemReason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = QStringLiteral("It is %1, not a file.").arg(kindOf(st.st_mode));
        return false;
    }
    // The size stat gives is checked before opening, so an oversized file is refused without
    // reading any of it.
    if (st.st_size > maxBytes)
        return tooLarge(st.st_size);
    const int fd = openQuietly(name);
    if (fd < 0) {
        *reason = systemReason(errno);
        return false;
    }
    // Looked at again through the open file: it may have been swapped meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = S_ISREG(st.st_mode) ? systemReason(errno)
                                      : QStringLiteral("It is %1, not a file.").arg(kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    // One byte more than allowed tells a file that grew since it was looked at.
    QByteArray out(maxBytes + 1, Qt::Uninitialized);
    qint64 done = 0;
    int error = 0;
    // Reads until the buffer is full or the file ends; a read cut short by a signal is tried
    // again, any other error stops the loop and is kept.
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    if (error != 0) {
        *reason = systemReason(error);
        return false;
    }
    // With maxBytes 100 and a file grown to 150 bytes, 101 bytes are read, so the reason says 101
    // bytes, not 150.
    if (done > maxBytes)
        return tooLarge(done);
    out.truncate(done);
    *bytes = out;
    reason->clear();
    return true;
}

bool makeFolders(const QString& path, QString* reason)
{
    // The path is made absolute and cleaned first, so the walk up below ends at the root.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    // The folders to make, from the deepest one that exists downwards.
    QStringList missing;
    QString at = clean;
    // The walk stops at the first path that exists or is a link, even a link to nothing. For
    // /a/b/c where only /a exists, missing holds /a/b and then /a/b/c.
    while (!at.isEmpty() && !QFileInfo::exists(at) && !QFileInfo(at).isSymLink()) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        // At the root, the parent is the path itself.
        if (up == at)
            break;
        at = up;
    }
    if (missing.isEmpty())
        missing << clean; // something that is not a folder stands there; mkdir says what
    for (const QString& folder : missing) {
        // A folder that appeared meanwhile (EEXIST) is not a failure; the isDir check after it
        // still catches a file standing there.
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST) {
            *reason = QStringLiteral("The folder %1 cannot be made: %2.").arg(folder, systemReason(errno));
            return false;
        }
        if (!QFileInfo(folder).isDir()) {
            *reason = QStringLiteral("The folder %1 cannot be made: %2.").arg(folder, systemReason(ENOTDIR));
            return false;
        }
    }
    return true;
}

} // namespace FileChecks
