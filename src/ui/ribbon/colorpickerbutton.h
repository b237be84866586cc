#pragma once

#include "officepalette.h"
#include "icon.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class RibbonDropdown;
class RibbonSmallButton;

// The split colour button: the left half re-applies the last colour of its kind (shown as a
// bar under the icon), the right half opens the palette panel.
class ColorPickerButton : public QWidget
{
    Q_OBJECT

public:
    // Receives "#RRGGBB" or nullopt for the empty choice.
    using Pick = std::function<void(std::optional<QString>)>;

    struct Options
    {
        ColorKind kind = ColorKind::text;
        Icon icon = Icon::fontColor;
        QString tooltip{};
        QString label{};
        std::optional<QColor> iconColor{};
        Pick pick{};
    };

    explicit ColorPickerButton(Options options, QWidget* parent = nullptr);

    ColorKind kind() const { return m_options.kind; }
    RibbonSmallButton* applyButton() const { return m_apply; }
    RibbonDropdown* dropdown() const { return m_dropdown; }
    // The colour of the bar: the last colour of the kind.
    QColor barColor() const;

    // Applies a colour (remembered) or the empty choice (nullopt, not remembered).
    void apply(std::optional<QColor> color);
    void applyLast();

    // Very light bars get an outline so they stay visible.
    static bool needsOutline(const QColor& color);

private:
    void paintIcon(QPainter& painter, const QRectF& rect) const;

    Options m_options;
    RibbonSmallButton* m_apply;
    RibbonDropdown* m_dropdown;
};

} // namespace orvel
