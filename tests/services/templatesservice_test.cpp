/*
 * Checks the fixed list of document templates, how a language picks their texts and asset files,
 * and how one is loaded as a new document. English has its own titles and files, and other
 * languages get the French ones. The loading tests build a small bundle in a temporary folder,
 * pass its path to the service and compare the document or the error code that comes back. The
 * last two tests use the application's default bundle and the one installed beside the built
 * program.
 */
#include "templatesservice.h"

#include "portablepaths.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

using namespace orvel;
using namespace orvel::test;

namespace {

const QString kFr = QStringLiteral("fr");
const QString kEn = QStringLiteral("en");

// Writes assets/templates/<name> in a bundle folder.
void writeAsset(const TempDir& bundle, const QString& name, const QByteArray& bytes)
{
    bundle.write(QStringLiteral("assets/templates/") + name, bytes);
}

// The program's data folders in a folder of the test's own, for one test.
struct ScopedPaths
{
    explicit ScopedPaths(const QString& base)
    {
        // canWrite answers yes without looking at the disk, so the outcome does not depend on the
        // rights of the account running the tests.
        PortablePaths::init({.baseDir = base, .canWrite = [](const QString&) { return true; }});
    }
    ~ScopedPaths() { PortablePaths::reset(); }
};

// Turns the exception from load() into a value the tables can compare. A load that succeeds gives
// an empty code, which differs from the expected errors, so a missing failure is noticed. Other
// exception types pass through and fail the test.
std::error_code loadFailure(const TemplatesService& service, const DocTemplate& t,
                            const QString& language)
{
    try {
        service.load(t, language);
    } catch (const std::filesystem::filesystem_error& e) {
        return e.code();
    }
    return {};
}

} // namespace

