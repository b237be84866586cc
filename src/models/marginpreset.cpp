/*
 * Holds the fixed margin presets, compares them with a page or applies them to a copy of it, and
 * formats page measures for display. The PageDisplay functions pass their millimetres through
 * cm(), so decimals and separator look alike in paper sizes and margin summaries.
 */
#include "marginpreset.h"

#include "localization.h"

#include <QRegularExpression>

#include <cmath>

namespace orvel {

const std::vector<MarginPreset>& MarginPreset::all()
{
    static const std::vector<MarginPreset> presets{
        {QStringLiteral("normal"), 25, 25, 25, 25},
        {QStringLiteral("narrow"), 12.7, 12.7, 12.7, 12.7},
        {QStringLiteral("moderate"), 25.4, 19.1, 25.4, 19.1},
        {QStringLiteral("wide"), 25.4, 50.8, 25.4, 50.8},
    };
    return presets;
}

bool MarginPreset::matches(const PageSetup& page) const
{
    // 25 and 25.4 differ by 0.4, so normal and moderate stay distinct, while 12.5 still matches
    // narrow's 12.7.
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.3; };
    return near(page.marginTopMm, topMm) && near(page.marginRightMm, rightMm)
        && near(page.marginBottomMm, bottomMm) && near(page.marginLeftMm, leftMm);
}

// The change names no paper, so copyWith keeps a custom paper size.
PageSetup MarginPreset::applyTo(const PageSetup& page) const
{
    return page.copyWith({.marginTopMm = topMm,
                          .marginRightMm = rightMm,
                          .marginBottomMm = bottomMm,
                          .marginLeftMm = leftMm});
}

namespace PageDisplay {

QString cm(const S& s, double mm)
{
    // The two fixed decimals guarantee a point, so zeros of the whole part survive: 100 mm gives
    // "10.00", then "10"; 297 mm gives "29.70", then "29.7". The separator is swapped last because
    // the pattern looks for a point.
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    QString text = QString::number(mm / 10, 'f', 2);
    text.remove(trailing);
    text.replace(QLatin1Char('.'), s.decimalSeparator());
    return text + QStringLiteral(" cm");
}

QString paperLabel(const S& s, PaperSize paper)
{
    switch (paper) {
    case PaperSize::letter:
        return s.isEnglish() ? QStringLiteral("US Letter") : QStringLiteral("Lettre US");
    case PaperSize::legal:
        return s.isEnglish() ? QStringLiteral("US Legal") : QStringLiteral("Légal US");
    default:
        return PaperSizes::label(paper);
    }
}

QString paperSubtitle(const S& s, PaperSize paper)
{
    return cm(s, PaperSizes::widthMm(paper)) + QStringLiteral(" × ")
        + cm(s, PaperSizes::heightMm(paper));
}

QString customPaperLabel(const S& s)
{
    return s.isEnglish() ? QStringLiteral("Custom") : QStringLiteral("Personnalisé");
}

QString paperSubtitle(const S& s, const PageSetup& page)
{
    // Orientation plays no part: A4 in landscape still reads 21 cm, then 29.7 cm.
    return cm(s, page.paperWidthMm()) + QStringLiteral(" × ") + cm(s, page.paperHeightMm());
}

QString marginSummary(const S& s, const MarginPreset& preset)
{
    return s.marginSummary(cm(s, preset.topMm), cm(s, preset.bottomMm), cm(s, preset.leftMm),
                           cm(s, preset.rightMm));
}

} // namespace PageDisplay

} // namespace orvel
