#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

#include <vector>

class QApplication;
class QWidget;

namespace orvel {

// One of the seven interface colours the user can pick.
struct OvAccent
{
    QString id;
    QColor primary;
    QColor light;
    QColor dark;
    QString nameFr;
    QString nameEn;

    // The name in the interface language.
    QString name() const;

    // In display order.
    static const std::vector<OvAccent>& all();
    // The accent with that identifier, blue when there is none.
    static const OvAccent& byId(const QString& id);
};

// The current accent, read by the drawing code; a change needs a rebuild of every view.
class OvColors
{
public:
    static void setAccent(const QString& id);
    static const OvAccent& accent();

    static QColor blue();      // the accent colour
    static QColor blueLight(); // its light variant
    static QColor blueDark();  // its dark variant
    // Left to right, accent to light variant, across rect.
    static QLinearGradient titleGradient(const QRectF& rect);
    // Top to bottom, accent to dark variant, across rect.
    static QLinearGradient backstageGradient(const QRectF& rect);

    // Brand colours used across the ribbon besides the accent.
    static QColor orange() { return QColor(0xFF9F1C); }
    static QColor orangeLight() { return QColor(0xFFB347); }
    static QColor orangeDark() { return QColor(0xF08A00); }
    static QColor red() { return QColor(0xDC2626); }
};

// Each channel (alpha included) moves from a towards b by t.
QColor mixColor(const QColor& a, const QColor& b, double t);

// The sixteen colours of a theme.
struct OvPalette
{
    QColor surface;      // cards: ribbon body, quick bars, find panel
    QColor chrome;       // background around the ribbon
    QColor field;        // inputs, menus, tooltips, dialogs, tiles
    QColor canvas;       // window background
    QColor border;       // outlines of cards, inputs, swatches
    QColor divider;      // dividers and ribbon separators
    QColor text;         // main text
    QColor textMuted;    // secondary text, group titles, chevrons
    QColor hover;        // hover background
    QColor pressed;      // pressed background
    QColor active;       // selected or active background
    QColor activeBorder; // border of active surfaces
    QColor workspace;    // area around the document pages
    QColor statusBar;    // status bar background
    QColor shadow;       // shadows of cards, menus, tooltips
    QColor icon;         // default icon colour

    static OvPalette light();
    static OvPalette dark();
    bool isDark() const;
    // hover, pressed, active and activeBorder recomputed from the surface towards tint.
    static OvPalette tinted(const OvPalette& palette, const QColor& tint);

    // The palette of the applied theme, the untinted light palette when none is applied.
    static const OvPalette& of(const QWidget* view = nullptr);
    static const OvPalette& current() { return of(); }

    bool operator==(const OvPalette&) const = default;
};

// The application theme built from the accent and the light or dark palette.
class AppTheme
{
public:
    // Palettes tinted with the current accent: the primary colour for light, the light variant
    // for dark.
    static OvPalette lightPalette();
    static OvPalette darkPalette();

    // Makes the palette current and styles the application (Qt palette, font, style sheet for
    // tooltips, menus, dialogs, inputs, buttons, sliders and scroll bars).
    static void apply(bool dark);
    static bool isApplied();
    static bool isDark();
    // Forgets the applied theme (tests).
    static void reset();

    // The interface font at a pixel size and weight.
    static QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
    static QStringList fontFamilies();

    // Style sheet of a ribbon menu (a QMenu or a popup frame named "ovMenu").
    static QString menuStyle(const OvPalette& palette);
    // The whole application style sheet for a palette.
    static QString styleSheet(const OvPalette& palette);
};

} // namespace orvel
