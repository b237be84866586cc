#pragma once

#include "json.h"

#include <QString>

#include <optional>

namespace orvel {

struct AppSettingsChange;

// The user's settings; an immutable value, changed through copyWith.
struct AppSettings
{
    bool darkMode = false;
    double zoom = 1.0;
    bool showRuler = true;
    bool showGrid = false;
    bool spellcheck = true;
    int autosaveSeconds = 60;
    QString defaultFont = QStringLiteral("Arial");
    double defaultFontSize = 12.0;
    bool ribbonCollapsed = false;
    std::optional<QString> lastDirectory;
    QString language = QStringLiteral("fr");
    QString accent = QStringLiteral("blue");

    static const QStringList& accents();

    // An absent member keeps the field; lastDirectory therefore cannot be cleared this way.
    AppSettings copyWith(const AppSettingsChange& change) const;

    Json toJson() const;
    // Reads a sanitised map: missing keys get defaults, zoom is clamped, autosaveSeconds
    // truncated, unknown languages and accents fall back.
    static AppSettings fromJson(const Json& map);

    bool operator==(const AppSettings&) const = default;
};

struct AppSettingsChange
{
    std::optional<bool> darkMode;
    std::optional<double> zoom;
    std::optional<bool> showRuler;
    std::optional<bool> showGrid;
    std::optional<bool> spellcheck;
    std::optional<int> autosaveSeconds;
    std::optional<QString> defaultFont;
    std::optional<double> defaultFontSize;
    std::optional<bool> ribbonCollapsed;
    std::optional<QString> lastDirectory;
    std::optional<QString> language;
    std::optional<QString> accent;
};

// Keeps, key by key, the loaded values whose kind matches the default's; drops everything else.
Json sanitizeSettingsJson(const Json& loaded);

} // namespace orvel
