/*
 * Holds the current accent and the applied theme, and turns them into colours, a Qt palette and a
 * style sheet. The accent is stored as an identifier and looked up on demand, while the applied
 * palette is a snapshot tinted with the accent of that moment. A change of accent therefore takes
 * two steps in order: OvColors::setAccent(), then AppTheme::apply(). Drawing code reads the
 * snapshot through OvPalette::of() and the accent through OvColors. Both are process-wide state
 * without locking, meant for the GUI thread.
 */
#include "ovtheme.h"

#include "localization.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <optional>

namespace orvel {

namespace {

// The fallback accent is whichever entry comes first in all(), so blue has to stay at the head of
// that list.
const OvAccent& blueAccent()
{
    return OvAccent::all().front();
}

// Holds an identifier found in all(), because setAccent() resolves its input before storing it.
QString currentAccentId = QStringLiteral("blue");

struct AppliedTheme
{
    bool dark = false;
    OvPalette palette;
};

// Empty until AppTheme::apply() runs and again after reset(). Returned by reference so that those
// two can replace the content in place.
std::optional<AppliedTheme>& applied()
{
    static std::optional<AppliedTheme> theme;
    return theme;
}

// Opaque colours become #rrggbb. That form has no alpha, so translucent ones are written as rgba()
// with three decimals: alpha 74 gives 74 / 255 = 0.290.
QString css(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

} // namespace

QString OvAccent::name() const
{
    return tr(nameFr, nameEn);
}

// Built once and never changed, so references to its entries stay valid while the program runs.
// The three colours of an entry are primary, light and dark, in that order; the identifiers are
// matched exactly, case included.
const std::vector<OvAccent>& OvAccent::all()
{
    static const std::vector<OvAccent> accents{
        {"blue", QColor(0x1E4FD8), QColor(0x2D63F0), QColor(0x163DB0), "Bleu", "Blue"},
        {"green", QColor(0x0F7B5F), QColor(0x14946F), QColor(0x0A5C47), "Vert", "Green"},
        {"teal", QColor(0x0E7490), QColor(0x0891B2), QColor(0x155E75), "Bleu canard", "Teal"},
        {"purple", QColor(0x6D28D9), QColor(0x7C3AED), QColor(0x5B21B6), "Violet", "Purple"},
        {"pink", QColor(0xBE185D), QColor(0xDB2777), QColor(0x9D174D), "Framboise", "Raspberry"},
        {"red", QColor(0xB91C3B), QColor(0xD0244A), QColor(0x8F1530), "Bordeaux", "Burgundy"},
        {"graphite", QColor(0x374151), QColor(0x4B5563), QColor(0x1F2937), "Anthracite",
         "Graphite"},
    };
    return accents;
}

const OvAccent& OvAccent::byId(const QString& id)
{
    for (const auto& accent : all()) {
        if (accent.id == id)
            return accent;
    }
    return blueAccent();
}

// An unknown identifier is stored as "blue", not as given. The applied palette and style sheet
// keep the old tint until AppTheme::apply() is called again.
void OvColors::setAccent(const QString& id)
{
    currentAccentId = OvAccent::byId(id).id;
}

const OvAccent& OvColors::accent()
{
    return OvAccent::byId(currentAccentId);
}

QColor OvColors::blue()
{
    return accent().primary;
}

QColor OvColors::blueLight()
{
    return accent().light;
}

QColor OvColors::blueDark()
{
    return accent().dark;
}

// The end points are in the coordinates of rect, so pass the rectangle in the same system the
// painter uses, or the colours shift.
QLinearGradient OvColors::titleGradient(const QRectF& rect)
{
    QLinearGradient g(rect.topLeft(), rect.topRight());
    g.setColorAt(0, blue());
    g.setColorAt(1, blueLight());
    return g;
}

QLinearGradient OvColors::backstageGradient(const QRectF& rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, blue());
    g.setColorAt(1, blueDark());
    return g;
}

// t = 0 gives a and t = 1 gives b. Channels are rounded, not truncated: 255 towards 30 by 0.07 is
// 239.25, so 239. t is not clamped, and a value outside 0 to 1 can push a channel out of its
// range.
QColor mixColor(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) {
        return int(std::lround(x + (y - x) * t));
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

// hover, pressed, active and activeBorder matter only for the untinted palette, since tinted()
// replaces them. The shadow goes through fromRgba() because the plain QColor constructor would
// ignore the alpha byte; 0x4A is about 29 % opacity.
OvPalette OvPalette::light()
{
    return OvPalette{
        .surface = QColor(0xFFFFFF),
        .chrome = QColor(0xF5F7FB),
        .field = QColor(0xFFFFFF),
        .canvas = QColor(0xF4F6FA),
        .border = QColor(0xE2E6EE),
        .divider = QColor(0xE6E9F0),
        .text = QColor(0x1F2430),
        .textMuted = QColor(0x6B7280),
        .hover = QColor(0xEEF2FB),
        .pressed = QColor(0xDDE5F8),
        .active = QColor(0xDCE6FD),
        .activeBorder = QColor(0xA9C0F5),
        .workspace = QColor(0xE9ECF1),
        .statusBar = QColor(0xF3F5F9),
        .shadow = QColor::fromRgba(0x4A1A1E2A),
        .icon = QColor(0x374151),
    };
}

OvPalette OvPalette::dark()
{
    return OvPalette{
        .surface = QColor(0x242833),
        .chrome = QColor(0x1C1F27),
        .field = QColor(0x2A2E3A),
        .canvas = QColor(0x20232C),
        .border = QColor(0x3A3F4D),
        .divider = QColor(0x383C48),
        .text = QColor(0xE8EAF0),
        .textMuted = QColor(0x9AA1B2),
        .hover = QColor(0x323848),
        .pressed = QColor(0x3B4357),
        .active = QColor(0x2E3D66),
        .activeBorder = QColor(0x4C68B8),
        .workspace = QColor(0x16181E),
        .statusBar = QColor(0x1C1F27),
        .shadow = QColor::fromRgba(0x66000000),
        .icon = QColor(0xD5D9E2),
    };
}

// Recognises a dark palette by its surface colour alone. The literal must match the surface in
// dark(); if they differ, tinted() picks the light strengths for dark palettes. Tinting leaves the
// surface alone, so the answer holds for tinted palettes too.
bool OvPalette::isDark() const
{
    return surface.rgb() == QColor(0x242833).rgb();
}

// Mixes from the surface rather than from the previous state colours, so tinting twice with the
// same colour changes nothing more. White towards #1E4FD8 by 0.07 gives the hover colour #EFF3FC.
// Dark surfaces take larger shares of the tint in all four states.
OvPalette OvPalette::tinted(const OvPalette& palette, const QColor& tint)
{
    OvPalette p = palette;
    const bool dark = palette.isDark();
    p.hover = mixColor(palette.surface, tint, dark ? 0.12 : 0.07);
    p.pressed = mixColor(palette.surface, tint, dark ? 0.20 : 0.14);
    p.active = mixColor(palette.surface, tint, dark ? 0.28 : 0.15);
    p.activeBorder = mixColor(palette.surface, tint, dark ? 0.60 : 0.40);
    return p;
}

// The widget is ignored: one palette serves the whole application. The reference points into the
// applied theme, so apply() changes what it shows and reset() ends its life; copy the palette to
// keep it longer.
const OvPalette& OvPalette::of(const QWidget*)
{
    static const OvPalette untinted = light();
    if (applied())
        return applied()->palette;
    return untinted;
}

OvPalette AppTheme::lightPalette()
{
    return OvPalette::tinted(OvPalette::light(), OvColors::blue());
}

OvPalette AppTheme::darkPalette()
{
    return OvPalette::tinted(OvPalette::dark(), OvColors::blueLight());
}

bool AppTheme::isApplied()
{
    return applied().has_value();
}

// False as well when no theme has been applied, matching the light fallback of OvPalette::of().
bool AppTheme::isDark()
{
    return applied() && applied()->dark;
}

// Clears only the stored theme. The palette, font and style sheet already set on the application
// stay as they are.
void AppTheme::reset()
{
    applied().reset();
}

QStringList AppTheme::fontFamilies()
{
    // Segoe UI where it exists; the Linux desktop sans fonts otherwise.
    return {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Liberation Sans")};
}

// Qt rejects pixel sizes of zero or less, hence the lower bound of 1. Sizes are rounded to whole
// pixels: 12.5 becomes 13 and 0.3 becomes 1.
QFont AppTheme::font(double pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setFamilies(fontFamilies());
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(weight);
    return f;
}

QString AppTheme::menuStyle(const OvPalette& p)
{
    return QStringLiteral(
               "QMenu, QFrame#ovMenu { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 6px 0px; }"
               "QMenu::item { padding: 6px 18px; border-radius: 4px; }"
               "QMenu::item:selected { background: %4; }"
               "QMenu::separator { height: 1px; background: %5; margin: 4px 8px; }")
        .arg(css(p.field), css(p.text), css(p.border), css(p.hover), css(p.divider));
}

// Surface and text colours come from p, but the accent comes from OvColors. The result thus
// depends on the current accent as well, even for the same palette.
QString AppTheme::styleSheet(const OvPalette& p)
{
    const QString accent = css(OvColors::blue());
    QString s;
    s += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3;"
                        " border-radius: 6px; padding: 7px 10px; font-size: 12px; }")
             .arg(css(p.field), css(p.text), css(p.border));
    s += menuStyle(p);
    s += QStringLiteral("QDialog { background: %1; color: %2; }").arg(css(p.field), css(p.text));
    s += QStringLiteral(
             "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QPlainTextEdit, QTextEdit {"
             " background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
             " padding: 4px 10px; selection-background-color: %4; }"
             "QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus,"
             " QPlainTextEdit:focus, QTextEdit:focus { border: 1.5px solid %4; }")
             .arg(css(p.field), css(p.text), css(p.border), accent);
    // The selectors match the dynamic property ovKind. Set it before the button is first styled;
    // after a later change, Qt needs the widget repolished to pick up the new rule.
    s += QStringLiteral(
             "QPushButton[ovKind=\"primary\"] { background: %1; color: white; font-weight: 600;"
             " border: none; border-radius: 6px; padding: 7px 18px; }"
             "QPushButton[ovKind=\"primary\"]:hover { background: %2; }"
             "QPushButton[ovKind=\"primary\"]:focus { outline: none; border: 2px solid %3; }"
             "QPushButton[ovKind=\"secondary\"] { background: transparent; color: %4;"
             " border: 1px solid %5; border-radius: 6px; padding: 7px 18px; font-weight: 500; }"
             "QPushButton[ovKind=\"secondary\"]:hover { background: %6; }"
             "QPushButton[ovKind=\"text\"] { background: transparent; color: %1; border: none;"
             " border-radius: 6px; padding: 7px 12px; }"
             "QPushButton[ovKind=\"text\"]:hover { background: %6; }")
             .arg(accent, css(OvColors::blueLight()), css(OvColors::blueDark()), css(p.text),
                  css(p.border), css(p.hover));
    s += QStringLiteral("QCheckBox { color: %1; } QCheckBox::indicator { width: 16px; height: 16px;"
                        " border-radius: 4px; border: 1px solid %2; background: %3; }"
                        "QCheckBox::indicator:checked { background: %4; border-color: %4; }")
             .arg(css(p.text), css(p.border), css(p.field), accent);
    // The negative margin lets the handle extend past the groove: 2 px of groove plus 5 px above
    // and below make its 12 px height. The radius of 6 then makes it a circle.
    s += QStringLiteral(
             "QSlider::groove:horizontal { height: 2px; background: %1; }"
             "QSlider::sub-page:horizontal { height: 2px; background: %2; }"
             "QSlider::handle:horizontal { width: 12px; height: 12px; margin: -5px 0;"
             " border-radius: 6px; background: %2; }")
             .arg(css(p.border), accent);
    // Zero-sized add-line and sub-line remove the arrow buttons. The 24 px minimum keeps the
    // handle easy to grab in long documents.
    s += QStringLiteral(
             "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
             "QScrollBar:horizontal { height: 8px; background: transparent; margin: 0; }"
             "QScrollBar::handle { background: %1; border-radius: 4px; min-height: 24px;"
             " min-width: 24px; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
             .arg(css(p.border));
    return s;
}

void AppTheme::apply(bool dark)
{
    const OvPalette palette = dark ? darkPalette() : lightPalette();
    // Stored before the application is touched, because the palette and style changes below make
    // widgets such as HoverSurface read OvPalette::of() at once. It also takes effect without a
    // QApplication, where the function stops after this step.
    applied() = AppliedTheme{dark, palette};
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QPalette qp;
    qp.setColor(QPalette::Window, palette.canvas);
    qp.setColor(QPalette::WindowText, palette.text);
    qp.setColor(QPalette::Base, palette.field);
    qp.setColor(QPalette::AlternateBase, palette.chrome);
    qp.setColor(QPalette::Text, palette.text);
    qp.setColor(QPalette::Button, palette.surface);
    qp.setColor(QPalette::ButtonText, palette.text);
    qp.setColor(QPalette::ToolTipBase, palette.field);
    qp.setColor(QPalette::ToolTipText, palette.text);
    qp.setColor(QPalette::PlaceholderText, palette.textMuted);
    qp.setColor(QPalette::Highlight, OvColors::blue());
    qp.setColor(QPalette::HighlightedText, Qt::white);
    qp.setColor(QPalette::Link, OvColors::blue());
    qp.setColor(QPalette::Mid, palette.border);
    qp.setColor(QPalette::Dark, palette.divider);
    // These must follow the calls above: setColor() without a group writes all groups, and would
    // overwrite the muted disabled colours.
    qp.setColor(QPalette::Disabled, QPalette::Text, palette.textMuted);
    qp.setColor(QPalette::Disabled, QPalette::WindowText, palette.textMuted);
    qp.setColor(QPalette::Disabled, QPalette::ButtonText, palette.textMuted);
    app->setPalette(qp);
    app->setFont(font(13));
    app->setStyleSheet(styleSheet(palette));
}

} // namespace orvel
