// Reading and writing the preferences file, and connecting the log it names.
#include "modGlobals.h"

#include "CheckedSaveFile.h"
#include "Dialogs.h"
#include "FileChecks.h"
#include "PrefsFormat.h"
#include "RequiredFields.h"
#include "winMain.h"
#include "winPreferences.h"

#include <QFileInfo>
#include <QPointer>

namespace modGlobals {

namespace {

const QString kPrefsName = QStringLiteral("com.Quenbrook.Brevito.plist");
const QString kOldPrefsName = QStringLiteral("com.Quenbrook.Brevito.com");

QString& property(PrefsFormat::Key k)
{
    using K = PrefsFormat::Key;
    switch (k) {
    case K::SQLFile: return strSQLFileLocation;
    case K::Call: return strCall;
    case K::Name: return strName;
    case K::Addr1: return strAddr1;
    case K::Addr2: return strAddr2;
    case K::CityEtc: return strCityEtc;
    case K::Country: return strCountry;
    case K::County: return strCounty;
    case K::GridSqu: return strGridSquare;
    }
    return strSQLFileLocation;
}

// Shows the preferences window and waits until it has closed. False when the
// main window that waits on this read was closed meanwhile (Quit confirmed in
// the window): the program is ending, and the read goes no further.
bool showPreferencesModally()
{
    QPointer<ui::winMain> waiting = openWinMain();
    const bool mainWasOpen = waiting;
    ::winPreferences()->ShowModal();
    return !mainWasOpen || (waiting && !waiting->isClosed());
}

FolderItem prefsFileInPreferencesFolder()
{
    return FolderItem::PreferencesFolder().Child(kPrefsName);
}

} // namespace

namespace {
// Whether the last write left the old file in place; WritePrefsFile itself returns False always.
bool g_lastWriteFailed = false;

// Writes the file whole or not at all; the reason when not.
QString replaceFile(const QString& path, const QByteArray& bytes)
{
    // A fresh account may not have its configuration folder yet.
    QString reason;
    if (!FileChecks::makeFolders(QFileInfo(path).absolutePath(), &reason))
        return reason;
    // The old file is replaced only once the new one is complete on disk, so a
    // failure or a crash half-way leaves it as it was.
    CheckedSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        // A link is written through; one whose target's folder is missing cannot be.
        const QFileInfo info(path);
        return info.isSymLink() && !info.exists() ? FileChecks::whyMissing(path) : out.failure();
    }
    if (out.write(bytes) != bytes.size()) {
        out.cancel();
        return out.failure();
    }
    return out.commit() ? QString() : out.failure();
}

// Why a file of `size` bytes is not written: it names the field whose value
// takes the most of it, as the preferences window captions it.
QString tooLarge(const PrefsFormat::Values& values, qint64 size)
{
    static const char* const captions[PrefsFormat::KeyCount] = {
        "SQL File Location", "Call", "Name", "Address 1", "Address 2", "City, State, Zip", "Country", "County",
        "Grid Square"};
    int longest = 0;
    qint64 longestBytes = -1;
    for (int i = 0; i < PrefsFormat::KeyCount; ++i) {
        const qint64 n = PrefsFormat::flattenLineEnds(values[i]).toUtf8().size();
        if (n > longestBytes) {
            longest = i;
            longestBytes = n;
        }
    }
    return QStringLiteral("It would be %1 bytes long, more than the %2 bytes such a file can have; the %3 alone "
                          "takes %4 of them. Shorten it and save again: the file is left as it was.")
        .arg(size)
        .arg(PrefsFormat::MaxFileBytes)
        .arg(QLatin1String(captions[longest]))
        .arg(longestBytes);
}
} // namespace

