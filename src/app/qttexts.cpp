/*
 * Keeps Qt's translation catalogue in step with the program's language, at construction and again
 * on each settings change. One translator object is reused, so it is removed before another
 * catalogue is loaded.
 */
#include "qttexts.h"

#include "localization.h"
#include "settingsservice.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace orvel {

QtTexts::QtTexts(QObject* parent)
    : QObject(parent)
{
    follow();
    if (SettingsService::isInitialized())
        connect(&SettingsService::instance(), &SettingsService::changed, this, &QtTexts::follow);
}

QtTexts::~QtTexts()
{
    if (!m_language.isEmpty())
        QCoreApplication::removeTranslator(&m_translator);
}

void QtTexts::follow()
{
    const QString wanted = currentLanguage() == QLatin1StringView("en") ? QString() : currentLanguage();
    if (wanted == m_language)
        return;
    if (!m_language.isEmpty())
        QCoreApplication::removeTranslator(&m_translator);
    // Cleared before loading, so a failed load or installation leaves it empty and the destructor
    // removes only a translator that was installed.
    m_language.clear();
    // qtbase_fr.qm comes with qt6-translations-l10n; without it Qt's texts stay in English.
    if (!wanted.isEmpty()
        && m_translator.load(QStringLiteral("qtbase_") + wanted,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(&m_translator)) {
        m_language = wanted;
    }
}

} // namespace orvel
