#pragma once

#include "docformat.h"
#include "pagesetup.h"

#include <QString>

#include <optional>

namespace orvel {

// What an opened document has that the page model cannot hold, so that the user is told once
// rather than losing it silently: sections with their own page setups (saved as one) and
// pictures in headers and footers (dropped).
struct DocumentLimits
{
    int sections = 1;
    bool headerFooterPictures = false;

    bool any() const { return sections > 1 || headerFooterPictures; }
    bool operator==(const DocumentLimits&) const = default;
};

// The result of opening anything: the body HTML for the editor page and its page.
struct LoadedDocument
{
    QString html;
    PageSetup pageSetup;
    std::optional<QString> path;
    std::optional<DocFormat> format;
    std::optional<QString> storedTitle;
    DocumentLimits limits;

    // The stored title, else the file name of path without its extension.
    std::optional<QString> title() const;
};

enum class PdfOpenMode { faithful, editable };

enum class SaveChoice { save, discard, cancel };

} // namespace orvel
