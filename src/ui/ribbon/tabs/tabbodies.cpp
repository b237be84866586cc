/*
 * Turns a ribbon tab id into a new widget for its content, which is never null.
 */
#include "tabbodies.h"

#include "hometab.h"
#include "layouttab.h"
#include "reviewtab.h"
#include "placeholdertab.h"
#include "ribbon.h"

namespace orvel {

QWidget* createTabBody(RibbonTabId tab, AppController& app, QWidget* parent)
{
    switch (tab) {
    case RibbonTabId::home:
        return new HomeTab(app, parent);
    case RibbonTabId::layout:
        return new LayoutTab(app, parent);
    case RibbonTabId::review:
        return new ReviewTab(app, parent);
    case RibbonTabId::view:
        return new ViewTab(app, parent);
    default:
        // Ids without a case get the placeholder with their label, so a new tab can be shown
        // before it has a class.
        break;
    }
    return new PlaceholderTab(Ribbon::tabLabel(tab), parent);
}

} // namespace orvel
