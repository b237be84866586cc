// The real EditorBridge driving the real built editor page in Qt WebEngine, offscreen.
#include "bridgetestsupport.h"
#include "editorpage.h"
#include "pdfimporter.h"
#include "testsupport.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>

using namespace orvel;
using test::finish;
using test::start;

namespace {

QString paragraphs(int count, const QString& word = QStringLiteral("texte"))
{
    QString html;
    for (int i = 0; i < count; ++i) {
        html += QStringLiteral("<p>Paragraphe %1 : ").arg(i + 1);
        for (int w = 0; w < 40; ++w)
            html += word + QLatin1Char(' ');
        html += QStringLiteral("fin.</p>");
    }
    return html;
}

class EditorPageTest : public test::RealPageTest
{
protected:
    EditorBridge& bridge() { return *m_bridge; }

    Json request(const QString& name, const Json& args = Json::object())
    {
        const auto out = finish(m_bridge->request(name, args));
        EXPECT_TRUE(out.done) << name.toStdString();
        EXPECT_FALSE(out.error) << name.toStdString() << ": "
                                << out.error.value_or("").toStdString();
        return out.value.value_or(Json());
    }

    void exec(const QString& name, const Json& args = Json::object())
    {
        EXPECT_TRUE(finish(m_bridge->exec(name, args)).done) << name.toStdString();
    }

    QString html()
    {
        return finish(m_bridge->getHtml()).value.value_or(QString());
    }

    void setHtml(const QString& html)
    {
        const auto out = finish(m_bridge->setHtml(html));
        ASSERT_TRUE(out.done);
        ASSERT_FALSE(out.error) << out.error->toStdString();
    }

    // Waits until the page's statistics settle on a value that pred accepts.
    bool statsUntil(const std::function<bool(const DocStats&)>& pred, int timeoutMs = 15000)
    {
        return test::waitUntil([&] { return pred(m_bridge->stats()); }, timeoutMs);
    }

    // The page's answer to a script, or an invalid value when it does not answer in time.
    QVariant evaluate(const QString& script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        m_bridge->page()->runJavaScript(script, [result](const QVariant& v) { *result = v; });
        test::waitUntil([&] { return result->has_value(); }, 10000);
        return result->value_or(QVariant());
    }

    QWidget* keyTarget()
    {
        finish(m_bridge->focusEditor());
        QWidget* proxy = m_bridge->view()->focusProxy();
        return proxy ? proxy : m_bridge->view();
    }
};

} // namespace

TEST_F(EditorPageTest, BecomesReadyAndReportsStatistics)
{
    EXPECT_TRUE(bridge().isReady());
    setHtml(QStringLiteral("<p>Un deux trois.</p><p>Quatre</p>"));
    ASSERT_TRUE(statsUntil([](const DocStats& s) { return s.words == 4; }))
        << "words=" << bridge().stats().words;
    const DocStats s = bridge().stats();
    EXPECT_EQ(s.paragraphs, 2);
    EXPECT_EQ(s.pages, 1);
    EXPECT_EQ(s.currentPage, 1);
    EXPECT_EQ(s.charsNoSpaces, 18);
}

namespace {

// Over the size from which setHtml hands the document over through the channel.
QString longDocument()
{
    QString html;
    for (int i = 0; i < 2500; ++i)
        html += QStringLiteral("<p>paragraphe %1 é 😀 « texte »</p>").arg(i);
    return html;
}

} // namespace

