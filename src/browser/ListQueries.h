#pragma once
// The statements that fill the QSO list, for either log layout.
#include "QsoCells.h"

#include <QString>

namespace ListQueries {

// The query whose first row names the MacLoggerDX QSO table.
QString tableNameQuery();
// Every QSO of the log, newest first.
QString listQuery(QsoCells::Layout layout, const QString& tableName);
// The QSOs whose call sign is like the pattern bound to the one parameter, newest first.
QString searchQuery(QsoCells::Layout layout, const QString& tableName);
// The LIKE pattern for a search text: any call sign that contains it.
QString searchPattern(const QString& searchText);
// Why a search text cannot be searched as typed, for the operator; empty when
// it can. LIKE ends its pattern at a NUL character and refuses a pattern
// longer than `likePatternLimit` bytes.
QString unsearchable(const QString& searchText, int likePatternLimit);
// A table name as it stands in a statement: as it is when SQLite takes it so,
// otherwise quoted as an identifier.
QString tableIdentifier(const QString& tableName);

} // namespace ListQueries
