/*
 * Draws a strip of text and icon items and keeps them in step with the application. A local copy
 * of the statistics feeds the count texts: new statistics replace it, and a settings change
 * rewrites the texts from the same copy in the current language. Clicks on the view buttons ask
 * the controller for a mode, and the highlight follows from the controller's signal. Each item
 * measures and paints itself, so its size hint and its painting must agree on font, gap and
 * padding.
 */
#include "statusbar.h"

#include "appcontroller.h"
#include "localization.h"
#include "ovtheme.h"
#include "settingsservice.h"
#include "zoomcontrol.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

namespace {

constexpr int kPadding = 8;
constexpr int kIconGap = 6;
constexpr int kViewGap = 10;

QFont itemFont()
{
    return AppTheme::font(12);
}

} // namespace

StatusItem::StatusItem(std::optional<Icon> icon, QWidget* parent)
    : HoverSurface(parent)
    , m_icon(icon)
{
    setRadius(4);
    setFixedHeight(kHeight);
    setFont(itemFont());
}

void StatusItem::setText(const QString& text)
{
    // refreshTexts sets every text again, so equal ones stop here and cost no new layout.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void StatusItem::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment does not enter sizeHint, so a repaint is enough.
    update();
}

void StatusItem::setPadding(int padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

// With padding 8 and a 50 px text, an item with an icon is 16 + 14 + 6 + 50 = 86 wide. An icon
// alone takes 14 + 12 = 26 whatever the padding, and an item with neither keeps its 16 px of
// padding.
QSize StatusItem::sizeHint() const
{
    int width = 2 * m_padding;
    if (m_icon)
        width += kIconSize;
    if (!m_text.isEmpty())
        width += (m_icon ? kIconGap : 0) + fontMetrics().horizontalAdvance(m_text);
    return QSize(m_text.isEmpty() && m_icon ? kIconSize + 12 : width, kHeight);
}

void StatusItem::paintContent(QPainter& painter, const QRectF& rect)
{
    const OvPalette& palette = OvPalette::of(this);
    const QRectF inner = rect.adjusted(m_padding, 0, -m_padding, 0);
    double x = inner.left();
    if (m_icon) {
        QRectF box(0, rect.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
        // An icon without text is centred on the full rect; beside a text it starts at the left
        // padding.
        box.moveLeft(m_text.isEmpty() ? rect.center().x() - kIconSize / 2.0 : x);
        Icons::paint(painter, *m_icon, box, isActive() ? OvColors::blue() : palette.icon);
        x += kIconSize + kIconGap;
    }
    if (!m_text.isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette.text);
        // The icon and its gap are taken off the left first, so the alignment applies to the space
        // that remains.
        const QRectF textRect(x, rect.top(), inner.right() - x, rect.height());
        painter.drawText(m_icon ? textRect : QRectF(inner), int(m_alignment), m_text);
    }
}

// Copying the bridge's present statistics lets the first refreshTexts show them without waiting
// for statsChanged.
StatusBar::StatusBar(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_stats(app.bridge().stats())
{
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    // The top margin keeps the items clear of the 1 px border line painted at y = 0.
    layout->setContentsMargins(kPadding, 1, kPadding, 0);
    layout->setSpacing(2);

    m_page = new StatusItem(std::nullopt, this);
    m_page->setObjectName(QStringLiteral("pageItem"));
    layout->addWidget(m_page);

    m_words = new StatusItem(std::nullopt, this);
    m_words->setObjectName(QStringLiteral("wordsItem"));
    // The lambda reads m_stats at click time, so showStatistics gets the latest counts, not those
    // from construction.
    m_words->setAction([this] {
        if (m_app.decisions().canAsk())
            m_app.launch(m_app.decisions().showStatistics(m_stats));
    });
    layout->addWidget(m_words);

    m_chars = new StatusItem(std::nullopt, this);
    m_chars->setObjectName(QStringLiteral("charsItem"));
    layout->addWidget(m_chars);

    m_language = new StatusItem(Icon::globe, this);
    m_language->setObjectName(QStringLiteral("languageItem"));
    layout->addWidget(m_language);
    layout->addStretch(1);

    m_readMode = new StatusItem(Icon::book, this);
    m_readMode->setObjectName(QStringLiteral("readModeButton"));
    m_readMode->setAction([this] { m_app.setReadingMode(true); });
    layout->addWidget(m_readMode);

    m_printLayout = new StatusItem(Icon::page, this);
    m_printLayout->setObjectName(QStringLiteral("printLayoutButton"));
    m_printLayout->setAction([this] { m_app.setReadingMode(false); });
    layout->addWidget(m_printLayout);
    layout->addSpacing(kViewGap);

    m_zoom = new ZoomControl(app, this);
    m_zoom->setObjectName(QStringLiteral("zoomControl"));
    layout->addWidget(m_zoom);

    connect(&app.bridge(), &EditorBridge::statsChanged, this, &StatusBar::setStats);
    connect(&app, &AppController::readingModeChanged, this, &StatusBar::refreshViewButtons);
    if (SettingsService::isInitialized())
        connect(&SettingsService::instance(), &SettingsService::changed, this,
                &StatusBar::refreshTexts);
    // Both refreshes write to the items, so they must come after all of them are created.
    refreshTexts();
    refreshViewButtons();
}

QString StatusBar::pageText(const S& s, const DocStats& stats)
{
    return s.pageOf(stats.currentPage, stats.pages);
}

QString StatusBar::wordsText(const S& s, qint64 words)
{
    return s.wordCount(words);
}

QString StatusBar::charsText(const S& s, qint64 chars)
{
    return s.charCount(chars);
}

void StatusBar::setStats(const DocStats& stats)
{
    m_stats = stats;
    refreshTexts();
}

void StatusBar::refreshTexts()
{
    const S s = S::current();
    m_page->setText(pageText(s, m_stats));
    m_words->setText(wordsText(s, m_stats.words));
    m_words->setToolTip(s.statistics());
    m_chars->setText(charsText(s, m_stats.chars));
    m_language->setText(s.languageName());
    m_readMode->setToolTip(s.readingMode());
    m_printLayout->setToolTip(s.pageMode());
}

void StatusBar::refreshViewButtons()
{
    m_readMode->setActive(m_app.readingMode());
    m_printLayout->setActive(!m_app.readingMode());
}

void StatusBar::paintEvent(QPaintEvent*)
{
    const OvPalette& palette = OvPalette::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), palette.statusBar);
    painter.fillRect(QRect(0, 0, width(), 1), palette.border);
}

} // namespace orvel
