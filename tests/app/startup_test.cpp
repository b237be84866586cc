/*
 * Tests the start of the program, from its arguments to the revealed main window. Coroutine steps
 * go into a splash screen that runs them one after another while the test turns the event loop,
 * and counters captured by the steps tell how far the sequence came. A step that throws a
 * SplashFailure ends the sequence and fills the failure panel; runWithIoGuard turns file system
 * errors into that failure. Settings and data paths are shared by the whole process, so several
 * tests reset them before or after use. One test starts the real program as a separate process.
 */
#include "failurepanel.h"
#include "launcher.h"
#include "mainwindow.h"
#include "orvelapp.h"
#include "portablepaths.h"
#include "qttexts.h"
#include "settingsservice.h"
#include "splashscreen.h"
#include "startupsteps.h"

#include "testsupport.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

using namespace orvel;
using orvel::test::TempDir;
using orvel::test::waitUntil;

namespace {

// The counter is held as a raw pointer and goes up after the delay, so it counts finished steps
// and must outlive the sequence.
StartupStep quickStep(int* counter, int delayMs = 0)
{
    // The captures live in the lambda object, not in the coroutine frame: the step has to stay
    // alive until its task has ended.
    return [counter, delayMs]() -> QCoro::Task<void> {
        if (delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        ++*counter;
    };
}

// Counts before it throws, so the failing step itself is included in the count.
StartupStep failingStep(int* counter)
{
    return [counter]() -> QCoro::Task<void> {
        ++*counter;
        throw SplashFailure(QStringLiteral("Titre"), QStringLiteral("Message détaillé"));
        // Not reached, but it makes the lambda a coroutine: the exception is then kept in the task
        // and comes out at the co_await, not at the plain call.
        co_return;
    };
}

// A missing label gives an empty text, so the comparison in the test fails instead of a null
// pointer being followed.
QString labelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

// The first argument that is not blank is the document, and it is returned untrimmed.
TEST(Startup, InitialDocumentPath)
{
    // The empty text and the two spaces are passed over; the third argument keeps its leading
    // space.
    EXPECT_EQ(initialDocumentPath({QString(), QStringLiteral("  "), QStringLiteral(" a b.orvel")}),
              QStringLiteral(" a b.orvel"));
    EXPECT_FALSE(initialDocumentPath({}).has_value());
    EXPECT_FALSE(initialDocumentPath({QStringLiteral(" "), QStringLiteral("\t")}).has_value());
    // The first entry is the program's own name and is dropped.
    EXPECT_EQ(applicationArguments({QStringLiteral("orvel-word"), QStringLiteral("x.docx")}),
              QStringList{QStringLiteral("x.docx")});
}

// The 900x600 launcher is centred in the work area, after division by the scale.
TEST(Startup, LauncherOrigin)
{
    // (1920 - 900) / 2 = 510 and (1040 - 600) / 2 = 220. At 150 % the physical 2880x1560 gives the
    // same 1920x1040 first.
    EXPECT_EQ(launcherOrigin(QRect(0, 0, 1920, 1040), 1.0), QPoint(510, 220));
    // 150 %: physical work area, origin in logical pixels.
    EXPECT_EQ(launcherOrigin(QRect(0, 0, 2880, 1560), 1.5), QPoint(510, 220));
    // A work area that does not begin at zero adds its own origin: 1920 + 190 = 2110 and 40 + 192
    // = 232.
    EXPECT_EQ(launcherOrigin(QRect(1920, 40, 1280, 984), 1.0), QPoint(2110, 232));
    // Smaller than the window: centring would give -50 on both axes, and the result is held at 0.
    EXPECT_EQ(launcherOrigin(QRect(0, 0, 800, 500), 1.0), QPoint(0, 0));
    // Without a known work area the origin is a fixed point.
    EXPECT_EQ(launcherOrigin(std::nullopt, 1.0), QPoint(10, 10));
}

TEST(Startup, IoGuardTurnsFileSystemFailuresIntoTheDataFolderFailure)
{
    // The texts expected below are French; settings left by an earlier test in this process must
    // not take part.
    SettingsService::reset();
    try {
        runWithIoGuard([] {
            throw std::filesystem::filesystem_error(
                "create_directories", std::filesystem::path("/readonly/ORVEL_DATA"),
                std::make_error_code(std::errc::permission_denied));
        });
        // Reached when the guard swallowed the error or nothing was thrown.
        FAIL();
    } catch (const SplashFailure& f) {
        EXPECT_EQ(f.title(), QStringLiteral("Dossier des données inaccessible"));
        // Compares the beginning: path and system reason come from the exception, and more advice
        // may follow them.
        EXPECT_TRUE(f.message().startsWith(
            QStringLiteral("ORVEL WORD n'a pas pu écrire dans son dossier de données :\n/readonly/ORVEL_DATA\n\n(Permission denied)")))
            << f.message().toStdString();
    }
    // Anything else passes through.
    EXPECT_THROW(runWithIoGuard([] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(Startup, WebViewStepNeedsTheWebEngineHelper)
{
    SettingsService::reset();
    EXPECT_NO_THROW(StartupSteps::webView());
    // Chromium reads these flags when the engine starts, so the step has to set them beforehand.
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--lang=fr"));

    // Qt WebEngine looks for its helper process where this variable points; a path that does not
    // exist stands for a missing installation.
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    try {
        StartupSteps::webView();
        // Records the failure without returning, so that the variable is still unset at the end.
        ADD_FAILURE();
    } catch (const SplashFailure& f) {
        // The Linux wording names the component to install, not the Windows runtime.
        EXPECT_TRUE(f.title().contains(QStringLiteral("Qt WebEngine"))) << f.title().toStdString();
        EXPECT_TRUE(f.message().contains(QStringLiteral("Qt WebEngine")));
        EXPECT_FALSE(f.message().contains(QStringLiteral("Microsoft")));
    }
    // The environment belongs to the whole process; later tests need the real helper again.
    qunsetenv("QTWEBENGINEPROCESS_PATH");
}

TEST(Startup, SplashStaysAtLeastTheMinimumAndRunsStepsInOrder)
{
    std::vector<int> order;
    int count = 0;
    std::vector<StartupStep> steps;
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the loop variable is gone by the time the step
        // runs; the results are captured by reference.
        steps.push_back([&, i]() -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            order.push_back(i);
            ++count;
        });
    }
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    SplashScreen splash(steps, [&] { done = true; }, QStringLiteral("fr"));
    splash.resize(900, 600);
    splash.show();
    ASSERT_TRUE(waitUntil([&] { return done; }, 6000));
    // The three steps take about 300 ms together, so the rest of this time can come from the
    // splash's minimum alone.
    EXPECT_GE(clock.elapsed(), 2050);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(splash.progress(), 1.0);
    EXPECT_FALSE(splash.hasFailure());
}

TEST(Startup, SplashDrawsItsPictureAndProgress)
{
    for (const char* lang : {"fr", "en"}) {
        SCOPED_TRACE(lang);
        int ran = 0;
        // Holds the second step open: one step of two is done, and the bar rests at 0.5 while the
        // picture is taken.
        bool release = false;
        std::vector<StartupStep> steps = {quickStep(&ran), [&]() -> QCoro::Task<void> {
                                              while (!release)
                                                  co_await QCoro::sleepFor(std::chrono::milliseconds(10));
                                          }};
        SplashScreen splash(steps, {}, QString::fromLatin1(lang));
        splash.resize(900, 600);
        splash.show();
        // Half way, once the intro and the bar's animation are over.
        ASSERT_TRUE(waitUntil([&] { return splash.shownProgress() == 0.5; }, 3000));
        QTest::qWait(1200);
        const QImage image = test::shot(&splash, QStringLiteral("splash-") + QString::fromLatin1(lang));
        // The bar's place depends on the language as well as the size, so the sample points are
        // taken from its rectangle.
        const QRect bar = SplashScreen::progressBarRect(QString::fromLatin1(lang) == QLatin1String("en"), splash.size());
        // At half progress a point at a quarter of the width lies in the filled part, one at three
        // quarters in the empty part.
        const QColor filled = image.pixelColor(bar.x() + bar.width() / 4, bar.center().y());
        const QColor empty = image.pixelColor(bar.x() + bar.width() * 3 / 4, bar.center().y());
        EXPECT_GT(filled.red(), 230);
        EXPECT_LT(filled.blue(), 90);  // orange
        EXPECT_GT(empty.blue(), filled.blue());  // the light track over the blue picture
        // The picture is there: not the plain background colour in the middle of the window.
        EXPECT_NE(image.pixelColor(450, 300), QColor(0x16, 0x3D, 0xB0));
        // The waiting step refers to locals of this loop pass, so it must end before they go.
        release = true;
        ASSERT_TRUE(waitUntil([&] { return splash.stepsRun() == 2; }));
    }
}

TEST(Startup, FailingStepShowsThePanelAndStopsTheSequence)
{
    int ran = 0;
    bool done = false;
    // The fifth of six steps fails.
    std::vector<StartupStep> steps = {quickStep(&ran), quickStep(&ran), quickStep(&ran),
                                      quickStep(&ran), failingStep(&ran), quickStep(&ran)};
    QWidget window;
    window.resize(900, 600);
    // Owned by the window through Qt's parent relation, hence the plain new.
    auto* splash = new SplashScreen(steps, [&] { done = true; }, QStringLiteral("en"), &window);
    splash->resize(900, 600);
    // Connected before the window shows, so the signal cannot be missed.
    QSignalSpy failed(splash, &SplashScreen::failed);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    // Four quick steps and the failing one ran; the sixth did not.
    EXPECT_EQ(ran, 5);
    // Progress counts completed steps, so the failed one adds nothing: 4 of 6.
    EXPECT_DOUBLE_EQ(splash->progress(), 4.0 / 6.0);
    EXPECT_EQ(labelText(splash, "failureTitle"), QStringLiteral("Titre"));
    EXPECT_EQ(labelText(splash, "failureMessage"), QStringLiteral("Message détaillé"));
    auto* panel = splash->findChild<FailurePanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->quitButton()->text(), QStringLiteral("Quit"));

    // Nothing else happens afterwards, however long we wait.
    QTest::qWait(2300);
    // The wait was longer than the splash's minimum time, so a finish still pending would have
    // shown by now.
    EXPECT_EQ(ran, 5);
    EXPECT_FALSE(done);

    // Quitting closes the top-level window, not just the panel.
    panel->quitButton()->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(Startup, UnwritableDataFolderShowsItsPathInTheFailurePanel)
{
    TempDir dir;
    // A plain file stands where a folder is needed, so creating the data folder below it fails,
    // even for a user with full rights.
    dir.write(QStringLiteral("local"), "a file where the data root should be");
    const QString local = dir.file(QStringLiteral("local"));
    int later = 0;
    std::vector<StartupStep> steps = {
        [&]() -> QCoro::Task<void> {
            runWithIoGuard([&] {
                PortablePaths::Options o;
                o.baseDir = dir.file(QStringLiteral("program"));
                o.executablePath = dir.file(QStringLiteral("program/orvel-word"));
                o.localAppData = local;
                // Rules out the program's own folder, which sends the data to the local
                // application folder.
                o.canWrite = [](const QString&) { return false; };
                PortablePaths::init(o);
            });
            // Makes the step a coroutine, so the guard's failure reaches the splash through the
            // task.
            co_return;
        },
        quickStep(&later),
    };
    SplashScreen splash(steps, {}, QStringLiteral("fr"));
    splash.resize(900, 600);
    splash.show();
    ASSERT_TRUE(waitUntil([&] { return splash.hasFailure(); }));
    EXPECT_EQ(later, 0);
    EXPECT_EQ(labelText(&splash, "failureTitle"), QStringLiteral("Dossier des données inaccessible"));
    EXPECT_TRUE(labelText(&splash, "failureMessage").contains(local + QStringLiteral("/ORVEL WORD")));
    EXPECT_TRUE(labelText(&splash, "failureMessage").contains(QStringLiteral("Placez le programme")));
    test::shot(&splash, QStringLiteral("splash-failure"));
    // The paths are process-wide; a later test must not find this setup.
    PortablePaths::reset();
}

TEST(Startup, EnterMainRevealsTheMaximisedWindow)
{
    int ran = 0;
    auto* window = static_cast<MainWindow*>(createLauncherWindow());
    // Declared before the application object, so the window is destroyed after it.
    std::unique_ptr<MainWindow> owner(window);
    EXPECT_EQ(window->size(), QSize(900, 600));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ORVEL WORD"));
    EXPECT_FALSE(window->isVisible());

    OrvelApp app(window, QStringLiteral("/tmp/lettre.orvel"), {quickStep(&ran)});
    std::optional<QString> handedPath;
    // Stands in for the real main content and keeps the path it was handed.
    app.setMainFactory([&](const std::optional<QString>& path) {
        handedPath = path;
        return new QWidget;
    });
    app.start();
    EXPECT_TRUE(window->isVisible());
    // The splash window cannot be resized.
    EXPECT_EQ(window->minimumSize(), QSize(900, 600));
    EXPECT_EQ(window->maximumSize(), QSize(900, 600));
    ASSERT_TRUE(waitUntil([&] { return app.isRevealed(); }, 6000));
    EXPECT_EQ(handedPath, QStringLiteral("/tmp/lettre.orvel"));
    EXPECT_TRUE(window->isMaximized());
    // The fixed splash size has given way to the main window's own minimum.
    EXPECT_EQ(window->minimumSize(), QSize(1000, 650));
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
    EXPECT_EQ(window->content(), app.mainContent());
}

// The real program, offscreen, with a document argument, up to its revealed main window.
TEST(Startup, RealProgramReachesTheMainWindow)
{
    // Declared before the process, so the process object is gone before its folder is removed.
    TempDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // With this variable the program prints a line about the revealed window and exits by itself,
    // which the wait below depends on.
    env.insert(QStringLiteral("ORVEL_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("LOCALAPPDATA"), home.file(QStringLiteral("local")));
    p.setProcessEnvironment(env);
    // Blank arguments come first and must be skipped; the real path has a space and an accent.
    p.start(test::programCopy(home, QStringLiteral("orvel-word")),
            {QString(), QStringLiteral("  "), home.file(QStringLiteral("lettre à Paul.orvel"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("revealed "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("maximized=1 minimum=1000x650"))) << out.toStdString();
    // A writable program folder holds the data: portable mode.
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("program/ORVEL_DATA/tmp"))).isDir());
    EXPECT_TRUE(out.contains(QStringLiteral("document=") + home.file(QStringLiteral("lettre à Paul.orvel"))))
        << out.toStdString();
}

// Qt's own file dialog and text menus speak the program's language, and follow it.
TEST(Startup, QtTextsFollowTheLanguage)
{
    TempDir dir;
    SettingsService::reset();
    SettingsService::init(dir.file(QStringLiteral("settings.json")));
    // Looks the text up anew at each call, so it shows the translators installed at that moment.
    const auto label = [] { return QCoreApplication::translate("QFileDialog", "File &name:"); };
    const auto setLanguage = [](const char* code) {
        // The update gets the current settings and returns the next ones: a copy with the language
        // changed.
        SettingsService::instance().update([code](const AppSettings& s) {
            AppSettings next = s;
            next.language = QString::fromLatin1(code);
            return next;
        });
    };
    {
        QtTexts texts;
        EXPECT_EQ(texts.language(), QStringLiteral("fr"));
        EXPECT_EQ(label(), QStringLiteral("&Nom de fichier :"));
        // Qt's own save dialog, as a French user sees it where no desktop dialog answers.
        QFileDialog dialog;
        // A native dialog would not use Qt's translated texts.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(dir.path());
        dialog.setNameFilter(QStringLiteral("Document Word (*.docx)"));
        dialog.show();
        QTest::qWait(200);
        test::shot(&dialog, QStringLiteral("file-dialog-save-french"));
        dialog.close();
        setLanguage("en");
        // Qt's source texts are English already, so no translation is loaded for it.
        EXPECT_TRUE(texts.language().isEmpty());
        EXPECT_EQ(label(), QStringLiteral("File &name:"));
        setLanguage("fr");
        EXPECT_EQ(label(), QStringLiteral("&Nom de fichier :"));
    }
    // Gone with its owner.
    EXPECT_EQ(label(), QStringLiteral("File &name:"));
    SettingsService::reset();
}
