/*
 * Exercises autosave and crash recovery on real files in a temporary folder. A session writes a
 * snapshot as a package plus a JSON record, and a later session scans the folder, leaves out what
 * running sessions own, and restores, adopts, removes or sets aside the rest. Several service
 * objects with different session ids stand for separate program instances, and the fixture's set
 * of live ids decides which of them count as running. Because the services share nothing but the
 * folder and that set, what one learns about another comes from disk. Asynchronous calls are
 * driven to their end on the event loop.
 */
#include "autosaveservice.h"

#include "documentexception.h"
#include "json.h"
#include "orvelformat.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Runs a task to its end on the event loop.
template<typename Task>
void finish(Task&& task)
{
    // Shared with the coroutine so that the flag still exists if the wait below gives up before
    // the task ends.
    auto done = std::make_shared<bool>(false);
    // The lambda captures nothing: it is a temporary that is gone after the call, while its
    // parameters are kept in the coroutine's own frame for as long as it runs.
    [](Task t, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await std::move(t);
        *flag = true;
    }(std::move(task), done);
    // A task that throws never sets the flag and so shows up as a timeout after 20 seconds. The
    // fatal assertion leaves this helper only; the calling test continues.
    ASSERT_TRUE(waitUntil([&] { return *done; }, 20000));
}

// A provider's answer that is ready at once. An empty optional tells the service that there is
// nothing to save.
QCoro::Task<std::optional<AutosaveSnapshot>> give(std::optional<AutosaveSnapshot> snapshot)
{
    co_return snapshot;
}

// A provider that answers only once the test lets it.
QCoro::Task<std::optional<AutosaveSnapshot>> giveWhen(std::shared_ptr<bool> go,
                                                      AutosaveSnapshot snapshot)
{
    // Sleeping hands control back to the event loop between checks, so the test can act while the
    // tick is still pending.
    while (!*go)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return snapshot;
}

AutosaveSnapshot snapshot(const QString& html, const QString& title = QStringLiteral("Lettre"))
{
    AutosaveSnapshot s;
    s.html = {html, {}};
    // An explicit margin gives the page comparisons a chosen value that has to survive the trip
    // through the package.
    s.page.marginLeftMm = 31;
    s.title = title;
    return s;
}

// Each test gets a fresh folder and an empty set of live sessions. dir is declared before folder
// because folder's initial value is computed from it.
struct AutosaveTest : ::testing::Test
{
    TempDir dir;
    QString folder = dir.file(QStringLiteral("autosave"));
    // Sessions the test declares running, besides the service's own.
    QSet<QString> alive;

    std::unique_ptr<AutosaveService> service(const QString& session)
    {
        QDir().mkpath(folder);
        AutosaveService::Options o;
        o.folder = folder;
        o.sessionId = session;
        // The set is consulted at call time, so a test can end or start a session after the
        // service was built. The service's own id counts as alive without being listed. The lambda
        // points at the fixture, which must outlive the service.
        o.isSessionAlive = [this, session](const QString& id) {
            return id == session || alive.contains(id);
        };
        return std::make_unique<AutosaveService>(o);
    }

    // Plants files as an earlier session would have left them. The id names the files, while the
    // record's content is passed separately, so the two can be made to disagree.
    void writeRecord(const QString& id, const Json& record, bool withPackage = true)
    {
        dir.write(QStringLiteral("autosave/") + id + ".json",
                  QByteArray::fromStdString(record.dump(2)));
        if (withPackage)
            dir.write(QStringLiteral("autosave/") + id + ".orvel",
                      OrvelFormat::encode(QStringLiteral("<p>") + id + "</p>", PageSetup{}));
    }

    // Builds a well-formed record that tests then spoil or extend. savedAt is taken as text so
    // that an unreadable date can be given, and an empty title is replaced by the id.
    Json record(const QString& id, const QString& savedAt, const QString& title = {})
    {
        Json r = Json::object();
        r["id"] = id.toStdString();
        r["title"] = (title.isEmpty() ? id : title).toStdString();
        r["originalPath"] = nullptr;
        r["savedAt"] = savedAt.toStdString();
        r["sessionPid"] = 77;
        return r;
    }

    QStringList files() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files);
        // Sorted so that whole-list comparisons do not depend on directory order. Comparing the
        // full list also exposes leftover temporary files.
        names.sort();
        return names;
    }
};

} // namespace

