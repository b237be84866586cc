#pragma once

#include "editorstate.h"
#include "jsonstore.h"
#include "icon.h"

#include <QString>
#include <QStringList>

#include <QColor>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class AppController;

// How the argument record of a command is built when its control is pressed.
class RibbonArgument
{
public:
    // The empty record.
    static RibbonArgument none();
    static RibbonArgument constant(Json value);
    // Built from the latest editor state, e.g. the negation of a flag.
    static RibbonArgument fromState(std::function<Json(const EditorState&)> build);

    Json build(const EditorState& state) const;

private:
    Json m_value = Json::object();
    std::function<Json(const EditorState&)> m_fromState;
};

using StatePredicate = std::function<bool(const EditorState&)>;
// Whether the application's state (settings, view mode) shows a command as on.
using AppPredicate = std::function<bool(const AppController&)>;

// A plain icon button, the same with its label after the icon, a tall button, or a check box
// row.
enum class RibbonLook { small, labelled, large, check };

// The stroke colour of a command's icon. accent follows the theme's accent; slate is #334155
// in the light theme and the icon colour on the dark surface, where slate is too dark.
enum class IconTint { standard, accent, slate, blue, pink };

// One command row of a ribbon tab.
struct RibbonCommand
{
    // The control's name in its tab ("bold", "align:center").
    QString id{};
    // The editor command it sends; empty for an application action.
    QString command{};
    // The string-table key of its tooltip (and label, for labelled and large looks).
    QString labelKey{};
    // Stands in for labelKey where the label is the same in both languages ("Zoom…").
    QString label{};
    Icon icon = Icon::none;
    // Shown in the tooltip only; the key binding itself belongs to the window.
    QString shortcut{};
    RibbonArgument argument = RibbonArgument::none();
    // Set for toggles: whether the state shows the command as on.
    StatePredicate active{};
    // Unset: always enabled.
    StatePredicate enabled{};
    RibbonLook look = RibbonLook::small;
    IconTint tint = IconTint::standard;
    // A colour of its own, in place of the tint.
    std::optional<QColor> iconColor{};
    // The string-table key of a longer explanation in the tooltip.
    QString hintKey{};
    // Set for toggles of the application's state (a setting, the view mode).
    AppPredicate shows{};
    // Run instead of sending a command (opening a panel of the window).
    std::function<void(AppController&)> application{};
};

// A control built by the tab's own code (pickers, menus, galleries), with the names of the
// commands it may send.
struct RibbonCustomControl
{
    QString id{};
    QStringList sends{};
};

// A titled group: large controls side by side, then rows of small controls, by id.
struct RibbonGroupLayout
{
    // A string-table key; title stands in for a name that is the same in both languages.
    QString titleKey{};
    QString title{};
    std::vector<QString> large{};
    std::vector<std::vector<QString>> rows{};
};

// What a tab holds: command rows, the custom controls and how both are grouped.
struct RibbonTabTable
{
    std::vector<RibbonCommand> commands{};
    std::vector<RibbonCustomControl> custom{};
    std::vector<RibbonGroupLayout> groups{};

    const RibbonCommand* find(const QString& id) const;
    // Every editor command the tab can send, each once, in table order.
    QStringList commandNames() const;
};

} // namespace orvel
