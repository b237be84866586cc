#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QList>
#include <QSet>

#include <functional>

namespace orvel {

struct RecentFile
{
    QString path;
    QDateTime openedAt;
    bool pinned = false;
    // Whether the file existed when the entry was loaded or added.
    bool exists = false;

    QString name() const;
    QString folder() const;
    bool operator==(const RecentFile&) const = default;
};

// The documents recently opened or saved, pinned ones first, kept in recents.json.
class RecentFilesService final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCapacity = 30;

    // Loads the list (file defaults to PortablePaths::recentsFile) without writing it back,
    // then checks which files exist off the UI thread: entries count as present until their
    // check answers, and one that cannot answer within kExistenceDeadlineMs (a dead network
    // mount, a folder it may not read) becomes not found.
    static RecentFilesService& init(const QString& file = {});
    static constexpr int kExistenceDeadlineMs = 2000;
    // True once every entry loaded has its answer (or the deadline passed).
    bool existenceChecked() const { return m_unanswered.isEmpty(); }
    // How existence is checked; throws when it cannot tell. Replaced only by tests.
    using ExistenceCheck = std::function<bool(const QString&)>;
    static void setExistenceCheck(ExistenceCheck check);
    static bool isInitialized();
    // Throws std::logic_error before init.
    static RecentFilesService& instance();
    static void reset();

    QList<RecentFile> items() const { return m_items; }

    // Each changes the list, tells listeners, then writes the file; a failed write propagates.
    void add(const QString& path);
    void remove(const QString& path);
    void togglePin(const QString& path);

    // Pinned first, newest first within each group, at most kCapacity entries.
    static QList<RecentFile> sortedAndCapped(QList<RecentFile> items);
    // Two paths name the same file by the platform's comparison (case-blind on Windows).
    static bool sameFile(const QString& a, const QString& b,
                         Qt::CaseSensitivity cs = platformCaseSensitivity());
    static Qt::CaseSensitivity platformCaseSensitivity();

signals:
    void changed();

private:
    RecentFilesService(QString file, QList<RecentFile> items);
    void save();
    void checkExistence();
    void existenceKnown(const QString& path, bool exists, quint64 round);

    QString m_file;
    QList<RecentFile> m_items;
    // Paths of the loaded list whose check has not answered yet.
    QSet<QString> m_unanswered;
    quint64 m_round = 0;
};

} // namespace orvel
