#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvel {

enum class EditorStatus { loading, ready, error };

// The ribbon's tabs in display order: five fixed ones, then the contextual ones.
enum class RibbonTabId { home, insert, layout, review, view, table, image, shape, artText, cadre };
inline constexpr std::array<RibbonTabId, 10> kRibbonTabs{
    RibbonTabId::home,  RibbonTabId::insert, RibbonTabId::layout,  RibbonTabId::review,
    RibbonTabId::view,  RibbonTabId::table,  RibbonTabId::image,   RibbonTabId::shape,
    RibbonTabId::artText, RibbonTabId::cadre};
inline bool isContextualTab(RibbonTabId tab)
{
    return int(tab) >= int(RibbonTabId::table);
}

enum class FindMode { find, replace };

enum class BackstagePage { home, newDoc, open, saveAs, settings, about };

} // namespace orvel
