#pragma once

#include "editorstate.h"
#include "uienums.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace orvel {

class AppController;
class RibbonBody;
class RibbonTabBar;

// The whole ribbon: the tab bar and, in a rounded card under it, the body of the displayed tab.
// Follows the controller's tab and peek flag, the editor state and the collapse setting.
class Ribbon : public QWidget
{
    Q_OBJECT

public:
    // Needs the settings service (its "init() n'a pas été appelé." error otherwise).
    explicit Ribbon(AppController& app, QWidget* parent = nullptr);

    // The tab to display for a current tab: fixed tabs always, a contextual tab only while the
    // editor state shows it (in a table or frame, an object of its kind), home otherwise.
    static RibbonTabId validTab(RibbonTabId current, const EditorState& state);
    // Whether the editor state shows the tab (always true for the fixed tabs).
    static bool contextualFlag(RibbonTabId tab, const EditorState& state);
    static QString tabLabel(RibbonTabId tab);
    // The colour of a contextual tab; absent for the fixed tabs.
    static std::optional<QColor> tabColor(RibbonTabId tab);
    // ribbonCollapsed set and the body not peeking.
    static bool collapsedForDisplay(bool ribbonCollapsed, bool peek);

    RibbonTabBar* tabBar() const { return m_tabBar; }
    RibbonBody* body() const { return m_body; }
    RibbonTabId displayedTab() const { return m_displayed; }
    bool isCollapsedForDisplay() const { return m_collapsed; }
    // True once the card's open/close animation has settled.
    bool isBodySettled() const;

    // The quick-settings and quick-access bars at the right of the tab bar.
    void setTrailingWidgets(QWidget* quickSettings, QWidget* quickAccess);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuild();
    void showBody(bool show, bool animate);

    AppController& m_app;
    RibbonTabBar* m_tabBar;
    QWidget* m_card;
    RibbonBody* m_body;
    QVariantAnimation* m_cardAnimation;
    RibbonTabId m_displayed = RibbonTabId::home;
    bool m_collapsed = false;
    bool m_resetPending = false;
};

} // namespace orvel