TEST(TemplatesService, ListsTheEightTemplatesInOrderWithTheirTexts)
{
    struct Row
    {
        const char* id;
        const char* titleFr;
        const char* titleEn;
        const char* descriptionFr;
        const char* descriptionEn;
    };
    const Row rows[] = {
        {"vierge", "Document vierge", "Blank document", "Une page blanche pour commencer.",
         "A blank page to get started."},
        {"lettre", "Lettre", "Letter",
         "Lettre formelle : expéditeur, destinataire, objet, formule de politesse.",
         "Formal letter: sender, recipient, subject, closing."},
        {"cv", "CV", "Résumé", "Curriculum vitæ clair sur une page.", "A clear one-page résumé."},
        {"rapport", "Rapport", "Report", "Rapport structuré avec titres, sommaire et tableau.",
         "Structured report with headings, contents and a table."},
        {"facture", "Facture", "Invoice", "Facture avec tableau et totaux HT, TVA et TTC.",
         "Invoice with an item table, subtotal, VAT and total."},
        {"fiche-exercices", "Fiche d'exercices", "Worksheet",
         "Nom, classe, date et exercices numérotés avec lignes.",
         "Name, class, date and numbered exercises with lines."},
        {"evaluation", "Évaluation", "Test", "Contrôle avec barème, note sur 20 et compétences.",
         "Test with marking scheme, score box and skills."},
        {"cours", "Cours", "Lesson", "Leçon avec objectifs, définitions et propriétés encadrées.",
         "Lesson with objectives, boxed definitions and properties."},
    };
    // This must stay a reference: the address comparison with find() below would fail on a copy of
    // the list.
    const auto& list = TemplatesService::templates();
    // An ASSERT, because the loop indexes rows by the list's size and would run past the table if
    // the list were longer.
    ASSERT_EQ(list.size(), std::size(rows));
    for (size_t i = 0; i < list.size(); ++i) {
        const Row& row = rows[i];
        const DocTemplate& t = list[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(t.id, QString::fromUtf8(row.id));
        EXPECT_EQ(t.titleFor(kFr), QString::fromUtf8(row.titleFr));
        EXPECT_EQ(t.titleFor(kEn), QString::fromUtf8(row.titleEn));
        EXPECT_EQ(t.descriptionFor(kFr), QString::fromUtf8(row.descriptionFr));
        EXPECT_EQ(t.descriptionFor(kEn), QString::fromUtf8(row.descriptionEn));
        // Only English has texts of its own.
        EXPECT_EQ(t.titleFor(QStringLiteral("de")), t.titleFor(kFr));
        EXPECT_EQ(t.descriptionFor(QStringLiteral("de")), t.descriptionFor(kFr));
        EXPECT_EQ(TemplatesService::find(t.id), &t);
    }
    // An unknown id gives null. The tests below dereference find() directly because they pass ids
    // from the table above.
    EXPECT_EQ(TemplatesService::find(QStringLiteral("inconnu")), nullptr);
}

TEST(TemplatesService, AssetPathsByLanguage)
{
    const DocTemplate& facture = *TemplatesService::find(QStringLiteral("facture"));
    struct Row
    {
        QString language;
        QString html;
        QString thumbnail;
    };
    const Row rows[] = {
        {kEn, "assets/templates/facture.en.html", "assets/templates/facture.en.png"},
        {kFr, "assets/templates/facture.html", "assets/templates/facture.png"},
        {QStringLiteral("de"), "assets/templates/facture.html", "assets/templates/facture.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language.toStdString());
        EXPECT_EQ(facture.htmlAssetFor(row.language), row.html);
        EXPECT_EQ(facture.thumbnailFor(row.language), row.thumbnail);
    }
    // Without a language, the thumbnail is the French one.
    EXPECT_EQ(facture.thumbnailAsset(), QStringLiteral("assets/templates/facture.png"));
}

TEST(TemplatesService, LoadsTheLanguagesFileElseTheFrenchOne)
{
    TempDir bundle;
    writeAsset(bundle, QStringLiteral("facture.html"), "<h1>Facture é</h1>");
    writeAsset(bundle, QStringLiteral("facture.en.html"), "<h1>Invoice</h1>");
    writeAsset(bundle, QStringLiteral("cv.html"), "<h1>CV</h1>");
    // The service is given the folder that contains assets/, not the templates folder itself,
    // because the asset paths already start with assets/templates/.
    const TemplatesService service(bundle.path());
    const DocTemplate& facture = *TemplatesService::find(QStringLiteral("facture"));
    const DocTemplate& cv = *TemplatesService::find(QStringLiteral("cv"));
    struct Row
    {
        const DocTemplate& t;
        QString language;
        QString html;
        QString title;
    };
    // The accented heading also checks that the file's bytes are decoded as UTF-8. Text and title
    // are chosen separately, which is why cv in English pairs the French page with the title
    // Résumé.
    const Row rows[] = {
        {facture, kEn, "<h1>Invoice</h1>", "Invoice"},
        {facture, kFr, "<h1>Facture é</h1>", "Facture"},
        {facture, QStringLiteral("de"), "<h1>Facture é</h1>", "Facture"},
        // Only the French file: English reads it, under the English title.
        {cv, kEn, "<h1>CV</h1>", "Résumé"},
        {cv, kFr, "<h1>CV</h1>", "CV"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.t.id + QLatin1Char(' ') + row.language).toStdString());
        const LoadedDocument doc = service.load(row.t, row.language);
        EXPECT_EQ(doc.html, row.html);
        EXPECT_EQ(doc.title(), row.title);
        // A new, unsaved document: the first save asks where to.
        EXPECT_EQ(doc.path, std::nullopt);
        EXPECT_EQ(doc.format, std::nullopt);
        EXPECT_EQ(doc.pageSetup, PageSetup());
        // Comparing with PageSetup() alone would still pass if its defaults changed, so the values
        // themselves are pinned here.
        EXPECT_EQ(doc.pageSetup.paper, PaperSize::a4);
        EXPECT_EQ(doc.pageSetup.orientation, PageOrientation::portrait);
        EXPECT_EQ(doc.pageSetup.marginLeftMm, 25);
    }
}

TEST(TemplatesService, ReadFailuresOtherThanAMissingTranslationPropagate)
{
    TempDir bundle;
    // A folder where the English file should be: it exists and cannot be read.
    writeAsset(bundle, QStringLiteral("facture.html"), "<p>Facture</p>");
    // The French file beside it is readable, so a service that fell back on any error would load
    // it and hide the problem. Falling back is right only when the English file is absent.
    QDir().mkpath(bundle.file(QStringLiteral("assets/templates/facture.en.html")));
    const TemplatesService service(bundle.path());
    const DocTemplate& facture = *TemplatesService::find(QStringLiteral("facture"));
    const DocTemplate& lettre = *TemplatesService::find(QStringLiteral("lettre"));
    struct Row
    {
        const char* name;
        const DocTemplate& t;
        QString language;
        std::errc code;
    };
    // lettre has no file in this bundle. In English both names are tried, and the error is still
    // the plain missing-file one.
    const Row rows[] = {
        {"no French file", lettre, kFr, std::errc::no_such_file_or_directory},
        {"no file in either language", lettre, kEn, std::errc::no_such_file_or_directory},
        {"an English file that cannot be read", facture, kEn, std::errc::is_a_directory},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Equality of error codes covers the category as well as the number, so the service has to
        // report generic errno-style codes, not just a matching value.
        EXPECT_EQ(loadFailure(service, row.t, row.language), std::make_error_code(row.code));
    }
}

TEST(TemplatesService, ReadsTheApplicationsBundleWithoutAFolderGiven)
{
    TempDir base;
    // Set up before the service, which has no folder of its own here and finds data/app under this
    // base. Declared after base, it is also undone before the folder is removed.
    const ScopedPaths paths(base.path());
    base.write(QStringLiteral("data/app/assets/templates/rapport.html"), "<h1>Rapport</h1>");
    const TemplatesService service;
    EXPECT_EQ(service.load(*TemplatesService::find(QStringLiteral("rapport")), kFr).html,
              QStringLiteral("<h1>Rapport</h1>"));
}

// What the build installs beside the program: every template in both languages, each with an
// A4-shaped thumbnail.
TEST(TemplatesService, TheBuildShipsEveryTemplateAndThumbnail)
{
    const TemplatesService service(binDir() + QStringLiteral("/data/app"));
    for (const DocTemplate& t : TemplatesService::templates()) {
        for (const QString& language : {kFr, kEn}) {
            SCOPED_TRACE((t.id + QLatin1Char(' ') + language).toStdString());
            // load() falls back to French when a translation is missing, so its success would not
            // prove that the English file was installed. The file is therefore looked up by its
            // exact name first.
            EXPECT_TRUE(QFileInfo::exists(service.assetFile(t.htmlAssetFor(language))));
            EXPECT_FALSE(service.load(t, language).html.trimmed().isEmpty());
            const QImage thumb(service.assetFile(t.thumbnailFor(language)));
            // A missing or unreadable picture gives a null image of width 0; stopping here keeps
            // the ratio below from dividing by zero.
            ASSERT_FALSE(thumb.isNull());
            EXPECT_EQ(thumb.width(), 300);
            // 297/210 is about 1.414, so at a width of 300 heights from 422 to 427 pass. The cast
            // matters: in whole numbers 424/300 would be 1.
            EXPECT_NEAR(double(thumb.height()) / thumb.width(), 297.0 / 210.0, 0.01);
        }
    }
}
