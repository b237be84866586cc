#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSizeF>

#include <memory>

namespace Poppler {
class Document;
} // namespace Poppler

namespace orvel {

// Every page of a PDF one below the other on a workspace colour, each with a soft shadow;
// zoom (Ctrl+wheel, Ctrl +/-, Ctrl 0 to fit the width; a whole page at first) and panning in
// both directions (scroll bars, wheel, dragging). Pages are rendered when they come into view, for the current
// zoom only.
class PdfPageView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int kGap = 24;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4.0;

    explicit PdfPageView(QWidget* parent = nullptr);
    ~PdfPageView() override;

    // Takes a document opened by PdfImporter::load.
    void setDocument(std::unique_ptr<Poppler::Document> document);
    int pageCount() const { return int(m_pageSizes.size()); }

    // 1 shows a page at its printed size (96 pixels an inch).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // The zoom at which the widest page fills the width, gaps included.
    void fitWidth();
    // The zoom at which the first page shows whole (at most its printed size): the start.
    void fitPage();

    void setBackground(const QColor& color);
    // Where page index lies in the content, in pixels at the current zoom.
    QRect pageRect(int index) const;
    // The same in viewport coordinates, as scrolled and centred now.
    QRect pageRectInView(int index) const { return pageRect(index).translated(contentOffset()); }
    QSize contentSize() const;
    // How many page pictures are kept (those in view at the current zoom).
    int cachedPages() const { return int(m_cache.size()); }

signals:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    // Keeps the content point under anchor (viewport coordinates) in place across a zoom.
    void zoomAround(double zoom, QPointF anchor);
    QPoint contentOffset() const;
    QImage pageImage(int index, QSize pixels);

    std::unique_ptr<Poppler::Document> m_document;
    QList<QSizeF> m_pageSizes; // points, as shown
    double m_zoom = 1.0;
    enum class Fit { none, width, page };
    void applyFit(Fit fit);
    Fit m_fit = Fit::page;
    QColor m_background{0xE9, 0xEC, 0xF1};
    QHash<int, QImage> m_cache;
    QPoint m_dragStart;
    QPoint m_dragScroll;
    bool m_dragging = false;
};

} // namespace orvel
