/*
 * Loads the settings from a JSON file, holds the current record for the process and writes it back
 * after a change. init must run before instance, and without a file name it needs PortablePaths
 * set up first.
 */
#include "settingsservice.h"

#include "jsonstore.h"
#include "portablepaths.h"

#include <stdexcept>

namespace orvel {

namespace {
std::unique_ptr<SettingsService> g_instance;
}

SettingsService::SettingsService(QString file, AppSettings settings)
    : m_file(std::move(file))
    , m_settings(std::move(settings))
{
}

AppSettings SettingsService::load(const QString& file)
{
    const std::optional<Json> json = readJsonTolerant(file);
    // Missing or unreadable JSON, or a top level that is not an object, gives the default
    // settings.
    if (!json || !json->is_object())
        return AppSettings();
    return AppSettings::fromJson(sanitizeSettingsJson(*json));
}

SettingsService& SettingsService::init(const QString& file)
{
    const QString path = file.isEmpty() ? PortablePaths::instance().settingsFile() : file;
    // load runs before the old instance is deleted; references to that one dangle afterwards.
    g_instance.reset(new SettingsService(path, load(path)));
    return *g_instance;
}

bool SettingsService::isInitialized()
{
    return g_instance != nullptr;
}

SettingsService& SettingsService::instance()
{
    if (!g_instance)
        throw std::logic_error("SettingsService.init() n'a pas été appelé.");
    return *g_instance;
}

void SettingsService::reset()
{
    g_instance.reset();
}

void SettingsService::update(const std::function<AppSettings(const AppSettings&)>& change)
{
    // If change throws, the current record stays as it was.
    m_settings = change(m_settings);
    const AppSettings written = m_settings;
    emit changed();
    writeJsonAtomic(m_file, written.toJson());
}

} // namespace orvel
