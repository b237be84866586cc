#pragma once

#include "loadeddocument.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvel {

// A built-in starting document. Its HTML and thumbnail are assets named after its id, one per
// language; the French ones serve every language but English.
struct DocTemplate
{
    QString id;
    QString titleFr;
    QString descriptionFr;
    QString titleEn;
    QString descriptionEn;

    // The English text for "en", the French one otherwise.
    QString titleFor(const QString& language) const;
    QString descriptionFor(const QString& language) const;
    // Paths inside the asset bundle: "assets/templates/<id>.en.html" for "en", else
    // "assets/templates/<id>.html"; the thumbnails likewise with ".png".
    QString htmlAssetFor(const QString& language) const;
    QString thumbnailFor(const QString& language) const;
    // The French (default) thumbnail.
    QString thumbnailAsset() const;
};

// The eight templates and the loading of one into a new, unsaved document. No state but the
// bundle folder: safe to use from worker threads.
class TemplatesService final
{
public:
    static TemplatesService& instance();

    // bundleRoot is the folder that holds "assets/"; without one, the application's own bundle
    // (data/app beside the executable), found through PortablePaths when a template is loaded.
    explicit TemplatesService(std::optional<QString> bundleRoot = std::nullopt);

    // In the order the backstage shows them.
    static const std::vector<DocTemplate>& templates();
    static const DocTemplate* find(const QString& id);

    // The file on disk of an asset path of the bundle.
    QString assetFile(const QString& asset) const;

    // The template's HTML in that language, the French HTML when that language's file does not
    // exist; the default page, no path, no format, the title in that language. Blocking. Any
    // other read failure propagates as std::filesystem::filesystem_error.
    LoadedDocument load(const DocTemplate& docTemplate, const QString& language) const;
    // In the current language.
    LoadedDocument load(const DocTemplate& docTemplate) const;

private:
    QString bundleRoot() const;

    std::optional<QString> m_bundleRoot;
};

} // namespace orvel
