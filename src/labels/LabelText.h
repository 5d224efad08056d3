#pragma once
// The QSO confirmation label as text and style runs, built from plain values
// (list cells, control texts, station data) so it can be composed and checked
// without any window. The routines in LabelFormat.cpp gather those values from
// the main window and lay the result on the print copy and the preview.
#include <QAnyStringView>
#include <QColor>
#include <QList>
#include <QString>

class QTextEdit;

namespace LabelText {

// Every line of a label ends with this one character.
inline constexpr QChar kLineEnd = u'\n';
inline constexpr int kMaxMultiQsoRows = 8;
// The most of one value (a cell, a control's text, a station line) that a
// label takes. No real call, mode, RST or station line comes near it, and it
// is more than the whole print block holds at the print size (some 110
// columns by 70 lines), so what is cut never shows. Laying out a value of
// megabytes took seconds and gigabytes for each click.
inline constexpr qsizetype kMaxFieldLength = 8192;

inline constexpr float kPrintBaseSize = 8.0f;
inline constexpr float kPrintEmphasisSize = 10.0f;
inline constexpr float kPreviewBaseSize = 13.0f;
inline constexpr float kPreviewEmphasisSize = 15.0f;

inline const QString kHeadlineLiteral = QStringLiteral(" Confirms 2 Way QSO With ");
inline const QString kColumnHeader = QStringLiteral("Date          UTC        Freq       RST    Mode");

// The five cells of a QSO list row.
struct QsoCells {
    QString call;
    QString dateTime;
    QString frequency;
    QString mode;
    QString rst;
};

struct Station {
    QString name;
    QString addr1;
    QString addr2;      // optional
    QString cityEtc;
    QString country;
    QString county;     // optional
    QString gridSquare; // optional

    // The station data as the preferences left it in modGlobals.
    static Station fromGlobals();
};

struct Inputs {
    QString layoutFlag; // modGlobals::strSQLRSD: "SQL" or another layout
    QString ownCall;    // text of the own-call label
    QString qslWord;    // "PSE QSL" or "TNX QSL"
    QString qslVia;     // QSL-via field as typed; empty for none
    Station station;
    QString baseFont;   // baseFontName(), asked once per composition
};

enum class Copy { Print, Preview };
enum class Attribute { Font, Size, Bold, Italic, Underline, Colour };

// One style operation: sets one attribute on [start, start + length) of one copy.
// Bold, italic and underline are always turned on; font, size and colour carry
// their value in the matching field.
struct Run {
    int start = 0;
    int length = 0;
    Attribute attribute = Attribute::Bold;
    Copy copy = Copy::Print;
    QString font;
    float size = 0;
    QColor colour;

    bool operator==(const Run&) const = default;
};

// Measured on the composed text; positions are offsets into it.
struct Quantities {
    int ownCallLength = 0;     // M
    int callLength = 0;        // C
    int viaLength = 0;         // V: of the upper-cased QSL-via text
    int qslLineStart = 0;      // q
    int headerRunStart = 0;    // h: the line end just before the column header
    int addressBlockStart = 0; // single-QSO only: where the name begins
    int addressBlockLength = 0;// single-QSO only: name to the end of the text
};

struct Label {
    QString text;
    QList<Run> runs; // in the order they are to be laid
    Quantities quantities;
};

// A value as a label takes it: its first kMaxFieldLength characters (a
// surrogate pair is not split). Only its start is read.
QString labelField(QAnyStringView value);
// The date-and-time cell as a label takes it: of a longer one, its first and
// its last kMaxFieldLength / 2 characters, so the date at its start and the
// time at its end stay what they are.
QString labelDateTime(QAnyStringView cell);

// Text pieces shared by both layouts.
QString partnerPart(const QString& call, const QString& qslVia);
QString countyPart(const Station& station);
QString gridPart(const Station& station);
QString qslLine(const QString& qslWord, const Station& station);
// The frequency cell in MHz, rounded to thousandths, as "#####.000".
QString frequencyText(const QString& cell);
QString singleQsoLine(const QsoCells& row, const QString& layoutFlag);
QString multiQsoLine(const QsoCells& row, const QString& layoutFlag);

// The single-QSO label for one row. Each value is taken as labelField
// (the date and time as labelDateTime) takes it.
Label composeSingle(const Inputs& in, const QsoCells& row);

// The multi-QSO label for the first `count` rows, which are the selected rows
// in list order. The composer lays it after every added row, so it calls this
// with 1, 2, ... up to the rows it accepts; limits are the caller's to apply
// (kMaxMultiQsoRows, sameCall against rows[0]). An empty result for count < 1.
Label composeMulti(const Inputs& in, const QList<QsoCells>& rows, qsizetype count);

// The same-station test of the multi-QSO label: calls compared ignoring
// case, whole, however long.
bool sameCall(QAnyStringView a, QAnyStringView b);

// "Monaco" when installed, else the system's fixed-pitch family so the blank
// fill keeps the QSO fields under the column header.
QString baseFontName();

// Replaces the whole text of the print copy and then of the preview with the
// label text, then lays the runs in order, each on its own copy.
void lay(const Label& label, QTextEdit* printCopy, QTextEdit* preview);

} // namespace LabelText
