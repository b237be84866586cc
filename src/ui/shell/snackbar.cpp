/*
 * Shows a brief text as a child widget of a window, so it moves and dies with that window. Each
 * new message replaces the earlier ones, is placed and raised, and starts a timer that hides and
 * deletes it. Until then an event filter on the window places it again after each resize.
 */
#include "snackbar.h"

#include "ovtheme.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace orvel {

SnackBar::SnackBar(QWidget* host, const QString& text)
    : QWidget(host)
    , m_text(text)
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kWidth, kHeight);
    setAccessibleName(text);
    // Follows the window's size so it stays at the bottom centre.
    host->installEventFilter(this);
}

SnackBar* SnackBar::showMessage(QWidget* anchor, const QString& text, int durationMs)
{
    QWidget* host = anchor->window();
    // Deleting at once rather than later keeps two messages from overlapping.
    for (SnackBar* old : host->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* bar = new SnackBar(host, text);
    bar->place();
    bar->show();
    bar->raise();
    // With the bar as context object, the timer is dropped if a newer message deletes the bar
    // first, so the lambda never runs on a dead pointer.
    QTimer::singleShot(durationMs, bar, [bar] {
        bar->hide();
        bar->deleteLater();
    });
    return bar;
}

void SnackBar::place()
{
    const QWidget* host = parentWidget();
    // A 1000 by 700 host gives x = (1000 - 320) / 2 = 340 and y = 700 - 44 - 24 = 632; below 68 px
    // of height, y stays at 0.
    move((host->width() - width()) / 2, std::max(0, host->height() - height() - kBottomMargin));
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    // Inverse colours, like a tooltip turned around, so it reads over any page.
    const OvPalette& palette = OvPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.text);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setPen(palette.isDark() ? QColor(0x1F, 0x24, 0x30) : QColor(Qt::white));
    p.setFont(AppTheme::font(13));
    p.drawText(rect().adjusted(16, 0, -16, 0),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(m_text, Qt::ElideRight, width() - 32));
}

} // namespace orvel
