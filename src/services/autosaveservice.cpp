/*
 * Keeps a recoverable copy of the session's documents on disk and manages the copies other
 * sessions left behind. Each timer tick asks the provider for a snapshot and has a worker thread
 * write it as two files sharing the session's id: a package with the content and a JSON record
 * describing it. For recovery, a scan of the records yields entries, which can then be restored,
 * adopted, removed or set aside. Adopted snapshots stay on disk until this session has saved its
 * own or discards its work. One flag keeps ticks from overlapping, and another makes a discard
 * requested during a tick take effect when it ends.
 */
#include "autosaveservice.h"

#include "diagnostics.h"
#include "fileio.h"
#include "json.h"
#include "jsonstore.h"
#include "orvelformat.h"
#include "portablepaths.h"
#include "worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace orvel {

namespace {

// Becomes null by itself when the application deletes the service as its child, so a later reset()
// deletes nothing and instance() builds a new one.
QPointer<AutosaveService> g_instance;

constexpr const char* kPackageExt = ".orvel";
constexpr const char* kRecordExt = ".json";

// Ids name files in the folder: nothing that could leave it.
bool isSafeId(const QString& id)
{
    // The leading dot rule also covers "." and "..", and an empty id would leave just the
    // extension as the file name.
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'))
           && !id.startsWith(QLatin1Char('.'));
}

QDateTime parseSavedAt(const Json& value)
{
    // A value that is no string is parsed from its JSON text. A missing date arrives as null,
    // fails both formats and becomes 1 January 2000, which puts the entry after those with a
    // recent date.
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return at.isValid() ? at : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

Json recordOf(const QString& id, const AutosaveSnapshot& snapshot)
{
    Json record = Json::object();
    record["id"] = id.toStdString();
    record["title"] = snapshot.title.toStdString();
    record["originalPath"] =
        snapshot.originalPath ? Json(snapshot.originalPath->toStdString()) : Json(nullptr);
    record["savedAt"] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    // Information for a reader of the file: whether a session runs is decided from its id, not
    // from this number.
    record["sessionPid"] = QCoreApplication::applicationPid();
    return record;
}

// The package first: a record is only ever offered with a package beside it.
void writeSnapshot(const QString& package, const QString& record, const QString& id,
                   const AutosaveSnapshot& snapshot)
{
    // If encoding or writing the package throws, the record is left untouched.
    writeBytesAtomic(package, OrvelFormat::encode(snapshot.html.assembled(), snapshot.page));
    writeJsonAtomic(record, recordOf(id, snapshot));
}

QString textOf(const Json& value)
{
    // Missing keys are read as null and so come out empty, which callers treat as absent.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

AutosaveService::AutosaveService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // The task returned by tick() is dropped; the coroutine still runs to its end.
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

AutosaveService::~AutosaveService() = default;

AutosaveService& AutosaveService::instance()
{
    const PortablePaths& paths = PortablePaths::instance();
    // A new data folder or session (tests start several) gets a service of its own.
    if (g_instance
        && (g_instance->folder() != paths.autosaveDir() || g_instance->currentId() != paths.sessionId()))
        delete g_instance.data();
    // Also true right after the delete above, since the QPointer has cleared itself.
    if (!g_instance) {
        Options options;
        options.folder = paths.autosaveDir();
        options.sessionId = paths.sessionId();
        options.isSessionAlive = [](const QString& id) {
            return PortablePaths::isInitialized() && PortablePaths::instance().isSessionAlive(id);
        };
        // Goes with the application, before the static objects it would need.
        g_instance = new AutosaveService(std::move(options), QCoreApplication::instance());
    }
    return *g_instance;
}

void AutosaveService::reset()
{
    delete g_instance.data();
}

QString AutosaveService::packageFile(const QString& id) const
{
    return QDir(m_options.folder).filePath(id + QLatin1String(kPackageExt));
}

QString AutosaveService::recordFile(const QString& id) const
{
    return QDir(m_options.folder).filePath(id + QLatin1String(kRecordExt));
}

void AutosaveService::start(SnapshotProvider provider, int seconds)
{
    // With zero or negative seconds the timer stays off, though the new provider is kept.
    stop();
    m_provider = std::move(provider);
    if (seconds > 0)
        m_timer.start(std::chrono::seconds(seconds));
}

void AutosaveService::stop()
{
    // A tick already under way carries on; idle() waits for it.
    m_timer.stop();
}

QCoro::Task<void> AutosaveService::tick()
{
    // A tick that comes due while another runs is dropped, not queued. Nothing is awaited between
    // this test and setting the flag, so two ticks cannot both pass.
    if (m_busy || !m_provider)
        co_return;
    m_busy = true;
    co_await runTick();
}

QCoro::Task<void> AutosaveService::runTick()
{
    // The service may be destroyed during an await, so members are touched afterwards only if this
    // pointer still holds.
    const QPointer<AutosaveService> self(this);
    // A copy, because start() may replace m_provider while the call is suspended.
    const SnapshotProvider provider = m_provider;
    try {
        std::optional<AutosaveSnapshot> snapshot = co_await provider();
        if (snapshot && self)
            co_await saveNow(std::move(*snapshot));
    } catch (const std::exception& e) {
        // Logged once per tick; the next tick tries again.
        diag(QStringLiteral("Sauvegarde automatique impossible : ") + QString::fromLocal8Bit(e.what()));
    }
    if (!self)
        co_return;
    // Cleared before the signal: idle() tests this flag again when it wakes and would otherwise go
    // on waiting.
    m_busy = false;
    if (m_discardAfterTick) {
        m_discardAfterTick = false;
        // Undoes what this tick may have written after discardCurrent() had already removed the
        // files.
        removeFiles(currentId());
    }
    emit tickFinished();
}

QCoro::Task<void> AutosaveService::saveNow(AutosaveSnapshot snapshot)
{
    const QPointer<AutosaveService> self(this);
    const QString package = packageFile(currentId());
    const QString record = recordFile(currentId());
    const QString id = currentId();
    // The lambda uses local copies and not this, so the write can finish even if the service is
    // destroyed meanwhile.
    auto job = onWorker([=] { writeSnapshot(package, record, id, snapshot); });
    // A failed write throws here, which skips the removal below and keeps the adopted snapshots.
    co_await std::move(job);
    // The restored documents are safe in this session's own snapshot now.
    if (self)
        removeAdopted();
}

QCoro::Task<void> AutosaveService::idle()
{
    const QPointer<AutosaveService> self(this);
    // A loop, because another tick may have started by the time this coroutine resumes.
    while (self && m_busy)
        co_await qCoro(this, &AutosaveService::tickFinished);
}

void AutosaveService::removeFiles(const QString& id) const
{
    // The package goes first: if the work stops between the two, the record left over has no
    // package and the scan passes over it.
    for (const QString& file : {packageFile(id), recordFile(id)}) {
        std::error_code ec;
        // A file that does not exist sets no error, so removing twice is harmless.
        fs::remove(fsPath(file), ec);
        if (ec)
            diag(QStringLiteral("Sauvegarde automatique non supprimée : %1 (%2)")
                     .arg(file, QString::fromLocal8Bit(ec.message())));
    }
}

void AutosaveService::discardCurrent()
{
    removeFiles(currentId());
    // A tick already on its way would write the snapshot again.
    if (m_busy)
        m_discardAfterTick = true;
    // These need no second pass after a running tick, which writes files for the current id alone.
    removeAdopted();
}

void AutosaveService::removeAdopted()
{
    // The list is emptied first, so a removal that fails is logged and not tried again from here.
    const QStringList adopted = std::exchange(m_adopted, {});
    for (const QString& id : adopted)
        removeFiles(id);
}

RecoveryScan AutosaveService::pendingRecoveries() const
{
    RecoveryScan scan;
    const QDir dir(m_options.folder);
    if (!dir.exists())
        return scan;
    const auto isAlive = [this](const QString& id) {
        // Without a callback no session counts as running, and nothing is held back on that
        // ground.
        return m_options.isSessionAlive && m_options.isSessionAlive(id);
    };
    const QStringList records =
        dir.entryList({QStringLiteral("*") + QLatin1String(kRecordExt)}, QDir::Files, QDir::Name);
    for (const QString& name : records) {
        const QString file = dir.filePath(name);
        const std::optional<Json> record = readJsonTolerant(file);
        if (!record) {
            // No record and no file any more means it was moved away while being read. If the file
            // is still there, it is left for a later scan.
            if (!QFileInfo::exists(file))
                scan.setAside.append(file);
            continue;
        }
        // value() throws on anything but an object. Other JSON gets an empty id, is refused just
        // below, and so the later value() calls see objects only.
        const QString id = record->is_object() ? textOf(record->value("id", Json())) : QString();
        if (!isSafeId(id)) {
            try {
                setAsideAsDamaged(file);
                scan.setAside.append(file);
            } catch (const fs::filesystem_error& e) {
                // One file that cannot be moved is logged and does not stop the scan.
                diag(QStringLiteral("Impossible de mettre de côté %1 : %2")
                         .arg(file, QString::fromLocal8Bit(e.code().message())));
            }
            continue;
        }
        // A running session's own snapshot, or one it has restored and is editing.
        if (isAlive(id))
            continue;
        const QString restoredBy = textOf(record->value("restoredBy", Json()));
        // Once the restoring session has ended too, the snapshot is offered again, so work
        // restored but not yet saved anew is not lost.
        if (!restoredBy.isEmpty() && isAlive(restoredBy))
            continue;
        if (!QFileInfo(packageFile(id)).isFile())
            continue;
        AutosaveEntry entry;
        entry.id = id;
        const Json title = record->value("title", Json());
        entry.title = title.is_string() ? textOf(title) : id;
        const Json original = record->value("originalPath", Json());
        if (original.is_string())
            entry.originalPath = textOf(original);
        entry.savedAt = parseSavedAt(record->value("savedAt", Json()));
        scan.entries.push_back(std::move(entry));
    }
    // Newest first; entries with equal times keep the name order of the directory listing.
    std::stable_sort(scan.entries.begin(), scan.entries.end(),
                     [](const AutosaveEntry& a, const AutosaveEntry& b) {
                         return a.savedAt > b.savedAt;
                     });
    return scan;
}

LoadedDocument AutosaveService::restore(const AutosaveEntry& entry) const
{
    // Reading changes nothing on disk, and exceptions pass to the caller. Claiming the snapshot is
    // a separate step, adopt().
    const OrvelContent content = OrvelFormat::decode(readFileBytes(packageFile(entry.id)));
    LoadedDocument document;
    document.html = content.html;
    document.pageSetup = content.page;
    document.storedTitle = entry.title;
    return document;
}

void AutosaveService::adopt(const AutosaveEntry& entry)
{
    const QString file = recordFile(entry.id);
    std::optional<Json> record = readJsonTolerant(file);
    if (record && record->is_object()) {
        (*record)["restoredBy"] = currentId().toStdString();
        // The mark keeps other sessions from offering this snapshot while this one runs. If
        // writing it throws, the id is not adopted and the files are not removed later.
        writeJsonAtomic(file, *record);
    }
    if (!m_adopted.contains(entry.id))
        m_adopted.append(entry.id);
}

void AutosaveService::remove(const AutosaveEntry& entry)
{
    // The session's own snapshot goes through discardCurrent(), which also deals with a tick in
    // progress.
    if (entry.id == currentId() || !isSafeId(entry.id))
        return;
    // Listed a while ago: its owner, or a session that restored it since, may be running now.
    const auto isAlive = [this](const QString& id) {
        return m_options.isSessionAlive && m_options.isSessionAlive(id);
    };
    if (isAlive(entry.id))
        return;
    if (!m_adopted.contains(entry.id)) {
        // Read afresh, because the scan does not pass restoredBy on in the entry.
        const std::optional<Json> record = readJsonTolerant(recordFile(entry.id));
        if (record && record->is_object()) {
            const QString restoredBy = textOf(record->value("restoredBy", Json()));
            if (!restoredBy.isEmpty() && restoredBy != currentId() && isAlive(restoredBy))
                return;
        }
    }
    removeFiles(entry.id);
    m_adopted.removeAll(entry.id);
}

void AutosaveService::setAside(const AutosaveEntry& entry)
{
    if (!isSafeId(entry.id))
        return;
    // Either file may be missing. If a move throws, the caller gets the exception and the id stays
    // adopted if it was.
    for (const QString& file : {packageFile(entry.id), recordFile(entry.id)}) {
        if (QFileInfo::exists(file))
            setAsideAsDamaged(file);
    }
    m_adopted.removeAll(entry.id);
}

} // namespace orvel
