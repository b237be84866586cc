#pragma once

#include "hoversurface.h"

#include <QPixmap>
#include <QPointer>

#include <functional>
#include <optional>

namespace orvel {

// The orange "File" pill at the left of the tab bar.
class FileButton : public HoverSurface
{
    Q_OBJECT

public:
    explicit FileButton(Action action, QWidget* parent = nullptr);
    void retranslate();
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
};

// The application logo: at the left of the ribbon body (74 px in windows at least 1500 px wide,
// 56 px otherwise) or, with a fixed size, in the tab bar of a collapsed ribbon. Grows 4 % on
// hover; a click runs its action.
class BigLogo : public QWidget
{
    Q_OBJECT

public:
    explicit BigLogo(std::function<void()> action, std::optional<int> fixedSize = std::nullopt,
                     QWidget* parent = nullptr);

    static int sizeFor(int windowWidth);
    static QString imagePath();

    int logoSize() const { return m_size; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow();
    void resizeTo(int size);

    std::function<void()> m_action;
    std::optional<int> m_fixed;
    int m_size = 56;
    bool m_hovered = false;
    QPointer<QWidget> m_window;
    QPixmap m_image;
};

} // namespace orvel