TEST_F(EditorPageTest, SetHtmlThenGetHtmlGivesTheSameDocument)
{
    const QString picture = QStringLiteral(
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
        "z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    struct Case
    {
        const char* name;
        QString html;
        QStringList kept;  // fragments the page's HTML keeps
    };
    const Case cases[] = {
        {"formatting", QStringLiteral("<h1>Titre</h1><p><strong>gras</strong> <em>penché</em> "
                                      "<u>souligné</u> é à ç « » 😀</p>"),
         {QStringLiteral("Titre"), QStringLiteral("<strong>gras</strong>"),
          QStringLiteral("<em>penché</em>"), QStringLiteral("😀")}},
        {"lists and link",
         QStringLiteral("<ul><li><p>un</p></li><li><p>deux</p></li></ul><ol><li><p>trois</p></li>"
                        "</ol><p><a href=\"https://example.com/x\">lien</a></p>"),
         {QStringLiteral("<ul"), QStringLiteral("<ol"), QStringLiteral("https://example.com/x")}},
        {"table", QStringLiteral("<table><tbody><tr><th><p>A</p></th><th><p>B</p></th></tr>"
                                 "<tr><td><p>1</p></td><td><p>2</p></td></tr></tbody></table>"),
         {QStringLiteral("<table"), QStringLiteral("<td")}},
        {"picture with its wrap",
         QStringLiteral("<p>avant</p><p><img src=\"%1\" data-ov-wrap=\"squareLeft\" "
                        "data-ov-x=\"10\" data-ov-y=\"20\" data-ov-z=\"1\"></p><p>après</p>")
             .arg(picture),
         {picture, QStringLiteral("squareLeft")}},
        {"page break", QStringLiteral("<p>un</p><p style=\"page-break-before: always\">deux</p>"),
         {QStringLiteral("un"), QStringLiteral("deux")}},
        {"notes",
         QStringLiteral("<p>texte<span data-ov-footnote=\"foot\">note <strong>grasse</strong><br>"
                        "suite</span> fin<span data-ov-footnote=\"end\">finale</span></p>"),
         {QStringLiteral("<span data-ov-footnote=\"foot\">note <strong>grasse</strong><br>suite"
                         "</span>"),
          QStringLiteral("<span data-ov-footnote=\"end\">finale</span>")}},
        // Long enough to travel through the web channel rather than inside the script.
        {"long document", longDocument(),
         {QStringLiteral("paragraphe 0 é"), QStringLiteral("paragraphe 2499 é 😀")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHtml(c.html);
        const QString first = html();
        for (const QString& fragment : c.kept)
            EXPECT_TRUE(first.contains(fragment)) << fragment.toStdString() << "\n"
                                                  << first.toStdString();
        // Stored unchanged in native files: it must reload to the same document.
        setHtml(first);
        EXPECT_EQ(html(), first);
        EXPECT_EQ(bridge().pendingPayloads(), 0);
    }
}

// A snapshot takes the pictures apart from the HTML; put back, they give exactly the document.
TEST_F(EditorPageTest, SnapshotHtmlPutTogetherIsTheDocument)
{
    const QString png = QStringLiteral(
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
        "z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    // Quotes, an ampersand and a no-break space, which the HTML escapes inside an attribute.
    const QString svg = QStringLiteral(
        "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
        "<text>&amp;\u00a0\"</text></svg>");
    const QString body = QStringLiteral("<p>un <img src=\"%1\"> deux <img src=\"%2\"></p>"
                                        "<p>src=\"x\" tapé</p>").arg(png, svg.toHtmlEscaped());
    const QString two = body + longDocument();
    setHtml(two);

    SnapshotHtml first = finish(bridge().getSnapshotHtml()).value.value_or(SnapshotHtml());
    EXPECT_EQ(first.pictures.size(), 2);
    EXPECT_FALSE(first.html.contains(QStringLiteral("data:image")));
    EXPECT_EQ(first.assembled(), html());

    // The same pictures again, around changed text.
    setHtml(QStringLiteral("<h1>Titre</h1>") + two);
    const SnapshotHtml second = finish(bridge().getSnapshotHtml()).value.value_or(SnapshotHtml());
    EXPECT_EQ(second.pictures, first.pictures);
    EXPECT_EQ(second.assembled(), html());

    // A picture taken out is forgotten.
    setHtml(QStringLiteral("<p>un <img src=\"%1\"></p>").arg(png));
    const SnapshotHtml third = finish(bridge().getSnapshotHtml()).value.value_or(SnapshotHtml());
    EXPECT_EQ(third.pictures.size(), 1);
    EXPECT_EQ(third.assembled(), html());
}

TEST_F(EditorPageTest, ContentNeverRunsCode)
{
    setHtml(QStringLiteral(
        "<p onclick=\"alert(1)\">a<script>window.__pwned = 1</script>"
        "<img src=\"x\" onerror=\"window.__pwned = 2\"><a href=\"javascript:alert(1)\">b</a></p>"));
    const QString got = html();
    for (const char* bad : {"<script", "onclick", "onerror", "javascript:"})
        EXPECT_FALSE(got.contains(QString::fromUtf8(bad))) << bad << "\n" << got.toStdString();
    bool checked = false;
    QVariant pwned;
    bridge().page()->runJavaScript(QStringLiteral("window.__pwned === undefined"),
                                   [&](const QVariant& v) { pwned = v; checked = true; });
    ASSERT_TRUE(test::waitUntil([&] { return checked; }));
    EXPECT_EQ(pwned, QVariant(true));
}

TEST_F(EditorPageTest, BoldCommandMakesTheNextStateBold)
{
    setHtml(QStringLiteral("<p>bonjour le monde</p>"));
    QTest::keyClick(keyTarget(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return bridge().state().hasSelection; }))
        << "Ctrl+A selected nothing";
    ASSERT_FALSE(bridge().state().text.bold);
    QSignalSpy states(&bridge(), &EditorBridge::stateChanged);
    exec(QStringLiteral("bold"));
    ASSERT_TRUE(test::waitUntil([&] { return !states.isEmpty(); }));
    EXPECT_TRUE(states.first().at(0).value<EditorState>().text.bold);
    EXPECT_TRUE(html().contains(QStringLiteral("<strong>bonjour le monde</strong>")))
        << html().toStdString();
    exec(QStringLiteral("bold"));
    EXPECT_TRUE(test::waitUntil([&] { return !bridge().state().text.bold; }));
}

TEST_F(EditorPageTest, PageSetupChangesThePageCount)
{
    PageSetup page;
    finish(bridge().applyPageSetup(page));
    setHtml(paragraphs(30));
    ASSERT_TRUE(statsUntil([](const DocStats& s) { return s.pages > 1; }));
    const int a4Portrait = bridge().stats().pages;
    page.paper = PaperSize::a5;
    page.orientation = PageOrientation::landscape;
    finish(bridge().applyPageSetup(page));
    ASSERT_TRUE(statsUntil([&](const DocStats& s) { return s.pages > a4Portrait; }))
        << "A4 portrait " << a4Portrait << " pages, A5 landscape " << bridge().stats().pages;
    // A5 landscape holds well under half of an A4 portrait page.
    EXPECT_GE(bridge().stats().pages, 2 * a4Portrait);
    // Back to A4: the same count as before.
    finish(bridge().applyPageSetup(PageSetup()));
    EXPECT_TRUE(statsUntil([&](const DocStats& s) { return s.pages == a4Portrait; }))
        << bridge().stats().pages;
}

// A PDF opened as page pictures fills exactly one sheet per PDF page, a page of another shape
// included, and keeps doing so after the page gives its HTML back.
TEST_F(EditorPageTest, APdfOpenedAsPagePicturesGivesOneSheetPerPage)
{
    test::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("scan.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int i = 0; i < 5; ++i) {
            if (i > 0) {
                writer.setPageOrientation(i == 3 ? QPageLayout::Landscape : QPageLayout::Portrait);
                writer.newPage();
            }
            painter.drawText(QPointF(200, 400), QStringLiteral("Page %1").arg(i + 1));
        }
    }
    const LoadedDocument doc = PdfImporter(dir.path()).open(pdf, PdfOpenMode::faithful);
    finish(bridge().applyPageSetup(doc.pageSetup));
    setHtml(doc.html);
    ASSERT_TRUE(statsUntil([](const DocStats& s) { return s.pages >= 5; }, 20000))
        << bridge().stats().pages;
    // Laid out once more after the pictures have decoded: still one sheet each.
    QTest::qWait(500);
    EXPECT_EQ(bridge().stats().pages, 5);

    const QString again = html();
    {
        static const QRegularExpression tag(QStringLiteral("<p[^>]*>"));
        QStringList tags;
        for (const QRegularExpressionMatch& m : tag.globalMatch(again))
            tags << m.captured(0);
        // Chromium writes the break by its newer name, "break-before: page".
        EXPECT_EQ(again.count(QLatin1String("break-before")), 4)
            << tags.join(QLatin1Char(' ')).toStdString();
    }
    setHtml(QStringLiteral("<p>vide</p>"));
    ASSERT_TRUE(statsUntil([](const DocStats& s) { return s.pages == 1; }));
    setHtml(again);
    EXPECT_TRUE(statsUntil([](const DocStats& s) { return s.pages == 5; }))
        << bridge().stats().pages;
    QTest::qWait(500);
    EXPECT_EQ(bridge().stats().pages, 5);
}

// A PDF report's table opened as editable text is a table in the page, row by row, and the
// page gives it back as one.
TEST_F(EditorPageTest, APdfTableOpenedAsEditableTextStaysATable)
{
    test::TempDir dir;
    const QString pdf = test::corpusDir()
                        + QStringLiteral("/jsvine__pdfplumber/tests/pdfs/"
                                         "nics-background-checks-2015-11.pdf");
    const LoadedDocument doc = PdfImporter(dir.path()).open(pdf, PdfOpenMode::editable);
    finish(bridge().applyPageSetup(doc.pageSetup));
    setHtml(doc.html);
    const QString back = html();
    EXPECT_EQ(back.count(QStringLiteral("<table")), 1);
    EXPECT_GE(back.count(QStringLiteral("<tr")), 58);
    static const QRegularExpression alabama(QStringLiteral("<tr>(?:(?!</tr>)[\\s\\S])*Alabama"
                                                           "(?:(?!</tr>)[\\s\\S])*</tr>"));
    const QRegularExpressionMatch row = alabama.match(back);
    ASSERT_TRUE(row.hasMatch());
    EXPECT_GE(row.captured(0).count(QStringLiteral("<td")), 20) << "the state's numbers in its row";
    // In the PDF's small text the table fits the sheet's text width and no name is cut.
    const QVariantMap fit = evaluate(QStringLiteral(R"((() => {
        const table = document.querySelector('.ProseMirror table');
        const flow = document.querySelector('.ProseMirror');
        const cell = [...table.querySelectorAll('td')].find((td) => td.textContent === 'Alabama');
        const text = document.createRange();
        text.selectNodeContents(cell.querySelector('span').firstChild);
        return { table: table.getBoundingClientRect().width, flow: flow.clientWidth,
                 lines: text.getClientRects().length,
                 row: cell.parentElement.getBoundingClientRect().height };
    })())")).toMap();
    EXPECT_LE(fit.value(QStringLiteral("table")).toDouble(), fit.value(QStringLiteral("flow")).toDouble() + 1);
    EXPECT_EQ(fit.value(QStringLiteral("lines")).toInt(), 1) << "Alabama on one line";
    // Rows of 5 pt text, empty cells included, stand close as in the PDF: not as far apart
    // as lines of the page's 11 pt (about 24 px with the cell's padding).
    EXPECT_LT(fit.value(QStringLiteral("row")).toDouble(), 18);
    QTest::qWait(300);
    test::shot(bridge().view(), QStringLiteral("pdf-table-editable-text"));
}

TEST_F(EditorPageTest, BlocksTallerThanASheetKeepTheirContent)
{
    // One paragraph of several sheets, a one-row table as tall, and a huge picture.
    QString longText;
    for (int i = 0; i < 1500; ++i)
        longText += QStringLiteral("mot%1 ").arg(i);
    const QString html = QStringLiteral(
        "<p>%1</p><table><tbody><tr><td><p>%1</p></td></tr></tbody></table>"
        "<p><img src=\"data:image/svg+xml;base64,%2\"></p><p>dernier</p>")
        .arg(longText, QString::fromLatin1(QByteArray(
            "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='4000'>"
            "<rect width='600' height='4000' fill='#48a'/></svg>").toBase64()));
    setHtml(html);
    ASSERT_TRUE(statsUntil([](const DocStats& s) { return s.pages >= 4; }))
        << bridge().stats().pages;
    const QString text = finish(bridge().getText()).value.value_or(QString());
    EXPECT_EQ(text.count(QStringLiteral("mot1499")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("dernier")));
}

TEST_F(EditorPageTest, FindAndReplaceCount)
{
    setHtml(QStringLiteral("<p>chat Chat chaton chat</p><p>CHAT achat</p>"));
    struct Case
    {
        bool caseSensitive;
        bool wholeWord;
        int count;
    };
    for (const Case c : {Case{false, false, 6}, Case{true, false, 4}, Case{false, true, 4},
                         Case{true, true, 2}}) {
        SCOPED_TRACE(testing::Message() << "case " << c.caseSensitive << " word " << c.wholeWord);
        const Json found = request(QStringLiteral("find"),
                                   {{"query", "chat"},
                                    {"caseSensitive", c.caseSensitive},
                                    {"wholeWord", c.wholeWord}});
        ASSERT_TRUE(found.is_object()) << found.dump();
        EXPECT_EQ(found.value("count", -1), c.count);
    }
    const Json options = {{"query", "chat"}, {"caseSensitive", true}, {"wholeWord", true}};
    const Json next = request(QStringLiteral("findNext"), options);
    ASSERT_TRUE(next.is_object()) << next.dump();
    EXPECT_EQ(next.value("count", -1), 2);

    Json replace = options;
    replace["replacement"] = "chien";
    const Json one = request(QStringLiteral("replace"), replace);
    const int replacedOne = one.is_number() ? one.get<int>() : -1;
    if (one.is_object())
        EXPECT_EQ(one.value("count", -1), 1) << "one match left after replacing one";
    else
        EXPECT_EQ(replacedOne, 1);
    EXPECT_EQ(request(QStringLiteral("replaceAll"), replace), Json(1));
    EXPECT_EQ(request(QStringLiteral("find"), options).value("count", -1), 0);
    const QString text = finish(bridge().getText()).value.value_or(QString());
    EXPECT_EQ(text.count(QStringLiteral("chien")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Chat chaton"))) << text.toStdString();
    exec(QStringLiteral("findClear"));
}

TEST_F(EditorPageTest, EditsMakeTheDocumentDirtyUntilMarkedClean)
{
    setHtml(QStringLiteral("<p>propre</p>"));
    EXPECT_FALSE(bridge().isDirty());
    QSignalSpy dirty(&bridge(), &EditorBridge::dirtyChanged);
    exec(QStringLiteral("insertText"), {{"text", "ajout "}});
    ASSERT_TRUE(test::waitUntil([&] { return bridge().isDirty(); }));
    EXPECT_TRUE(finish(bridge().getText()).value->contains(QStringLiteral("ajout")));
    finish(bridge().markClean());
    EXPECT_FALSE(bridge().isDirty());
    // The page reports the next change again.
    QTest::keyClicks(keyTarget(), QStringLiteral("xy"));
    ASSERT_TRUE(test::waitUntil([&] { return bridge().isDirty(); }));
    EXPECT_TRUE(finish(bridge().getText()).value->contains(QStringLiteral("xy")));
    EXPECT_EQ(dirty.count(), 3);
}

TEST_F(EditorPageTest, ShortcutsPressedInThePageReachTheHost)
{
    setHtml(QStringLiteral("<p>texte</p>"));
    QSignalSpy keys(&bridge(), &EditorBridge::shortcut);
    const std::tuple<Qt::Key, Qt::KeyboardModifiers, const char*> cases[] = {
        {Qt::Key_S, Qt::ControlModifier, "save"},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "saveAs"},
        {Qt::Key_O, Qt::ControlModifier, "open"},
        {Qt::Key_N, Qt::ControlModifier, "new"},
        {Qt::Key_P, Qt::ControlModifier, "print"},
        {Qt::Key_F, Qt::ControlModifier, "find"},
        {Qt::Key_H, Qt::ControlModifier, "replace"},
    };
    QWidget* target = keyTarget();
    for (const auto& [key, modifiers, name] : cases) {
        SCOPED_TRACE(name);
        keys.clear();
        QTest::keyClick(target, key, modifiers);
        ASSERT_TRUE(test::waitUntil([&] { return !keys.isEmpty(); }));
        EXPECT_EQ(keys.first().at(0).toString(), QString::fromUtf8(name));
    }
    // None of them typed into the document.
    EXPECT_EQ(finish(bridge().getText()).value->trimmed(), QStringLiteral("texte"));
}

TEST_F(EditorPageTest, ADroppedFileArrivesWithItsNameAndBytes)
{
    QSignalSpy files(&bridge(), &EditorBridge::droppedFile);
    QByteArray bytes("PK\x03\x04", 4);
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    QString array;
    for (char b : bytes)
        array += QString::number(uchar(b)) + QLatin1Char(',');
    bridge().page()->runJavaScript(QStringLiteral(R"((() => {
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array([%1])], 'Lettre à Zoé.docx'));
        const target = document.querySelector('.ProseMirror') || document.body;
        for (const type of ['dragenter', 'dragover', 'drop'])
          target.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true,
                                                    cancelable: true, clientX: 200, clientY: 200 }));
    })())").arg(array));
    ASSERT_TRUE(test::waitUntil([&] { return !files.isEmpty(); }));
    const auto file = files.first().at(0).value<DroppedFile>();
    EXPECT_EQ(file.name, QStringLiteral("Lettre à Zoé.docx"));
    EXPECT_EQ(file.bytes, bytes);
}

