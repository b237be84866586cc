#pragma once

#include <QString>

// LibreOffice evaluates file-name fields from the private copy it converts ("…/ORVEL_DATA/tmp/
// lo-Ab12/doc.doc", "doc.doc"): such texts name the user's own file instead, so that the
// program's working paths never enter a document.
namespace orvel::WorkingNames {

// Header and footer text read from a converted file: every working path, and the copy's name
// with its suffix ("doc.doc").
QString inText(const QString& text, const QString& tmpDir, const QString& realPath);
// LibreOffice's HTML: working paths anywhere, and the copy's bare name inside its file-name
// fields (<sdfield type=FILENAME>), where nothing else can be meant.
QString inHtml(const QString& html, const QString& tmpDir, const QString& realPath);

} // namespace orvel::WorkingNames
