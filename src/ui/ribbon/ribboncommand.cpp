/*
 * Supplies the argument record for a control's press, finds a tab's command rows by id and lists
 * the editor commands the tab can send.
 */
#include "ribboncommand.h"

namespace orvel {

RibbonArgument RibbonArgument::none()
{
    return {};
}

RibbonArgument RibbonArgument::constant(Json value)
{
    RibbonArgument a;
    a.m_value = std::move(value);
    return a;
}

RibbonArgument RibbonArgument::fromState(std::function<Json(const EditorState&)> build)
{
    RibbonArgument a;
    a.m_fromState = std::move(build);
    return a;
}

Json RibbonArgument::build(const EditorState& state) const
{
    return m_fromState ? m_fromState(state) : m_value;
}

// The pointer goes into the commands vector, so it holds only while that vector is unchanged.
const RibbonCommand* RibbonTabTable::find(const QString& id) const
{
    for (const RibbonCommand& c : commands) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

QStringList RibbonTabTable::commandNames() const
{
    QStringList names;
    // Application actions have an empty command name and are skipped; a name met twice keeps its
    // first place.
    const auto add = [&](const QString& name) {
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    };
    for (const RibbonCommand& c : commands)
        add(c.command);
    for (const RibbonCustomControl& c : custom) {
        for (const QString& name : c.sends)
            add(name);
    }
    return names;
}

} // namespace orvel
