/*
 * Creates a new SQLite file of made-up QSOs in one of two table layouts. write refuses any
 * existing path, creates the table and optionally an index on the start time or date, prepares one
 * INSERT and runs it once per QSO inside a single transaction. Each row comes either from the
 * fixed try-out table or from Maker, whose one seeded generator supplies the call, mode, reports,
 * frequency and, through its rng, the start time. With a given standard library, the same seed
 * gives the same rows. Any failure stops the work, keeps the first error message and deletes the
 * partial file.
 */
#include "DemoLog.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <random>
#include <sqlite3.h>

namespace DemoLog {

namespace {

struct Band {
    double lowMHz;
    double highMHz;
};

// frequencyMHz draws each band with equal chance whatever its width, so a narrow band gets as many
// QSOs as a wide one.
const Band kBands[] = {
    {1.800, 2.000},   {3.500, 4.000},   {7.000, 7.300},   {10.100, 10.150}, {14.000, 14.350},
    {18.068, 18.168}, {21.000, 21.450}, {24.890, 24.990}, {28.000, 29.700}, {50.000, 54.000},
    {144.000, 148.000}, {432.000, 438.000}, {1296.000, 1300.000},
};

// Made-up prefixes; the calls they make belong to nobody in particular.
const char* const kPrefixes[] = {"K", "W", "N", "AA", "KB", "WA", "VE", "G", "M", "DL", "F", "I",
                                 "EA", "JA", "VK", "ZL", "PY", "LU", "OH", "SM", "ON", "PA", "OK", "SP",
                                 "UA", "HB9", "OE", "EI", "GM", "ZS"};
// rst sorts these names into groups: CW, RTTY and PSK31 get three digits, FT8, FT4 and JT65 get a
// signed dB value, and the rest get two digits.
const char* const kModes[] = {"SSB", "CW", "FT8", "FT4", "RTTY", "AM", "FM", "PSK31", "JT65"};

// The try-out QSOs, in the order they are entered. No frequency is a NULL,
// as a logging program leaves a field never filled in.
struct TryOut {
    const char* utc; // yyyy-MM-dd HH:mm
    double mhz;      // 0: none
    const char* mode;
    const char* rst;
};

// The fourth entry has no frequency and so binds NULL. The eighth has an empty report, which binds
// as empty text rather than NULL. The last two share a day and list the later time first.
const TryOut kTryOuts[tryOutCount] = {
    {"2019-03-14 18:05", 14.074, "FT8", "-12"},  {"2019-11-02 20:41", 7.018, "CW", "5nn"},
    {"2020-06-21 13:10", 21.285, "SSB", "59"},   {"2021-01-09 07:55", 0.0, "SSB", "57"},
    {"2021-08-15 16:30", 10.136, "FT8", "+03"},  {"2022-04-03 19:12", 3.573, "FT8", "-18"},
    {"2022-12-24 22:47", 14.025, "CW", "599"},   {"2023-07-01 11:20", 50.313, "FT8", ""},
    {"2024-02-17 15:02", 18.1, "FT4", "-07"},    {"2024-02-17 09:48", 28.074, "FT8", "+01"},
};

class Maker {
public:
    // Every draw comes from this one generator in call order, so changing the order or number of
    // draws changes every later row for the same seed.
    explicit Maker(quint32 seed) : rng(seed) {}

    // Builds a prefix, one digit and then one to three letters. Prefixes run from one to three
    // characters, so a call has 3 to 7 characters.
    QByteArray call()
    {
        std::uniform_int_distribution<int> p(0, int(std::size(kPrefixes)) - 1);
        std::uniform_int_distribution<int> digit(0, 9);
        std::uniform_int_distribution<int> letters(1, 3);
        std::uniform_int_distribution<int> letter(0, 25);
        QByteArray c(kPrefixes[p(rng)]);
        c += char('0' + digit(rng));
        const int n = letters(rng);
        for (int i = 0; i < n; ++i)
            c += char('A' + letter(rng));
        return c;
    }

    QByteArray mode()
    {
        std::uniform_int_distribution<int> m(0, int(std::size(kModes)) - 1);
        return kModes[m(rng)];
    }

