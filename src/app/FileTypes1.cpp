/*
 * Holds the program's one file type, the SQL log, and renders its endings as a file-chooser
 * filter. _Initialize builds it into a static owner and makes it the sole entry of list();
 * ApplicationSQL and All read from there, so before _Initialize ApplicationSQL gives null and All
 * an empty string.
 */
#include "FileTypes1.h"

#include <memory>

QString FileType::chooserFilter() const
{
    QStringList patterns;
    for (const QString& ext : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString e = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
        // File names are case-sensitive here; offer the endings in both cases.
        patterns << QStringLiteral("*.") + e.toLower() << QStringLiteral("*.") + e.toUpper();
    }
    // An ending with no letters, such as "123", yields the same pattern twice; ".sql;.rsd" gives
    // "*.sql *.SQL *.rsd *.RSD".
    patterns.removeDuplicates();
    return Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

namespace FileTypes1 {

namespace {
std::unique_ptr<FileType>& storage()
{
    static std::unique_ptr<FileType> t;
    return t;
}
}

QList<FileType*>& list()
{
    static QList<FileType*> all;
    return all;
}

void _Initialize()
{
    storage() = std::make_unique<FileType>();
    FileType* t = storage().get();
    t->Name = QStringLiteral("application/sql");
    t->Extensions = QStringLiteral(".sql;.rsd");
    t->MacType = QStringLiteral("SQL");
    t->MacCreator = QStringLiteral("SQL");
    t->MimeType = QString();
    t->Imported = true;
    t->ConformsTo = QString();
    list().clear();
    list().append(t);
}

FileType* ApplicationSQL()
{
    return storage().get();
}

QString All()
{
    QStringList names;
    for (FileType* t : list())
        names << t->Name;
    return names.join(QLatin1Char(';'));
}

} // namespace FileTypes1
