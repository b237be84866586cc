/*
 * Converts page measurements between the millimetres of PageSetup and the lengths of document
 * formats, and builds a PageSetup from measured values. pageFrom() asks closest() for a named
 * paper, keeps the measured sides as a custom paper where that one does not fit, and passes the
 * result through withinLimits(). The functions share no state beyond their constant patterns and
 * do not depend on a call order.
 */
#include "pageunits.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace PaperSizes {

PaperSize closest(double sideA, double sideB)
{
    const double shortSide = std::min(sideA, sideB);
    const double longSide = std::max(sideA, sideB);
    for (PaperSize p : {PaperSize::a4, PaperSize::a5, PaperSize::a3, PaperSize::letter,
                        PaperSize::legal}) {
        if (std::abs(widthMm(p) - shortSide) < 2 && std::abs(heightMm(p) - longSide) < 2)
            return p;
    }
    return PaperSize::a4;
}

} // namespace PaperSizes

namespace PageUnits {

int mmToTwips(double mm)
{
    // An inch is 1440 twips and 25.4 mm, so 25 mm gives 1417.3, rounded to 1417.
    return int(std::round(mm * 1440 / 25.4));
}

QString mmToCm(double mm)
{
    QString s = QString::number(mm / 10, 'f', 3);
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    // "100.000" must stay "100": only zeros after a point are trailing decimals.
    if (s.contains(QLatin1Char('.')))
        s.remove(trailing);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s + QStringLiteral("cm");
}

std::optional<double> odfToMm(const std::optional<QString>& length)
{
    if (!length)
        return std::nullopt;
    static const QRegularExpression re(
        QStringLiteral("^\\s*(-?[\\d.]+)\\s*(cm|mm|in|inch|pt|pc|px)?\\s*$"));
    const QRegularExpressionMatch m = re.match(*length);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = m.captured(2);
    if (unit == QLatin1String("cm"))
        return v * 10;
    if (unit == QLatin1String("in") || unit == QLatin1String("inch"))
        return v * 25.4;
    if (unit == QLatin1String("pt"))
        return v * 25.4 / 72;
    if (unit == QLatin1String("pc"))
        return v * 25.4 / 6;
    if (unit == QLatin1String("px"))
        return v * 25.4 / 96;
    // Millimetres, and also a number without a unit, which is read as millimetres.
    return v;
}

double round1(double value)
{
    return std::round(value * 10) / 10;
}

PageSetup pageFrom(const Measured& m)
{
    PageSetup page;
    page.paper = PaperSizes::closest(m.width, m.height);
    const double shortSide = std::min(m.width, m.height);
    const double longSide = std::max(m.width, m.height);
    // None of the named papers: the document keeps its own size rather than reflowing on A4.
    if (std::abs(PaperSizes::widthMm(page.paper) - shortSide) >= 2
        || std::abs(PaperSizes::heightMm(page.paper) - longSide) >= 2) {
        // closest() also answers A4 when nothing fits, hence the second check: 140 × 210 mm comes
        // back as A4, is 70 mm off in width, and is kept as a custom paper, short side first.
        page.customWidthMm = round1(shortSide);
        page.customHeightMm = round1(longSide);
    }
    // Without an explicit flag, a page is landscape when wider than high; a square one is
    // portrait.
    const bool landscape = m.landscape ? *m.landscape : m.height < m.width;
    page.orientation = landscape ? PageOrientation::landscape : PageOrientation::portrait;
    page.marginTopMm = round1(m.top);
    page.marginRightMm = round1(m.right);
    page.marginBottomMm = round1(m.bottom);
    page.marginLeftMm = round1(m.left);
    page.header = m.header;
    page.footer = m.footer;
    page.pageNumbers = m.pageNumbers;
    return page.withinLimits();
}

QString cm3(double cm)
{
    return QString::number(cm, 'f', 3) + QStringLiteral("cm");
}

} // namespace PageUnits

} // namespace orvel
