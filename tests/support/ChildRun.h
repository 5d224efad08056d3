#pragma once
// A test that must end a process, or change what a whole process holds
// (its signal handlers, say), runs its row again in a child process of the
// same test executable, with a variable set in the child's environment.
#include <QString>

namespace testsupport {

// True in the child that runInChild started with `variable`.
bool inChild(const char* variable);

struct ChildEnd {
    bool crashed = false; // ended by a signal, `code` is its number
    int code = -1;        // the exit code, or the signal's number
    QString output;       // standard output and error
};

// Runs the current test function at its current row in a child with
// `variable` set to `value`, and waits for it to end (killed after `timeoutMs`).
ChildEnd runInChild(const char* variable, int timeoutMs = 60000, const QString& value = QStringLiteral("1"));

} // namespace testsupport
