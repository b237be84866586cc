/*
 * Answers questions about document formats from one constant table and maps names and paths back
 * to formats. Lookups use the enum value as the table index; reverse searches walk all() and
 * compare text. Both rely on the table and the enum listing the formats in the same order.
 */
#include "docformat.h"

#include <QFileInfo>

namespace orvel::DocFormats {

namespace {

struct Row
{
    const char* extension;
    const char* label;
    bool canSave;
    bool needsLibreOffice;
    quint32 color;
};

// Rows must follow the order of DocFormat, since row() indexes by enum value without a check;
// swapping two rows would give each format the other's data.
constexpr Row kRows[] = {
    {"docx", "Document Word", true, true, 0xFF2B579A},
    {"odt", "Document OpenDocument", true, true, 0xFF0E8EC9},
    {"doc", "Document Word 97-2003", false, true, 0xFF2B579A},
    {"rtf", "Texte enrichi RTF", false, true, 0xFF6B4FBB},
    {"pdf", "Document PDF", true, true, 0xFFD93025},
    {"txt", "Texte brut", true, false, 0xFF607D8B},
    {"html", "Page web", false, false, 0xFFE8710A},
    {"orvel", "Document ORVEL WORD", true, false, 0xFF1E4FD8},
};

const Row& row(DocFormat f)
{
    return kRows[int(f)];
}

} // namespace

const std::array<DocFormat, 8>& all()
{
    static const std::array<DocFormat, 8> list = {DocFormat::docx, DocFormat::odt, DocFormat::doc,
                                                  DocFormat::rtf,  DocFormat::pdf, DocFormat::txt,
                                                  DocFormat::html, DocFormat::orvel};
    return list;
}

QString name(DocFormat f)
{
    return QString::fromLatin1(row(f).extension);
}

// Matching is exact and case-sensitive: "DOCX" and "htm" find nothing here, unlike in fromPath.
std::optional<DocFormat> fromName(const QString& n)
{
    for (DocFormat f : all()) {
        if (name(f) == n)
            return f;
    }
    return std::nullopt;
}

QString extension(DocFormat f)
{
    return QString::fromLatin1(row(f).extension);
}

QString label(DocFormat f)
{
    return QString::fromLatin1(row(f).label);
}

// Kept by hand beside the table: these five are the rows whose canSave is true, so a change to one
// calls for a change to the other.
const std::array<DocFormat, 5>& saveAsChoices()
{
    static const std::array<DocFormat, 5> formats{DocFormat::orvel, DocFormat::docx,
                                                  DocFormat::odt, DocFormat::pdf, DocFormat::txt};
    return formats;
}

bool canSave(DocFormat f)
{
    return row(f).canSave;
}

bool needsLibreOffice(DocFormat f)
{
    return row(f).needsLibreOffice;
}

quint32 colorValue(DocFormat f)
{
    return row(f).color;
}

std::optional<DocFormat> fromPath(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    // The last dot counts: "a.b.DOCX" gives docx, ".odt" gives odt, and a trailing dot leaves an
    // empty extension that matches no row.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("htm"))
        return DocFormat::html;
    for (DocFormat f : all()) {
        if (extension(f) == ext)
            return f;
    }
    return std::nullopt;
}

} // namespace orvel::DocFormats
