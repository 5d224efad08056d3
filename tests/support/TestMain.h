#pragma once
// main() for a test executable: makes the application object as the program's
// start-up does (file type, version data, menu bar, menu handlers, AutoQuit),
// points the Preferences and Documents folders at a temporary folder, and
// answers every dialog from a script.
#include "Brevito.h"
#include "ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QtTest>

namespace testsupport {
// The temporary home of this test run: XDG_CONFIG_HOME and HOME point into it.
QString testHome();
void prepareEnvironment();
}

#define BREVITO_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv)                                    \
    {                                                                  \
        testsupport::prepareEnvironment();                             \
        _InitFileTypes();                                              \
        _NewAppInstance(argc, argv);                                   \
        _ApplicationAddMenuHandlers();                                 \
        App()->Event_Open();                                           \
        Dialogs::install(new ScriptedDialogs);                         \
        TestClass tc;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                     \
        return QTest::qExec(&tc, argc, argv);                          \
    }
