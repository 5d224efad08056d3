#pragma once
// The logging program as a real second process: the sqlite3 shell, fed on
// its standard input. Each run ends with a marker the shell prints once the
// statements before it are done.
#include <QProcess>
#include <QString>

namespace testsupport {

class SqliteShell {
public:
    explicit SqliteShell(const QString& path);
    ~SqliteShell(); // as kill()
    SqliteShell(const SqliteShell&) = delete;
    SqliteShell& operator=(const SqliteShell&) = delete;

    // True once every statement of `sql` has run without an error.
    bool run(const QString& sql);
    // Lets it end as a program that closes the log does.
    void close();
    // Ends it as a crash would: nothing checkpointed, the WAL left as it is.
    void kill();

private:
    QProcess m_shell;
    int m_runs = 0;
};

} // namespace testsupport
