#include "MainWindowFixture.h"

#include "Fixtures.h"
#include "modGlobals.h"
#include "winMain.h"


namespace testsupport {

bool writeMldxLog(const QString& path, const QList<QsoRow>& rows)
{
    QStringList sql{QStringLiteral("CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, "
                                   "rx_frequency REAL, mode TEXT, rst_sent TEXT)")};
    for (const QsoRow& r : rows) {
        QString call = r.call;
        call.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql << QStringLiteral("INSERT INTO qso_table (call, qso_start, rx_frequency, mode, rst_sent) "
                              "VALUES ('%1', %2, %3, '%4', '%5')")
                   .arg(call)
                   .arg(r.qsoStart)
                   .arg(r.mhz, 0, 'f', 5)
                   .arg(r.mode, r.rst);
    }
    return execSql(path, sql);
}

QList<QsoRow> distinctCalls(int count)
{
    QList<QsoRow> rows;
    for (int i = 0; i < count; ++i)
        rows << QsoRow{QStringLiteral("K1A%1").arg(i, 2, 10, QLatin1Char('0')), 1600000000 + 3600 * (count - i)};
    return rows;
}

QList<QsoRow> oneStation(int count, const QString& call)
{
    QList<QsoRow> rows;
    for (int i = 0; i < count; ++i)
        rows << QsoRow{call, 1600000000 + 3600 * (count - i), 7.0 + i, QStringLiteral("CW"), QStringLiteral("599")};
    return rows;
}

ui::winMain* openMainWindow(const QString& logPath, const StationData& s)
{
    modGlobals::strSQLFileLocation = logPath;
    modGlobals::strCall = s.call;
    modGlobals::strName = s.name;
    modGlobals::strAddr1 = s.addr1;
    modGlobals::strAddr2 = s.addr2;
    modGlobals::strCityEtc = s.cityEtc;
    modGlobals::strCountry = s.country;
    modGlobals::strCounty = s.county;
    modGlobals::strGridSquare = s.gridSquare;
    modGlobals::WritePrefsFile();
    // The window's start reads the preferences, fills the list and turns PSE on.
    return ::winMain();
}

} // namespace testsupport
