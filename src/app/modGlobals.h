#pragma once
// The program-wide state and the shared routines. Every property starts
// empty, 0 or absent; routines of every part of the program read and write
// them directly.
#include "FolderItem.h"
#include "PrinterSetup.h"
#include "SQLiteDatabase.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace modGlobals {

// Log database and layout
inline QString strSQLFileLocation;           // preferences key "SQLFile"
inline QString strSQLRSD;                    // layout flag: "SQL" or another three letters
inline std::unique_ptr<SQLiteDatabase> MLDXdb;
inline std::unique_ptr<RecordSet> recSetMLDXDB;
inline QString strSQLTableName;
inline bool bSQLTableNameMissing = false;    // the last lookup gave no table name: each refill looks again
inline QString strSQL;                       // the statement that fills the QSO list
inline QString strSQLPattern;                // the LIKE pattern bound to strSQL's parameter; null when it has none

// Station data
inline QString strCall;
inline QString strName;
inline QString strAddr1;
inline QString strAddr2;
inline QString strCityEtc;
inline QString strCountry;
inline QString strCounty;
inline QString strGridSquare;

// Preferences files
inline std::optional<FolderItem> PrefsFile;
inline std::optional<FolderItem> PrefsFileOld;
inline std::optional<FolderItem> SQLFile;

// Preferences window
inline QString strButton;

// QSO list and label text
inline qint64 intRow = 0;
inline QString strLabelText;

// Printing
inline qint64 intXPrint = 0;
inline qint64 intYPrint = 0;
inline std::unique_ptr<PrinterSetup> prtSetup;
inline QString strPrinterSetupString;
// What the last confirmed print dialog chose, for the next one; kept in memory only.
inline QString strLastPrinterName;
inline QString strLastOutputFile;            // empty when it chose a printer

// Preferences file
bool WritePrefsFile();
// True when the last WritePrefsFile left the file as it was (it said why): it
// could not be written, or would have been too large to be read again.
bool PrefsFileWriteFailed();
bool ReadPrefsFile();
// Preferences window close protocol; true keeps the window open.
bool CancelDialogBox();

// QSO list
void OpenDatabase();
// True when the list now holds the statement's rows; false when it kept its
// own (the failure was reported).
bool UpdateListBox(const QString& sql);
void ClearSelections();
void ClearListBox();

// Label composition and printing
void FormatTextSingleQSO(qint64 row);
void FormatTextMultiQSO();
bool FontAvailable(const QString& fontName);
void PrintInfo();
void PrintInfoSingleLabel();
void PreparePrintInfoMultiLabelSingleQSO();

} // namespace modGlobals
