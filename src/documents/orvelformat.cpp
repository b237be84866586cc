#include "orvelformat.h"

#include "documentexception.h"
#include "ziptools.h"

namespace orvel::OrvelFormat {

namespace {

// A page setup takes a few hundred bytes at depth 2; anything far beyond is not ours.
constexpr qsizetype kMaxMetaSize = qsizetype(1) << 20;
constexpr int kMaxMetaDepth = 32;

// True when arrays and objects nest deeper than kMaxMetaDepth; strings are skipped.
bool nestsTooDeep(const QByteArray& json)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxMetaDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

PageSetup pageFromMeta(const QByteArray& bytes)
{
    if (nestsTooDeep(bytes))
        throw DocumentException(DocumentErrorCode::corrupt);
    try {
        const Json meta = Json::parse(bytes.constBegin(), bytes.constEnd());
        if (!meta.is_object())
            return PageSetup();
        if (meta.contains("page") && !meta["page"].is_null())
            return meta["page"].is_object() ? PageSetup::fromJson(meta["page"]) : PageSetup();
        return PageSetup::fromJson(meta);
    } catch (const std::exception&) {
        // Malformed UTF-8 or JSON, or a member of the wrong kind: the document still opens.
        return PageSetup();
    }
}

} // namespace

QByteArray encode(const QString& html, const PageSetup& page)
{
    Json meta = Json::object();
    meta["version"] = 1;
    meta["page"] = page.toJson();
    // Level 1: the HTML is text and compresses well enough; speed matters more for autosave.
    return ZipTools::writeZip({
        {QStringLiteral("mimetype"), QByteArray(kMimeType), 6},
        {QStringLiteral("document.html"), html.toUtf8(), 1},
        {QStringLiteral("meta.json"),
         QByteArray::fromStdString(meta.dump(-1, ' ', false, Json::error_handler_t::replace)), 6},
    });
}

OrvelContent decode(const QByteArray& bytes)
{
    try {
        const ZipPackage zip(bytes);
        const std::optional<QByteArray> html = zip.read(QStringLiteral("document.html"));
        if (!html)
            throw DocumentException(DocumentErrorCode::corrupt);
        OrvelContent content;
        content.html = QString::fromUtf8(*html);
        if (const std::optional<QByteArray> meta =
                zip.read(QStringLiteral("meta.json"), kMaxMetaSize))
            content.page = pageFromMeta(*meta);
        return content;
    } catch (const PackageError&) {
        throw DocumentException(DocumentErrorCode::corrupt);
    }
}

} // namespace orvel::OrvelFormat
