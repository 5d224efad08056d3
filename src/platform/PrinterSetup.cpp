#include "PrinterSetup.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

namespace {

// What the CUPS print engine sends with the job: pairs of option name and
// value, where Qt's print dialog puts its options too.
const auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

bool onQueue(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

QList<QPageSize> printersPages(const QPrinter& printer)
{
    return onQueue(printer) ? QPrinterInfo(printer).supportedPageSizes() : QList<QPageSize>();
}

// The printer's own page of the paper of `size`, invalid when it has none.
// A queue may list one paper under two names ("Letter" and "AnsiA"): the
// name asked for comes first, then the paper's standard name.
QPageSize printersPage(const QPrinter& printer, const QPageSize& size)
{
    if (!size.isValid())
        return QPageSize();
    const QList<QPageSize> pages = printersPages(printer);
    const QString standard = size.id() == QPageSize::Custom ? QString() : QPageSize::key(size.id());
    for (const QString& key : {size.key(), standard})
        for (const QPageSize& p : pages)
            if (!key.isEmpty() && p.key() == key && p.isEquivalentTo(size))
                return p;
    for (const QPageSize& p : pages)
        if (p.isEquivalentTo(size))
            return p;
    return QPageSize();
}

// The paper a job of `size` prints on at the queue: the queue's own of that
// size, or the size itself where the queue takes sizes of a job's own. A
// queue that takes neither would centre the page on its own paper, every
// label moved: the job prints on the queue's paper instead, its default or
// else the one nearest in size, the labels from its corner as on `size`.
QPageSize jobsPaper(const QPrinter& printer, const QPageSize& size)
{
    if (!onQueue(printer) || !size.isValid())
        return size;
    if (const QPageSize own = printersPage(printer, size); own.isValid())
        return own;
    const QPrinterInfo info(printer);
    const QList<QPageSize> pages = info.supportedPageSizes();
    if (pages.isEmpty() || info.supportsCustomPageSizes())
        return size;
    if (const QPageSize standard = printersPage(printer, info.defaultPageSize()); standard.isValid())
        return standard;
    const QSizeF want = size.size(QPageSize::Point);
    const auto distance = [&want](const QPageSize& p) {
        const QSizeF pt = p.size(QPageSize::Point);
        return qAbs(pt.width() - want.width()) + qAbs(pt.height() - want.height());
    };
    return *std::min_element(pages.begin(), pages.end(),
                             [&](const QPageSize& a, const QPageSize& b) { return distance(a) < distance(b); });
}

// A printer that cannot print as close to the edge as the layout asks keeps
// its own minimum margins, on the layout's paper all the same.
void place(QPrinter& printer, const QPageLayout& layout)
{
    if (printer.setPageLayout(layout))
        return;
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    printer.setPageMargins(layout.margins(), layout.units());
}

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// The choices of the queue's PPD that print one-sided and upright, as
// option and value pairs: a queue's own default for its PPD's Duplex or
// Orientation option goes to the filters even where the job says
// `sides=one-sided` and `orientation-requested`. Empty for a queue without
// a PPD (a driverless one) or without these options.
QStringList ppdOneSidedUpright(const QString& queue)
{
    QStringList out;
    // Only libcups reads a queue's PPD; its PPD calls are marked as old ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // An instance ("queue/instance") has its queue's PPD.
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData());
    if (!file)
        return out;
    ppd_file_t* ppd = ppdOpenFile(file);
    unlink(file);
    if (!ppd)
        return out;
    if (ppd_option_t* duplex = ppdFindOption(ppd, "Duplex")) {
        for (const char* oneSided : {"None", "False", "Off", "Simplex", "OneSided", "DuplexNone"}) {
            if (const ppd_choice_t* choice = ppdFindChoice(duplex, oneSided)) {
                out << QStringLiteral("Duplex") << QString::fromLatin1(choice->choice);
                break;
            }
        }
    }
    if (ppd_option_t* orientation = ppdFindOption(ppd, "Orientation"))
        if (const ppd_choice_t* choice = ppdFindChoice(orientation, "Portrait"))
            out << QStringLiteral("Orientation") << QString::fromLatin1(choice->choice);
    ppdClose(ppd);
#pragma GCC diagnostic pop
    return out;
}

// The printer as chosen: a queue or a file.
QString chosen(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? u'>' + printer.outputFileName() : printer.printerName();
}

// Margins as a page setup dialog shows them: to within its last digit.
bool sameMargins(const QMarginsF& a, const QMarginsF& b)
{
    constexpr double slack = 0.05; // points
    return qAbs(a.left() - b.left()) < slack && qAbs(a.top() - b.top()) < slack
        && qAbs(a.right() - b.right()) < slack && qAbs(a.bottom() - b.bottom()) < slack;
}

} // namespace

