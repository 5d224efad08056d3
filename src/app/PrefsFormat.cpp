/*
 * Converts the nine preference values to and from the fixed-width file text. Writing goes
 * formatFile, formatLine, writtenKey plus flattenLineEnds; reading goes parse, splitLines,
 * parseLine, matching the trimmed first seven characters against kKeys, whose order must match
 * Key. printable, layoutFlag and isBlank are small helpers for messages and checks.
 */
#include "PrefsFormat.h"

namespace PrefsFormat {

namespace {
const char* const kKeys[KeyCount] = {"SQLFile", "Call", "Name", "Addr1", "Addr2",
                                     "CityEtc", "Country", "County", "GridSqu"};

QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    // Only the end is trimmed: a key of "  Call" keeps its leading blanks and matches nothing.
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
}

QString comparedKey(Key k)
{
    return QString::fromLatin1(kKeys[index(k)]);
}

QString writtenKey(Key k)
{
    // E.g. "Call" becomes "Call" plus three blanks; "SQLFile" and "GridSqu" already fill the seven
    // characters.
    return comparedKey(k).leftJustified(KeyWidth, QLatin1Char(' '));
}

QString flattenLineEnds(const QString& value)
{
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\r')) {
            // A "\r\n" pair is consumed as one line end, so "a\r\nb" gives "a b", not "a  b".
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

QString formatLine(Key k, const QString& value)
{
    return writtenKey(k) + flattenLineEnds(value) + QLatin1Char('\n');
}

QString formatFile(const Values& values)
{
    QString out;
    for (int i = 0; i < KeyCount; ++i)
        out += formatLine(Key(i), values[i]);
    return out;
}

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Every piece but the last was ended by "\n"; a "\r" before it is part of
    // the line end (a file saved by an editor that writes "\r\n").
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1Char('\r')))
            lines[i].chop(1);
    // The end of the file comes right after the last line end, so a final
    // line end does not start another line; an empty file still has one line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

Line parseLine(const QString& line)
{
    Line out;
    // A line shorter than seven characters gives its whole text as key and an empty value; the
    // value keeps any leading blanks.
    out.key = trimmedRight(line.left(KeyWidth));
    out.value = line.mid(KeyWidth);
    for (int i = 0; i < KeyCount; ++i) {
        if (out.key == QLatin1String(kKeys[i])) {
            out.which = Key(i);
            break;
        }
    }
    return out;
}

Parsed parse(const QString& text)
{
    Parsed out;
    for (const QString& l : splitLines(text)) {
        Line p = parseLine(l);
        // The first unknown key stops the parse: later lines, even valid ones, are dropped while
        // earlier ones stay. An empty line has an empty key and stops it too; a key given twice is
        // listed twice.
        if (!p.which) {
            out.badKey = p.key;
            break;
        }
        out.assignments.append({*p.which, p.value});
    }
    return out;
}

QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category cat = QChar::category(c);
        const bool shows = QChar::isPrint(c) && cat != QChar::Separator_Line && cat != QChar::Separator_Paragraph;
        // The backslash is escaped first, so a printed escape cannot be mistaken for text; a tab,
        // for instance, shows as \x09.
        if (c == U'\\')
            out += QStringLiteral("\\\\");
        else if (shows)
            out += QString::fromUcs4(&c, 1);
        else if (c < 0x100)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (c < 0x10000)
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    }
    return out;
}

QString layoutFlag(const QString& path)
{
    // right(3) returns the whole string when it is shorter, so "db" gives "DB".
    return path.right(3).toUpper();
}

bool isBlank(const QString& value)
{
    return value.trimmed().isEmpty();
}

} // namespace PrefsFormat
