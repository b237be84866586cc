/*
 * Derives a document's title from its stored title or, failing that, its path.
 */
#include "loadeddocument.h"

#include <QFileInfo>

namespace orvel {

std::optional<QString> LoadedDocument::title() const
{
    if (storedTitle)
        return storedTitle;
    if (!path)
        return std::nullopt;
    QString name = *path;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')),
                                     name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: ".orvel" stays whole, while "a.b.docx" gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

} // namespace orvel
