/*
 * Keeps the list of recently opened files in memory and mirrors it to a JSON file. init loads,
 * sorts and caps the list, then starts checkExistence, whose answers come back through
 * existenceKnown. add, remove and togglePin edit m_items and finish in save, which restores the
 * order and the cap, signals the change and writes the file. m_round and m_unanswered tie each
 * answer to the check that asked for it.
 */
#include "recentfilesservice.h"

#include "fileio.h"
#include "jsonstore.h"
#include "portablepaths.h"

#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <thread>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace orvel {

namespace {

// init and reset destroy the current object, so references obtained earlier from instance() must
// not be kept across them.
std::unique_ptr<RecentFilesService> g_instance;

// Stands in for a missing or unreadable date; being valid, it sorts below later dates and can be
// written back.
const QDateTime kNoDate(QDate(2000, 1, 1), QTime(0, 0));

// Throws filesystem_error when the system cannot tell.
bool systemFileExists(const QString& path)
{
    return std::filesystem::exists(fsPath(path));
}

RecentFilesService::ExistenceCheck& existenceCheck()
{
    static RecentFilesService::ExistenceCheck check = systemFileExists;
    return check;
}

// A file the system cannot tell about is as good as missing to the user.
bool fileExists(const QString& path)
{
    try {
        return existenceCheck()(path);
    } catch (const std::exception&) {
        return false;
    }
}

// An unusable file gives an empty list, while an entry without a string path is dropped alone and
// the rest are kept.
QList<RecentFile> loadList(const QString& file)
{
    QList<RecentFile> items;
    const std::optional<Json> json = readJsonTolerant(file);
    if (!json || !json->is_array())
        return items;
    for (const Json& e : *json) {
        if (!e.is_object() || !e.contains("path") || !e["path"].is_string())
            continue;
        RecentFile r;
        r.path = QString::fromStdString(e["path"].get<std::string>());
        QDateTime when;
        if (e.contains("openedAt") && e["openedAt"].is_string())
            when = QDateTime::fromString(QString::fromStdString(e["openedAt"].get<std::string>()),
                                         Qt::ISODateWithMs);
        r.openedAt = when.isValid() ? when : kNoDate;
        // The type is tested before get<bool>(), which throws on another type; anything but a true
        // boolean means unpinned.
        r.pinned = e.contains("pinned") && e["pinned"].is_boolean() && e["pinned"].get<bool>();
        // Known once the background check answers.
        r.exists = true;
        items << r;
    }
    return items;
}

Json toJson(const QList<RecentFile>& items)
{
    Json list = Json::array();
    for (const RecentFile& r : items) {
        Json e = Json::object();
        e["path"] = r.path.toStdString();
        e["openedAt"] = r.openedAt.toString(Qt::ISODateWithMs).toStdString();
        e["pinned"] = r.pinned;
        list.push_back(e);
    }
    return list;
}

} // namespace

QString RecentFile::name() const
{
    return QFileInfo(path).fileName();
}

QString RecentFile::folder() const
{
    return QFileInfo(path).path();
}

RecentFilesService::RecentFilesService(QString file, QList<RecentFile> items)
    : m_file(std::move(file))
    , m_items(std::move(items))
{
}

RecentFilesService& RecentFilesService::init(const QString& file)
{
    const QString path = file.isEmpty() ? PortablePaths::instance().recentsFile() : file;
    g_instance.reset(new RecentFilesService(path, sortedAndCapped(loadList(path))));
    g_instance->checkExistence();
    return *g_instance;
}

void RecentFilesService::setExistenceCheck(ExistenceCheck check)
{
    // An empty function restores the system check, so existenceCheck() is never left without a
    // target.
    existenceCheck() = check ? std::move(check) : ExistenceCheck(systemFileExists);
}

