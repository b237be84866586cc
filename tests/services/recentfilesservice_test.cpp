/*
 * Drives the recent-files service through a JSON file in a temporary folder and checks loading,
 * order, pinning, the cap of thirty and which files exist. Fixture tests prepare that file or
 * leave it out, call init(), act on the reference it returns and compare file names in order. The
 * service is one static instance, so the fixture resets it after each test. Existence answers
 * arrive after init(), so a test that reads exists first waits for existenceChecked().
 */
#include "recentfilesservice.h"

#include "jsonstore.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::TempDir;

namespace {

// dir is declared before file because file's initializer uses it. TearDown runs before these
// members are destroyed, so the service is reset while its folder still exists, even when an
// ASSERT ended the test early.
struct RecentsFixture : ::testing::Test
{
    TempDir dir;
    QString file = dir.file(QStringLiteral("recents.json"));
    void TearDown() override { RecentFilesService::reset(); }

    QStringList paths(const QList<RecentFile>& items)
    {
        QStringList out;
        for (const RecentFile& r : items)
            out << QFileInfo(r.path).fileName();
        return out;
    }

    // n entries a0…a(n-1), a0 the newest, all pinned or not.
    void writeEntries(int n, bool pinned)
    {
        Json list = Json::array();
        const QDateTime base(QDate(2026, 1, 1), QTime(12, 0));
        for (int i = 0; i < n; ++i) {
            Json e = Json::object();
            e["path"] = dir.file(QStringLiteral("a%1.odt").arg(i)).toStdString();
            // Each entry is one minute older than the one before: a0 at 12:00, a29 at 11:31. Whole
            // minutes survive the ISO text, which stops at seconds.
            e["openedAt"] = base.addSecs(-60 * i).toString(Qt::ISODate).toStdString();
            e["pinned"] = pinned;
            list.push_back(e);
        }
        writeJsonAtomic(file, list);
    }
};

} // namespace

TEST_F(RecentsFixture, LoadingSkipsBadElementsAndSorts)
{
    dir.write(QStringLiteral("here.txt"), "x");
    const QString here = dir.file(QStringLiteral("here.txt"));
    dir.write(QStringLiteral("recents.json"),
              QStringLiteral(R"([{"path": "%1", "openedAt": "2026-03-01T10:00:00", "pinned": false},
                  {"openedAt": "2026-03-01T10:00:00"},
                  {"path": 3},
                  "text",
                  {"path": "/nowhere/old.docx"},
                  {"path": "/nowhere/pinned.docx", "openedAt": "2025-01-01T10:00:00", "pinned": "yes"},
                  {"path": "/nowhere/pin.docx", "openedAt": "2020-01-01T10:00:00", "pinned": true}])")
                  .arg(here)
                  .toUtf8());
    RecentFilesService& service = RecentFilesService::init(file);
    ASSERT_TRUE(orvel::test::waitUntil([&] { return service.existenceChecked(); }));
    const QList<RecentFile> items = service.items();
    // Three of the seven elements are dropped: the one without a path, the one whose path is a
    // number and the bare string. The rest sort pinned first, then newest first, so pin.docx from
    // 2020 precedes here.txt from 2026. A pinned value of "yes" is not a boolean and counts as
    // unpinned.
    EXPECT_EQ(paths(items), (QStringList{"pin.docx", "here.txt", "pinned.docx", "old.docx"}));
    EXPECT_TRUE(items[1].exists);
    EXPECT_FALSE(items[0].exists);
    // old.docx has no openedAt, so it takes this fixed early date and sorts last.
    EXPECT_EQ(items[3].openedAt, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(items[1].name(), QStringLiteral("here.txt"));
    EXPECT_EQ(items[1].folder(), dir.path());
}

TEST_F(RecentsFixture, MissingOrDamagedFileGivesAnEmptyList)
{
    EXPECT_TRUE(RecentFilesService::init(file).items().isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    dir.write(QStringLiteral("recents.json"), "[{\"path\":");
    test::CerrCapture err;
    // A second init() has to read the file again rather than keep the first instance's list.
    EXPECT_TRUE(RecentFilesService::init(file).items().isEmpty());
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".corrompu")));
}

