// The preferences file reader on any bytes as the file, and the writer on any
// nine values: every line read is a stretch of the file between line ends, every
// value stored is exactly the part of its line after the key, and what the
// writer writes reads back as the nine values it was given.
#include "FuzzCheck.h"
#include "PrefsFormat.h"

#include <cstddef>
#include <cstdint>

using namespace PrefsFormat;

namespace {

QString withoutTrailingSpace(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

bool isOneOfTheKeys(const QString& key)
{
    for (int i = 0; i < KeyCount; ++i)
        if (key == comparedKey(Key(i)))
            return true;
    return false;
}

// The lines must tile the text: each one where the previous one's line end
// ("\n" or "\r\n") left off, and nothing left over after the last.
void checkLinesTileText(const QString& text, const QStringList& lines)
{
    FUZZ_CHECK(!lines.isEmpty()); // even an empty file has its one empty line
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        FUZZ_CHECK(!line.contains(u'\n'), line);
        FUZZ_CHECK(QStringView(text).mid(at, line.size()) == line, line);
        at += line.size();
        if (at == text.size()) {
            FUZZ_CHECK(i + 1 == lines.size(), QStringLiteral("lines beyond the end of the text"));
            break;
        }
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        FUZZ_CHECK(text[at] == u'\n', QStringLiteral("a line not ended by a line end"));
        ++at;
    }
    FUZZ_CHECK(at == text.size(), QStringLiteral("text not read: ") + text.mid(at));
}

void checkParse(const QString& text)
{
    const QStringList lines = splitLines(text);
    checkLinesTileText(text, lines);

    const Parsed parsed = parse(text);
    const qsizetype n = parsed.assignments.size();
    FUZZ_CHECK(n + (parsed.badKey ? 1 : 0) <= lines.size());
    if (!parsed.badKey)
        FUZZ_CHECK(n == lines.size(), QStringLiteral("lines skipped without a bad key"));
    for (qsizetype i = 0; i < n; ++i) {
        const auto& [key, value] = parsed.assignments[i];
        const QString& line = lines[i];
        FUZZ_CHECK(withoutTrailingSpace(line.left(KeyWidth)) == comparedKey(key), line);
        FUZZ_CHECK(value == line.mid(KeyWidth), QStringLiteral("stored a value not read: ") + value);
    }
    if (parsed.badKey) {
        const QString& line = lines[n];
        FUZZ_CHECK(*parsed.badKey == withoutTrailingSpace(line.left(KeyWidth)), *parsed.badKey);
        FUZZ_CHECK(!isOneOfTheKeys(*parsed.badKey), *parsed.badKey);
    }
}

// Written, then read back as the file's bytes: the same nine values, with a
// line end inside one turned into a blank.
void checkRoundTrip(const Values& values)
{
    const QString file = formatFile(values);
    FUZZ_CHECK(file.endsWith(u'\n'));
    FUZZ_CHECK(file.count(u'\n') == KeyCount, file);
    const Parsed back = parse(QString::fromUtf8(file.toUtf8()));
    FUZZ_CHECK(!back.badKey, *back.badKey);
    FUZZ_CHECK(back.assignments.size() == KeyCount);
    for (int i = 0; i < KeyCount; ++i) {
        FUZZ_CHECK(back.assignments[i].first == Key(i));
        const QString expected = flattenLineEnds(values[i]);
        FUZZ_CHECK(!expected.contains(u'\n') && !expected.contains(u'\r'), expected);
        FUZZ_CHECK(back.assignments[i].second == expected,
                   comparedKey(Key(i)) + QStringLiteral(": ") + back.assignments[i].second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    checkParse(text);

    // What the read leaves in memory, written out again.
    Values stored;
    for (const auto& [key, value] : parse(text).assignments)
        stored[index(key)] = value;
    checkRoundTrip(stored);

    // The same bytes as nine values typed into the preferences window.
    Values typed;
    const QStringList parts = text.split(QChar(0x1F));
    for (int i = 0; i < KeyCount && i < parts.size(); ++i)
        typed[i] = parts[i];
    checkRoundTrip(typed);
    return 0;
}
