/*
 * Sets character formats on ranges of a QTextDocument and reads them back one character at a time.
 * Each setter builds a QTextCharFormat with a single property and hands it to merge, which clips
 * the range to length() and merges the format over a cursor selection, so the attributes already
 * laid stay. styleAt finds the fragment holding a position and turns its format into a CharStyle
 * with toStyle; spans calls styleAt for every position and joins neighbours of equal style.
 */
#include "StyledText.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace StyledText {

namespace {

void merge(QTextDocument* doc, int start, int length, const QTextCharFormat& format)
{
    if (!doc || length <= 0)
        return;
    const qint64 from = std::max<qint64>(0, start);
    // Clipping in 64 bits keeps start + length from overflowing int; for example, start -3 with
    // length 5 on a 10-character text gives from 0 and to 2.
    const qint64 to = std::min<qint64>(qint64(start) + length, StyledText::length(doc));
    if (from >= to)
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    // A merge only changes the properties set in the format, so setBold and then setItalic over
    // the same range leave both.
    cursor.mergeCharFormat(format);
}

CharStyle toStyle(const QTextCharFormat& f)
{
    CharStyle s;
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty())
            s.font = families.first();
    }
    // A pixel size wins over a point size, because setSize lays pixels; a point size is read only
    // when no pixel size is set.
    if (f.hasProperty(QTextFormat::FontPixelSize))
        s.size = f.intProperty(QTextFormat::FontPixelSize);
    else if (f.hasProperty(QTextFormat::FontPointSize))
        s.size = f.fontPointSize();
    // A weight counts as bold only when it is set and at least QFont::Bold, so a weight of 600
    // reads as not bold.
    s.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::Bold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s.colour = f.foreground().color();
    return s;
}

} // namespace

void setText(QTextDocument* doc, const QString& text)
{
    // The document's, not the text edit's setPlainText: that one hands the
    // format at its cursor on to the new text.
    if (doc)
        doc->setPlainText(text);
}

void setFont(QTextDocument* doc, int start, int length, const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    merge(doc, start, length, f);
}

void setSize(QTextDocument* doc, int start, int length, float points)
{
    // The program's point is one pixel of the layout, on screen as on the
    // printed page, so a size is laid as a pixel size.
    if (!std::isfinite(points) || points < 0.5f)
        return;
    QTextCharFormat f;
    // Rounding gives whole points, so 12.4 becomes 12 and 12.5 becomes 13; anything above 10000 is
    // held at 10000.
    f.setProperty(QTextFormat::FontPixelSize, int(std::lround(std::min(points, 10000.0f))));
    merge(doc, start, length, f);
}

void setBold(QTextDocument* doc, int start, int length)
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    merge(doc, start, length, f);
}

void setItalic(QTextDocument* doc, int start, int length)
{
    QTextCharFormat f;
    f.setFontItalic(true);
    merge(doc, start, length, f);
}

void setUnderline(QTextDocument* doc, int start, int length)
{
    QTextCharFormat f;
    f.setFontUnderline(true);
    merge(doc, start, length, f);
}

void setColour(QTextDocument* doc, int start, int length, const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    merge(doc, start, length, f);
}

int length(const QTextDocument* doc)
{
    // characterCount includes the closing paragraph mark, so an empty document reports 1 and its
    // length is 0.
    return doc ? std::max(0, doc->characterCount() - 1) : 0;
}

std::optional<CharStyle> styleAt(const QTextDocument* doc, int position)
{
    if (!doc || position < 0 || position >= length(doc))
        return std::nullopt;
    const QTextBlock block = doc->findBlock(position);
    // The last position of a block is its line end, which has no fragment of its own.
    if (position == block.position() + block.length() - 1) {
        // A line end: its format is the one the next block starts with.
        return toStyle(block.next().charFormat());
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return toStyle(fragment.charFormat());
    }
    // This is reached only when no fragment of the block holds the position.
    return toStyle(block.charFormat());
}

QList<Span> spans(const QTextDocument* doc)
{
    QList<Span> out;
    const int n = length(doc);
    for (int p = 0; p < n; ++p) {
        // styleAt gives a value for every position below length, so the dereference never meets
        // nullopt. Each call searches for the block and walks its fragments again.
        const CharStyle s = *styleAt(doc, p);
        if (!out.isEmpty() && out.last().style == s)
            ++out.last().length;
        else
            out.append(Span{p, 1, s});
    }
    return out;
}

} // namespace StyledText
