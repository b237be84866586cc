#pragma once

#include "pagesetup.h"

#include <QByteArray>
#include <QString>

namespace orvel {

struct OrvelContent
{
    QString html;
    PageSetup page;
};

// The native .orvel package: a ZIP with "mimetype", "document.html" (the editor's HTML as it
// came) and "meta.json" (version and page setup).
namespace OrvelFormat {

inline constexpr const char* kMimeType = "application/x-orvel-word";

QByteArray encode(const QString& html, const PageSetup& page);
// Throws DocumentException(corrupt) for anything that is not a package with document.html, and
// for parts far larger (or far more deflated, or meta.json nested far deeper) than a document
// gives, before they take the memory; a malformed meta.json falls back to the default page.
OrvelContent decode(const QByteArray& bytes);

} // namespace OrvelFormat

} // namespace orvel
