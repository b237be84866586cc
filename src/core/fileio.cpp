#include "fileio.h"

#include "platform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <string_view>

namespace fs = std::filesystem;

namespace orvel {

fs::path fsPath(const QString& path)
{
    return fs::path(path.toStdString());
}

void writeFileFlushed(const QString& file, const QByteArray& bytes)
{
    platform::writeFileSynced(file, bytes);
}

QByteArray readFileBytes(const QString& file)
{
    return platform::readWholeFile(file);
}

namespace {

// Temporary files of the atomic write: "<target name>.<12 lowercase hex digits>.tmp".
constexpr int kTempDigits = 12;
constexpr std::string_view kTempSuffix = ".tmp";

bool isTemporaryOf(std::string_view entry, std::string_view targetName)
{
    if (entry.size() != targetName.size() + 1 + kTempDigits + kTempSuffix.size()
        || !entry.starts_with(targetName) || entry[targetName.size()] != '.'
        || !entry.ends_with(kTempSuffix))
        return false;
    for (const char c : entry.substr(targetName.size() + 1, kTempDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Best effort: a failure here must never stop the write itself.
void removeStaleTemporaries(const fs::path& target) noexcept
{
    try {
        const std::string name = target.filename().string();
        if (name.empty())
            return;
        std::error_code error;
        fs::directory_iterator it(target.has_parent_path() ? target.parent_path() : fs::path("."),
                                  error);
        const fs::file_time_type now = fs::file_time_type::clock::now();
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            std::error_code ignored;
            if (!isTemporaryOf(it->path().filename().string(), name)
                || it->symlink_status(ignored).type() != fs::file_type::regular)
                continue;
            const fs::file_time_type written = fs::last_write_time(it->path(), ignored);
            if (!ignored && now - written >= kStaleTemporaryAge)
                fs::remove(it->path(), ignored);
        }
    } catch (...) {
    }
}

// The file a save through a symbolic link must write: the link's target (through chains of
// links, dangling ones included), so that the link stays a link.
QString linkTarget(const QString& file)
{
    fs::path p = fsPath(file);
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, error)); ++hops) {
        const fs::path next = fs::read_symlink(p, error);
        if (error)
            break;
        p = (next.is_absolute() ? next : p.parent_path() / next).lexically_normal();
    }
    return QString::fromStdString(p.string());
}

} // namespace

void writeBytesAtomic(const QString& path, const QByteArray& bytes)
{
    // Not QSaveFile: a failed replace must keep the temporary file, and the replace needs the
    // delete-then-rename and copy fallbacks for targets another program holds.
    const QString file = linkTarget(path);
    const fs::path target = fsPath(file);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    // Writes killed midway would otherwise pile up beside the user's document.
    removeStaleTemporaries(target);
    const QString temp = file + QLatin1Char('.')
                         + QUuid::createUuid().toString(QUuid::Id128).left(kTempDigits)
                         + QLatin1String(kTempSuffix.data(), qsizetype(kTempSuffix.size()));
    writeFileFlushed(temp, bytes);
    // The new file is as private as the one it replaces (a 0600 file stays 0600).
    std::error_code error;
    if (fs::exists(target, error))
        platform::copyModeAndOwner(file, temp);
    replaceFile(temp, file);
}

void writeStringAtomic(const QString& file, const QString& text)
{
    writeBytesAtomic(file, text.toUtf8());
}

void replaceFile(const QString& source, const QString& target)
{
    const fs::path src = fsPath(source);
    const fs::path dst = fsPath(target);
    try {
        fs::rename(src, dst);
    } catch (const fs::filesystem_error&) {
        try {
            if (fs::exists(dst))
                fs::remove(dst);
            fs::rename(src, dst);
        } catch (const fs::filesystem_error&) {
            // Last resort for a target another program holds: copy, then drop the source.
            fs::copy_file(src, dst, fs::copy_options::overwrite_existing);
            fs::remove(src);
        }
    }
    if (dst.has_parent_path())
        platform::syncDirectory(QString::fromStdString(dst.parent_path().string()));
}

QString newUniqueDir(const QString& parent, const QString& prefix)
{
    fs::create_directories(fsPath(parent));
    QTemporaryDir dir(QDir(parent).filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!dir.isValid())
        throw fs::filesystem_error(dir.errorString().toStdString(), fsPath(parent),
                                   std::make_error_code(std::errc::io_error));
    dir.setAutoRemove(false);
    return dir.path();
}

} // namespace orvel
