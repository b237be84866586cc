/*
 * Installs the thumbnailer component once into a temporary prefix, then tests the installed
 * program from outside, as a separate process. The suite setup fills the prefix, home and log that
 * the tests share. Each run takes its command line from the installed entry and comes back as an
 * exit code and error text. The tests check the installed files, compare the PNGs with what the
 * core draws in process, and feed bad input to see that an earlier output file survives.
 */
#include "thumbdocs.h"
#include "thumbnailer.h"
#include "zipkit.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace orvel::thumb;
using namespace orvel::thumb::test;
using orvel::test::TempDir;

namespace {

struct ThumbRun
{
    // Stays -1 for a run that did not exit normally, a value that none of the tests expects.
    int code = -1;
    QString err;
};

// The install is slow, so it happens once per suite and its results live in static members. The
// tests write their documents and images into their own TempDir and leave the shared prefix
// unchanged.
class ThumbInstalled : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_prefix = s_dir->file(QStringLiteral("prefix"));
        QProcess install;
        install.start(QStringLiteral(ORVEL_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(ORVEL_BUILD_DIR),
                       QStringLiteral("--prefix"), s_prefix, QStringLiteral("--component"),
                       QStringLiteral("thumbnailer")});
        // The outcome is not asserted here; the first test prints the collected log if the program
        // is absent from the prefix.
        install.waitForFinished(60000);
        s_installLog = QString::fromUtf8(install.readAllStandardOutput() +
                                         install.readAllStandardError());
        // A home the program may not write to: as root permissions do not stop a write, so
        // the test also checks that the folder stays empty.
        s_home = s_dir->file(QStringLiteral("home"));
        // The folder has to exist before its mode can be set to read and search only.
        QDir().mkpath(s_home);
        ::chmod(QFile::encodeName(s_home).constData(), 0555);
    }
    // Write permission comes back first, because removing anything inside a folder needs it.
    static void TearDownTestSuite()
    {
        ::chmod(QFile::encodeName(s_home).constData(), 0755);
        delete s_dir;
    }

    // As a file manager runs it: the command line of the installed .thumbnailer entry with %s,
    // %i and %o filled in, an empty environment but PATH, HOME and the language.
    static ThumbRun thumbnail(const QString& size, const QString& in, const QString& out,
                         const QString& lang = {})
    {
        const QString entry = QString::fromUtf8(
            s_dir->read(QStringLiteral("prefix/share/thumbnailers/orvel-word.thumbnailer")));
        // MultilineOption lets ^ and $ match at each line, so the pattern finds the Exec line in
        // the middle of the entry. The anchor also keeps it from matching the tail of TryExec=.
        const QRegularExpression exec(QStringLiteral("^Exec=(.*)$"),
                                      QRegularExpression::MultilineOption);
        // The line is split before the placeholders are filled in, so a path containing spaces
        // stays one argument. "orvel-thumbnailer -s %s %i %o" gives five parts, the first being
        // the program.
        QStringList args = exec.match(entry).captured(1).split(QLatin1Char(' '));
        for (QString& a : args) {
            a.replace(QLatin1String("%s"), size);
            a.replace(QLatin1String("%i"), in);
            a.replace(QLatin1String("%o"), out);
        }
        // Starts empty instead of copying the system environment, so the test machine's own
        // language settings cannot change the messages.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), s_prefix + QStringLiteral("/bin:/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), s_home);
        // Without a language LANG stays unset, and the tests then expect the French messages.
        if (!lang.isEmpty())
            env.insert(QStringLiteral("LANG"), lang);
        QProcess p;
        p.setProcessEnvironment(env);
        // The program is looked up in the PATH given, as the file manager's spawn does.
        const QString program =
            QDir(s_prefix + QStringLiteral("/bin")).filePath(args.takeFirst());
        p.start(program, args);
        p.waitForFinished(30000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    static inline TempDir* s_dir = nullptr;
    static inline QString s_prefix;
    static inline QString s_home;
    static inline QString s_installLog;
};

} // namespace

TEST_F(ThumbInstalled, InstallsTheProgramEntryAndMimeType)
{
    ASSERT_TRUE(QFile::exists(s_prefix + QStringLiteral("/bin/orvel-thumbnailer")))
        << s_installLog.toStdString();
    const QString entry = QString::fromUtf8(
        s_dir->read(QStringLiteral("prefix/share/thumbnailers/orvel-word.thumbnailer")));
    EXPECT_TRUE(entry.startsWith(QLatin1String("[Thumbnailer Entry]\n")));
    // The newlines on both sides make this a whole-line match; without the leading one, a search
    // for Exec= would also succeed inside TryExec=.
    EXPECT_TRUE(entry.contains(QLatin1String("\nTryExec=orvel-thumbnailer\n")));
    EXPECT_TRUE(entry.contains(QLatin1String("\nExec=orvel-thumbnailer -s %s %i %o\n")));
    EXPECT_TRUE(entry.contains(QLatin1String("\nMimeType=application/x-orvel-word;\n")));
    const QByteArray mime =
        s_dir->read(QStringLiteral("prefix/share/mime/packages/orvel-word.xml"));
    EXPECT_TRUE(mime.contains("type=\"application/x-orvel-word\""));
    EXPECT_TRUE(mime.contains("pattern=\"*.orvel\""));
}