    // For CW the three digits come from 3..5, 5..9 and 7..9, such as "479". For FT8 a draw of 3
    // gives "+3", -12 gives "-12" and 0 gives "+0". Any other mode gets two digits, such as "59".
    QByteArray rst(const QByteArray& mode)
    {
        std::uniform_int_distribution<int> r(3, 5), s(5, 9), t(7, 9);
        if (mode == "CW" || mode == "RTTY" || mode == "PSK31")
            return QByteArray::number(r(rng)) + QByteArray::number(s(rng)) + QByteArray::number(t(rng));
        if (mode == "FT8" || mode == "FT4" || mode == "JT65") {
            std::uniform_int_distribution<int> db(-24, 10);
            const int v = db(rng);
            return (v >= 0 ? "+" : "") + QByteArray::number(v);
        }
        return QByteArray::number(r(rng)) + QByteArray::number(s(rng));
    }

    double frequencyMHz()
    {
        std::uniform_int_distribution<int> b(0, int(std::size(kBands)) - 1);
        const Band& band = kBands[b(rng)];
        std::uniform_real_distribution<double> f(band.lowMHz, band.highMHz);
        // The result is rounded to five decimals, or 10 Hz, so 14.0741234 becomes 14.07412.
        return std::round(f(rng) * 100000.0) / 100000.0;
    }

    // This is public because write also draws start times from it, interleaved with the per-row
    // draws.
    std::mt19937 rng;
};

bool exec(sqlite3* db, const char* sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg ? msg : "SQLite error");
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// Doubles any double quote and wraps the name, so a"b becomes "a""b", and any tableName can be
// spliced into the DDL.
QByteArray quoteIdentifier(const QString& name)
{
    QByteArray n = name.toUtf8();
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

} // namespace

// Each later step runs only while ok holds, so error keeps the message of the first failure.
bool write(const QString& path, const Options& options, QString* error)
{
    // QFileInfo::exists follows symlinks and reports false for a dangling link, so isSymLink is
    // checked as well.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (error)
            *error = QStringLiteral("%1 already exists; a demo log is only ever written as a new file.").arg(path);
        return false;
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE;
    // A failed open can still hand back a handle that carries the message, so it is read and then
    // closed.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return false;
    }
    // With synchronous OFF, SQLite does not wait for the disk after each write, which speeds up
    // the bulk insert.
    bool ok = exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF;", error);
    QByteArray insert;
    if (ok && options.layout == Layout::MacLoggerDX) {
        const QByteArray t = quoteIdentifier(options.tableName);
        const QByteArray ddl = "CREATE TABLE " + t +
                               " (pk INTEGER PRIMARY KEY, call TEXT, qso_start REAL, qso_done REAL,"
                               " rx_frequency REAL, tx_frequency REAL, band_rx TEXT, mode TEXT,"
                               " rst_sent TEXT, rst_received TEXT, name TEXT, qth TEXT, comments TEXT);" +
                               (options.startIndex ? "CREATE INDEX qso_start_index ON " + t + " (qso_start);"
                                                   : QByteArray());
        ok = exec(db, ddl.constData(), error);
        insert = "INSERT INTO " + t +
                 " (call, qso_start, qso_done, rx_frequency, tx_frequency, mode, rst_sent, rst_received)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    } else if (ok) {
        ok = exec(db,
                  "CREATE TABLE logbook (id INTEGER PRIMARY KEY, callsign TEXT, date TEXT, time TEXT,"
                  " qrg REAL, mode TEXT, rsttx TEXT, rstrx TEXT, name TEXT, qth TEXT);",
                  error);
        if (ok && options.startIndex)
            ok = exec(db, "CREATE INDEX logbook_date ON logbook (date);", error);
        insert = "INSERT INTO logbook (callsign, date, time, qrg, mode, rsttx, rstrx) VALUES (?, ?, ?, ?, ?, ?, ?)";
    }
    sqlite3_stmt* stmt = nullptr;
    // When an earlier step failed, preparing is skipped and stmt stays null.
    if (ok && sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        ok = false;
    }
    // One transaction holds all inserts, so they are committed together.
    ok = ok && exec(db, "BEGIN", error);

