/*
 * Picks the font files of each shipped family by comparing letters only, then registers them for
 * the whole application. ensureLoaded runs loadFrom once; loadFrom lists the folder, asks filesOf
 * for each family's files and notes the family in g_registered, which registeredFamilies returns.
 * That list is a plain global without a lock.
 */
#include "embeddedfonts.h"

#include "diagnostics.h"
#include "fontservice.h"
#include "portablepaths.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <optional>

namespace orvel {

namespace {

QStringList g_registered;

// "Liberation Sans" becomes "liberationsans" and "LiberationSans-Bold.ttf" becomes
// "liberationsansboldttf", so the prefix test in filesOf matches them.
QString key(const QString& name)
{
    QString out;
    for (const QChar c : name.toLower()) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            out.append(c);
    }
    return out;
}

// Qt gives no reason for a refused font; tell a missing or unreadable file from bad data.
QString refusalReason(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QStringLiteral("format de police non reconnu");
}

} // namespace

bool EmbeddedFonts::ensureLoaded()
{
    // Empty means not tried yet, so a remembered false is not retried; if instance() throws, it
    // stays empty and the next call tries again.
    static std::optional<bool> loaded;
    if (!loaded)
        loaded = loadFrom(PortablePaths::instance().editorAssetsDir() + QStringLiteral("/fonts"));
    return *loaded;
}

bool EmbeddedFonts::loadFrom(const QString& fontsFolder)
{
    g_registered.clear();
    const QDir dir(fontsFolder);
    QStringList ttfFiles;
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.toLower().endsWith(QLatin1String(".ttf")))
            ttfFiles << name;
    }
    ttfFiles.sort();
    for (const QString& family : FontService::shippedFamilies()) {
        const QStringList files = filesOf(family, ttfFiles);
        // A family without files is passed over and does not make the load fail.
        if (files.isEmpty())
            continue;
        for (const QString& name : files) {
            const QString path = dir.filePath(name);
            if (QFontDatabase::addApplicationFont(path) < 0) {
                diag("Polices embarquées non chargées : " + path + " (" + refusalReason(path)
                     + ")");
                // Families completed before this point stay in g_registered, and the files already
                // added stay registered with Qt.
                return false;
            }
        }
        g_registered << family;
    }
    return true;
}

QStringList EmbeddedFonts::filesOf(const QString& family, const QStringList& fileNames)
{
    const QString familyKey = key(family);
    QStringList files;
    for (const QString& name : fileNames) {
        const QString lastComponent = name.section(QLatin1Char('/'), -1);
        if (key(lastComponent).startsWith(familyKey))
            files << name;
    }
    return files;
}

QStringList EmbeddedFonts::registeredFamilies()
{
    return g_registered;
}

} // namespace orvel
