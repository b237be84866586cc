// The kept-running LibreOffice: the same documents as a LibreOffice started per conversion, and
// the per-conversion one taking over whenever the kept one is not ready, dies, hangs or has
// done its share.
#include "documentexception.h"
#include "documentservice.h"
#include "libreofficeservice.h"
#include "platform.h"
#include "portablepaths.h"
#include "testsupport.h"
#include "warmconverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

const QString kSoffice = QStringLiteral("/usr/bin/soffice");

// The words of an HTML document, white space folded.
QString textOf(const QString& html)
{
    QString text = html;
    text.remove(QRegularExpression(QStringLiteral("<(style|script)\\b[\\s\\S]*?</\\1>"),
                                   QRegularExpression::CaseInsensitiveOption));
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return text.simplified();
}

int pictures(const QString& html)
{
    return int(html.count(QRegularExpression(QStringLiteral("<img\\b"),
                                             QRegularExpression::CaseInsensitiveOption)));
}

class WarmConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PortablePaths::init(
            {.baseDir = m_base.path(), .canWrite = [](const QString&) { return true; }});
    }
    void TearDown() override { PortablePaths::reset(); }

    static LibreOfficeService::Options options()
    {
        return {.findSoffice = [] { return std::optional(kSoffice); }};
    }

    // A started kept-running converter, ready.
    static WarmConverter& ready(LibreOfficeService& service)
    {
        service.startWarm();
        WarmConverter* warm = service.warm();
        EXPECT_NE(warm, nullptr);
        warm->waitForStart();
        EXPECT_TRUE(warm->isReady());
        return *warm;
    }

    QString textFile(const QString& name, const QByteArray& text)
    {
        m_base.write(name, text);
        return m_base.file(name);
    }

    test::TempDir m_base;
};

} // namespace

// Opening and saving corpus documents gives the same text, page setup and pictures through the
// kept-running LibreOffice as through one started for each conversion, and the kept one does
// the conversions.
TEST_F(WarmConverterTest, SameDocumentsBothWays)
{
    const char* const files[] = {
        "apache__poi/test-data/integration/stress014.docx",
        "apache__poi/test-data/integration/stress007.docx",
        "apache__poi/test-data/document/o_kurs.doc",
        "eea__odfpy/tests/examples/headerfooter.odt",
        "tbluemel__rtf.js/samples/04_rtf_imports/data/HOMEAUDIOMETER.RTF",
        "tbluemel__rtf.js/test/rtf-test-files/wmf-and-emf/source.rtf",
        "eea__odfpy/contrib/odfsign/testdocs/ClimateChange2.odt",
        "jgm__pandoc/test/odt/odt/tableWithSpans.odt",
        "apache__poi/test-data/integration/stress015.docx",
    };
    LibreOfficeService perRun(options());
    LibreOfficeService kept(options());
    const DocumentService viaRuns([] { return std::optional(kSoffice); }, perRun);
    const DocumentService viaKept([] { return std::optional(kSoffice); }, kept);
    WarmConverter& warm = ready(kept);

    for (const char* relative : files) {
        SCOPED_TRACE(relative);
        const QString path = test::corpusDir() + QLatin1Char('/') + QLatin1String(relative);
        const int before = warm.conversions();
        QElapsedTimer clock;
        clock.start();
        const LoadedDocument a = viaRuns.open(path, {});
        const qint64 runMs = clock.restart();
        const LoadedDocument b = viaKept.open(path, {});
        const qint64 keptMs = clock.elapsed();
        EXPECT_GT(warm.conversions(), before) << "the kept LibreOffice did not convert";
        EXPECT_EQ(textOf(b.html), textOf(a.html));
        EXPECT_EQ(pictures(b.html), pictures(a.html));
        EXPECT_EQ(b.pageSetup, a.pageSetup);
        EXPECT_EQ(b.html.contains(QLatin1String("data-ov-mathml")),
                  a.html.contains(QLatin1String("data-ov-mathml")));
        std::cout << "[warm] " << QFileInfo(path).fileName().toStdString() << ": open " << runMs
                  << " ms per run, " << keptMs << " ms kept" << std::endl;

        // Saved both ways from the same HTML, then read back the same way.
        for (DocFormat format : {DocFormat::docx, DocFormat::odt}) {
            const QString ext = DocFormats::extension(format);
            const QString one = m_base.file(QStringLiteral("runs.") + ext);
            const QString two = m_base.file(QStringLiteral("kept.") + ext);
            viaRuns.save(a.html, a.html, format, {}, a.pageSetup, one, {});
            viaKept.save(a.html, a.html, format, {}, a.pageSetup, two, {});
            const LoadedDocument x = viaRuns.open(one, {});
            const LoadedDocument y = viaRuns.open(two, {});
            EXPECT_EQ(textOf(y.html), textOf(x.html)) << ext.toStdString();
            EXPECT_EQ(pictures(y.html), pictures(x.html)) << ext.toStdString();
            EXPECT_EQ(y.pageSetup, x.pageSetup) << ext.toStdString();
        }
        // Printing and PDF export: the same pages.
        const QString one = m_base.file(QStringLiteral("runs.pdf"));
        const QString two = m_base.file(QStringLiteral("kept.pdf"));
        viaRuns.save(a.html, a.html, DocFormat::pdf, {}, a.pageSetup, one, {});
        viaKept.save(a.html, a.html, DocFormat::pdf, {}, a.pageSetup, two, {});
        const std::unique_ptr<Poppler::Document> x = Poppler::Document::load(one);
        const std::unique_ptr<Poppler::Document> y = Poppler::Document::load(two);
        ASSERT_TRUE(x && y);
        EXPECT_EQ(y->numPages(), x->numPages());
        EXPECT_EQ(std::unique_ptr<Poppler::Page>(y->page(0))->pageSizeF(),
                  std::unique_ptr<Poppler::Page>(x->page(0))->pageSizeF());
    }
    EXPECT_EQ(warm.restarts(), 0);
}

