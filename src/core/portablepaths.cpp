/*
 * Decides where the program keeps its data, gives each running process a temporary folder of its
 * own, and looks for a LibreOffice executable. Initialisation picks the data folder, creates its
 * subfolders, takes a session lock, optionally sweeps the temporary folders of ended sessions, and
 * only then publishes the shared instance that the rest of the program asks for. The lock file
 * ties these steps together: a temporary folder belongs to a live process as long as the lock of
 * the same name is held, and the sweep relies on that.
 */
#include "portablepaths.h"

#include "diagnostics.h"
#include "fileio.h"
#include "platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace orvel {

namespace {

// Owns the one shared instance. A reset or a second init destroys the previous object, so
// references obtained earlier must not be used after that.
std::unique_ptr<PortablePaths> g_instance;

QString join(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    return a.endsWith(QLatin1Char('/')) ? a + b : a + QLatin1Char('/') + b;
}

bool isFile(const QString& path)
{
    // Throws for anything but "does not exist": an undecidable candidate fails the search.
    return fs::is_regular_file(fsPath(path));
}

bool isDir(const QString& path)
{
    return fs::is_directory(fsPath(path));
}

// The /proc link exists on Linux only; where it cannot be read, Qt supplies the path, but only
// once an application object exists. Without one the result is empty.
QString runningExecutable()
{
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return QString::fromStdString(p.string());
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString localDataFolder(const std::optional<QString>& localAppData)
{
    const QString root = localAppData ? *localAppData : platform::localAppDataRoot();
    return join(join(root, QStringLiteral("ORVEL WORD")), QStringLiteral("ORVEL_DATA"));
}

} // namespace

PortablePaths::PortablePaths(bool isStore, QString baseDir, QString dataDir)
    : m_isStore(isStore)
    , m_baseDir(std::move(baseDir))
    , m_dataDir(std::move(dataDir))
{
}

// The folder goes first, while the lock object still exists, so another process does not find it
// without an owner. Error codes are used because an exception leaving a destructor would end the
// program.
PortablePaths::~PortablePaths()
{
    if (m_sessionLock) {
        std::error_code ec;
        fs::remove_all(fsPath(tmpDir()), ec);
        fs::remove(fsPath(m_sessionLock->path()), ec);
    }
}

// Lower case and uniform separators let one search cover every spelling. The backslashes on both
// sides require a whole folder name: C:/WindowsApps/a.exe matches, C:/MyWindowsApps/a.exe does
// not.
bool PortablePaths::isStoreExecutable(const QString& path)
{
    return path.toLower().replace(QLatin1Char('/'), QLatin1Char('\\')).contains(
        QStringLiteral("\\windowsapps\\"));
}

// Tests by really writing, and flushes so that an error held back by buffering shows up. The probe
// file removes itself, but the folder created for the test stays.
bool PortablePaths::defaultCanWrite(const QString& folder)
{
    try {
        fs::create_directories(fsPath(folder));
        QTemporaryFile probe(join(folder, QStringLiteral(".ecriture-XXXXXX")));
        return probe.open() && probe.write("ok") == 2 && probe.flush();
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

const PortablePaths& PortablePaths::init(const Options& o)
{
    const QString exe = o.executablePath ? *o.executablePath : runningExecutable();
    const QString baseDir = o.baseDir ? *o.baseDir : QFileInfo(exe).absolutePath();
    // The sandbox check is skipped when the caller names an executable, so the given path alone
    // decides.
    const bool store = isStoreExecutable(exe) || (!o.executablePath && platform::isSandboxedInstall());
    const QString candidate = join(baseDir, QStringLiteral("ORVEL_DATA"));
    QString dataDir;
    if (store) {
        dataDir = localDataFolder(o.localAppData);
    } else {
        const auto canWrite = o.canWrite ? o.canWrite : &PortablePaths::defaultCanWrite;
        dataDir = canWrite(candidate) ? candidate : localDataFolder(o.localAppData);
    }
    // The object stays local until its folders and session are ready. If a step throws, an
    // instance published earlier remains in place.
    auto paths = std::unique_ptr<PortablePaths>(new PortablePaths(store, baseDir, dataDir));
    paths->createFolders();
    paths->openSession();
    if (o.emptyTmp)
        paths->removeEndedSessions();
    g_instance = std::move(paths);
    return *g_instance;
}

const PortablePaths& PortablePaths::init()
{
    return init(Options());
}

bool PortablePaths::isInitialized()
{
    return g_instance != nullptr;
}

const PortablePaths& PortablePaths::instance()
{
    if (!g_instance)
        throw std::logic_error("PortablePaths.init() n'a pas été appelé.");
    return *g_instance;
}

void PortablePaths::reset()
{
    g_instance.reset();
}

QString PortablePaths::editorAssetsDir() const
{
    return join(join(join(join(m_baseDir, QStringLiteral("data")), QLatin1String(kAssetBundle)),
                     QStringLiteral("assets")),
                QStringLiteral("editor"));
}

// Compares the folder in use with the one beside the program, so it is false when init had to fall
// back to the local data folder.
bool PortablePaths::isPortable() const
{
    if (m_isStore)
        return false;
    const QString candidate = QDir::cleanPath(join(m_baseDir, QStringLiteral("ORVEL_DATA")));
#ifdef Q_OS_WIN
    return QDir::cleanPath(m_dataDir).compare(candidate, Qt::CaseInsensitive) == 0;
#else
    return QDir::cleanPath(m_dataDir) == candidate;
#endif
}

void PortablePaths::createFolders() const
{
    for (const QString& dir :
         {m_dataDir, autosaveDir(), webviewDir(), loProfileDir(), tmpRootDir(), sessionsDir()}) {
        // This test follows symbolic links, so a folder linked to another place is accepted as it
        // stands.
        if (!fs::is_directory(fsPath(dir)))
            fs::create_directories(fsPath(dir));
    }
}

QString PortablePaths::sessionLockFile(const QString& sessionId) const
{
    return join(sessionsDir(), sessionId + QStringLiteral(".lock"));
}

void PortablePaths::openSession()
{
    const QString base = QStringLiteral("%1-%2").arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QCoreApplication::applicationPid());
    // Repeats until a lock is obtained: 1000-42 is tried first, then 1000-42-2, then 1000-42-3.
    for (int n = 1; !m_sessionLock; ++n) {
        m_sessionId = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        m_sessionLock = platform::FileLock::tryAcquire(sessionLockFile(m_sessionId));
    }
    // Created only once the lock is held, so a folder without a live lock is always abandoned.
    const fs::path own = fsPath(tmpDir());
    fs::create_directories(own);
    fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
}

bool PortablePaths::isSessionAlive(const QString& sessionId) const
{
    // Session ids start with a digit and contain no slash, so such names cannot come from
    // openSession and count as ended without a lock lookup.
    if (sessionId.isEmpty() || sessionId.contains(QLatin1Char('/'))
        || sessionId.startsWith(QLatin1Char('.')))
        return false;
    return platform::FileLock::isHeld(sessionLockFile(sessionId));
}

void PortablePaths::removeEndedSessions() const
{
    // Listing failures propagate: a data folder we cannot list is not usable.
    for (const fs::directory_entry& entry : fs::directory_iterator(fsPath(tmpRootDir()))) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        try {
            // The link test comes first because is_directory follows links; remove then deletes
            // the link and leaves its target alone. A failure on one entry is logged and the sweep
            // goes on.
            if (entry.is_symlink() || !entry.is_directory())
                fs::remove(entry.path());
            else if (!isSessionAlive(name))
                fs::remove_all(entry.path());
        } catch (const fs::filesystem_error& e) {
            diag(QStringLiteral("tmp non vidé : %1 (%2)")
                     .arg(QString::fromStdString(entry.path().string()),
                          QString::fromLocal8Bit(e.code().message())));
        }
    }
    // A lock file is created an instant before it is locked: only old ones are surely dead.
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fsPath(sessionsDir()), ec)) {
        const QString file = QString::fromStdString(entry.path().string());
        std::error_code age;
        // When the time cannot be read, last_write_time returns the smallest value, which passes
        // the comparison, so the !age test after it is what keeps the file.
        if (entry.is_regular_file() && entry.last_write_time(age) < cutoff && !age
            && !platform::FileLock::isHeld(file))
            fs::remove(entry.path(), age);
    }
}

