/*
 * Shows the content of one tab at a time in a strip that scrolls sideways, between a logo button
 * and a small pin button in the bottom right corner. Tab contents are created on first use and
 * kept in m_bodies, so returning to a tab finds the same widget. The scroll area holds only the
 * body on show: setTab takes the old one back before installing the next. rebuild empties the
 * cache, so bodies are made anew.
 */
#include "ribbonbody.h"

#include "appcontroller.h"
#include "filebutton.h"
#include "localization.h"
#include "ribbongroup.h"
#include "ribbonsmallbutton.h"
#include "tabbodies.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

namespace orvel {

RibbonBody::RibbonBody(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
{
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // The right margin leaves room for the pin, which is 22 px wide, sits 4 px from the edge and
    // is placed by placePin instead of this layout.
    row->setContentsMargins(10, 0, 28, 0);
    row->setSpacing(8);
    m_logo = new BigLogo([this] { m_app.openBackstage(); }, std::nullopt, this);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    row->addWidget(new RibbonSeparator(this), 0, Qt::AlignVCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                        " { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    row->addWidget(m_scroll, 1);
    m_pin = new RibbonSmallButton(
        {.icon = Icon::chevronUp, .action = [this] { m_app.toggleRibbon(); }}, this);
    m_pin->setFixedSize(22, 20);
    setCollapsedSetting(false);
    setTab(RibbonTabId::home);
}

QWidget* RibbonBody::bodyFor(RibbonTabId tab)
{
    auto it = m_bodies.find(tab);
    if (it != m_bodies.end())
        return it->second;
    QWidget* body = createTabBody(tab, m_app, this);
    body->hide();
    m_bodies[tab] = body;
    return body;
}

QWidget* RibbonBody::content() const
{
    return m_scroll->widget();
}

void RibbonBody::setTab(RibbonTabId tab)
{
    // rebuild clears m_hasTab to get past this test and install the same tab again.
    if (m_hasTab && tab == m_tab)
        return;
    const bool animate = m_hasTab && isVisible();
    m_tab = tab;
    m_hasTab = true;
    // setWidget deletes the widget it replaces, so the cached body must be taken out first.
    // takeWidget leaves it without a parent, and this widget becomes its owner again.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->setParent(this);
        old->hide();
    }
    QWidget* body = bodyFor(tab);
    // The scroll area does not resize its content, so the body must get its size here.
    body->adjustSize();
    m_scroll->setWidget(body);
    body->show();
    updateScrollBar();
    if (!animate)
        return;
    // The new content fades in while rising from 4 % of its height.
    auto* fade = new QGraphicsOpacityEffect(body);
    fade->setOpacity(0);
    body->setGraphicsEffect(fade);
    auto* opacity = new QPropertyAnimation(fade, "opacity", fade);
    opacity->setDuration(220);
    opacity->setStartValue(0.0);
    opacity->setEndValue(1.0);
    // The effect is needed only for the fade; once it is removed the body paints directly again.
    connect(opacity, &QPropertyAnimation::finished, body,
            [body] { body->setGraphicsEffect(nullptr); });
    opacity->start(QAbstractAnimation::DeleteWhenStopped);
    // Read after setWidget has placed the body, so that the rise ends where the scroll area wants
    // it.
    const QPoint rest = body->pos();
    auto* rise = new QPropertyAnimation(body, "pos", body);
    rise->setDuration(220);
    rise->setEasingCurve(QEasingCurve::OutCubic);
    rise->setStartValue(rest + QPoint(0, int(body->height() * 0.04)));
    rise->setEndValue(rest);
    rise->start(QAbstractAnimation::DeleteWhenStopped);
}

void RibbonBody::setCollapsedSetting(bool collapsed)
{
    m_pin->setIcon(collapsed ? Icon::pin : Icon::chevronUp);
    m_pin->setTooltip(collapsed ? S::current().pinRibbon() : S::current().collapseRibbon());
}

void RibbonBody::rebuild()
{
    // Taken out first so that the scroll area does not keep a body about to be deleted; m_bodies
    // still holds the pointer for the loop.
    m_scroll->takeWidget();
    for (auto& [id, body] : m_bodies)
        body->deleteLater();
    m_bodies.clear();
    m_hasTab = false;
    // m_tab still names the tab on show, and with m_hasTab false its new body appears without
    // animation.
    setTab(m_tab);
    setCollapsedSetting(m_app.settings().ribbonCollapsed);
}

void RibbonBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePin();
    updateScrollBar();
}

void RibbonBody::updateScrollBar()
{
    // Decided here rather than by "as needed", which keeps an empty bar over a content that
    // fits once the theme's style sheet sizes the bar.
    const QWidget* body = content();
    // A body that asks for 900 px in an 800 px area turns the bar on; one of 800 px does not.
    const bool needed = body && body->sizeHint().width() > m_scroll->width();
    m_scroll->setHorizontalScrollBarPolicy(needed ? Qt::ScrollBarAlwaysOn
                                                  : Qt::ScrollBarAlwaysOff);
}

void RibbonBody::placePin()
{
    m_pin->move(width() - m_pin->width() - 4, height() - m_pin->height() - 4);
    // The pin overlaps the row's area, so it has to stay above its siblings.
    m_pin->raise();
}

} // namespace orvel
