// makedemolog: writes a made-up log of either layout, whose first QSOs are
// the try-out QSOs of the README (DemoLog::Options::tryOuts).
//   makedemolog [--layout sql|rsd] [--count N] [--seed S] [--table NAME] PATH
#include "DemoLog.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

// Flags may come in any order around one PATH, and the try-out QSOs are always on. Exit code 2
// means bad arguments and 1 means writing failed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DemoLog::Options o;
    o.tryOuts = true;
    QString path;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Advances i to take the following argument as the flag's value. A flag at the end of the
        // list gets no value and falls through to the usage message.
        auto next = [&](QString& out) {
            if (i + 1 >= args.size())
                return false;
            out = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--layout") && next(v)) {
            if (v.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0)
                o.layout = DemoLog::Layout::MacLoggerDX;
            else if (v.compare(QLatin1String("rsd"), Qt::CaseInsensitive) == 0)
                o.layout = DemoLog::Layout::Logbook;
            else {
                std::fprintf(stderr, "makedemolog: unknown layout %s (sql or rsd)\n", qPrintable(v));
                return 2;
            }
        } else if (a == QLatin1String("--count") && next(v)) {
            bool ok = false;
            // Zero is accepted and gives an empty table, while negative or non-numeric values are
            // rejected.
            o.count = v.toLongLong(&ok);
            if (!ok || o.count < 0) {
                std::fprintf(stderr, "makedemolog: bad count %s\n", qPrintable(v));
                return 2;
            }
        } else if (a == QLatin1String("--seed") && next(v)) {
            // Unlike --count, a value that does not parse becomes seed 0 with no message.
            o.seed = v.toUInt();
        } else if (a == QLatin1String("--table") && next(v)) {
            o.tableName = v;
        } else if (!a.startsWith(QLatin1String("--")) && path.isEmpty()) {
            path = a;
        } else {
            std::fprintf(stderr, "usage: makedemolog [--layout sql|rsd] [--count N] [--seed S] [--table NAME] PATH\n");
            return 2;
        }
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: makedemolog [--layout sql|rsd] [--count N] [--seed S] [--table NAME] PATH\n");
        return 2;
    }
    QString error;
    if (!DemoLog::write(path, o, &error)) {
        std::fprintf(stderr, "makedemolog: %s\n", qPrintable(error));
        return 1;
    }
    // The count shown includes the try-out rows.
    std::printf("wrote %lld QSOs to %s\n", static_cast<long long>(o.count), qPrintable(path));
    return 0;
}