TEST_F(EditorPageTest, DisposingFailsAPendingRequest)
{
    setHtml(paragraphs(5));
    auto pending = start(bridge().getHtml());
    EXPECT_FALSE(pending->done);  // the answer comes back through the event loop
    bridge().dispose();
    ASSERT_TRUE(pending->done);
    EXPECT_EQ(pending->error, QStringLiteral("L'éditeur a été fermé."));
}

TEST_F(EditorPageTest, APageProcessThatDiesFailsRequestsAtOnce)
{
    setHtml(QStringLiteral("<p>précieux</p>"));
    const qint64 pid = bridge().page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    test::CerrCapture err;
    ::kill(pid_t(pid), SIGKILL);
    auto pending = start(bridge().getHtml());
    // Long before the 20 s request time-out.
    ASSERT_TRUE(test::waitUntil([&] { return pending->done; }, 10000));
    EXPECT_EQ(pending->error, QStringLiteral("L'éditeur ne répond pas."));
    EXPECT_TRUE(err.text().contains(QStringLiteral("Processus de l'éditeur arrêté")));
    // Later requests fail at once too: no empty page stands in for the lost document.
    auto later = start(bridge().getHtml());
    ASSERT_TRUE(later->done);
    EXPECT_EQ(later->error, QStringLiteral("L'éditeur ne répond pas."));
}

