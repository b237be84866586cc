#pragma once

#include "pagesetup.h"

#include <QString>

#include <vector>

namespace orvel {

class S;

// One of the margin sets the Layout tab offers, in millimetres.
struct MarginPreset
{
    QString name; // "normal", "narrow", "moderate", "wide"
    double topMm = 25;
    double rightMm = 25;
    double bottomMm = 25;
    double leftMm = 25;

    // In menu order.
    static const std::vector<MarginPreset>& all();

    // Every side of the page within 0.3 mm (strictly) of the preset's.
    bool matches(const PageSetup& page) const;
    // The page with the preset's four margins; everything else kept.
    PageSetup applyTo(const PageSetup& page) const;
};

namespace PageDisplay {
// Millimetres shown in centimetres: two decimals, trailing zeros dropped, the language's decimal
// separator, " cm" (25.4 → "2,54 cm" in French).
QString cm(const S& s, double mm);
// The paper's name as the menus show it ("Lettre US" for letter in French).
QString paperLabel(const S& s, PaperSize paper);
// "21 cm × 29,7 cm": the portrait width, then the height.
QString paperSubtitle(const S& s, PaperSize paper);
// A paper of the document's own size: "Personnalisé" / "Custom", and its size as above.
QString customPaperLabel(const S& s);
QString paperSubtitle(const S& s, const PageSetup& page);
// "Haut 2,54 cm · Bas 2,54 cm · Gauche 1,91 cm · Droite 1,91 cm".
QString marginSummary(const S& s, const MarginPreset& preset);
} // namespace PageDisplay

} // namespace orvel
