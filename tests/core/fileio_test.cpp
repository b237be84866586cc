#include "fileio.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvel;
using orvel::test::TempDir;

namespace {

namespace fs = std::filesystem;

void setAge(const QString& file, std::chrono::seconds age)
{
    fs::last_write_time(fsPath(file), fs::file_time_type::clock::now() - age);
}

} // namespace

// Writes killed midway leave temporary files beside the target. The next write of that target
// removes its own old ones; anything else stays: young ones (another process may be writing
// the same file right now), other files' ones and names that merely look alike.
TEST(AtomicWrite, RemovesOnlyTheTargetsOwnStaleTemporaryFiles)
{
    using namespace std::chrono_literals;
    const auto stale = std::chrono::seconds(kStaleTemporaryAge) + 60s;
    const auto young = std::chrono::seconds(kStaleTemporaryAge) - 60s;
    struct Case
    {
        const char* name;
        std::chrono::seconds age;
        bool removed;
    };
    const Case cases[] = {
        {"Compte rendu été.docx.0123456789ab.tmp", stale, true},
        {"Compte rendu été.docx.fedcba987654.tmp", 365 * 24h, true},
        {"Compte rendu été.docx.a1b2c3d4e5f6.tmp", young, false},
        {"Compte rendu été.docx.b1b2c3d4e5f6.tmp", 0s, false},
        {"Autre.docx.0123456789ab.tmp", stale, false},
        {"Compte rendu été.docx.old.0123456789ab.tmp", stale, false},
        {"Compte rendu été.docx.backup.tmp", stale, false},
        {"Compte rendu été.docx.0123456789AB.tmp", stale, false},
        {"Compte rendu été.docx.0123456789a.tmp", stale, false},
        {"Compte rendu été.docx.0123456789abc.tmp", stale, false},
        {"Compte rendu été.docx.0123456789ab.tmp.tmp", stale, false},
        {"Compte rendu été.docx.0123456789ab", stale, false},
        {"xCompte rendu été.docx.0123456789ab.tmp", stale, false},
    };
    TempDir dir;
    const QString target = dir.file(QStringLiteral("docs/Compte rendu été.docx"));
    for (const Case& c : cases) {
        dir.write(QStringLiteral("docs/") + QString::fromUtf8(c.name), "left over");
        setAge(dir.file(QStringLiteral("docs/") + QString::fromUtf8(c.name)), c.age);
    }
    // A folder with the pattern's name is not a temporary file.
    const QString folder
        = dir.file(QStringLiteral("docs/Compte rendu été.docx.00000000000a.tmp"));
    QDir().mkpath(folder);
    setAge(folder, stale);

    writeStringAtomic(target, QStringLiteral("new"));

    EXPECT_EQ(dir.read(QStringLiteral("docs/Compte rendu été.docx")), QByteArray("new"));
    for (const Case& c : cases) {
        EXPECT_EQ(QFile::exists(dir.file(QStringLiteral("docs/") + QString::fromUtf8(c.name))),
                  !c.removed)
            << c.name;
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Besides the target, exactly the kept ones: the write's own temporary file is gone too.
    const QStringList left
        = QDir(dir.file(QStringLiteral("docs"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(left.size(), 1 + 1 + int(std::count_if(std::begin(cases), std::end(cases),
                                                      [](const Case& c) { return !c.removed; })))
        << left.join(QLatin1Char('|')).toStdString();
}

// The names the write itself gives are the ones it recognises. The temporary file of a replace
// that failed holds the newest bytes and is kept; only a later write of the same target, once
// that file is old, takes it away.
TEST(AtomicWrite, AFailedReplacesTemporaryFileGoesWithALaterWriteOnceOld)
{
    TempDir dir;
    const QString target = dir.file(QStringLiteral("settings.json"));
    // A folder with content can be neither renamed over, deleted nor copied over.
    dir.write(QStringLiteral("settings.json/keep"), "x");
    EXPECT_THROW(writeStringAtomic(target, QStringLiteral("v1")), fs::filesystem_error);
    EXPECT_THROW(writeStringAtomic(target, QStringLiteral("v2")), fs::filesystem_error);
    QStringList temps = QDir(dir.path()).entryList({QStringLiteral("settings.json.*.tmp")});
    ASSERT_EQ(temps.size(), 2);
    setAge(dir.file(temps[0]), std::chrono::seconds(kStaleTemporaryAge) + std::chrono::seconds(1));

    QDir(target).removeRecursively();
    writeStringAtomic(target, QStringLiteral("v3"));
    EXPECT_EQ(dir.read(QStringLiteral("settings.json")), QByteArray("v3"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("settings.json.*.tmp")}),
              QStringList{temps[1]});
}

// A save keeps what the file was: its permissions, its owner where the process may set it, and
// a symbolic link stays a link to the file that gets the new content.
TEST(AtomicWrite, ASaveKeepsPermissionsOwnerAndLinks)
{
    test::TempDir dir;
    struct Case
    {
        const char* name;
        QFileDevice::Permissions permissions;
    };
    const Case cases[] = {
        {"private", QFileDevice::ReadOwner | QFileDevice::WriteOwner},
        {"group reads", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QString::fromUtf8(c.name) + ".txt");
        writeBytesAtomic(file, "old");
        ASSERT_TRUE(QFile::setPermissions(file, c.permissions));
        writeBytesAtomic(file, "new");
        EXPECT_EQ(readFileBytes(file), "new");
        // Owner, group and others; the "user" bits describe this process.
        EXPECT_EQ(QFile::permissions(file) & 0x7077, c.permissions & 0x7077);
    }

    // Through a link, a chain of links, and a link whose file is not there yet.
    dir.write("real/lettre.txt", "old");
    ASSERT_TRUE(QFile::link(dir.file("real/lettre.txt"), dir.file("lien.txt")));
    ASSERT_TRUE(QFile::link(dir.file("lien.txt"), dir.file("lien2.txt")));
    ASSERT_TRUE(QFile::link("real/nouveau.txt", dir.file("relatif.txt")));
    writeBytesAtomic(dir.file("lien2.txt"), "new");
    EXPECT_TRUE(QFileInfo(dir.file("lien.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.file("lien2.txt")).isSymLink());
    EXPECT_EQ(readFileBytes(dir.file("real/lettre.txt")), "new");
    writeBytesAtomic(dir.file("relatif.txt"), "created");
    EXPECT_TRUE(QFileInfo(dir.file("relatif.txt")).isSymLink());
    EXPECT_EQ(readFileBytes(dir.file("real/nouveau.txt")), "created");

    // The owner, where this process may give files away (root, as in CI).
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the owner cannot be checked";
    const QString owned = dir.file("owned.txt");
    writeBytesAtomic(owned, "old");
    ASSERT_EQ(::chown(owned.toUtf8().constData(), 65534, 65534), 0);
    writeBytesAtomic(owned, "new");
    struct stat st {};
    ASSERT_EQ(::stat(owned.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}
