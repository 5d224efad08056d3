#pragma once
// Styled text on a QTextDocument (a styled text area's document): set the whole
// text, then set one attribute at a time over a range of characters. A range
// is a 0-based start and a length in characters; a line end counts as one.
// A later run of the same attribute wins where runs overlap, and no run turns
// an attribute off. Ranges outside the text are cut to it. Sizes are in the
// program's points, one to a pixel of the layout (whole points only).
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QTextDocument;

namespace StyledText {

// Replaces the whole text. The new text is in the area's own style: nothing
// of the runs laid before survives.
void setText(QTextDocument* doc, const QString& text);

void setFont(QTextDocument* doc, int start, int length, const QString& family);
void setSize(QTextDocument* doc, int start, int length, float points);
void setBold(QTextDocument* doc, int start, int length);
void setItalic(QTextDocument* doc, int start, int length);
void setUnderline(QTextDocument* doc, int start, int length);
void setColour(QTextDocument* doc, int start, int length, const QColor& colour);

// What the runs left on one character. Unset attributes read as an empty
// font, size 0, false, and an invalid colour.
struct CharStyle {
    QString font;
    qreal size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour;

    bool operator==(const CharStyle&) const = default;
};

// Number of characters, line ends included (the document's closing paragraph
// mark is not one of them).
int length(const QTextDocument* doc);

// The style of the character at a position, line ends included; none outside the text.
std::optional<CharStyle> styleAt(const QTextDocument* doc, int position);

struct Span {
    int start = 0;
    int length = 0;
    CharStyle style;
};
// The text cut into maximal spans of one style, from its start to its end.
QList<Span> spans(const QTextDocument* doc);

} // namespace StyledText
