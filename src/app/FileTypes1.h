#pragma once
// The program's one file type: the log database files it reads.
#include <QList>
#include <QString>
#include <QStringList>

struct FileType {
    QString Name;
    QString Extensions; // endings separated by ";"
    QString MacType;
    QString MacCreator;
    QString MimeType;
    QString ConformsTo;
    bool Imported = false;

    // The endings as a chooser filter, e.g. "application/sql (*.sql *.rsd)".
    QString chooserFilter() const;
};

namespace FileTypes1 {
void _Initialize();
FileType* ApplicationSQL();
QList<FileType*>& list();
// The names of all the set's file types.
QString All();
}
