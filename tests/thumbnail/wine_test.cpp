// The Windows provider DLL, cross-built with MinGW-w64, loaded by its test host under Wine.
#include "thumbdocs.h"
#include "thumbnailer.h"
#include "zipkit.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

using namespace orvel::thumb;
using namespace orvel::thumb::test;
using orvel::test::TempDir;

namespace {

// Wine maps drive Z: to the root of the Unix file system, so /tmp/a.orvel becomes Z:\tmp\a.orvel.
// On Linux toNativeSeparators leaves slashes alone; the replace does the conversion.
QString windowsPath(const QString& path)
{
    return QStringLiteral("Z:") +
           QDir::toNativeSeparators(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// One thumbnail to request from the host. The name comes back in the host's output lines and as
// the stem of the .bgra file, so it must be unique among the jobs.
struct Job
{
    QString name;
    QString path;
    int size;
};

// Wine is started once for the suite with all jobs on one command line. The setup records output,
// exit code and time, and the tests only examine those records and the bitmap files.
class ThumbWine : public ::testing::Test
{
protected:
    // Gives the reason the suite cannot run, or an empty string when it can. The checks go from
    // compiler to Wine to built files, so the message names the earliest cause.
    static QString missing()
    {
        // CMake's find_program stores a value ending in NOTFOUND when it finds nothing, so both
        // that and an empty value mean no compiler.
        if (QString(QStringLiteral(ORVEL_MINGW_CXX)).isEmpty() ||
            QString(QStringLiteral(ORVEL_MINGW_CXX)).endsWith(QLatin1String("NOTFOUND")))
            return QStringLiteral(
                "MinGW-w64 (g++-mingw-w64-x86-64-posix) was not found when "
                "the build was configured: run scripts/bootstrap, then configure again");
        const QString wine = QStringLiteral(ORVEL_WINE64);
        if (wine.isEmpty() || wine.endsWith(QLatin1String("NOTFOUND")) || !QFile::exists(wine))
            return QStringLiteral("Wine (wine64) was not found: run scripts/bootstrap, then "
                                  "configure again");
        if (!QFile::exists(dll()) || !QFile::exists(host()))
            return QStringLiteral("the DLL or its test host was not built in ") +
                   QStringLiteral(ORVEL_THUMB_WINDOWS_DIR);
        return {};
    }
    static QString dll() { return QStringLiteral(ORVEL_THUMB_WINDOWS_DIR "/orvel_thumb_WORD.dll"); }
    static QString host() { return QStringLiteral(ORVEL_THUMB_WINDOWS_DIR "/thumbhost.exe"); }

    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        // Leaves the job list empty and reports nothing here; SetUp calls missing() again and
        // fails each test with the reason.
        if (!missing().isEmpty())
            return;
        for (const SampleDocument& d : writeSampleDocuments(*s_dir))
            s_jobs.push_back({d.name, d.path, 256});
        // The front job is the letter, because writeSampleDocuments lists it first. The same
        // package at 96 covers a small size.
        s_jobs.push_back({QStringLiteral("letter-small"), s_jobs.front().path, 96});
        // Method 0 stores the entries uncompressed, so this job gets its text without inflating
        // anything.
        s_dir->write(QStringLiteral("stored.orvel"),
                     QByteArray::fromStdString(packageOf("<h2>Stocké</h2><p>texte</p>", 0)));
        s_jobs.push_back(
            {QStringLiteral("stored"), s_dir->file(QStringLiteral("stored.orvel")), 256});
        // zipOf compresses only for method 8, so these entries hold plain bytes labelled as method
        // 12. The label alone has to make the provider refuse them.
        s_dir->write(QStringLiteral("bzip2.orvel"),
                     QByteArray::fromStdString(packageOf("<p>texte</p>", 12)));
        s_jobs.push_back(
            {QStringLiteral("bzip2"), s_dir->file(QStringLiteral("bzip2.orvel")), 256});

        // The host takes the DLL and the output folder first, then three arguments per job: path,
        // size, name.
        QStringList args{windowsPath(host()), windowsPath(dll()), windowsPath(s_dir->path())};
        for (const Job& j : s_jobs)
            args << windowsPath(j.path) << QString::number(j.size) << j.name;
        // A fresh prefix, as on a CI machine: the first start builds it (wineboot).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), s_dir->file(QStringLiteral("wineprefix")));
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // An empty load order disables both DLLs, so creating the prefix does not stop to offer
        // the Mono and Gecko installers.
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        // Without DISPLAY Wine cannot open windows on the desktop of whoever runs the tests.
        env.remove(QStringLiteral("DISPLAY"));
        QProcess wine;
        wine.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        wine.start(QStringLiteral(ORVEL_WINE64), args);
        // Far above the 60 seconds that ComContract accepts, so a slow run still delivers its
        // output and is reported as slow.
        wine.waitForFinished(240000);
        s_seconds = double(clock.elapsed()) / 1000;
        s_code = wine.exitStatus() == QProcess::NormalExit ? wine.exitCode() : -1;
        // The host's text-mode output ends its lines with CR LF.
        s_out = QString::fromUtf8(wine.readAllStandardOutput()).remove(QLatin1Char('\r'));
        s_err = QString::fromUtf8(wine.readAllStandardError());
        // Wine's server lingers a few seconds after the last program; end it so the prefix
        // can be removed.
        QProcess server;
        // The server to end is chosen by WINEPREFIX; with another environment -k would act on a
        // different prefix.
        server.setProcessEnvironment(env);
        server.start(
            QFileInfo(QStringLiteral(ORVEL_WINE64)).dir().filePath(QStringLiteral("wineserver")),
            {QStringLiteral("-k")});
        server.waitForFinished(10000);
        std::printf("wine run with a fresh prefix: %.1f s\n", s_seconds);
    }
    static void TearDownTestSuite() { delete s_dir; }

    // A fatal failure in SetUp keeps the test body from running. A missing tool therefore fails
    // the test instead of skipping it.
    void SetUp() override
    {
        const QString why = missing();
        if (!why.isEmpty())
            FAIL() << why.toStdString();
    }

    // The bitmap the host wrote for a job, as an image.
    static QImage bitmapOf(const QString& name)
    {
        // The layout is width and height as little-endian 32-bit integers, then four bytes per
        // pixel with the top row first. A 2 by 3 bitmap takes 8 + 24 = 32 bytes.
        const QByteArray data = s_dir->read(name + QStringLiteral(".bgra"));
        if (data.size() < 8)
            return {};
        const int w = qFromLittleEndian<qint32>(data.constData());
        const int h = qFromLittleEndian<qint32>(data.constData() + 4);
        // The size must match exactly, so a truncated file gives a null image. The product is
        // computed in 64 bits so that large dimensions do not overflow an int.
        if (w <= 0 || h <= 0 || data.size() != 8 + qint64(w) * h * 4)
            return {};
        QImage image(w, h, QImage::Format_ARGB32);
        // On a little-endian machine Format_ARGB32 lies in memory as B, G, R, A, the order of the
        // file, so whole rows can be copied.
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), data.constData() + 8 + qint64(y) * w * 4,
                        std::size_t(w) * 4);
        return image;
    }

