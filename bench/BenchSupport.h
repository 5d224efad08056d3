#pragma once
// What the benchmarks share: the program started without its main window's
// own start, made-up logs connected as the preferences would, and medians.
#include "Brevito.h"
#include "DemoLog.h"
#include "ScriptedDialogs.h"
#include "SQLiteDatabase.h"
#include "modGlobals.h"
#include "winMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

// The main window without its start: the benchmark connects the logs itself.
class BenchMain : public ui::winMain {
protected:
    void Event_Open() override {}
};

// The application, its menus and a shown main window, in a home of its own
// so that the operator's preferences are not touched; message boxes and the
// print dialog answered by a script.
inline ScriptedDialogs* startProgram(int& argc, char** argv)
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    _InitFileTypes();
    _NewAppInstance(argc, argv);
    _ApplicationAddMenuHandlers();
    App()->Event_Open();
    auto* dialogs = new ScriptedDialogs;
    Dialogs::install(dialogs);
    (new BenchMain)->runOpen();
    return dialogs;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A connection to the log as the program opens it.
inline std::unique_ptr<SQLiteDatabase> connect(const QString& path)
{
    auto db = std::make_unique<SQLiteDatabase>();
    db->setDatabaseFile(path);
    if (!db->Connect()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(db->ErrorMessage()));
        std::exit(1);
    }
    return db;
}

// Writes a made-up log and makes it the program's log: connected, its list
// query built, as saving the preferences does (the list is not filled yet).
inline void openLog(const QString& path, const DemoLog::Options& options)
{
    QString error;
    if (!DemoLog::write(path, options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    modGlobals::recSetMLDXDB.reset();
    modGlobals::MLDXdb = connect(path);
    const bool mldx = options.layout == DemoLog::Layout::MacLoggerDX;
    modGlobals::strSQLRSD = mldx ? QStringLiteral("SQL") : QStringLiteral("RSD");
    modGlobals::strSQLFileLocation = path;
    modGlobals::OpenDatabase();
    QCoreApplication::processEvents();
}

inline void closeLog(const QString& path)
{
    modGlobals::recSetMLDXDB.reset();
    modGlobals::MLDXdb.reset();
    QFile::remove(path);
}

} // namespace bench
