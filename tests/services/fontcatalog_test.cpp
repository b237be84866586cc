/*
 * Follows the font list from its built-in default to the full catalogue produced by preloading.
 * The program folder is simulated by a temporary one that links to the built fonts, and the
 * preload must both register those fonts and take over the font service's list. The default has to
 * be checked first, since the preload changes state shared by the whole process.
 */
#include "fontcatalog.h"

#include "embeddedfonts.h"
#include "fontservice.h"
#include "portablepaths.h"

#include "testsupport.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using orvel::EmbeddedFonts;
using orvel::FontCatalog;
using orvel::FontService;
using orvel::PortablePaths;
using orvel::test::TempDir;

namespace {

// QCoro's waitFor never returns when the awaited task throws; report the failure instead.
QCoro::Task<std::string> preloadFailure()
{
    try {
        co_await FontCatalog::preload();
    } catch (const std::exception& e) {
        co_return e.what();
    }
    // An empty text stands for success.
    co_return "";
}

} // namespace

TEST(FontCatalog, DefaultListUntilPreloadThenTheCatalogue)
{
    EXPECT_EQ(FontCatalog::fonts(),
              (QStringList{"Dancing Script", "Pacifico", "Great Vibes", "Satisfy", "Caveat",
                           "Calibri", "Arial", "Times New Roman"}));

    // A program folder whose assets are the build's fonts.
    TempDir base;
    // Only the parent is created, because the fonts folder itself is made as a link.
    ASSERT_TRUE(QDir().mkpath(base.file("data/app/assets/editor")));
    ASSERT_TRUE(QFile::link(QStringLiteral(ORVEL_BIN_DIR "/data/app/assets/editor/fonts"),
                            base.file("data/app/assets/editor/fonts")));
    PortablePaths::Options options;
    options.baseDir = base.path();
    options.executablePath = base.file("orvel-word");
    options.canWrite = [](const QString&) { return true; };
    PortablePaths::init(options);

    const std::string failure = QCoro::waitFor(preloadFailure());
    // Reset before the assertion, so that a failed preload does not leave the process pointing at
    // a temporary folder.
    PortablePaths::reset();
    ASSERT_EQ(failure, "");

    EXPECT_EQ(FontCatalog::fonts(), FontService::instance().availableFonts().result());
    // The shipped families fill the first eight places; scanned system fonts follow.
    EXPECT_EQ(FontCatalog::fonts().mid(0, 8), FontService::shippedFamilies());
    EXPECT_EQ(EmbeddedFonts::registeredFamilies(), FontService::shippedFamilies());
    EXPECT_EQ(FontCatalog::handwritingFamilies(),
              (QStringList{"Dancing Script", "Pacifico", "Great Vibes", "Satisfy", "Caveat"}));
}
