#include "recentfilesservice.h"

#include "fileio.h"
#include "jsonstore.h"
#include "portablepaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace orvel {

namespace {

std::unique_ptr<RecentFilesService> g_instance;

const QDateTime kNoDate(QDate(2000, 1, 1), QTime(0, 0));

// Throws filesystem_error when the system cannot tell.
bool fileExists(const QString& path)
{
    return std::filesystem::exists(fsPath(path));
}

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
        r.pinned = e.contains("pinned") && e["pinned"].is_boolean() && e["pinned"].get<bool>();
        r.exists = fileExists(r.path);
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
    return *g_instance;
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

bool RecentFilesService::sameFile(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), cs) == 0;
}

QList<RecentFile> RecentFilesService::sortedAndCapped(QList<RecentFile> items)
{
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
    for (const RecentFile& r : std::as_const(m_items)) {
        if (sameFile(r.path, entry.path))
            entry.pinned = r.pinned;
    }
    entry.openedAt = QDateTime::currentDateTime();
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
    for (RecentFile& r : m_items) {
        if (sameFile(r.path, path))
            r.pinned = !r.pinned;
    }
    save();
}

void RecentFilesService::save()
{
    m_items = sortedAndCapped(m_items);
    emit changed();
    writeJsonAtomic(m_file, toJson(m_items));
}

} // namespace orvel
