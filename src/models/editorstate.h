#pragma once

#include "jsonstore.h"

#include <QString>

#include <optional>

namespace orvel {

// The editor page reports the state at the cursor as one flat "state" message; these records
// group its members by what they describe. Every field has the name of its JSON key.
//
// Reading rules shared by all of them: booleans are true only for JSON true; a present value of
// the wrong kind for a text, number or object field throws std::invalid_argument.

// Character formatting at the cursor.
struct TextState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool superscript = false;
    bool subscript = false;
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;
    std::optional<QString> color;
    std::optional<QString> highlight;
    std::optional<QString> link;

    static TextState fromJson(const Json& json);
    bool operator==(const TextState&) const = default;
};

// Formatting of the paragraph at the cursor.
struct ParagraphState
{
    QString align = QStringLiteral("left");
    int heading = 0;
    std::optional<double> lineHeight;
    bool bulletList = false;
    bool orderedList = false;
    bool paragraphBorder = false;

    static ParagraphState fromJson(const Json& json);
    bool operator==(const ParagraphState&) const = default;
};

// Where the cursor stands in the document's tables.
struct TableState
{
    bool inTable = false;

    static TableState fromJson(const Json& json);
    bool operator==(const TableState&) const = default;
};

// The selected object (picture, shape, equation ...). Every kind shares the placement members;
// what only one kind has stays in json, so a new kind needs no new field here.
struct ObjectState
{
    QString kind;
    // "inline", "squareLeft", "squareRight", "front" or "behind"; "inline" when not reported.
    QString wrap = QStringLiteral("inline");
    std::optional<double> widthCm;
    double x = 0;
    double y = 0;
    int z = 0;
    // The whole "object" member as the page sent it.
    Json json = Json::object();

    // kind is required and must be a text.
    static ObjectState fromJson(const Json& json);
    bool operator==(const ObjectState&) const = default;
};

// The formatting state at the cursor, as the editor page reports it.
struct EditorState
{
    TextState text;
    ParagraphState paragraph;
    TableState table;
    // Absent when no object is selected (the page sends null).
    std::optional<ObjectState> object;
    bool inCadre = false;
    // The look of the page frame around the cursor.
    std::optional<Json> cadre;
    bool hasSelection = false;
    bool canUndo = false;
    bool canRedo = false;

    // Whether the selected object is of that kind ("image", "shape", "artText" ...).
    bool isObject(const char* kind) const;

    static EditorState fromJson(const Json& json);
    bool operator==(const EditorState&) const = default;
};

} // namespace orvel
