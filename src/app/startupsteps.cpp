#include "startupsteps.h"

#include "fontcatalog.h"
#include "platform.h"
#include "portablepaths.h"
#include "recentfilesservice.h"
#include "settingsservice.h"
#include "localization.h"

#include <QDateTime>
#include <QLocale>

#include <filesystem>

#include <QWebEngineProfile>

namespace orvel {

std::optional<QString> initialDocumentPath(const QStringList& arguments)
{
    for (const QString& arg : arguments) {
        if (!arg.trimmed().isEmpty())
            return arg;
    }
    return std::nullopt;
}

void runWithIoGuard(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::filesystem::filesystem_error& e) {
        const QString path = QString::fromStdString(e.path1().string());
        const QString reason = e.code()
                                   ? QString::fromStdString(e.code().message())
                                   : QString::fromLocal8Bit(e.what());
        const S s = S::current();
        throw SplashFailure(s.dataErrorTitle(), s.dataErrorMessage(path, reason));
    }
}

namespace StartupSteps {

void dataFolders()
{
    runWithIoGuard([] { PortablePaths::init(); });
}

void settings()
{
    runWithIoGuard([] { SettingsService::init(); });
}

void recentFiles()
{
    runWithIoGuard([] { RecentFilesService::init(); });
}

void dateFormatting()
{
    // Qt's locale data is compiled in; building both locales once keeps the first date text on
    // screen from paying for it.
    const QDateTime now = QDateTime::currentDateTime();
    for (const char* name : {"fr_FR", "en_GB"})
        (void)QLocale(QString::fromLatin1(name)).toString(now, QStringLiteral("d MMM y HH:mm"));
}

void webView()
{
    if (platform::webEngineHelperPath().isEmpty()) {
        const S s = S::current();
        throw SplashFailure(s.webviewMissingTitle(), s.webviewMissingMessage());
    }
    // Every web view shares one environment: French interface texts, data in webviewDir.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--lang="))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --lang=fr").trimmed());
    // Starts the web engine here, inside the splash's minimum time, rather than when the main
    // window is built: its first profile brings the whole engine up.
    QWebEngineProfile::defaultProfile();
}

QCoro::Task<void> fonts()
{
    co_await FontCatalog::preload();
}

std::vector<StartupStep> all()
{
    auto sync = [](void (*f)()) -> StartupStep {
        return [f]() -> QCoro::Task<void> {
            f();
            co_return;
        };
    };
    return {
        sync(&dataFolders),
        sync(&settings),
        sync(&recentFiles),
        sync(&dateFormatting),
        sync(&webView),
        [] { return fonts(); },
    };
}

} // namespace StartupSteps

} // namespace orvel
