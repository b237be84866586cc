/*
 * Keeps one LibreOffice process resident behind a bridge program and sends it conversions as
 * single text lines, one at a time. A worker thread starts the process without holding the mutex,
 * then publishes it with its profile folder under the lock. Until then convert answers notReady at
 * once, leaving the caller free to convert another way. A process that fails, times out or reaches
 * its usage limits is killed and replaced in the background. Methods ending in Locked expect the
 * caller to hold m_mutex.
 */
#include "warmconverter.h"

#include "diagnostics.h"
#include "fileio.h"
#include "platform.h"
#include "portablepaths.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

namespace fs = std::filesystem;

namespace orvel {

namespace {

// Full encoding turns tabs and line ends in a path into percent escapes, so paths pass the fits
// check.
QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

void removeFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // With the error_code overload, a folder that cannot be deleted is left behind without an
    // exception.
    std::error_code error;
    fs::remove_all(fsPath(folder), error);
}

// A request field may hold neither the field separator nor a line end.
bool fits(const QString& field)
{
    return !field.contains(QLatin1Char('\t')) && !field.contains(QLatin1Char('\n'))
           && !field.contains(QLatin1Char('\r'));
}

} // namespace

WarmConverter::WarmConverter(Options options)
    : m_options(std::move(options))
{
}

// The order matters: m_closing ends the wait for the greeting early, and the worker must finish
// before the mutex is taken, since run needs it to publish its result. Only then is it settled
// whether there is a process to kill.
WarmConverter::~WarmConverter()
{
    m_closing = true;
    m_starting.waitForFinished();
    std::lock_guard lock(m_mutex);
    retireLocked();
}

void WarmConverter::start()
{
    std::lock_guard lock(m_mutex);
    startLocked();
}

void WarmConverter::startLocked()
{
    // A LibreOffice that cannot start three times in a row will not start: the usual way
    // serves from then on.
    if (m_process || m_isStarting || m_failedStarts >= 3)
        return;
    // Set under the lock before the worker exists, so a second call cannot launch another start.
    m_isStarting = true;
    m_starting = QtConcurrent::run([this] { run(); });
}

// Waits on a copy of the future with the mutex released, because run takes it before finishing. A
// return does not mean success; isReady tells.
void WarmConverter::waitForStart()
{
    QFuture<void> starting;
    {
        std::lock_guard lock(m_mutex);
        starting = m_starting;
    }
    starting.waitForFinished();
}

bool WarmConverter::isReady() const
{
    std::lock_guard lock(m_mutex);
    return m_process != nullptr;
}

// Runs on the worker thread. Failures, a missing LibreOffice included, lead to the block at the
// end, which clears m_isStarting; left set, it would prevent later starts.
void WarmConverter::run()
{
    std::unique_ptr<platform::LineProcess> process;
    QString profile;
    QString failure;
    try {
        const std::optional<QString> soffice = m_options.findSoffice();
        if (!soffice)
            throw std::runtime_error("no LibreOffice");
        profile = PortablePaths::instance().newWorkDir(QStringLiteral("warm"));
        if (m_options.prepareProfile)
            m_options.prepareProfile(*soffice, profile);
        // A pipe of its own: another instance's LibreOffice never answers for this one.
        const QString pipe = QStringLiteral("orvel-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16,
                                      QLatin1Char('0'));
        process = platform::LineProcess::start(
            m_options.bridge,
            {*soffice, fileUrl(profile), pipe, QString::number(m_options.startTimeout.count())},
            failure);
        if (process) {
            QByteArray line;
            // In short waits, so that a program that ends meanwhile is not held up.
            const auto deadline = std::chrono::steady_clock::now() + m_options.startTimeout
                                  + std::chrono::seconds(5);
            // Starting from timeout lets the loop make its first read. The deadline is five
            // seconds beyond the limit given to the bridge: 60 s there means about 65 s here.
            auto read = platform::LineProcess::Read::timeout;
            while (read == platform::LineProcess::Read::timeout && !m_closing
                   && std::chrono::steady_clock::now() < deadline)
                read = process->readLine(line, std::chrono::milliseconds(200));
            if (read != platform::LineProcess::Read::line || !line.startsWith("ready ")) {
                failure = read == platform::LineProcess::Read::timeout
                              ? QStringLiteral("no answer")
                              : QString::fromUtf8(line);
                process.reset();
            }
        }
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
        process.reset();
    }
    if (!process) {
        diag(QStringLiteral("LibreOffice résident non démarré : ") + failure);
        // retireLocked only removes the folder of a published process, so a failed start must
        // delete its own.
        removeFolder(profile);
    }
    std::lock_guard lock(m_mutex);
    m_isStarting = false;
    if (process) {
        m_process = std::move(process);
        m_profile = profile;
        m_sinceStart = 0;
        m_failedStarts = 0;
        ++m_starts;
    } else {
        ++m_failedStarts;
    }
}

