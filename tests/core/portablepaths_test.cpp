/*
 * Drives the process-wide PortablePaths instance through a fixture that gives each of its tests a
 * fresh temporary folder, with a program folder and a local data folder inside it. A test calls
 * init with a stubbed write check, which decides between the data folder beside the program and
 * the one under local data, then reads paths back from the returned reference. Because the
 * instance and the ORVEL_LIBREOFFICE variable outlive a test, tear-down clears both. Later tests
 * create empty files to stand for locks, session folders and soffice programs that the code has to
 * find, keep or delete.
 */
#include "portablepaths.h"
#include "platform.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::TempDir;

namespace {

// Member order matters: base and local are initialised from dir, so dir has to come first. Only
// base is made on disk during set-up; local is left absent so that a test can put a plain file in
// its place.
struct PathsFixture : ::testing::Test
{
    TempDir dir;
    QString base = dir.file(QStringLiteral("program"));
    QString local = dir.file(QStringLiteral("local"));

    void SetUp() override
    {
        QDir().mkpath(base);
        // A value inherited from the shell that runs the tests could change what findSoffice
        // returns.
        qunsetenv("ORVEL_LIBREOFFICE");
    }
    void TearDown() override
    {
        PortablePaths::reset();
        qunsetenv("ORVEL_LIBREOFFICE");
    }

    // The write check gives the same answer for any folder, so a test picks portable or local
    // storage without touching permissions. Calling this again replaces the shared instance, so
    // references from an earlier call must no longer be used.
    const PortablePaths& init(bool writable, const QString& exe = {})
    {
        PortablePaths::Options o;
        o.baseDir = base;
        o.executablePath = exe.isEmpty() ? base + QStringLiteral("/orvel-word") : exe;
        o.localAppData = local;
        o.canWrite = [writable](const QString&) { return writable; };
        return PortablePaths::init(o);
    }

    // Parents are made first because QFile::open does not create folders. An existing file is
    // emptied. A failed ASSERT_TRUE leaves only this helper, so the calling test carries on with
    // the failure recorded.
    void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

} // namespace

TEST(PortablePathsPure, StoreExecutableTest)
{
    // The rows mix slash styles and letter case. The last one has windowsapps only as the start of
    // a longer folder name, so a plain substring search would wrongly accept it.
    struct Row
    {
        const char* path;
        bool store;
    } rows[] = {
        {"C:\\Program Files\\WindowsApps\\Orvel_1.0\\ORVEL WORD.exe", true},
        {"c:/program files/windowsapps/orvel/orvel word.exe", true},
        {"C:\\Program Files\\WINDOWSAPPS\\x.exe", true},
        {"C:\\Program Files\\ORVEL WORD\\ORVEL WORD.exe", false},
        {"/opt/windowsapps-like/orvel-word", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PortablePaths::isStoreExecutable(QString::fromUtf8(r.path)), r.store) << r.path;
}

TEST_F(PathsFixture, WritableProgramFolderIsPortable)
{
    const PortablePaths& p = init(true);
    EXPECT_EQ(p.dataDir(), base + QStringLiteral("/ORVEL_DATA"));
    EXPECT_TRUE(p.isPortable());
    // init has to create these folders, not just name them.
    for (const QString& d : {p.autosaveDir(), p.webviewDir(), p.loProfileDir(), p.tmpDir()})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
    EXPECT_EQ(p.settingsFile(), p.dataDir() + QStringLiteral("/settings.json"));
    EXPECT_EQ(p.recentsFile(), p.dataDir() + QStringLiteral("/recents.json"));
    EXPECT_EQ(p.editorAssetsDir(), base + QStringLiteral("/data/app/assets/editor"));
    EXPECT_EQ(&PortablePaths::instance(), &p);
}

TEST_F(PathsFixture, ReadOnlyProgramFolderUsesLocalData)
{
    const PortablePaths& p = init(false);
    EXPECT_EQ(p.dataDir(), local + QStringLiteral("/ORVEL WORD/ORVEL_DATA"));
    EXPECT_FALSE(p.isPortable());
}

TEST_F(PathsFixture, StoreInstallNeverTriesThePortableFolder)
{
    bool asked = false;
    PortablePaths::Options o;
    o.baseDir = base;
    o.executablePath = QStringLiteral("C:\\Program Files\\WindowsApps\\o\\ORVEL WORD.exe");
    o.localAppData = local;
    // Answering true makes the check strict: if init asked at all, the flag would be set and the
    // portable folder would be accepted.
    o.canWrite = [&](const QString&) { return asked = true; };
    const PortablePaths& p = PortablePaths::init(o);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(p.isStore());
    EXPECT_FALSE(p.isPortable());
    EXPECT_EQ(p.dataDir(), local + QStringLiteral("/ORVEL WORD/ORVEL_DATA"));
}

TEST_F(PathsFixture, DefaultWriteTestOnARealFolder)
{
    EXPECT_TRUE(PortablePaths::defaultCanWrite(dir.file(QStringLiteral("new/folder"))));
    // Hidden entries are listed too, so a probe file left behind by the write check would show.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("new/folder"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList());
    touch(dir.file(QStringLiteral("file")));
    // No folder can be made below a plain file, so the answer has to be false rather than an
    // exception.
    EXPECT_FALSE(PortablePaths::defaultCanWrite(dir.file(QStringLiteral("file/sub"))));
}

TEST_F(PathsFixture, LocalDataFolderThatCannotBeCreatedFailsWithItsPath)
{
    touch(local);  // a file where the local data root should be
    // The read-only answer sends init to local data, where making a folder below the plain file
    // fails. The reported path only has to start with local, so the error may name a deeper level.
    try {
        init(false);
        FAIL();
    } catch (const std::filesystem::filesystem_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.path1().string()).startsWith(local));
    }
    EXPECT_FALSE(PortablePaths::isInitialized());
}

