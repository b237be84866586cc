// Saves a document over a file through DocumentService, as the program does, so that a test can
// kill it at any moment. Usage: killsave_child DATA TARGET LETTER SIZE [--loop]
// DATA holds the data folder (shared by every run: converter profile, working folders); the
// format is TARGET's extension. Prints "ready", then each progress message and "saved" after
// each save, one per line; --loop saves LETTER, then the other letter, and so on until killed,
// printing "ready" only (a full pipe must not stall it).
#include "documentexception.h"
#include "documentservice.h"
#include "killsavedocs.h"
#include "portablepaths.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

using namespace orvel;

namespace {

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool loop = args.size() == 5 && args[4] == QLatin1String("--loop");
    const std::optional<DocFormat> format
        = args.size() >= 4 ? DocFormats::fromPath(args[1]) : std::nullopt;
    if ((args.size() != 4 && !loop) || !format || args[2].size() != 1) {
        std::fputs("usage: killsave_child DATA TARGET LETTER SIZE [--loop]\n", stderr);
        return 2;
    }
    const QString target = args[1];
    QChar letter = args[2][0];
    const int size = args[3].toInt();
    try {
        // Runs share the data folder, as a companion tool shares it with the program.
        PortablePaths::init({.baseDir = args[0],
                             .canWrite = [](const QString&) { return true; },
                             .emptyTmp = false});
        say(QStringLiteral("ready"));
        const ProgressCallback progress = loop ? ProgressCallback() : ProgressCallback(say);
        do {
            const test::KillSaveDoc doc = test::killSaveDoc(letter, size);
            DocumentService::instance().save(doc.html, doc.html, *format, progress, PageSetup(),
                                             target, doc.text);
            if (!loop)
                say(QStringLiteral("saved"));
            letter = letter == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        } while (loop);
    } catch (const DocumentException& e) {
        std::fprintf(stderr, "killsave_child: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        std::fprintf(stderr, "killsave_child: %s\n", e.what());
        return 1;
    }
    return 0;
}
