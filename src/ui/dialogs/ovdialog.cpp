/*
 * Draws a dialog frame, sizes and places it over a window, and lets a coroutine wait for its
 * result. The constructor stacks header, scroll area and button row; setContent() and addAction()
 * fill them, and showEvent() measures and places the whole through fitToContent() before it gives
 * out the focus. Closing ends in done(), whose first call emits finished and so resumes
 * runDialog(). That schedules the deletion, so a caller must not keep using the pointer after the
 * wait.
 */
#include "ovdialog.h"

#include "dialogbuttons.h"
#include "ovtheme.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace orvel {

namespace {

// The icon centred in a rounded square tinted with its colour.
class IconBadge : public QWidget
{
public:
    IconBadge(Icon icon, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_color(color)
    {
        setFixedSize(OvDialog::kIconBox, OvDialog::kIconBox);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        const qreal inset = (OvDialog::kIconBox - OvDialog::kIconSize) / 2.0;
        Icons::paint(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                    m_color);
    }

private:
    Icon m_icon;
    QColor m_color;
};

} // namespace

OvDialog::OvDialog(QWidget* context, const QString& title, std::optional<Icon> icon, int width,
                   std::optional<QColor> iconColor)
    : QDialog(context)
    , m_title(title)
    , m_iconColor(iconColor.value_or(accentColor()))
    , m_width(width)
    , m_context(context)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Leaves the corners outside the rounded card clear; paintEvent() draws the card itself.
    setAttribute(Qt::WA_TranslucentBackground);
    // The application style gives dialogs a square background; the card paints its own.
    setStyleSheet(QStringLiteral("orvel--OvDialog { background: transparent; }"));
    setWindowTitle(title);

    const OvPalette& palette = OvPalette::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(0);

    if (!title.isEmpty() || icon) {
        m_header = new QWidget(this);
        auto* header = new QHBoxLayout(m_header);
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(kTitleGap);
        if (icon)
            header->addWidget(new IconBadge(*icon, m_iconColor, m_header));
        m_titleLabel = new QLabel(title, m_header);
        m_titleLabel->setObjectName(QStringLiteral("dialogTitle"));
        m_titleLabel->setFont(AppTheme::font(18, QFont::DemiBold));
        m_titleLabel->setWordWrap(true);
        QPalette titlePalette = m_titleLabel->palette();
        titlePalette.setColor(QPalette::WindowText, palette.text);
        m_titleLabel->setPalette(titlePalette);
        header->addWidget(m_titleLabel, 1);
        layout->addWidget(m_header);
        layout->addSpacing(kContentGap);
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. With the horizontal bar off, tall content scrolls
    // while wide content has to fit or wrap.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);

    m_actionRow = new QWidget(this);
    m_actionLayout = new QHBoxLayout(m_actionRow);
    m_actionLayout->setContentsMargins(0, kActionsGap, 0, 0);
    m_actionLayout->setSpacing(kButtonSpacing);
    m_actionLayout->addStretch(1);
    m_actionRow->hide();
    layout->addWidget(m_actionRow);

    setFixedWidth(m_width);
}

void OvDialog::setContent(QWidget* content)
{
    // takeWidget() gives up the scroll area's ownership, so the old content must be deleted here.
    // deleteLater() lets one of its own handlers make the replacement.
    if (m_content)
        m_scroll->takeWidget()->deleteLater();
    m_content = content;
    m_scroll->setWidget(content);
    // setWidget turns the fill on; the card's colour must show through.
    content->setAutoFillBackground(false);
    if (isVisible())
        fitToContent();
}

void OvDialog::addAction(QAbstractButton* button)
{
    button->setParent(m_actionRow);
    m_actionLayout->addWidget(button);
    m_actions.append(button);
    m_actionRow->show();
    auto* primary = qobject_cast<PrimaryButton*>(button);
    // A choice made earlier, by setInitialFocus() or by a previous primary button, is kept.
    if (primary && primary->autofocus() && !m_initialFocus)
        m_initialFocus = primary;
}

void OvDialog::done(int result)
{
    if (m_done)
        return;
    // Set before QDialog::done(), which emits finished, so a handler that ends the dialog again is
    // stopped by the test above.
    m_done = true;
    // Hand the keyboard back to the window underneath; not every platform does it on its own.
    QWidget* window = m_context ? m_context->window() : nullptr;
    // Read before closing, which takes the active state away. If the dialog was not active, the
    // user is working elsewhere and the window below is not pulled forward.
    const bool wasActive = isActiveWindow();
    QDialog::done(result);
    if (window && wasActive && window->isVisible())
        window->activateWindow();
}

void OvDialog::reject()
{
    if (m_dismissible)
        QDialog::reject();
}

QColor OvDialog::accentColor()
{
    return OvPalette::of().isDark() ? OvColors::blueLight() : OvColors::blue();
}

QLabel* OvDialog::messageLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("message"));
    label->setFont(AppTheme::font(14));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    // Escaping comes first; done later, it would turn the inserted line breaks into visible text.
    // Markup in the message shows as plain characters.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    label->setText(QStringLiteral("<div style=\"line-height:145%\">") + html
                   + QStringLiteral("</div>"));
    return label;
}

