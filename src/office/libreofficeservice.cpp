/*
 * Converts documents by running LibreOffice, one conversion at a time. convert() waits for its
 * turn, works on a private copy of the input and first offers it to the resident converter; if
 * that gives no file, it locks the shared profile, seeds it and starts a soffice process of its
 * own. warmUp() runs a tiny conversion in the background and can then start the resident
 * converter, whose profile is copied from the shared one. Separate mutexes guard the queue, the
 * resident converter's pointer and the seeding. Failed conversions surface as
 * LibreOfficeException, while file system errors pass through convert() unchanged.
 */
#include "libreofficeservice.h"

#include "diagnostics.h"
#include "fileio.h"
#include "platform.h"
#include "portablepaths.h"
#include "warmconverter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

namespace fs = std::filesystem;

namespace orvel {

namespace {

QString newDir(const QString& prefix)
{
    return PortablePaths::instance().newWorkDir(prefix);
}

QString profileDir()
{
    return PortablePaths::instance().loProfileDir();
}

// Name of the file in a profile's root where installedVersion() keeps its answer.
const char kVersionStamp[] = "orvel-lo-version";

} // namespace

// Holds one place in the queue: the constructor waits for its turn, the destructor lets the
// next caller in, whatever happened during the conversion.
class LibreOfficeService::Turn
{
public:
    // Tickets are served in the order they were drawn. A thread that already holds a Turn must not
    // ask for another: its new ticket would wait for the first to be given back, which could not
    // happen.
    explicit Turn(LibreOfficeService& s)
        : m_s(s)
    {
        std::unique_lock lock(m_s.m_queueMutex);
        const quint64 ticket = m_s.m_nextTicket++;
        m_s.m_queueChanged.wait(lock, [&] { return m_s.m_serving == ticket; });
    }
    ~Turn()
    {
        {
            std::lock_guard lock(m_s.m_queueMutex);
            ++m_s.m_serving;
        }
        // Every waiter is woken because each waits for its own number: when m_serving goes from 6
        // to 7, the holders of 7 and 8 both wake and only 7 goes on. Waking a single thread could
        // pick 8 and leave the queue stuck.
        m_s.m_queueChanged.notify_all();
    }

private:
    LibreOfficeService& m_s;
};

LibreOfficeService& LibreOfficeService::instance()
{
    static LibreOfficeService service;
    return service;
}

LibreOfficeService::LibreOfficeService()
    : LibreOfficeService(Options())
{
}

LibreOfficeService::LibreOfficeService(Options options)
    : m_options(std::move(options))
{
    // A finder given in the options wins. The default one looks soffice up again at each call and
    // answers nothing while PortablePaths is not initialised, so a service can be built before
    // that.
    if (!m_options.findSoffice) {
        m_options.findSoffice = []() -> std::optional<QString> {
            if (!PortablePaths::isInitialized())
                return std::nullopt;
            return PortablePaths::instance().findSoffice();
        };
    }
}

// Defined here because destroying m_warm needs the complete WarmConverter type.
LibreOfficeService::~LibreOfficeService() = default;

std::optional<QString> LibreOfficeService::sofficePath() const
{
    return m_options.findSoffice();
}

bool LibreOfficeService::isAvailable() const
{
    return sofficePath().has_value();
}

QString LibreOfficeService::fileUrl(const QString& folder)
{
    QString path = QDir::fromNativeSeparators(folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    while (url.endsWith(QLatin1Char('/')) && !url.endsWith(QLatin1String(":///")))
        url.chop(1);
    return url;
}

// Fills in the shared profile; convert() passes the profile itself to the other overload.
QStringList LibreOfficeService::buildArgs(const QString& input, const QString& targetExtension,
                                          const QString& outputFolder,
                                          const std::optional<QString>& filter,
                                          const std::optional<QString>& inFilter)
{
    return buildArgs(QFileInfo(profileDir()).absoluteFilePath(), input, targetExtension,
                     outputFolder, filter, inFilter);
}

QStringList LibreOfficeService::buildArgs(const QString& profile, const QString& input,
                                          const QString& targetExtension,
                                          const QString& outputFolder,
                                          const std::optional<QString>& filter,
                                          const std::optional<QString>& inFilter)
{
    // Each entry reaches the process as one argument without a shell, so spaces in paths and
    // filter names need no quoting. The profile is given as a URL, the other paths as plain paths.
    QStringList args{QStringLiteral("-env:UserInstallation=") + fileUrl(profile),
                     QStringLiteral("--headless"),
                     QStringLiteral("--norestore"),
                     QStringLiteral("--nolockcheck"),
                     QStringLiteral("--nodefault"),
                     QStringLiteral("--nologo"),
                     QStringLiteral("--nofirststartwizard")};
    if (inFilter)
        args << QStringLiteral("--infilter=") + *inFilter;
    // Without a filter, the bare extension leaves the choice to soffice: "odt:writer8" names one,
    // "odt" does not.
    args << QStringLiteral("--convert-to") << filter.value_or(targetExtension)
         << QStringLiteral("--outdir") << outputFolder << input;
    return args;
}

// Returns the absolute path of doc.<extension> in outputFolder, so two conversions to the same
// extension need different folders or the later one replaces the earlier. targetExtension has to
// agree with the extension at the start of filter, because the result is looked for under that
// name.
QString LibreOfficeService::convert(const QString& input, const QString& targetExtension,
                                    const std::optional<QString>& filter,
                                    const QString& outputFolder,
                                    const std::optional<QString>& inFilter, bool intermediate)
{
    // Taken before anything else and held until the function is left, by return or by exception.
    const Turn turn(*this);
    const std::optional<QString> soffice = sofficePath();
    if (!soffice)
        throw LibreOfficeException(LibreOfficeErrorCode::notFound);
    if (!QFileInfo(input).isFile())
        throw LibreOfficeException(LibreOfficeErrorCode::inputMissing);
    const QString work = newDir(QStringLiteral("lo"));
    RunResult result;
    QString expected;
    try {
        const QString suffix = QFileInfo(input).suffix().toLower();
        // soffice names its output after its input, so the fixed name "doc" makes the result
        // predictable. "Report.DOCX" is copied as "doc.docx", and the caller's file is not the one
        // opened.
        const QString copy = work + QStringLiteral("/doc")
                             + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        fs::copy_file(fsPath(input), fsPath(copy), fs::copy_options::overwrite_existing);
        fs::create_directories(fsPath(outputFolder));
        // Tried before the lock below, since the resident converter is prepared with a profile of
        // its own. No value means the normal run has to do the work.
        if (const std::optional<QString> warm
            = convertWarm(copy, targetExtension, filter, outputFolder, inFilter, intermediate)) {
            cleanup(work);
            return *warm;
        }
        const QString profile = QFileInfo(profileDir()).absoluteFilePath();
        // Every process of the program shares the profile, and a second soffice on a profile in
        // use hands its work to the first and gives nothing: one run at a time, across
        // processes too. The kernel lets the lock go if this process dies.
        const std::unique_ptr<platform::FileLock> profileLock =
            platform::FileLock::acquire(profile + QStringLiteral(".lock"), m_options.timeout);
        if (!profileLock)
            throw LibreOfficeException(LibreOfficeErrorCode::timeout);
        // Done under the lock, because it may start soffice on this profile and rewrite its
        // settings file.
        seedProfile(*soffice, profile);
        result = run(*soffice, buildArgs(profile, copy, targetExtension,
                                         QFileInfo(outputFolder).absoluteFilePath(), filter,
                                         inFilter));
        expected = QDir(outputFolder).filePath(QStringLiteral("doc.") + targetExtension);
    } catch (...) {
        // The working folder goes on failure too, and the original exception carries on to the
        // caller.
        cleanup(work);
        throw;
    }
    cleanup(work);
    const QFileInfo out(expected);
    // The file decides, not the exit code: a non-empty result counts as success even after a
    // non-zero exit. Without one, a non-zero code means failed and zero means noOutput.
    if (out.isFile() && out.size() > 0)
        return out.absoluteFilePath();
    throw LibreOfficeException(result.exitCode != 0 ? LibreOfficeErrorCode::failed
                                                    : LibreOfficeErrorCode::noOutput,
                               result.output);
}

// The converter is created on the first call and its options are fixed then; later calls only
// start it again. The callback holds this, so the converter must not outlive the service, which
// owns it.
void LibreOfficeService::startWarm()
{
    std::lock_guard lock(m_warmMutex);
    if (!m_warm) {
        WarmConverter::Options o;
        o.bridge = m_options.warmBridge.isEmpty()
                       ? QCoreApplication::applicationDirPath() + QStringLiteral("/orvel-lo-bridge")
                       : m_options.warmBridge;
        o.findSoffice = m_options.findSoffice;
        o.prepareProfile = [this](const QString& soffice, const QString& profile) {
            prepareWarmProfile(soffice, profile);
        };
        o.maxConversions = m_options.warmMaxConversions;
        o.maxResidentBytes = m_options.warmMaxResidentBytes;
        m_warm = std::make_unique<WarmConverter>(std::move(o));
    }
    m_warm->start();
}

// Null until startWarm() has created the converter.
WarmConverter* LibreOfficeService::warm()
{
    std::lock_guard lock(m_warmMutex);
    return m_warm.get();
}

void LibreOfficeService::prepareWarmProfile(const QString& soffice, const QString& profile)
{
    // The shared profile as the last conversion left it (seeded, first start done), copied
    // while no conversion uses it; LibreOffice's own lock file stays behind.
    const QString shared = QFileInfo(profileDir()).absoluteFilePath();
    // Without a user folder the shared profile has not been used yet and there is nothing to copy.
    // In that case, or when the lock is not obtained, the new profile is only seeded.
    if (QFileInfo(shared + QStringLiteral("/user")).isDir()) {
        const std::unique_ptr<platform::FileLock> lock
            = platform::FileLock::acquire(shared + QStringLiteral(".lock"), m_options.timeout);
        if (lock) {
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(fsPath(shared), error)) {
                // This is the file inside the profile. The lock taken above is a different one,
                // beside the folder and named after it. The version stamp is copied with the rest,
                // so seeding the copy need not ask soffice again.
                if (entry.path().filename() == ".lock")
                    continue;
                fs::copy(entry.path(), fsPath(profile) / entry.path().filename(),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                         error);
            }
            if (error) {
                diag(QStringLiteral("Profil LibreOffice non copié : ")
                     + QString::fromLocal8Bit(error.message()));
            }
        }
    }
    seedProfile(soffice, profile);
}

// Gives the result's path, or nothing when the caller has to run soffice itself. A failure here is
// not thrown, so the resident converter can speed a conversion up but not make it fail.
std::optional<QString> LibreOfficeService::convertWarm(const QString& copy,
                                                       const QString& targetExtension,
                                                       const std::optional<QString>& filter,
                                                       const QString& outputFolder,
                                                       const std::optional<QString>& inFilter,
                                                       bool intermediate)
{
    WarmConverter* warm = this->warm();
    // "ext:Filter name[:options]", as --convert-to reads it; a bare extension lets soffice
    // choose the filter, which only soffice knows how to.
    if (!warm || !filter)
        return std::nullopt;
    // "odt:writer8" gives the filter writer8 and no options. Anything after the second colon is
    // joined again, because options may contain colons themselves.
    const QStringList parts = filter->split(QLatin1Char(':'));
    if (parts.size() < 2 || parts[1].isEmpty())
        return std::nullopt;
    const QString options = parts.mid(2).join(QLatin1Char(':'));
    // A missing input filter also gives -1, so the test on colon below keeps inFilter from being
    // read when it is empty.
    const qsizetype colon = inFilter ? inFilter->indexOf(QLatin1Char(':')) : -1;
    QString inName = inFilter ? (colon < 0 ? *inFilter : inFilter->left(colon)) : QString();
    const QString inOptions = colon < 0 ? QString() : inFilter->mid(colon + 1);
    WarmConverter::Ways ways;
    ways.noThumbnail = intermediate;
    // Laying a document out is most of what a conversion costs, and some need no layout:
    // Word and ODF documents written to HTML, and HTML read into ODT, come out the same
    // without it (compared over the corpus). Writing DOCX or PDF, or reading other formats,
    // needs the layout: pictures anchored to pages would be lost.
    const QString suffix = QFileInfo(copy).suffix().toLower();
    // Applies only when the caller named no input filter; the one matching the suffix is then
    // filled in.
    if (parts[1] == QLatin1String("HTML (StarWriter)") && inName.isEmpty()
        && (suffix == QLatin1String("docx") || suffix == QLatin1String("odt"))) {
        ways.model = true;
        inName = suffix == QLatin1String("docx") ? QStringLiteral("MS Word 2007 XML")
                                                 : QStringLiteral("writer8");
    }
    if (parts[1] == QLatin1String("writer8") && inName == QLatin1String("HTML (StarWriter)"))
        ways.model = true;
    // The same name as in a normal run, so the caller cannot tell which way was taken.
    const QString expected = QFileInfo(QDir(outputFolder).filePath(QStringLiteral("doc.")
                                                                   + targetExtension))
                                 .absoluteFilePath();

    const auto started = std::chrono::steady_clock::now();
    QString message;
    const WarmConverter::Outcome outcome = warm->convert(
        QFileInfo(copy).absoluteFilePath(), expected, parts[1], options, inName, inOptions, ways,
        m_options.timeout, message);
    // A separate load and store, not one atomic addition. Nothing is lost because convert() calls
    // this function and run() while holding its Turn.
    m_converterTime.store(m_converterTime.load() + (std::chrono::steady_clock::now() - started));
    const QFileInfo out(expected);
    // A report of success is not enough: the file has to exist and hold something.
    if (outcome == WarmConverter::Outcome::done && out.isFile() && out.size() > 0)
        return out.absoluteFilePath();
    // notReady goes unlogged, as no conversion was attempted; other outcomes leave a trace before
    // the normal run takes over.
    if (outcome != WarmConverter::Outcome::notReady) {
        diag(QStringLiteral("LibreOffice résident : échec (%1), conversion reprise : ")
                 .arg(QString::number(int(outcome)))
             + message);
    }
    std::error_code error;
    // A partial file left here could pass for the result of the normal run that follows.
    fs::remove(fsPath(expected), error);
    return std::nullopt;
}

// Returns the exit code and the combined output, and throws when soffice does not start or runs
// out of time. A crash is reported as -1, which convert() treats like any other non-zero code.
RunResult LibreOfficeService::run(const QString& soffice, const QStringList& args)
{
    const auto started = std::chrono::steady_clock::now();
    // Adds the elapsed time in its destructor, so returns and exceptions are both counted.
    struct Account
    {
        std::atomic<std::chrono::nanoseconds>& total;
        std::chrono::steady_clock::time_point started;
        ~Account() { total.store(total.load() + (std::chrono::steady_clock::now() - started)); }
    } account{m_converterTime, started};
    QProcess process;
    process.setProgram(soffice);
    process.setArguments(args);
    process.setWorkingDirectory(QFileInfo(soffice).absolutePath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that a time-out ends soffice.bin and every helper with it.
    platform::startInOwnGroup(process);
    process.start();
    if (!process.waitForStarted(30000)) {
        const QString message = process.errorString();
        throw LibreOfficeException(LibreOfficeErrorCode::failed, message);
    }
    // Read while the process runs; QProcess forgets the number once it has ended.
    const qint64 pid = process.processId();
    QByteArray output;
    // Counted from here, after the start, on a clock that changes to the system time do not move.
    const auto deadline = std::chrono::steady_clock::now() + m_options.timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Waits at most a second at a time and never past the deadline: with 400 ms left it waits
        // 400 ms. Output is collected between waits.
        if (process.waitForFinished(int(std::min<qint64>(left.count(), 1000)))) {
            output += process.readAll();
            return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                    QString::fromLocal8Bit(output)};
        }
        output += process.readAll();
        // waitForFinished() also returns false for a process that has already ended, so the state
        // is checked before waiting again.
        if (process.state() == QProcess::NotRunning) {
            return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                    QString::fromLocal8Bit(output)};
        }
    }
    // The whole group is ended first, then the wait collects the process and whatever it still
    // wrote, which goes into the exception.
    killGroup(pid);
    process.waitForFinished(10000);
    output += process.readAll();
    throw LibreOfficeException(LibreOfficeErrorCode::timeout, QString::fromLocal8Bit(output));
}

