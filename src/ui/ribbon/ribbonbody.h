#pragma once

#include "uienums.h"

#include <QWidget>

#include <map>

class QScrollArea;

namespace orvel {

class AppController;
class BigLogo;
class RibbonSmallButton;

// The ribbon's lower band: the logo, then the groups of the displayed tab in a horizontally
// scrollable area, and the collapse/pin button at the bottom right.
class RibbonBody : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBody(AppController& app, QWidget* parent = nullptr);

    void setTab(RibbonTabId tab);
    RibbonTabId tab() const { return m_tab; }
    // The content of the displayed tab.
    QWidget* content() const;
    // Updates the pin button for the collapse setting.
    void setCollapsedSetting(bool collapsed);
    // Drops the built tab contents (after a language change).
    void rebuild();

    BigLogo* logo() const { return m_logo; }
    RibbonSmallButton* pinButton() const { return m_pin; }

    static constexpr int kHeight = 96;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* bodyFor(RibbonTabId tab);
    void placePin();
    void updateScrollBar();

    AppController& m_app;
    BigLogo* m_logo;
    QScrollArea* m_scroll;
    RibbonSmallButton* m_pin;
    std::map<RibbonTabId, QWidget*> m_bodies;
    RibbonTabId m_tab = RibbonTabId::home;
    bool m_hasTab = false;
};

} // namespace orvel
