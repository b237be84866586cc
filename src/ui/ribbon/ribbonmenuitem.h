#pragma once

#include "hoversurface.h"
#include "icon.h"
#include "ribbonsmallbutton.h"

#include <QFont>

#include <optional>

namespace orvel {

// One entry of a ribbon menu: a check-mark column, an optional preview, an icon, the label and
// a subtitle under it.
class RibbonMenuItem : public HoverSurface
{
    Q_OBJECT

public:
    struct Options
    {
        QString label{};
        Action action{};
        Icon icon = Icon::none;
        std::optional<QColor> iconColor{};
        // A preview drawn before the label, leadingWidth px wide.
        IconPainter leading{};
        int leadingWidth = 0;
        bool mark = false;
        // May hold line breaks.
        QString subtitle{};
        std::optional<QFont> labelFont{};
    };

    explicit RibbonMenuItem(Options options, QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    QString label() const { return m_options.label; }
    bool isMarked() const { return m_options.mark; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;
    bool drawsActiveBorder() const override { return false; }

private:
    QFont labelFont() const;

    Options m_options;
};

// A section title inside a menu, on a tinted band.
class RibbonMenuHeader : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonMenuHeader(const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

} // namespace orvel
