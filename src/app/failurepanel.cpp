/*
 * Builds a dimmed backdrop with a white card at its centre that holds a title, a message and one
 * button. The constructor sets everything up once, with Qt parents owning the widgets; afterwards
 * the class paints the backdrop and closes the enclosing window on a click.
 */
#include "failurepanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

FailurePanel::FailurePanel(const QString& title, const QString& message, const S& strings,
                           QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("failureCard"));
    card->setFixedWidth(520);
    card->setAttribute(Qt::WA_StyledBackground);
    // The background rule names the card by its object name, so that the white box and rounded
    // corners do not cascade to the widgets inside it.
    card->setStyleSheet(QStringLiteral(
        "#failureCard { background: white; border-radius: 14px; }"
        "QLabel { color: #1F2937; background: transparent; }"
        "QPushButton { background: #1E4FD8; color: white; border: none; border-radius: 8px;"
        " padding: 8px 22px; font-weight: 600; }"
        "QPushButton:hover { background: #2D63F0; }"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);

    auto* titleLabel = new QLabel(title, card);
    QFont tf = titleLabel->font();
    tf.setBold(true);
    tf.setPixelSize(19);
    titleLabel->setFont(tf);
    titleLabel->setWordWrap(true);
    titleLabel->setObjectName(QStringLiteral("failureTitle"));

    auto* messageLabel = new QLabel(message, card);
    messageLabel->setWordWrap(true);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The text can contain a file path and a system error, so it is shown literally rather than
    // tested for markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setObjectName(QStringLiteral("failureMessage"));

    m_quit = new QPushButton(strings.quit(), card);
    m_quit->setCursor(Qt::PointingHandCursor);
    // window() is looked up at the click and gives the top-level window, not just this panel.
    connect(m_quit, &QPushButton::clicked, this, [this] { window()->close(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_quit);

    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    layout->addLayout(buttons);
    outer->addWidget(card, 0, Qt::AlignCenter);
}

void FailurePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The alpha comes to 137 of 255 (137.7 cut to an integer), so whatever the parent painted
    // stays visible underneath.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.54)));
}

} // namespace orvel
