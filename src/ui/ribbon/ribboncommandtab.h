#pragma once

#include "editorstate.h"
#include "ribboncommand.h"

#include <QMap>
#include <QWidget>

#include <optional>

namespace orvel {

class AppController;
class CheckToggle;
class RibbonLargeButton;
class RibbonSmallButton;

// A ribbon tab built from its command table: one button per command row, the custom controls
// from the subclass, laid out in titled groups. Every control follows the latest editor state
// and sends its command through the application controller.
class RibbonCommandTab : public QWidget
{
    Q_OBJECT

public:
    // table outlives the tab: the subclass keeps it in a static.
    RibbonCommandTab(AppController& app, const RibbonTabTable& table, QWidget* parent = nullptr);

    // Updates the controls in place: toggles, enabled commands, then the custom controls.
    void setState(const EditorState& state);
    const EditorState& state() const { return m_state; }
    const RibbonTabTable& table() const { return m_table; }

    // The small button of a command row (or one a custom control registered), nullptr for an
    // unknown id.
    RibbonSmallButton* button(const QString& id) const;
    // The tall button or check row of a command, nullptr for an unknown id.
    RibbonLargeButton* largeButton(const QString& id) const;
    CheckToggle* checkToggle(const QString& id) const;

    // Shows the application's state (settings, view mode) in the commands that follow it.
    void refreshApplicationState();

protected:
    // Builds the groups and follows the editor state; called once by the subclass's constructor.
    void build();
    // The widget of a custom control of the table.
    virtual QWidget* createCustom(const QString& id) = 0;
    // Shows the state in the custom controls.
    virtual void updateCustom(const EditorState& state) {}

    void send(const QString& name, const Json& args = Json::object());
    // Registers a custom control's button under an id, so button(id) finds it.
    RibbonSmallButton* registerButton(const QString& id, RibbonSmallButton* button);
    std::optional<QColor> tintColor(IconTint tint) const;
    AppController& app() const { return m_app; }

private:
    QWidget* createCommand(const RibbonCommand& command);
    QWidget* createGroup(const RibbonGroupLayout& group);
    void run(const RibbonCommand& command);

    AppController& m_app;
    const RibbonTabTable& m_table;
    EditorState m_state;
    QMap<QString, RibbonSmallButton*> m_buttons;
    QMap<QString, RibbonLargeButton*> m_large;
    QMap<QString, CheckToggle*> m_checks;
};

} // namespace orvel