// Every office document of the corpus opens the same through the kept LibreOffice as through
// one started per conversion: the same text, pictures and page setup, or the same refusal.
TEST_F(WarmConverterTest, OpensTheCorpusTheSameWay)
{
    LibreOfficeService perRun(options());
    LibreOfficeService kept(options());
    const DocumentService viaRuns([] { return std::optional(kSoffice); }, perRun);
    const DocumentService viaKept([] { return std::optional(kSoffice); }, kept);
    WarmConverter& warm = ready(kept);
    const auto open = [](const DocumentService& service, const QString& path)
        -> std::pair<std::optional<LoadedDocument>, std::optional<DocumentErrorCode>> {
        try {
            return {service.open(path, {}), std::nullopt};
        } catch (const DocumentException& e) {
            return {std::nullopt, e.code()};
        }
    };
    QDirIterator it(test::corpusDir(),
                    {QStringLiteral("*.docx"), QStringLiteral("*.doc"), QStringLiteral("*.odt"),
                     QStringLiteral("*.rtf"), QStringLiteral("*.RTF")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    double perRunS = 0;
    double keptS = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer clock;
        clock.start();
        const auto a = open(viaRuns, path);
        perRunS += double(clock.restart()) / 1000;
        const auto b = open(viaKept, path);
        keptS += double(clock.elapsed()) / 1000;
        ++files;
        ASSERT_EQ(b.second, a.second);
        if (!a.first)
            continue;
        EXPECT_EQ(textOf(b.first->html), textOf(a.first->html));
        EXPECT_EQ(pictures(b.first->html), pictures(a.first->html));
        EXPECT_EQ(b.first->pageSetup, a.first->pageSetup);
        // The kept one may have ended on a document (see below): it comes back for the next.
        warm.waitForStart();
    }
    EXPECT_GT(files, 20);
    std::cout << "[warm] " << files << " corpus files opened in " << perRunS << " s per run, "
              << keptS << " s kept; " << warm.conversions() << " kept conversions, "
              << warm.restarts() << " restarts" << std::endl;
}

// A document with comments ends the kept LibreOffice: Writer builds the comments' windows, and
// the installation without a user interface lacks their description. The document still opens,
// the same as without the kept one, and the kept one comes back for the next.
TEST_F(WarmConverterTest, ADocumentThatEndsItStillOpensTheSame)
{
    const QString path = test::corpusDir()
                         + QStringLiteral("/apache__poi/test-data/document/FloatingPictures.doc");
    LibreOfficeService perRun(options());
    LibreOfficeService kept(options());
    const DocumentService viaRuns([] { return std::optional(kSoffice); }, perRun);
    const DocumentService viaKept([] { return std::optional(kSoffice); }, kept);
    WarmConverter& warm = ready(kept);
    const LoadedDocument a = viaRuns.open(path, {});
    const LoadedDocument b = viaKept.open(path, {});
    EXPECT_EQ(textOf(b.html), textOf(a.html));
    EXPECT_EQ(pictures(b.html), pictures(a.html));
    EXPECT_EQ(b.pageSetup, a.pageSetup);
    warm.waitForStart();
    EXPECT_TRUE(warm.isReady());
    EXPECT_GE(warm.restarts(), 1);
    const QString text = textFile(QStringLiteral("after.txt"), "Ensuite");
    const int before = warm.conversions();
    EXPECT_TRUE(QFileInfo(kept.convert(text, QStringLiteral("odt"), QStringLiteral("odt:writer8"),
                                       m_base.file(QStringLiteral("after"))))
                    .isFile());
    EXPECT_EQ(warm.conversions(), before + 1);
}

// Before it is ready, after it died and after its limit, conversions go the usual way and
// succeed; it comes back by itself, on a fresh private copy of the seeded profile.
TEST_F(WarmConverterTest, TakesOverWhenNotReadyDeadOrSpentAndComesBack)
{
    LibreOfficeService::Options o = options();
    o.warmMaxConversions = 2;
    LibreOfficeService service(o);
    const QString text = textFile(QStringLiteral("note.txt"), "Une note");
    auto convert = [&](const char* folder) {
        return service.convert(text, QStringLiteral("odt"), QStringLiteral("odt:writer8"),
                               m_base.file(QLatin1String(folder)));
    };

    // Not started yet: the usual way.
    EXPECT_TRUE(QFileInfo(convert("a")).isFile());
    WarmConverter& warm = ready(service);
    EXPECT_EQ(warm.conversions(), 0);
    const QString shared = QFileInfo(PortablePaths::instance().loProfileDir()).absoluteFilePath();
    const QString first = warm.profile();
    EXPECT_NE(QFileInfo(first).absoluteFilePath(), shared) << "never the shared profile";
    QFile xcu(first + QStringLiteral("/user/registrymodifications.xcu"));
    ASSERT_TRUE(xcu.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xcu.readAll().contains("ooSetupLastVersion")) << "the profile is seeded";

    // Two conversions, then it is spent: the next start is on a new profile.
    EXPECT_TRUE(QFileInfo(convert("b")).isFile());
    EXPECT_TRUE(QFileInfo(convert("c")).isFile());
    EXPECT_EQ(warm.conversions(), 2);
    warm.waitForStart();
    ASSERT_TRUE(warm.isReady());
    EXPECT_EQ(warm.restarts(), 1);
    EXPECT_NE(warm.profile(), first);
    EXPECT_FALSE(QFileInfo::exists(first)) << "the spent profile is removed";
    QFile again(warm.profile() + QStringLiteral("/user/registrymodifications.xcu"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().contains("ooSetupLastVersion"));

    // Killed from outside: the conversion still succeeds, the usual way, and it comes back.
    platform::killProcessGroup(warm.processGroup());
    EXPECT_TRUE(QFileInfo(convert("d")).isFile());
    EXPECT_EQ(warm.conversions(), 2);
    warm.waitForStart();
    ASSERT_TRUE(warm.isReady());
    EXPECT_TRUE(QFileInfo(convert("e")).isFile());
    EXPECT_EQ(warm.conversions(), 3);

    // A document it cannot read fails the same way as before, with the usual error.
    const QString broken = textFile(QStringLiteral("broken.docx"), "PK\x03\x04 not a package");
    try {
        service.convert(broken, QStringLiteral("html"),
                        QStringLiteral("html:HTML (StarWriter):EmbedImages"), m_base.file(QStringLiteral("f")));
    } catch (const LibreOfficeException&) {
    }
    warm.waitForStart();
    EXPECT_TRUE(QFileInfo(convert("g")).isFile()) << "the next conversion works";
}

// Two programs (or a program and orvel-doc) never share a kept LibreOffice's profile.
TEST_F(WarmConverterTest, EachServiceHasItsOwnProfile)
{
    std::optional<LibreOfficeService> one(std::in_place, options());
    LibreOfficeService two(options());
    WarmConverter& a = ready(*one);
    WarmConverter& b = ready(two);
    EXPECT_NE(a.profile(), b.profile());
    EXPECT_NE(a.processGroup(), b.processGroup());
    const QString text = textFile(QStringLiteral("t.txt"), "Deux");
    EXPECT_TRUE(QFileInfo(one->convert(text, QStringLiteral("odt"), QStringLiteral("odt:writer8"),
                                      m_base.file(QStringLiteral("one"))))
                    .isFile());
    EXPECT_TRUE(QFileInfo(two.convert(text, QStringLiteral("odt"), QStringLiteral("odt:writer8"),
                                      m_base.file(QStringLiteral("two"))))
                    .isFile());
    EXPECT_EQ(a.conversions(), 1);
    EXPECT_EQ(b.conversions(), 1);
    // Gone with its service.
    const qint64 group = a.processGroup();
    one.reset();
    EXPECT_TRUE(test::waitUntil([&] { return ::kill(-pid_t(group), 0) != 0; }, 5000));
}

// A kept LibreOffice that hangs is ended at the time-out; that conversion goes the usual way,
// and the next one works. The hang is a stand-in: LibreOffice does not hang on demand.
TEST_F(WarmConverterTest, AHangingConversionIsEndedAndTheUsualWayTakesOver)
{
    const QString bridge = m_base.file(QStringLiteral("hanging-bridge"));
    m_base.write(QStringLiteral("hanging-bridge"),
                 "#!/bin/sh\necho \"ready $$\"\nwhile read line; do sleep 600; done\n");
    QFile::setPermissions(bridge, QFile::permissions(bridge) | QFileDevice::ExeOwner);
    LibreOfficeService::Options o = options();
    o.warmBridge = bridge;
    o.timeout = 5s;
    LibreOfficeService service(o);
    WarmConverter& warm = ready(service);
    const qint64 group = warm.processGroup();
    const QString text = textFile(QStringLiteral("h.txt"), "Attente");

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QFileInfo(service.convert(text, QStringLiteral("odt"),
                                          QStringLiteral("odt:writer8"), m_base.file(QStringLiteral("a"))))
                    .isFile());
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_TRUE(test::waitUntil([&] { return ::kill(-pid_t(group), 0) != 0; }, 5000))
        << "the hanging one is ended with its group";
    warm.waitForStart();
    EXPECT_EQ(warm.restarts(), 1);
    EXPECT_EQ(warm.conversions(), 0);
}

// A program that ends while its LibreOffice is still starting ends at once, and takes it along.
TEST_F(WarmConverterTest, EndingDuringItsStartIsQuickAndLeavesNothing)
{
    QElapsedTimer clock;
    {
        LibreOfficeService service(options());
        service.startWarm();
        QThread::msleep(300);
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 3000);
    // No bridge or LibreOffice of this test's data folder runs on.
    const auto running = [&] {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (cmdline.open(QIODevice::ReadOnly)
                && cmdline.readAll().contains(m_base.path().toUtf8()))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(test::waitUntil([&] { return !running(); }, 5000));
}
