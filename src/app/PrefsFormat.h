#pragma once
// The text of the preferences file, without files or windows: nine lines,
// each a seven-character key padded with blanks followed directly by the
// value. Lengths and positions count characters.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

namespace PrefsFormat {

// The nine settings in the order they are written.
enum class Key { SQLFile, Call, Name, Addr1, Addr2, CityEtc, Country, County, GridSqu };
inline constexpr int KeyCount = 9;
inline constexpr int KeyWidth = 7;
// The largest file the reader takes, in bytes. Nine short lines come nowhere
// near it; the bound keeps a huge file, or one that never ends, out of
// memory. The writer writes no larger file, so that every file it writes can
// be read again.
inline constexpr qint64 MaxFileBytes = qint64(1) << 20;
using Values = std::array<QString, KeyCount>;

inline int index(Key k) { return int(k); }
// The key as written: padded on the right to seven characters.
QString writtenKey(Key k);
// The key as the reader compares it: without the padding.
QString comparedKey(Key k);

// The whole file as written: the nine lines in order, each ending in "\n".
// A line end inside a value is written as one blank, so the file always reads
// back as nine lines.
QString formatFile(const Values& values);
QString formatLine(Key k, const QString& value);
// "\r\n", "\r" and "\n" each become one blank.
QString flattenLineEnds(const QString& value);

// The lines of a file's text. A file as written gives its nine lines and no
// empty tenth one; an empty file gives one empty line, as does every extra
// empty line. A "\r" before a line end belongs to the line end.
QStringList splitLines(const QString& text);

struct Line {
    QString key;             // the first seven characters, trailing white space removed
    QString value;           // everything after them, untouched
    std::optional<Key> which; // none when the key is not one of the nine
};
Line parseLine(const QString& line);

struct Parsed {
    // The recognised lines in file order, up to the first line whose key is
    // none of the nine.
    QList<std::pair<Key, QString>> assignments;
    // The key of that line, when there is one.
    std::optional<QString> badKey;
};
Parsed parse(const QString& text);

// A text as it can be shown in a message: characters that would not show,
// or would break the line (NUL, control and format characters, line and
// paragraph separators), as \xHH, \uHHHH or \UHHHHHHHH; a backslash as \\.
QString printable(const QString& text);

// The layout flag: the last three characters of the database path (the whole
// path when shorter), upper-cased. "SQL" is the MacLoggerDX layout.
QString layoutFlag(const QString& path);

// A required value is blank when nothing but white space is in it.
bool isBlank(const QString& value);

} // namespace PrefsFormat
