/*
 * Checks that assembled() replaces each src reference found in the picture table with that
 * picture's data and leaves the rest of the HTML as it was. The cases cover repeated, unknown and
 * unclosed references, and an empty table.
 */
#include "snapshothtml.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(SnapshotHtml, PutsEachPictureBackWhereItsReferenceStands)
{
    // The second value already holds an escaped ampersand, and the expected HTML shows it inserted
    // as it stands, not escaped again.
    const QHash<QString, QString> pictures{{QStringLiteral("ref-1"), QStringLiteral("data:A")},
                                           {QStringLiteral("ref-2"), QStringLiteral("data:B&amp;")}};
    struct Case
    {
        const char* name;
        QString html;
        QString expected;
    };
    const Case cases[] = {
        {"none", QStringLiteral("<p>texte</p>"), QStringLiteral("<p>texte</p>")},
        {"two and one twice",
         QStringLiteral("<img src=\"ref-1\"><p>é</p><img src=\"ref-2\" alt=\"\"><img src=\"ref-1\">"),
         QStringLiteral("<img src=\"data:A\"><p>é</p><img src=\"data:B&amp;\" alt=\"\"><img src=\"data:A\">")},
        {"unknown reference kept", QStringLiteral("<img src=\"ref-9\">"), QStringLiteral("<img src=\"ref-9\">")},
        {"typed text that looks like one",
         QStringLiteral("<p>src=\"x\" puis src=\"ref-1</p>"),
         QStringLiteral("<p>src=\"x\" puis src=\"ref-1</p>")},
        {"unclosed at the end", QStringLiteral("<img src=\"ref-1"), QStringLiteral("<img src=\"ref-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the comma inside the braces.
        EXPECT_EQ((SnapshotHtml{c.html, pictures}.assembled()), c.expected);
    }
    EXPECT_EQ((SnapshotHtml{QStringLiteral("<img src=\"ref-1\">"), {}}.assembled()),
              QStringLiteral("<img src=\"ref-1\">"));
}