PrinterSetup::PrinterSetup() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The margins are asked for explicitly: the labels are placed from them,
    // so a driver's or the locale's default must not move them.
    QPageSize letter(QPageSize::Letter);
    if (const QPageSize own = printersPage(*m_printer, letter); own.isValid())
        letter = own;
    placePage(QPageLayout(letter, QPageLayout::Portrait, m_margins, QPageLayout::Point));
}

PrinterSetup::~PrinterSetup() = default;

void PrinterSetup::placePage(const QPageLayout& layout)
{
    m_margins = layout.margins(QPageLayout::Point);
    place(*m_printer, layout);
    m_placed = m_printer->pageLayout().margins(QPageLayout::Point);
    m_placedOn = chosen(*m_printer);
}

QMarginsF PrinterSetup::Margins() const
{
    const QMarginsF now = m_printer->pageLayout().margins(QPageLayout::Point);
    return sameMargins(now, m_placed) || chosen(*m_printer) != m_placedOn ? m_margins : now;
}

QPageLayout PrinterSetup::Page() const
{
    QPageLayout page = m_printer->pageLayout();
    page.setUnits(QPageLayout::Point);
    page.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    page.setMargins(Margins());
    return page;
}

void PrinterSetup::ShowPage()
{
    // Qt keeps a printer's margins at its minimum but on a full page, and
    // its page setup dialog offers no less.
    QPageLayout page = Page();
    page.setMode(QPageLayout::FullPageMode);
    m_printer->setFullPage(true);
    m_printer->setPageLayout(page);
    m_placed = m_printer->pageLayout().margins(QPageLayout::Point);
}

QString PrinterSetup::SetupString() const
{
    const QPageLayout layout = m_printer->pageLayout();
    const QPageSize size = layout.pageSize();
    const QMarginsF m = Margins();
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("printer"), QString::fromUtf8(QUrl::toPercentEncoding(m_printer->printerName())));
    q.addQueryItem(QStringLiteral("paper"), size.key());
    const QSizeF pt = size.size(QPageSize::Point);
    q.addQueryItem(QStringLiteral("width"), num(pt.width()));
    q.addQueryItem(QStringLiteral("height"), num(pt.height()));
    q.addQueryItem(QStringLiteral("orientation"),
                   layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                   : QStringLiteral("portrait"));
    q.addQueryItem(QStringLiteral("margins"),
                   QStringList{num(m.left()), num(m.top()), num(m.right()), num(m.bottom())}.join(QLatin1Char(',')));
    return q.toString(QUrl::FullyEncoded);
}

void PrinterSetup::SetSetupString(const QString& setup)
{
    if (setup.isEmpty())
        return;
    const QUrlQuery q(setup);
    const QString printer = QUrl::fromPercentEncoding(q.queryItemValue(QStringLiteral("printer")).toUtf8());
    if (!printer.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printer))
        m_printer->setPrinterName(printer);

    bool okW = false, okH = false;
    const double w = q.queryItemValue(QStringLiteral("width")).toDouble(&okW);
    const double h = q.queryItemValue(QStringLiteral("height")).toDouble(&okH);
    QPageSize size;
    const QString key = q.queryItemValue(QStringLiteral("paper"));
    // The printer's own paper of that name, as a page setup on it chose it.
    for (const QPageSize& p : printersPages(*m_printer)) {
        if (key.size() && p.key() == key) {
            size = p;
            break;
        }
    }
    for (int id = 0; id <= int(QPageSize::LastPageSize) && key.size() && !size.isValid(); ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)) == key) {
            size = QPageSize(QPageSize::PageSizeId(id));
            break;
        }
    }
    if (!size.isValid() && okW && okH && w > 0 && h > 0)
        size = QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch);

    const QPageLayout::Orientation orientation =
        q.queryItemValue(QStringLiteral("orientation")) == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                                     : QPageLayout::Portrait;
    QMarginsF margins = Margins();
    const QStringList parts = q.queryItemValue(QStringLiteral("margins")).split(QLatin1Char(','));
    if (parts.size() == 4) {
        double v[4];
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = parts.at(i).toDouble(&ok);
            all = all && ok && v[i] >= 0;
        }
        if (all)
            margins = QMarginsF(v[0], v[1], v[2], v[3]);
    }
    if (const QPageSize own = printersPage(*m_printer, size); own.isValid())
        size = own;
    QPageLayout layout = m_printer->pageLayout();
    if (size.isValid())
        layout.setPageSize(size);
    layout.setOrientation(orientation);
    layout.setUnits(QPageLayout::Point);
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    layout.setMargins(margins);
    placePage(layout);
}

