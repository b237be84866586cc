/*
 * Turns a command table into a row of titled groups and keeps their controls in step with the
 * editor and the application. build() creates the widgets and files them by id in three maps, for
 * small, tall and check controls; later updates find them through those maps. Editor state arrives
 * through the bridge's signal and setState(), application state through refreshApplicationState().
 * A press goes to run(), which calls the row's own function or sends its command with arguments
 * built from the last state received.
 */
#include "ribboncommandtab.h"

#include "appcontroller.h"
#include "checktoggle.h"
#include "localization.h"
#include "ovtheme.h"
#include "ribbongroup.h"
#include "ribbonlargebutton.h"
#include "ribbonrows.h"
#include "ribbonsmallbutton.h"
#include "settingsservice.h"

#include <QHBoxLayout>

#include <algorithm>

namespace orvel {

// Only stores its arguments. The widgets wait for build(), because custom controls come from the
// subclass's createCustom(), which a base constructor cannot reach.
RibbonCommandTab::RibbonCommandTab(AppController& app, const RibbonTabTable& table,
                                   QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_table(table)
{
}

void RibbonCommandTab::build()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 0);
    row->setSpacing(6);
    bool first = true;
    for (const RibbonGroupLayout& group : m_table.groups) {
        QWidget* widget = createGroup(group);
        if (!first)
            row->addWidget(new RibbonSeparator(this), 0, Qt::AlignVCenter);
        row->addWidget(widget, 0, Qt::AlignTop);
        first = false;
    }
    row->addStretch(1);
    connect(&m_app.bridge(), &EditorBridge::stateChanged, this, &RibbonCommandTab::setState);
    // Applies the current state once, without waiting for the next change. The groups must exist
    // by now, because setState() looks up their buttons by id.
    setState(m_app.bridge().state());
    const bool followsApp = std::any_of(m_table.commands.begin(), m_table.commands.end(),
                                        [](const RibbonCommand& c) { return bool(c.shows); });
    if (followsApp) {
        // Without a settings service the tab still follows the reading mode.
        if (SettingsService::isInitialized())
            connect(&SettingsService::instance(), &SettingsService::changed, this,
                    &RibbonCommandTab::refreshApplicationState);
        connect(&m_app, &AppController::readingModeChanged, this,
                &RibbonCommandTab::refreshApplicationState);
    }
}

void RibbonCommandTab::refreshApplicationState()
{
    for (const RibbonCommand& command : m_table.commands) {
        if (!command.shows)
            continue;
        const bool on = command.shows(m_app);
        // createCommand() files a row's control in one map, chosen by its look, so the first hit
        // is the one to update. A row that no group places has no control and is passed over.
        if (RibbonLargeButton* large = largeButton(command.id))
            large->setActive(on);
        else if (CheckToggle* check = checkToggle(command.id))
            check->setTicked(on);
        else if (RibbonSmallButton* small = button(command.id))
            small->setActive(on);
    }
}

QWidget* RibbonCommandTab::createGroup(const RibbonGroupLayout& group)
{
    // A table row wins over a custom control of the same id; an id with no row goes to the
    // subclass.
    const auto control = [this](const QString& id) {
        const RibbonCommand* command = m_table.find(id);
        return command ? createCommand(*command) : createCustom(id);
    };
    QList<QWidget*> children;
    for (const QString& id : group.large)
        children << control(id);
    if (!group.rows.empty()) {
        QList<QList<QWidget*>> rows;
        for (const std::vector<QString>& ids : group.rows) {
            QList<QWidget*> widgets;
            for (const QString& id : ids)
                widgets << control(id);
            rows << widgets;
        }
        children << new RibbonRows(rows, 6, this);
    }
    const QString title =
        group.titleKey.isEmpty() ? group.title : S::current().text(group.titleKey);
    return new RibbonGroup(title, children, this);
}

