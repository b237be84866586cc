#pragma once

#include "officepalette.h"

#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace orvel {

// One colour cell of the palette: 22 x 18 px, orange outline while hovered, its hex code as
// tooltip after 700 ms.
class ColorSwatch : public QWidget
{
    Q_OBJECT

public:
    ColorSwatch(const QColor& color, std::function<void(const QColor&)> pick,
                QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    bool isHovered() const { return m_hovered; }

    static constexpr int kWidth = 22;
    static constexpr int kHeight = 18;
    static constexpr int kTooltipDelayMs = 700;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor m_color;
    std::function<void(const QColor&)> m_pick;
    bool m_hovered = false;
    QTimer* m_tip;
};

// The palette panel of a colour button: the empty choice, the theme or highlighter grid, the
// standard colours and the recent colours of the kind. chosen gets a colour or nullopt for the
// empty choice.
class ColorPalettePanel : public QWidget
{
    Q_OBJECT

public:
    ColorPalettePanel(ColorKind kind, std::function<void(std::optional<QColor>)> chosen,
                      QWidget* parent = nullptr);

    ColorKind kind() const { return m_kind; }
    // The label of the empty choice: "Automatic" for text, "No color" otherwise.
    static QString emptyChoiceLabel(ColorKind kind);

    static constexpr int kWidth = 220;

private:
    QWidget* grid(const std::vector<QColor>& colors, int columns);
    QWidget* themeGrid();

    ColorKind m_kind;
    std::function<void(std::optional<QColor>)> m_chosen;
};

} // namespace orvel
