/*
 * Runs Qt's static file pickers and turns their empty result into nullopt. Folders pass through
 * usableFolder first, and filters are built by nameFilter from plain extensions. After a save
 * dialog the returned path still needs work: saveDocument forces its one format's extension, while
 * saveDocumentAs lets targetFor weigh the typed extension against the selected filter.
 */
#include "filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace orvel::FileDialogs {

namespace {

std::optional<QString> pickOne(QWidget* parent, const QString& initialFolder, const QString& title,
                               const QStringList& extensions)
{
    // The empty label makes the filter a bare pattern list such as "*.png *.jpg".
    const QString file = QFileDialog::getOpenFileName(
        parent, title, usableFolder(initialFolder), nameFilter(QString(), extensions));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

} // namespace

QString usableFolder(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QString();
}

// Extensions come without a dot: label "Images" with png and jpg gives "Images (*.png *.jpg)", the
// form Qt's file dialogs parse.
QString nameFilter(const QString& label, const QStringList& extensions)
{
    QStringList patterns;
    for (const auto& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    const QString list = patterns.join(QLatin1Char(' '));
    return label.isEmpty() ? list : label + QStringLiteral(" (") + list + QLatin1Char(')');
}

QString withExtension(const QString& path, DocFormat format)
{
    const QString ext = QStringLiteral(".") + DocFormats::extension(format);
    // Only the path is lowered, so the format's extension has to be lower case itself. With docx,
    // "A.DOCX" stays as it is and "a.txt" becomes "a.txt.docx".
    if (path.toLower().endsWith(ext))
        return path;
    return path + ext;
}

std::optional<QString> pickDocument(QWidget* parent, const QString& initialFolder,
                                    const QString& title)
{
    return pickOne(parent, initialFolder, title,
                   {"docx", "odt", "doc", "rtf", "pdf", "txt", "orvel", "htm", "html"});
}

std::optional<QString> pickImage(QWidget* parent, const QString& initialFolder,
                                 const QString& title)
{
    return pickOne(parent, initialFolder, title, {"png", "jpg", "jpeg", "gif", "bmp", "webp", "svg"});
}

std::optional<QString> saveDocument(QWidget* parent, DocFormat format, const QString& initialFolder,
                                    const QString& suggestedName)
{
    const QString ext = DocFormats::extension(format);
    const QString folder = usableFolder(initialFolder);
    const QString proposal = suggestedName + QLatin1Char('.') + ext;
    // Without a usable folder the bare file name is proposed, which leaves the starting folder to
    // the dialog.
    const QString start = folder.isEmpty() ? proposal : QDir(folder).filePath(proposal);
    const QString file = QFileDialog::getSaveFileName(
        parent, QString(), start, nameFilter(DocFormats::label(format), {ext}));
    if (file.isEmpty())
        return std::nullopt;
    return withExtension(file, format);
}

SaveTarget targetFor(const QString& chosenPath, DocFormat selected)
{
    const auto named = DocFormats::fromPath(chosenPath);
    const auto& offered = DocFormats::saveAsChoices();
    // A recognised extension counts only if its format is among those offered; otherwise the
    // selected filter decides and its extension is appended after the typed one.
    if (named && std::find(offered.begin(), offered.end(), *named) != offered.end())
        return SaveTarget{chosenPath, *named};
    return SaveTarget{withExtension(chosenPath, selected), selected};
}

std::optional<SaveTarget> saveDocumentAs(QWidget* parent, DocFormat preferred,
                                         const QString& initialFolder, const QString& suggestedName)
{
    QStringList filters;
    QString selectedFilter;
    for (DocFormat f : DocFormats::saveAsChoices()) {
        const QString filter = nameFilter(DocFormats::label(f), {DocFormats::extension(f)});
        filters << filter;
        // Must be the exact string put in the list, since Qt preselects a filter by its text.
        if (f == preferred)
            selectedFilter = filter;
    }
    const QString folder = usableFolder(initialFolder);
    const QString proposal = suggestedName + QLatin1Char('.') + DocFormats::extension(preferred);
    const QString start = folder.isEmpty() ? proposal : QDir(folder).filePath(proposal);
    // Qt separates filters by two semicolons and writes the filter in use at closing back into
    // selectedFilter.
    const QString file = QFileDialog::getSaveFileName(parent, QString(), start,
                                                      filters.join(QStringLiteral(";;")),
                                                      &selectedFilter);
    if (file.isEmpty())
        return std::nullopt;
    // Stays in force when the returned filter text matches none of the list.
    DocFormat selected = preferred;
    // filters was filled in the order of saveAsChoices(), so the same index leads from the filter
    // text back to its format.
    for (std::size_t i = 0; i < DocFormats::saveAsChoices().size(); ++i) {
        if (filters[int(i)] == selectedFilter)
            selected = DocFormats::saveAsChoices()[i];
    }
    return targetFor(file, selected);
}

} // namespace orvel::FileDialogs
