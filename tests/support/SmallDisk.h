#pragma once
// A small disk for a test: a file system of a given size of its own on a
// folder, which fills as a real disk does (a write past its room fails with
// "No space left on device"). It is mounted in a mount namespace of this test
// process alone, so that nothing outside sees it and nothing is left behind
// when the process ends; it is unmounted when the object goes. Mounting needs
// the right to (root, where the container grants it); ok() tells, and why()
// says why not.
#include <QString>

namespace testsupport {

class SmallDisk {
public:
    // Mounts an empty file system of `bytes` (whole blocks of 4 KiB, at least
    // one) on `folder`, made when missing.
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }
    QString folder() const { return m_folder; }
    // The room left for files, in bytes; -1 when it cannot be told.
    qint64 freeBytes() const;
    // Mounts it again read-only, keeping what it holds.
    bool makeReadOnly();

    static constexpr qint64 Block = 4096;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

} // namespace testsupport
