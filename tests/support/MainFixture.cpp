/*
 * Fixtures for tests that start the main window: the nine preferences values, a preferences file
 * written in PrefsFormat's layout, made-up logs, and ModalOperator. ModalOperator listens to the
 * event dispatcher's aboutToBlock; when a preferences window is waiting modally, it runs the
 * test's action on it once and then makes sure the window ends.
 */
#include "MainFixture.h"

#include "DemoLog.h"
#include "Fixtures.h"
#include "PrefsFormat.h"
#include "winPreferences.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace testsupport {

QStringList stationFor(const QString& logPath)
{
    // The first entry is the log path, then the station values, in the file's key order.
    return {logPath,
            QStringLiteral("K1ABC"),
            QStringLiteral("Jo Smith"),
            QStringLiteral("1 Main St"),
            QStringLiteral("Apt 2"),
            QStringLiteral("Springfield, IL 62701"),
            QStringLiteral("USA"),
            QStringLiteral("Sangamon"),
            QStringLiteral("EN59")};
}

QString prefsFilePath()
{
    return preferencesFolder() + QStringLiteral("/com.Quenbrook.Brevito.plist");
}

// values.value(i) gives an empty string past the list's end, so a short list leaves the later keys
// empty. The folder must already exist, or qFatal ends the run.
void writePrefsFile(const QStringList& values)
{
    PrefsFormat::Values v;
    for (int i = 0; i < PrefsFormat::KeyCount; ++i)
        v[size_t(i)] = values.value(i);
    QFile f(prefsFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(prefsFilePath()));
    f.write(PrefsFormat::formatFile(v).toUtf8());
}

void removePrefsFiles()
{
    QFile::remove(prefsFilePath());
    QFile::remove(preferencesFolder() + QStringLiteral("/com.Quenbrook.Brevito.com"));
}

bool writeDemoLog(const QString& path, int count)
{
    DemoLog::Options o;
    o.count = count;
    // The test ignores case: "log.sql" and "log.SQL" get the MacLoggerDX layout, while
    // "log.sqlite" ends in "ite" and gets the logbook layout.
    o.layout = path.endsWith(QLatin1String("sql"), Qt::CaseInsensitive) ? DemoLog::Layout::MacLoggerDX
                                                                         : DemoLog::Layout::Logbook;
    QString error;
    if (!DemoLog::write(path, o, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

ui::winPreferences* openPrefsWindow()
{
    for (BWindow* w : BWindow::openWindows())
        if (auto* p = qobject_cast<ui::winPreferences*>(w))
            return p;
    return nullptr;
}

ModalOperator::ModalOperator(std::function<void(ui::winPreferences*)> action) : m_action(std::move(action))
{
    // aboutToBlock is emitted each time an event loop, a modal one included, is about to wait for
    // events.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &ModalOperator::waiting);
}

void ModalOperator::waiting()
{
    ui::winPreferences* w = openPrefsWindow();
    // Only an application-modal preferences window counts, and each one only once, although
    // aboutToBlock fires many times while it waits.
    if (!w || w->windowModality() != Qt::ApplicationModal || m_handled.contains(w))
        return;
    m_handled.append(w);
    ++modalCount;
    QPointer<ui::winPreferences> p(w);
    // The action is deferred to a zero timer, so it runs inside the waiting loop rather than
    // during the aboutToBlock emission.
    QTimer::singleShot(0, this, [this, p] {
        if (p && m_action)
            m_action(p.data());
        if (p && !p->isClosed()) {
            leftOpen = true;
            p->close();
            // close() can be refused; the guarded pointer is checked again because closing may
            // have deleted the window.
            if (p && !p->isClosed())
                emit p->closed(); // ends the modal loop all the same
        }
    });
}

void fillPrefsWindow(ui::winPreferences* w, const QStringList& values)
{
    QLineEdit* fields[] = {w->textSQLFileLocation(), w->textCall(),    w->textName(),
                           w->textAddr1(),           w->textAddr2(),   w->textCityEtc(),
                           w->textCountry(),         w->TextCounty(), w->TextGridSquare()};
    for (int i = 0; i < 9; ++i)
        fields[i]->setText(values.value(i));
}

} // namespace testsupport
