#pragma once

#include "pagesetup.h"

#include <QString>

#include <optional>

namespace orvel {

namespace PaperSizes {
// The standard paper within 2 mm of both sides (either order), A4 when none is.
PaperSize closest(double sideA, double sideB);
} // namespace PaperSizes

// Conversions between PageSetup millimetres and the units of DOCX (twips) and ODF (lengths).
namespace PageUnits {

int mmToTwips(double mm);
// Three decimals with trailing zeros and point removed, then "cm": 25 → "2.5cm".
QString mmToCm(double mm);
// "2.5cm", "1in", "12pt"… in millimetres; nothing for anything else.
std::optional<double> odfToMm(const std::optional<QString>& length);
double round1(double value);

struct Measured
{
    double bottom = 0;
    double height = 0;
    double left = 0;
    double right = 0;
    double top = 0;
    double width = 0;
    std::optional<bool> landscape;
    QString header;
    QString footer;
    bool pageNumbers = false;
};

// The standard paper closest to the measured size; orientation from landscape, else from the
// sizes; margins rounded to a tenth of a millimetre.
PageSetup pageFrom(const Measured& m);

// Three decimals, trailing zeros kept, then "cm".
QString cm3(double cm);

} // namespace PageUnits

} // namespace orvel