// Plays three sessions in turn on one data folder: an ordinary one, a companion with emptyTmp off,
// then another ordinary one that sweeps the leftovers. Paths and ids are copied into strings
// early, because each init replaces the instance they came from.
TEST_F(PathsFixture, EachProcessWorksInItsOwnFolderAndOnlyEndedOnesAreRemoved)
{
    const PortablePaths& first = init(true);
    const QString root = first.tmpRootDir();
    const QString mine = first.tmpDir();
    EXPECT_EQ(QFileInfo(mine).absolutePath(), root);
    EXPECT_TRUE(QFileInfo(mine).isDir());
    EXPECT_TRUE(first.isSessionAlive(first.sessionId()));
    const QString drop = first.newTempDir();
    EXPECT_TRUE(drop.startsWith(mine + QStringLiteral("/drop-")));
    EXPECT_TRUE(first.isInTmpDir(drop));

    // Another running instance: its lock is held, so its folder stays.
    const QString liveId = QStringLiteral("1700000000000-4242");
    // The lock in sessionsDir and the work folder under tmpRootDir share the same id; that name is
    // what ties a folder to its owner.
    auto liveLock = platform::FileLock::tryAcquire(first.sessionsDir() + "/" + liveId + ".lock");
    ASSERT_TRUE(liveLock);
    touch(root + "/" + liveId + "/lo-abc/in.html");
    // A crashed one (same process id, which repeats in containers): no lock, its folder goes.
    const QString deadId = QStringLiteral("1600000000000-4242");
    // touch leaves a lock file that nobody holds, so the mere presence of the file must not count
    // as a live session.
    touch(first.sessionsDir() + "/" + deadId + ".lock");
    touch(root + "/" + deadId + "/drop-x/doc.docx");
    // Loose files and links from older versions go; not what a link points to.
    touch(root + QStringLiteral("/old.txt"));
    // The link leads to the program folder, which is checked again at the end: the sweep has to
    // remove the link itself and not walk through it.
    QFile::link(dir.file(QStringLiteral("program")), root + QStringLiteral("/link"));

    // A companion tool leaves the folder alone.
    PortablePaths::Options companion;
    companion.baseDir = base;
    companion.executablePath = base + QStringLiteral("/orvel-word");
    companion.canWrite = [](const QString&) { return true; };
    companion.emptyTmp = false;
    const QString firstId = first.sessionId();
    const PortablePaths& tool = PortablePaths::init(companion);
    EXPECT_NE(tool.sessionId(), firstId);
    EXPECT_TRUE(QFile::exists(root + "/" + deadId + "/drop-x/doc.docx"));
    // The replaced instance ended its session and took its folder with it.
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_FALSE(tool.isSessionAlive(firstId));

    const PortablePaths& second = init(true);
    // Hidden and System widen the listing to dot files and dangling links, so whatever the sweep
    // missed appears. Sorting both lists makes the comparison independent of directory order.
    QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected{liveId, second.sessionId()};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFile::exists(root + "/" + liveId + "/lo-abc/in.html"));
    EXPECT_TRUE(second.isSessionAlive(liveId));
    EXPECT_FALSE(second.isSessionAlive(deadId));
    // Ids are turned into file names, so one with a path step in it has to read as not alive.
    EXPECT_FALSE(second.isSessionAlive(QStringLiteral("../") + liveId));
    EXPECT_TRUE(QFileInfo(base).isDir());

    liveLock.reset();
    EXPECT_FALSE(second.isSessionAlive(liveId));
}

