#pragma once
// Questions about a path that must be answered before anything opens it: a
// FIFO blocks the open for ever, a device reads without end, and a missing
// file is better explained by what is missing.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace FileChecks {

// What stands at `path` (links followed) when it is not a regular file, as
// an operator reads it: "a named pipe (FIFO)", "a folder", "a character
// device", ... Empty for a regular file, and for nothing at all (whoever
// opens it then reports that). A regular file is opened once without
// blocking and looked at again, so that one swapped for a FIFO meanwhile is
// caught too.
QString notAFile(const QString& path);

// What a file of this mode (st_mode) is, as notAFile says it; empty for a
// regular file.
QString kindOf(mode_t mode);

// Why nothing can be found at `path`: for a link whose target is missing, the
// target and what of it is missing; otherwise the system's reason.
QString whyMissing(const QString& path);

// Reads a whole regular file of at most `maxBytes`. False with a reason (one
// or more sentences about the file, without its path) when it is missing,
// not a regular file, larger, or unreadable.
bool readSmallFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason);

// Makes the folder and any missing folders above it. False with a reason
// that names the folder that could not be made and why.
bool makeFolders(const QString& path, QString* reason);

// The system's text for an errno value.
QString systemReason(int error);

} // namespace FileChecks
