#include "lopipeline.h"

#include <gtest/gtest.h>

using namespace orvel;

// What styles give reaches the page as the head's style blocks; nothing from the body.
TEST(LoPipeline, HeadStyles)
{
    struct Row
    {
        const char* name;
        QString document;
        QString styles;
    };
    const QString rule = QStringLiteral("<style type=\"text/css\">\n\t\th1 { color: #2f5496 }\n"
                                        "\t</style>");
    const Row rows[] = {
        {"the converter's head",
         QStringLiteral("<html><head><meta charset=\"utf-8\"/>%1</head><body><p>x</p></body>")
             .arg(rule),
         rule},
        {"two blocks, upper case",
         QStringLiteral("<HEAD><STYLE>p { }</STYLE><title>t</title><style media=\"x\">a { }"
                        "</style ></HEAD><BODY lang=\"fr\">"),
         QStringLiteral("<STYLE>p { }</STYLE><style media=\"x\">a { }</style >")},
        {"a style inside the body is not the head's",
         QStringLiteral("<head></head><body><style>p { }</style></body>"), QString()},
        {"no body at all", QStringLiteral("<style>p { }</style><p>x</p>"), QString()},
        {"no style", QStringLiteral("<head><title>t</title></head><body></body>"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LoPipeline::headStyles(row.document).toStdString(), row.styles.toStdString());
    }
}