TEST_F(RecentsFixture, AddingMovesTheFileFirstAndKeepsItsPin)
{
    RecentFilesService& s = RecentFilesService::init(file);
    QSignalSpy spy(&s, &RecentFilesService::changed);
    s.add(dir.file(QStringLiteral("a.odt")));
    s.add(dir.file(QStringLiteral("b.odt")));
    s.togglePin(dir.file(QStringLiteral("a.odt")));
    s.add(dir.file(QStringLiteral("c.odt")));
    EXPECT_EQ(paths(s.items()), (QStringList{"a.odt", "c.odt", "b.odt"}));
    s.add(dir.file(QStringLiteral("./a.odt")));
    EXPECT_TRUE(s.items()[0].pinned);
    EXPECT_EQ(s.items().size(), 3);
    // Three first adds, one pin and one repeated add make five signals. The repeat names ./a.odt,
    // which is matched to a.odt, so no fourth entry appears.
    EXPECT_EQ(spy.count(), 5);

    // Unpinning sorts it among the others by time: a was added last, so it stays first.
    s.togglePin(dir.file(QStringLiteral("a.odt")));
    EXPECT_EQ(paths(s.items()), (QStringList{"a.odt", "c.odt", "b.odt"}));
    s.remove(dir.file(QStringLiteral("c.odt")));
    EXPECT_EQ(paths(s.items()), (QStringList{"a.odt", "b.odt"}));

    // What was written reads back the same.
    RecentFilesService::reset();
    EXPECT_EQ(paths(RecentFilesService::init(file).items()), (QStringList{"a.odt", "b.odt"}));
}

TEST_F(RecentsFixture, TheListIsCappedAtThirty)
{
    writeEntries(30, false);
    RecentFilesService& s = RecentFilesService::init(file);
    s.add(dir.file(QStringLiteral("new.odt")));
    EXPECT_EQ(s.items().size(), 30);
    EXPECT_EQ(paths(s.items()).first(), QStringLiteral("new.odt"));
    // The new entry makes 31, and the oldest, a29, is cut.
    EXPECT_FALSE(paths(s.items()).contains(QStringLiteral("a29.odt")));

    writeEntries(30, true);
    RecentFilesService& p = RecentFilesService::init(file);
    p.add(dir.file(QStringLiteral("new.odt")));
    EXPECT_EQ(p.items().size(), 30);
    // Thirty pinned entries sort ahead of the unpinned newcomer, which would be number 31 and is
    // the one cut.
    EXPECT_FALSE(paths(p.items()).contains(QStringLiteral("new.odt")));
}

TEST(RecentFiles, SameFileComparison)
{
    EXPECT_TRUE(RecentFilesService::sameFile(QStringLiteral("C:/Docs/A.docx"),
                                             QStringLiteral("c:/docs/a.DOCX"), Qt::CaseInsensitive));
    EXPECT_FALSE(RecentFilesService::sameFile(QStringLiteral("/docs/A.docx"),
                                              QStringLiteral("/docs/a.docx"), Qt::CaseSensitive));
    EXPECT_TRUE(RecentFilesService::sameFile(QStringLiteral("/docs/./x/../a.docx"),
                                             QStringLiteral("/docs/a.docx"), Qt::CaseSensitive));
}

TEST(RecentFiles, UseBeforeInitIsAStateError)
{
    RecentFilesService::reset();
    try {
        RecentFilesService::instance();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "RecentFilesService.init() n'a pas été appelé.");
    }
}

// A file whose existence the system cannot tell (a folder it may not read, a network share that
// no longer answers) must neither fail nor hold up the start: it shows as not found.
TEST_F(RecentsFixture, AnUnanswerableEntryLoadsAsNotFoundWithoutBlocking)
{
    writeEntries(3, false);
    // The lambda shares ownership, so the flag stays valid if a blocked check outlives this scope.
    // It is atomic because the test sets it while the check polls it from another thread.
    auto release = std::make_shared<std::atomic<bool>>(false);
    RecentFilesService::setExistenceCheck([release](const QString& path) -> bool {
        if (path.endsWith(QStringLiteral("a0.odt"))) {
            // A dead mount: the call never comes back while the test runs.
            while (!*release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return true;
        }
        if (path.endsWith(QStringLiteral("a1.odt")))
            throw std::filesystem::filesystem_error(
                "status", std::make_error_code(std::errc::permission_denied));
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    RecentFilesService& service = RecentFilesService::init(file);
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(service.items().size(), 3);
    QSignalSpy changes(&service, &RecentFilesService::changed);
    // a0 does not answer during this wait, so the check can finish only by giving up on it; the
    // wait therefore outlasts the service's own deadline by three seconds.
    ASSERT_TRUE(orvel::test::waitUntil([&] { return service.existenceChecked(); },
                                       RecentFilesService::kExistenceDeadlineMs + 3000));
    const QList<RecentFile> items = service.items();
    EXPECT_EQ(paths(items), (QStringList{"a0.odt", "a1.odt", "a2.odt"}));
    EXPECT_FALSE(items[0].exists);
    EXPECT_FALSE(items[1].exists);
    // No a2.odt was created, so true comes from the replaced check and shows that the stuck and
    // the throwing entry do not spoil this one.
    EXPECT_TRUE(items[2].exists);
    EXPECT_GE(changes.count(), 1);
    // A late answer changes nothing.
    *release = true;
    RecentFilesService::setExistenceCheck({});
    // qWait keeps the event loop running, and 50 ms covers several 5 ms polls, so a late true for
    // a0 has time to arrive.
    QTest::qWait(50);
    EXPECT_FALSE(service.items()[0].exists);
}
