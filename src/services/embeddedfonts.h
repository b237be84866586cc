#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

// Registers the font files shipped with the program with Qt's font database, so the program's
// own drawing (the font picker's previews) can use the shipped families. GUI thread only.
class EmbeddedFonts final
{
public:
    // Registers the files of editorAssetsDir()/fonts the first time; later calls return the
    // remembered result. False after a file was refused, which is reported in the diagnostics. Throws
    // std::logic_error when PortablePaths has not been initialised.
    static bool ensureLoaded();

    // Registers the .ttf files of one folder, family after family in the shipped order, stopping
    // at the first file Qt refuses. Not remembered.
    static bool loadFrom(const QString& fontsFolder);

    // The files among fileNames that belong to family: those whose key begins with the family's
    // key, where a key is the lower-case name with every character outside a to z removed.
    static QStringList filesOf(const QString& family, const QStringList& fileNames);

    // The shipped families registered by the most recent load.
    static QStringList registeredFamilies();
};

} // namespace orvel
