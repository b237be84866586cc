#pragma once

#include <QFuture>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

namespace platform {
class LineProcess;
}

// One LibreOffice kept running and driven through UNO by orvel-lo-bridge: a conversion costs
// tens of milliseconds instead of a LibreOffice start. It is only ever a faster way: whoever
// calls it converts the usual way when it answers anything but done. It starts and restarts in
// the background, with a private copy of the seeded profile each time, and is restarted between
// conversions once it has done maxConversions or grown past maxResidentBytes (LibreOffice's
// memory grows with use). Thread-safe; conversions are expected one at a time.
class WarmConverter final
{
public:
    struct Options
    {
        QString bridge;
        std::function<std::optional<QString>()> findSoffice;
        // Makes a fresh profile folder ready (a copy of the seeded shared one).
        std::function<void(const QString& soffice, const QString& profile)> prepareProfile;
        int maxConversions = 200;
        qint64 maxResidentBytes = qint64(600) << 20;
        // A first start on a fresh profile takes several seconds on a slow machine.
        std::chrono::seconds startTimeout{90};
    };

    explicit WarmConverter(Options options);
    ~WarmConverter();
    WarmConverter(const WarmConverter&) = delete;
    WarmConverter& operator=(const WarmConverter&) = delete;

    // Starts LibreOffice in the background unless it runs or is starting.
    void start();
    // Waits for a start under way (tests and benchmarks).
    void waitForStart();
    bool isReady() const;

    enum class Outcome { done, notReady, failed, timedOut };
    // How the document is read and written besides the filters.
    struct Ways
    {
        // Read without a view, hence without laying it out (the import filter must be given).
        bool model = false;
        // No preview picture in the package (a file only the program reads).
        bool noThumbnail = false;
    };
    // input → outputFile with the filter (name and options) and the import filter. On anything
    // but done the process is ended and started again in the background.
    Outcome convert(const QString& input, const QString& outputFile, const QString& filter,
                    const QString& filterOptions, const QString& inFilter,
                    const QString& inFilterOptions, Ways ways, std::chrono::milliseconds timeout,
                    QString& message);

    // Figures for benchmarks and tests.
    int conversions() const;
    int restarts() const;
    qint64 peakResidentBytes() const;
    // The running LibreOffice's process group; 0 when none.
    qint64 processGroup() const;
    // The running LibreOffice's profile folder; empty when none.
    QString profile() const;

private:
    void startLocked();
    void run();
    void retireLocked();

    Options m_options;
    mutable std::mutex m_mutex;
    // Set when the converter goes: a start under way stops waiting for LibreOffice.
    std::atomic<bool> m_closing{false};
    std::unique_ptr<platform::LineProcess> m_process;
    QString m_profile;
    QFuture<void> m_starting;
    bool m_isStarting = false;
    int m_failedStarts = 0;
    int m_sinceStart = 0;
    int m_conversions = 0;
    int m_starts = 0;
    qint64 m_peakResident = 0;
};

} // namespace orvel
