/*
 * Rewrites HTML held in strings and turns plain text and picture files into HTML. The functions
 * that edit markup find their places with regular expressions, copy the stretches between them and
 * return the input itself when nothing changes; no parser is involved, so markup the patterns miss
 * stays as it is. For pictures, inlineImages() finds the references, toDataUrl() applies the
 * folder and size limits, resolve() makes the path and pictureMime() judges the bytes. Apart from
 * constant tables and compiled patterns, no state is kept between calls.
 */
#include "htmltools.h"

#include "diagnostics.h"
#include "fileio.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <filesystem>
#include <vector>

namespace orvel::HtmlTools {

QString wrapDocument(const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>")
           + escape(QStringLiteral("Document"))
           + QStringLiteral("</title><style>body{font-family:Calibri,Carlito,sans-serif;"
                            "font-size:11pt}p{margin:0 0 0.21cm 0}table{border-collapse:collapse}"
                            "</style></head><body>")
           + body + QStringLiteral("</body></html>");
}

namespace {

// Elements whose own text gets a direction. Containers such as ul, table and tr are absent, so
// withTextDirection() passes over them as it does over inline tags.
bool isBlock(QStringView name)
{
    static const QStringList blocks{
        QStringLiteral("p"),       QStringLiteral("h1"), QStringLiteral("h2"),
        QStringLiteral("h3"),      QStringLiteral("h4"), QStringLiteral("h5"),
        QStringLiteral("h6"),      QStringLiteral("li"), QStringLiteral("td"),
        QStringLiteral("th"),      QStringLiteral("div"), QStringLiteral("blockquote"),
        QStringLiteral("pre"),     QStringLiteral("caption"), QStringLiteral("dt"),
        QStringLiteral("dd")};
    return blocks.contains(name, Qt::CaseInsensitive);
}

enum class Strong { none, leftToRight, rightToLeft };

// The first strong direction in text (character references count as neutral).
Strong firstStrong(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A reference such as &nbsp; is jumped over whole, or the letters of its name would
            // count as left-to-right. With no semicolon within 32 characters, the ampersand is an
            // ordinary neutral character.
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            if (end > i && end - i <= 32) {
                i = end;
                continue;
            }
        }
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirL:
            return Strong::leftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Strong::rightToLeft;
        default:
            break;
        }
    }
    return Strong::none;
}

} // namespace

// Walks the tags in order and judges the text between them, with at most one undecided block in
// pending. Take a paragraph holding a bold "12" and then a Hebrew word: the b tags leave it
// pending, the digits decide nothing, and the Hebrew word earns it dir="rtl".
QString withTextDirection(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)\\b[^>]*>"));
    static const QRegularExpression dir(QStringLiteral("\\sdir\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    std::vector<qsizetype> inserts;
    // Where the open block's dir would go, while its direction is undecided.
    qsizetype pending = -1;
    qsizetype textFrom = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (pending >= 0) {
            // This text comes before the current tag, so it is judged before that tag can change
            // pending. Left-to-right text settles the block too: Hebrew later in it changes
            // nothing.
            const Strong s = firstStrong(QStringView(html).mid(textFrom,
                                                               m.capturedStart() - textFrom));
            if (s == Strong::rightToLeft)
                inserts.push_back(pending);
            if (s != Strong::none)
                pending = -1;
        }
        textFrom = m.capturedEnd();
        if (!isBlock(m.capturedView(2)))
            continue;
        // A nested block or the block's end: its own text is over.
        pending = -1;
        if (m.capturedLength(1) == 0 && !dir.match(m.capturedView(0)).hasMatch()) {
            // The attribute has to land inside the tag, before its closing bracket or the slash of
            // a self-closing tag. A bare p tag at offset 0 has its bracket at 2, so the insertion
            // point is 2.
            qsizetype at = m.capturedEnd() - 1;
            if (html[at - 1] == QLatin1Char('/'))
                --at;
            pending = at;
        }
    }
    if (pending >= 0 && firstStrong(QStringView(html).mid(textFrom)) == Strong::rightToLeft)
        inserts.push_back(pending);
    if (inserts.empty())
        return html;
    QString out;
    out.reserve(html.size() + qsizetype(inserts.size()) * 10);
    qsizetype copied = 0;
    // The insertion points were recorded in document order, so one forward pass places them all.
    for (qsizetype at : inserts) {
        out += QStringView(html).mid(copied, at - copied);
        out += QLatin1String(" dir=\"rtl\"");
        copied = at;
    }
    out += QStringView(html).mid(copied);
    return out;
}

