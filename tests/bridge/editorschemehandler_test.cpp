#include "bridgetestsupport.h"
#include "editorpage.h"
#include "editorschemehandler.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct ResolveCase
{
    const char* name;
    const char* url;
    const char* expected; // path relative to the root, or nullptr when refused
};

} // namespace

TEST(EditorSchemeHandler, ResolvesOnlyFilesInsideTheAssetsFolder)
{
    test::TempDir dir;
    dir.write(QStringLiteral("assets/editor/index.html"), "<p>page</p>");
    dir.write(QStringLiteral("assets/editor/assets/app.js"), "1");
    dir.write(QStringLiteral("assets/editor/fonts/Caveat Regular.ttf"), "font");
    // Both files outside the root really exist, one level and two levels above it, so a refusal
    // below can't be explained by a missing target.
    dir.write(QStringLiteral("assets/secret.txt"), "secret");
    dir.write(QStringLiteral("outside.txt"), "outside");
    const QString root = dir.file(QStringLiteral("assets/editor"));
    QFile::link(dir.file(QStringLiteral("outside.txt")), root + QStringLiteral("/link.txt"));
    // This link leads to the root's parent, so "up/secret.txt" holds no dot-dot and leaves the
    // root only once the link is followed.
    QFile::link(dir.file(QStringLiteral("assets")), root + QStringLiteral("/up"));
    QFile::link(root + QStringLiteral("/assets/app.js"), root + QStringLiteral("/inside.js"));

    // Escapes count in their decoded form: "assets%2f..%2f..%2fsecret.txt" becomes
    // "assets/../../secret.txt", which climbs from assets/editor to the existing
    // assets/secret.txt. With "%00", a C file call would stop at the NUL and open index.html.
    const ResolveCase cases[] = {
        {"page", "orvel://editor.orvel/index.html", "index.html"},
        {"root gives the page", "orvel://editor.orvel/", "index.html"},
        {"sub-folder", "orvel://editor.orvel/assets/app.js", "assets/app.js"},
        {"query ignored", "orvel://editor.orvel/assets/app.js?v=2", "assets/app.js"},
        {"escaped space", "orvel://editor.orvel/fonts/Caveat%20Regular.ttf",
         "fonts/Caveat Regular.ttf"},
        {"link staying inside", "orvel://editor.orvel/inside.js", "assets/app.js"},
        // Refused:
        {"other host", "orvel://other.host/index.html", nullptr},
        {"other scheme", "https://editor.orvel/index.html", nullptr},
        {"host as a prefix", "orvel://editor.orvel.example/index.html", nullptr},
        {"escaped dot-dot", "orvel://editor.orvel/%2e%2e/secret.txt", nullptr},
        {"escaped slash dot-dot", "orvel://editor.orvel/assets%2f..%2f..%2fsecret.txt", nullptr},
        {"backslash", "orvel://editor.orvel/..%5csecret.txt", nullptr},
        {"link out of the folder", "orvel://editor.orvel/link.txt", nullptr},
        {"folder link out", "orvel://editor.orvel/up/secret.txt", nullptr},
        {"missing file", "orvel://editor.orvel/nothing.js", nullptr},
        {"folder", "orvel://editor.orvel/assets", nullptr},
        {"nul byte", "orvel://editor.orvel/index.html%00.js", nullptr},
    };
    // Results come back with links followed, as "inside.js" giving "assets/app.js" shows, so the
    // expected path must start from the canonical root too.
    const QString canonicalRoot = QDir(root).canonicalPath();
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> got = EditorSchemeHandler::resolve(root, QUrl(c.url));
        if (c.expected) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, canonicalRoot + QLatin1Char('/') + QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(got.has_value()) << got.value_or(QString()).toStdString();
        }
    }
    // Without a root, even the page URL accepted above is refused.
    EXPECT_FALSE(EditorSchemeHandler::resolve(QString(), QUrl("orvel://editor.orvel/index.html")));
}

TEST(EditorSchemeHandler, ServesScriptsStylesAndFontsWithTheirTypes)
{
    // Browsers refuse module scripts that lack a JavaScript type. "a.MJS" shows that the case of
    // the suffix doesn't matter.
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "text/html"},   {"assets/index-3f2a.js", "text/javascript"},
        {"a.MJS", "text/javascript"},  {"assets/index.css", "text/css"},
        {"fonts/x.ttf", "font/ttf"},   {"fonts/x.woff2", "font/woff2"},
        {"logo.svg", "image/svg+xml"}, {"p.png", "image/png"},
    };
    for (const auto& [path, mime] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(EditorSchemeHandler::mimeType(QString::fromUtf8(path)), QByteArray(mime));
    }
}

TEST(EditorPage, GrantsClipboardReadingToTheEditorHostOnly)
{
    using P = EditorPage::Permission;
    struct Case
    {
        const char* url;
        P kind;
        bool allowed;
    };
    const Case cases[] = {
        {"orvel://editor.orvel/index.html", P::clipboardRead, true},
        {"orvel://editor.orvel/", P::clipboardRead, true},
        {"orvel://editor.orvel/index.html", P::other, false},
        {"orvel://editor.orvel.evil.example/", P::clipboardRead, false},
        {"https://editor.orvel/index.html", P::clipboardRead, false},
        {"https://example.com/?editor.orvel", P::clipboardRead, false},
        {"https://example.com/", P::other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The last argument must not change the answer: scheme, host and kind decide alone.
        for (bool user : {false, true})
            EXPECT_EQ(EditorPage::onPermission(QUrl(c.url), c.kind, user), c.allowed);
    }
}