    Maker maker(options.seed);
    // QSOs spread over about six years, from 2019 on.
    const double start = 1546300800.0; // 2019-01-01 00:00:00 UTC
    const double span = 6.0 * 365.25 * 86400.0;
    std::uniform_real_distribution<double> when(0.0, span);
    const QByteArray regular = options.regularCall.toUtf8();
    // The loop stops at the first failed step.
    for (qint64 i = 0; ok && i < options.count; ++i) {
        QByteArray call;
        QByteArray mode;
        QByteArray rstS;
        QByteArray rstR;
        double mhz = 0.0;
        qint64 t = 0;
        // Try-out rows take no random draws, so the first random row gets the same values it would
        // get as row 0 without try-outs.
        if (options.tryOuts && i < tryOutCount) {
            const TryOut& q = kTryOuts[i];
            call = tryOutCall;
            mode = q.mode;
            rstS = q.rst;
            rstR = q.rst;
            mhz = q.mhz;
            t = QDateTime(QDate::fromString(QLatin1String(q.utc).left(10), Qt::ISODate),
                          QTime::fromString(QLatin1String(q.utc).mid(11), QStringLiteral("HH:mm")), Qt::UTC)
                    .toSecsSinceEpoch();
        } else {
            call = maker.call();
            // maker.call() is still drawn before the replacement, so the random sequence stays
            // unchanged. With regularEvery 5, rows 4, 9, 14 and so on, the fifth, tenth and so
            // forth, get the regular call.
            if (options.regularEvery > 0 && i % options.regularEvery == options.regularEvery - 1)
                call = regular;
            mode = maker.mode();
            rstS = maker.rst(mode);
            rstR = maker.rst(mode);
            mhz = maker.frequencyMHz();
            // The offset is truncated to whole seconds.
            t = qint64(start + when(maker.rng));
        }
        // Reset lets the one prepared statement run again, and every parameter is bound anew
        // below.
        sqlite3_reset(stmt);
        if (options.layout == Layout::MacLoggerDX) {
            sqlite3_bind_text(stmt, 1, call.constData(), int(call.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(stmt, 2, double(t));
            // The QSO is given an end time five minutes after its start.
            sqlite3_bind_double(stmt, 3, double(t + 300));
            // A zero frequency stands for none, and NULL is stored for both receive and transmit.
            if (mhz > 0.0) {
                sqlite3_bind_double(stmt, 4, mhz);
                sqlite3_bind_double(stmt, 5, mhz);
            } else {
                sqlite3_bind_null(stmt, 4);
                sqlite3_bind_null(stmt, 5);
            }
            sqlite3_bind_text(stmt, 6, mode.constData(), int(mode.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 7, rstS.constData(), int(rstS.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 8, rstR.constData(), int(rstR.size()), SQLITE_TRANSIENT);
        } else {
            const QDateTime dt = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
            const QByteArray date = dt.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
            // For a start at 13:10 this gives "1310".
            const QByteArray time = dt.toString(QStringLiteral("HHmm")).toLatin1();
            sqlite3_bind_text(stmt, 1, call.constData(), int(call.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, time.constData(), int(time.size()), SQLITE_TRANSIENT);
            // The frequency is stored in kHz with two decimals, so 14.07412 MHz becomes 14074.12.
            if (mhz > 0.0)
                sqlite3_bind_double(stmt, 4, std::round(mhz * 1000.0 * 100.0) / 100.0);
            else
                sqlite3_bind_null(stmt, 4);
            sqlite3_bind_text(stmt, 5, mode.constData(), int(mode.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 6, rstS.constData(), int(rstS.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 7, rstR.constData(), int(rstR.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
        }
    }
    // Finalizing a null statement does nothing, which covers failures that came before the
    // prepare.
    sqlite3_finalize(stmt);
    ok = ok && exec(db, "COMMIT", error);
    sqlite3_close(db);
    // Any failure deletes the partial file, so a later run at the same path is not refused.
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace DemoLog
