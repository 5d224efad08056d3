#pragma once
// Small helpers shared by the tests.
#include "PrefsFormat.h"

#include <QString>
#include <QStringList>

class ScriptedDialogs;

namespace testsupport {

// The scripted dialogs every test main installs.
ScriptedDialogs& scripted();

// Puts every program-wide property back to its empty starting value.
void resetGlobals();

// Runs SQL statements on a new or existing SQLite file (the test's own file,
// never a log the program reads at the same time). Fails the test on error.
bool execSql(const QString& path, const QStringList& statements);

// The folder that stands for the user's Preferences folder in this test run.
QString preferencesFolder();

// Sets the nine preferences properties in memory, in the file's order.
void setPrefsMemory(const PrefsFormat::Values& values);

// Closes every window the program has open and lets deferred deletions run.
void closeAllWindows();

} // namespace testsupport
