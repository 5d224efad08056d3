// The preferences file: its text, reading it into the program-wide state,
// writing it, renaming the old file, the required values, the layout flag and
// connecting the log it names.
#include "Fixtures.h"
#include "TestMain.h"

#include "BWindow.h"
#include "DemoLog.h"
#include "PrefsFormat.h"
#include "SQLiteDatabase.h"
#include "modGlobals.h"
#include "winPreferences.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>

using testsupport::scripted;

namespace {

using PrefsFormat::Key;

const QString kPrefsName = QStringLiteral("com.Quenbrook.Brevito.plist");
const QString kOldName = QStringLiteral("com.Quenbrook.Brevito.com");


QString prefsPath() { return testsupport::preferencesFolder() + QLatin1Char('/') + kPrefsName; }
QString oldPath() { return testsupport::preferencesFolder() + QLatin1Char('/') + kOldName; }

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

QString* properties[] = {&modGlobals::strSQLFileLocation, &modGlobals::strCall,    &modGlobals::strName,
                         &modGlobals::strAddr1,           &modGlobals::strAddr2,   &modGlobals::strCityEtc,
                         &modGlobals::strCountry,         &modGlobals::strCounty,  &modGlobals::strGridSquare};

QStringList memory()
{
    QStringList out;
    for (QString* p : properties)
        out << *p;
    return out;
}

void setMemory(const QStringList& values)
{
    for (int i = 0; i < 9; ++i)
        *properties[i] = values.value(i);
}

QByteArray fileOf(const QStringList& lines)
{
    QString s;
    for (const QString& l : lines)
        s += l + QLatin1Char('\n');
    return s.toUtf8();
}

// The logs and other files the preferences point at, made once per run.
struct Files {
    QTemporaryDir dir;
    QString log;     // MacLoggerDX layout
    QString rsd;     // logbook layout
    QString missing; // in an existing folder, no file
    QString text;    // a file that is not a database
};
Files& files()
{
    static Files f;
    return f;
}

QString expand(QString s)
{
    s.replace(QLatin1String("$LOG"), files().log);
    s.replace(QLatin1String("$RSD"), files().rsd);
    s.replace(QLatin1String("$MISSING"), files().missing);
    s.replace(QLatin1String("$TEXT"), files().text);
    s.replace(QLatin1String("$PREFS"), prefsPath());
    return s;
}
QStringList expand(QStringList l)
{
    for (QString& s : l)
        s = expand(s);
    return l;
}

const QStringList kStdLines = {
    QStringLiteral("SQLFile$LOG"),       QStringLiteral("Call   K1ABC"),
    QStringLiteral("Name   Jo Smith"),   QStringLiteral("Addr1  1 Main St"),
    QStringLiteral("Addr2  Apt 2"),      QStringLiteral("CityEtcSpringfield, IL 62701"),
    QStringLiteral("CountryUSA"),        QStringLiteral("County Sangamon"),
    QStringLiteral("GridSquEN59")};
const QStringList kStdValues = {QStringLiteral("$LOG"),      QStringLiteral("K1ABC"),
                                QStringLiteral("Jo Smith"),  QStringLiteral("1 Main St"),
                                QStringLiteral("Apt 2"),     QStringLiteral("Springfield, IL 62701"),
                                QStringLiteral("USA"),       QStringLiteral("Sangamon"),
                                QStringLiteral("EN59")};
const QStringList kOldValues = {QStringLiteral("$RSD"),        QStringLiteral("OLD1"),
                                QStringLiteral("Old Name"),    QStringLiteral("Old Addr1"),
                                QStringLiteral("Old Addr2"),   QStringLiteral("Old City"),
                                QStringLiteral("Old Country"), QStringLiteral("Old County"),
                                QStringLiteral("OLD0")};
const QStringList kEmpty = QStringList(9);

QStringList without(QStringList l, const QStringList& drop)
{
    for (const QString& d : drop)
        l.removeAll(d);
    return l;
}
QStringList with(QStringList l, int i, const QString& v)
{
    l[i] = v;
    return l;
}

ui::winPreferences* openPrefsWindow()
{
    for (BWindow* w : BWindow::openWindows())
        if (auto* p = qobject_cast<ui::winPreferences*>(w))
            return p;
    return nullptr;
}

// Plays the operator while the read shows the preferences window modally: each
// time the modal window's event loop waits, the window is noted in the log and
// the action runs (then the window is closed). A window that refuses to close
// still ends its loop, so no test can hang on it.
class ModalOperator : public QObject {
public:
    explicit ModalOperator(std::function<void()> action) : m_action(std::move(action))
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &ModalOperator::waiting);
    }
    QStringList modalsAt; // log positions at which a modal window came up

