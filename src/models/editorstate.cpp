#include "editorstate.h"

#include <cmath>
#include <stdexcept>

namespace orvel {

namespace {

bool flag(const Json& j, const char* key)
{
    return j.contains(key) && j[key].is_boolean() && j[key].get<bool>();
}

[[noreturn]] void wrongKind(const char* key)
{
    throw std::invalid_argument(std::string("editor state: wrong kind for ") + key);
}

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

} // namespace

EditorState EditorState::fromJson(const Json& j)
{
    if (!j.is_object())
        throw std::invalid_argument("editor state: not an object");
    EditorState s;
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
    s.align = text(j, "align").value_or(QStringLiteral("left"));
    s.heading = int(std::trunc(number(j, "heading").value_or(0)));
    s.lineHeight = number(j, "lineHeight");
    s.bulletList = flag(j, "bulletList");
    s.orderedList = flag(j, "orderedList");
    s.paragraphBorder = flag(j, "paragraphBorder");
    s.inTable = flag(j, "inTable");
    s.onImage = flag(j, "onImage");
    s.onMath = flag(j, "onMath");
    s.onShape = flag(j, "onShape");
    s.onArtText = flag(j, "onArtText");
    s.inCadre = flag(j, "inCadre");
    if (j.contains("cadre") && !j["cadre"].is_null()) {
        if (!j["cadre"].is_object())
            wrongKind("cadre");
        s.cadre = j["cadre"];
    }
    s.objectWrap = text(j, "objectWrap");
    s.objectWidthCm = number(j, "objectWidthCm");
    s.link = text(j, "link");
    s.hasSelection = flag(j, "hasSelection");
    s.canUndo = flag(j, "canUndo");
    s.canRedo = flag(j, "canRedo");
    return s;
}

} // namespace orvel
