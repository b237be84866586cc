/*
 * Shows a PDF's pages in a scrolling column. setDocument reads the page sizes once, and the layout
 * (pageRect, contentSize, contentOffset) is computed from those sizes, the zoom and the scroll
 * bars. Zoom changes from buttons, keys, wheel and fitting meet in zoomAround, which drops the
 * cached pictures, resets the scroll ranges and repaints. paintEvent then asks pageImage for the
 * pages in view. m_fit remembers whether a resize should fit again; choosing a zoom by hand clears
 * it.
 */
#include "pdfpageview.h"

#include "pdfimporter.h"

#include <poppler-qt6.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvel {

namespace {

// CSS pixels per point: zoom 1 is the printed size on a 96 dpi screen.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Must stay in ascending order for the binary searches in zoomIn and zoomOut. The ends equal
// kMinZoom and kMaxZoom.
constexpr std::array<double, 15> kSteps = {0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1,
                                           1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};

void paintShadow(QPainter& p, const QRect& page)
{
    // Layers of growing, fading outlines, offset downwards: a soft shadow without an effect.
    p.save();
    p.setPen(Qt::NoPen);
    // The alpha rises from 6 for the outermost layer to 20 for the innermost, and the layers
    // overlap, so the shadow darkens towards the page. The lowest edge lies 8 + 3 = 11 pixels
    // below the page.
    for (int i = 8; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 6 + (8 - i) * 2));
        p.drawRoundedRect(QRectF(page).adjusted(-i, -i + 3, i, i + 3), i, i);
    }
    p.restore();
}

} // namespace

PdfPageView::PdfPageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::OpenHandCursor);
    horizontalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setSingleStep(40);
}

// Defined here, where Poppler::Document is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
PdfPageView::~PdfPageView() = default;

void PdfPageView::setDocument(std::unique_ptr<Poppler::Document> document)
{
    m_document = std::move(document);
    m_pageSizes.clear();
    // Pictures are keyed by page index alone, so those of the previous document would otherwise
    // pass for pages of the new one.
    m_cache.clear();
    if (m_document) {
        for (int i = 0; i < m_document->numPages(); ++i) {
            const std::unique_ptr<Poppler::Page> page = m_document->page(i);
            m_pageSizes.append(page ? PdfImporter::pageSize(*page) : QSizeF(612, 792));
        }
    }
    fitPage();
    verticalScrollBar()->setValue(0);
}

void PdfPageView::setBackground(const QColor& color)
{
    m_background = color;
    viewport()->update();
}

QSize PdfPageView::contentSize() const
{
    int width = 0;
    int height = kGap;
    for (int i = 0; i < m_pageSizes.size(); ++i) {
        const QRect r = pageRect(i);
        width = std::max(width, r.width());
        height += r.height() + kGap;
    }
    // One page of 612 by 792 points at zoom 1 is 816 by 1056 pixels, which makes the content 864
    // by 1104 with its gaps.
    return {width + 2 * kGap, height};
}

QRect PdfPageView::pageRect(int index) const
{
    int top = kGap;
    int widest = 0;
    for (const QSizeF& size : m_pageSizes)
        widest = std::max(widest, int(std::round(size.width() * kPixelsPerPoint * m_zoom)));
    // Heights are rounded page by page, as h is below, so the gaps stay exactly kGap pixels and
    // don't scale with the zoom. With two pages of 792 points at zoom 1, the second starts at 24 +
    // 1056 + 24 = 1104.
    for (int i = 0; i < index; ++i)
        top += int(std::round(m_pageSizes[i].height() * kPixelsPerPoint * m_zoom)) + kGap;
    const QSizeF points = m_pageSizes.value(index);
    const int w = int(std::round(points.width() * kPixelsPerPoint * m_zoom));
    const int h = int(std::round(points.height() * kPixelsPerPoint * m_zoom));
    // A page narrower than the widest one is centred on it.
    return {kGap + (widest - w) / 2, top, w, h};
}

QPoint PdfPageView::contentOffset() const
{
    // Content narrower than the view is centred; otherwise the scroll bars place it.
    const QSize content = contentSize();
    const int x = content.width() < viewport()->width()
                      ? (viewport()->width() - content.width()) / 2
                      : -horizontalScrollBar()->value();
    return {x, -verticalScrollBar()->value()};
}

void PdfPageView::setZoom(double zoom)
{
    // Cleared first, so that a later resize leaves the chosen zoom alone.
    m_fit = Fit::none;
    zoomAround(zoom, QPointF(viewport()->width() / 2.0, 0));
}

void PdfPageView::zoomIn()
{
    // The tolerance keeps a zoom that is a hair below a step from landing on that same step. From
    // 1.0 this gives 1.1, from 0.95 it gives 1.0, and past the last step the maximum.
    const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), m_zoom + 1e-6);
    setZoom(next == kSteps.end() ? kMaxZoom : *next);
}

void PdfPageView::zoomOut()
{
    // Finds the first step not below the zoom and takes the one before it: 1.0 gives 0.9, and so
    // does 0.95.
    const auto below = std::lower_bound(kSteps.begin(), kSteps.end(), m_zoom - 1e-6);
    setZoom(below == kSteps.begin() ? kMinZoom : *(below - 1));
}

void PdfPageView::fitWidth()
{
    applyFit(Fit::width);
}

void PdfPageView::fitPage()
{
    applyFit(Fit::page);
}

