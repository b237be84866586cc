/*
 * Wraps a content widget in a transparent scroll area sized to it, up to a limit taken from the
 * window height read at construction.
 */
#include "scrollablemenu.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace orvel {

ScrollableMenu::ScrollableMenu(QWidget* content, int width, const QWidget* window, QWidget* parent)
    : QScrollArea(parent)
    , m_width(width)
    , m_windowHeight(window ? window->window()->height() : 0)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                        " { background: transparent; }"));
    // setWidget takes ownership of content and must come before refit, which measures widget().
    setWidget(content);
    refit();
}

int ScrollableMenu::maxHeight(int windowHeight)
{
    // A height of 800 gives 560, 1000 is cut from 700 to 640, and 0, used without a window, gives
    // 240.
    return std::clamp(int(std::lround(windowHeight * 0.7)), 240, 640);
}

void ScrollableMenu::refit()
{
    const int wanted =
        widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()).height() : 0;
    setFixedSize(m_width, std::min(wanted, maxHeight(m_windowHeight)));
}

} // namespace orvel