// Runs each sample at two sizes and holds the PNG against the geometry, the in-process drawing and
// the rows of visible text.
TEST_F(ThumbInstalled, ThumbnailsDocumentsWrittenByOrvelDoc)
{
    TempDir dir;
    const FontFiles fonts = findFonts();
    for (const SampleDocument& doc : writeSampleDocuments(dir)) {
        SCOPED_TRACE(doc.name.toStdString());
        for (int size : {256, 128}) {
            const QString out = dir.file(QStringLiteral("%1-%2.png").arg(doc.name).arg(size));
            const ThumbRun run = thumbnail(QString::number(size), doc.path, out);
            // Fatal, since without a successful run there is no image for the checks below to
            // read.
            ASSERT_EQ(run.code, 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            QImage png(out);
            ASSERT_FALSE(png.isNull());
            const Geometry g = *geometryFor(size);
            EXPECT_EQ(png.width(), g.width);
            EXPECT_EQ(png.height(), size);
            // The thumbnail must be readable by other users, not only by the one who ran the
            // program.
            EXPECT_EQ(QFileInfo(out).permissions() & QFile::ReadOther, QFile::ReadOther);

            // The file holds exactly what the core draws in process.
            const QByteArray bytes = dir.read(QFileInfo(doc.path).fileName());
            const auto raster = renderThumbnail(
                std::vector<std::uint8_t>(bytes.begin(), bytes.end()), size, fonts);
            ASSERT_TRUE(raster);
            // QImage equality also compares the pixel format, and a loaded PNG may use another one
            // than imageOf, so it is converted first.
            EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), imageOf(*raster));
            const auto rows = textRows(png);
            // At 128 pixels fewer lines fit and neighbouring ones may merge into one band, hence
            // the lower minimum.
            EXPECT_GE(rows.size(), size == 256 ? 8u : 4u);
            // The check above does not stop the test, so front() needs its own guard against an
            // empty list.
            if (!rows.empty()) {
                EXPECT_LE(std::abs(rows.front() - g.margin), 3) << "first text row off the margin";
            }
            if (size == 256)
                saveShot(png, QStringLiteral("thumbnail-%1-linux").arg(doc.name));
        }
    }
    // Hidden entries count too, because cache and settings folders usually have names that start
    // with a dot.
    EXPECT_TRUE(QDir(s_home).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "the thumbnailer wrote into HOME";
}

// Input that cannot be read must end with code 1 and a bad size argument with code 2, each with a
// message in the requested language. The output file must keep its old content in every listed
// case.
TEST_F(ThumbInstalled, BadInputFailsClearlyAndLeavesOutputAlone)
{
    TempDir dir;
    dir.write(QStringLiteral("docx.orvel"),
              QByteArray::fromStdString(zipOf({{"word/document.xml", "<w:document/>"}})));
    dir.write(QStringLiteral("text.orvel"), "pas une archive");
    // Not an image on purpose: any write to the output path would change these bytes.
    dir.write(QStringLiteral("old.png"), "previous");
    const QString missingDir = dir.file(QStringLiteral("no/such/folder/out.png"));
    // An empty lang leaves LANG unset. Messages are matched as substrings, so the program may put
    // a prefix or a path around them.
    const struct
    {
        const char* name;
        QString size, in, out, lang;
        int code;
        const char* message;
    } cases[] = {
        {"ZIP without document.html",
         QStringLiteral("256"),
         dir.file(QStringLiteral("docx.orvel")),
         dir.file(QStringLiteral("old.png")),
         {},
         1,
         "le document est endommagé ou illisible"},
        {"not a ZIP, English", QStringLiteral("256"), dir.file(QStringLiteral("text.orvel")),
         dir.file(QStringLiteral("old.png")), QStringLiteral("en_GB.UTF-8"), 1,
         "the document is damaged or unreadable"},
        {"missing input", QStringLiteral("256"), dir.file(QStringLiteral("absent.orvel")),
         dir.file(QStringLiteral("old.png")), QStringLiteral("fr_FR.UTF-8"), 1,
         "impossible de lire"},
        {"size not a number",
         QStringLiteral("grand"),
         dir.file(QStringLiteral("text.orvel")),
         dir.file(QStringLiteral("old.png")),
         {},
         2,
         "taille invalide : grand"},
        {"size too large", QStringLiteral("100000"), dir.file(QStringLiteral("text.orvel")),
         dir.file(QStringLiteral("old.png")), QStringLiteral("en_US.UTF-8"), 2,
         "invalid size: 100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ThumbRun run = thumbnail(c.size, c.in, c.out, c.lang);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // Checked after each case, so the trace names the case that first touched the file.
        EXPECT_EQ(dir.read(QStringLiteral("old.png")), QByteArray("previous"));
    }

    // A good package with an output folder that does not exist.
    dir.write(QStringLiteral("good.orvel"), QByteArray::fromStdString(packageOf("<p>x</p>")));
    // The input is valid here, so the failure can only come from writing the output.
    const ThumbRun run = thumbnail(QStringLiteral("256"), dir.file(QStringLiteral("good.orvel")),
                              missingDir);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("échec de l'aperçu"))) << run.err.toStdString();
    // No temporary file is left beside the output.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QStringLiteral(".old.png"))
                  .size(),
              0);
}
