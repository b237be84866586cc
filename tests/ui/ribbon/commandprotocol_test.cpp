// What the ribbon and the controllers send is what the built editor page declares: a misspelt
// command or member fails here instead of being dropped by the page at run time.
#include "appcontroller.h"
#include "appsettings.h"
#include "hometab.h"
#include "ribbontesting.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// States that exercise the arguments built from the state (negations, current values).
std::vector<EditorState> sampleStates()
{
    std::vector<EditorState> out;
    out.push_back(EditorState());
    out.push_back(EditorState::fromJson(Json::parse(R"({
        "bold": true, "italic": true, "underline": true, "strike": true, "subscript": true,
        "superscript": true, "fontFamily": "Carlito", "fontSize": 13, "color": "#C00000",
        "highlight": "#FFFF00", "align": "justify", "heading": 2, "lineHeight": 1.5,
        "bulletList": true, "orderedList": true, "paragraphBorder": true, "inTable": true,
        "object": {"kind": "image", "wrap": "front", "widthCm": 4.5, "x": 3, "y": 2, "z": 1},
        "hasSelection": true, "canUndo": true, "canRedo": true})")));
    return out;
}

} // namespace

TEST(CommandProtocol, TheBuiltPageHasAProtocol)
{
    ASSERT_TRUE(PageProtocol::load(QStringLiteral(ORVEL_EDITOR_ASSETS)).has_value())
        << "no protocol.json beside the built page";
    // The check is not vacuous: a misspelt name and a wrong member are refused.
    EXPECT_FALSE(pageProtocol().checkCommand(QStringLiteral("bolld"), Json::object()).isEmpty());
    EXPECT_FALSE(pageProtocol()
                     .checkCommand(QStringLiteral("fontSize"), Json{{"size", 12}})
                     .isEmpty());
}

TEST(CommandProtocol, EveryHomeTabRowSendsADeclaredRecord)
{
    const RibbonTabTable& table = HomeTab::commandTable();
    int checked = 0;
    for (const RibbonCommand& row : table.commands) {
        if (row.command.isEmpty())
            continue;
        for (const EditorState& state : sampleStates()) {
            SCOPED_TRACE(row.id.toStdString());
            EXPECT_EQ(pageProtocol().checkCommand(row.command, row.argument.build(state)),
                      QString());
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    // The custom controls' records are checked as the tests press them (the fixture's
    // tear-down); here every name they may send is declared.
    for (const RibbonCustomControl& control : table.custom) {
        for (const QString& name : control.sends)
            EXPECT_TRUE(pageProtocol().hasCommand(name))
                << control.id.toStdString() << " sends " << name.toStdString();
    }
}

TEST(CommandProtocol, SettingsCommandsAreDeclared)
{
    AppSettingsChange change;
    change.darkMode = true;
    change.zoom = 2.5;
    change.showRuler = false;
    change.showGrid = true;
    change.spellcheck = false;
    change.defaultFont = QStringLiteral("Liberation Serif");
    change.defaultFontSize = 10.5;
    change.language = QStringLiteral("en");
    const AppSettings changed = AppSettings().copyWith(change);
    for (const AppSettings& settings : {AppSettings(), changed}) {
        for (const bool reading : {false, true}) {
            for (const auto& [name, args] : AppController::settingsCommands(settings, reading)) {
                SCOPED_TRACE(name.toStdString());
                EXPECT_EQ(pageProtocol().checkCommand(name, args), QString());
            }
        }
    }
    // cmd gives the focus back to the page after every command.
    EXPECT_EQ(pageProtocol().checkCommand(QStringLiteral("focus"), Json::object()), QString());
}
