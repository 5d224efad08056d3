#pragma once
// A small disk for a test: a file system of a given size of its own on a
// folder, which fills as a real disk does (a write past its room fails with
// "No space left on device"). It is mounted in a mount namespace of its own,
// so that nothing outside sees it and nothing is left behind when the test
// ends; it is unmounted when the object goes. The namespace belongs to the
// thread that made the first SmallDisk (unshare(CLONE_NEWNS) moves the
// calling thread alone) and to the threads that thread starts afterwards:
// threads already running, Qt's own among them, still see the folder as it
// was, and a SmallDisk made later on one of them would mount where every
// program sees it. So disks are made, and the files on them used, on the
// test's main thread. Mounting needs the right to (root, where the container
// grants it); ok() tells, and why() says why not.
#include <QString>

namespace testsupport {

class SmallDisk {
public:
    // How the file system keeps the times of its files: to the nanosecond
    // (tmpfs), or to the second, as FAT and ext4 of small inodes do (ext4
    // with 128-byte inodes, in an image of its own beside the folder,
    // mounted through a loop device: mkfs.ext4 and mount are needed).
    enum class Times { Fine, Seconds };
    // Mounts an empty file system of `bytes` (whole blocks of 4 KiB, at least
    // one) on `folder`, made when missing.
    SmallDisk(const QString& folder, qint64 bytes, Times times = Times::Fine);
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
    QString m_image; // of a file system kept to the second
    bool m_mounted = false;
    QString m_why;
};

} // namespace testsupport