QWidget* RibbonCommandTab::createCommand(const RibbonCommand& command)
{
    const S s = S::current();
    const QString text = command.label.isEmpty() ? s.text(command.labelKey) : command.label;
    const std::optional<QColor> tint =
        command.iconColor ? command.iconColor : tintColor(command.tint);
    // Holds the row by reference until the button is pressed, so the table's rows must not move or
    // be replaced while the tab exists.
    auto action = [this, &command] { run(command); };
    const bool on = command.shows && command.shows(m_app);
    if (command.look == RibbonLook::large) {
        auto* large = new RibbonLargeButton(
            {.icon = command.icon,
             .label = text,
             .action = action,
             .iconColor = tint,
             .shortcut = command.shortcut,
             .hint = command.hintKey.isEmpty() ? QString() : s.text(command.hintKey),
             .active = on},
            this);
        large->setObjectName(command.id);
        m_large.insert(command.id, large);
        return large;
    }
    if (command.look == RibbonLook::check) {
        auto* check = new CheckToggle(text, command.icon, on, action, this);
        check->setObjectName(command.id);
        m_checks.insert(command.id, check);
        return check;
    }
    RibbonSmallButton::Options options{.icon = command.icon,
                                       .tooltip = text,
                                       .action = action,
                                       .iconColor = tint,
                                       .shortcut = command.shortcut};
    if (command.look == RibbonLook::labelled)
        options.label = text;
    auto* button = command.active ? new RibbonToggle(std::move(options), this)
                                  : new RibbonSmallButton(std::move(options), this);
    return registerButton(command.id, button);
}

void RibbonCommandTab::run(const RibbonCommand& command)
{
    // A row with its own function sends nothing to the editor. For the others the arguments are
    // built at the press, not when the button was made, so a negated flag is read as of the last
    // setState().
    if (command.application)
        command.application(m_app);
    else
        send(command.command, command.argument.build(m_state));
}

void RibbonCommandTab::send(const QString& name, const Json& args)
{
    m_app.cmd(name, args);
}

RibbonSmallButton* RibbonCommandTab::registerButton(const QString& id, RibbonSmallButton* button)
{
    m_buttons.insert(id, button);
    return button;
}

RibbonSmallButton* RibbonCommandTab::button(const QString& id) const
{
    return m_buttons.value(id, nullptr);
}

RibbonLargeButton* RibbonCommandTab::largeButton(const QString& id) const
{
    return m_large.value(id, nullptr);
}

CheckToggle* RibbonCommandTab::checkToggle(const QString& id) const
{
    return m_checks.value(id, nullptr);
}

std::optional<QColor> RibbonCommandTab::tintColor(IconTint tint) const
{
    switch (tint) {
    case IconTint::standard:
        return std::nullopt;
    case IconTint::accent:
        return OvColors::blue();
    case IconTint::slate: {
        // The palette is read at the time of the call, and the result is a plain colour value.
        const OvPalette& pal = OvPalette::of(this);
        return pal.isDark() ? pal.icon : QColor(0x334155);
    }
    case IconTint::blue:
        return QColor(0x2563EB);
    case IconTint::pink:
        return QColor(0xDB2777);
    }
    // Reached only by a value outside the enum, which is treated as standard.
    return std::nullopt;
}

void RibbonCommandTab::setState(const EditorState& state)
{
    // Stored first, so that run() builds its arguments from this state from now on.
    m_state = state;
    for (const RibbonCommand& command : m_table.commands) {
        RibbonSmallButton* b = button(command.id);
        if (!b)
            continue;
        if (command.active)
            b->setActive(command.active(state));
        if (command.enabled) {
            const bool enabled = command.enabled(state);
            // A disabled button is one without an action, and it is touched only when that
            // disagrees with the predicate: false removes a present action, the next true installs
            // a new call to run(), and a repeated true changes nothing.
            if (enabled != b->hasAction())
                b->setAction(enabled ? HoverSurface::Action([this, &command] { run(command); })
                                     : HoverSurface::Action());
        }
    }
    // Runs last, so custom controls find state() and the table's buttons already up to date.
    updateCustom(state);
}

} // namespace orvel
