#pragma once
// A file reference by full native path.
#include <QString>
#include <optional>

class FolderItem {
public:
    FolderItem() = default;
    explicit FolderItem(const QString& path) : m_path(path) {}

    QString NativePath() const { return m_path; }
    QString Name() const;
    bool Exists() const;
    bool IsDirectory() const;
    // Gives the file a new name in its folder; 0 on success, else the error code.
    int Rename(const QString& newName);
    // Deletes the file; true on success.
    bool Delete();

    // Resolves a native path to a file reference: none for an empty or relative
    // path, or one whose folder does not exist.
    static std::optional<FolderItem> Resolve(const QString& nativePath);
    // The user's Preferences folder (the per-user configuration folder).
    static FolderItem PreferencesFolder();
    // The user's Documents folder.
    static FolderItem DocumentsFolder();
    FolderItem Child(const QString& name) const;

private:
    QString m_path;
};
