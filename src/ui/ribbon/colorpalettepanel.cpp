/*
 * Builds the colour choices as a column of menu items and swatch grids, and reports a pick through
 * one callback. Each swatch hands its colour to the function given by the panel, which forwards it
 * to m_chosen; the empty choice sends nullopt down the same path. The panel stores no selection,
 * and it reads the recent colours once, while it is being built. Swatches handle their own hover
 * state and delayed tooltip.
 */
#include "colorpalettepanel.h"

#include "ovtheme.h"
#include "localization.h"
#include "ribbonmenuitem.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace orvel {

namespace {

constexpr int kBaseGap = 5;

// The 16 px outlined swatch before the empty choice.
void paintEmptySwatch(QPainter& p, const QRectF& area, ColorKind kind, const OvPalette& pal)
{
    // Centres the 16 px square vertically in the area: with the centre at y = 14 it spans 6 to 22.
    const QRectF r(area.left(), area.center().y() - 8, 16, 16);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // Text shows a square in the default text colour, since its empty choice means automatic.
    // Other kinds get a red diagonal for no colour.
    if (kind == ColorKind::text) {
        p.fillRect(r.adjusted(3, 3, -3, -3), pal.text);
    } else {
        p.setPen(QPen(OvColors::red(), 1.4));
        p.drawLine(QPointF(r.right() - 2, r.top() + 2), QPointF(r.left() + 2, r.bottom() - 2));
    }
    p.restore();
}

QWidget* title(const QString& text, QWidget* parent)
{
    return new RibbonMenuHeader(text, parent);
}

} // namespace

// The timer is started on enter and stopped on leave, so the hex code appears only after the
// pointer has stayed for the full delay. Its position is read when the timer fires, not when the
// pointer came in.
ColorSwatch::ColorSwatch(const QColor& color, std::function<void(const QColor&)> pick,
                         QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_pick(std::move(pick))
    , m_tip(new QTimer(this))
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(hexOf(color));
    m_tip->setSingleShot(true);
    m_tip->setInterval(kTooltipDelayMs);
    connect(m_tip, &QTimer::timeout, this, [this] {
        QToolTip::showText(QCursor::pos(), hexOf(m_color), this);
    });
}

// Returning true marks Qt's own tooltip event as handled, so it never reaches the default
// handling.
bool ColorSwatch::event(QEvent* event)
{
    // The swatch times its own tooltip; the application-wide delay is shorter.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px inset leaves an 18 x 14 px cell in the 22 x 18 widget. It provides the gaps between
    // neighbours, as the grids use zero spacing.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setBrush(m_color);
    if (m_hovered) {
        p.setPen(QPen(OvColors::orange(), 1.5));
    } else {
        QColor border = OvPalette::of(this).border;
        border.setAlphaF(0.8);
        p.setPen(QPen(border, 0.8));
    }
    p.drawRect(r);
}

void ColorSwatch::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    m_tip->start();
    update();
    QWidget::enterEvent(event);
}

// Stopping the timer matters as much as hiding the tip: otherwise a tip could appear after the
// pointer had left.
void ColorSwatch::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_tip->stop();
    QToolTip::hideText();
    update();
    QWidget::leaveEvent(event);
}

// Picks on release and only inside the swatch, so dragging off before letting go cancels the
// click. The callback and colour are copied to locals because a pick may close the popup holding
// this swatch; no member is touched after the call.
void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const auto pick = m_pick;
        const QColor color = m_color;
        pick(color);
    }
}

QString ColorPalettePanel::emptyChoiceLabel(ColorKind kind)
{
    return kind == ColorKind::text ? S::current().automaticColor() : S::current().noColor();
}

ColorPalettePanel::ColorPalettePanel(ColorKind kind,
                                     std::function<void(std::optional<QColor>)> chosen,
                                     QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_chosen(std::move(chosen))
{
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // A copy, since the drawing function below captures it by value and runs long after the
    // constructor has returned.
    const OvPalette pal = OvPalette::of(this);
    column->addWidget(new RibbonMenuItem(
        {.label = emptyChoiceLabel(kind),
         .action = [this] { m_chosen(std::nullopt); },
         .leading = [kind, pal](QPainter& p, const QRectF& r) {
             paintEmptySwatch(p, r, kind, pal);
         },
         .leadingWidth = 16},
        this));

    // Highlighting offers just its own set of colours; the other kinds get the theme grid and the
    // standard row.
    if (kind == ColorKind::highlight) {
        const auto& colors = OfficePalette::highlighterColors();
        column->addWidget(grid({colors.begin(), colors.end()}, 10));
    } else {
        column->addWidget(title(S::current().themeColors(), this));
        column->addWidget(themeGrid());
        column->addWidget(title(S::current().standardColors(), this));
        const auto& colors = OfficePalette::standardColors();
        column->addWidget(grid({colors.begin(), colors.end()}, 10));
    }
    const std::vector<QColor> recent = ColorMemory::recent(kind);
    // With nothing remembered, the heading is left out as well.
    if (!recent.empty()) {
        column->addWidget(title(S::current().recentColors(), this));
        column->addWidget(grid(recent, 10));
    }
}

// Fills the rows from left to right: with 10 columns, index 12 goes to row 1, column 2. Ten
// swatches of 22 px take exactly the panel's 220 px, so a larger column count would not fit.
QWidget* ColorPalettePanel::grid(const std::vector<QColor>& colors, int columns)
{
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < int(colors.size()); ++i) {
        layout->addWidget(new ColorSwatch(colors[i], [this](const QColor& c) { m_chosen(c); }, box),
                          i / columns, i % columns);
    }
    // The extra column after the last one takes up the spare width, so a short row such as three
    // recent colours stays packed at the left.
    layout->setColumnStretch(columns, 1);
    return box;
}

// Lays out one column for each theme base and one row for each of its shades, so unlike grid it
// fills column by column.
QWidget* ColorPalettePanel::themeGrid()
{
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto& bases = OfficePalette::themeBases();
    for (int col = 0; col < int(bases.size()); ++col) {
        const auto shades = OfficePalette::shades(bases[col]);
        for (int row = 0; row < int(shades.size()); ++row) {
            // Row 1 is an empty spacer: the base swatch stands apart from its tints and shades.
            const int gridRow = row == 0 ? 0 : row + 1;
            layout->addWidget(
                new ColorSwatch(shades[row], [this](const QColor& c) { m_chosen(c); }, box),
                gridRow, col);
        }
    }
    layout->setRowMinimumHeight(1, kBaseGap);
    return box;
}

} // namespace orvel
