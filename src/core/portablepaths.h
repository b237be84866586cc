#pragma once

#include <QString>

#include <functional>
#include <optional>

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
        // Companion tools share the folder with a running application and must not empty it.
        bool emptyTmp = true;
    };

    // Chooses the data folder, creates the fixed sub-folders, empties tmpDir and becomes the
    // process-wide instance. Throws std::filesystem::filesystem_error.
    static const PortablePaths& init(const Options& options);
    static const PortablePaths& init();
    static bool isInitialized();
    // Throws std::logic_error before init.
    static const PortablePaths& instance();
    static void reset();

    static bool isStoreExecutable(const QString& path);
    static std::optional<QString> findSofficeUnder(const QString& folder, int depth = 3);
    static bool defaultCanWrite(const QString& folder);

    bool isStore() const { return m_isStore; }
    QString baseDir() const { return m_baseDir; }
    QString dataDir() const { return m_dataDir; }
    QString autosaveDir() const { return m_dataDir + QStringLiteral("/autosave"); }
    QString webviewDir() const { return m_dataDir + QStringLiteral("/webview2"); }
    QString loProfileDir() const { return m_dataDir + QStringLiteral("/lo-profile"); }
    QString tmpDir() const { return m_dataDir + QStringLiteral("/tmp"); }
    // True for a path inside tmpDir: a working copy, emptied at the next start.
    bool isInTmpDir(const QString& path) const;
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
    void emptyTmpDir() const;

    bool m_isStore;
    QString m_baseDir;
    QString m_dataDir;
};

} // namespace orvel
