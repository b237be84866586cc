#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QProcess;

// What differs between the desktop systems the program runs on. Everything above this layer is
// portable; each function has one implementation per system.
namespace orvel::platform {

// Root of the per-user local application data (the data folder lives below it).
QString localAppDataRoot();

// True when the program runs from a store or sandbox installation whose own folder is read-only.
bool isSandboxedInstall();

// File name of the LibreOffice converter executable ("soffice" here, "soffice.exe" on Windows).
QString sofficeFileName();

// Converter locations tried after the program's own ones, in order.
QStringList systemSofficeCandidates();

// Folders that hold installed font files, each read without descending further.
QStringList fontDirectories();

// Path of the web engine's helper process, or empty when it cannot be found.
QString webEngineHelperPath();

// Files. Failures throw std::filesystem::filesystem_error carrying the system's error code.
// Writes bytes to a new or truncated file (mode 0644) and flushes them to the disk.
void writeFileSynced(const QString& file, const QByteArray& bytes);
// The whole content of a file.
QByteArray readWholeFile(const QString& file);
// Flushes a folder's entry table so that a rename in it survives a power loss; best effort.
void syncDirectory(const QString& folder);
// Gives file the permission bits of model and, where this process may, its owner and group, so
// that a file saved anew is as private as the one it replaces; best effort.
void copyModeAndOwner(const QString& model, const QString& file);

// Processes.
// True when the program runs with administrator rights (root here).
bool isPrivileged();
// The process will start as the leader of a new process group (a session here), so that it and
// every process it starts can be ended together. The group never outlives this program: when the
// program dies, however it dies, the whole group is ended (here by a small guard process in the
// group, which ends by itself with the group's leader).
void startInOwnGroup(QProcess& process);
// Ends the process group led by pid at once. A group that is already gone is not a failure;
// returns the system's message for any other failure, empty on success.
QString killProcessGroup(qint64 pid);

// A helper program spoken to in lines on its standard input and output (its error output is
// dropped), started as the leader of its own process group with the same guarantee as
// startInOwnGroup: the group never outlives this program. Not bound to a thread; one caller at
// a time.
class LineProcess final
{
public:
    // Nothing when the program cannot be started; error then says why.
    static std::unique_ptr<LineProcess> start(const QString& program, const QStringList& args,
                                              QString& error);
    // Ends the whole group.
    ~LineProcess();
    LineProcess(const LineProcess&) = delete;
    LineProcess& operator=(const LineProcess&) = delete;

    // The group's leader, hence the group's id.
    qint64 pid() const { return m_pid; }
    // False when the helper no longer reads.
    bool writeLine(const QByteArray& line);
    enum class Read { line, timeout, closed };
    // The next line without its end.
    Read readLine(QByteArray& line, std::chrono::milliseconds timeout);
    // Ends the whole group at once and reaps the leader.
    void kill();

private:
    LineProcess(qint64 pid, int socket);

    qint64 m_pid;
    int m_socket;
    QByteArray m_buffer;
    bool m_ended = false;
};

// Resident memory of every process in a group whose leader runs, in bytes; 0 when it cannot
// be read.
qint64 processGroupResidentBytes(qint64 group);

// Locks between processes.
// An advisory lock on a file, held while the object lives. The system lets it go when the
// process ends, however it ends, so a lock that is held means a live owner (a process id may be
// reused; a lock cannot outlive its process).
class FileLock final
{
public:
    // Takes the lock without waiting, creating the file (and its folder) when missing; nothing
    // when another holder has it. Throws std::filesystem::filesystem_error when the file cannot
    // be opened.
    static std::unique_ptr<FileLock> tryAcquire(const QString& file);
    // The same, waiting up to timeout for the holder to let go; nothing when it still holds
    // the lock then.
    static std::unique_ptr<FileLock> acquire(const QString& file,
                                             std::chrono::milliseconds timeout);
    // True when the file exists and some holder, in this process or another, has its lock now.
    // Looking takes a shared lock for an instant, so it is for other owners' files.
    static bool isHeld(const QString& file);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    QString path() const { return m_path; }

private:
    FileLock(QString path, int handle);

    QString m_path;
    int m_handle;
};

} // namespace orvel::platform