TEST_F(AutosaveTest, ASnapshotIsAPackageAndItsRecord)
{
    auto s = service(QStringLiteral("100-1"));
    AutosaveSnapshot snap = snapshot(QStringLiteral("<h1>Titre</h1><p>Texte é</p>"));
    snap.originalPath = QStringLiteral("/docs/Lettre.docx");
    finish(s->saveNow(snap));
    EXPECT_EQ(files(), (QStringList{"100-1.json", "100-1.orvel"}));

    const OrvelContent content = OrvelFormat::decode(dir.read("autosave/100-1.orvel"));
    EXPECT_EQ(content.html, snap.html.html);
    EXPECT_EQ(content.page, snap.page);
    const Json r = Json::parse(dir.read("autosave/100-1.json").toStdString());
    EXPECT_EQ(r["id"], "100-1");
    EXPECT_EQ(r["title"], "Lettre");
    EXPECT_EQ(r["originalPath"], "/docs/Lettre.docx");
    // The process id is the real one of the running program and is not derived from the session id
    // "100-1".
    EXPECT_EQ(r["sessionPid"], QCoreApplication::applicationPid());
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(r["savedAt"]), Qt::ISODateWithMs)
                    .isValid());
    // Two-space indent, like every JSON file of the program.
    EXPECT_TRUE(dir.read("autosave/100-1.json").contains("\n  \"id\""));

    // The same files again, never a second snapshot.
    finish(s->saveNow(snapshot(QStringLiteral("<p>v2</p>"))));
    EXPECT_EQ(files(), (QStringList{"100-1.json", "100-1.orvel"}));
    // Discarding removes the package and the record together.
    s->discardCurrent();
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(AutosaveTest, OnlyEndedSessionsAreOfferedNewestFirst)
{
    // The dates are deliberately not in id order, so sorting by id or file name would give a
    // different result from sorting by date.
    writeRecord("1000-77", record("1000-77", "2026-03-01T10:00:00.000", "Mars"));
    writeRecord("2000-77", record("2000-77", "2026-05-01T10:00:00.000", "Mai"));
    writeRecord("3000-77", record("3000-77", "pas une date", "Sans date"));
    // Same process id as the ended ones: a running session is known by its lock, not its pid.
    writeRecord("4000-77", record("4000-77", "2026-06-01T10:00:00.000", "Vivante"));
    alive.insert("4000-77");
    // Restored by a running session, which is editing it.
    Json adopted = record("5000-77", "2026-06-02T10:00:00.000", "Reprise");
    // The record itself belongs to an ended session; the mark naming 4000-77 is what keeps it off
    // the list while that session runs.
    adopted["restoredBy"] = "4000-77";
    writeRecord("5000-77", adopted);
    // A record without its package is not offered and stays.
    writeRecord("6000-77", record("6000-77", "2026-06-03T10:00:00.000"), false);
    // Its title missing: the id stands in.
    Json untitled = record("7000-77", "2026-01-01T10:00:00.000");
    untitled.erase("title");
    untitled["originalPath"] = "/docs/a.odt";
    writeRecord("7000-77", untitled);

    auto s = service(QStringLiteral("9000-77"));
    // Puts a snapshot of the scanning session itself in the folder, which the scan must not offer
    // back to it.
    finish(s->saveNow(snapshot(QStringLiteral("<p>mine</p>"))));

    const RecoveryScan scan = s->pendingRecoveries();
    QStringList ids, titles;
    for (const AutosaveEntry& e : scan.entries) {
        ids << e.id;
        titles << e.title;
    }
    // May, March and January 2026 in that order, then the record whose date cannot be read.
    EXPECT_EQ(ids, (QStringList{"2000-77", "1000-77", "7000-77", "3000-77"}));
    EXPECT_EQ(titles, (QStringList{"Mai", "Mars", "7000-77", "Sans date"}));
    EXPECT_EQ(scan.entries[2].originalPath, QStringLiteral("/docs/a.odt"));
    EXPECT_FALSE(scan.entries[0].originalPath.has_value());
    // An unreadable date is replaced by 1 January 2000, which places the entry after those with
    // real dates instead of dropping it.
    EXPECT_EQ(scan.entries[3].savedAt, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(scan.setAside.isEmpty());
    EXPECT_TRUE(QFile::exists(folder + "/6000-77.json"));

    // Once the running owner has ended, its snapshot and the one it restored are offered.
    alive.clear();
    // Of the eight records now in the folder, 6000-77 still lacks its package and 9000-77 is the
    // scanner's own, which leaves six.
    EXPECT_EQ(s->pendingRecoveries().entries.size(), 6u);
}

TEST_F(AutosaveTest, DamagedRecordsAreSetAsideAndReportedOnce)
{
    dir.write("autosave/1-1.json", "{ pas du json");
    dir.write("autosave/1-1.orvel", "whatever");
    // Valid JSON without an id is treated like unreadable JSON.
    Json noId = Json::object();
    noId["title"] = "x";
    writeRecord("2-2", noId);
    // This id contradicts the file name 3-3 and leads out of the autosave folder, so the record
    // must be refused and no path built from it.
    Json escaping = record("../../etc/x", "2026-01-01T00:00:00");
    writeRecord("3-3", escaping);
    // An older set-aside copy is never overwritten.
    dir.write("autosave/1-1.json.corrompu", "older");

    auto s = service(QStringLiteral("9-9"));
    const RecoveryScan scan = s->pendingRecoveries();
    EXPECT_TRUE(scan.entries.empty());
    EXPECT_EQ(scan.setAside.size(), 3);
    EXPECT_EQ(dir.read("autosave/1-1.json.corrompu"), "older");
    // When the set-aside name is taken, a number goes in before the suffix, so both copies remain.
    EXPECT_EQ(dir.read("autosave/1-1.json-2.corrompu"), "{ pas du json");
    EXPECT_TRUE(QFile::exists(folder + "/2-2.json.corrompu"));
    EXPECT_TRUE(QFile::exists(folder + "/3-3.json.corrompu"));
    // The packages stay where they were, and nothing is reported again.
    EXPECT_TRUE(QFile::exists(folder + "/1-1.orvel"));
    // The renamed files are no longer read as records, hence a second scan finds nothing left to
    // report.
    EXPECT_TRUE(s->pendingRecoveries().setAside.isEmpty());
}

TEST_F(AutosaveTest, RestoreGivesTheDocumentAndADamagedPackageIsKeptAside)
{
    auto first = service(QStringLiteral("1-1"));
    AutosaveSnapshot snap = snapshot(QStringLiteral("<p>Devoir de maths</p>"), QStringLiteral("Devoir"));
    finish(first->saveNow(snap));
    first.reset();  // the session "crashed": its files stay

    auto second = service(QStringLiteral("2-2"));
    const RecoveryScan scan = second->pendingRecoveries();
    ASSERT_EQ(scan.entries.size(), 1u);
    const LoadedDocument doc = second->restore(scan.entries[0]);
    EXPECT_EQ(doc.html, snap.html.html);
    EXPECT_EQ(doc.pageSetup, snap.page);
    EXPECT_EQ(doc.title(), QStringLiteral("Devoir"));
    // The snapshot had no original path. The restored document carries neither path nor format, so
    // it is not tied to the autosave package as if that were the user's file.
    EXPECT_FALSE(doc.path.has_value());
    EXPECT_FALSE(doc.format.has_value());

    dir.write("autosave/1-1.orvel", "PK but not really a package");
    try {
        // The entry was listed while the package was still intact. Restoring reads the package
        // again, so damage done since then is noticed.
        second->restore(scan.entries[0]);
        FAIL() << "a damaged package restored";
    } catch (const DocumentException& e) {
        EXPECT_EQ(e.code(), DocumentErrorCode::corrupt);
    }
    // A failed restore leaves the files in place; setting them aside is a separate step for the
    // caller, and it renames the record and the package alike.
    second->setAside(scan.entries[0]);
    EXPECT_EQ(files(), (QStringList{"1-1.json.corrompu", "1-1.orvel.corrompu"}));
    EXPECT_TRUE(second->pendingRecoveries().entries.empty());
}

TEST_F(AutosaveTest, ARestoredEntryIsRemovedOnlyOnceTheDocumentIsSafeElsewhere)
{
    // The temporary service lives until the end of this statement and is then destroyed without
    // discarding, which leaves 1-1 looking like a crashed session.
    finish(service(QStringLiteral("1-1"))->saveNow(snapshot(QStringLiteral("<p>old</p>"))));

    auto restoring = service(QStringLiteral("2-2"));
    const AutosaveEntry entry = restoring->pendingRecoveries().entries.at(0);
    // Adopting only marks the entry as taken over. Its files have to stay, since they are still
    // the sole copy on disk.
    restoring->adopt(entry);
    EXPECT_TRUE(QFile::exists(folder + "/1-1.orvel"));
    // A third instance started meanwhile does not offer it while 2-2 runs...
    alive.insert("2-2");
    // This service shares no memory with the restoring one, so the mark it respects has to be in
    // the files.
    auto third = service(QStringLiteral("3-3"));
    EXPECT_TRUE(third->pendingRecoveries().entries.empty());
    // ...and does again if 2-2 crashes before writing anything of its own.
    alive.clear();
    EXPECT_EQ(third->pendingRecoveries().entries.size(), 1u);

    // The restoring session's first snapshot makes the old one redundant.
    finish(restoring->saveNow(snapshot(QStringLiteral("<p>old, edited</p>"))));
    EXPECT_EQ(files(), (QStringList{"2-2.json", "2-2.orvel"}));

    // Or a save / discard does.
    finish(service(QStringLiteral("4-4"))->saveNow(snapshot(QStringLiteral("<p>four</p>"))));
    auto fifth = service(QStringLiteral("5-5"));
    // No session is declared alive here, so 2-2 is listed as well; the id check makes sure that
    // 4-4 alone is adopted.
    for (const AutosaveEntry& e : fifth->pendingRecoveries().entries) {
        if (e.id == "4-4")
            fifth->adopt(e);
    }
    // The fifth session never saved anything itself, yet its discard also deletes the entry it had
    // adopted.
    fifth->discardCurrent();
    EXPECT_FALSE(QFile::exists(folder + "/4-4.orvel"));
    // Removing an entry never touches a running session's snapshot, nor one a running
    // session restored since the list was made.
    alive.insert("2-2");
    fifth->remove(AutosaveEntry{QStringLiteral("2-2")});
    EXPECT_TRUE(QFile::exists(folder + "/2-2.orvel"));
    finish(service(QStringLiteral("6-6"))->saveNow(snapshot(QStringLiteral("<p>six</p>"))));
    // 2-2 is alive again and 4-4 is gone, so 6-6 is the one entry left to offer.
    const AutosaveEntry six = fifth->pendingRecoveries().entries.at(0);
    ASSERT_EQ(six.id, "6-6");
    service(QStringLiteral("7-7"))->adopt(six);
    alive.insert("7-7");
    // six was listed before 7-7 adopted it. Removal must therefore look at the current state on
    // disk and not rely on the entry it is handed.
    fifth->remove(six);
    EXPECT_TRUE(QFile::exists(folder + "/6-6.orvel"));
    alive.remove("7-7");
    fifth->remove(six);
    EXPECT_FALSE(QFile::exists(folder + "/6-6.orvel"));
}

TEST_F(AutosaveTest, TicksWriteOnlyWhatTheProviderGivesOneAtATime)
{
    auto s = service(QStringLiteral("1-1"));
    int asked = 0;
    // An interval of 0 installs the provider without starting the timer, so the test triggers each
    // tick by hand.
    s->start([&]() {
        ++asked;
        return give(std::nullopt);
    }, 0);
    EXPECT_FALSE(s->isRunning());
    finish(s->tick());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(files().isEmpty());

    // A slow tick: the next one does nothing, and a discard during it wins.
    auto go = std::make_shared<bool>(false);
    s->start([&]() {
        ++asked;
        return giveWhen(go, snapshot(QStringLiteral("<p>slow</p>")));
    }, 0);
    // The tick begins at once and waits inside the provider, so the service is already busy when
    // this call returns.
    auto running = s->tick();
    EXPECT_TRUE(s->isBusy());
    finish(s->tick());
    // One call from the first provider and one from the slow one: the overlapping tick ended
    // without asking.
    EXPECT_EQ(asked, 2);
    // The order matters: the discard comes while the provider is still waiting, and only then is
    // it allowed to answer. Its late snapshot must not bring the files back.
    s->discardCurrent();
    *go = true;
    finish(s->idle());
    finish(std::move(running));
    EXPECT_FALSE(s->isBusy());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(AutosaveTest, AFailingWriteIsLoggedAndRetried)
{
    // A file where the folder should be: every write fails, also for root.
    dir.write("blocked", "x");
    AutosaveService::Options o;
    o.folder = dir.file("blocked");
    o.sessionId = QStringLiteral("1-1");
    // Built directly, because the fixture's helper would create its own folder and never meet the
    // blocked path.
    AutosaveService s(o);
    s.start([] { return give(snapshot(QStringLiteral("<p>x</p>"))); }, 0);
    CerrCapture err;
    finish(s.tick());
    finish(s.tick());
    // One message per failed tick shows that the error neither escapes the tick nor keeps the next
    // one from trying.
    EXPECT_EQ(err.text().count(QStringLiteral("Sauvegarde automatique impossible : ")), 2);
    EXPECT_FALSE(s.isBusy());

    // With a real folder in place of the file, the same service object succeeds on its next tick
    // without being restarted.
    QFile::remove(dir.file("blocked"));
    QDir().mkpath(dir.file("blocked"));
    finish(s.tick());
    EXPECT_TRUE(QFile::exists(dir.file("blocked/1-1.orvel")));
}

TEST_F(AutosaveTest, TheTimerFollowsTheInterval)
{
    auto s = service(QStringLiteral("1-1"));
    int asked = 0;
    s->start([&] {
        ++asked;
        return give(snapshot(QStringLiteral("<p>t</p>")));
    }, 1);
    EXPECT_TRUE(s->isRunning());
    EXPECT_EQ(s->intervalSeconds(), 1);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(folder + "/1-1.orvel"); }, 5000));
    // Calling start again replaces both the provider and the interval, and an interval of 0 ends
    // the timer.
    s->start([&] { return give(std::nullopt); }, 30);
    EXPECT_EQ(s->intervalSeconds(), 30);
    s->start([&] { return give(std::nullopt); }, 0);
    EXPECT_FALSE(s->isRunning());
    s->stop();
    // A lower bound, since the timer may fire more than once before the file is noticed.
    EXPECT_GE(asked, 1);
}
