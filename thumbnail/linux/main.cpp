// orvel-thumbnailer: the freedesktop thumbnailer of native packages, run by file managers as
// "orvel-thumbnailer -s SIZE INPUT OUTPUT". Needs no display, no home folder and no settings.
#include "pngwriter.h"
#include "thumbnailer.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

using namespace orvel::thumb;

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

// French unless the locale asks for another language: the product's default language.
bool french()
{
    // The first variable that is set and not empty decides alone: LC_ALL=en_GB with LANG=fr_FR
    // gives English. "C" and "POSIX" name no language and so count as French.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return std::strncmp(v, "fr", 2) == 0 || std::strcmp(v, "C") == 0 ||
                   std::strncmp(v, "C.", 2) == 0 || std::strcmp(v, "POSIX") == 0;
    }
    return true;
}

// Hands the code back so that callers can report and return in one statement.
int fail(int code, const std::string& fr, const std::string& en)
{
    std::cerr << "orvel-thumbnailer : " << (french() ? fr : en) << std::endl;
    return code;
}

int usage()
{
    return fail(kUsage, "usage : orvel-thumbnailer -s TAILLE ENTRÉE SORTIE.png",
                "usage: orvel-thumbnailer -s SIZE INPUT OUTPUT.png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0)
        return usage();
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an older error
    // would reject a good size.
    errno = 0;
    const long size = std::strtol(argv[2], &end, 10);
    // The whole argument must be a number: "128px" stops at "p" and is refused.
    if (errno != 0 || end == argv[2] || *end != '\0' || size < 2 || size > kMaxSize)
        return fail(kUsage, "taille invalide : " + std::string(argv[2]) + " (2 à 4096)",
                    "invalid size: " + std::string(argv[2]) + " (2 to 4096)");
    const std::string input = argv[3];
    const std::string output = argv[4];

    const auto package = readLimited(input);
    if (!package)
        return fail(kFailure, "impossible de lire " + input + " : " + std::strerror(errno),
                    "cannot read " + input + ": " + std::strerror(errno));
    const FontFiles fonts = findFonts();
    // findFonts gives both paths or neither, so testing one is enough.
    if (fonts.regular.empty())
        return fail(kFailure, "aucune police trouvée sous /usr/share/fonts",
                    "no font found under /usr/share/fonts");
    try {
        const auto raster = renderThumbnail(*package, int(size), fonts);
        if (!raster)
            return fail(kFailure, "le document est endommagé ou illisible : " + input,
                        "the document is damaged or unreadable: " + input);
        // The PNG is complete in memory before the output folder is touched, so an encoding error
        // leaves an existing thumbnail as it was.
        writeFileAtomically(output, encodePng(*raster));
    } catch (const std::exception& e) {
        return fail(kFailure, "échec de l'aperçu de " + input + " : " + e.what(),
                    "thumbnail of " + input + " failed: " + e.what());
    }
    return 0;
}
