#pragma once

#include "loadeddocument.h"
#include "pagesetup.h"
#include "snapshothtml.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// What the document gives the autosave: the page's HTML and page setup, where it came from and
// what it is called.
struct AutosaveSnapshot
{
    // Assembled on the worker: putting the pictures back copies megabytes.
    SnapshotHtml html;
    PageSetup page;
    std::optional<QString> originalPath;
    QString title;
};

// A snapshot left by a session that did not end properly.
struct AutosaveEntry
{
    QString id;
    QString title;
    std::optional<QString> originalPath;
    QDateTime savedAt;
    bool operator==(const AutosaveEntry&) const = default;
};

struct RecoveryScan
{
    // Newest first.
    std::vector<AutosaveEntry> entries;
    // Damaged records found by this scan, now renamed with ".corrompu".
    QStringList setAside;
};

// Keeps a copy of the open document in the autosave folder while it has unsaved changes, so
// that it survives a crash. Every process writes under its session's id and owns its files
// while its session lock is held; only files of ended sessions are ever offered, removed or
// set aside. Lives on the UI thread; encoding and writing run on a worker thread.
class AutosaveService final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString folder;
        QString sessionId;
        // Whether the process owning a session still runs.
        std::function<bool(const QString&)> isSessionAlive;
    };
    using SnapshotProvider = std::function<QCoro::Task<std::optional<AutosaveSnapshot>>()>;

    explicit AutosaveService(Options options, QObject* parent = nullptr);
    ~AutosaveService() override;

    // The process-wide service over PortablePaths' autosave folder and session.
    static AutosaveService& instance();
    static void reset();

    // Stops any running timer, then ticks every `seconds` while seconds > 0.
    void start(SnapshotProvider provider, int seconds);
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    int intervalSeconds() const { return m_timer.isActive() ? m_timer.interval() / 1000 : 0; }

    // One autosave: asks the provider and writes what it gives. A tick while another runs
    // does nothing. Write failures are logged ("Sauvegarde automatique impossible : …") and
    // retried by the next tick.
    QCoro::Task<void> tick();
    // Encodes and writes the snapshot on a worker thread; throws what the write throws.
    QCoro::Task<void> saveNow(AutosaveSnapshot snapshot);
    bool isBusy() const { return m_busy; }
    // Returns once no tick is running.
    QCoro::Task<void> idle();

    // Removes this session's snapshot, now and again after a tick that is still running, and
    // the restored entries it was standing in for.
    void discardCurrent();

    // Snapshots of ended sessions that no running session has restored.
    RecoveryScan pendingRecoveries() const;
    // The entry's document: html and page, the entry's title, no path, no format. Throws
    // DocumentException(corrupt) for a damaged package.
    LoadedDocument restore(const AutosaveEntry& entry) const;
    // The restored entry now belongs to this session: no other process offers it, and it is
    // removed once this session has a snapshot of its own or discards it.
    void adopt(const AutosaveEntry& entry);
    void remove(const AutosaveEntry& entry);
    // Renames the entry's files with ".corrompu": kept, never offered again.
    void setAside(const AutosaveEntry& entry);

    QString currentId() const { return m_options.sessionId; }
    QString folder() const { return m_options.folder; }
    QString packageFile(const QString& id) const;
    QString recordFile(const QString& id) const;

signals:
    void tickFinished();

private:
    QCoro::Task<void> runTick();
    void removeFiles(const QString& id) const;
    void removeAdopted();

    Options m_options;
    QTimer m_timer;
    SnapshotProvider m_provider;
    bool m_busy = false;
    bool m_discardAfterTick = false;
    QStringList m_adopted;
};

} // namespace orvel
