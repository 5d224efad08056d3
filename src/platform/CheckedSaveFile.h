#pragma once
// A file that appears whole or not at all, for files the operator relies on
// (the preferences, Print to File). Every write is handed on at once and
// checked: a buffered QSaveFile takes a write cut short (a full disk) for
// success and commits the cut file. The rest of a short write is written
// again for the system's reason, and the file is synced to disk before it
// takes the place of an older one, so that a failure only the sync sees
// (a network file system) is not reported as success either. After the
// rename its folder is synced too: the new name is on disk with the file, and
// a power cut does not bring the older file back or leave none.
#include <QIODevice>
#include <QSaveFile>

class CheckedSaveFile : public QIODevice {
public:
    explicit CheckedSaveFile(const QString& path) : m_file(path) {}

    // Opens for writing, unbuffered.
    bool open(OpenMode mode) override;

    // Why the file could not be written; empty while nothing failed.
    QString failure() const { return m_failure; }

    // Puts the file in place of any older one of its name, once all of it is
    // on disk; otherwise leaves the older file as it was. Once the file has
    // taken its place it stays written: a folder that then fails to sync is
    // no failure of the file (it is there, and reads back whole).
    bool commit();
    // Drops what was written; an older file stays as it was.
    void cancel();

    // What syncs a file or a folder to disk, fsync(2) unless a test replaces it.
    using SyncFunction = int (*)(int fd);
    static void setSyncFunction(SyncFunction sync);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QSaveFile m_file;
    QString m_folder; // where the file lands: a link's target's folder
    QString m_failure;
};
