#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace orvel {

// One tab of the ribbon's tab bar. Reacts to pointer-down, not to a completed click. A 3 px bar
// under the label grows to the full width when the tab becomes selected.
class Tab : public QWidget
{
    Q_OBJECT

public:
    // contextual: the colour of a contextual tab, absent for the five fixed tabs.
    Tab(const QString& label, std::optional<QColor> contextual, std::function<void()> onDown,
        QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // 0 to 1: how far the underline has grown.
    double underline() const { return m_underline; }

    // The label colour for a selection state in a palette.
    static QColor textColor(bool selected, std::optional<QColor> contextual, bool darkTheme);

    QSize sizeHint() const override;

    // Narrower, with less room around the label, when the row is short of space.

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    QString m_label;
    std::optional<QColor> m_contextual;
    std::function<void()> m_onDown;
    bool m_selected = false;
    bool m_hovered = false;
    double m_underline = 0;
    QVariantAnimation* m_grow;
};

} // namespace orvel
