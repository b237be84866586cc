#include "noticebar.h"

#include "localization.h"
#include "ovtheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace orvel {

NoticeBar::NoticeBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noticeBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("noticeText"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("noticeClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setToolTip(S::current().close());
    close->setAccessibleName(S::current().close());
    layout->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] {
        setText({});
        emit closed();
    });
    hide();
}

void NoticeBar::setText(const QString& text)
{
    // The text colour of the current theme; a theme change rebuilds the window, which sets the
    // text again.
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, OvPalette::of(this).text);
    m_label->setPalette(labelPalette);
    m_label->setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

QString NoticeBar::text() const
{
    return m_label->text();
}

void NoticeBar::paintEvent(QPaintEvent*)
{
    // The surface of the ribbon with a line below: present, but not an alarm.
    const OvPalette& palette = OvPalette::of(this);
    QPainter p(this);
    p.fillRect(rect(), palette.surface);
    p.setPen(palette.divider);
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace orvel
