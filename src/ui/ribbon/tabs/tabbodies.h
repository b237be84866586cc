#pragma once

#include "uienums.h"

class QWidget;

namespace orvel {

class AppController;

// The content of a ribbon tab, built when the tab is first displayed.
QWidget* createTabBody(RibbonTabId tab, AppController& app, QWidget* parent);

} // namespace orvel
