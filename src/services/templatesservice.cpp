/*
 * Supplies the built-in starting documents and turns one of them into a LoadedDocument. A fixed
 * table holds the ids and the French and English texts, and file names are derived from the id and
 * the language instead of being stored. Loading goes from the derived name to a path under the
 * bundle folder, reads the bytes, and falls back to the French file when the English one is
 * missing. The table is built once and then only read.
 */
#include "templatesservice.h"

#include "fileio.h"
#include "localization.h"
#include "portablepaths.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace orvel {

namespace {

// The match is exact: "en" is English, while "en-US" or "EN" falls to the French side like every
// other code.
bool isEnglish(const QString& language)
{
    return language == QLatin1String("en");
}

// French files carry no language part in their name, so ("cv", "de", "png") gives
// assets/templates/cv.png and ("cv", "en", "png") gives assets/templates/cv.en.png.
QString asset(const QString& id, const QString& language, const char* extension)
{
    return QStringLiteral("assets/templates/") + id
           + (isEnglish(language) ? QStringLiteral(".en.") : QStringLiteral("."))
           + QLatin1String(extension);
}

} // namespace

QString DocTemplate::titleFor(const QString& language) const
{
    return isEnglish(language) ? titleEn : titleFr;
}

QString DocTemplate::descriptionFor(const QString& language) const
{
    return isEnglish(language) ? descriptionEn : descriptionFr;
}

QString DocTemplate::htmlAssetFor(const QString& language) const
{
    return asset(id, language, "html");
}

QString DocTemplate::thumbnailFor(const QString& language) const
{
    return asset(id, language, "png");
}

QString DocTemplate::thumbnailAsset() const
{
    return thumbnailFor(QStringLiteral("fr"));
}

// Built on first use without an argument, so m_bundleRoot stays empty and the folder is looked up
// on each call.
TemplatesService& TemplatesService::instance()
{
    static TemplatesService service;
    return service;
}

TemplatesService::TemplatesService(std::optional<QString> bundleRoot)
    : m_bundleRoot(std::move(bundleRoot))
{
}

const std::vector<DocTemplate>& TemplatesService::templates()
{
    // The initialisers are positional: id, French title, French description, English title,
    // English description. Swapping two strings still compiles but shows the wrong text. An id is
    // also the stem of the asset file names, so changing one means renaming its files.
    static const std::vector<DocTemplate> list = {
        {QStringLiteral("vierge"), QStringLiteral("Document vierge"),
         QStringLiteral("Une page blanche pour commencer."), QStringLiteral("Blank document"),
         QStringLiteral("A blank page to get started.")},
        {QStringLiteral("lettre"), QStringLiteral("Lettre"),
         QStringLiteral("Lettre formelle : expéditeur, destinataire, objet, formule de politesse."),
         QStringLiteral("Letter"),
         QStringLiteral("Formal letter: sender, recipient, subject, closing.")},
        {QStringLiteral("cv"), QStringLiteral("CV"),
         QStringLiteral("Curriculum vitæ clair sur une page."), QStringLiteral("Résumé"),
         QStringLiteral("A clear one-page résumé.")},
        {QStringLiteral("rapport"), QStringLiteral("Rapport"),
         QStringLiteral("Rapport structuré avec titres, sommaire et tableau."),
         QStringLiteral("Report"),
         QStringLiteral("Structured report with headings, contents and a table.")},
        {QStringLiteral("facture"), QStringLiteral("Facture"),
         QStringLiteral("Facture avec tableau et totaux HT, TVA et TTC."),
         QStringLiteral("Invoice"),
         QStringLiteral("Invoice with an item table, subtotal, VAT and total.")},
        {QStringLiteral("fiche-exercices"), QStringLiteral("Fiche d'exercices"),
         QStringLiteral("Nom, classe, date et exercices numérotés avec lignes."),
         QStringLiteral("Worksheet"),
         QStringLiteral("Name, class, date and numbered exercises with lines.")},
        {QStringLiteral("evaluation"), QStringLiteral("Évaluation"),
         QStringLiteral("Contrôle avec barème, note sur 20 et compétences."),
         QStringLiteral("Test"),
         QStringLiteral("Test with marking scheme, score box and skills.")},
        {QStringLiteral("cours"), QStringLiteral("Cours"),
         QStringLiteral("Leçon avec objectifs, définitions et propriétés encadrées."),
         QStringLiteral("Lesson"),
         QStringLiteral("Lesson with objectives, boxed definitions and properties.")},
    };
    return list;
}

// The pointer refers into the static table, so it stays valid and the caller must not delete it.
// An unknown id gives nullptr.
const DocTemplate* TemplatesService::find(const QString& id)
{
    for (const DocTemplate& t : templates()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QString TemplatesService::bundleRoot() const
{
    // A root given to the constructor wins and PortablePaths is then not consulted.
    if (m_bundleRoot)
        return *m_bundleRoot;
    // The editor page lives in <bundle>/assets/editor.
    return QDir::cleanPath(PortablePaths::instance().editorAssetsDir() + QStringLiteral("/../.."));
}

QString TemplatesService::assetFile(const QString& asset) const
{
    return QDir(bundleRoot()).filePath(asset);
}

LoadedDocument TemplatesService::load(const DocTemplate& docTemplate,
                                      const QString& language) const
{
    QByteArray bytes;
    try {
        // For any language but "en" this already reads the French file, which is why only English
        // has a second attempt below.
        bytes = readFileBytes(assetFile(docTemplate.htmlAssetFor(language)));
    } catch (const std::filesystem::filesystem_error& e) {
        // A language without its own file reads as French; a file that exists but cannot be
        // read is a broken installation and is reported as such.
        if (e.code() != std::errc::no_such_file_or_directory || !isEnglish(language))
            throw;
        // A failure of this second read is not caught here and reaches the caller.
        bytes = readFileBytes(assetFile(docTemplate.htmlAssetFor(QStringLiteral("fr"))));
    }
    LoadedDocument doc;
    doc.html = QString::fromUtf8(bytes);
    // The title follows the requested language even after the fallback, so an English user may get
    // French HTML under an English title.
    doc.storedTitle = docTemplate.titleFor(language);
    return doc;
}

LoadedDocument TemplatesService::load(const DocTemplate& docTemplate) const
{
    return load(docTemplate, currentLanguage());
}

} // namespace orvel