TEST_F(EditorPageTest, ExportHtmlAndTextFollowTheDocument)
{
    setHtml(QStringLiteral("<h2>Titre</h2><p style=\"text-align: center\">centré <strong>gras"
                           "</strong></p><p>ligne</p>"));
    const QString exported = finish(bridge().getExportHtml()).value.value_or(QString());
    EXPECT_TRUE(exported.contains(QStringLiteral("Titre")));
    EXPECT_TRUE(exported.contains(QRegularExpression(QStringLiteral("text-align:\\s*center"))))
        << exported.toStdString();
    const QString text = finish(bridge().getText()).value.value_or(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("Titre")));
    EXPECT_TRUE(text.contains(QStringLiteral("centré gras")));
    EXPECT_FALSE(text.contains(QLatin1Char('<')));
}

namespace {

// Dark pixels (text) in the given rows of the picture, sampled every other pixel.
int inkIn(const QImage& image, int fromY, int toY)
{
    int ink = 0;
    for (int y = fromY; y < toY; y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            ink += qRed(p) < 120 && qGreen(p) < 120 && qBlue(p) < 160;
        }
    }
    return ink;
}

} // namespace

TEST_F(EditorPageTest, ScreenshotOfTwoPagesWithHeaderFooterAndNumbers)
{
    // Half size, so that both A4 sheets fit in the picture one under the other.
    bridge().view()->resize(900, 1260);
    PageSetup page;
    page.header = QStringLiteral("ORVEL WORD — en-tête");
    page.footer = QStringLiteral("Pied de page");
    page.pageNumbers = true;
    finish(bridge().applyPageSetup(page));
    exec(QStringLiteral("setZoom"), {{"factor", 0.5}});
    setHtml(QStringLiteral("<h1>Deux pages</h1>") + paragraphs(8)
            + QStringLiteral("<h2 style=\"page-break-before: always\">Deuxième page</h2>")
            + paragraphs(3));
    ASSERT_TRUE(statsUntil([](const DocStats& s) { return s.pages == 2; }))
        << bridge().stats().pages;
    // The view shows a frame some time after the page has laid it out: wait for text on both
    // sheets (the second starts below y = 600 at half size).
    QImage image;
    const bool inked = test::waitUntil([&] {
        image = bridge().view()->grab().toImage();
        return inkIn(image, 0, 600) > 400 && inkIn(image, 620, image.height()) > 150;
    });
    test::shot(bridge().view(), QStringLiteral("editor-two-pages"));
    ASSERT_TRUE(inked) << "ink " << inkIn(image, 0, 600) << " / "
                       << inkIn(image, 620, image.height());
    EXPECT_EQ(image.width(), 900);
    // White sheets on a coloured desk around them.
    EXPECT_EQ(image.pixel(450, 150), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(5, 5), qRgb(255, 255, 255));
}

