#include "CheckedSaveFile.h"

#include <cerrno>
#include <unistd.h>

bool CheckedSaveFile::open(OpenMode mode)
{
    if (!m_file.open(mode | QIODevice::Unbuffered)) {
        m_failure = m_file.errorString();
        return false;
    }
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool CheckedSaveFile::commit()
{
    QIODevice::close();
    if (m_failure.isEmpty() && ::fsync(m_file.handle()) != 0 && errno != EINVAL)
        m_failure = qt_error_string(errno); // EINVAL: a file that cannot be synced
    if (!m_failure.isEmpty()) {
        m_file.cancelWriting();
        return false;
    }
    if (!m_file.commit()) {
        m_failure = m_file.errorString();
        return false;
    }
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