    static inline TempDir* s_dir = nullptr;
    static inline std::vector<Job> s_jobs;
    static inline QString s_out, s_err;
    static inline int s_code = -1;
    static inline double s_seconds = 0;
};

} // namespace

TEST_F(ThumbWine, ComContract)
{
    EXPECT_EQ(s_code, 0) << s_out.toStdString() << s_err.toStdString();
    EXPECT_FALSE(s_out.contains(QLatin1String("FAIL"))) << s_out.toStdString();
    // Each name must appear as passed, so a host that stops early fails here even if it never
    // printed FAIL.
    const char* checks[] = {
        "load", "exports", "class-unknown", "class-unknown-null", "class-other-interface",
        "unload-idle", "class-factory", "unload-factory-held", "aggregation", "unload-locked",
        "unload-unlocked", "create-other-interface", "create", "query-provider",
        "thumbnail-without-stream", "thumbnail-without-stream-null", "initialize",
        "initialize-twice", "initialize-twice-not-held", "initialize-twice-keeps-first",
        "unload-object-live", "stream-released", "unload-after-release", "unload-end",
        "register", "register-server-path", "register-handler", "unregister",
        "unregister-removed",
    };
    // The newline ends the name: without it "ok class-unknown" would also be found in "ok
    // class-unknown-null".
    for (const char* c : checks)
        EXPECT_TRUE(s_out.contains(QStringLiteral("ok %1\n").arg(QLatin1String(c)))) << c;
    EXPECT_LT(s_seconds, 60) << "wine took too long";
}

