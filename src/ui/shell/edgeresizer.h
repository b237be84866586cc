#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QPointer>

class QWidget;

namespace orvel {

// A frameless window has no border to pull: a press within a few pixels of its edge starts the
// window manager's resize, and the pointer shows the resize shape there.
class EdgeResizer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBorder = 5;

    // Watches every event of the application for the window's widgets.
    explicit EdgeResizer(QWidget* window);
    ~EdgeResizer() override;

    // The edges a point of a window of that size is on (none away from the border).
    static Qt::Edges edgesAt(const QPoint& pos, const QSize& size, int border = kBorder);
    static Qt::CursorShape cursorFor(Qt::Edges edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCursor(Qt::Edges edges);

    QPointer<QWidget> m_window;
    bool m_overriding = false;
};

} // namespace orvel
