#pragma once

#include "jsonstore.h"

#include <QString>

#include <optional>

namespace orvel {

// The formatting state at the cursor, as the editor page reports it.
struct EditorState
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
    QString align = QStringLiteral("left");
    int heading = 0;
    std::optional<double> lineHeight;
    bool bulletList = false;
    bool orderedList = false;
    bool paragraphBorder = false;
    bool inTable = false;
    bool onImage = false;
    bool onMath = false;
    bool onShape = false;
    bool onArtText = false;
    bool inCadre = false;
    std::optional<Json> cadre;
    std::optional<QString> objectWrap;
    std::optional<double> objectWidthCm;
    std::optional<QString> link;
    bool hasSelection = false;
    bool canUndo = false;
    bool canRedo = false;

    // Booleans are true only for JSON true; a present value of the wrong kind for a text, number
    // or object field throws std::invalid_argument.
    static EditorState fromJson(const Json& json);
    bool operator==(const EditorState&) const = default;
};

} // namespace orvel
