/*
 * Drives the sqlite3 command-line shell as a child process on a database path. run writes the
 * statements followed by a numbered .print marker, then reads standard output until that marker
 * comes back, so each call waits for its own statements. close ends the shell by closing its input
 * and falls back to kill after 10 s. The destructor kills it outright.
 */
#include "SqliteShell.h"

namespace testsupport {

SqliteShell::SqliteShell(const QString& path)
{
    m_shell.setProcessChannelMode(QProcess::SeparateChannels);
    m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    // A missing sqlite3 shows up later, when run finds no marker.
    m_shell.waitForStarted();
}

SqliteShell::~SqliteShell()
{
    kill();
}

bool SqliteShell::run(const QString& sql)
{
    // The counter gives each run its own marker. The third run, for example, waits for "done 3"
    // and cannot be satisfied by an earlier "done 2".
    const QByteArray marker = "done " + QByteArray::number(++m_runs);
    m_shell.write(sql.toUtf8() + "\n.print " + marker + "\n");
    QByteArray out;
    while (!out.contains(marker + '\n')) {
        // Bounded so that a shell that never answers fails the test instead of hanging it.
        if (!m_shell.waitForReadyRead(10000))
            break;
        out += m_shell.readAllStandardOutput();
    }
    // Standard error is read only after the wait, and any text on it counts as failure, warnings
    // included.
    const QByteArray err = m_shell.readAllStandardError();
    if (!err.isEmpty())
        qWarning("writer: %s", err.constData());
    return out.contains(marker + '\n') && err.isEmpty();
}

void SqliteShell::close()
{
    if (m_shell.state() == QProcess::NotRunning)
        return;
    // Closing the input makes the shell reach end of file and exit on its own.
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(10000))
        kill();
}

void SqliteShell::kill()
{
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.kill();
    m_shell.waitForFinished(10000);
}

} // namespace testsupport
