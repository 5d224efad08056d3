/*
 * Reads back a PDF by running poppler's command-line tools. readPdf runs pdftotext for each word's
 * box in its bounding-box XML, runs pdfinfo for each page's rotation, and turns every box and page
 * size into the page as it shows. renderPage runs pdftoppm for one page as a PNG at 72 dpi, so one
 * pixel is one point, and redPixels counts red pixels in an area of that image. havePoppler checks
 * for pdftotext and pdftoppm.
 */
#include "PdfText.h"

#include "PrinterSetup.h"

#include <QColor>
#include <QDebug>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <limits>

namespace testsupport {

QList<PdfWord> PdfText::onPage(int page) const
{
    QList<PdfWord> out;
    for (const PdfWord& w : words)
        if (w.page == page)
            out << w;
    return out;
}

const PdfWord* PdfText::find(const QString& text) const
{
    // The first match in reading order; the pointer points into words and lasts only while this
    // PdfText is unchanged.
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QPointF onDefaultPage(QPointF origin)
{
    // The same margin is added to x and to y.
    return origin + QPointF(PrinterSetup::DefaultMargin, PrinterSetup::DefaultMargin);
}

QRectF onDefaultPage(QRectF block)
{
    return block.translated(PrinterSetup::DefaultMargin, PrinterSetup::DefaultMargin);
}

std::function<bool(QPrinter&)> printToPdf(const QString& path)
{
    // The lambda keeps its own copy of the path; returning true stands for confirming the dialog.
    return [path](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        return true;
    };
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

PdfText readPdf(const QString& pdf)
{
    PdfText out;
    QProcess p;
    // "-" sends the XML to standard output instead of to a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // waitForFinished(-1) waits without a limit; on failure the result has no pages and no words.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        qWarning() << "pdftotext failed:" << p.readAllStandardError();
        return out;
    }
    // pdftotext gives the boxes on the page as it is stored; a page of a
    // rotation shows them turned.
    QProcess info;
    // Asking for pages 1 to the int maximum makes pdfinfo print a line per page, with its
    // rotation.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QString::number(std::numeric_limits<int>::max()), pdf});
    if (!info.waitForFinished(-1) || info.exitCode() != 0) {
        qWarning() << "pdfinfo failed:" << info.readAllStandardError();
        return out;
    }
    QMap<int, int> turns;
    static const QRegularExpression rot(QStringLiteral("^Page\\s+(\\d+) rot:\\s+(-?\\d+)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = rot.globalMatch(QString::fromLocal8Bit(info.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // The rotation is brought into 0 to 359: -90 becomes 270 and 450 becomes 90.
        turns.insert(m.captured(1).toInt(), ((m.captured(2).toInt() % 360) + 360) % 360);
    }
    QSizeF stored;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++out.pages;
            const auto a = xml.attributes();
            stored = QSizeF(a.value(QLatin1String("width")).toDouble(), a.value(QLatin1String("height")).toDouble());
            // Pages count from 1, as pdfinfo numbers them; a page with no rotation line gets 0.
            const int turn = turns.value(out.pages);
            out.rotations << turn;
            // A quarter turn swaps the sides: a stored 612 x 792 page shows as 792 x 612.
            out.pageSizes << (turn % 180 ? stored.transposed() : stored);
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.page = out.pages;
            const qreal x0 = a.value(QLatin1String("xMin")).toDouble();
            const qreal y0 = a.value(QLatin1String("yMin")).toDouble();
            const qreal x1 = a.value(QLatin1String("xMax")).toDouble();
            const qreal y1 = a.value(QLatin1String("yMax")).toDouble();
            const qreal W = stored.width();
            const qreal H = stored.height();
            // The current page's rotation; a word seen before any page element reads index -1 and
            // gets 0.
            switch (out.rotations.value(out.pages - 1)) {
            // Example with W=612 and H=792: a stored box from (10,20) to (50,30) becomes one from
            // (762,10) to (772,50).
            case 90: w.box = QRectF(QPointF(H - y1, x0), QPointF(H - y0, x1)); break;
            case 180: w.box = QRectF(QPointF(W - x1, H - y1), QPointF(W - x0, H - y0)); break;
            case 270: w.box = QRectF(QPointF(y0, W - x1), QPointF(y1, W - x0)); break;
            default: w.box = QRectF(QPointF(x0, y0), QPointF(x1, y1)); break;
            }
            // readElementText reads up to the word's end tag, so the loop goes on with the next
            // element.
            w.text = xml.readElementText();
            out.words << w;
        }
    }
    return out;
}

QImage renderPage(const QString& pdf, int page, const QString& prefix)
{
    QProcess p;
    // -singlefile writes prefix.png without a page number in the name, which is the path read
    // below.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                        QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                        QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    // The run's result is not checked; if no PNG was written, the image is null.
    p.waitForFinished(-1);
    return QImage(prefix + QStringLiteral(".png"));
}

int redPixels(const QImage& img, const QRect& area)
{
    int n = 0;
    // Clipping to the image keeps pixelColor inside it.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Red above 180 with green and blue below 90: (200,50,50) counts, (200,100,50) does
            // not.
            n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

} // namespace testsupport
