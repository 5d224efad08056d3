#include "PrinterSetup.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
#include <QUrlQuery>

PrinterSetup::PrinterSetup() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The margins are asked for explicitly: the labels are placed from the
    // printable area, so a driver's or the locale's default must not move them.
    const QMarginsF margins(DefaultMargin, DefaultMargin, DefaultMargin, DefaultMargin);
    const QPageLayout sheet(QPageSize(QPageSize::Letter), QPageLayout::Portrait, margins, QPageLayout::Point);
    if (!m_printer->setPageLayout(sheet)) {
        // A printer that cannot print that close to the edge keeps its own
        // minimum margins, on the sheet's paper all the same.
        m_printer->setPageSize(QPageSize(QPageSize::Letter));
        m_printer->setPageOrientation(QPageLayout::Portrait);
        m_printer->setPageMargins(margins, QPageLayout::Point);
    }
}

PrinterSetup::~PrinterSetup() = default;

namespace {
QString num(double v)
{
    return QString::number(v, 'g', 10);
}
}

QString PrinterSetup::SetupString() const
{
    const QPageLayout layout = m_printer->pageLayout();
    const QPageSize size = layout.pageSize();
    const QMarginsF m = layout.margins(QPageLayout::Point);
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
    for (int id = 0; id <= int(QPageSize::LastPageSize) && key.size(); ++id) {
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
    QMarginsF margins = m_printer->pageLayout().margins(QPageLayout::Point);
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
    QPageLayout layout = m_printer->pageLayout();
    if (size.isValid())
        layout.setPageSize(size);
    layout.setOrientation(orientation);
    layout.setUnits(QPageLayout::Point);
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    layout.setMargins(margins);
    m_printer->setPageLayout(layout);
}
