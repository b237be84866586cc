/*
 * Keeps the tab bar and the body in step with the controller, the editor and the settings. The
 * connected change signals all end in refresh, which reads the current state afresh, picks a tab
 * that can be displayed and passes it to both children. m_collapsed holds the state last applied
 * to the card, and showBody is called when it changes, to animate the card's height or switch it
 * at once. A rebuild request first renews the tab bar's texts and the tab bodies, then takes the
 * same path.
 */
#include "ribbon.h"

#include "appcontroller.h"
#include "localization.h"
#include "ovtheme.h"
#include "ribbonbody.h"
#include "ribbontabbar.h"
#include "settingsservice.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvel {

namespace {

constexpr int kCardPadding = 2;
// The card layout uses the same padding above and below, which leaves the body exactly its own
// height.
constexpr int kCardHeight = RibbonBody::kHeight + 2 * kCardPadding;

// The rounded surface card the body sits in.
class RibbonCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const OvPalette& pal = OvPalette::of(this);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(pal.surface);
        // The half-pixel inset centres the 1 px pen on the pixels, so the outline stays sharp and
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// The contextual tabs and the editor state that shows each.
using TabCondition = bool (*)(const EditorState&);
// A tab without an entry here counts as fixed in contextualFlag and is always allowed, so a new
// contextual tab needs a line here as well as a colour in tabColor.
const std::pair<RibbonTabId, TabCondition> kContextualTabs[] = {
    {RibbonTabId::table, [](const EditorState& s) { return s.table.inTable; }},
    {RibbonTabId::image, [](const EditorState& s) { return s.isObject("image"); }},
    {RibbonTabId::shape, [](const EditorState& s) { return s.isObject("shape"); }},
    {RibbonTabId::artText, [](const EditorState& s) { return s.isObject("artText"); }},
    {RibbonTabId::cadre, [](const EditorState& s) { return s.inCadre; }},
};

} // namespace

Ribbon::Ribbon(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_cardAnimation(new QVariantAnimation(this))
{
    // Fails with the settings service's own message when the settings are not loaded.
    SettingsService& settings = SettingsService::instance();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 6);
    column->setSpacing(0);
    m_tabBar = new RibbonTabBar(app, this);
    column->addWidget(m_tabBar);
    m_card = new RibbonCard(this);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, kCardPadding, 0, kCardPadding);
    m_body = new RibbonBody(app, m_card);
    cardLayout->addWidget(m_body);
    m_card->setFixedHeight(kCardHeight);
    column->addWidget(m_card);
    // Given more height than it needs, the ribbon keeps to the top.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_cardAnimation->setDuration(220);
    m_cardAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_cardAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_card->setFixedHeight(v.toInt()); });
    // An opening animation ends here too and must leave the card visible, hence the test. Stopping
    // an animation early does not emit this signal.
    connect(m_cardAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_collapsed)
            m_card->hide();
    });

    connect(&app, &AppController::ribbonTabChanged, this, &Ribbon::refresh);
    connect(&app, &AppController::ribbonPeekChanged, this, &Ribbon::refresh);
    connect(&app, &AppController::rebuildRequested, this, &Ribbon::rebuild);
    connect(&app.bridge(), &EditorBridge::stateChanged, this, &Ribbon::refresh);
    connect(&settings, &SettingsService::changed, this, &Ribbon::refresh);

    // m_collapsed takes its real value before the first refresh, which then finds no difference
    // and leaves the card as the unanimated showBody call set it.
    m_collapsed = collapsedForDisplay(app.settings().ribbonCollapsed, app.ribbonPeek());
    showBody(!m_collapsed, false);
    refresh();
}

RibbonTabId Ribbon::validTab(RibbonTabId current, const EditorState& state)
{
    // This changes only what is displayed; refresh corrects the tab stored in the controller
    // separately.
    return contextualFlag(current, state) ? current : RibbonTabId::home;
}

bool Ribbon::contextualFlag(RibbonTabId tab, const EditorState& state)
{
    for (const auto& [id, shown] : kContextualTabs) {
        if (id == tab)
            return shown(state);
    }
    return true;
}

