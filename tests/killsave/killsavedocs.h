#pragma once

#include <QString>
#include <QStringList>

namespace orvel::test {

// One of the two documents a killed save alternates between. The letter and the length differ,
// so that neither a mix of the two nor a cut-off copy can pass for either.
struct KillSaveDoc
{
    QString html;
    QString text;
    // Found in the text of this document only: its first and its last paragraph.
    QString first;
    QString last;
};

// A has size paragraphs, B half as many again.
inline KillSaveDoc killSaveDoc(QChar letter, int size)
{
    const int paragraphs = letter == QLatin1Char('A') ? size : size + size / 2 + 1;
    KillSaveDoc doc;
    doc.first = QStringLiteral("KILLSAVE-%1-FIRST").arg(letter);
    doc.last = QStringLiteral("KILLSAVE-%1-LAST").arg(letter);
    QStringList lines{doc.first};
    for (int i = 1; i <= paragraphs; ++i)
        lines << QStringLiteral("Document %1, paragraphe %2 : été, garçon, cœur.")
                     .arg(letter)
                     .arg(i);
    lines << doc.last;
    for (const QString& line : lines)
        doc.html += QStringLiteral("<p>") + line + QStringLiteral("</p>");
    doc.text = lines.join(QLatin1Char('\n'));
    return doc;
}

} // namespace orvel::test
