/*
 * Converts settings to and from JSON, applies partial changes and filters loaded data. Loaded JSON
 * is meant to pass through sanitizeSettingsJson before fromJson, whose typed reads throw on a
 * value of the wrong kind. The filter takes the JSON of a default AppSettings as its schema, so a
 * new setting must be in toJson as well as fromJson, or its saved value is dropped on loading.
 */
#include "appsettings.h"

#include "localization.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

template<typename T>
void take(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

QString qs(const Json& v)
{
    return QString::fromStdString(v.get<std::string>());
}

} // namespace

const QStringList& AppSettings::accents()
{
    static const QStringList list = {"blue", "green", "teal", "purple", "pink", "red", "graphite"};
    return list;
}

AppSettings AppSettings::copyWith(const AppSettingsChange& c) const
{
    AppSettings s = *this;
    take(s.darkMode, c.darkMode);
    take(s.zoom, c.zoom);
    take(s.showRuler, c.showRuler);
    take(s.showGrid, c.showGrid);
    take(s.spellcheck, c.spellcheck);
    take(s.autosaveSeconds, c.autosaveSeconds);
    take(s.defaultFont, c.defaultFont);
    take(s.defaultFontSize, c.defaultFontSize);
    take(s.ribbonCollapsed, c.ribbonCollapsed);
    // take does not fit here: the field is itself optional, so the template would deduce two
    // different types from its arguments.
    if (c.lastDirectory)
        s.lastDirectory = c.lastDirectory;
    take(s.language, c.language);
    take(s.accent, c.accent);
    return s;
}

Json AppSettings::toJson() const
{
    Json j = Json::object();
    j["darkMode"] = darkMode;
    j["zoom"] = zoom;
    j["showRuler"] = showRuler;
    j["showGrid"] = showGrid;
    j["spellcheck"] = spellcheck;
    j["autosaveSeconds"] = autosaveSeconds;
    j["defaultFont"] = defaultFont.toStdString();
    j["defaultFontSize"] = defaultFontSize;
    j["ribbonCollapsed"] = ribbonCollapsed;
    // Null stands for no directory and still keeps the key in the output, which
    // sanitizeSettingsJson needs in order to recognise it.
    j["lastDirectory"] = lastDirectory ? Json(lastDirectory->toStdString()) : Json(nullptr);
    j["language"] = language.toStdString();
    j["accent"] = accent.toStdString();
    return j;
}

AppSettings AppSettings::fromJson(const Json& m)
{
    AppSettings s;
    // A missing key, a null value or a map that is not an object leaves the field's default in
    // place.
    auto has = [&](const char* k) { return m.is_object() && m.contains(k) && !m[k].is_null(); };
    if (has("darkMode"))
        s.darkMode = m["darkMode"].get<bool>();
    // A stored 10 becomes 5.0 and a stored 0.1 becomes 0.25.
    if (has("zoom"))
        s.zoom = std::clamp(m["zoom"].get<double>(), 0.25, 5.0);
    if (has("showRuler"))
        s.showRuler = m["showRuler"].get<bool>();
    if (has("showGrid"))
        s.showGrid = m["showGrid"].get<bool>();
    if (has("spellcheck"))
        s.spellcheck = m["spellcheck"].get<bool>();
    if (has("autosaveSeconds")) {
        // Read as a double so that fractions and values beyond int survive until the clamp: 90.7
        // gives 90, and 1e12 gives 2147483647. Converting an out-of-range double straight to int
        // would be undefined.
        const double v = m["autosaveSeconds"].get<double>();
        // Truncation toward zero, kept inside the int range for absurd values.
        s.autosaveSeconds = int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
    }
    if (has("defaultFont"))
        s.defaultFont = qs(m["defaultFont"]);
    if (has("defaultFontSize"))
        s.defaultFontSize = m["defaultFontSize"].get<double>();
    if (has("ribbonCollapsed"))
        s.ribbonCollapsed = m["ribbonCollapsed"].get<bool>();
    if (has("lastDirectory"))
        s.lastDirectory = qs(m["lastDirectory"]);
    if (has("language")) {
        const QString lang = qs(m["language"]);
        bool known = false;
        for (const auto& [code, name] : supportedLanguages())
            known = known || code == lang;
        s.language = known ? lang : QStringLiteral("fr");
    }
    if (has("accent")) {
        const QString accent = qs(m["accent"]);
        s.accent = accents().contains(accent) ? accent : QStringLiteral("blue");
    }
    return s;
}

Json sanitizeSettingsJson(const Json& loaded)
{
    const Json defaults = AppSettings().toJson();
    Json out = Json::object();
    if (!loaded.is_object())
        return out;
    // Walking the defaults rather than the loaded keys drops unknown settings.
    for (const auto& [key, def] : defaults.items()) {
        if (!loaded.contains(key))
            continue;
        const Json& v = loaded[key];
        // Integers and fractions count as one kind, so a zoom stored as 1 passes against the
        // default 1.0. A null default, as lastDirectory has, accepts a string; a loaded null
        // matches nothing and is left out, which fromJson reads as the default.
        const bool keep = (def.is_number() && v.is_number())
                          || (def.is_boolean() && v.is_boolean())
                          || ((def.is_string() || def.is_null()) && v.is_string());
        if (keep)
            out[key] = v;
    }
    return out;
}

} // namespace orvel