void LibreOfficeService::killGroup(qint64 pid)
{
    if (const QString failure = platform::killProcessGroup(pid); !failure.isEmpty())
        diag(QStringLiteral("taskkill a échoué : ") + failure);
}

// Reports through an error code and does not throw: convert() calls it from a catch block, where a
// new exception would replace the one being passed on.
void LibreOfficeService::cleanup(const QString& folder)
{
    std::error_code error;
    fs::remove_all(fsPath(folder), error);
    if (error) {
        diag(QStringLiteral("Dossier temporaire non supprimé : %1 (%2)")
                 .arg(folder, QString::fromLocal8Bit(error.message())));
    }
}

std::optional<QString> LibreOfficeService::majorMinor(const QString& versionOutput)
{
    static const QRegularExpression re(QStringLiteral("LibreOffice[^\\d\\n]*(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = re.match(versionOutput);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) + QLatin1Char('.') + m.captured(2);
}

// Returns the input unchanged when the exact item is already there, which is how seedProfile()
// knows it need not write. Otherwise older items for the same property are removed and the new one
// goes in before the last closing tag. Without such a tag, as with an empty input, a complete new
// file is returned.
QByteArray LibreOfficeService::withLastVersion(const QByteArray& xcu, const QString& version)
{
    const QByteArray item = "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                            "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>"
                            + version.toUtf8() + "</value></prop></item>";
    if (xcu.contains(item))
        return xcu;
    QString text = QString::fromUtf8(xcu);
    static const QRegularExpression old(QStringLiteral(
        "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\""
        "[^>]*>.*?</prop></item>\\s*"));
    text.remove(old);
    const qsizetype end = text.lastIndexOf(QLatin1String("</oor:items>"));
    if (end < 0) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
               "xmlns:oor=\"http://openoffice.org/2001/registry\" "
               "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
               + item + "\n</oor:items>\n";
    }
    text.insert(end, QString::fromUtf8(item) + QLatin1Char('\n'));
    return text.toUtf8();
}

std::optional<QString> LibreOfficeService::installedVersion(const QString& soffice,
                                                            const QString& profile)
{
    // Asking soffice costs half a second, so the answer is kept in the profile, tied to the
    // program's identity: an upgrade changes the program's time stamp and asks again.
    const QFileInfo program(QFileInfo(soffice).canonicalFilePath());
    const QFileInfo binary(program.absolutePath() + QStringLiteral("/soffice.bin"));
    const QFileInfo& stamped = binary.exists() ? binary : program;
    const QString identity = stamped.absoluteFilePath() + QLatin1Char('\t')
                             + QString::number(stamped.lastModified().toMSecsSinceEpoch());
    const QString stampFile = profile + QLatin1Char('/') + QLatin1String(kVersionStamp);
    try {
        // The first line is the identity, the second the version. A missing stamp, another
        // identity or an empty version leads to asking soffice.
        const QStringList lines
            = QString::fromUtf8(readFileBytes(stampFile)).split(QLatin1Char('\n'));
        if (lines.size() >= 2 && lines[0] == identity && !lines[1].isEmpty())
            return lines[1];
    } catch (const fs::filesystem_error&) {
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    platform::startInOwnGroup(process);
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + fileUrl(profile),
                            QStringLiteral("--version")});
    if (!process.waitForStarted(10000))
        return std::nullopt;
    // Waits for the service's timeout but no more than 30 seconds; after that the process group is
    // ended and the version stays unknown.
    if (!process.waitForFinished(int(std::min<qint64>(m_options.timeout.count(), 30000)))) {
        killGroup(process.processId());
        process.waitForFinished(5000);
        return std::nullopt;
    }
    const std::optional<QString> version = majorMinor(QString::fromLocal8Bit(process.readAll()));
    if (version) {
        try {
            // The profile folder may not exist before the first run. If the stamp cannot be
            // written, the version is still returned and soffice is simply asked again next time.
            fs::create_directories(fsPath(profile));
            writeBytesAtomic(stampFile, (identity + QLatin1Char('\n') + *version).toUtf8());
        } catch (const fs::filesystem_error&) {
        }
    }
    return version;
}