void PdfPageView::applyFit(Fit fit)
{
    double widest = 0;
    for (const QSizeF& size : m_pageSizes)
        widest = std::max(widest, size.width() * kPixelsPerPoint);
    // Without pages there is nothing to divide by; zoom and m_fit stay as they are.
    if (widest <= 0)
        return;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the vertical bar is set aside even while it is hidden, so its appearance doesn't
    // change the result. With a 16 pixel bar, a 1000 pixel view without it and a 984 pixel view
    // with it both leave 936. A view smaller than its gaps gives a negative zoom, which zoomAround
    // clamps to the minimum.
    const double available = viewport()->width() - 2 * kGap
                             - (verticalScrollBar()->isVisible() ? 0 : scrollBar);
    double zoom = available / widest;
    if (fit == Fit::page) {
        const double tall = m_pageSizes.first().height() * kPixelsPerPoint;
        // The limit of 1.0 keeps a small page from being enlarged beyond its printed size.
        zoom = std::min({zoom, (viewport()->height() - 2 * kGap) / tall, 1.0});
    }
    zoomAround(zoom, QPointF(0, 0));
    m_fit = fit;
}

void PdfPageView::zoomAround(double zoom, QPointF anchor)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // An unchanged zoom keeps the cached pictures and emits no signal.
    if (std::abs(zoom - m_zoom) < 1e-9)
        return;
    // Has to be taken before m_zoom changes, because contentOffset depends on the current zoom and
    // scroll position.
    const QPointF contentPoint = anchor - QPointF(contentOffset());
    const double ratio = zoom / m_zoom;
    m_zoom = zoom;
    m_cache.clear();
    // The new ranges must be in place before the values are set, since a scroll bar clamps its
    // value to its range. For an anchor 300 pixels down the view, content position 1000 and ratio
    // 1.1, the vertical value becomes 1100 - 300 = 800.
    updateScrollBars();
    horizontalScrollBar()->setValue(int(std::round(contentPoint.x() * ratio - anchor.x())));
    verticalScrollBar()->setValue(int(std::round(contentPoint.y() * ratio - anchor.y())));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void PdfPageView::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

// Needs a document, which paintEvent checks before calling. A cached picture is returned without
// comparing pixels.
QImage PdfPageView::pageImage(int index, QSize pixels)
{
    const auto cached = m_cache.constFind(index);
    if (cached != m_cache.constEnd())
        return *cached;
    QImage image;
    if (const std::unique_ptr<Poppler::Page> page = m_document->page(index)) {
        // Derives the resolution from the wanted width: 612 points across 1632 pixels (zoom 1 on a
        // screen of ratio 2) gives 192 dpi.
        const double dpi = 72.0 * pixels.width() / m_pageSizes[index].width();
        image = page->renderToImage(dpi, dpi, 0, 0, pixels.width(), pixels.height());
    }
    // A page that can't be rendered becomes a blank sheet, which is cached too, so it isn't tried
    // again at every repaint.
    if (image.isNull()) {
        image = QImage(pixels, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    m_cache.insert(index, image);
    return image;
}

void PdfPageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), m_background);
    if (!m_document)
        return;
    const QPoint offset = contentOffset();
    const QRect visible = viewport()->rect().translated(-offset);
    const qreal ratio = devicePixelRatioF();
    QList<int> shown;
    for (int i = 0; i < m_pageSizes.size(); ++i) {
        const QRect r = pageRect(i);
        // The margin of 12 covers the shadow's reach of 11 pixels, so a page just outside the view
        // still casts its shadow into it.
        if (!r.adjusted(-12, -12, 12, 12).intersects(visible))
            continue;
        shown.append(i);
        const QRect target = r.translated(offset);
        paintShadow(p, target);
        QImage image = pageImage(i, (QSizeF(r.size()) * ratio).toSize());
        // The picture is rendered in device pixels; the ratio makes it fill the page's logical
        // size when drawn. This changes the local copy, not the cached one.
        image.setDevicePixelRatio(ratio);
        p.drawImage(target.topLeft(), image);
    }
    // Only the pages in view keep their pictures.
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = shown.contains(it.key()) ? std::next(it) : m_cache.erase(it);
}

void PdfPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit != Fit::none)
        applyFit(m_fit);
    // Needed even after a fit, because zoomAround returns before touching the bars when the zoom
    // stays the same.
    updateScrollBars();
}

void PdfPageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PdfPageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch is 120 units, so it scales by 1.1, and a half notch of 60 units by about
        // 1.049.
        const double steps = event->angleDelta().y() / 120.0;
        m_fit = Fit::none;
        zoomAround(m_zoom * std::pow(1.1, steps), event->position());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PdfPageView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        // On many keyboards plus is the shifted equals key, so Ctrl with the unshifted key zooms
        // in as well.
        case Qt::Key_Equal:
            zoomIn();
            return;
        case Qt::Key_Minus:
            zoomOut();
            return;
        case Qt::Key_0:
            fitWidth();
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PdfPageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    m_dragScroll = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void PdfPageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - m_dragStart;
    // Counted from where the drag began rather than from the last move, so whatever a scroll bar
    // clamps off at its end doesn't add up. Moving the pointer right lowers the value, and the
    // page follows the hand.
    horizontalScrollBar()->setValue(m_dragScroll.x() - moved.x());
    verticalScrollBar()->setValue(m_dragScroll.y() - moved.y());
}

void PdfPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragging = false;
    viewport()->setCursor(Qt::OpenHandCursor);
}

} // namespace orvel
