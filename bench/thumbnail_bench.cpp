// Thumbnail of a 5 MB native package with pictures: time in the core (read, unpack, scan,
// lay out, draw with FreeType) and the thumbnailer's peak memory as a whole process.
//
//   build/bin/thumbnail_bench
#include "pngwriter.h"
#include "thumbnailer.h"
#include "zipkit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvel::thumb;

namespace {

// Measures the thumbnailer from outside as a process and from inside as library calls, on two
// generated documents. For each one a child process builds the package and writes it to disk,
// peakOfThumbnailer runs the program on that file, and timeCore then renders the same file here at
// two sizes. The package file is all that passes between these steps, and the second document
// overwrites the first. base64 feeds the picture document and handles whole three-byte groups
// only, without padding.
std::string base64(const std::string& bytes)
{
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Stops at the last full group. The 420000-byte pictures divide evenly: 140000 groups, 560000
    // characters.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        // The cast to an unsigned byte comes first, because a plain char may be signed and a byte
        // of 0x80 or more would then set the higher bits too. The bytes of "Man" make 0x4D616E,
        // which is written as "TWFu".
        const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 |
                           unsigned(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        out += a[v >> 18 & 63];
        out += a[v >> 12 & 63];
        out += a[v >> 6 & 63];
        out += a[v & 63];
    }
    return out;
}

// Text with pictures between the sections; the pictures are incompressible, like photos.
std::string documentWithPictures()
{
    // A fixed seed gives the same pictures on every run, so figures can be compared.
    std::mt19937 rng(5);
    std::string html = "<h1>Rapport illustré</h1>";
    for (int section = 0; section < 12; ++section) {
        html += "<h2>Partie " + std::to_string(section + 1) + "</h2>";
        for (int p = 0; p < 6; ++p)
            html += "<p>Un paragraphe de texte courant, avec des accents (é, è, à) et des "
                    "entités &amp; &nbsp; qui décrit la photo suivante en quelques lignes.</p>";
        // Twelve sections of 420000 bytes make 5.04 MB of pictures, or 6.72 MB of HTML once in
        // base64.
        std::string picture(420000, '\0');
        for (char& c : picture)
            c = char(rng());
        html += "<p><img src=\"data:image/jpeg;base64," + base64(picture) + "\"></p>";
    }
    return html;
}

std::string oneLongParagraph()
{
    // No block ends before the text does, so the whole length falls on the layout of a single
    // paragraph, with entities to decode throughout.
    std::string html = "<p>";
    while (html.size() < 600000)
        html += "mot&amp;mot caf&#233; texte ";
    return html + "</p>";
}

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void timeCore(const char* name, const std::string& path, int cx, const FontFiles& fonts)
{
    std::vector<double> runs;
    // An odd number of runs, so that after sorting the middle element, index 10, is the exact
    // median.
    for (int i = 0; i < 21; ++i) {
        const auto t = std::chrono::steady_clock::now();
        const auto data = readLimited(path);
        const auto raster = renderThumbnail(*data, cx, fonts);
        runs.push_back(msSince(t));
        if (!raster)
            std::printf("%s: no thumbnail\n", name);
    }
    std::sort(runs.begin(), runs.end());
    const auto data = readLimited(path);
    // One more rendering outside the samples, to have a picture for the PNG encoder, which is
    // timed apart from the core.
    const auto raster = renderThumbnail(*data, cx, fonts);
    const auto t = std::chrono::steady_clock::now();
    const std::string png = encodePng(*raster);
    std::printf("%-28s cx %4d  core median %6.1f ms  max %6.1f ms  (PNG encode %.1f ms)\n", name,
                cx, runs[runs.size() / 2], runs.back(), msSince(t));
}

void peakOfThumbnailer(const char* name, const std::string& program, const std::string& path)
{
    const std::string out = path + ".png";
    const auto t = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), "-s", "256", path.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves the child without running the parent's exit
        // handlers or flushing its copied output buffers.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child; the usage of all children together would mix in the
    // process that built the package.
    wait4(pid, &status, 0, &usage);
    // An end by signal shows as -1. Linux reports ru_maxrss in KiB, so dividing by 1024 gives MiB.
    std::printf(
        "%-28s orvel-thumbnailer -s 256: exit %d, %.1f ms with process start, peak %.1f MiB\n",
        name, WIFEXITED(status) ? WEXITSTATUS(status) : -1, msSince(t),
        double(usage.ru_maxrss) / 1024);
}

} // namespace

int main()
{
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("thumbnail_bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const FontFiles fonts = findFonts();
    // Looked up beside this executable, so the working directory does not matter.
    const std::string program =
        (fs::read_symlink("/proc/self/exe").parent_path() / "orvel-thumbnailer").string();
    // Holds functions and not finished texts, so that the large strings come into being only in
    // the child.
    const std::pair<const char*, std::string (*)()> docs[] = {
        {"5 MB with pictures", documentWithPictures},
        {"one 600 KB paragraph", oneLongParagraph},
    };
    for (const auto& [name, make] : docs) {
        const std::string path = (dir / "doc.orvel").string();
        // The package is made in a child: a forked process starts with its parent's resident
        // pages, so this process must stay small for the thumbnailer's peak to mean anything.
        std::fflush(stdout);
        // The flush above also keeps the child from printing a second copy of buffered text.
        const pid_t maker = fork();
        if (maker == 0) {
            const std::string html = make();
            const std::string package = test::packageOf(html);
            // The temporary stream closes at the end of the statement, so the package is complete
            // on disk before the child ends.
            std::ofstream(path, std::ios::binary) << package;
            std::printf("%s: package %.2f MB, document.html %.2f MB\n", name,
                        double(package.size()) / 1e6, double(html.size()) / 1e6);
            // _exit does not flush stdio, so the line would be lost without this.
            std::fflush(stdout);
            _exit(0);
        }
        waitpid(maker, nullptr, 0);
        peakOfThumbnailer(name, program, path);
        for (int cx : {256, 1024})
            timeCore(name, path, cx, fonts);
    }
    fs::remove_all(dir);
    return 0;
}
