#pragma once

#include "pagepreview.h"
#include "pagesetup.h"
#include "ribboncommandtab.h"

namespace orvel {

class RibbonDropdown;
class RibbonLargeButton;

// The Layout tab: margins (presets and the custom margins dialog), orientation and paper size
// of the open document. Every choice goes to the document controller as a new page setup; the
// marks and previews follow the document's page setup.
class LayoutTab : public RibbonCommandTab
{
    Q_OBJECT

public:
    explicit LayoutTab(AppController& app, QWidget* parent = nullptr);

    static const RibbonTabTable& commandTable();

    RibbonDropdown* marginsMenu() const { return m_margins; }
    RibbonDropdown* paperMenu() const { return m_paper; }
    RibbonLargeButton* portraitButton() const { return m_portrait; }
    RibbonLargeButton* landscapeButton() const { return m_landscape; }

protected:
    QWidget* createCustom(const QString& id) override;

private:
    const PageSetup& page() const;
    void apply(const PageSetup& page);
    void followPage();
    RibbonLargeButton* orientationButton(PageOrientation orientation);
    QWidget* marginsList(const std::function<void()>& close);
    QWidget* paperList(const std::function<void()>& close);

    RibbonDropdown* m_margins = nullptr;
    RibbonDropdown* m_paper = nullptr;
    RibbonLargeButton* m_portrait = nullptr;
    RibbonLargeButton* m_landscape = nullptr;
    PagePreview m_preview;
};

} // namespace orvel