void PrinterSetup::HoldPage(const QPageLayout& page)
{
    // The labels' places are measured on an upright page: a landscape page
    // setup keeps its paper and margins, not its turn.
    QPageLayout layout = page;
    layout.setOrientation(QPageLayout::Portrait);
    layout.setPageSize(jobsPaper(*m_printer, layout.pageSize()));
    placePage(layout);
    // The CUPS engine turns the printer's duplex into the job's sides option.
    m_printer->setDuplex(QPrinter::DuplexNone);
    // The pages come last first as drawn so; the printer must not turn them
    // round once more.
    m_lastPageFirst = m_printer->pageOrder() == QPrinter::LastPageFirst;
    m_printer->setPageOrder(QPrinter::FirstPageFirst);
    m_pageSet = PageSet::All;
    if (!onQueue(*m_printer))
        return;
    // The queue's default paper would win over the page without a paper
    // option of the job's own, and an option of the dialog's may name
    // another paper: the page alone says which. Nor may an option gather,
    // scale, turn or mirror the pages, or print them on both sides: the
    // sheet prints as it is, one page to a sheet.
    static const QStringList replaced{
        QStringLiteral("PageSize"),    QStringLiteral("PageRegion"),      QStringLiteral("media"),
        QStringLiteral("number-up"),   QStringLiteral("number-up-layout"), QStringLiteral("page-border"),
        QStringLiteral("fit-to-page"), QStringLiteral("fitplot"),          QStringLiteral("scaling"),
        QStringLiteral("natural-scaling"), QStringLiteral("print-scaling"), QStringLiteral("ppi"),
        QStringLiteral("orientation-requested"), QStringLiteral("landscape"), QStringLiteral("mirror"),
        QStringLiteral("position"),    QStringLiteral("sides"),           QStringLiteral("Duplex"),
        QStringLiteral("Orientation"), QStringLiteral("page-ranges"),     QStringLiteral("copies"),
        QStringLiteral("Collate"),     QStringLiteral("multiple-document-handling"),
    };
    QPrintEngine* engine = m_printer->printEngine();
    const QStringList options = engine->property(CupsOptions).toStringList();
    QStringList kept;
    // The dialog counts odd and even among the pages of its range: where the
    // range begins on an even page, it has turned the operator's choice round.
    const QPageRanges ranges = m_printer->pageRanges();
    const bool turned =
        m_printer->printRange() == QPrinter::PageRange && !ranges.isEmpty() && ranges.firstPage() % 2 == 0;
    for (int i = 0; i + 1 < options.size(); i += 2) {
        const QString& name = options.at(i);
        const bool pageSet = name.compare(QLatin1String("page-set"), Qt::CaseInsensitive) == 0;
        if (!replaced.contains(name, Qt::CaseInsensitive) && !pageSet
            && name.compare(QLatin1String("outputorder"), Qt::CaseInsensitive) != 0)
            kept << name << options.at(i + 1);
        if (pageSet) {
            const bool odd = options.at(i + 1).compare(QLatin1String("odd"), Qt::CaseInsensitive) == 0;
            if (odd || options.at(i + 1).compare(QLatin1String("even"), Qt::CaseInsensitive) == 0)
                m_pageSet = odd != turned ? PageSet::Odd : PageSet::Even;
        }
    }
    // Said, not left out: the scheduler fills in what the job leaves out from
    // the queue's own defaults, which may gather, turn, mirror or scale the
    // pages, or print only the odd or even ones.
    kept << QStringLiteral("number-up") << QStringLiteral("1");
    // The filters take landscape over orientation-requested: both are said.
    kept << QStringLiteral("orientation-requested") << QStringLiteral("3");
    kept << QStringLiteral("landscape") << QStringLiteral("false");
    kept << QStringLiteral("mirror") << QStringLiteral("false");
    // On paper with unprintable edges, fitting would shrink the sheet.
    kept << QStringLiteral("print-scaling") << QStringLiteral("none");
    kept << QStringLiteral("fit-to-page") << QStringLiteral("false");
    kept << QStringLiteral("scaling") << QStringLiteral("100");
    kept << QStringLiteral("position") << QStringLiteral("center");
    kept << QStringLiteral("page-border") << QStringLiteral("none");
    // Every page of the job: the pages the operator did not choose are not in it.
    kept << QStringLiteral("page-ranges") << QStringLiteral("1-");
    // The dialog's copies and collation, said every time: Qt's engine says
    // them only where they differ from its own defaults (1, collated), and
    // the queue's defaults fill in what the job leaves out. The filters
    // collate where either Collate or multiple-document-handling says so:
    // both are said, and the engine is left nothing of its own to say.
    const int copies = qMax(1, m_printer->copyCount());
    const bool collate = m_printer->collateCopies();
    m_printer->setCopyCount(1);
    m_printer->setCollateCopies(false);
    kept << QStringLiteral("copies") << QString::number(copies);
    kept << QStringLiteral("Collate") << (collate ? QStringLiteral("True") : QStringLiteral("False"));
    kept << QStringLiteral("multiple-document-handling")
         << (collate ? QStringLiteral("separate-documents-collated-copies")
                     : QStringLiteral("separate-documents-uncollated-copies"));
    kept << ppdOneSidedUpright(m_printer->printerName());
    // The program prints only the odd or even pages chosen, in the order
    // chosen: the filters would pad an odd or even set with a blank page.
    kept << QStringLiteral("page-set") << QStringLiteral("all");
    kept << QStringLiteral("outputorder") << QStringLiteral("normal");
    if (const QPageSize own = printersPage(*m_printer, layout.pageSize()); own.isValid()) {
        kept << QStringLiteral("PageSize") << own.key();
    } else if (layout.pageSize().isValid()) {
        // A paper the queue does not list goes by its size, in points.
        const QSizeF pt = layout.pageSize().size(QPageSize::Point);
        kept << QStringLiteral("PageSize") << QStringLiteral("Custom.%1x%2").arg(num(pt.width()), num(pt.height()));
    }
    engine->setProperty(CupsOptions, kept);
}

