#pragma once

#include "docformat.h"
#include "pagesetup.h"

#include <QString>

#include <optional>

namespace orvel {

// The result of opening anything: the body HTML for the editor page and its page.
struct LoadedDocument
{
    QString html;
    PageSetup pageSetup;
    std::optional<QString> path;
    std::optional<DocFormat> format;
    std::optional<QString> storedTitle;

    // The stored title, else the file name of path without its extension.
    std::optional<QString> title() const;
};

enum class PdfOpenMode { faithful, editable };

enum class SaveChoice { save, discard, cancel };

} // namespace orvel
