/*
 * Reruns the current test row in a child copy of the test binary and reports how it ended. The
 * child is marked by an environment variable that inChild looks for.
 */
#include "ChildRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace testsupport {

bool inChild(const char* variable)
{
    return qEnvironmentVariableIsSet(variable);
}

ChildEnd runInChild(const char* variable, int timeoutMs, const QString& value)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString test = QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                     QString::fromLatin1(QTest::currentDataTag()));
    // QTest takes "function:tag" as an argument and runs only that row.
    child.start(QCoreApplication::applicationFilePath(), {test});
    if (!child.waitForFinished(timeoutMs)) {
        // A child that runs past the timeout is killed and then waited for, so it reports as a
        // crash.
        child.kill();
        child.waitForFinished();
    }
    ChildEnd end;
    end.crashed = child.exitStatus() == QProcess::CrashExit;
    end.code = child.exitCode();
    end.output = QString::fromLocal8Bit(child.readAll());
    return end;
}

} // namespace testsupport
