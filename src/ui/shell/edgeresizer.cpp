/*
 * Lets the user resize a window by its edges. eventFilter() sees the application's mouse events,
 * finds the edges under the pointer with edgesAt(), shows a matching cursor on moves and hands a
 * left press to the window system. m_overriding records whether an override cursor is set, so that
 * it is restored once.
 */
#include "edgeresizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace orvel {

EdgeResizer::EdgeResizer(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    // Filters the whole application, because a child widget lying over an edge receives the mouse
    // events instead of the window.
    qApp->installEventFilter(this);
}

EdgeResizer::~EdgeResizer()
{
    showCursor({});
}

Qt::Edges EdgeResizer::edgesAt(const QPoint& pos, const QSize& size, int border)
{
    Qt::Edges edges;
    // Positions outside the window match no edge. With a width of 800 and a border of 6, the right
    // edge is 794 to 799.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= size.width() || pos.y() >= size.height())
        return edges;
    if (pos.x() < border)
        edges |= Qt::LeftEdge;
    if (pos.x() >= size.width() - border)
        edges |= Qt::RightEdge;
    if (pos.y() < border)
        edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape EdgeResizer::cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right have both flags or neither, and share one diagonal cursor.
        const bool mainDiagonal = bool(edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void EdgeResizer::showCursor(Qt::Edges edges)
{
    if (edges) {
        const Qt::CursorShape shape = cursorFor(edges);
        // Override cursors form a stack, so a further one is changed in place instead of pushed.
        if (m_overriding)
            QGuiApplication::changeOverrideCursor(shape);
        else
            QGuiApplication::setOverrideCursor(shape);
        m_overriding = true;
    } else if (m_overriding) {
        QGuiApplication::restoreOverrideCursor();
        m_overriding = false;
    }
}

bool EdgeResizer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_window || !widget || widget->window() != m_window)
        return false;
    if (m_window->isMaximized() || m_window->isFullScreen() || QApplication::activePopupWidget()) {
        showCursor({});
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = m_window->mapFromGlobal(mouse->globalPosition().toPoint());
    const Qt::Edges edges = edgesAt(pos, m_window->size());
    if (type == QEvent::MouseMove) {
        // While a button is held, the cursor stays as it is.
        if (mouse->buttons() == Qt::NoButton)
            showCursor(edges);
        return false;
    }
    if (!edges || mouse->button() != Qt::LeftButton)
        return false;
    QWindow* handle = m_window->windowHandle();
    // True consumes the press; if the resize does not start, the press goes on to the widget.
    return handle && handle->startSystemResize(edges);
}

} // namespace orvel
