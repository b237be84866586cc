#pragma once

#include <QCoroTask>
#include <QStringList>

namespace orvel {

// The family names offered by the font picker. GUI thread only: the list is read and replaced
// there, and preload resumes there after the worker's scan.
class FontCatalog final
{
public:
    // The default list until preload completes, then the catalogue of FontService.
    static QStringList fonts();

    // Sets fonts() to FontService's catalogue, then registers the shipped fonts with Qt. A failed
    // scan propagates (std::filesystem::filesystem_error) and leaves fonts() unchanged.
    static QCoro::Task<void> preload();

    // The families shown before preload completes.
    static const QStringList& defaultFonts();

    // The handwriting families, shown under their own heading by the font picker.
    static const QStringList& handwritingFamilies();
};

} // namespace orvel
