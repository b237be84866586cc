/*
 * Runs the tab row: presses become calls on AppController, and setDisplay shows the state it is
 * given. onDown does not touch the tabs itself; the selection changes in setDisplay. The tabs live
 * in a scroll area without bars, where m_revealed names the tab to keep in view until the wheel
 * clears it. m_shown holds which tabs are wanted, and showContextual acts only when that changes.
 */
#include "ribbontabbar.h"

#include "appcontroller.h"
#include "filebutton.h"
#include "ribbon.h"
#include "tab.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace orvel {

RibbonTabBar::RibbonTabBar(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_lastDownMs(initialDownMs())
{
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);

    m_logo = new BigLogo([this] { m_app.openBackstage(); }, 28, this);
    row->addWidget(m_logo);
    m_logoGap = new QWidget(this);
    m_logoGap->setFixedWidth(8);
    row->addWidget(m_logoGap);
    m_file = new FileButton([this] { m_app.openBackstage(); }, this);
    row->addWidget(m_file);
    row->addSpacing(6);

    auto* scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip fills the viewport when there is room but does not shrink below its minimum size,
    // which gives the hidden bar a range to scroll.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                        " { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* tabs = new QHBoxLayout(strip);
    tabs->setContentsMargins(0, 4, 0, 4);
    tabs->setSpacing(2);
    for (RibbonTabId id : kRibbonTabs) {
        auto* tab = new Tab(Ribbon::tabLabel(id), Ribbon::tabColor(id), [this, id] { onDown(id); },
                            strip);
        m_tabs[id] = tab;
        // Kept apart from the widget's own visibility, which is false while the window is not
        // shown.
        m_shown[id] = !isContextualTab(id);
        tab->setVisible(m_shown[id]);
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    scroll->setWidget(strip);
    row->addWidget(scroll, 1);
    // The row has no scroll bar: the wheel moves it when the window is too narrow for every tab.
    scroll->viewport()->installEventFilter(this);
    connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_revealed && m_revealed->isVisible())
            m_scroll->ensureWidgetVisible(m_revealed, 8, 0);
    });

    m_trailing = new QHBoxLayout;
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(8);
    row->addLayout(m_trailing);

    m_logo->hide();
    m_logoGap->hide();
    m_tabs[RibbonTabId::home]->setSelected(true);
}

qint64 RibbonTabBar::initialDownMs()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

bool RibbonTabBar::isDoublePress(std::optional<RibbonTabId> lastTab, qint64 lastMs,
                                 RibbonTabId tab, qint64 nowMs)
{
    // An empty lastTab equals no tab. After a press at 1000 ms, one on the same tab at 1379 is
    // double and one at 1380 is not.
    return lastTab == tab && nowMs - lastMs < kDoublePressMs;
}

bool RibbonTabBar::peekAfterDown(bool peek, RibbonTabId current, RibbonTabId tab)
{
    // While peeking at home, a press on home gives false and one on another tab gives true; with
    // no peek the result is true for either.
    return !(peek && tab == current);
}

void RibbonTabBar::onDown(RibbonTabId tab)
{
    onDown(tab, QDateTime::currentMSecsSinceEpoch());
}

void RibbonTabBar::onDown(RibbonTabId tab, qint64 nowMs)
{
    const bool twice = isDoublePress(m_lastTab, m_lastDownMs, tab, nowMs);
    m_lastTab = tab;
    m_lastDownMs = nowMs;
    if (twice) {
        // An earlier press has already selected this tab, so only the ribbon is toggled.
        m_app.toggleRibbon();
        return;
    }
    // Must come before setRibbonTab: the comparison needs the tab that was current before the
    // press, or a press on another tab would look like a second press on the peeking one.
    if (m_app.settings().ribbonCollapsed)
        m_app.setRibbonPeek(peekAfterDown(m_app.ribbonPeek(), m_app.ribbonTab(), tab));
    m_app.setRibbonTab(tab);
}

bool RibbonTabBar::isTabShown(RibbonTabId id) const
{
    return m_shown.at(id);
}