bool PrinterSetup::PrintsPage(int page) const
{
    if ((m_pageSet == PageSet::Odd && page % 2 == 0) || (m_pageSet == PageSet::Even && page % 2 != 0))
        return false;
    const QPageRanges ranges = m_printer->pageRanges();
    return m_printer->printRange() != QPrinter::PageRange || ranges.isEmpty() || ranges.contains(page);
}

bool PrinterSetup::PrintsAny(int pages) const
{
    for (int p = 1; p <= pages; ++p)
        if (PrintsPage(p))
            return true;
    return false;
}

QString PrinterSetup::PagesChosen() const
{
    QStringList parts;
    const QPageRanges ranges = m_printer->pageRanges();
    const bool range = m_printer->printRange() == QPrinter::PageRange && !ranges.isEmpty();
    if (range) {
        for (const QPageRanges::Range& r : ranges.toRangeList())
            parts << (r.from == r.to ? QString::number(r.from) : QStringLiteral("%1 to %2").arg(r.from).arg(r.to));
    }
    const QString pagesText = parts.join(QLatin1String(", "));
    if (m_pageSet == PageSet::All) {
        if (parts.isEmpty())
            return QStringLiteral("every page");
        return (parts.size() == 1 && !pagesText.contains(u' ') ? QStringLiteral("page ") : QStringLiteral("pages "))
            + pagesText;
    }
    const QString set =
        m_pageSet == PageSet::Odd ? QStringLiteral("the odd pages") : QStringLiteral("the even pages");
    return parts.isEmpty() ? set : set + QStringLiteral(" of ") + pagesText;
}
