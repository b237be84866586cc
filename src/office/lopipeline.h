#pragma once

#include "docformat.h"
#include "pagesetup.h"
#include "pageunits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

class LibreOfficeService;

// Chains the converter runs with our own package rewriting, both ways. Blocking; every call
// works in a fresh folder under tmpDir, removed when the call ends however it ends (the folder
// holds copies of the document).
class LoPipeline final
{
public:
    using Progress = std::function<void(const QString&)>;

    LoPipeline(LibreOfficeService& converter, QString tmpDir);

    // The bytes of editor HTML as docx, odt or pdf with page setup, frames and wrapping written
    // in. Throws LibreOfficeException, DocumentException corrupt,
    // std::filesystem::filesystem_error.
    QByteArray fromHtml(const QString& html, const PageSetup& page, DocFormat target,
                     const Progress& progress);
    // The bytes of an office file's conversion to ODT (page setup of DOC and RTF files), only
    // read by the program.
    QByteArray toOdt(const QString& file);
    // The body the editor loads, pictures inlined, header and footer blocks dropped, after the
    // head's style blocks (what styles give: the editor reads their class rules).
    QString toHtml(const QString& file);
    // A DOC or RTF file's HTML and its ODT. LibreOffice's HTML export drops Word's text
    // highlighting, which its ODT keeps as a background that the HTML export then writes: a
    // document with highlighted text is read into HTML from its ODT, others straight (the
    // export from an ODT loses some underlines).
    QString toHtmlThroughOdt(const QString& file, QByteArray& odt);
    // True when an ODT's text styles give a background colour (highlighted text).
    static bool hasTextBackground(const QByteArray& odt);

    // The converter's header and footer blocks taken out of its HTML.
    static QString withoutHeaderFooter(const QString& html);
    // LibreOffice's HTML writer ends the source line after every picture; inside a word
    // ("S<img>ubmit") that line end would read as a space. A space after the picture is
    // written as a line end of its own and stays.
    static QString withoutBreakAfterPictures(const QString& html);
    // The <style> elements of a document's head, as written; empty when there are none.
    static QString headStyles(const QString& document);
    // The page size and margins of the converter's "@page { size: …; margin: … }" rule: the
    // page it laid the document out on. Nothing without a rule or a size.
    static std::optional<PageUnits::Measured> pageRule(const QString& html);
    // The HTML without any picture it only links to: <img> elements whose source is not a data
    // URL are dropped, and so are such background attributes and url() values in styles
    // (which become none). The page shows no such picture, and the converter would write each
    // as a link to a path rewritten from its own folder, or take in any local file.
    static QString withoutLinkedPictures(const QString& html);

private:
    class WorkDir;
    QString withImageTitles(const QString& file, const QString& folder) const;

    LibreOfficeService& m_converter;
    QString m_tmpDir;
};

} // namespace orvel
