/*
 * Translates a frame's look between the editor's JSON, typed fields and a name that fits in a
 * document. fromJson() checks and bounds each known key, and also keeps the parsed object in json;
 * frameName() encodes that json, and fromName() decodes it and goes through fromJson() again. A
 * field changed afterwards therefore does not reach the name.
 */
#include "cadrelook.h"

#include "json.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace orvel {

namespace {

std::optional<QString> colour(const Json& v)
{
    static const QRegularExpression re(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!v.is_string())
        return std::nullopt;
    const QString s = QString::fromStdString(v.get<std::string>());
    if (!re.match(s).hasMatch())
        return std::nullopt;
    return s.toLower();
}

int roundedClamped(const Json& v, int low, int high, int fallback)
{
    if (!v.is_number())
        return fallback;
    // Clamped as a double before the cast, so a huge number cannot overflow int: with limits 1 to
    // 8, 2.6 gives 3 and 1e20 gives 8.
    const double d = std::round(v.get<double>());
    return int(std::clamp(d, double(low), double(high)));
}

} // namespace

double CadreLook::strokeCm() const
{
    // At 96 pixels to the inch, a double line of width 2 counts as 3 pixels, 0.079 cm.
    const int px = dash == QLatin1String("double") ? std::max(width, 3) : width;
    return px * 2.54 / 96;
}

QString CadreLook::frameName() const
{
    QByteArray b64 = json.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                            | QByteArray::OmitTrailingEquals);
    return QStringLiteral("ov-cadre-") + QString::fromLatin1(b64);
}

std::optional<CadreLook> CadreLook::fromJson(const QString& text)
{
    const Json j = Json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    CadreLook look;
    // No border key, or null, means no border; a border that is not a #rrggbb colour falls back to
    // blue. For fill, a bad colour means none.
    if (!j.contains("border") || j["border"].is_null())
        look.border = std::nullopt;
    else
        look.border = colour(j["border"]).value_or(QStringLiteral("#2563eb"));
    look.width = j.contains("width") ? roundedClamped(j["width"], 1, 8, 2) : 2;
    if (j.contains("dash") && j["dash"].is_string()) {
        const QString d = QString::fromStdString(j["dash"].get<std::string>());
        if (d == QLatin1String("solid") || d == QLatin1String("dashed")
            || d == QLatin1String("dotted") || d == QLatin1String("double"))
            look.dash = d;
    }
    if (j.contains("fill"))
        look.fill = colour(j["fill"]);
    // Only an explicit false turns rounding off, and only an explicit true turns the shadow on.
    look.rounded
        = !(j.contains("rounded") && j["rounded"].is_boolean() && !j["rounded"].get<bool>());
    look.shadow = j.contains("shadow") && j["shadow"].is_boolean() && j["shadow"].get<bool>();
    look.size = j.contains("size") ? roundedClamped(j["size"], 20, 100, 100) : 100;
    look.json = QString::fromStdString(j.dump());
    return look;
}

std::optional<CadreLook> CadreLook::fromName(const std::optional<QString>& name)
{
    static const QString prefix = QStringLiteral("ov-cadre-");
    if (!name || !name->startsWith(prefix))
        return std::nullopt;
    QByteArray rest = name->mid(prefix.size()).toLatin1();
    // Puts back the padding frameName() leaves off, up to a multiple of four characters.
    while (rest.size() % 4)
        rest += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        rest, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return fromJson(text);
}

} // namespace orvel
