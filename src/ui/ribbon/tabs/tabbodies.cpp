#include "tabbodies.h"

#include "hometab.h"
#include "placeholdertab.h"
#include "ribbon.h"

namespace orvel {

QWidget* createTabBody(RibbonTabId tab, AppController& app, QWidget* parent)
{
    if (tab == RibbonTabId::home)
        return new HomeTab(app, parent);
    return new PlaceholderTab(Ribbon::tabLabel(tab), parent);
}

} // namespace orvel
