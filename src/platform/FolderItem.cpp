/*
 * Wraps a full native path with the queries and changes the program makes to a file, and makes
 * such paths from a native path or a standard folder.
 */
#include "FolderItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>

QString FolderItem::Name() const
{
    return QFileInfo(m_path).fileName();
}

bool FolderItem::Exists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

bool FolderItem::IsDirectory() const
{
    return QFileInfo(m_path).isDir();
}

int FolderItem::Rename(const QString& newName)
{
    // The new name lands in the file's own folder.
    const QString target = QFileInfo(m_path).absoluteDir().filePath(newName);
    // errno is cleared first so that a failure that sets none is reported as -1, not as an old
    // code.
    errno = 0;
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
        return errno != 0 ? errno : -1;
    // The path changes only once the rename has succeeded.
    m_path = target;
    return 0;
}

bool FolderItem::Delete()
{
    return QFile::remove(m_path);
}

std::optional<FolderItem> FolderItem::Resolve(const QString& nativePath)
{
    // A NUL is refused because the system would read the encoded name only up to it.
    if (nativePath.isEmpty() || nativePath.contains(QChar(0)))
        return std::nullopt;
    const QFileInfo info(nativePath);
    if (!info.isAbsolute())
        return std::nullopt;
    // The folder must exist; the file itself need not.
    if (!info.absoluteDir().exists())
        return std::nullopt;
    // Cleaned, so /home/u/./a/../b.txt becomes /home/u/b.txt.
    return FolderItem(QDir::cleanPath(info.absoluteFilePath()));
}

FolderItem FolderItem::PreferencesFolder()
{
    // Qt returns an empty path when it cannot find the location; the item then never exists.
    return FolderItem(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

FolderItem FolderItem::DocumentsFolder()
{
    return FolderItem(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

FolderItem FolderItem::Child(const QString& name) const
{
    return FolderItem(QDir(m_path).filePath(name));
}