TEST_F(PathsFixture, UseBeforeInitIsAStateError)
{
    PortablePaths::reset();
    try {
        PortablePaths::instance();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "PortablePaths.init() n'a pas été appelé.");
    }
}

TEST_F(PathsFixture, SofficeCandidatesInOrder)
{
    // With read-only storage dataDir lies under local, which keeps the two candidates apart; in a
    // portable set-up they would be the same path.
    const PortablePaths& p = init(false);
    const QString portable = base + QStringLiteral("/ORVEL_DATA/libreoffice/program/soffice");
    const QString inData = p.dataDir() + QStringLiteral("/libreoffice/program/soffice");

    // The lower-ranked program is created first and found alone, then the portable one takes over.
    // findSoffice therefore has to look at the disk again on each of these calls.
    touch(inData);
    EXPECT_EQ(p.findSoffice(), inData);
    touch(portable);
    EXPECT_EQ(p.findSoffice(), portable);
}

TEST_F(PathsFixture, SofficeFromTheEnvironment)
{
    // The variable is set after init, so findSoffice has to read it when called.
    const PortablePaths& p = init(false);
    const QString folder = dir.file(QStringLiteral("lo"));

    // A value naming the program is taken as it is, trimmed, with its case.
    const QString exe = dir.file(QStringLiteral("LO/SOFFICE.EXE"));
    touch(exe);
    qputenv("ORVEL_LIBREOFFICE", ("  " + exe + "  ").toUtf8());
    EXPECT_EQ(p.findSoffice(), exe);

    // A folder: its soffice when present, else its program/soffice.
    qputenv("ORVEL_LIBREOFFICE", folder.toUtf8());
    touch(folder + QStringLiteral("/program/soffice"));
    EXPECT_EQ(p.findSoffice(), folder + QStringLiteral("/program/soffice"));
    touch(folder + QStringLiteral("/soffice"));
    EXPECT_EQ(p.findSoffice(), folder + QStringLiteral("/soffice"));
}

TEST_F(PathsFixture, ThirdPartySearchIsBounded)
{
    // program folder three levels below the folder holding third_party/libreoffice
    base = dir.file(QStringLiteral("root/a/b/c/program"));
    QDir().mkpath(base);
    const QString lo = dir.file(QStringLiteral("root/third_party/libreoffice"));

    // What counts is the number of folders above program: x/y/z has three and is found with a
    // limit of 3, x/y/z/w has four and is not. share and HELP are passed over even at a shallow
    // depth, in capitals too.
    struct Row
    {
        const char* where;
        bool found;
    } rows[] = {
        {"program/soffice", true},
        {"x/program/soffice", true},
        {"x/y/z/program/soffice", true},
        {"x/y/z/w/program/soffice", false},
        {"share/program/soffice", false},
        {"x/HELP/program/soffice", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.where);
        // Each row starts from an empty tree, since a program left by an earlier row would hide a
        // miss.
        QDir(lo).removeRecursively();
        const QString file = lo + QLatin1Char('/') + QString::fromUtf8(r.where);
        touch(file);
        EXPECT_EQ(PortablePaths::findSofficeUnder(lo, 3).has_value(), r.found);
        const PortablePaths& p = init(false);
        const std::optional<QString> hit = p.findSoffice();
        // A miss is tested as "not this file" rather than as empty, which leaves room for a
        // soffice found elsewhere on the machine.
        if (r.found)
            EXPECT_EQ(hit, file);
        else
            EXPECT_NE(hit, file);
    }
}
