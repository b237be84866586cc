#include "jsonstore.h"

#include <QDateTime>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvel {

namespace {

[[noreturn]] void throwErrno(const char* what, const fs::path& p)
{
    throw fs::filesystem_error(what, p, std::error_code(errno, std::generic_category()));
}

// Flushes a folder's entry table so a rename in it survives a power loss.
void syncDirectory(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string localMessage(const fs::filesystem_error& e)
{
    return e.code().message();
}

} // namespace

fs::path fsPath(const QString& path)
{
    return fs::path(path.toStdString());
}

qint64 nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void writeFileFlushed(const QString& file, const QByteArray& bytes)
{
    const fs::path p = fsPath(file);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throwErrno("open", p);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            throwErrno("write", p);
        }
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        throwErrno("fsync", p);
    }
    if (::close(fd) != 0)
        throwErrno("close", p);
}

void writeBytesAtomic(const QString& file, const QByteArray& bytes)
{
    const fs::path target = fsPath(file);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    const QString temp = file + QLatin1Char('.') + QString::number(nowMicros())
                         + QStringLiteral(".tmp");
    writeFileFlushed(temp, bytes);
    replaceFile(temp, file);
}

void writeStringAtomic(const QString& file, const QString& text)
{
    writeBytesAtomic(file, text.toUtf8());
}

void writeJsonAtomic(const QString& file, const Json& value)
{
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    writeBytesAtomic(file, QByteArray::fromStdString(text));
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
        syncDirectory(dst.parent_path());
}

QByteArray readFileBytes(const QString& file)
{
    const fs::path p = fsPath(file);
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno("open", p);
    QByteArray out;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            throwErrno("read", p);
        }
        if (n == 0)
            break;
        out.append(buf, n);
    }
    ::close(fd);
    return out;
}

std::optional<Json> readJsonTolerant(const QString& file)
{
    const fs::path p = fsPath(file);
    QByteArray bytes;
    try {
        if (!fs::exists(p))
            return std::nullopt;
        bytes = readFileBytes(file);
    } catch (const fs::filesystem_error& e) {
        std::cerr << "Lecture impossible de " << file.toStdString() << " : " << localMessage(e)
                  << std::endl;
        return std::nullopt;
    }
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception& e) {
        std::cerr << file.toStdString() << " ignoré (JSON invalide : " << e.what() << ")."
                  << std::endl;
        try {
            fs::rename(p, fsPath(file + QStringLiteral(".corrompu")));
        } catch (const fs::filesystem_error& re) {
            std::cerr << "Impossible de mettre de côté " << file.toStdString() << " : "
                      << localMessage(re) << std::endl;
        }
        return std::nullopt;
    }
}

} // namespace orvel