// An 800 px window gives 800 - 64 = 736; one under 64 px gives 0 and not a negative height.
int OvDialog::maxHeight(int windowHeight)
{
    return std::max(0, windowHeight - 2 * kWindowMargin);
}

QRect OvDialog::placement(const QRect& window, const QSize& size)
{
    QRect r(QPoint(), size);
    r.moveCenter(window.center());
    const QRect inner =
        window.adjusted(kWindowMargin, kWindowMargin, -kWindowMargin, -kWindowMargin);
    // QRect::right() is left + width - 1, hence the + 1. The test also protects std::clamp(),
    // whose lower bound must not exceed the upper: in a window 1000 px wide starting at 0, a 950
    // px dialog would have the bounds 32 and 968 - 950 = 18. Such a dialog just stays centred.
    if (size.width() <= inner.width())
        r.moveLeft(std::clamp(r.left(), inner.left(), inner.right() + 1 - size.width()));
    if (size.height() <= inner.height())
        r.moveTop(std::clamp(r.top(), inner.top(), inner.bottom() + 1 - size.height()));
    return r;
}

QRect OvDialog::windowRect() const
{
    if (m_context) {
        QWidget* window = m_context->window();
        return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

// Adds up the fixed parts as chrome and gives the content what is left of the room. With 736 px of
// room and 160 px of chrome, content 700 px high gets 576 and scrolls. The sums repeat the
// paddings and gaps of the constructor's layout, so the two must change together.
void OvDialog::fitToContent()
{
    const int inner = m_width - 2 * kPadding;
    int contentHeight = 0;
    if (m_content) {
        // Wrapped text needs the height for this exact width; its size hint may assume another.
        contentHeight = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner)
                                                       : m_content->sizeHint().height();
        contentHeight = std::max({contentHeight, m_content->minimumSizeHint().height(),
                                  m_content->minimumHeight()});
    }
    int chrome = 2 * kPadding;
    if (m_header) {
        const int headerHeight = m_header->hasHeightForWidth() ? m_header->heightForWidth(inner)
                                                               : m_header->sizeHint().height();
        chrome += std::max(kIconBox, headerHeight) + kContentGap;
    }
    // The row's size hint already contains kActionsGap, the top margin of its layout.
    if (!m_actions.isEmpty())
        chrome += m_actionRow->sizeHint().height();

    const QRect window = windowRect();
    int room = maxHeight(window.height());
    if (QScreen* screen = this->screen())
        room = std::min(room, screen->availableGeometry().height());
    const int scrollHeight = std::max(0, std::min(contentHeight, room - chrome));
    m_scroll->setFixedHeight(scrollHeight);
    setFixedSize(m_width, chrome + scrollHeight);
    move(placement(window, size()).topLeft());
}

void OvDialog::showEvent(QShowEvent* event)
{
    fitToContent();
    QDialog::showEvent(event);
    // A modal dialog takes the keyboard at once, so Enter and Escape reach it.
    activateWindow();
    if (m_initialFocus)
        m_initialFocus->setFocus(Qt::OtherFocusReason);
}

void OvDialog::paintEvent(QPaintEvent*)
{
    const OvPalette& palette = OvPalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.field);
    // Half a pixel inside the edge, the 1 px pen covers whole pixels and is not cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

QCoro::Task<int> runDialog(OvDialog* dialog)
{
    // open() returns at once, so the wait below is in place before the user can close the dialog.
    dialog->open();
    const std::optional<int> result = co_await qCoro(dialog, &QDialog::finished);
    // The coroutine may resume from inside finished, while done() is still running on the dialog,
    // so a direct delete would pull the object from under it.
    dialog->deleteLater();
    // A wait that ends without a result counts as a cancel.
    co_return result.value_or(QDialog::Rejected);
}

} // namespace orvel
