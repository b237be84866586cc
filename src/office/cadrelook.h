#pragma once

#include <QString>

#include <optional>

namespace orvel {

// A page frame's look, as the editor's frame JSON describes it.
struct CadreLook
{
    std::optional<QString> border;
    int width = 2;
    QString dash = QStringLiteral("solid");
    std::optional<QString> fill;
    bool rounded = true;
    bool shadow = false;
    int size = 100;
    // The whole object as received, encoded again (unknown keys kept).
    QString json;

    // Line width in centimetres; a double line needs at least 3 pixels.
    double strokeCm() const;
    // "ov-cadre-" + unpadded URL-safe Base64 of json: the look travels as the frame's name.
    QString frameName() const;

    // Nothing unless the text is a JSON object.
    static std::optional<CadreLook> fromJson(const QString& json);
    static std::optional<CadreLook> fromName(const std::optional<QString>& name);
};

} // namespace orvel
