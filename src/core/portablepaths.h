#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel::platform {
class FileLock;
}

namespace orvel {

// Where the program keeps its data, decided once per process: beside the program when that
// folder is writable (portable), else under the user's local application data.
class PortablePaths final
{
public:
    struct Options
    {
        std::optional<QString> baseDir;
        std::function<bool(const QString&)> canWrite;
        std::optional<QString> executablePath;
        std::optional<QString> localAppData;
        // Removes the working folders and session locks that running processes no longer own.
        bool emptyTmp = true;
    };

    // Chooses the data folder, creates the fixed sub-folders, opens this process's session
    // (its lock and its own working folder), removes what ended sessions left in the working
    // folder and becomes the process-wide instance. Throws std::filesystem::filesystem_error.
    static const PortablePaths& init(const Options& options);
    static const PortablePaths& init();
    static bool isInitialized();
    // Throws std::logic_error before init.
    static const PortablePaths& instance();
    static void reset();

    // Removes this process's working folder (best effort) and ends its session.
    ~PortablePaths();
    PortablePaths(const PortablePaths&) = delete;
    PortablePaths& operator=(const PortablePaths&) = delete;

    static bool isStoreExecutable(const QString& path);
    static std::optional<QString> findSofficeUnder(const QString& folder, int depth = 3);
    static bool defaultCanWrite(const QString& folder);

    bool isStore() const { return m_isStore; }
    QString baseDir() const { return m_baseDir; }
    QString dataDir() const { return m_dataDir; }
    QString autosaveDir() const { return m_dataDir + QStringLiteral("/autosave"); }
    QString webviewDir() const { return m_dataDir + QStringLiteral("/webview2"); }
    QString loProfileDir() const { return m_dataDir + QStringLiteral("/lo-profile"); }
    // The working folder shared by every process; each process works in its own sub-folder.
    QString tmpRootDir() const { return m_dataDir + QStringLiteral("/tmp"); }
    // This process's working folder, named after its session.
    QString tmpDir() const { return tmpRootDir() + QLatin1Char('/') + m_sessionId; }
    // True for a path inside the working folder of any process: a working copy, removed once
    // its process has ended.
    bool isInTmpDir(const QString& path) const;
    // One lock file per running process, held for the life of the process.
    QString sessionsDir() const { return m_dataDir + QStringLiteral("/sessions"); }

    // This process's session: the time it started in milliseconds, "-", the process id (a
    // suffix is added in the unlikely case that this name is already held).
    QString sessionId() const { return m_sessionId; }
    // True while the process that owns the session runs, in whatever container or sandbox: the
    // system drops a process's locks when it ends, and a lock cannot be inherited by a reused
    // process id.
    bool isSessionAlive(const QString& sessionId) const;
    QString settingsFile() const { return m_dataDir + QStringLiteral("/settings.json"); }
    QString recentsFile() const { return m_dataDir + QStringLiteral("/recents.json"); }
    QString editorAssetsDir() const;
    bool isPortable() const;

    // A new uniquely named folder "drop-XXXXXX" in tmpDir, for dropped files.
    QString newTempDir() const;
    // A new uniquely named folder prefix + "-XXXXXX" in tmpDir.
    QString newWorkDir(const QString& prefix) const;

    // The converter executable, searched anew at every call; nothing when not installed.
    std::optional<QString> findSoffice() const;

    // Asset folder inside "data" beside the executable.
    static constexpr const char* kAssetBundle = "app";

private:
    PortablePaths(bool isStore, QString baseDir, QString dataDir);
    void createFolders() const;
    void openSession();
    void removeEndedSessions() const;
    QString sessionLockFile(const QString& sessionId) const;

    bool m_isStore;
    QString m_baseDir;
    QString m_dataDir;
    QString m_sessionId;
    std::shared_ptr<platform::FileLock> m_sessionLock;
};

} // namespace orvel
