#pragma once

#include "docformat.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace orvel {

// The system's file pickers.
namespace FileDialogs {

// One document of a format the program opens.
std::optional<QString> pickDocument(QWidget* parent, const QString& initialFolder,
                                    const QString& title);
std::optional<QString> pickImage(QWidget* parent, const QString& initialFolder,
                                 const QString& title);
// A save dialog with the format's one filter; the format's extension is appended to a chosen
// path that lacks it.
std::optional<QString> saveDocument(QWidget* parent, DocFormat format, const QString& initialFolder,
                                    const QString& suggestedName);

// A save dialog with one filter per format of DocFormats::saveAsChoices, preferred selected. The format is
// the one the chosen name's extension names, else the selected filter's (its extension then
// appended).
std::optional<SaveTarget> saveDocumentAs(QWidget* parent, DocFormat preferred,
                                         const QString& initialFolder, const QString& suggestedName);

// Pure parts.
QString withExtension(const QString& path, DocFormat format);
// What a name chosen with a filter selected means: "x.orvel" stays a native package whatever
// the filter; "x" or "x.md" take the filter's format and extension.
SaveTarget targetFor(const QString& chosenPath, DocFormat selected);
// The folder when it exists, else empty (the system's default applies).
QString usableFolder(const QString& folder);
QString nameFilter(const QString& label, const QStringList& extensions);

} // namespace FileDialogs

} // namespace orvel
