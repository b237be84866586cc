#pragma once

#include "editorstate.h"
#include "uienums.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace orvel {

class AppController;
class BigLogo;
class FileButton;
class Tab;

// The ribbon's top row: File button, the fixed tabs, the contextual tabs of the selection and
// two trailing slots for the quick-settings and quick-access bars.
class RibbonTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonTabBar(AppController& app, QWidget* parent = nullptr);

    // Shows effective as selected, the contextual tabs the state calls for and, while the
    // ribbon is collapsed for display, the small logo.
    void setDisplay(RibbonTabId effective, const EditorState& state, bool collapsed);

    // Pointer-down on a tab, now or at a given time (milliseconds since the epoch).
    void onDown(RibbonTabId tab);
    void onDown(RibbonTabId tab, qint64 nowMs);

    // The two bars built elsewhere; either may be null. The tab bar takes ownership.
    void setTrailingWidgets(QWidget* quickSettings, QWidget* quickAccess);
    void retranslate();

    Tab* tab(RibbonTabId id) const { return m_tabs.at(id); }
    // A contextual tab is shown only while the editor state calls for it; fixed tabs always are.
    bool isTabShown(RibbonTabId id) const;
    FileButton* fileButton() const { return m_file; }
    BigLogo* smallLogo() const { return m_logo; }

    // A press on the same tab less than 380 ms after the previous one.
    static bool isDoublePress(std::optional<RibbonTabId> lastTab, qint64 lastMs, RibbonTabId tab,
                              qint64 nowMs);
    // The peek flag after a single press while the ribbon is collapsed: a press on another tab
    // opens the body there, a second press on the peeking tab closes it.
    static bool peekAfterDown(bool peek, RibbonTabId current, RibbonTabId tab);
    // The first instant of 2000: the first press is never a double press.
    static qint64 initialDownMs();

    static constexpr int kHeight = 42;
    static constexpr qint64 kDoublePressMs = 380;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContextual(RibbonTabId id, bool show);
    // Scrolls the row of tabs so that the tab is whole in view, when the row is too narrow for
    // them all.
    void reveal(Tab* tab);

    AppController& m_app;
    BigLogo* m_logo;
    QWidget* m_logoGap;
    FileButton* m_file;
    std::map<RibbonTabId, Tab*> m_tabs;
    std::map<RibbonTabId, bool> m_shown;
    QScrollArea* m_scroll;
    QPointer<Tab> m_revealed; // the tab last scrolled into sight
    QHBoxLayout* m_trailing;
    QWidget* m_quickSettings = nullptr;
    QWidget* m_quickAccess = nullptr;
    std::optional<RibbonTabId> m_lastTab;
    qint64 m_lastDownMs;
};

} // namespace orvel