bool WritePrefsFile()
{
    // The read at start-up sets the reference; without one, write where it would.
    if (!PrefsFile)
        PrefsFile = prefsFileInPreferencesFolder();
    const QString path = PrefsFile->NativePath();

    PrefsFormat::Values values;
    for (int i = 0; i < PrefsFormat::KeyCount; ++i)
        values[i] = property(PrefsFormat::Key(i));
    // A file larger than the reader takes would lock the next start out.
    const QByteArray bytes = PrefsFormat::formatFile(values).toUtf8();
    const QString reason =
        bytes.size() > PrefsFormat::MaxFileBytes ? tooLarge(values, bytes.size()) : replaceFile(path, bytes);
    g_lastWriteFailed = !reason.isEmpty();
    if (g_lastWriteFailed)
        Dialogs::get().MsgBox(QStringLiteral("Problem Saving Preferences File ") + path +
                              QStringLiteral("\n\n") + reason);
    return false;
}

bool PrefsFileWriteFailed()
{
    return g_lastWriteFailed;
}

bool ReadPrefsFile()
{
    Dialogs& dlg = Dialogs::get();

    // 1. A new connection every time, so after any failure it is unconnected.
    MLDXdb = std::make_unique<SQLiteDatabase>();

    // 2.
    const FolderItem folder = FolderItem::PreferencesFolder();
    PrefsFileOld = folder.Child(kOldPrefsName);
    PrefsFile = folder.Child(kPrefsName);

    // 3. First run, or the file of the old name.
    const bool current = PrefsFile->Exists();
    const bool old = PrefsFileOld->Exists();
    if (!current && !old) {
        dlg.MsgBox(QStringLiteral("No Preference File Found, Please enter information"), Dialogs::CodeCaution, QString());
        // A Save in the window writes the file and reads it in a nested call,
        // which replaces the file references and the connection.
        if (!showPreferencesModally())
            return false;
    } else if (current && old) {
        PrefsFileOld->Delete();
    } else if (old) {
        const int err = PrefsFileOld->Rename(kPrefsName);
        if (err != 0) {
            dlg.MsgBox(QStringLiteral("Problem Deleting Old plist in ReadPrefs File. Error ") + QString::number(err));
            return false;
        }
    }

    // 4. to 6.
    const QString prefsPath = PrefsFile.value_or(prefsFileInPreferencesFolder()).NativePath();
    QByteArray bytes;
    QString reason;
    if (!FileChecks::readSmallFile(prefsPath, PrefsFormat::MaxFileBytes, &bytes, &reason)) {
        dlg.MsgBox(QStringLiteral("Problem Reading Preferences File ") + prefsPath + QStringLiteral("\n\n") + reason);
        return false;
    }

    const PrefsFormat::Parsed parsed = PrefsFormat::parse(QString::fromUtf8(bytes));
    for (const auto& [key, value] : parsed.assignments) {
        property(key) = value;
        if (key == PrefsFormat::Key::SQLFile)
            strSQLRSD = PrefsFormat::layoutFlag(strSQLFileLocation);
    }
    if (parsed.badKey) {
        dlg.MsgBox(QStringLiteral("Error in ReadPrefsFile\nPreference Key: ") + PrefsFormat::printable(*parsed.badKey) +
                   QStringLiteral(" not Correct"));
        return false;
    }

    // 7. Checked once; whatever the window leaves goes on to be connected.
    if (RequiredFields::anyBlank()) {
        dlg.Beep();
        dlg.MsgBox(QStringLiteral("You must enter all required fields in preferences!"));
        if (!showPreferencesModally())
            return false;
    }

    // 8.
    SQLFile = FolderItem::Resolve(strSQLFileLocation);
    if (!SQLFile) {
        dlg.MsgBox(QStringLiteral("Problem Finding SQL Database"));
        return false;
    }

    // 9. The connection as it is now: a nested read in the window may have replaced it.
    if (!MLDXdb)
        MLDXdb = std::make_unique<SQLiteDatabase>();
    MLDXdb->setDatabaseFile(SQLFile->NativePath());
    if (MLDXdb->Connect())
        return true;
    dlg.Beep();
    dlg.MsgBox(QStringLiteral("Database Error: ") + QString::number(MLDXdb->ErrorCode()) + QStringLiteral("\n\n") +
               MLDXdb->ErrorMessage());
    ::winPreferences()->Show();
    return false;
}

} // namespace modGlobals
