#pragma once

#include "appsettings.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvel {

// Keeps settings.json and the current AppSettings; tells listeners through `changed`.
class SettingsService final : public QObject
{
    Q_OBJECT

public:
    // Loads the settings (file defaults to PortablePaths::settingsFile) and becomes the
    // process-wide instance. Never writes the file.
    static SettingsService& init(const QString& file = {});
    static bool isInitialized();
    // Throws std::logic_error before init.
    static SettingsService& instance();
    // Drops the process-wide instance (tests, shutdown).
    static void reset();

    const AppSettings& settings() const { return m_settings; }
    QString file() const { return m_file; }

    // Applies the change, tells listeners, then writes the file; a failed write propagates while
    // the new record stays current.
    void update(const std::function<AppSettings(const AppSettings&)>& change);

    static AppSettings load(const QString& file);

signals:
    void changed();

private:
    SettingsService(QString file, AppSettings settings);

    QString m_file;
    AppSettings m_settings;
};

} // namespace orvel