// Covers the temporary folders of all sessions. Paths are cleaned first and the added slash ends
// the folder name: with /d/tmp as root, /d/tmp/a is inside, but /d/tmp2/a, /d/tmp/../a and /d/tmp
// itself are not.
bool PortablePaths::isInTmpDir(const QString& path) const
{
    const QString tmp = QDir::cleanPath(QFileInfo(tmpRootDir()).absoluteFilePath());
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(tmp + QLatin1Char('/'));
}

// Lies inside this session's folder, so it disappears with the session at the latest.
QString PortablePaths::newWorkDir(const QString& prefix) const
{
    return newUniqueDir(tmpDir(), prefix);
}

QString PortablePaths::newTempDir() const
{
    return newWorkDir(QStringLiteral("drop"));
}

// Searches depth first, looking in the folder itself and then up to depth levels below it. Links
// are not followed, so the search cannot run in a circle.
std::optional<QString> PortablePaths::findSofficeUnder(const QString& folder, int depth)
{
    const QString direct = join(join(folder, QStringLiteral("program")), platform::sofficeFileName());
    if (isFile(direct))
        return direct;
    if (depth <= 0)
        return std::nullopt;
    std::vector<fs::path> subs;
    try {
        for (const fs::directory_entry& e : fs::directory_iterator(fsPath(folder))) {
            if (e.is_symlink() || !e.is_directory())
                continue;
            const QString name = QString::fromStdString(e.path().filename().string()).toLower();
            if (name != QLatin1String("share") && name != QLatin1String("help"))
                subs.push_back(e.path());
        }
    } catch (const fs::filesystem_error& e) {
        diag(QStringLiteral("Recherche de LibreOffice impossible dans %1 : %2")
                 .arg(folder, QString::fromLocal8Bit(e.code().message())));
        return std::nullopt;
    }
    // Descends only after the listing has ended, so its directory handle is already closed.
    for (const fs::path& sub : subs) {
        if (auto hit = findSofficeUnder(QString::fromStdString(sub.string()), depth - 1))
            return hit;
    }
    return std::nullopt;
}

