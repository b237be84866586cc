/*
 * Checks that the name and folder of a temporary working copy are turned back into those of the
 * user's real file. inText does this for plain text and inHtml for HTML, both from the same
 * working folder and real path. Those paths hold spaces, an accent, angle brackets and an
 * upper-case extension, so that matching and escaping are tried on awkward names.
 */
#include "workingnames.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(WorkingNames, TheConvertersCopyBecomesTheRealFile)
{
    const QString tmp = QStringLiteral("/home/léa/.local/share/ORVEL WORD/ORVEL_DATA/tmp");
    const QString real = QStringLiteral("/home/léa/Documents/Devis <2026>.DOC");
    // The html member holds the expected plain text: its angle brackets stay unescaped here.
    const struct
    {
        const char* text;
        const char* html;
    } cases[] = {
        // A full path, the folder alone, and the copy's own name.
        {"/home/léa/.local/share/ORVEL WORD/ORVEL_DATA/tmp/lo-Ab12x/doc.doc",
         "/home/léa/Documents/Devis <2026>.DOC"},
        {"Dossier : /home/léa/.local/share/ORVEL WORD/ORVEL_DATA/tmp/lo-Ab12x",
         "Dossier : /home/léa/Documents"},
        {"doc.doc", "Devis <2026>.DOC"},
        {"Fichier doc.doc, page 2", "Fichier Devis <2026>.DOC, page 2"},
        // Words that only look like it stay.
        {"Voir doc.pdf et mydoc.doc et le doc", "Voir doc.pdf et mydoc.doc et le doc"},
        {"/tmp/lo-Ab12x/doc.doc", "/tmp/lo-Ab12x/doc.doc"},
    };
    // In the last row the folder has the right shape but does not lie under tmp, so the whole path
    // stays, even the doc.doc at its end.
    for (const auto& c : cases) {
        EXPECT_EQ(WorkingNames::inText(QString::fromUtf8(c.text), tmp, real),
                  QString::fromUtf8(c.html))
            << c.text;
    }

    // In HTML the name is escaped, and the bare copy name is changed only inside its field.
    const QString html = QStringLiteral(
        "<p>doc.doc <sdfield type=FILENAME format=NAME>doc.doc</sdfield> "
        "<sdfield type=FILENAME format=NAME>doc</sdfield> <sdfield type=PAGE>doc</sdfield> "
        "<sdfield type=FILENAME format=PATHNAME>%1/lo-9z/doc.doc</sdfield></p>")
                             .arg(tmp);
    // A field showing the name without its extension gets the real name without its own. The first
    // doc.doc is body text and the PAGE field is of another type, so both stay.
    EXPECT_EQ(WorkingNames::inHtml(html, tmp, real).toStdString(),
              "<p>doc.doc <sdfield type=FILENAME format=NAME>Devis &lt;2026&gt;.DOC</sdfield> "
              "<sdfield type=FILENAME format=NAME>Devis &lt;2026&gt;</sdfield> "
              "<sdfield type=PAGE>doc</sdfield> <sdfield type=FILENAME format=PATHNAME>"
              "/home/léa/Documents/Devis &lt;2026&gt;.DOC</sdfield></p>");
}
