// Mutated documents of every kind the program opens, each opened by orvel-doc in its own process:
// a crash, a hang or memory beyond ten times the file plus 300 MB fails. Seeded, so a failure
// is repeated by running the test again; set ORVEL_FUZZ_SEED to try other cases.

#include "orvelformat.h"
#include "pagesetup.h"
#include "testsupport.h"
#include "toolrun.h"
#include "ziptools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

using namespace orvel;
using orvel::test::MeasuredRun;
using orvel::test::TempDir;

namespace {

using Rng = std::mt19937;

#ifdef __SANITIZE_ADDRESS__
// Under AddressSanitizer the shadow memory is no document's, and every step is slower.
constexpr bool kMeasuresMemory = false;
constexpr int kSlowdown = 4;
#else
constexpr bool kMeasuresMemory = true;
constexpr int kSlowdown = 1;
#endif

// Bits, bytes and pieces of HTML that parsers and decoders have tripped on.
const QByteArray kTokens[] = {
    "<div>",         "</div>",     "<table><tr><td>", "<script>x()</script>", "<img src=x onerror=y>",
    "&#x110000;",    "&#0;",       "&#99999999999;",  "\xEF\xBF\xBE",        "\xC3",
    "\xF4\x90\x80\x80", "<![CDATA[", "<!--",          "<svg><style>",         "<p style=\"a:url(",
    "\x00",          "\xFF\xFE",   "{\"paper\":",     "[[[[[[[[",             "1e999",
    "<b><i><u><s>",  "<li><li>",   "<ol start=\"-2147483648\">", "<font size=\"99999\">",
};

int pick(Rng& rng, int n)
{
    return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// One to four byte-level changes: flips, overwrites, insertions, deletions, a repeated piece,
// a token spliced in, or the end cut off.
QByteArray mutate(QByteArray bytes, Rng& rng)
{
    const int changes = 1 + pick(rng, 4);
    for (int c = 0; c < changes; ++c) {
        const int size = int(bytes.size());
        const int at = pick(rng, size + 1);
        switch (pick(rng, 7)) {
        case 0:
            if (size > 0)
                bytes[at % size] = char(bytes[at % size] ^ (1 << pick(rng, 8)));
            break;
        case 1: {
            static const char interesting[] = {0, char(0xFF), 0x7F, char(0x80), '<', '"', '&'};
            if (size > 0)
                bytes[at % size] = interesting[pick(rng, sizeof interesting)];
            break;
        }
        case 2:
            bytes.insert(at, QByteArray(1 + pick(rng, 16), char(pick(rng, 256))));
            break;
        case 3:
            bytes.remove(at, 1 + pick(rng, 64));
            break;
        case 4: {
            const QByteArray piece = bytes.mid(at, 1 + pick(rng, 256));
            bytes.insert(pick(rng, size + 1), piece.repeated(1 + pick(rng, 50)));
            break;
        }
        case 5: {
            const QByteArray& token = kTokens[pick(rng, std::size(kTokens))];
            bytes.insert(at, token.repeated(1 + pick(rng, 3) * pick(rng, 300)));
            break;
        }
        default:
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

const char* const kHtml =
    "<!DOCTYPE html><html><head><title>Rapport</title><style>p{margin:0}</style></head><body>"
    "<h1 style=\"color:#1f3864\">Rapport annuel</h1><p>Un <b>texte</b> <i>riche</i> avec un "
    "<a href=\"https://example.org\">lien</a> et une note<a class=\"sdfootnoteanc\" "
    "href=\"#sdfootnote1sym\"><sup>1</sup></a>.</p><ol start=\"3\"><li>trois</li><li>quatre</li>"
    "</ol><table border=\"1\"><tr><td bgcolor=\"#ffff00\">a</td><td colspan=\"2\">b</td></tr></table>"
    "<p><img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42"
    "mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\" width=\"20\"></p><div id=\"sdfootnote1\"><p>Note"
    "</p></div></body></html>";

struct Seed
{
    QString suffix;
    QByteArray bytes;
    int cases;
    // Office files go through the converter, which has its own two-minute limit.
    int timeoutMs;
};

QByteArray corpusFile(const QString& relative)
{
    QFile f(QDir(test::corpusDir()).filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<Seed> seeds()
{
    const PageSetup page = PageSetup().copyWith(
        {.paper = PaperSize::a5, .header = QStringLiteral("En-tête"), .pageNumbers = true});
    return {
        {QStringLiteral("orvel"), OrvelFormat::encode(QString::fromUtf8(kHtml), page), 100, 20000},
        {QStringLiteral("html"), kHtml, 80, 20000},
        {QStringLiteral("txt"), QByteArray("Liste des courses\r\n\r\n- pain\r\n- café\r\n\tfin"), 30,
         20000},
        {QStringLiteral("pdf"), corpusFile(QStringLiteral("py-pdf__sample-files/015-arabic/habibi.pdf")),
         30, 30000},
        {QStringLiteral("docx"),
         corpusFile(QStringLiteral("apache__poi/test-data/document/ComplexNumberedLists.docx")), 10,
         180000},
        {QStringLiteral("odt"), corpusFile(QStringLiteral("eea__odfpy/tests/examples/headerfooter.odt")),
         10, 180000},
    };
}

// A package mutated inside as well as outside: half the cases change its parts and pack them
// again, so the checks behind the archive's own are reached.
QByteArray mutateOrvel(const QByteArray& package, Rng& rng)
{
    if (pick(rng, 2) == 0)
        return mutate(package, rng);
    const OrvelContent content = OrvelFormat::decode(package);
    QByteArray html = content.html.toUtf8();
    QByteArray meta = QByteArray::fromStdString(content.page.toJson().dump());
    QByteArray& part = pick(rng, 2) == 0 ? html : meta;
    part = mutate(part, rng);
    return ZipTools::writeZip({{QStringLiteral("mimetype"), OrvelFormat::kMimeType, 0},
                               {QStringLiteral("document.html"), html, 6},
                               {QStringLiteral("meta.json"), meta, 6}});
}

} // namespace

TEST(Fuzz, MutatedDocumentsNeverCrashHangOrTakeTheMemory)
{
    const unsigned seed = qEnvironmentVariableIsSet("ORVEL_FUZZ_SEED")
                              ? qEnvironmentVariableIntValue("ORVEL_FUZZ_SEED")
                              : 20261216u;
    Rng rng(seed);
    TempDir dir;
    int refused = 0;
    int opened = 0;
    for (const Seed& s : seeds()) {
        ASSERT_FALSE(s.bytes.isEmpty()) << "seed ." << s.suffix.toStdString();
        for (int i = 0; i < s.cases; ++i) {
            const QByteArray bytes = s.suffix == QLatin1String("orvel") ? mutateOrvel(s.bytes, rng)
                                                                       : mutate(s.bytes, rng);
            const QString name = QStringLiteral("case-%1.%2").arg(i).arg(s.suffix);
            dir.write(name, bytes);
            const MeasuredRun run = test::measuredOrvelDoc(
                dir, {QStringLiteral("open"), dir.file(name), QStringLiteral("--html"),
                      dir.file(QStringLiteral("out.html"))},
                s.timeoutMs * kSlowdown);
            const std::string what = "seed " + std::to_string(seed) + ", " + name.toStdString();
            EXPECT_FALSE(run.timedOut) << what;
            EXPECT_EQ(run.signal, 0) << what << " died of signal " << run.signal;
            EXPECT_TRUE(run.code == 0 || (run.code == 1 && !run.err.trimmed().isEmpty()))
                << what << " exit " << run.code << ": " << run.err.toStdString();
            if (kMeasuresMemory) {
                EXPECT_LT(run.peak, 10 * qint64(bytes.size()) + (qint64(300) << 20))
                    << what << " peak " << run.peak;
            }
            (run.code == 0 ? opened : refused)++;
            if (::testing::Test::HasFailure()) {
                // Kept for a look: the failing input beside the test's log.
                QFile::copy(dir.file(name), QDir::temp().filePath(QStringLiteral("orvel-fuzz-") + name));
                return;
            }
            QFile::remove(dir.file(name));
        }
    }
    // Both outcomes are reached: the mutations neither all break nor all miss the files.
    EXPECT_GT(opened, 20);
    EXPECT_GT(refused, 20);
    std::cout << "opened " << opened << ", refused " << refused << '\n';
}
