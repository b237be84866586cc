/*
 * Parses the editor page's flat state message into grouped records. EditorState::fromJson checks
 * that the message is an object, then hands the same JSON to the text, paragraph and table
 * readers, while the selected object is read from its own nested member. A wrong kind found by the
 * text, number or object helpers throws, so the caller gets a complete state or none.
 */
#include "editorstate.h"

#include <cmath>
#include <stdexcept>

namespace orvel {

namespace {

// Lenient, unlike the helpers below: a missing key, null, 1 or "true" reads as false without an
// error.
bool flag(const Json& j, const char* key)
{
    return j.contains(key) && j[key].is_boolean() && j[key].get<bool>();
}

[[noreturn]] void wrongKind(const char* key)
{
    throw std::invalid_argument(std::string("editor state: wrong kind for ") + key);
}

// A missing key and null both mean no value; only a present, non-null value of another kind
// throws.
std::optional<QString> text(const Json& j, const char* key)
{
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    if (!j[key].is_string())
        wrongKind(key);
    return QString::fromStdString(j[key].get<std::string>());
}

std::optional<double> number(const Json& j, const char* key)
{
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    if (!j[key].is_number())
        wrongKind(key);
    return j[key].get<double>();
}

// Absent or null gives 0, and fractions are cut toward zero: 2.7 becomes 2, -2.7 becomes -2.
int integer(const Json& j, const char* key)
{
    return int(std::trunc(number(j, key).value_or(0)));
}

std::optional<Json> objectMember(const Json& j, const char* key)
{
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    if (!j[key].is_object())
        wrongKind(key);
    return j[key];
}

} // namespace

TextState TextState::fromJson(const Json& j)
{
    TextState s;
    s.bold = flag(j, "bold");
    s.italic = flag(j, "italic");
    s.underline = flag(j, "underline");
    s.strike = flag(j, "strike");
    s.superscript = flag(j, "superscript");
    s.subscript = flag(j, "subscript");
    s.fontFamily = text(j, "fontFamily");
    s.fontSize = number(j, "fontSize");
    s.color = text(j, "color");
    s.highlight = text(j, "highlight");
    s.link = text(j, "link");
    return s;
}

ParagraphState ParagraphState::fromJson(const Json& j)
{
    ParagraphState s;
    s.align = text(j, "align").value_or(QStringLiteral("left"));
    s.heading = integer(j, "heading");
    s.lineHeight = number(j, "lineHeight");
    s.bulletList = flag(j, "bulletList");
    s.orderedList = flag(j, "orderedList");
    s.paragraphBorder = flag(j, "paragraphBorder");
    return s;
}

TableState TableState::fromJson(const Json& j)
{
    return {.inTable = flag(j, "inTable")};
}

ObjectState ObjectState::fromJson(const Json& j)
{
    ObjectState s;
    const std::optional<QString> kind = text(j, "kind");
    // A missing or null kind is an error here, although text() accepts it. wrongKind never
    // returns, so the dereference below has a value.
    if (!kind)
        wrongKind("kind");
    s.kind = *kind;
    s.wrap = text(j, "wrap").value_or(QStringLiteral("inline"));
    s.widthCm = number(j, "widthCm");
    s.x = number(j, "x").value_or(0);
    s.y = number(j, "y").value_or(0);
    s.z = integer(j, "z");
    // Kept whole, so two objects that differ only in a member without a field still compare
    // unequal.
    s.json = j;
    return s;
}

bool EditorState::isObject(const char* kind) const
{
    return object && object->kind == QLatin1String(kind);
}

EditorState EditorState::fromJson(const Json& j)
{
    if (!j.is_object())
        throw std::invalid_argument("editor state: not an object");
    EditorState s;
    s.text = TextState::fromJson(j);
    s.paragraph = ParagraphState::fromJson(j);
    s.table = TableState::fromJson(j);
    // When the member is null or missing, object stays empty and no kind is required.
    if (const std::optional<Json> member = objectMember(j, "object"))
        s.object = ObjectState::fromJson(*member);
    s.inCadre = flag(j, "inCadre");
    s.cadre = objectMember(j, "cadre");
    s.hasSelection = flag(j, "hasSelection");
    s.canUndo = flag(j, "canUndo");
    s.canRedo = flag(j, "canRedo");
    return s;
}

} // namespace orvel
