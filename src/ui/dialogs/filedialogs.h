#pragma once

#include "docformat.h"

#include <QString>
#include <QStringList>

#include <optional>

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

// Pure parts.
QString withExtension(const QString& path, DocFormat format);
// The folder when it exists, else empty (the system's default applies).
QString usableFolder(const QString& folder);
QString nameFilter(const QString& label, const QStringList& extensions);

} // namespace FileDialogs

} // namespace orvel
