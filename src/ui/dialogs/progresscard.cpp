/*
 * Shows that work of unknown length is running. ProgressCard stacks a message, an IndeterminateBar
 * and a hint label that starts hidden. The bar's endless animation supplies a phase from 0 to 1,
 * and each change repaints the sliding segment. A single-shot timer started in the card's
 * constructor calls revealHint, which animates the hint's maximum height and has a visible
 * surrounding OvDialog refit at each step, as setText does after changing the message.
 */
#include "progresscard.h"

#include "localization.h"
#include "ovdialog.h"
#include "ovtheme.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvel {

namespace {

constexpr double kSegment = 0.35;
constexpr int kCycleMs = 1300;
constexpr int kHintGap = 14;

} // namespace

IndeterminateBar::IndeterminateBar(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_animation(new QVariantAnimation(this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kCycleMs);
    m_animation->setLoopCount(-1);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// The start runs from -0.35 to 1, so the segment enters from beyond the left edge and leaves past
// the right one; clamping cuts off what lies outside. At t = 0 this gives (0, 0), at 0.5 (0.325,
// 0.675) and at 1 (1, 1). Being empty at both ends, the segment shows no jump when the loop wraps.
std::pair<double, double> IndeterminateBar::segment(double t)
{
    const double start = -kSegment + (1 + kSegment) * t;
    return {std::clamp(start, 0.0, 1.0), std::clamp(start + kSegment, 0.0, 1.0)};
}

void IndeterminateBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor track = m_color;
    track.setAlphaF(0.2);
    const qreal radius = kHeight / 2.0;
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const auto [from, to] = segment(m_animation->currentValue().toDouble());
    if (to > from) {
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(from * width(), 0, (to - from) * width(), kHeight), radius,
                                radius);
    }
}

void IndeterminateBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void IndeterminateBar::hideEvent(QHideEvent* event)
{
    // The endless loop would otherwise keep asking for repaints while the bar is hidden.
    m_animation->stop();
    QWidget::hideEvent(event);
}

ProgressCard::ProgressCard(const QString& text, std::chrono::milliseconds hintDelay,
                           QWidget* parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    const OvPalette& palette = OvPalette::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("progressText"));
    m_text->setFont(AppTheme::font(15, QFont::Bold));
    m_text->setWordWrap(true);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, palette.text);
    m_text->setPalette(textPalette);
    layout->addWidget(m_text);
    layout->addSpacing(16);
    layout->addWidget(new IndeterminateBar(OvColors::orange(), this));

    m_hint = new QLabel(S::current().firstUseHint(), this);
    m_hint->setObjectName(QStringLiteral("firstUseHint"));
    m_hint->setFont(AppTheme::font(13));
    m_hint->setWordWrap(true);
    // The gap is part of the label, not layout spacing, so it takes no room while the hint is
    // hidden.
    m_hint->setContentsMargins(0, kHintGap, 0, 0);
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, palette.textMuted);
    m_hint->setPalette(hintPalette);
    m_hint->hide();
    layout->addWidget(m_hint);

    // The timer belongs to the card, so it goes away with it.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { revealHint(); });
    m_timer->start(hintDelay);
}

void ProgressCard::setText(const QString& text)
{
    m_text->setText(text);
    // A new text may wrap to another number of lines, so a visible dialog is refitted. A card
    // outside an OvDialog skips this because the cast gives null.
    if (auto* dialog = qobject_cast<OvDialog*>(window()); dialog && dialog->isVisible())
        dialog->fitToContent();
}

void ProgressCard::revealHint()
{
    m_hintShown = true;
    const int full = m_hint->heightForWidth(std::max(1, width()));
    // The cap of 0 must come before show(), or the hint could appear at full height before the
    // animation begins.
    m_hint->setMaximumHeight(0);
    m_hint->show();
    auto* grow = new QVariantAnimation(this);
    grow->setStartValue(0);
    grow->setEndValue(full);
    grow->setDuration(kRevealMs);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hint->setMaximumHeight(value.toInt());
        if (auto* dialog = qobject_cast<OvDialog*>(window()); dialog && dialog->isVisible())
            dialog->fitToContent();
    });
    connect(grow, &QVariantAnimation::finished, this, [this] {
        // Lifting the cap lets the label grow past the measured height if a narrower width later
        // needs more lines.
        m_hint->setMaximumHeight(QWIDGETSIZE_MAX);
        if (auto* dialog = qobject_cast<OvDialog*>(window()); dialog && dialog->isVisible())
            dialog->fitToContent();
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace orvel
