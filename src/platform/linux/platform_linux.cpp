#include "platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/prctl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace orvel::platform {

namespace {

QString envPath(const char* name)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value;
}

namespace fs = std::filesystem;

[[noreturn]] void throwErrno(const char* what, const QString& path)
{
    throw fs::filesystem_error(what, fs::path(path.toStdString()),
                               std::error_code(errno, std::generic_category()));
}

// Closes fd keeping the errno of the failure being reported.
void closeKeepingErrno(int fd)
{
    const int err = errno;
    ::close(fd);
    errno = err;
}

} // namespace

void writeFileSynced(const QString& file, const QByteArray& bytes)
{
    const std::string p = file.toStdString();
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throwErrno("open", file);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            closeKeepingErrno(fd);
            throwErrno("write", file);
        }
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        closeKeepingErrno(fd);
        throwErrno("fsync", file);
    }
    if (::close(fd) != 0)
        throwErrno("close", file);
}

QByteArray readWholeFile(const QString& file)
{
    const std::string p = file.toStdString();
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno("open", file);
    QByteArray out;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            closeKeepingErrno(fd);
            throwErrno("read", file);
        }
        if (n == 0)
            break;
        out.append(buf, n);
    }
    ::close(fd);
    return out;
}

void syncDirectory(const QString& folder)
{
    const std::string p = folder.toStdString();
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void copyModeAndOwner(const QString& model, const QString& file)
{
    struct stat st {};
    const std::string from = model.toStdString();
    const std::string to = file.toStdString();
    if (::stat(from.c_str(), &st) != 0)
        return;
    // The owner first: a change of owner may clear the set-id bits that chmod then restores.
    if (::chown(to.c_str(), st.st_uid, st.st_gid) != 0)
        (void)::chown(to.c_str(), uid_t(-1), st.st_gid);
    (void)::chmod(to.c_str(), st.st_mode & 07777);
}

bool isPrivileged()
{
    return ::geteuid() == 0;
}

namespace {

// Read end of a pipe whose write end this process alone holds and never writes: the kernel
// closes it when the process ends, however it ends, and the guards then read end-of-file.
// O_CLOEXEC keeps both ends out of every program started.
int lifelineReadEnd()
{
    static const int readEnd = [] {
        int ends[2];
        return ::pipe2(ends, O_CLOEXEC) == 0 ? ends[0] : -1;
    }();
    return readEnd;
}

// Closes the descriptors first … last; raw system calls only.
void closeRange(unsigned first, unsigned last) noexcept
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, first, last, 0u) == 0)
        return;
#endif
    // Kernels before 5.9.
    rlimit limit{};
    const unsigned open = ::getrlimit(RLIMIT_NOFILE, &limit) == 0
                                  && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 1u << 30
                              ? unsigned(limit.rlim_cur)
                              : 65536u;
    for (unsigned fd = first; fd <= last && fd < open; ++fd)
        ::close(int(fd));
}

// Closes every descriptor but keep.
void closeAllBut(int keep) noexcept
{
    if (keep > 0)
        closeRange(0, unsigned(keep - 1));
    closeRange(unsigned(keep + 1), ~0u);
}

// Runs in the new group's leader between fork and exec, so raw system calls only: no
// allocation, no lock, not even fork() (its atfork handlers belong to a process that had
// other threads). The guard is the leader's child; it ends with the leader (PDEATHSIG follows
// the leader across exec) and, when this program dies first, ends the whole group.
void forkGroupGuard(int lifeline) noexcept
{
    const pid_t leader = ::getpid();
    // clone with SIGCHLD and no other flag is fork() without glibc's handlers.
    if (::syscall(SYS_clone, long(SIGCHLD), 0L, 0L, 0L, 0L) != 0)
        return; // the leader, or no guard when the clone failed
    ::prctl(PR_SET_PDEATHSIG, long(SIGKILL));
    // The leader ended before the line above: nothing left to guard.
    if (::getppid() != leader)
        ::_exit(0);
    ::prctl(PR_SET_NAME, "orvel-guard");
    // Holding none of the program's descriptors: its stdio pipes must reach end-of-file and
    // QProcess's start-up pipe must close at the leader's exec.
    closeAllBut(lifeline);
    for (;;) {
        char byte;
        const ssize_t n = ::read(lifeline, &byte, 1);
        if (n == 0) {
            ::kill(0, SIGKILL); // the group, this guard included
            ::_exit(0);
        }
        if (n < 0 && errno != EINTR)
            ::_exit(0);
    }
}

} // namespace

void startInOwnGroup(QProcess& process)
{
    const int lifeline = lifelineReadEnd();
    process.setChildProcessModifier([lifeline] {
        ::setsid();
        if (lifeline >= 0)
            forkGroupGuard(lifeline);
    });
}

