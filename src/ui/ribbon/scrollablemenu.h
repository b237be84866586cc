#pragma once

#include <QScrollArea>

namespace orvel {

// A menu body of fixed width whose height is capped by the window's height; longer content
// scrolls.
class ScrollableMenu : public QScrollArea
{
    Q_OBJECT

public:
    // window: the widget whose window height bounds the menu (its top-level is used).
    ScrollableMenu(QWidget* content, int width, const QWidget* window, QWidget* parent = nullptr);

    // 70 % of the window height, kept within 240 to 640 px.
    static int maxHeight(int windowHeight);

    void refit();

private:
    int m_width;
    int m_windowHeight;
};

} // namespace orvel
