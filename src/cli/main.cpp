// orvel-doc: the document service from the command line, for batch work, tests and benchmarks.
#include "documentexception.h"
#include "documentservice.h"
#include "fileio.h"
#include "htmltools.h"
#include "jsonstore.h"
#include "localization.h"
#include "portablepaths.h"
#include "settingsservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <filesystem>
#include <iostream>

using namespace orvel;

namespace {

// Exit status for a command line that cannot be understood, kept apart from kFailure so that a
// calling script can tell a wrong call from a document that failed.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

void usage()
{
    std::cerr << "usage:\n"
                 "  orvel-doc open FILE [--html OUT] [--page OUT.json] [--pdf-mode editable|faithful]\n"
                 "  orvel-doc save --html IN [--text IN.txt] [--page PAGE.json] OUT.<ext>\n";
}

void fail(const QString& message)
{
    std::cerr << "orvel-doc: " << message.toStdString() << std::endl;
}

// Plain text of editor HTML for .txt targets when no text file is given: one line per block.
QString plainTextOf(const QString& html)
{
    QString text = html;
    // Only br and closing block tags become line breaks; opening tags add nothing. This has to run
    // before the general tag removal, which would erase the block boundaries: "<p>a<br>b</p>"
    // becomes "a", "b" and a final break.
    static const QRegularExpression breaks(
        QStringLiteral("<br\\s*/?>|</(p|h[1-6]|li|div|tr|blockquote|pre)\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.replace(breaks, QStringLiteral("\n"));
    text.remove(tags);
    // Entities are decoded after the tags are gone; otherwise a literal "&lt;b&gt;" in the text
    // would turn into "<b>" and be removed as markup.
    text.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Ampersands come last so that nothing is decoded twice: "&amp;lt;" must end as "&lt;", not as
    // "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    // The last block's closing tag leaves one break too many: "<p>a</p><p>b</p>" gives "a\nb\n"
    // and is cut to "a\nb". Just one break goes, so trailing empty paragraphs still count.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Options and the file may come in either order. An option without its value, an unknown option or
// a second file falls to the last branch and ends with the usage text.
int runOpen(const QStringList& args)
{
    QString file, htmlOut, pageOut;
    PdfOpenMode mode = PdfOpenMode::editable;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Guards the ++i in the branches below, which consumes the value. The value is taken as it
        // stands, even when it begins with "--".
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--html") && hasValue)
            htmlOut = args[++i];
        else if (a == QLatin1String("--page") && hasValue)
            pageOut = args[++i];
        else if (a == QLatin1String("--pdf-mode") && hasValue) {
            const QString m = args[++i];
            if (m == QLatin1String("faithful"))
                mode = PdfOpenMode::faithful;
            else if (m != QLatin1String("editable"))
                return usage(), kUsageError;
        } else if (!a.startsWith(QLatin1String("--")) && file.isEmpty())
            file = a;
        else
            return usage(), kUsageError;
    }
    if (file.isEmpty())
        return usage(), kUsageError;
    const LoadedDocument doc = DocumentService::instance().open(file, {}, mode);
    if (htmlOut.isEmpty()) {
        // Written as raw UTF-8 bytes, so the output does not depend on the terminal's or the
        // locale's encoding.
        const QByteArray bytes = doc.html.toUtf8();
        std::cout.write(bytes.constData(), bytes.size());
        std::cout << std::endl;
    } else {
        writeStringAtomic(htmlOut, doc.html);
    }
    if (!pageOut.isEmpty())
        writeJsonAtomic(pageOut, doc.pageSetup.toJson());
    return 0;
}

// Needs an HTML input and one output path; the text and page files are optional. Arguments are
// parsed by the same rules as in runOpen.
int runSave(const QStringList& args)
{
    QString htmlIn, textIn, pageIn, out;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--html") && hasValue)
            htmlIn = args[++i];
        else if (a == QLatin1String("--text") && hasValue)
            textIn = args[++i];
        else if (a == QLatin1String("--page") && hasValue)
            pageIn = args[++i];
        else if (!a.startsWith(QLatin1String("--")) && out.isEmpty())
            out = a;
        else
            return usage(), kUsageError;
    }
    if (htmlIn.isEmpty() || out.isEmpty())
        return usage(), kUsageError;
    // The output path alone decides the format, and it is checked before any input is read, so an
    // unsupported target fails without touching the files.
    const std::optional<DocFormat> format = DocFormats::fromPath(out);
    if (!format)
        throw DocumentException(DocumentErrorCode::unsupportedFormat);
    const QString html = HtmlTools::decodeBytes(readFileBytes(htmlIn));
    PageSetup page;
    if (!pageIn.isEmpty()) {
        const QByteArray bytes = readFileBytes(pageIn);
        // Caught here because a JSON parse error is neither of the exception types main handles
        // and would otherwise end the process. The message can also name the page file this way.
        try {
            page = PageSetup::fromJson(Json::parse(bytes.constBegin(), bytes.constEnd()));
        } catch (const std::exception& e) {
            fail(tr(QStringLiteral("mise en page illisible dans %1 : %2"),
                    QStringLiteral("unreadable page setup in %1: %2"))
                     .arg(pageIn, QString::fromLocal8Bit(e.what())));
            return kFailure;
        }
    }
    // A text file given with --text takes precedence; otherwise the text is derived from the HTML.
    const QString text = textIn.isEmpty() ? plainTextOf(html)
                                          : DocumentService::decodeText(readFileBytes(textIn));
    DocumentService::instance().save(html, html, *format, {}, page, out, text);
    return 0;
}

} // namespace

// Sets up the data folder and settings, then dispatches on the first argument. The return values
// of runOpen and runSave become the exit status; the handled exceptions print one message and end
// in kFailure.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // arguments() needs the application object created above; mid(1) drops the program's name,
    // leaving the subcommand at index 0.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Tested before the initialisation, so a bare call prints the usage without going near the
    // user's data folder.
    if (args.isEmpty())
        return usage(), kUsageError;
    try {
        // The user's data folder and language. Only the working folders of processes that
        // ended go (a killed run's among them); running ones keep theirs, and this run's own
        // goes when it returns.
        PortablePaths::init();
        SettingsService::init();
    } catch (const std::filesystem::filesystem_error& e) {
        fail(S::current().dataErrorMessage(QString::fromStdString(e.path1().string()),
                                           QString::fromStdString(e.code().message())));
        return kFailure;
    }
    try {
        if (args[0] == QLatin1String("open"))
            return runOpen(args.mid(1));
        if (args[0] == QLatin1String("save"))
            return runSave(args.mid(1));
        usage();
        return kUsageError;
    } catch (const DocumentException& e) {
        fail(e.message());
    } catch (const std::filesystem::filesystem_error& e) {
        fail(S::current().fileError(QString::fromStdString(e.path1().string()),
                                    QString::fromStdString(e.code().message())));
    }
    return kFailure;
}