void WarmConverter::retireLocked()
{
    if (!m_process)
        return;
    // The process goes first, as it may still be using the profile folder.
    m_process->kill();
    m_process.reset();
    removeFolder(m_profile);
    m_profile.clear();
}

// Holds the mutex for the whole exchange, so requests never mix, but isReady and the other getters
// may block for up to timeout. With notReady nothing was sent and message is unchanged.
WarmConverter::Outcome WarmConverter::convert(const QString& input, const QString& outputFile,
                                              const QString& filter,
                                              const QString& filterOptions,
                                              const QString& inFilter,
                                              const QString& inFilterOptions, Ways ways,
                                              std::chrono::milliseconds timeout,
                                              QString& message)
{
    std::lock_guard lock(m_mutex);
    if (!m_process) {
        startLocked();
        return Outcome::notReady;
    }
    QStringList named;
    if (ways.model)
        named << QStringLiteral("model");
    if (ways.noThumbnail)
        named << QStringLiteral("nothumbnail");
    const QStringList fields{fileUrl(input), fileUrl(outputFile), filter,    filterOptions,
                             inFilter,       inFilterOptions,    named.join(QLatin1Char(','))};
    // A tab would shift the fields after it and a line end would cut the request short. The
    // process is kept, as it has done nothing wrong.
    for (const QString& f : fields) {
        if (!fits(f))
            return Outcome::notReady;
    }
    QByteArray answer;
    // If the write fails, this value takes the request down the failure path below.
    platform::LineProcess::Read read = platform::LineProcess::Read::closed;
    if (m_process->writeLine("convert\t" + fields.join(QLatin1Char('\t')).toUtf8()))
        read = m_process->readLine(answer, timeout);
    if (read == platform::LineProcess::Read::line && answer == "ok") {
        ++m_conversions;
        ++m_sinceStart;
        const qint64 resident = platform::processGroupResidentBytes(m_process->pid());
        m_peakResident = std::max(m_peakResident, resident);
        // Between documents, never during one.
        if (m_sinceStart >= m_options.maxConversions || resident > m_options.maxResidentBytes) {
            retireLocked();
            startLocked();
        }
        return Outcome::done;
    }
    // Keeps what follows the first tab. Without a tab indexOf gives -1, so mid(0) keeps the whole
    // answer.
    message = read == platform::LineProcess::Read::timeout
                  ? QStringLiteral("time-out")
                  : QString::fromUtf8(answer.mid(answer.indexOf('\t') + 1));
    // The process is replaced even after a time-out, since its late answer could otherwise be read
    // as the reply to the next request.
    retireLocked();
    startLocked();
    return read == platform::LineProcess::Read::timeout ? Outcome::timedOut : Outcome::failed;
}

int WarmConverter::conversions() const
{
    std::lock_guard lock(m_mutex);
    return m_conversions;
}

int WarmConverter::restarts() const
{
    std::lock_guard lock(m_mutex);
    // m_starts counts successful starts, the first of which is no restart: three starts give 2,
    // none gives 0.
    return std::max(0, m_starts - 1);
}

qint64 WarmConverter::peakResidentBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_peakResident;
}

qint64 WarmConverter::processGroup() const
{
    std::lock_guard lock(m_mutex);
    // The process id also serves as the group id; 0 means that no process is up.
    return m_process ? m_process->pid() : 0;
}

QString WarmConverter::profile() const
{
    std::lock_guard lock(m_mutex);
    return m_profile;
}

} // namespace orvel
