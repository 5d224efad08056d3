#pragma once
// Reading back a PDF the program printed: every word with its page and box,
// through poppler's pdftotext, and a page rendered at 72 dpi by pdftoppm.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPrinter;

namespace testsupport {

struct PdfWord {
    int page = 0;
    QString text;
    QRectF box; // points from the top-left corner of the page as it shows, turned by its rotation
};

struct PdfText {
    int pages = 0;
    QList<QSizeF> pageSizes; // in points, one per page, as it shows
    QList<int> rotations;    // each page's turn in degrees, clockwise; 0 for upright
    QList<PdfWord> words;
    QList<PdfWord> onPage(int page) const;
    const PdfWord* find(const QString& text) const;
};

// Where a position in points from the sheet's origin lands on the default
// page (its 18-pt margins), in points from the paper's edge.
QPointF onDefaultPage(QPointF origin);
QRectF onDefaultPage(QRectF block);

// A scripted print dialog answer: Print to File (PDF) into `path`, confirmed.
std::function<bool(QPrinter&)> printToPdf(const QString& path);

bool havePoppler();
PdfText readPdf(const QString& pdf);
QImage renderPage(const QString& pdf, int page, const QString& prefix);
// Pixels of a clear red inside `area`.
int redPixels(const QImage& img, const QRect& area);

} // namespace testsupport
