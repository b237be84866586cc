#include "fileio.h"

#include "platform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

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

void writeBytesAtomic(const QString& file, const QByteArray& bytes)
{
    // Not QSaveFile: a failed replace must keep the temporary file, and the replace needs the
    // delete-then-rename and copy fallbacks for targets another program holds.
    const fs::path target = fsPath(file);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    const QString temp = file + QLatin1Char('.')
                         + QUuid::createUuid().toString(QUuid::Id128).left(12)
                         + QStringLiteral(".tmp");
    writeFileFlushed(temp, bytes);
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