// The provider must return a failing HRESULT and also leave the caller's bitmap handle null.
TEST_F(ThumbWine, AnotherCompressionMethodGivesNoBitmap)
{
    EXPECT_TRUE(s_out.contains(QLatin1String("thumbnail bzip2 0x80004005\n")))
        << s_out.toStdString();
    EXPECT_TRUE(s_out.contains(QLatin1String("ok bitmap-null-bzip2\n")));
}

TEST_F(ThumbWine, BitmapsMatchTheLinuxLayout)
{
    const FontFiles fonts = findFonts();
    for (const Job& job : s_jobs) {
        if (job.name == QLatin1String("bzip2"))
            continue;
        SCOPED_TRACE(job.name.toStdString());
        const Geometry g = *geometryFor(job.size);
        EXPECT_TRUE(s_out.contains(QStringLiteral("thumbnail %1 0x00000000 %2x%3 32 alpha=2\n")
                                       .arg(job.name).arg(g.width).arg(g.height)))
            << s_out.toStdString();
        // A null image here means the host wrote no bitmap or one of the wrong length.
        const QImage windows = bitmapOf(job.name);
        ASSERT_FALSE(windows.isNull());
        ASSERT_EQ(windows.size(), QSize(g.width, g.height));
        for (int y = 0; y < windows.height(); ++y)
            for (int x = 0; x < windows.width(); ++x)
                ASSERT_EQ(qAlpha(windows.pixel(x, y)), 255) << "not opaque at " << x << "," << y;
        // Opposite corners show the frame colour, so the drawing reaches the full width and
        // height.
        EXPECT_EQ(windows.pixel(0, 0), 0xFFCDD0D6u);
        EXPECT_EQ(windows.pixel(g.width - 1, g.height - 1), 0xFFCDD0D6u);

        const QByteArray bytes = s_dir->read(QFileInfo(job.path).fileName());
        const auto raster =
            renderThumbnail(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), job.size, fonts);
        ASSERT_TRUE(raster);
        const QImage linux = imageOf(*raster);

        // Same layout and the same face (GDI falls back to Liberation Sans under Wine), drawn
        // by two rasterisers: text starts at the same row, ends near the same row, and rows
        // with ink mostly agree. Bands of rows are not compared one by one: antialiasing
        // joins neighbouring lines differently at small sizes.
        const auto w = textRows(windows);
        const auto l = textRows(linux);
        ASSERT_FALSE(w.empty());
        ASSERT_FALSE(l.empty());
        EXPECT_LE(std::abs(w.front() - l.front()), 2);
        const auto wi = inkRows(windows);
        const auto li = inkRows(linux);
        int lastW = 0, lastL = 0, differing = 0;
        // Each last value keeps the latest row with ink: ink in rows 3, 4 and 9 leaves 9. Both
        // vectors are indexed by the same y, which needs images of equal height.
        for (std::size_t y = 0; y < wi.size(); ++y) {
            lastW = wi[y] ? int(y) : lastW;
            lastL = li[y] ? int(y) : lastL;
            differing += wi[y] != li[y];
        }
        EXPECT_LE(std::abs(lastW - lastL), g.base + 2);
        // An eighth of the rows may disagree, so a height of 256 allows 32.
        EXPECT_LE(differing, g.height / 8) << "rows with ink differ";
        std::printf("%s: first rows %d/%d, last %d/%d, %d of %d rows differ\n",
                    qPrintable(job.name), w.front(), l.front(), lastW, lastL, differing,
                    g.height);
        if (job.size == 256) {
            saveShot(windows, QStringLiteral("thumbnail-%1-windows").arg(job.name));
            saveShot(linux, QStringLiteral("thumbnail-%1-linux-core").arg(job.name));
        }
    }
}