QString Ribbon::tabLabel(RibbonTabId tab)
{
    const S s = S::current();
    switch (tab) {
    case RibbonTabId::home:
        return s.tabHome();
    case RibbonTabId::insert:
        return s.tabInsert();
    case RibbonTabId::layout:
        return s.tabLayout();
    case RibbonTabId::review:
        return s.tabReview();
    case RibbonTabId::view:
        return s.tabView();
    case RibbonTabId::table:
        return s.tabTable();
    case RibbonTabId::image:
        return QStringLiteral("Image");
    case RibbonTabId::shape:
        return s.tabShape();
    case RibbonTabId::artText:
        return s.tabArtText();
    case RibbonTabId::cadre:
        return s.tabCadre();
    }
    return {};
}

std::optional<QColor> Ribbon::tabColor(RibbonTabId tab)
{
    switch (tab) {
    case RibbonTabId::table:
        return QColor(0x16A34A);
    case RibbonTabId::image:
        return QColor(0x8B5CF6);
    case RibbonTabId::shape:
        return QColor(0x0EA5E9);
    case RibbonTabId::artText:
        return QColor(0xF08A00);
    case RibbonTabId::cadre:
        return QColor(0xE11D48);
    default:
        return std::nullopt;
    }
}

bool Ribbon::collapsedForDisplay(bool ribbonCollapsed, bool peek)
{
    // A peek wins over the setting without changing it: with both flags true the body is shown,
    // and it closes again when the peek ends.
    return ribbonCollapsed && !peek;
}

bool Ribbon::isBodySettled() const
{
    // isHidden reports the card's own hide flag, not whether it is on screen, so the answer also
    // holds while the window is not shown.
    return m_cardAnimation->state() != QAbstractAnimation::Running
           && m_card->isHidden() == m_collapsed;
}

void Ribbon::setTrailingWidgets(QWidget* quickSettings, QWidget* quickAccess)
{
    m_tabBar->setTrailingWidgets(quickSettings, quickAccess);
}

void Ribbon::refresh()
{
    const EditorState& state = m_app.bridge().state();
    const RibbonTabId current = m_app.ribbonTab();
    m_displayed = validTab(current, state);
    // The flag lets several refreshes in a row share one pending correction.
    if (m_displayed != current && !m_resetPending) {
        // The stored tab is corrected after this frame, never while the ribbon is being built.
        m_resetPending = true;
        QTimer::singleShot(0, this, [this] {
            m_resetPending = false;
            // Checked again because the tab or the editor state may have changed since the timer
            // was set, for instance with the caret back in a table.
            if (validTab(m_app.ribbonTab(), m_app.bridge().state()) != m_app.ribbonTab())
                m_app.setRibbonTab(RibbonTabId::home);
        });
    }
    const bool collapsedSetting = m_app.settings().ribbonCollapsed;
    const bool collapsed = collapsedForDisplay(collapsedSetting, m_app.ribbonPeek());
    m_tabBar->setDisplay(m_displayed, state, collapsed);
    m_body->setCollapsedSetting(collapsedSetting);
    m_body->setTab(m_displayed);
    if (collapsed != m_collapsed) {
        m_collapsed = collapsed;
        // A ribbon that is not on screen switches at once instead of animating unseen.
        showBody(!collapsed, isVisible());
    }
}

void Ribbon::showBody(bool show, bool animate)
{
    // A running animation would go on overwriting the height set below.
    m_cardAnimation->stop();
    if (!animate) {
        m_card->setFixedHeight(kCardHeight);
        m_card->setVisible(show);
        return;
    }
    // Starting from the present height makes a reversal smooth: a card caught at 40 px while
    // closing opens again from 40. A hidden card must count as 0, since the unanimated path hides
    // it at full height.
    const int from = m_card->isHidden() ? 0 : m_card->height();
    m_card->setFixedHeight(from);
    // The card has to be visible while it closes as well; the finished handler hides it
    // afterwards.
    m_card->show();
    m_cardAnimation->setStartValue(from);
    m_cardAnimation->setEndValue(show ? kCardHeight : 0);
    m_cardAnimation->start();
}

void Ribbon::rebuild()
{
    m_tabBar->retranslate();
    m_body->rebuild();
    // Runs last so that the retranslated tab bar and the new bodies receive the current tab, state
    // and collapse flag.
    refresh();
    update();
}

void Ribbon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), OvPalette::of(this).chrome);
}

} // namespace orvel
