#pragma once
// SQLite's default file system with some of its methods replaced, for the
// connections opened while an object of this lives: a test so watches or
// steers what SQLite asks of the file system. One at a time.
#include <sqlite3.h>

namespace testsupport {

class DefaultVfsOverride {
public:
    // `change` replaces methods of the copy of the default file system.
    template <class Change>
    DefaultVfsOverride(const char* name, Change change)
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.pNext = nullptr;
        s_vfs.zName = name;
        change(s_vfs);
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~DefaultVfsOverride()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    DefaultVfsOverride(const DefaultVfsOverride&) = delete;
    DefaultVfsOverride& operator=(const DefaultVfsOverride&) = delete;

    // The file system that the replaced methods pass on to.
    static sqlite3_vfs* real() { return s_real; }

private:
    // Static, since connections opened meanwhile keep pointing at it.
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
};

} // namespace testsupport
