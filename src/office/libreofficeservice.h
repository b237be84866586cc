#pragma once

#include "libreofficeexception.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class WarmConverter;

// What one converter run gave.
struct RunResult
{
    int exitCode = 0;
    QString output;
};

// Runs LibreOffice's soffice headless, one conversion at a time in call order (a fair queue,
// also across threads). Blocking and thread-safe: call it from worker threads.
class LibreOfficeService final
{
public:
    struct Options
    {
        // Where the converter is; by default PortablePaths' search once it is initialised.
        std::function<std::optional<QString>()> findSoffice;
        std::chrono::milliseconds timeout = std::chrono::seconds(120);
        // The kept-running converter's link program; by default orvel-lo-bridge beside this
        // program.
        QString warmBridge;
        // When the kept-running converter is started anew (it grows with use).
        int warmMaxConversions = 200;
        qint64 warmMaxResidentBytes = qint64(600) << 20;
    };

    static LibreOfficeService& instance();
    LibreOfficeService();
    explicit LibreOfficeService(Options options);
    ~LibreOfficeService();

    // Searched anew at every use.
    std::optional<QString> sofficePath() const;
    bool isAvailable() const;

    // Converts input into outputFolder/doc.<targetExtension> and returns that file. The converter
    // only sees an ASCII copy in a private "lo-" folder. Throws LibreOfficeException, and
    // std::filesystem::filesystem_error when a working folder cannot be made.
    // An intermediate output is only read by the program (no preview picture is stored in it
    // when that saves time).
    QString convert(const QString& input, const QString& targetExtension,
                    const std::optional<QString>& filter, const QString& outputFolder,
                    const std::optional<QString>& inFilter = std::nullopt,
                    bool intermediate = false);

    // The converter's arguments with the shared profile in loProfileDir.
    static QStringList buildArgs(const QString& input, const QString& targetExtension,
                                 const QString& outputFolder, const std::optional<QString>& filter,
                                 const std::optional<QString>& inFilter);
    static QStringList buildArgs(const QString& profileDir, const QString& input,
                                 const QString& targetExtension, const QString& outputFolder,
                                 const std::optional<QString>& filter,
                                 const std::optional<QString>& inFilter);
    // file:///… of an absolute folder, percent-encoded, without a trailing slash.
    static QString fileUrl(const QString& folder);

    // One throw-away conversion in the background so that the profile exists and the libraries
    // are loaded before the user's first conversion; failures are only logged.
    // With keepRunning, a LibreOffice is then kept running for the conversions that follow (see
    // startWarm).
    QFuture<void> warmUp(bool keepRunning = false);

    // Starts, in the background, a LibreOffice kept running and driven through UNO: from the
    // moment it is ready, conversions go through it first (about ten times faster), and through
    // a LibreOffice started for the conversion whenever it is not ready, has died, hangs or
    // fails. Its profile is a private copy of the shared seeded one.
    void startWarm();
    // The kept-running converter, when started (tests and benchmarks).
    WarmConverter* warm();

    // Records the installed version as the profile's last-run version, so that LibreOffice skips
    // the first-start graphics test it otherwise repeats at every headless start. Redone when
    // the version changes. Never fails (a profile that cannot be seeded only costs time).
    void seedProfile(const QString& soffice, const QString& profileDir);
    // Turns the seeding off (benchmarks compare both).
    void setProfileSeeding(bool on);

    // Wall time spent waiting for converter processes since this service was made (benchmarks
    // subtract it to see the pipeline's own work).
    std::chrono::nanoseconds converterTime() const { return m_converterTime.load(); }

    // "7.4" from "LibreOffice 7.4.7.2 …"; nothing when the text has no version.
    static std::optional<QString> majorMinor(const QString& versionOutput);
    // registrymodifications.xcu content with ooSetupLastVersion = version.
    static QByteArray withLastVersion(const QByteArray& xcu, const QString& version);

private:
    RunResult run(const QString& soffice, const QStringList& args);
    std::optional<QString> convertWarm(const QString& copy, const QString& targetExtension,
                                       const std::optional<QString>& filter,
                                       const QString& outputFolder,
                                       const std::optional<QString>& inFilter, bool intermediate);
    void prepareWarmProfile(const QString& soffice, const QString& profile);
    void killGroup(qint64 pid);
    static void cleanup(const QString& folder);
    std::optional<QString> installedVersion(const QString& soffice, const QString& profileDir);

    class Turn;

    Options m_options;
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
    std::mutex m_seedMutex;
    bool m_seed = true;
    std::atomic<std::chrono::nanoseconds> m_converterTime{std::chrono::nanoseconds(0)};
    std::mutex m_warmMutex;
    std::unique_ptr<WarmConverter> m_warm;
};

} // namespace orvel