// The href "#sdfootnote1sym" asks for an element with the id "sdfootnote1". If there is none, or
// the anchor has no such href, its start and end tags are dropped and the content between them
// stays.
QString withoutDanglingNotes(const QString& html)
{
    static const QRegularExpression anchor(
        QStringLiteral("<a\\b[^>]*\\bclass\\s*=\\s*[\"']?[^\"'>]*?\\bsd(?:foot|end)noteanc\\b"
                       "[^>]*>([\\s\\S]*?)</a>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression target(
        QStringLiteral("\\bhref\\s*=\\s*[\"']?#(sd(?:foot|end)note\\d+)sym\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringView start = m.capturedView(0).left(m.capturedView(0).indexOf(u'>') + 1);
        const QRegularExpressionMatch t = target.match(start.toString());
        if (t.hasMatch()) {
            // A quote, space or bracket has to follow the id, so that sdfootnote1 is not found in
            // sdfootnote12. The captured id is letters and digits and needs no regex escaping.
            const QRegularExpression body(
                QStringLiteral("\\bid\\s*=\\s*[\"']?%1[\"'\\s>]").arg(t.captured(1)));
            if (body.match(html).hasMatch())
                continue;
        }
        out += QStringView(html).mid(copied, m.capturedStart() - copied);
        out += m.capturedView(1);
        copied = m.capturedEnd();
    }
    if (copied == 0)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}

// Works in a single pass over the source, so the ampersands it writes are not escaped again.
// Quotes stay as they are.
QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString fromPlainText(const QString& text)
{
    QString normalised = text;
    // The pair goes first, or one Windows line break would become two. "a\r\nb\r" turns into
    // "a\nb\n", splits into a, b and an empty string, and ends as two paragraphs.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // The size test spares the single empty line of an empty text, which gives one empty
    // paragraph.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    out.reserve(text.size() + lines.size() * 7);
    for (const QString& line : lines)
        out += QLatin1String("<p>") + escape(line) + QLatin1String("</p>");
    return out;
}

bool isAbsoluteReference(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        return true;
    return path.size() >= 3 && path[0].isLetter() && path[1] == QLatin1Char(':')
           && (path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}

// Neither existence nor location is checked here, and ".." parts stay in the path; toDataUrl()
// tests where it leads.
std::optional<QString> resolve(const QString& reference, const QString& baseFolder)
{
    const QString lower = reference.toLower();
    if (lower.startsWith(QLatin1String("http:")) || lower.startsWith(QLatin1String("https:")))
        return std::nullopt;
    if (lower.startsWith(QLatin1String("file:"))) {
        const QUrl url(reference, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        const QString local = url.toLocalFile();
        if (local.isEmpty())
            return std::nullopt;
        return local;
    }
    // Query and fragment are cut before percent-decoding, so an encoded # survives:
    // "a%23b.png?x=1" becomes "a%23b.png", then "a#b.png".
    QString path = reference.section(QLatin1Char('?'), 0, 0);
    path = path.section(QLatin1Char('#'), 0, 0);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (!isAbsoluteReference(path)) {
#ifndef Q_OS_WIN
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
        path = baseFolder.endsWith(QLatin1Char('/')) ? baseFolder + path
                                                     : baseFolder + QLatin1Char('/') + path;
    }
    return path;
}

// Goes by the name alone, unlike pictureMime(). For "a.b/c" the extension reads ".b/c", which
// matches no entry and gives the fallback type.
QString mimeOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : path.mid(dot).toLower();
    static const std::pair<const char*, const char*> table[] = {
        {".png", "image/png"},     {".jpg", "image/jpeg"},    {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},     {".bmp", "image/bmp"},     {".svg", "image/svg+xml"},
        {".webp", "image/webp"},   {".wmf", "image/wmf"},     {".emf", "image/emf"},
    };
    for (const auto& [e, type] : table) {
        if (ext == QLatin1String(e))
            return QString::fromLatin1(type);
    }
    return QStringLiteral("application/octet-stream");
}

std::optional<QString> pictureMime(const QByteArray& bytes)
{
    // What the bytes are, not what the name says; and they must decode.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    static const std::pair<const char*, const char*> shown[] = {
        {"png", "image/png"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"}, {"webp", "image/webp"}, {"svg", "image/svg+xml"},
    };
    const QByteArray format = reader.format();
    for (const auto& [name, mime] : shown) {
        // Recognising the format does not need the whole picture, so read() decodes it to reject
        // data that only starts like one.
        if (format == name)
            return reader.read().isNull() ? std::nullopt
                                          : std::optional<QString>(QString::fromLatin1(mime));
    }
    return std::nullopt;
}

std::optional<QString> toDataUrl(const QString& reference, const QString& baseFolder)
{
    if (reference.isEmpty() || reference.startsWith(QLatin1String("data:")))
        return std::nullopt;
    const std::optional<QString> file = resolve(reference, baseFolder);
    if (!file)
        return std::nullopt;
    // Links followed: only files inside the document's own folder tree, so that a document
    // cannot carry away /etc/passwd or a private file beside it in a parent folder.
    const QString real = QFileInfo(*file).canonicalFilePath();
    // The trailing slash ends the prefix test at a folder boundary: "/docs/ab/x.png" does not
    // start with "/docs/a/".
    QString root = QFileInfo(baseFolder).canonicalFilePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // canonicalFilePath() is empty for a path that does not exist. An empty root has become "/"
    // above, a prefix of every absolute Unix path, and the size test refuses it, along with the
    // file system root itself.
    if (real.isEmpty() || root.size() < 2 || !real.startsWith(root) || !QFileInfo(real).isFile()) {
        diag(QStringLiteral("Image hors du dossier du document ignorée : %1").arg(reference.left(200)));
        return std::nullopt;
    }
    // Tested before reading, so that an oversized file is not loaded first. Base64 adds a third:
    // 15 MiB of picture makes 20 MiB of text.
    if (QFileInfo(real).size() > kMaxPictureBytes) {
        diag(QStringLiteral("Image trop grande ignorée : %1").arg(real));
        return std::nullopt;
    }
    try {
        const QByteArray bytes = readFileBytes(real);
        const std::optional<QString> mime = pictureMime(bytes);
        if (!mime) {
            diag(QStringLiteral("Fichier qui n'est pas une image ignoré : %1").arg(real));
            return std::nullopt;
        }
        return QStringLiteral("data:") + *mime + QStringLiteral(";base64,")
               + QString::fromLatin1(bytes.toBase64());
    } catch (const std::filesystem::filesystem_error& e) {
        diag(QStringLiteral("Image illisible %1 : %2")
                 .arg(real, QString::fromLocal8Bit(e.code().message())));
        return std::nullopt;
    }
}

QString inlineImages(const QString& html, const QString& baseFolder)
{
    // Group 1 is the tag up to the value, group 2 the opening quote that \2 requires again at the
    // end, group 3 the reference. An unquoted src does not match.
    static const QRegularExpression re(
        QStringLiteral("(<img\\b[^>]*?\\bsrc\\s*=\\s*)([\"'])([^\"']*)\\2"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QString> url = toDataUrl(m.captured(3), baseFolder);
        if (!url)
            continue;
        out += QStringView(html).mid(last, m.capturedStart() - last);
        out += m.captured(1) + QLatin1Char('"') + *url + QLatin1Char('"');
        last = m.capturedEnd();
    }
    if (last == 0)
        return html;
    out += QStringView(html).mid(last);
    return out;
}

// If the closing tag is missing or stands before the opening one, the whole text is used, head
// included.
QString bodyOf(const QString& html)
{
    // Found by hand rather than with a greedy regex: the same result (first <body…>, last
    // </body>) without backtracking through megabytes of text.
    static const QRegularExpression open(QStringLiteral("<body[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString body = html;
    const QRegularExpressionMatch m = open.match(html);
    if (m.hasMatch()) {
        const qsizetype close = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
        if (close >= m.capturedEnd())
            body = html.mid(m.capturedEnd(), close - m.capturedEnd());
    }
    qsizetype start = 0;
    qsizetype end = body.size();
    // isSpace() does not cover the byte-order mark U+FEFF, which decodeBytes() leaves in the text.
    const auto blank = [](QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; };
    while (start < end && blank(body[start]))
        ++start;
    while (end > start && blank(body[end - 1]))
        --end;
    return body.mid(start, end - start);
}

QString decodeBytes(const QByteArray& bytes)
{
    // Stateless makes a multi-byte sequence cut off at the end an error, not a remainder held for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Decoding happens on conversion to QString, so hasError() has an answer only after this line.
    // A lone byte E9 is invalid UTF-8 and becomes é through Latin-1, which accepts every byte.
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace orvel::HtmlTools
