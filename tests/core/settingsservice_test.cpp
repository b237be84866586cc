/*
 * Feeds settings.json files to SettingsService and checks how they become an AppSettings record,
 * how bad values fall back, and how an update is announced and then written. The service is
 * process-wide: init reads the file, settings gives the current record and update replaces it, so
 * the fixture resets it after each of its tests. The current interface language follows the
 * service and is checked along with it. AppSettings is also tested alone, as a value copied with
 * some fields changed.
 */
#include "settingsservice.h"

#include "localization.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::TempDir;

namespace {

struct SettingsFixture : ::testing::Test
{
    TempDir dir;
    QString file = dir.file(QStringLiteral("settings.json"));
    void TearDown() override { SettingsService::reset(); }
};

} // namespace

TEST_F(SettingsFixture, MissingFileGivesDefaultsAndIsNotWritten)
{
    SettingsService& service = SettingsService::init(file);
    EXPECT_EQ(service.settings(), AppSettings());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SettingsFixture, ValuesOfTheWrongKindOrOutOfRangeFallBackOneByOne)
{
    // Numbers out of range are clamped, so zoom 9 becomes 5.0, and 30.7 seconds loses its fraction
    // to give 30. The unknown language and accent and the text given for darkMode each return to
    // their default without affecting the others.
    dir.write(QStringLiteral("settings.json"),
              R"({"zoom": 9, "language": "de", "accent": "orange", "darkMode": "yes",
                  "autosaveSeconds": 30.7})");
    const AppSettings s = SettingsService::init(file).settings();
    AppSettings expected;
    expected.zoom = 5.0;
    expected.autosaveSeconds = 30;
    EXPECT_EQ(s, expected);
}

TEST_F(SettingsFixture, AcceptedValuesAreKept)
{
    // Zoom 0.1 is raised to the lower bound 0.25, and the whole number 11 is accepted for a size
    // held as a double. The unknown key is ignored, and null leaves spellcheck at its default,
    // true.
    dir.write(QStringLiteral("settings.json"),
              R"({"darkMode": true, "zoom": 0.1, "showRuler": false, "defaultFont": "Carlito",
                  "defaultFontSize": 11, "lastDirectory": "/home/u/Documents", "language": "en",
                  "accent": "teal", "unknown": 3, "spellcheck": null})");
    const AppSettings s = SettingsService::init(file).settings();
    EXPECT_TRUE(s.darkMode);
    EXPECT_DOUBLE_EQ(s.zoom, 0.25);
    EXPECT_FALSE(s.showRuler);
    EXPECT_TRUE(s.spellcheck);
    EXPECT_EQ(s.defaultFont, QStringLiteral("Carlito"));
    EXPECT_DOUBLE_EQ(s.defaultFontSize, 11.0);
    EXPECT_EQ(s.lastDirectory, QStringLiteral("/home/u/Documents"));
    EXPECT_EQ(s.language, QStringLiteral("en"));
    EXPECT_EQ(s.accent, QStringLiteral("teal"));
}

TEST_F(SettingsFixture, DamagedFileIsSetAsideAndValidNonObjectStays)
{
    // An array is valid JSON, so the file is not damaged: the defaults apply and it stays where it
    // is.
    dir.write(QStringLiteral("settings.json"), "[true]");
    EXPECT_EQ(SettingsService::init(file).settings(), AppSettings());
    EXPECT_TRUE(QFile::exists(file));

    // Cut off inside the word true, so it cannot be parsed. The file has to move to
    // settings.json.corrompu, which keeps its text from being overwritten by the next save.
    dir.write(QStringLiteral("settings.json"), R"({"darkMode": tr)");
    test::CerrCapture err;
    EXPECT_EQ(SettingsService::init(file).settings(), AppSettings());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".corrompu")));
}

TEST_F(SettingsFixture, UpdateTellsListenersThenWritesTheTwelveKeysInOrder)
{
    SettingsService& service = SettingsService::init(file);
    // Starts as true so that a listener that never ran fails the check as well.
    bool fileExistedWhenTold = true;
    QObject::connect(&service, &SettingsService::changed,
                     [&] { fileExistedWhenTold = QFile::exists(file); });
    QSignalSpy spy(&service, &SettingsService::changed);
    service.update([](const AppSettings& s) {
        return s.copyWith({.darkMode = true, .language = QStringLiteral("en")});
    });
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(fileExistedWhenTold);
    // The comparison is byte for byte: two-space indent, whole doubles written as 1.0 and 12.0,
    // null for an unset folder and no final line break.
    EXPECT_EQ(dir.read(QStringLiteral("settings.json")),
              QByteArray("{\n"
                         "  \"darkMode\": true,\n"
                         "  \"zoom\": 1.0,\n"
                         "  \"showRuler\": true,\n"
                         "  \"showGrid\": false,\n"
                         "  \"spellcheck\": true,\n"
                         "  \"autosaveSeconds\": 60,\n"
                         "  \"defaultFont\": \"Arial\",\n"
                         "  \"defaultFontSize\": 12.0,\n"
                         "  \"ribbonCollapsed\": false,\n"
                         "  \"lastDirectory\": null,\n"
                         "  \"language\": \"en\",\n"
                         "  \"accent\": \"blue\"\n"
                         "}"));
    EXPECT_EQ(currentLanguage(), QStringLiteral("en"));
    // What was written reads back as the same record.
    EXPECT_EQ(SettingsService::load(file), service.settings());
}

TEST_F(SettingsFixture, FailedWriteReachesTheCallerAndTheNewRecordStays)
{
    // A folder that is not empty cannot be replaced by a file, so the write fails whatever rights
    // the test runs with. init has to accept the same folder without throwing.
    QDir().mkpath(file + QStringLiteral("/blocker"));
    SettingsService& service = SettingsService::init(file);
    EXPECT_THROW(service.update([](const AppSettings& s) { return s.copyWith({.zoom = 2.0}); }),
                 std::filesystem::filesystem_error);
    // The record changes before the write is tried, so memory holds 2.0 although nothing reached
    // the disk.
    EXPECT_DOUBLE_EQ(service.settings().zoom, 2.0);
}

TEST(AppSettings, CopyWith)
{
    const AppSettings base;
    EXPECT_EQ(base.copyWith({}), base);
    const AppSettings withDir = base.copyWith({.lastDirectory = QStringLiteral("/tmp/x")});
    EXPECT_EQ(withDir.lastDirectory, QStringLiteral("/tmp/x"));
    // A field left out of the changes means "keep", not "clear", even for one that may be null.
    EXPECT_EQ(withDir.copyWith({.zoom = 1.5}).lastDirectory, QStringLiteral("/tmp/x"));
}

TEST(SettingsService, UseBeforeInitIsAStateError)
{
    SettingsService::reset();
    try {
        SettingsService::instance();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "SettingsService.init() n'a pas été appelé.");
    }
    // Without a service the language is French again, whatever an earlier test had set.
    EXPECT_EQ(currentLanguage(), QStringLiteral("fr"));
}
