#pragma once
// Writes made-up logs of either layout, for the demo, the tests and the benchmarks.
#include <QString>

namespace DemoLog {

enum class Layout { MacLoggerDX, Logbook };

struct Options {
    Layout layout = Layout::MacLoggerDX;
    qint64 count = 1000;
    quint32 seed = 4;
    QString tableName = QStringLiteral("qso_table"); // MacLoggerDX layout only
    // Every n-th QSO is with one station, as with a friend worked on many
    // bands and days (0: none). The other QSOs stay as they would be.
    qint64 regularEvery = 0;
    QString regularCall = QStringLiteral("Q9REG");
    // The index on the start time (on the date, in the logbook layout) that
    // the list's order uses; without it, every listing sorts all rows.
    bool startIndex = true;
    // The first QSOs (ten, or `count` when fewer) are tryOutCall's, as the
    // README invites the operator to try them: one more than a Multi QSO
    // label takes, one without a frequency, one "5nn", one without a report,
    // and two of one day entered later time first.
    bool tryOuts = false;
};

// The station of the try-out QSOs, and their number.
inline const char* const tryOutCall = "Q9TEN";
inline constexpr int tryOutCount = 10;

// Writes a new log file at `path` with `count` made-up QSOs. Refuses (returns
// false, with a reason in `error`) when anything already exists at `path`.
bool write(const QString& path, const Options& options, QString* error = nullptr);

} // namespace DemoLog
