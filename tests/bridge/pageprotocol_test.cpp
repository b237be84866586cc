/*
 * Checks how a JSON description of commands and requests is parsed and then used to validate calls
 * by name and arguments. The first test runs against a small inline protocol, the second feeds
 * malformed descriptions to the parser, and the last loads the one belonging to the built editor
 * page. A check reports its result as text: an empty string means accepted, anything else is the
 * exact problem message.
 */
#include "pageprotocol.h"

#include "bridgetestsupport.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Declares one command for each kind of argument that the rows below exercise, plus a single
// request. A command's name isn't shared with the requests, which the last check of the first test
// relies on.
PageProtocol sample()
{
    // "nullable" and "optional" differ: fontFamily's value may be null but has to be present,
    // while insertLink's text may be null or left out.
    return PageProtocol::fromJson(Json::parse(R"({
      "commands": {
        "bold": {"args": {}},
        "fontSize": {"args": {"pt": {"type": "number", "min": 1, "max": 1638}}},
        "fontFamily": {"args": {"value": {"type": "text", "nullable": true}}},
        "color": {"args": {"value": {"type": "colour"}}},
        "align": {"args": {"value": {"type": "oneOf", "values": ["left", "center"]}}},
        "insertLink": {"args": {"href": {"type": "text"}, "text": {"type": "text", "optional": true}}},
        "setRuler": {"args": {"on": {"type": "boolean"}}}
      },
      "requests": {"getHtml": {"args": {}}}
    })"));
}

} // namespace

TEST(PageProtocol, ChecksNamesAndRecords)
{
    const PageProtocol p = sample();
    struct Row
    {
        const char* name;
        const char* args;
        const char* problem; // empty: accepted
    } rows[] = {
        {"bold", "{}", ""},
        {"bolld", "{}", "unknown command \"bolld\""},
        {"bold", "[]", "command \"bold\": the arguments must be a record"},
        {"bold", R"({"on": true})", "command \"bold\": unexpected argument \"on\""},
        {"fontSize", R"({"pt": 11.5})", ""},
        {"fontSize", R"({"pt": "11"})", "command \"fontSize\": argument \"pt\" must be a number"},
        {"fontSize", "{}", "command \"fontSize\": argument \"pt\" is missing"},
        // A nullable member may be null but not missing.
        {"fontFamily", R"({"value": null})", ""},
        {"fontFamily", "{}", "command \"fontFamily\": argument \"value\" is missing"},
        // Colours: #RGB, #RRGGBB, #RRGGBBAA, null or missing for "no colour".
        {"color", R"({"value": "#1F2937"})", ""},
        {"color", R"({"value": null})", ""},
        {"color", "{}", ""},
        {"color", R"({"value": "red"})",
         "command \"color\": argument \"value\" must be a colour #RRGGBB or null"},
        {"align", R"({"value": "center"})", ""},
        {"align", R"({"value": "middle"})",
         "command \"align\": argument \"value\" must be one of [\"left\",\"center\"]"},
        {"insertLink", R"({"href": "https://a.b"})", ""},
        {"insertLink", R"({"href": "https://a.b", "text": null})", ""},
        {"insertLink", R"({"text": "a"})", "command \"insertLink\": argument \"href\" is missing"},
        {"setRuler", R"({"on": 1})", "command \"setRuler\": argument \"on\" must be true or false"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.args);
        // The whole message is compared, so rewording a problem text in the checker means changing
        // the rows as well.
        EXPECT_EQ(p.checkCommand(QString::fromUtf8(r.name), Json::parse(r.args)),
                  QString::fromUtf8(r.problem));
    }
    EXPECT_EQ(p.checkRequest(QStringLiteral("getHtml"), Json::object()), QString());
    // Commands and requests are looked up separately, so "bold" is unknown here although it is a
    // valid command.
    EXPECT_EQ(p.checkRequest(QStringLiteral("bold"), Json::object()),
              QStringLiteral("unknown request \"bold\""));
}

TEST(PageProtocol, RefusesDocumentsOfAnotherShape)
{
    // In turn: an array at the top level, no "requests", "commands" as an array rather than a
    // record, and a command without its "args".
    for (const char* text : {"[]", R"({"commands": {}})", R"({"commands": [], "requests": {}})",
                             R"({"commands": {"bold": {}}, "requests": {}})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PageProtocol::fromJson(Json::parse(text)), std::invalid_argument);
    }
}

// The built page writes its protocol beside index.html; it declares every request the bridge
// itself sends and the commands that carry the page setup.
TEST(PageProtocol, TheBuiltPageDeclaresWhatTheBridgeSends)
{
    // Needs the page to be built beforehand; the test stops here otherwise, as there is no
    // protocol to load.
    ASSERT_TRUE(test::editorPageBuilt());
    const std::optional<PageProtocol> p = PageProtocol::load(test::editorAssetsDir());
    // Has to be an ASSERT, because the loops below dereference the optional.
    ASSERT_TRUE(p.has_value());
    for (const char* request : {"getHtml", "getExportHtml", "getText", "setHtml", "find",
                                "findNext", "findPrevious", "replace", "replaceAll"}) {
        EXPECT_TRUE(p->hasRequest(QString::fromUtf8(request))) << request;
    }
    for (const char* command : {"setPage", "setHeaderFooter", "markClean", "focus", "findClear"})
        EXPECT_TRUE(p->hasCommand(QString::fromUtf8(command))) << command;
    // A folder that doesn't exist gives an empty optional, whereas a malformed description passed
    // to fromJson throws.
    EXPECT_FALSE(PageProtocol::load(QStringLiteral("/nonexistent")).has_value());
}
