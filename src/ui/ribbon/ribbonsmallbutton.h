#pragma once

#include "hoversurface.h"
#include "icon.h"

#include <functional>
#include <optional>

namespace orvel {

// Draws a custom icon in place of an Icon (a colour bar under a letter, a preview ...).
using IconPainter = std::function<void(QPainter&, const QRectF&)>;

// A short ribbon button: 18 px icon, optional label and chevron; 28 px high, 20 px inside a
// dense scope, at least 26 px wide.
class RibbonSmallButton : public HoverSurface
{
    Q_OBJECT

public:
    struct Options
    {
        Icon icon = Icon::none;
        QString tooltip{};
        Action action{};
        std::optional<QColor> iconColor{};
        QString shortcut{};
        QString label{};
        bool active = false;
        bool menu = false;
        IconPainter customIcon{};
    };

    explicit RibbonSmallButton(Options options, QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    QString label() const { return m_options.label; }
    QString tooltipTitle() const { return m_options.tooltip; }
    void setLabel(const QString& label);
    void setIconColor(std::optional<QColor> color);
    void setIcon(Icon icon);
    void setTooltip(const QString& title, const QString& shortcut = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kHeight = 28;
    static constexpr int kDenseHeight = 20;

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;
    void changeEvent(QEvent* event) override;

private:
    bool padded() const { return !m_options.label.isEmpty() || m_options.menu; }

    Options m_options;
};

// A small button whose active flag shows the on state of a format (bold, an alignment ...).
class RibbonToggle : public RibbonSmallButton
{
    Q_OBJECT

public:
    explicit RibbonToggle(Options options, QWidget* parent = nullptr)
        : RibbonSmallButton(std::move(options), parent)
    {
    }
};

} // namespace orvel