// The order is the priority: copies beside the program or in its data folder, then the environment
// variable, then a third_party folder in a parent directory, and installed copies last.
std::optional<QString> PortablePaths::findSoffice() const
{
    const QString exe = platform::sofficeFileName();
    const auto under = [&](const QString& dir) {
        return join(join(join(dir, QStringLiteral("libreoffice")), QStringLiteral("program")), exe);
    };
    if (const QString c = under(join(m_baseDir, QStringLiteral("ORVEL_DATA"))); isFile(c))
        return c;
    if (const QString c = under(m_dataDir); isFile(c))
        return c;
    const QString env = qEnvironmentVariable("ORVEL_LIBREOFFICE").trimmed();
    if (!env.isEmpty()) {
        QString c;
        // The variable may name the executable or a folder. For /opt/lo the executable is looked
        // for directly inside, then under /opt/lo/program. A value that leads nowhere does not
        // stop the search.
        if (env.toLower().endsWith(QLatin1String(".exe")) || env.endsWith(QLatin1Char('/') + exe)
            || env == exe)
            c = env;
        else if (const QString direct = join(env, exe); isFile(direct))
            c = direct;
        else
            c = join(join(env, QStringLiteral("program")), exe);
        if (isFile(c))
            return c;
    }
    QString dir = QFileInfo(m_baseDir).absoluteFilePath();
    // Climbs at most twelve levels and stops earlier at the root, which is its own parent.
    for (int i = 0; i < 12; ++i) {
        const QString lo = join(join(dir, QStringLiteral("third_party")), QStringLiteral("libreoffice"));
        if (isDir(lo)) {
            if (auto hit = findSofficeUnder(lo, 3))
                return hit;
        }
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir)
            break;
        dir = parent;
    }
    for (const QString& c : platform::systemSofficeCandidates()) {
        if (isFile(c))
            return c;
    }
    return std::nullopt;
}

} // namespace orvel
