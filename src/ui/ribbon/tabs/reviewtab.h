#pragma once

#include "ribboncommandtab.h"

namespace orvel {

// The Review tab: spelling and the statistics, find and replace.
class ReviewTab : public RibbonCommandTab
{
    Q_OBJECT

public:
    explicit ReviewTab(AppController& app, QWidget* parent = nullptr);

    static const RibbonTabTable& commandTable();

protected:
    QWidget* createCustom(const QString&) override { return nullptr; }
};

// The View tab: read mode or print layout, the zoom, ruler and gridlines, the dark theme and
// the print preview.
class ViewTab : public RibbonCommandTab
{
    Q_OBJECT

public:
    explicit ViewTab(AppController& app, QWidget* parent = nullptr);

    static const RibbonTabTable& commandTable();

protected:
    QWidget* createCustom(const QString&) override { return nullptr; }
};

} // namespace orvel