void RibbonTabBar::setDisplay(RibbonTabId effective, const EditorState& state, bool collapsed)
{
    m_logo->setVisible(collapsed);
    m_logoGap->setVisible(collapsed);
    for (auto& [id, tab] : m_tabs) {
        if (isContextualTab(id))
            showContextual(id, Ribbon::contextualFlag(id, state));
        // Read before setSelected overwrites it. Only a newly selected tab is revealed here, so
        // repeated calls with the same tab leave a row moved by the wheel where it is.
        const bool newlySelected = id == effective && !tab->isSelected();
        tab->setSelected(id == effective);
        if (newlySelected)
            reveal(tab);
    }
}

void RibbonTabBar::reveal(Tab* tab)
{
    // Once the row has laid the tab out, and again whenever the row's range changes (it grows
    // after the tab's last widening), until the wheel moves the row.
    m_revealed = tab;
    QTimer::singleShot(0, tab, [this, tab] {
        // Another selection or a turn of the wheel in the meantime makes this request stale.
        if (tab->isVisible() && m_revealed == tab)
            m_scroll->ensureWidgetVisible(tab, 8, 0);
    });
}

bool RibbonTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const int steps = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        if (bar->maximum() > 0 && steps != 0) {
            // Otherwise a waiting reveal or the next range change would pull the row back.
            m_revealed = nullptr;
            // A usual wheel notch of 120 moves the row by 60 px; turning up gives a positive value
            // and goes towards the first tab.
            bar->setValue(bar->value() - steps / 2);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RibbonTabBar::showContextual(RibbonTabId id, bool show)
{
    // setDisplay calls this each time, so an unchanged tab has to leave here or its animation
    // would start over.
    if (m_shown[id] == show)
        return;
    m_shown[id] = show;
    Tab* tab = m_tabs.at(id);
    if (!show) {
        tab->hide();
        return;
    }
    // Appears by widening from nothing and fading in over 220 ms.
    tab->setMaximumWidth(0);
    tab->show();
    auto* fade = new QGraphicsOpacityEffect(tab);
    fade->setOpacity(0);
    tab->setGraphicsEffect(fade);
    auto* appear = new QParallelAnimationGroup(tab);
    auto* grow = new QPropertyAnimation(tab, "maximumWidth", appear);
    grow->setDuration(220);
    grow->setStartValue(0);
    // The growth ends at the natural width. The limit is lifted afterwards, so a longer label can
    // still widen the tab.
    grow->setEndValue(tab->sizeHint().width());
    grow->setEasingCurve(QEasingCurve::OutCubic);
    auto* opacity = new QPropertyAnimation(fade, "opacity", appear);
    opacity->setDuration(220);
    opacity->setStartValue(0.0);
    opacity->setEndValue(1.0);
    appear->addAnimation(grow);
    appear->addAnimation(opacity);
    connect(appear, &QAbstractAnimation::finished, tab, [this, tab] {
        tab->setMaximumWidth(QWIDGETSIZE_MAX);
        tab->setGraphicsEffect(nullptr);
        // A tab that comes with the selection is not left out of sight at the row's end.
        reveal(tab);
    });
    appear->start(QAbstractAnimation::DeleteWhenStopped);
}

void RibbonTabBar::setTrailingWidgets(QWidget* quickSettings, QWidget* quickAccess)
{
    // A bar passed in again, in either slot, is kept. One that is dropped is deleted only once
    // control is back in the event loop, so it may itself have led to this call.
    for (QWidget* old : {m_quickSettings, m_quickAccess}) {
        if (old && old != quickSettings && old != quickAccess)
            old->deleteLater();
    }
    // Deletes the layout items only; the bars they hold stay alive.
    while (m_trailing->count() > 0)
        delete m_trailing->takeAt(0);
    m_quickSettings = quickSettings;
    m_quickAccess = quickAccess;
    for (QWidget* bar : {quickSettings, quickAccess}) {
        if (bar) {
            m_trailing->addWidget(bar, 0, Qt::AlignVCenter);
            bar->show();
        }
    }
}

void RibbonTabBar::retranslate()
{
    m_file->retranslate();
    // Covers hidden contextual tabs as well, so they appear later with the current label.
    for (auto& [id, tab] : m_tabs)
        tab->setLabel(Ribbon::tabLabel(id));
}

} // namespace orvel
