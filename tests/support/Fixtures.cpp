/*
 * Puts each test's process and the program's globals into a known starting state, and gives tests
 * small tools for SQLite files and windows. prepareEnvironment points HOME and the XDG folders
 * into one temporary folder made by testHome, so preferencesFolder, which asks QStandardPaths for
 * the config location, lands inside that folder. It must run before anything asks QStandardPaths
 * for a location. resetGlobals and setPrefsMemory both write the modGlobals properties directly.
 */
#include "Fixtures.h"
#include "TestMain.h"

#include "BWindow.h"
#include "modGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <sqlite3.h>

namespace testsupport {

void setPrefsMemory(const PrefsFormat::Values& v)
{
    // Index i of the values goes to p[i], so the first value sets the file location and the ninth
    // the grid square; this order must match PrefsFormat's key order.
    QString* p[] = {&modGlobals::strSQLFileLocation, &modGlobals::strCall,   &modGlobals::strName,
                    &modGlobals::strAddr1,           &modGlobals::strAddr2,  &modGlobals::strCityEtc,
                    &modGlobals::strCountry,         &modGlobals::strCounty, &modGlobals::strGridSquare};
    for (int i = 0; i < PrefsFormat::KeyCount; ++i)
        *p[i] = v[size_t(i)];
}

ScriptedDialogs& scripted()
{
    // static_cast checks nothing: it relies on the test main having installed a ScriptedDialogs as
    // the Dialogs object.
    return static_cast<ScriptedDialogs&>(Dialogs::get());
}

QString testHome()
{
    // A function-local static is made on the first call, so every call in the process gets the
    // same folder, removed when the object is destroyed at exit.
    static QTemporaryDir dir;
    return dir.path();
}

void prepareEnvironment()
{
    // An already chosen platform is kept, so a run can still show windows on screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString home = testHome();
    QDir(home).mkpath(QStringLiteral("config"));
    QDir(home).mkpath(QStringLiteral("Documents"));
    qputenv("HOME", home.toUtf8());
    QDir(home).mkpath(QStringLiteral("runtime"));
    // Qt expects a runtime folder that only its owner can use, hence owner-only read, write and
    // execute.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home + QStringLiteral("/Documents")).toUtf8());
}

QString preferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void resetGlobals()
{
    using namespace modGlobals;
    strSQLFileLocation.clear();
    strSQLRSD.clear();
    recSetMLDXDB.reset();
    MLDXdb.reset();
    strSQLTableName.clear();
    bSQLTableNameMissing = false;
    strSQL.clear();
    strSQLPattern = QString();
    strCall.clear();
    strName.clear();
    strAddr1.clear();
    strAddr2.clear();
    strCityEtc.clear();
    strCountry.clear();
    strCounty.clear();
    strGridSquare.clear();
    PrefsFile.reset();
    PrefsFileOld.reset();
    SQLFile.reset();
    strButton.clear();
    intRow = 0;
    strLabelText.clear();
    intXPrint = 0;
    intYPrint = 0;
    prtSetup.reset();
    strPrinterSetupString.clear();
    strLastPrinterName.clear();
    strLastOutputFile.clear();
}

bool execSql(const QString& path, const QStringList& statements)
{
    sqlite3* db = nullptr;
    // A failed open can still hand back a handle, so it is closed here too; closing a null handle
    // does nothing.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        qWarning("cannot open %s", qPrintable(path));
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    for (const QString& s : statements) {
        char* msg = nullptr;
        // The first failing statement stops the run; statements before it stay applied, since no
        // transaction wraps them.
        if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            qWarning("SQL failed: %s: %s", qPrintable(s), msg ? msg : "");
            sqlite3_free(msg);
            ok = false;
            break;
        }
    }
    sqlite3_close(db);
    return ok;
}

void closeAllWindows()
{
    // A window may refuse close(), so the list is fetched again and whatever is left is deleted.
    for (BWindow* w : BWindow::openWindows())
        w->close();
    // Windows asked to stay open are forced shut so the next test starts clean.
    for (BWindow* w : BWindow::openWindows()) {
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->deleteLater();
    }
    // processEvents alone does not run deleteLater's deletions here, so they are sent first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace testsupport