// A note's text is edited in a box drawn over the lines below its number, taking no room in
// the flow. Laid out again with a long note open across the sheet's end, a paragraph split
// across two sheets breaks where it did.
TEST_F(EditorPageTest, AnOpenNoteLeavesThePageBreakOfItsParagraph)
{
    QString text;
    for (int i = 0; i < 1200; ++i) {
        text += QStringLiteral("mot%1 ").arg(i);
        if (i % 25 == 24) {
            text += QStringLiteral("<span data-ov-footnote=\"foot\">");
            // A long note: its open box reaches past the sheet's end into the next sheet.
            for (int w = 0; w < 250; ++w)
                text += QStringLiteral("note%1 ").arg(i);
            text += QStringLiteral("</span> ");
        }
    }
    setHtml(QStringLiteral("<p>%1</p>").arg(text));
    ASSERT_TRUE(statsUntil([](const DocStats& s) { return s.pages >= 2; }))
        << bridge().stats().pages;
    // The words that start the second sheet.
    const QString afterGap = QStringLiteral(
        "(() => { const gap = document.querySelector('.ov-line-gap'); if (!gap) return '';"
        " const r = document.createRange(); r.setStartAfter(gap);"
        " r.setEndAfter(gap.closest('p')); return r.toString().trim().slice(0, 30); })()");
    QString before;
    ASSERT_TRUE(test::waitUntil([&] {
        before = evaluate(afterGap).toString();
        return !before.isEmpty();
    })) << "no line gap in the paragraph";

    // A note a few lines above the gap, brought into view: its box covers the lines below it
    // and reaches over the sheet's end.
    const QVariantList at = evaluate(QStringLiteral(
        "(() => { const gapTop ="
        "   document.querySelector('.ov-line-gap').getBoundingClientRect().top;"
        " const notes = Array.from(document.querySelectorAll('.ov-footnote'))"
        "   .filter((n) => n.getBoundingClientRect().bottom < gapTop - 60);"
        " const note = notes[notes.length - 1]; note.scrollIntoView({ block: 'center' });"
        " const r = note.getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
                                  .toList();
    ASSERT_EQ(at.size(), 2);
    QWidget* target = keyTarget();
    QTest::mouseClick(target, Qt::LeftButton, {},
                      QPoint(qRound(at[0].toDouble()), qRound(at[1].toDouble())));
    ASSERT_TRUE(test::waitUntil([&] {
        return evaluate(QStringLiteral(
                   "!!document.querySelector('.ov-footnote-box')"
                   "?.contains(document.activeElement)"))
            .toBool();
    })) << "the note did not open";
    // A change of the note is a change of the paragraph: it is measured again, box open.
    QTest::keyClicks(target, QStringLiteral("x"));
    ASSERT_TRUE(test::waitUntil([&] {
        return html().contains(QRegularExpression(QStringLiteral("note\\d+ ?x</span>")));
    })) << "the key did not reach the note";
    QTest::qWait(500);
    EXPECT_EQ(evaluate(afterGap).toString(), before);
}

// Keys around a note: Escape leaves its text for the place after its number, Backspace there
// takes the number and the note away, undo brings both back.
TEST_F(EditorPageTest, BackspaceAfterANoteNumberDeletesTheNote)
{
    const QString page
        = QStringLiteral("<p>avant<span data-ov-footnote=\"foot\">la note</span>après</p>");
    setHtml(page);
    const QVariantList at = evaluate(QStringLiteral(
        "(() => { const r = document.querySelector('.ov-footnote').getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()")).toList();
    ASSERT_EQ(at.size(), 2);
    QWidget* target = keyTarget();
    QTest::mouseClick(target, Qt::LeftButton, {},
                      QPoint(qRound(at[0].toDouble()), qRound(at[1].toDouble())));
    ASSERT_TRUE(test::waitUntil([&] {
        return evaluate(QStringLiteral(
                   "!!document.querySelector('.ov-footnote-box')"
                   "?.contains(document.activeElement)"))
            .toBool();
    })) << "the note did not open";
    QTest::keyClick(target, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] {
        return evaluate(QStringLiteral("document.querySelector('.ov-footnote-box') === null"))
            .toBool();
    })) << "Escape did not close the note";
    QTest::keyClick(target, Qt::Key_Backspace);
    EXPECT_TRUE(test::waitUntil([&] { return html() == QStringLiteral("<p>avantaprès</p>"); }))
        << html().toStdString();
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] { return html() == page; })) << html().toStdString();
}

TEST_F(EditorPageTest, UndeclaredCommandsAndRecordsAreRefusedBeforeTheyLeave)
{
    ASSERT_TRUE(bridge().protocol().has_value()) << "the built page has no protocol.json";
    setHtml(QStringLiteral("<p>abc</p>"));
    exec(QStringLiteral("bolld"));
    exec(QStringLiteral("fontSize"), Json{{"pt", "12"}});
    const auto answer = finish(bridge().request(QStringLiteral("getHtmll")));
    EXPECT_EQ(answer.error.value_or(QString()), QStringLiteral("unknown request \"getHtmll\""));
    EXPECT_EQ(bridge().protocolFaults(),
              (QStringList{QStringLiteral("unknown command \"bolld\""),
                           QStringLiteral("command \"fontSize\": argument \"pt\" must be a number"),
                           QStringLiteral("unknown request \"getHtmll\"")}));
    // Nothing reached the page: the document is as it was.
    EXPECT_TRUE(html().contains(QStringLiteral("<p>abc</p>")));
    m_bridge.reset();
}
