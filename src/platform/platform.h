#pragma once

#include <QString>
#include <QStringList>

// What differs between the desktop systems the program runs on. Everything above this layer is
// portable; each function has one implementation per system.
namespace orvel::platform {

// Root of the per-user local application data (the data folder lives below it).
QString localAppDataRoot();

// True when the program runs from a store or sandbox installation whose own folder is read-only.
bool isSandboxedInstall();

// File name of the LibreOffice converter executable ("soffice" here, "soffice.exe" on Windows).
QString sofficeFileName();

// Converter locations tried after the program's own ones, in order.
QStringList systemSofficeCandidates();

// Folders that hold installed font files, each read without descending further.
QStringList fontDirectories();

// Path of the web engine's helper process, or empty when it cannot be found.
QString webEngineHelperPath();

} // namespace orvel::platform
