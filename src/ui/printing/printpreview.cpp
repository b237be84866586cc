/*
 * Builds an overlay that covers its parent window and shows a loaded PDF under a gradient header
 * with buttons. showPrintPreview is the asynchronous entry: it prepares Poppler, creates the
 * overlay, opens it and suspends until closed is emitted. The constructor loads the document and
 * wires the buttons, open fades the widget in, and dismiss ends it from the back arrow, the Close
 * button or Escape. While it lives, an event filter on the parent keeps both the same size. The
 * overlay deletes itself after dismiss, so a caller must not keep its pointer beyond the closed
 * signal.
 */
#include "printpreview.h"

#include "localization.h"
#include "pdfimporter.h"
#include "pdfpageview.h"

#include <poppler-qt6.h>

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcorosignal.h>

namespace orvel {

namespace {

// Fill of the Print button; the hover shade is derived from it, so changing this one value changes
// both.
const QColor kPrintOrange(0xFF, 0x9F, 0x1C);

// Paints the header's gradient from left to right across its current width. It keeps its own copy
// of the colours because the constructor's reference may be bound to a temporary default argument.
class HeaderBar final : public QWidget
{
public:
    HeaderBar(const PrintPreviewColors& colors, QWidget* parent)
        : QWidget(parent)
        , m_colors(colors)
    {
        setFixedHeight(PrintPreview::kHeaderHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, m_colors.accent);
        gradient.setColorAt(1, m_colors.accentLight);
        p.fillRect(rect(), gradient);
    }

private:
    PrintPreviewColors m_colors;
};

// Runs draw on a transparent 48 px pixmap scaled by two, so the drawing code works in a 24 x 24
// grid and the icon keeps detail when shown at 24 px. For example, the point (12, 12) lands on
// pixel (24, 24), the middle. The round-capped pen is preset; draw may add a brush.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw, const QColor& color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    return QIcon(pixmap);
}

QIcon backArrowIcon()
{
    return drawnIcon([](QPainter& p) {
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
    }, Qt::white);
}

QIcon printerIcon()
{
    return drawnIcon([](QPainter& p) {
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        // The brush is set only now, so the two shapes above stay outlines and just the sheet at
        // the bottom is filled.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 14, 10, 7));
    }, Qt::white);
}

} // namespace

PrintPreview::PrintPreview(const QString& pdfFile, std::function<void()> printAction,
                           QWidget* window, const PrintPreviewColors& colors)
    : QWidget(window)
    , m_printAction(std::move(printAction))
{
    // Loading comes first because it can throw: at this point no child exists and no event filter
    // is installed on the window.
    std::unique_ptr<Poppler::Document> document = PdfImporter::load(pdfFile);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    const S s = S::current();

    m_header = new HeaderBar(colors, this);
    auto* back = new QToolButton(m_header);
    back->setIcon(backArrowIcon());
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    back->setToolTip(s.close());
    back->setCursor(Qt::PointingHandCursor);
    // The 24 px icon plus 6 px padding on each side makes 36 px, so a radius of 18 turns the hover
    // background into a circle.
    back->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:18px;padding:6px;}"
                                       "QToolButton:hover{background:rgba(255,255,255,40);}"));
    m_back = back;

    auto* title = new QLabel(s.printPreview(), m_header);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(13);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color:white;"));

    auto* print = new QPushButton(printerIcon(), s.print(), m_header);
    print->setIconSize(QSize(18, 18));
    print->setCursor(Qt::PointingHandCursor);
    // darker(110) divides the brightness by 1.1, which gives the slightly deeper hover shade.
    print->setStyleSheet(QStringLiteral(
        "QPushButton{background:%1;color:white;border:none;border-radius:8px;"
        "padding:8px 18px;font-weight:bold;}"
        "QPushButton:hover{background:%2;}")
                             .arg(kPrintOrange.name(), kPrintOrange.darker(110).name()));
    m_print = print;

    auto* close = new QPushButton(s.close(), m_header);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;color:white;border:1px solid rgba(255,255,255,200);"
        "border-radius:8px;padding:7px 18px;}"
        "QPushButton:hover{background:rgba(255,255,255,30);}"));
    m_close = close;

    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(8, 0, 16, 0);
    headerLayout->setSpacing(12);
    headerLayout->addWidget(back);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(print);
    headerLayout->addWidget(close);

    m_view = new PdfPageView(this);
    m_view->setBackground(colors.workspace);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    // The stretch of 1 gives the page view the height left under the fixed header.
    layout->addWidget(m_view, 1);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colors.workspace);
    setPalette(pal);

    connect(back, &QAbstractButton::clicked, this, &PrintPreview::dismiss);
    connect(close, &QAbstractButton::clicked, this, &PrintPreview::dismiss);
    // An empty action makes the button do nothing; calling an empty std::function would throw.
    connect(print, &QAbstractButton::clicked, this, [this] {
        if (m_printAction)
            m_printAction();
    });

    // The filter lets eventFilter follow later resizes of the window; dismiss removes it again.
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    // Hands ownership of the document to the view; the local pointer is empty afterwards.
    m_view->setDocument(std::move(document));
    // An explicit hide keeps the overlay hidden even if its window is shown later; open makes it
    // visible.
    hide();
}

// Matches the window's present size, then animates the opacity from 0 to 1 in 220 ms. The effect
// is set to 0 before show, as otherwise the overlay could flash at full opacity. raise puts it
// above its siblings, and focus goes to the view so that keys act on the preview.
void PrintPreview::open()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    show();
    raise();
    m_view->setFocus();
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(220);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    // The effect would slow every later paint of the pages.
    connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The flag makes repeated calls harmless: the object lives on until the event loop deletes it, and
// a second Escape or click in between must not emit closed twice. closed goes out while the object
// is still whole, and deleteLater lets the button handler that called this return first.
void PrintPreview::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    emit closed();
    deleteLater();
}

// Only observes: the resize is passed on to the base class, so the window still handles it itself.
bool PrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// A key pressed in a focused child arrives here when the child ignores it. Keys other than Escape
// go to the base class.
void PrintPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The file name, action and colours are taken by value because the coroutine outlives the call,
// and references to the caller's temporaries would dangle after the first suspension. window stays
// a plain pointer. Poppler must be prepared before the constructor loads the PDF. If loading
// throws, the exception reaches whoever awaits the task.
QCoro::Task<void> showPrintPreview(QWidget* window, QString pdfFile,
                                   std::function<void()> printAction, PrintPreviewColors colors)
{
    PdfImporter::ensurePoppler();
    auto* preview = new PrintPreview(pdfFile, std::move(printAction), window, colors);
    preview->open();
    co_await qCoro(preview, &PrintPreview::closed);
}

} // namespace orvel
