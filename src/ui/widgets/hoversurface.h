#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace orvel {

// The clickable surface under every ribbon button, menu item and status bar item. Without an action it is
// disabled: drawn at 40 % opacity and deaf to the pointer. Background, by precedence: pressed,
// active (with a 1 px border), hovered, transparent; changes fade over 150 ms.
class HoverSurface : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit HoverSurface(QWidget* parent = nullptr);

    void setAction(Action action);
    bool hasAction() const { return bool(m_action); }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setRadius(double radius);
    void setHoverColor(std::optional<QColor> color);
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

    // Runs the action as a click would.
    void trigger();

    // The colour the background is heading to.
    QColor targetBackground() const;
    // No background fade is running.
    bool isSettled() const;

signals:
    void triggered();

protected:
    // Draws the child content over the background; rect excludes nothing, subclasses pad.
    virtual void paintContent(QPainter& painter, const QRectF& rect);
    // Active surfaces with a border of their own (menu entries) can turn it off.
    virtual bool drawsActiveBorder() const { return true; }
    // The action fires on press instead of on release.
    virtual bool actsOnPress() const { return false; }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    void refresh();

private:
    Action m_action;
    bool m_active = false;
    bool m_hovered = false;
    bool m_pressed = false;
    double m_radius = 6;
    std::optional<QColor> m_hoverColor;
    QColor m_background{Qt::transparent};
    QVariantAnimation* m_fade = nullptr;
};

} // namespace orvel