private:
    void waiting()
    {
        ui::winPreferences* w = openPrefsWindow();
        if (!w || w->windowModality() != Qt::ApplicationModal || m_handled.contains(w))
            return;
        m_handled.append(w);
        modalsAt << QString::number(scripted().log().size());
        QPointer<ui::winPreferences> p(w);
        QTimer::singleShot(0, this, [this, p] {
            if (!p)
                return;
            if (m_action)
                m_action();
            if (p && !p->isClosed()) {
                p->close();
                if (p && !p->isClosed()) {
                    qWarning("the preferences window refused to close");
                    emit p->closed();
                }
            }
        });
    }

    std::function<void()> m_action;
    QList<QPointer<ui::winPreferences>> m_handled;
};

// What the operator's Save does: take the values over, write, read back.
void simulatedSave(const QStringList& values)
{
    setMemory(values);
    modGlobals::WritePrefsFile();
    modGlobals::ReadPrefsFile();
}

// The log with "<modal>" where a modal preferences window came up and
// "<modeless>" at the end when one is left open without modality.
QStringList timeline(const ModalOperator& op)
{
    QStringList log = scripted().log();
    for (int i = op.modalsAt.size() - 1; i >= 0; --i)
        log.insert(op.modalsAt.at(i).toInt(), QStringLiteral("<modal>"));
    if (ui::winPreferences* w = openPrefsWindow())
        if (w->isVisible() && w->windowModality() == Qt::NonModal)
            log << QStringLiteral("<modeless>");
    return log;
}

// A connection that stands, so that a read that fails visibly replaced it.
void connectSomething()
{
    modGlobals::MLDXdb = std::make_unique<SQLiteDatabase>();
    modGlobals::MLDXdb->setDatabaseFile(files().log);
    QVERIFY(modGlobals::MLDXdb->Connect());
}

struct ScopedEnv {
    QByteArray name, old;
    ScopedEnv(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)) { qputenv(n, value); }
    ~ScopedEnv() { qputenv(name.constData(), old); }
};

} // namespace

class TestPrefsFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(files().dir.isValid());
        const QString d = files().dir.path();
        files().log = d + QStringLiteral("/Log Büch.sql");
        files().rsd = d + QStringLiteral("/contacts.rsd");
        files().missing = d + QStringLiteral("/not here.sql");
        files().text = d + QStringLiteral("/notes.sql");
        QString err;
        DemoLog::Options o;
        o.count = 20;
        QVERIFY2(DemoLog::write(files().log, o, &err), qPrintable(err));
        o.layout = DemoLog::Layout::Logbook;
        QVERIFY2(DemoLog::write(files().rsd, o, &err), qPrintable(err));
        writeBytes(files().text, QByteArray("These are my notes, not a log.\n").repeated(20));
    }

    void init()
    {
        testsupport::resetGlobals();
        scripted().clear();
        scripted().boxAnswers.clear();
        scripted().fileAnswers.clear();
        QFile::remove(prefsPath());
        QFile::remove(oldPath());
    }

    void cleanup()
    {
        testsupport::closeAllWindows();
        QVERIFY2(!QFile::exists(files().missing), "a log was created where none was");
    }

    // ------------------------------------------------------------ the text

    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("which"); // -1: none of the nine
        QTest::newRow("padded") << "Call   K1ABC" << "Call" << "K1ABC" << int(Key::Call);
        QTest::newRow("seven letters") << "CityEtcSpringfield" << "CityEtc" << "Springfield" << int(Key::CityEtc);
        QTest::newRow("key alone") << "Call" << "Call" << "" << int(Key::Call);
        QTest::newRow("key and one blank") << "Call " << "Call" << "" << int(Key::Call);
        QTest::newRow("key and three blanks") << "Call   " << "Call" << "" << int(Key::Call);
        QTest::newRow("value keeps its blanks") << "Name    Jo  " << "Name" << " Jo  " << int(Key::Name);
        QTest::newRow("not padded") << "CallK1ABC" << "CallK1A" << "BC" << -1;
        QTest::newRow("County") << "County Cook" << "County" << "Cook" << int(Key::County);
        QTest::newRow("Country") << "CountryUSA" << "Country" << "USA" << int(Key::Country);
        QTest::newRow("tab in the padding") << "Name\t  x" << "Name" << "x" << int(Key::Name);
        QTest::newRow("leading blanks stay in the key") << "  Call K1" << "  Call" << "K1" << -1;
        QTest::newRow("letter case counts") << "call   K1" << "call" << "K1" << -1;
        QTest::newRow("empty line") << "" << "" << "" << -1;
        QTest::newRow("non-ASCII value") << "Name   Jürgen Ødegård" << "Name" << "Jürgen Ødegård" << int(Key::Name);
    }

    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, which);
        const PrefsFormat::Line l = PrefsFormat::parseLine(line);
        QCOMPARE(l.key, key);
        QCOMPARE(l.value, value);
        QCOMPARE(l.which ? int(*l.which) : -1, which);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty file") << "" << QStringList{""};
        QTest::newRow("one line") << "a\n" << QStringList{"a"};
        QTest::newRow("no final line end") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("extra empty line") << "a\n\n" << QStringList{"a", ""};
        QTest::newRow("only a line end") << "\n" << QStringList{""};
        QTest::newRow("empty line between") << "a\n\nb\n" << QStringList{"a", "", "b"};
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("lone CR is not a line end") << "a\rb\n" << QStringList{"a\rb"};
    }

    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(PrefsFormat::splitLines(text), lines);
    }

    void formatFileWritesNineLines()
    {
        PrefsFormat::Values v = {QStringLiteral("/a/b.sql"), QStringLiteral(" K1ABC "), QStringLiteral("Jo"),
                                 QStringLiteral("1 Main"),   QString(),                 QStringLiteral("Town"),
                                 QStringLiteral("USA"),      QStringLiteral("Cook"),    QStringLiteral("EN61")};
        QCOMPARE(PrefsFormat::formatFile(v),
                 QStringLiteral("SQLFile/a/b.sql\nCall    K1ABC \nName   Jo\nAddr1  1 Main\nAddr2  \n"
                                "CityEtcTown\nCountryUSA\nCounty Cook\nGridSquEN61\n"));
    }

    void lineEndsInValuesBecomeBlanks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("LF") << "a\nb" << "a b";
        QTest::newRow("CR LF is one line end") << "a\r\nb" << "a b";
        QTest::newRow("CR") << "a\rb" << "a b";
        QTest::newRow("two line ends") << "a\n\nb" << "a  b";
        QTest::newRow("at the end") << "a\n" << "a ";
        QTest::newRow("none") << " a " << " a ";
    }

    void lineEndsInValuesBecomeBlanks()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(PrefsFormat::flattenLineEnds(value), written);
        const PrefsFormat::Parsed p = PrefsFormat::parse(PrefsFormat::formatLine(Key::Addr2, value));
        QVERIFY(!p.badKey);
        QCOMPARE(p.assignments.size(), 1);
        QCOMPARE(p.assignments.first().second, written);
    }

    void parseStopsAtTheFirstUnknownKey()
    {
        const PrefsFormat::Parsed p = PrefsFormat::parse(QStringLiteral("Call   A\nName   B\nBogus  C\nAddr1  D\n"));
        QCOMPARE(p.assignments.size(), 2);
        QCOMPARE(p.assignments.at(0).first, Key::Call);
        QCOMPARE(p.assignments.at(1).second, QStringLiteral("B"));
        QCOMPARE(p.badKey.value_or(QStringLiteral("<none>")), QStringLiteral("Bogus"));
    }

    void layoutFlag_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("flag");
        QTest::newRow("sql") << "/home/op/Log.sql" << "SQL";
        QTest::newRow("Sql") << "/home/op/Log.Sql" << "SQL";
        QTest::newRow(".rsd") << "/home/op/log.rsd" << "RSD";
        QTest::newRow("sqlite") << "/home/op/log.sqlite" << "ITE";
        QTest::newRow("two characters") << "ab" << "AB";
        QTest::newRow("one character") << "q" << "Q";
        QTest::newRow("empty") << "" << "";
    }

    void layoutFlag()
    {
        QFETCH(QString, path);
        QFETCH(QString, flag);
        QCOMPARE(PrefsFormat::layoutFlag(path), flag);
    }

    void isBlank_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("tab and blanks") << " \t " << true;
        QTest::newRow("no-break space") << QStringLiteral("\u00a0") << true;
        QTest::newRow("text between blanks") << "  x  " << false;
    }

    void isBlank()
    {
        QFETCH(QString, value);
        QFETCH(bool, blank);
        QCOMPARE(PrefsFormat::isBlank(value), blank);
    }

    // ----------------------------------------------------- write and read

    void roundTrip()
    {
        const QStringList values = {files().log,
                                    QStringLiteral("  K1ABC  "),
                                    QStringLiteral(" Jürgen Müller"),
                                    QStringLiteral("Hauptstraße 5 "),
                                    QString(),
                                    QStringLiteral("Zürich, ZH 8000"),
                                    QStringLiteral("Österreich  "),
                                    QStringLiteral(" Région Île-de-France 📻"),
                                    QStringLiteral("JN47 ")};
        setMemory(values);
        modGlobals::PrefsFile = FolderItem(prefsPath());
        QCOMPARE(modGlobals::WritePrefsFile(), false);
        QCOMPARE(scripted().log(), QStringList());

        QString expected;
        const char* keys[] = {"SQLFile", "Call   ", "Name   ", "Addr1  ", "Addr2  ",
                              "CityEtc", "Country", "County ", "GridSqu"};
        for (int i = 0; i < 9; ++i)
            expected += QLatin1String(keys[i]) + values.at(i) + QLatin1Char('\n');
        QCOMPARE(readBytes(prefsPath()), expected.toUtf8());

        setMemory(kEmpty);
        QVERIFY(modGlobals::ReadPrefsFile());
        QCOMPARE(memory(), values);
        QCOMPARE(modGlobals::strSQLRSD, QStringLiteral("SQL"));
        QCOMPARE(scripted().log(), QStringList());
        QVERIFY(modGlobals::MLDXdb && modGlobals::MLDXdb->isConnected());
        QCOMPARE(modGlobals::SQLFile->NativePath(), files().log);
    }

    void read_data()
    {
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("before");  // memory before the read
        QTest::addColumn<QString>("act");         // in a modal window: "close" or "save"
        QTest::addColumn<QStringList>("timeline"); // messages, beeps and windows in order
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("after");   // memory after the read
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("sqlFileSet");

        const QString bad = QStringLiteral("msg:Error in ReadPrefsFile\nPreference Key: %1 not Correct");
        const QString required = QStringLiteral("msg:You must enter all required fields in preferences!");
        const QString finding = QStringLiteral("msg:Problem Finding SQL Database");
        QStringList reversed = kStdLines;
        std::reverse(reversed.begin(), reversed.end());

        QTest::newRow("as written") << true << fileOf(kStdLines) << kOldValues << "close" << QStringList{} << true
                                    << kStdValues << "SQL" << true;
        QTest::newRow("any order") << true << fileOf(reversed) << kOldValues << "close" << QStringList{} << true
                                   << kStdValues << "SQL" << true;
        QTest::newRow("key twice: the last wins")
            << true << fileOf(kStdLines + QStringList{"Call   W9XYZ"}) << kOldValues << "close" << QStringList{}
            << true << with(kStdValues, 1, "W9XYZ") << "SQL" << true;
        QTest::newRow("every SQLFile line sets the flag")
            << true << fileOf(kStdLines + QStringList{"SQLFile$RSD"}) << kEmpty << "close" << QStringList{} << true
            << with(kStdValues, 0, "$RSD") << "RSD" << true;
        QTest::newRow("keys missing: old values stay")
            << true << fileOf(without(kStdLines, {"Name   Jo Smith", "Addr2  Apt 2", "GridSquEN59"})) << kOldValues
            << "close" << QStringList{} << true
            << with(with(with(kStdValues, 2, "Old Name"), 4, "Old Addr2"), 8, "OLD0") << "SQL" << true;
        QTest::newRow("County does not set Country")
            << true << fileOf(without(kStdLines, {"CountryUSA"})) << kOldValues << "close" << QStringList{} << true
            << with(kStdValues, 6, "Old Country") << "SQL" << true;
        QTest::newRow("Country does not set County")
            << true << fileOf(without(kStdLines, {"County Sangamon"})) << kOldValues << "close" << QStringList{}
            << true << with(kStdValues, 7, "Old County") << "SQL" << true;
        QTest::newRow("optional values empty")
            << true << fileOf({"SQLFile$LOG", "Call   K1ABC", "Name   Jo Smith", "Addr1  1 Main St", "Addr2",
                               "CityEtcSpringfield, IL 62701", "CountryUSA", "County ", "GridSqu"})
            << kOldValues << "close" << QStringList{} << true
            << with(with(with(kStdValues, 4, ""), 7, ""), 8, "") << "SQL" << true;
        QTest::newRow("logbook layout")
            << true << fileOf(with(kStdLines, 0, "SQLFile$RSD")) << kEmpty << "close" << QStringList{} << true
            << with(kStdValues, 0, "$RSD") << "RSD" << true;

        // Unrecognised keys: what came before stays, nothing after is read.
        QTest::newRow("Call not padded")
            << true << fileOf(with(kStdLines, 1, "CallK1ABC")) << kOldValues << "close"
            << QStringList{bad.arg("CallK1A")} << false << with(kOldValues, 0, "$LOG") << "SQL" << false;
        QTest::newRow("unknown key")
            << true << fileOf(QStringList{"Colour red"} + kStdLines) << kOldValues << "close"
            << QStringList{bad.arg("Colour")} << false << kOldValues << "RSD" << false;
        QTest::newRow("key in lower case")
            << true << fileOf(QStringList{"call   K1ABC"} + kStdLines) << kOldValues << "close"
            << QStringList{bad.arg("call")} << false << kOldValues << "RSD" << false;
        QTest::newRow("empty file") << true << QByteArray() << kOldValues << "close" << QStringList{bad.arg("")}
                                    << false << kOldValues << "RSD" << false;
        QTest::newRow("extra empty line at the end")
            << true << fileOf(kStdLines + QStringList{""}) << kOldValues << "close" << QStringList{bad.arg("")}
            << false << kStdValues << "SQL" << false;
        QTest::newRow("empty line in the middle")
            << true << fileOf(kStdLines.mid(0, 3) + QStringList{""} + kStdLines.mid(3)) << kOldValues << "close"
            << QStringList{bad.arg("")} << false << (kStdValues.mid(0, 3) + kOldValues.mid(3)) << "SQL" << false;

        // Required values.
        QTest::newRow("required value only blanks")
            << true << fileOf(with(kStdLines, 2, "Name      ")) << kOldValues << "close"
            << QStringList{"beep", required, "<modal>"} << true << with(kStdValues, 2, "   ") << "SQL" << true;
        QTest::newRow("Call alone")
            << true << fileOf(with(kStdLines, 1, "Call")) << kOldValues << "close"
            << QStringList{"beep", required, "<modal>"} << true << with(kStdValues, 1, "") << "SQL" << true;
        QTest::newRow("required line missing at start-up")
            << true << fileOf(without(kStdLines, {"CityEtcSpringfield, IL 62701"})) << kEmpty << "close"
            << QStringList{"beep", required, "<modal>"} << true << with(kStdValues, 5, "") << "SQL" << true;
        QTest::newRow("required value blank, then saved")
            << true << fileOf(without(kStdLines, {"Call   K1ABC"})) << kEmpty << "save"
            << QStringList{"beep", required, "<modal>"} << true << kStdValues << "SQL" << true;
        QTest::newRow("path empty")
            << true << fileOf(with(kStdLines, 0, "SQLFile")) << kOldValues << "close"
            << QStringList{"beep", required, "<modal>", finding} << false << with(kStdValues, 0, "") << "" << false;

        // The database path.
        QTest::newRow("relative path") << true << fileOf(with(kStdLines, 0, "SQLFilelogs/log.sql")) << kOldValues
                                       << "close" << QStringList{finding} << false
                                       << with(kStdValues, 0, "logs/log.sql") << "SQL" << false;
        QTest::newRow("path in a missing folder")
            << true << fileOf(with(kStdLines, 0, "SQLFile/no/such/folder/log.rsd")) << kOldValues << "close"
            << QStringList{finding} << false << with(kStdValues, 0, "/no/such/folder/log.rsd") << "RSD" << false;
        QTest::newRow("log missing")
            << true << fileOf(with(kStdLines, 0, "SQLFile$MISSING")) << kOldValues << "close"
            << QStringList{"beep", "msg:Database Error: 14\n\nunable to open database file", "<modeless>"} << false
            << with(kStdValues, 0, "$MISSING") << "SQL" << true;
        QTest::newRow("not a database")
            << true << fileOf(with(kStdLines, 0, "SQLFile$TEXT")) << kOldValues << "close"
            << QStringList{"beep", "msg:Database Error: 26\n\nfile is not a database", "<modeless>"} << false
            << with(kStdValues, 0, "$TEXT") << "SQL" << true;

        // The first run.
        const QString notice = QStringLiteral("box48::No Preference File Found, Please enter information");
        QTest::newRow("first run, window closed")
            << false << QByteArray() << kEmpty << "close"
            << QStringList{notice, "<modal>", "msg:Problem Reading Preferences File $PREFS\n\nNo such file or directory"}
            << false << kEmpty << "" << false;
        QTest::newRow("first run, saved") << false << QByteArray() << kEmpty << "save"
                                          << QStringList{notice, "<modal>"} << true << kStdValues << "SQL" << true;
    }

    void read()
    {
        QFETCH(bool, hasFile);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, before);
        QFETCH(QString, act);
        QFETCH(QStringList, timeline);
        QFETCH(bool, result);
        QFETCH(QStringList, after);
        QFETCH(QString, flag);
        QFETCH(bool, sqlFileSet);

        if (hasFile)
            writeBytes(prefsPath(), expand(QString::fromUtf8(file)).toUtf8());
        setMemory(expand(before));
        modGlobals::strSQLRSD = before == kOldValues ? QStringLiteral("RSD") : QString();
        connectSomething();

        const QString action = act;
        ModalOperator op([action] {
            if (action == QLatin1String("save"))
                simulatedSave(expand(kStdValues));
        });
        const bool r = modGlobals::ReadPrefsFile();

        QCOMPARE(::timeline(op), expand(timeline));
        QCOMPARE(r, result);
        QCOMPARE(memory(), expand(after));
        QCOMPARE(modGlobals::strSQLRSD, flag);
        QVERIFY(modGlobals::MLDXdb);
        QCOMPARE(modGlobals::MLDXdb->isConnected(), result);
        QCOMPARE(bool(modGlobals::SQLFile), sqlFileSet);
        if (sqlFileSet)
            QCOMPARE(modGlobals::SQLFile->NativePath(), modGlobals::strSQLFileLocation);
        QCOMPARE(modGlobals::PrefsFile.value_or(FolderItem()).NativePath(), prefsPath());
        QCOMPARE(modGlobals::PrefsFileOld.value_or(FolderItem()).NativePath(), oldPath());
    }

    void valueWithLineEndReadsBack()
    {
        setMemory({files().log, QStringLiteral("K1ABC"), QStringLiteral("Jo\nSmith"),
                   QStringLiteral("1 Main St\r\n"), QStringLiteral("Apt\r2"), QStringLiteral("Springfield"),
                   QStringLiteral("USA"), QStringLiteral("\nCook"), QStringLiteral("EN59")});
        modGlobals::PrefsFile = FolderItem(prefsPath());
        modGlobals::WritePrefsFile();
        QCOMPARE(readBytes(prefsPath()).count('\n'), 9);
        QVERIFY(!readBytes(prefsPath()).contains('\r'));

        QVERIFY(modGlobals::ReadPrefsFile());
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(memory(), (QStringList{files().log, "K1ABC", "Jo Smith", "1 Main St ", "Apt 2", "Springfield",
                                        "USA", " Cook", "EN59"}));
    }

    // ------------------------------------------------------------ writing

    void failedWriteKeepsTheOldFile()
    {
        setMemory(expand(kStdValues));
        modGlobals::PrefsFile = FolderItem(prefsPath());
        const QByteArray old = fileOf(expand(kOldValues));
        writeBytes(prefsPath(), old);

        // A file-size limit makes the write fail half-way, as a full disk would.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 16;
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        modGlobals::WritePrefsFile();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QCOMPARE(readBytes(prefsPath()), old);
        QCOMPARE(QDir(testsupport::preferencesFolder()).entryList(QDir::Files), QStringList{kPrefsName});
        const QStringList msgs = scripted().messages();
        QCOMPARE(msgs.size(), 1);
        const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        QCOMPARE(msgs.first(), QStringLiteral("Problem Saving Preferences File ") + prefsPath() +
                                   QStringLiteral("\n\n") + reason);
        QCOMPARE(scripted().beeps(), 0);
    }

    void unwritablePlaceIsReported()
    {
        // A plain file stands where the folder would be.
        const QString blocker = files().dir.path() + QStringLiteral("/blocker");
        writeBytes(blocker, "x");
        const QString path = blocker + QLatin1Char('/') + kPrefsName;
        modGlobals::PrefsFile = FolderItem(path);
        setMemory(expand(kStdValues));
        QCOMPARE(modGlobals::WritePrefsFile(), false);
        const QStringList msgs = scripted().messages();
        QCOMPARE(msgs.size(), 1);
        QVERIFY2(msgs.first().startsWith(QStringLiteral("Problem Saving Preferences File ") + path + "\n\n"),
                 qPrintable(msgs.first()));
        QVERIFY2(msgs.first().size() > QStringLiteral("Problem Saving Preferences File \n\n").size() + path.size(),
                 "no reason given");
        QCOMPARE(readBytes(blocker), QByteArray("x"));
    }

    void writerMakesAMissingFolder()
    {
        const QString folder = files().dir.path() + QStringLiteral("/fresh/config");
        ScopedEnv env("XDG_CONFIG_HOME", folder.toUtf8());
        QVERIFY(!QDir(folder).exists());
        setMemory(expand(kStdValues));
        QVERIFY(!modGlobals::PrefsFile); // nothing read yet: written where the read looks
        modGlobals::WritePrefsFile();
        QCOMPARE(scripted().log(), QStringList());
        QCOMPARE(readBytes(folder + QLatin1Char('/') + kPrefsName), fileOf(expand(kStdLines)));
    }

    // ---------------------------------------------------------- migration

    void onlyOldFileIsRenamed()
    {
        const QByteArray content = fileOf(expand(kStdLines));
        writeBytes(oldPath(), content);
        QVERIFY(modGlobals::ReadPrefsFile());
        QCOMPARE(scripted().log(), QStringList());
        QVERIFY(!QFile::exists(oldPath()));
        QCOMPARE(readBytes(prefsPath()), content);
        QCOMPARE(memory(), expand(kStdValues));
    }

    void bothFilesOldIsDeleted()
    {
        writeBytes(oldPath(), fileOf(with(kStdLines, 1, "Call   OLDONE")));
        writeBytes(prefsPath(), fileOf(expand(kStdLines)));
        QVERIFY(modGlobals::ReadPrefsFile());
        QCOMPARE(scripted().log(), QStringList());
        QVERIFY(!QFile::exists(oldPath()));
        QCOMPARE(memory(), expand(kStdValues));
    }

    void failedRenameStops()
    {
        // The run has root rights, so permissions cannot stop the rename. A
        // folder path so long that the old name still fits and the new one
        // (two characters longer) does not makes the rename fail instead.
        QTemporaryDir deep;
        QString folder = deep.path();
        const int target = 4095 - 1 - int(kOldName.size()); // the longest path is 4095 characters
        while (folder.size() < target) {
            const int room = target - int(folder.size()) - 1;
            folder += QLatin1Char('/') + QString(qMin(room, 200), QLatin1Char('d'));
        }
        QCOMPARE(folder.size(), target);
        QVERIFY(QDir().mkpath(folder));
        ScopedEnv env("XDG_CONFIG_HOME", folder.toUtf8());
        const QString old = folder + QLatin1Char('/') + kOldName;
        writeBytes(old, fileOf(expand(kStdLines)));

        setMemory(expand(kOldValues));
        connectSomething();
        QCOMPARE(modGlobals::ReadPrefsFile(), false);
        QCOMPARE(scripted().log(),
                 QStringList{QStringLiteral("msg:Problem Deleting Old plist in ReadPrefs File. Error %1").arg(ENAMETOOLONG)});
        QCOMPARE(memory(), expand(kOldValues));
        QVERIFY(!modGlobals::MLDXdb->isConnected());
        QVERIFY(QFile::exists(old));
        QVERIFY(!openPrefsWindow());
    }

    // ---------------------------------------------------------- the log

    void missingLogIsNotCreated()
    {
        SQLiteDatabase db;
        db.setDatabaseFile(files().missing);
        QVERIFY(!db.Connect());
        QCOMPARE(db.ErrorCode(), 14);
        QCOMPARE(db.ErrorMessage(), QStringLiteral("unable to open database file"));
        QVERIFY(!db.isConnected());
        QVERIFY(!QFile::exists(files().missing));
        QVERIFY(!QFile::exists(files().missing + QStringLiteral("-journal")));
    }

    void nonDatabaseIsRefusedAtConnect()
    {
        const QByteArray before = readBytes(files().text);
        SQLiteDatabase db;
        db.setDatabaseFile(files().text);
        QVERIFY(!db.Connect());
        QCOMPARE(db.ErrorCode(), 26);
        QCOMPARE(db.ErrorMessage(), QStringLiteral("file is not a database"));
        QVERIFY(!db.isConnected());
        QCOMPARE(readBytes(files().text), before);
    }

    void connectionWaitsForABusyLog()
    {
        SQLiteDatabase db;
        db.setDatabaseFile(files().log);
        QVERIFY(db.Connect());
        auto rs = db.SQLSelect(QStringLiteral("PRAGMA busy_timeout"));
        QVERIFY2(rs, qPrintable(db.ErrorMessage()));
        QVERIFY(!rs->atEnd());
        QCOMPARE(rs->IdxField(1).toInt(), SQLiteDatabase::BusyTimeoutMs);
        QVERIFY(SQLiteDatabase::BusyTimeoutMs >= 2000);
    }

    void connectingTwiceSucceeds()
    {
        // A Save in the modal window leaves the outer read to connect the nested
        // read's connection once more.
        writeBytes(prefsPath(), fileOf(expand(kStdLines)));
        QVERIFY(modGlobals::ReadPrefsFile());
        SQLiteDatabase* db = modGlobals::MLDXdb.get();
        QVERIFY(db->Connect());
        QVERIFY(db->isConnected());
        QCOMPARE(db->connectedFilePath(), files().log);
    }
};

BREVITO_TEST_MAIN(TestPrefsFile)
#include "test_prefsfile.moc"
