/*
 * Rebuilds a page's HTML in one pass from left to right, copying the text between src attributes
 * and swapping each known reference for its picture's text.
 */
#include "snapshothtml.h"

namespace orvel {

QString SnapshotHtml::assembled() const
{
    if (pictures.isEmpty())
        return html;
    static const QString opening = QStringLiteral("src=\"");
    qsizetype size = html.size();
    for (const QString& value : pictures)
        size += value.size();
    QString out;
    out.reserve(size);
    qsizetype from = 0;
    for (qsizetype at = html.indexOf(opening); at >= 0; at = html.indexOf(opening, from)) {
        const qsizetype start = at + opening.size();
        const qsizetype end = html.indexOf(u'"', start);
        if (end < 0)
            break;
        const auto found = pictures.constFind(html.mid(start, end - start));
        if (found != pictures.constEnd()) {
            out.append(QStringView(html).mid(from, start - from));
            out.append(*found);
            // Resuming at the closing quote keeps it in the output and keeps inserted picture text
            // out of the search, which runs on html alone.
            from = end;
        } else {
            out.append(QStringView(html).mid(from, end - from));
            from = end;
        }
    }
    out.append(QStringView(html).mid(from));
    return out;
}

} // namespace orvel
