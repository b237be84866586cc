#pragma once

#include "hoversurface.h"
#include "icon.h"

namespace orvel {

// A ribbon row with a check box, an icon and a label; a click anywhere on it runs the action.
class CheckToggle : public HoverSurface
{
    Q_OBJECT

public:
    CheckToggle(const QString& label, Icon icon, bool ticked, Action action,
                QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isTicked() const { return m_ticked; }
    void setTicked(bool ticked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;
    bool drawsActiveBorder() const override { return false; }

private:
    QString m_label;
    Icon m_icon;
    bool m_ticked;
};

} // namespace orvel