// Waits for a seeding in progress, since seedProfile() holds the same mutex throughout.
void LibreOfficeService::setProfileSeeding(bool on)
{
    std::lock_guard lock(m_seedMutex);
    m_seed = on;
}

// Best effort: with seeding off, an unknown version or a failed write, the profile is left as it
// was and the conversion goes on. The mutex also keeps the shared profile and the resident
// converter's from being seeded at the same time.
void LibreOfficeService::seedProfile(const QString& soffice, const QString& profile)
{
    std::lock_guard lock(m_seedMutex);
    if (!m_seed)
        return;
    const std::optional<QString> version = installedVersion(soffice, profile);
    if (!version)
        return;
    const QString xcuPath = profile + QStringLiteral("/user/registrymodifications.xcu");
    QByteArray xcu;
    // A profile not used yet has no such file; xcu then stays empty and withLastVersion() builds a
    // new one.
    try {
        xcu = readFileBytes(xcuPath);
    } catch (const fs::filesystem_error&) {
    }
    const QByteArray seeded = withLastVersion(xcu, *version);
    if (seeded == xcu)
        return;
    try {
        fs::create_directories(fsPath(profile + QStringLiteral("/user")));
        writeBytesAtomic(xcuPath, seeded);
    } catch (const fs::filesystem_error& e) {
        diag(QStringLiteral("Profil LibreOffice non préparé : ") + QString::fromLocal8Bit(e.what()));
    }
}

