#pragma once
// A main window opened on a small log of made-up QSOs, as a start with a
// complete preferences file leaves it.
#include <QList>
#include <QString>

namespace ui { class winMain; }

namespace testsupport {

struct QsoRow {
    QString call;
    qint64 qsoStart = 0; // seconds since 1970, UTC
    double mhz = 14.074;
    QString mode = QStringLiteral("SSB");
    QString rst = QStringLiteral("59");
};

// The station data the fixture writes to the preferences file.
struct StationData {
    QString call = QStringLiteral("Q1ABC");
    QString name = QStringLiteral("Sam Sample");
    QString addr1 = QStringLiteral("12 Elm Street");
    QString addr2;
    QString cityEtc = QStringLiteral("Anytown, MA");
    QString country = QStringLiteral("USA");
    QString county = QStringLiteral("Middlesex");
    QString gridSquare = QStringLiteral("FN42");
};

// Writes a MacLoggerDX log (table "qso_table") with the rows at `path`.
bool writeMldxLog(const QString& path, const QList<QsoRow>& rows);
// `count` QSOs with the calls K1A00, K1A01, ... the newest first in the list.
QList<QsoRow> distinctCalls(int count);
// `count` QSOs with one station.
QList<QsoRow> oneStation(int count, const QString& call = QStringLiteral("Q4XYZ"));

// Writes the preferences file naming `logPath` and opens the main window on
// it; the list is filled, PSE is on and nothing is selected.
ui::winMain* openMainWindow(const QString& logPath, const StationData& station = {});

} // namespace testsupport
