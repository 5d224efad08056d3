/*
 * Builds the SQL statements for the QSO list and checks search text before a search runs. The
 * Logbook layout always reads the fixed logbook table. The MacLoggerDX layout reads the table
 * named by the first row of tableNameQuery, and tableIdentifier places that name in the statement.
 * The search statement's one parameter takes the pattern from searchPattern.
 */
#include "ListQueries.h"

#include <sqlite3.h>

namespace ListQueries {

QString tableNameQuery()
{
    return QStringLiteral("SELECT name FROM sqlite_master");
}

QString listQuery(QsoCells::Layout layout, const QString& tableName)
{
    // The table name is ignored here: this layout's table is always logbook.
    if (layout == QsoCells::Layout::Logbook)
        return QStringLiteral("Select callsign, date, time, qrg, mode, rsttx from logbook order by date desc");
    return QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from ") + tableIdentifier(tableName) +
           QStringLiteral(" order by qso_start desc");
}

QString searchQuery(QsoCells::Layout layout, const QString& tableName)
{
    if (layout == QsoCells::Layout::Logbook)
        return QStringLiteral("Select callsign,  date, time, qrg, mode, rsttx from logbook where upper(callsign) like ? "
                              "order by date desc");
    return QStringLiteral("Select call,  qso_start, rx_frequency, mode, rst_sent from ") + tableIdentifier(tableName) +
           QStringLiteral(" where upper(call) like ? order by qso_start desc");
}

QString searchPattern(const QString& searchText)
{
    // "%" and "_" typed into the field keep their LIKE meaning.
    return QLatin1Char('%') + searchText + QLatin1Char('%');
}

QString unsearchable(const QString& searchText, int likePatternLimit)
{
    if (searchText.contains(QChar(0)))
        return QStringLiteral("This search text cannot be searched: it holds a NUL character.");
    const qsizetype bytes = searchText.toUtf8().size();
    // Bytes are counted in UTF-8, so with a limit of 50 at most 48 bytes fit, and "é" counts as 2.
    const qsizetype most = likePatternLimit - 2; // the pattern's two percent signs
    if (bytes > most)
        return QStringLiteral("This search text cannot be searched: it is %1 bytes long, and at most %2 can be "
                              "searched.")
            .arg(bytes)
            .arg(most);
    return QString();
}

QString tableIdentifier(const QString& tableName)
{
    if (tableName.isEmpty())
        return tableName; // no table found: the statement fails and says so
    bool plain = true;
    // A name stays plain only when it is letters, digits and underscores with no leading digit:
    // "log2" is plain, "2log" is not.
    for (qsizetype i = 0; i < tableName.size() && plain; ++i) {
        const QChar c = tableName.at(i);
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        plain = letter || (digit && i > 0);
    }
    if (plain) {
        const QByteArray name = tableName.toLatin1();
        // A plain name that SQLite takes as a keyword, such as order, is still quoted.
        plain = sqlite3_keyword_check(name.constData(), int(name.size())) == 0;
    }
    if (plain)
        return tableName;
    QString quoted = tableName;
    // Inner double quotes are doubled, so my"log becomes "my""log".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace ListQueries