// Returns at once, and the work runs on a pool thread that uses this, so the service has to
// outlive the future. Without LibreOffice the future is already finished and keepRunning has no
// effect.
QFuture<void> LibreOfficeService::warmUp(bool keepRunning)
{
    if (!isAvailable())
        return QtFuture::makeReadyFuture();
    return QtConcurrent::run([this, keepRunning] {
        QString folder;
        try {
            folder = newDir(QStringLiteral("warm"));
            const QString text = folder + QStringLiteral("/warm.txt");
            writeFileFlushed(text, QByteArray("ORVEL WORD"));
            // Goes through the ordinary queue, so a user's conversion asked for meanwhile waits
            // behind it. On a first run it also creates and seeds the shared profile.
            convert(text, QStringLiteral("odt"), QStringLiteral("odt:writer8"), folder);
        } catch (const LibreOfficeException& e) {
            diag(QStringLiteral("Préchauffage de LibreOffice : ") + e.message() + QLatin1Char(' ')
                 + e.output().value_or(QString()));
        } catch (const fs::filesystem_error& e) {
            diag(QStringLiteral("Préchauffage de LibreOffice : ") + QString::fromLocal8Bit(e.what()));
        }
        // Empty only when the folder could not be created.
        if (!folder.isEmpty())
            cleanup(folder);
        // After the conversion above, so that the profile it copies is seeded and complete.
        if (keepRunning)
            startWarm();
    });
}

} // namespace orvel
