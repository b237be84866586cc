#pragma once

#include "hoversurface.h"
#include "icon.h"
#include "ribbonsmallbutton.h"

#include <optional>

namespace orvel {

// A tall ribbon button: 30 px icon over a label of at most two lines, 66 px high, 50 to 86 px
// wide. With the accent flag it sits in an orange gradient frame instead of a plain surface.
class RibbonLargeButton : public HoverSurface
{
    Q_OBJECT

public:
    struct Options
    {
        Icon icon = Icon::none;
        QString label{}; // may hold a line break
        Action action{};
        std::optional<QColor> iconColor{};
        QString shortcut{};
        QString hint{};
        bool active = false;
        bool menu = false;
        bool accent = false;
        std::optional<QColor> accentColor{};
        IconPainter customIcon{};
    };

    explicit RibbonLargeButton(Options options, QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    // The tooltip title: the label on one line.
    QString title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList labelLines(int width) const;

    Options m_options;
};

} // namespace orvel
