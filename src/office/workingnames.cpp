/*
 * Replaces traces of a converted working copy in text with the user's own file. Both entry points
 * first swap whole paths under the temporary folder, then the copy's bare file name. Plain text
 * gets the name swap everywhere but only with its suffix, while HTML gets it only inside file-name
 * fields, where a lone "doc" counts too. Text outside the matches is carried over unchanged.
 */
#include "workingnames.h"

#include "htmltools.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvel::WorkingNames {

namespace {

// A work folder of the temporary folder, with the copy's name when it follows.
QRegularExpression workPath(const QString& tmpDir)
{
    // Cleaning drops a trailing slash, so exactly one stands before the work folder; escaping
    // keeps dots in the path literal.
    const QString root = QRegularExpression::escape(QDir::cleanPath(tmpDir));
    return QRegularExpression(root + QStringLiteral("/[A-Za-z]+-[^/\\s<>\"']+(/doc(\\.\\w+)?)?"));
}

QString replacePaths(const QString& text, const QString& tmpDir, const QFileInfo& real, bool html)
{
    // An empty root would leave a pattern that matches unrelated absolute paths.
    if (tmpDir.isEmpty())
        return text;
    const QRegularExpression re = workPath(tmpDir);
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Group 1 tells a file from its folder: with "/t" as root, "/t/lo-Ab12/doc.doc" becomes
        // the real file's path and "/t/lo-Ab12" its folder's.
        const QString path = QDir::toNativeSeparators(
            m.capturedLength(1) > 0 ? real.absoluteFilePath() : real.absolutePath());
        out += html ? HtmlTools::escape(path) : path;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// "doc.doc" standing as a word of its own; "doc" alone too where it can only be the copy.
QString replaceCopyName(const QString& text, const QFileInfo& real, bool html, bool bare)
{
    static const QRegularExpression copy(
        QStringLiteral("(?<![\\w./\\\\-])doc(\\.\\w+)?(?![\\w/\\\\-])"));
    QString out;
    qsizetype last = 0;
    for (auto it = copy.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The copy keeps the original's suffix in lower case; other words stay.
        const QString suffix = m.captured(1);
        // For "Report.DOC", "doc.doc" is replaced and "doc.pdf" is not. A skipped match leaves
        // last alone, so its text is copied with the next piece.
        if (suffix.isEmpty() ? !bare : suffix.mid(1) != real.suffix().toLower())
            continue;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = suffix.isEmpty() ? real.completeBaseName() : real.fileName();
        out += html ? HtmlTools::escape(name) : name;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString inText(const QString& text, const QString& tmpDir, const QString& realPath)
{
    const QFileInfo real(realPath);
    return replaceCopyName(replacePaths(text, tmpDir, real, false), real, false, false);
}

QString inHtml(const QString& html, const QString& tmpDir, const QString& realPath)
{
    const QFileInfo real(realPath);
    const QString paths = replacePaths(html, tmpDir, real, true);
    static const QRegularExpression field(
        QStringLiteral("(<sdfield\\b[^>]*\\btype=\"?FILENAME\\b[^>]*>)([^<]*)(</sdfield>)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = field.globalMatch(paths); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only group 2, the text between the tags, is rewritten; the tags are copied as they
        // stand.
        out += QStringView(paths).mid(last, m.capturedStart(2) - last);
        out += replaceCopyName(m.captured(2), real, true, true);
        last = m.capturedEnd(2);
    }
    out += QStringView(paths).mid(last);
    return out;
}

} // namespace orvel::WorkingNames
