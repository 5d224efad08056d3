#pragma once
// Read-only media for a test: a small file system of its own on a folder,
// which the test fills and then makes read-only. It is mounted in a mount
// namespace of this test process alone, so that nothing outside sees it and
// nothing is left behind when the process ends. Mounting needs the right to
// (root, where the container grants it); ok() tells, and why() says why not.
#include <QString>

namespace testsupport {

class ReadOnlyMedia {
public:
    // Mounts an empty, still writable file system on `folder`, made when missing.
    explicit ReadOnlyMedia(const QString& folder);
    ~ReadOnlyMedia();
    ReadOnlyMedia(const ReadOnlyMedia&) = delete;
    ReadOnlyMedia& operator=(const ReadOnlyMedia&) = delete;

    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }
    bool makeReadOnly();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

} // namespace testsupport
