#pragma once

#include <QRectF>

class QPainter;

namespace orvel {

struct OvPalette;

// A thumbnail of a page with its margins: a white sheet, faint text lines inside the text area
// and the area outlined in orange. Scaled as if the page were 210 mm wide, whatever its paper,
// so previews of different margins compare at a glance.
struct PagePreview
{
    double topMm = 25;
    double rightMm = 25;
    double bottomMm = 25;
    double leftMm = 25;
    bool landscape = false;

    // 30 × 40 px, or 40 × 30 in landscape.
    QSizeF size() const;
    // Draws the preview centred in box.
    void paint(QPainter& painter, const QRectF& box, const OvPalette& palette) const;

    bool operator==(const PagePreview&) const = default;
};

} // namespace orvel
