#include "CheckedSaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
CheckedSaveFile::SyncFunction g_sync = ::fsync;

// The folder the file is renamed into. QSaveFile writes through links, to
// the file at the end of the chain, as far as it goes.
QString landingFolder(const QString& path)
{
    QFileInfo file(path);
    if (file.isSymLink()) {
        QFileInfo last = file;
        int depth = 128;
        while (--depth && last.isSymLink())
            last.setFile(last.symLinkTarget());
        if (depth > 0)
            file = last;
    }
    return file.absolutePath();
}

// Puts the folder's entries on disk, the new name among them.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    g_sync(fd);
    ::close(fd);
}
} // namespace

void CheckedSaveFile::setSyncFunction(SyncFunction sync)
{
    g_sync = sync ? sync : ::fsync;
}

bool CheckedSaveFile::open(OpenMode mode)
{
    m_folder = landingFolder(m_file.fileName());
    if (!m_file.open(mode | QIODevice::Unbuffered)) {
        m_failure = m_file.errorString();
        return false;
    }
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool CheckedSaveFile::commit()
{
    QIODevice::close();
    if (m_failure.isEmpty() && g_sync(m_file.handle()) != 0 && errno != EINVAL)
        m_failure = qt_error_string(errno); // EINVAL: a file that cannot be synced
    if (!m_failure.isEmpty()) {
        m_file.cancelWriting();
        return false;
    }
    if (!m_file.commit()) {
        m_failure = m_file.errorString();
        return false;
    }
    // The rename cannot be taken back: whatever the folder's sync says, the
    // file is in place and the caller is told so.
    syncFolder(m_folder);
    return true;
}

void CheckedSaveFile::cancel()
{
    QIODevice::close();
    m_file.cancelWriting();
}

qint64 CheckedSaveFile::writeData(const char* data, qint64 length)
{
    if (!m_failure.isEmpty())
        return -1;
    for (qint64 done = 0; done < length;) {
        const qint64 n = m_file.write(data + done, length - done);
        if (n <= 0) {
            m_failure = m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                               : QStringLiteral("the file could not be written");
            return -1;
        }
        done += n;
    }
    return length;
}