std::unique_ptr<LineProcess> LineProcess::start(const QString& program, const QStringList& args,
                                                QString& error)
{
    // Everything the child needs is made before fork: after it, raw system calls only.
    std::vector<std::string> strings{program.toStdString()};
    for (const QString& a : args)
        strings.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const int lifeline = lifelineReadEnd();
    // A socket rather than pipes: sending to a helper that died gives an error, not SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::setsid();
        if (lifeline >= 0)
            forkGroupGuard(lifeline);
        ::dup2(ends[1], 0);
        ::dup2(ends[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 2);
        closeRange(3, ~0u);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    return std::unique_ptr<LineProcess>(new LineProcess(pid, ends[0]));
}

LineProcess::LineProcess(qint64 pid, int socket)
    : m_pid(pid)
    , m_socket(socket)
{
}

LineProcess::~LineProcess()
{
    kill();
    ::close(m_socket);
}

bool LineProcess::writeLine(const QByteArray& line)
{
    const QByteArray data = line + '\n';
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(m_socket, data.constData() + sent, size_t(data.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

LineProcess::Read LineProcess::readLine(QByteArray& line, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const qsizetype end = m_buffer.indexOf('\n'); end >= 0) {
            line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            return Read::line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Read::timeout;
        pollfd fd{m_socket, POLLIN, 0};
        const int ready = ::poll(&fd, 1, int(std::min<qint64>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            return Read::closed;
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Read::closed;
        m_buffer.append(chunk, n);
    }
}

void LineProcess::kill()
{
    if (m_ended)
        return;
    m_ended = true;
    ::kill(-pid_t(m_pid), SIGKILL);
    ::kill(pid_t(m_pid), SIGKILL);
    int status = 0;
    while (::waitpid(pid_t(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
}

namespace {

// Resident bytes of a process when it is in the group, from its stat line.
std::optional<qint64> residentInGroup(qint64 pid, qint64 group, long page)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name may hold spaces and brackets: the fields start after the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // state ppid pgrp … rss is the 22nd field after the name.
    if (fields.size() <= 21 || fields[2].toLongLong() != group)
        return std::nullopt;
    return fields[21].toLongLong() * page;
}

} // namespace

qint64 processGroupResidentBytes(qint64 group)
{
    qint64 total = 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    // The group's processes are its leader's descendants: following the children lists reads
    // a handful of files where a scan of /proc reads one per process of the machine.
    const auto childrenOf = [](qint64 pid) {
        QList<qint64> out;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(tasks.filePath(task) + QStringLiteral("/children"));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : file.readAll().split(' ')) {
                if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                    out << id;
            }
        }
        return out;
    };
    if (QFileInfo::exists(QStringLiteral("/proc/%1/task/%1/children").arg(group))) {
        QList<qint64> pending{group};
        while (!pending.isEmpty()) {
            const qint64 pid = pending.takeLast();
            if (const std::optional<qint64> bytes = residentInGroup(pid, group, page)) {
                total += *bytes;
                pending << childrenOf(pid);
            }
        }
        return total;
    }
    // Kernels without children lists.
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            total += residentInGroup(pid, group, page).value_or(0);
    }
    return total;
}

QString killProcessGroup(qint64 pid)
{
    if (pid <= 0)
        return {};
    if (::kill(-pid_t(pid), SIGKILL) != 0 && errno != ESRCH)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

QString localAppDataRoot()
{
    // LOCALAPPDATA wins so that a Windows-style environment (and the tests) can move the folder.
    if (const QString v = envPath("LOCALAPPDATA"); !v.isEmpty())
        return v;
    if (const QString v = envPath("XDG_DATA_HOME"); !v.isEmpty())
        return v;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool isSandboxedInstall()
{
    return QFileInfo::exists(QStringLiteral("/.flatpak-info"))
           || !qEnvironmentVariableIsEmpty("FLATPAK_ID") || !qEnvironmentVariableIsEmpty("SNAP");
}

QString sofficeFileName()
{
    return QStringLiteral("soffice");
}

QStringList systemSofficeCandidates()
{
    QStringList out;
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            out << found;
    }
    out << QStringLiteral("/usr/lib/libreoffice/program/soffice");
    return out;
}

QStringList fontDirectories()
{
    // fontconfig's standard roots; the scan itself does not recurse, so every sub-folder is
    // listed here in a stable order.
    const QStringList roots = {
        QStringLiteral("/usr/share/fonts"),
        QStringLiteral("/usr/local/share/fonts"),
        (envPath("XDG_DATA_HOME").isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share")
                                            : envPath("XDG_DATA_HOME"))
            + QStringLiteral("/fonts"),
        QDir::homePath() + QStringLiteral("/.fonts"),
    };
    QStringList out;
    for (const QString& root : roots) {
        out << root;
        QStringList subs;
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            subs << it.next();
        subs.sort();
        out << subs;
    }
    out.removeDuplicates();
    return out;
}

QString webEngineHelperPath()
{
    const QString fromEnv = envPath("QTWEBENGINEPROCESS_PATH");
    if (!fromEnv.isEmpty())
        return QFileInfo(fromEnv).isExecutable() ? fromEnv : QString();
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/QtWebEngineProcess");
    candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)
                      + QStringLiteral("/QtWebEngineProcess");
    for (const QString& c : candidates) {
        QFileInfo fi(c);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

FileLock::FileLock(QString path, int handle)
    : m_path(std::move(path))
    , m_handle(handle)
{
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    ::close(m_handle);
}

std::unique_ptr<FileLock> FileLock::acquire(const QString& file,
                                            std::chrono::milliseconds timeout)
{
    const fs::path p(file.toStdString());
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throwErrno("open", file);
    // Polled rather than blocking, so that the wait has an end without signals; the pause grows
    // to 50 ms, short next to a converter run.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(2);
    // flock, not fcntl locks: those belong to the process, so a second open of the same file in
    // this process would silently share (and a close would drop) the lock.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            closeKeepingErrno(fd);
            throwErrno("flock", file);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return std::unique_ptr<FileLock>(new FileLock(file, fd));
}

std::unique_ptr<FileLock> FileLock::tryAcquire(const QString& file)
{
    return acquire(file, std::chrono::milliseconds(0));
}

bool FileLock::isHeld(const QString& file)
{
    const std::string p = file.toStdString();
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = false;
    for (;;) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            break;
        if (errno == EINTR)
            continue;
        held = errno == EWOULDBLOCK;
        break;
    }
    ::close(fd);
    return held;
}

} // namespace orvel::platform