void RecentFilesService::checkExistence()
{
    // A new round makes earlier answers stale: a reply from round 1 arriving during round 2 is
    // dropped by existenceKnown.
    const quint64 round = ++m_round;
    m_unanswered.clear();
    for (const RecentFile& r : std::as_const(m_items))
        m_unanswered.insert(r.path);
    if (m_unanswered.isEmpty())
        return;
    // One plain thread per entry, left to itself: a call stuck in the kernel on a dead mount
    // cannot be cancelled, and must neither hold a pool thread nor the program's exit.
    const QPointer<RecentFilesService> self(this);
    // Copied into each thread, so a later setExistenceCheck does not change a function that is in
    // use.
    const ExistenceCheck check = existenceCheck();
    for (const QString& path : std::as_const(m_unanswered)) {
        std::thread([self, path, check, round] {
            bool exists = false;
            try {
                exists = check(path);
            } catch (const std::exception&) {
                exists = false;
            }
            // Hands the answer to the application object's thread; self is tested there, so an
            // answer arriving after the service is gone is dropped.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, path, exists, round] {
                if (self)
                    self->existenceKnown(path, exists, round);
            });
        }).detach();
    }
    // With this as context, the timer does not fire once the service is destroyed.
    QTimer::singleShot(kExistenceDeadlineMs, this, [this, round] {
        if (round != m_round || m_unanswered.isEmpty())
            return;
        // What has not answered by now is not reachable now.
        for (RecentFile& r : m_items) {
            if (m_unanswered.contains(r.path))
                r.exists = false;
        }
        m_unanswered.clear();
        emit changed();
    });
}

void RecentFilesService::existenceKnown(const QString& path, bool exists, quint64 round)
{
    // remove() returns false for a path already answered or cleared by the deadline, so a late
    // answer does not bring an entry back to existing.
    if (round != m_round || !m_unanswered.remove(path))
        return;
    for (RecentFile& r : m_items) {
        if (r.path == path)
            r.exists = exists;
    }
    emit changed();
}

bool RecentFilesService::isInitialized()
{
    return g_instance != nullptr;
}

RecentFilesService& RecentFilesService::instance()
{
    if (!g_instance)
        throw std::logic_error("RecentFilesService.init() n'a pas été appelé.");
    return *g_instance;
}

void RecentFilesService::reset()
{
    g_instance.reset();
}

Qt::CaseSensitivity RecentFilesService::platformCaseSensitivity()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// Compares text without consulting the disk: "/a/./b.txt" equals "/a/b.txt", while "/A/b.txt"
// matches them only when case is ignored.
bool RecentFilesService::sameFile(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), cs) == 0;
}

QList<RecentFile> RecentFilesService::sortedAndCapped(QList<RecentFile> items)
{
    // Pinned entries come first, then the newest. Equal dates keep their order, and because the
    // cut follows the sort, the oldest unpinned entries fall off before any pinned one.
    std::stable_sort(items.begin(), items.end(), [](const RecentFile& a, const RecentFile& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        return a.openedAt > b.openedAt;
    });
    if (items.size() > kCapacity)
        items.resize(kCapacity);
    return items;
}

void RecentFilesService::add(const QString& path)
{
    RecentFile entry;
    entry.path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Carries the pin over before the old entry for this file is left out of the new list;
    // otherwise reopening a pinned file would unpin it.
    for (const RecentFile& r : std::as_const(m_items)) {
        if (sameFile(r.path, entry.path))
            entry.pinned = r.pinned;
    }
    entry.openedAt = QDateTime::currentDateTime();
    // Tested at once on the calling thread, unlike the background round, so the new entry starts
    // with a known state.
    entry.exists = fileExists(entry.path);
    QList<RecentFile> next{entry};
    for (const RecentFile& r : std::as_const(m_items)) {
        if (!sameFile(r.path, entry.path))
            next << r;
    }
    m_items = next;
    save();
}

void RecentFilesService::remove(const QString& path)
{
    m_items.removeIf([&](const RecentFile& r) { return sameFile(r.path, path); });
    save();
}

void RecentFilesService::togglePin(const QString& path)
{
    // The opening date stays as it was, so an unpinned entry returns to its place by date when
    // save sorts.
    for (RecentFile& r : m_items) {
        if (sameFile(r.path, path))
            r.pinned = !r.pinned;
    }
    save();
}

void RecentFilesService::save()
{
    // Sorting comes first so that listeners and the file both receive the ordered, capped list;
    // the signal goes out before the write.
    m_items = sortedAndCapped(m_items);
    emit changed();
    writeJsonAtomic(m_file, toJson(m_items));
}

} // namespace orvel
