// The bridge's own logic: message handling, request ids, time-outs and disposal. The page side is
// either absent (messages handed to the bridge as the web channel would) or a small test page.
#include "bridgetestsupport.h"
#include "editorpage.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QWebEngineSettings>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace orvel;
using namespace std::chrono_literals;
using test::finish;
using test::start;

namespace {

// Short limits keep the time-out tests quick. Tests whose page answers after a delay raise the
// request limit.
EditorBridge::Options quick()
{
    EditorBridge::Options o;
    o.readyTimeout = 3000ms;
    o.requestTimeout = 300ms;
    return o;
}

// Hands the message straight to the handler, so its effects can be checked on return without the
// event loop.
void post(EditorBridge& bridge, const char* json)
{
    bridge.handleMessage(QString::fromUtf8(json));
}

// A bridge that believes its page is ready; the page itself is never loaded, so requests stay
// pending until the test answers them.
struct ReadyBridge
{
    // A minute is far longer than a test takes, so a request ends by an answer or by disposal, not
    // by its time-out.
    EditorBridge bridge{[] {
        EditorBridge::Options o;
        o.requestTimeout = 60s;
        return o;
    }()};
    // Without this message a request would fail at once and take no id.
    ReadyBridge() { post(bridge, R"({"type":"ready"})"); }
};

} // namespace

TEST(EditorBridge, StartsWithTheDocumentedValues)
{
    EditorBridge bridge;
    EXPECT_FALSE(bridge.isReady());
    EXPECT_FALSE(bridge.isDirty());
    EXPECT_EQ(bridge.state(), EditorState());
    EXPECT_EQ(bridge.state().paragraph.align, QStringLiteral("left"));
    EXPECT_EQ(bridge.stats(), DocStats());
    EXPECT_EQ(bridge.stats().pages, 1);
    // Ids begin at 1 on a new bridge; the answers written out in the tests below count on it.
    EXPECT_EQ(bridge.nextRequestId(), 1);
    EXPECT_EQ(EditorBridge::pageUrl(), QStringLiteral("orvel://editor.orvel/index.html"));
    // Spell checking in both languages, from the dictionaries built beside the program.
    EXPECT_TRUE(bridge.profile()->isSpellCheckEnabled());
    EXPECT_EQ(bridge.profile()->spellCheckLanguages(),
              QStringList({QStringLiteral("fr"), QStringLiteral("en-GB")}));
    EXPECT_TRUE(bridge.profile()->isOffTheRecord());  // no data folders in this process
    // Declared before the stored bridge, so the folder is still there when the profile closes.
    test::TempDir dir;
    EditorBridge::Options persistent;
    persistent.storageDir = dir.file(QStringLiteral("webview2"));
    EditorBridge stored(persistent);
    // A storage folder is what turns the profile from memory to disk.
    EXPECT_FALSE(stored.profile()->isOffTheRecord());
    EXPECT_EQ(stored.profile()->persistentStoragePath(), *persistent.storageDir);
    for (const char* dict : {"fr.bdic", "en-GB.bdic"}) {
        EXPECT_TRUE(QFileInfo::exists(test::binDir() + QStringLiteral("/qtwebengine_dictionaries/")
                                      + QString::fromUtf8(dict)))
            << dict;
    }
}

TEST(EditorBridge, BeforeReadyRequestsFailAtOnceAndCommandsDoNothing)
{
    EditorBridge bridge(quick());
    auto req = start(bridge.request(QStringLiteral("getHtml")));
    ASSERT_TRUE(req->done);  // no event loop needed
    EXPECT_EQ(req->error, QStringLiteral("L'éditeur n'est pas prêt."));
    // Unlike a request, a command has no result to wait for, so before ready it completes without
    // an error.
    auto cmd = start(bridge.exec(QStringLiteral("bold")));
    EXPECT_TRUE(cmd->done);
    EXPECT_FALSE(cmd->error);
    auto html = start(bridge.getHtml());
    EXPECT_EQ(html->error, QStringLiteral("L'éditeur n'est pas prêt."));
    // The refused calls used no id and left nothing waiting.
    EXPECT_EQ(bridge.nextRequestId(), 1);
    EXPECT_EQ(bridge.pendingCount(), 0);
}

TEST(EditorBridge, AnswersFindTheirRequestByIdInAnyOrder)
{
    ReadyBridge r;
    EditorBridge& bridge = r.bridge;
    auto first = start(bridge.request(QStringLiteral("getText")));
    auto second = start(bridge.request(QStringLiteral("getHtml")));
    // The two requests took ids 1 and 2.
    EXPECT_EQ(bridge.nextRequestId(), 3);
    EXPECT_EQ(bridge.pendingCount(), 2);

    // The later request is answered first; the waiting coroutine resumes inside this call.
    post(bridge, R"({"type":"result","id":2,"value":"<p>two</p>"})");
    ASSERT_TRUE(second->done);
    EXPECT_EQ(second->value, Json("<p>two</p>"));
    EXPECT_FALSE(first->done);

    // A float id is truncated.
    post(bridge, R"({"type":"result","id":1.9,"value":{"n":[1,2]}})");
    ASSERT_TRUE(first->done);
    // 1.9 became 1, the id of the first request.
    EXPECT_EQ(first->value, Json::parse(R"({"n":[1,2]})"));
    EXPECT_EQ(bridge.pendingCount(), 0);

    // Answered twice: the second answer finds nothing and changes nothing.
    post(bridge, R"({"type":"result","id":2,"value":"again"})");
    EXPECT_EQ(second->value, Json("<p>two</p>"));
}

TEST(EditorBridge, ResultsThatMatchNoPendingRequestChangeNothing)
{
    ReadyBridge r;
    EditorBridge& bridge = r.bridge;
    auto pending = start(bridge.request(QStringLiteral("getText")));
    // The pending id is 1. A missing, null or text id does not match, not even "1"; 7, 0 and -1
    // are unknown. 1e300 fits no integer, so it has to be turned away before conversion.
    for (const char* message : {
             R"({"type":"result","value":"x"})",
             R"({"type":"result","id":null,"value":"x"})",
             R"({"type":"result","id":"1","value":"x"})",
             R"({"type":"result","id":7,"value":"x"})",
             R"({"type":"result","id":0,"error":"boom"})",
             R"({"type":"result","id":-1,"value":"x"})",
             R"({"type":"result","id":1e300,"value":"x"})",
         }) {
        SCOPED_TRACE(message);
        post(bridge, message);
        // Checked after each message, so the trace names the one that wrongly completed the
        // request.
        EXPECT_FALSE(pending->done);
        EXPECT_EQ(bridge.pendingCount(), 1);
    }
    // The right id still works after the stray ones, which shows the request was left intact.
    post(bridge, R"({"type":"result","id":1})");
    ASSERT_TRUE(pending->done);
    EXPECT_EQ(pending->value, Json());  // no value: nothing
}

TEST(EditorBridge, ResultErrorsFailTheRequestUnlessNull)
{
    struct Case
    {
        const char* name;
        const char* tail;  // after "id":1,
        // Value and error are both compared, so a case also proves that the other side stayed
        // empty. A null Json is a value here; an empty optional is none.
        std::optional<Json> value;
        std::optional<QString> error;
    };
    // An error that is present and not null decides the outcome, whatever the value says. Even
    // false counts as one, and an error that is not a text is given as its JSON.
    const Case cases[] = {
        {"error null completes", R"("error":null,"value":42})", Json(42), {}},
        {"error text", R"("error":"Texte introuvable"})", {}, QStringLiteral("Texte introuvable")},
        {"error wins over value", R"("error":"non","value":1})", {}, QStringLiteral("non")},
        {"error not a text", R"("error":{"code":3}})", {}, QStringLiteral(R"({"code":3})")},
        {"error false", R"("error":false})", {}, QStringLiteral("false")},
        {"null value", R"("value":null})", Json(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bridge for each case, so the request has id 1 each time.
        ReadyBridge r;
        auto req = start(r.bridge.request(QStringLiteral("find")));
        // The tail brings the rest of the object with its closing brace.
        post(r.bridge, (std::string(R"({"type":"result","id":1,)") + c.tail).c_str());
        ASSERT_TRUE(req->done);
        EXPECT_EQ(req->error, c.error);
        EXPECT_EQ(req->value, c.value);
    }
}

TEST(EditorBridge, TypedRequestsGiveTextAndSetHtmlCleansTheDocument)
{
    ReadyBridge r;
    EditorBridge& bridge = r.bridge;
    // Starts dirty, so that the cleaning by setHtml can be seen.
    post(bridge, R"({"type":"dirty"})");
    ASSERT_TRUE(bridge.isDirty());

    // The four calls take ids 1 to 4 in this order, and the answers below name them by it.
    auto html = start(bridge.getHtml());
    auto text = start(bridge.getText());
    auto exported = start(bridge.getExportHtml());
    auto set = start(bridge.setHtml(QStringLiteral("<p>x</p>")));
    post(bridge, R"({"type":"result","id":1,"value":"<p>é</p>"})");
    post(bridge, R"({"type":"result","id":2})");              // missing value gives ""
    post(bridge, R"({"type":"result","id":3,"value":12})");   // not a text gives ""
    EXPECT_TRUE(bridge.isDirty());                            // setHtml not answered yet
    // A null value is a success: setHtml needs just the answer, and cleans the document when it
    // comes.
    post(bridge, R"({"type":"result","id":4,"value":null})");
    ASSERT_TRUE(html->done && text->done && exported->done && set->done);
    EXPECT_EQ(html->value, QStringLiteral("<p>é</p>"));
    EXPECT_EQ(text->value, QString());
    EXPECT_EQ(exported->value, QString());
    EXPECT_FALSE(set->error);
    EXPECT_FALSE(bridge.isDirty());

    // A refused setHtml leaves the document dirty.
    post(bridge, R"({"type":"dirty"})");
    auto refused = start(bridge.setHtml(QStringLiteral("<p>y</p>")));
    // The fifth request on this bridge.
    post(bridge, R"({"type":"result","id":5,"error":"HTML refusé"})");
    EXPECT_EQ(refused->error, QStringLiteral("HTML refusé"));
    EXPECT_TRUE(bridge.isDirty());
}

TEST(EditorBridge, StateStatsAndDirtyMessagesUpdateTheValues)
{
    // Not ready: state, statistics and dirty messages are taken all the same.
    EditorBridge bridge;
    QSignalSpy states(&bridge, &EditorBridge::stateChanged);
    QSignalSpy stats(&bridge, &EditorBridge::statsChanged);
    QSignalSpy dirty(&bridge, &EditorBridge::dirtyChanged);

    // The message is flat; the bridge sorts its fields into the text and paragraph parts of the
    // state.
    post(bridge, R"({"type":"state","bold":true,"align":"center","heading":2,"fontSize":12.5})");
    ASSERT_EQ(states.count(), 1);
    EXPECT_TRUE(bridge.state().text.bold);
    EXPECT_EQ(bridge.state().paragraph.align, QStringLiteral("center"));
    EXPECT_EQ(bridge.state().paragraph.heading, 2);
    EXPECT_EQ(bridge.state().text.fontSize, 12.5);
    // The signal carries the same state that the bridge now holds.
    EXPECT_EQ(states.at(0).at(0).value<EditorState>(), bridge.state());

    // A wrong kind fails inside the handler: no effect, and the next message still counts.
    {
        // Captures in a scope of its own, so that the text belongs to this one message.
        test::CerrCapture err;
        // The valid "bold":false comes with a font family of the wrong kind. Bold staying true
        // below shows that a state is read whole before any of it is applied.
        post(bridge, R"({"type":"state","bold":false,"fontFamily":12})");
        EXPECT_TRUE(err.text().startsWith(QStringLiteral("Message éditeur illisible : ")))
            << err.text().toStdString();
    }
    EXPECT_TRUE(bridge.state().text.bold);
    EXPECT_EQ(states.count(), 1);
    post(bridge, R"({"type":"state","italic":true})");
    // The message did not mention bold, and it went back to its default: each state replaces the
    // last one and is not merged into it.
    EXPECT_FALSE(bridge.state().text.bold);
    EXPECT_TRUE(bridge.state().text.italic);
    EXPECT_EQ(states.count(), 2);

    post(bridge,
         R"({"type":"stats","words":12,"chars":70,"charsNoSpaces":59,"paragraphs":3,)"
         R"("pages":4,"currentPage":2.7})");
    ASSERT_EQ(stats.count(), 1);
    // The values are in the order words, characters, characters without spaces, paragraphs, pages,
    // current page; the page 2.7 is cut to 2.
    EXPECT_EQ(bridge.stats(), (DocStats{12, 70, 59, 3, 4, 2}));

    post(bridge, R"({"type":"dirty"})");
    post(bridge, R"({"type":"dirty"})");
    EXPECT_TRUE(bridge.isDirty());
    // The second message changed nothing, so it gave no signal.
    EXPECT_EQ(dirty.count(), 1);
    auto clean = start(bridge.markClean());  // not ready: nothing sent, still cleaned here
    EXPECT_TRUE(clean->done);
    EXPECT_FALSE(bridge.isDirty());
    // Cleaning is a change too: one signal for dirty, one for clean.
    EXPECT_EQ(dirty.count(), 2);
    bridge.setDirty(true);
    EXPECT_TRUE(bridge.isDirty());
}

TEST(EditorBridge, ReadyIsAnnouncedOnce)
{
    EditorBridge bridge;
    QSignalSpy ready(&bridge, &EditorBridge::readyChanged);
    post(bridge, R"({"type":"ready"})");
    // A page that says it again must not start the waiting code a second time.
    post(bridge, R"({"type":"ready"})");
    EXPECT_TRUE(bridge.isReady());
    EXPECT_EQ(ready.count(), 1);
}

TEST(EditorBridge, ShortcutsLinksAndLogs)
{
    EditorBridge bridge;
    QSignalSpy shortcuts(&bridge, &EditorBridge::shortcut);
    QSignalSpy links(&bridge, &EditorBridge::openLink);

    post(bridge, R"({"type":"shortcut","key":"save"})");
    // A shortcut without a key is still passed on, with an empty text, whereas a link without an
    // address is dropped.
    post(bridge, R"({"type":"shortcut"})");
    post(bridge, R"({"type":"openLink","href":"https://example.com/a?b=1"})");
    post(bridge, R"({"type":"openLink"})");
    ASSERT_EQ(shortcuts.count(), 2);
    EXPECT_EQ(shortcuts.at(0).at(0).toString(), QStringLiteral("save"));
    EXPECT_EQ(shortcuts.at(1).at(0).toString(), QString());
    // Two messages, one signal: the one without href gave none.
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("https://example.com/a?b=1"));

    // Captured from here on, so that the comparison below sees the log line alone.
    test::CerrCapture err;
    post(bridge, R"({"type":"log","level":"warn","message":"tableau trop large"})");
    EXPECT_EQ(err.text(), QStringLiteral("[éditeur warn] tableau trop large\n"));
}

TEST(EditorBridge, DroppedFilesArriveDecodedWithASafeName)
{
    struct Case
    {
        const char* name;
        const char* message;
        std::optional<QString> fileName;  // nothing: no file emitted
        QByteArray bytes;
        // The expected beginning of the error output. An empty text matches any output, so it asks
        // for nothing.
        const char* diagnostic;
    };
    // The name is cut to its last part after either kind of slash, and a missing, wrong or
    // dots-only name becomes "document". An empty base64 text is a file of no bytes; a missing or
    // wrong one gives no file, and one that cannot be decoded is also reported.
    const Case cases[] = {
        {"named", R"({"type":"dropFile","name":"lettre.docx","base64":"UEsDBA=="})",
         QStringLiteral("lettre.docx"), QByteArray("PK\x03\x04", 4), ""},
        {"no name", R"({"type":"dropFile","base64":"aGk="})", QStringLiteral("document"), "hi", ""},
        {"name not a text", R"({"type":"dropFile","name":3,"base64":"aGk="})",
         QStringLiteral("document"), "hi", ""},
        {"empty file", R"({"type":"dropFile","name":"vide.txt","base64":""})",
         QStringLiteral("vide.txt"), "", ""},
        {"path in the name", R"({"type":"dropFile","name":"../../etc/passwd","base64":"aGk="})",
         QStringLiteral("passwd"), "hi", ""},
        {"windows path", R"({"type":"dropFile","name":"C:\\docs\\a.txt","base64":"aGk="})",
         QStringLiteral("a.txt"), "hi", ""},
        {"only dots", R"({"type":"dropFile","name":"..","base64":"aGk="})",
         QStringLiteral("document"), "hi", ""},
        {"no base64", R"({"type":"dropFile","name":"a.txt"})", {}, {}, ""},
        {"base64 not a text", R"({"type":"dropFile","name":"a.txt","base64":5})", {}, {}, ""},
        {"bad base64", R"({"type":"dropFile","name":"a.txt","base64":"a*b?"})", {}, {},
         "Fichier déposé illisible : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorBridge bridge;
        QSignalSpy files(&bridge, &EditorBridge::droppedFile);
        test::CerrCapture err;
        post(bridge, c.message);
        if (c.fileName) {
            ASSERT_EQ(files.count(), 1);
            // The spy keeps signal arguments as variants, so the file is taken out by its type.
            const auto file = files.at(0).at(0).value<DroppedFile>();
            EXPECT_EQ(file.name, *c.fileName);
            EXPECT_EQ(file.bytes, c.bytes);
        } else {
            EXPECT_EQ(files.count(), 0);
        }
        EXPECT_TRUE(err.text().startsWith(QString::fromUtf8(c.diagnostic)))
            << err.text().toStdString();
    }
}

TEST(EditorBridge, MessagesThatAreNotObjectsOrOfUnknownTypeAreIgnored)
{
    EditorBridge bridge;
    QSignalSpy states(&bridge, &EditorBridge::stateChanged);
    QSignalSpy ready(&bridge, &EditorBridge::readyChanged);
    QSignalSpy dirty(&bridge, &EditorBridge::dirtyChanged);
    QSignalSpy shortcuts(&bridge, &EditorBridge::shortcut);
    // The message has to be an object whose type is a text, matched with its case: an array around
    // a valid message, "Ready" or a list as type all do nothing.
    for (const char* message : {
             R"([{"type":"ready"}])",
             R"("ready")",
             "42",
             "null",
             "not json at all {",
             "",
             R"({"kind":"ready"})",
             R"({"type":"Ready"})",
             R"({"type":["dirty"]})",
             R"({"type":"unknown","bold":true})",
         }) {
        SCOPED_TRACE(message);
        test::CerrCapture err;  // the unreadable ones are reported, nothing else happens
        post(bridge, message);
    }
    // One sum for four signals: any single one makes it differ from 0.
    EXPECT_EQ(states.count() + ready.count() + dirty.count() + shortcuts.count(), 0);
    EXPECT_FALSE(bridge.isReady());
    EXPECT_EQ(bridge.state(), EditorState());
}

TEST(EditorBridge, DisposeFailsPendingRequestsAndLaterCalls)
{
    ReadyBridge r;
    EditorBridge& bridge = r.bridge;
    auto first = start(bridge.request(QStringLiteral("getHtml")));
    // One raw request and one typed one: disposal has to end both kinds.
    auto second = start(bridge.getText());
    // Becomes null when the view is deleted, so it can be tested after disposal without touching a
    // dead object.
    QPointer<QWebEngineView> view = bridge.view();
    // Fails the waiting requests inside the call; no event loop runs before the checks.
    bridge.dispose();
    for (const auto& error : {first->error, second->error})
        EXPECT_EQ(error, QStringLiteral("L'éditeur a été fermé."));
    EXPECT_EQ(bridge.pendingCount(), 0);
    EXPECT_TRUE(view.isNull());
    // After disposal the reason is that the editor was closed, not that it is not ready.
    EXPECT_EQ(start(bridge.request(QStringLiteral("getHtml")))->error,
              QStringLiteral("L'éditeur a été fermé."));
    // Commands stay quiet after disposal, as they do before ready.
    EXPECT_TRUE(start(bridge.exec(QStringLiteral("bold")))->done);
    // A late answer after dispose is ignored.
    post(bridge, R"({"type":"result","id":1,"value":"late"})");
    // The request had already ended with an error, and the late value did not get in.
    EXPECT_FALSE(first->value);
    bridge.dispose();  // twice is harmless
}

// --- With a small test page served through the real scheme, channel and web view. ---

TEST(EditorBridgeTestPage, CarriesNamesAndArgumentsIntactBothWays)
{
    // Declared before the bridge, so the folder is there for as long as the bridge can serve it.
    test::TempDir dir;
    // Sends back what arrived, together with the address the page believes it has.
    test::writeTestPage(dir, QStringLiteral(
        "post({ type: 'result', id, value: { name, args, page: location.href } });"));
    EditorBridge bridge(quick());
    auto attached = finish(bridge.attach(dir.path(), QColor(0xF3, 0xF3, 0xF3)));
    ASSERT_TRUE(attached.done);
    ASSERT_FALSE(attached.error) << attached.error->toStdString();
    EXPECT_TRUE(bridge.isReady());

    Json args = Json::object();
    // Characters that break a call pasted together as script text: both kinds of quotes, a closing
    // script tag, a backslash, the line separator U+2028 and an emoji outside the basic plane.
    args["html"] = "<p>« \"quoted\" » '</script><script>x()</script>\\ \u2028 é 😀</p>";
    // Would be changed if the call were built with chained arg replacements.
    args["placeholders"] = "%1 %2 %3 $1";
    args["n"] = 1.5;
    args["list"] = Json::array({true, nullptr});
    // The name is carried as data too, so its quotes must come through as well.
    const auto echo = finish(bridge.request(QStringLiteral("name \"with\" 'quotes'"), args));
    ASSERT_TRUE(echo.done);
    ASSERT_FALSE(echo.error) << echo.error->toStdString();
    EXPECT_EQ((*echo.value)["name"], "name \"with\" 'quotes'");
    EXPECT_EQ((*echo.value)["args"], args);
    EXPECT_EQ((*echo.value)["page"], "orvel://editor.orvel/index.html");
}

TEST(EditorBridgeTestPage, APageThatNeverAnswersTimesOut)
{
    test::TempDir dir;
    // Answers "echo" and keeps silent on anything else.
    test::writeTestPage(dir, QStringLiteral(
        "if (name === 'echo') post({ type: 'result', id, value: args });"));
    EditorBridge bridge(quick());
    ASSERT_FALSE(finish(bridge.attach(dir.path(), Qt::white)).error);

    auto silent = start(bridge.request(QStringLiteral("getHtml")));
    // The limit is 300 ms; the longer wait leaves room for a slow machine.
    ASSERT_TRUE(test::waitUntil([&] { return silent->done; }, 5000));
    EXPECT_EQ(silent->error, QStringLiteral("L'éditeur ne répond pas."));
    // A timed-out request is taken off the list, so a late answer would find nothing.
    EXPECT_EQ(bridge.pendingCount(), 0);

    // The bridge still works afterwards, with the next id.
    const auto echo = finish(bridge.request(QStringLiteral("echo"), Json{{"k", 1}}));
    EXPECT_EQ(echo.value, (Json{{"k", 1}}));
    // The silent request used id 1 and the echo id 2: an id is not given out again after a
    // time-out.
    EXPECT_EQ(bridge.nextRequestId(), 3);
}

TEST(EditorBridgeTestPage, APageThatNeverBecomesReadyFailsTheAttach)
{
    test::TempDir dir;
    test::writeTestPage(dir, QString(), false);
    EditorBridge::Options o = quick();
    // Shorter still than the quick limit, because this test has to wait it out.
    o.readyTimeout = 400ms;
    EditorBridge bridge(o);
    const auto attached = finish(bridge.attach(dir.path(), Qt::white));
    ASSERT_TRUE(attached.done);
    // The attach has its own text for the time-out, different from that of a request.
    EXPECT_EQ(attached.error, QStringLiteral("L'éditeur n'a pas pu démarrer (délai dépassé)."));
    EXPECT_FALSE(bridge.isReady());
}

TEST(EditorBridgeTestPage, CommandsBeforeReadyAreNotSent)
{
    test::TempDir dir;
    // The page waits for the host to say when it is ready.
    test::writeTestPage(dir, QString(), false);
    EditorBridge bridge(quick());
    bool loaded = false;
    // Connected before the attach begins, so the end of loading cannot be missed.
    QObject::connect(bridge.page(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    auto attached = start(bridge.attach(dir.path(), Qt::white));
    ASSERT_TRUE(test::waitUntil([&] { return loaded; }));

    // Starts before the early command, so that its log would be caught if it were sent.
    test::CerrCapture err;
    // Completes at once although the page is loaded: what counts is the ready message.
    EXPECT_TRUE(start(bridge.exec(QStringLiteral("early"), Json{{"a", 1}}))->done);
    // The test page leaves its post function on the window for this, and so says "ready" when the
    // test wants it.
    bridge.page()->runJavaScript(QStringLiteral("post({ type: 'ready' });"));
    ASSERT_TRUE(test::waitUntil([&] { return attached->done; }));
    EXPECT_FALSE(attached->error);
    auto late = finish(bridge.exec(QStringLiteral("late"), Json{{"b", "é"}}));
    ASSERT_TRUE(late.done);
    // The command may be done before the page's log has come back through the channel, so the
    // output is awaited separately.
    ASSERT_TRUE(test::waitUntil([&] { return err.text().contains(QStringLiteral("late")); }));
    // Compares the whole output: a line for "early" would make it differ, so that command was
    // neither sent nor kept for later.
    EXPECT_EQ(err.text(), QStringLiteral("[éditeur exec] late {\"b\":\"é\"}\n"));
}

TEST(EditorBridgeTestPage, RefusesPopupsAndNavigationAway)
{
    test::TempDir dir;
    // A refused popup gives null to the script. For the navigation the page waits 200 ms and then
    // reports its address; had it left, this script could not answer with the old one.
    test::writeTestPage(dir, QStringLiteral(R"(
        if (name === 'popup') {
          const w = window.open('orvel://editor.orvel/index.html', '_blank');
          post({ type: 'result', id, value: w === null });
        } else if (name === 'leave') {
          location.href = 'https://example.com/';
          setTimeout(() => post({ type: 'result', id, value: location.href }), 200);
        })"));
    EditorBridge::Options o = quick();
    // The 200 ms pause in the page comes too close to the quick limit of 300 ms.
    o.requestTimeout = 5s;
    EditorBridge bridge(o);
    ASSERT_FALSE(finish(bridge.attach(dir.path(), Qt::white)).error);
    EXPECT_EQ(finish(bridge.request(QStringLiteral("popup"))).value, Json(true));
    const auto left = finish(bridge.request(QStringLiteral("leave")));
    EXPECT_EQ(left.error, std::nullopt) << left.error->toStdString();
    EXPECT_EQ(left.value, Json("orvel://editor.orvel/index.html"));
}

TEST(EditorBridgeTestPage, DisposeWhileTheAttachWaits)
{
    test::TempDir dir;
    test::writeTestPage(dir, QString(), false);
    EditorBridge bridge(quick());
    // Started without waiting: the page stays silent, so the attach is still open when the bridge
    // is disposed.
    auto attached = start(bridge.attach(dir.path(), Qt::white));
    EXPECT_FALSE(attached->done);
    bridge.dispose();
    // No event loop ran in between, so disposal itself resumed the attach.
    ASSERT_TRUE(attached->done);
    EXPECT_EQ(attached->error, QStringLiteral("L'éditeur a été fermé."));
}

TEST(EditorBridgeTestPage, OnlyTheEditorReadsTheClipboard)
{
    test::TempDir dir;
    // Both outcomes are answered, so a refused read shows its reason instead of a time-out.
    test::writeTestPage(dir, QStringLiteral(R"(
        if (name === 'paste')
          navigator.clipboard.readText().then((text) => post({ type: 'result', id, value: text }),
                                             (e) => post({ type: 'result', id, error: String(e) }));)"));
    EditorBridge bridge(quick());
    bridge.view()->show();
    // Chromium lets a page read the clipboard only while its document has the focus, so the window
    // must be active first.
    QApplication::setActiveWindow(bridge.view());
    ASSERT_TRUE(test::waitUntil([&] { return bridge.view()->isActiveWindow(); }));
    ASSERT_FALSE(finish(bridge.attach(dir.path(), Qt::white)).error);
    const QWebEngineSettings* settings = bridge.page()->settings();
    EXPECT_TRUE(settings->testAttribute(QWebEngineSettings::JavascriptCanPaste));
    EXPECT_TRUE(settings->testAttribute(QWebEngineSettings::JavascriptCanAccessClipboard));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));

    // Set from outside the page, as a copy made in another program would be.
    QGuiApplication::clipboard()->setText(QStringLiteral("copié ailleurs"));
    // Moves the focus into the page; an active window alone does not give it to the document.
    finish(bridge.focusEditor());
    const auto pasted = finish(bridge.request(QStringLiteral("paste")));
    EXPECT_EQ(pasted.error, std::nullopt) << pasted.error.value_or("").toStdString();
    EXPECT_EQ(pasted.value, Json("copié ailleurs"));
}

TEST(EditorBridgeTestPage, ServesTheAssetsFolderAndNothingElse)
{
    test::TempDir dir;
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end. 16 bytes times 100 make 1600.
    const QByteArray font = QByteArray("\x00\x01\x00\x00 font bytes", 16).repeated(100);
    dir.write(QStringLiteral("site/fonts/Carlito-Regular.ttf"), font);
    // Lies beside the served folder, one level above the page.
    dir.write(QStringLiteral("secret.txt"), "secret");
    test::writeTestPage(dir, QStringLiteral(R"(
        // Chromium 102 has no fetch() for custom schemes; XMLHttpRequest works.
        const xhr = new XMLHttpRequest();
        xhr.responseType = 'arraybuffer';
        xhr.onload = () => post({ type: 'result', id, value: { status: xhr.status,
            type: xhr.getResponseHeader('content-type'), size: xhr.response.byteLength } });
        xhr.onerror = () => post({ type: 'result', id, value: { failed: 'error' } });
        xhr.open('GET', args.url);
        xhr.send();)"));
    // The helper writes the page at the top of the folder; moving it makes "site" the root and
    // leaves the secret outside.
    QFile::rename(dir.file(QStringLiteral("index.html")),
                  dir.file(QStringLiteral("site/index.html")));
    EditorBridge bridge(quick());
    ASSERT_FALSE(finish(bridge.attach(dir.file(QStringLiteral("site")), Qt::white)).error);

    // A failed request gives a null Json, which contains no "failed" and so cannot pass for a
    // refusal.
    auto fetch = [&](const char* url) {
        return finish(bridge.request(QStringLiteral("fetch"), Json{{"url", url}})).value
            .value_or(Json());
    };
    const Json served = fetch("fonts/Carlito-Regular.ttf");
    EXPECT_EQ(served.value("status", 0), 200) << "got " << served.dump();
    EXPECT_EQ(served.value("type", ""), "font/ttf");
    // The byte count shows that the binary file arrived whole, zero bytes included.
    EXPECT_EQ(served.value("size", 0), font.size());
    // Two ways up to the parent folder, plain and percent-encoded, then a file that does not exist
    // and a foreign host under the same scheme.
    for (const char* refused : {"../secret.txt", "%2e%2e/secret.txt", "missing.js",
                                "orvel://other.host/index.html"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(fetch(refused).contains("failed")) << fetch(refused).dump();
    }
}

TEST(EditorBridgeTestPage, ThePageCannotDeleteTheHostObject)
{
    test::TempDir dir;
    // Tries the deletion if the channel offers it, then waits 200 ms so that a deferred deletion
    // would have happened before the answer.
    test::writeTestPage(dir, QStringLiteral(R"(
        if (name === 'delete') {
          const host = window.__host;
          if (typeof host.deleteLater === 'function') host.deleteLater();
          setTimeout(() => post({ type: 'result', id, value: Object.keys(host) }), 200);
        })"));
    // The test page keeps the host object where the request can reach it.
    QByteArray page = dir.read(QStringLiteral("index.html"));
    // Runs inside the channel's callback, the one place where the channel object is within reach.
    page.replace("window.post = post;", "window.post = post; window.__host = ch.objects.host;");
    dir.write(QStringLiteral("index.html"), page);
    EditorBridge::Options o = quick();
    o.requestTimeout = 5s;
    EditorBridge bridge(o);
    ASSERT_FALSE(finish(bridge.attach(dir.path(), Qt::white)).error);
    const auto keys = finish(bridge.request(QStringLiteral("delete")));
    // The answer itself travels through the host object, so its arrival already shows that the
    // object is alive.
    ASSERT_TRUE(keys.value.has_value()) << keys.error.value_or("").toStdString();
    EXPECT_TRUE(keys.value->is_array()) << keys.value->dump();
    // The web channel refuses deleteLater on a registered object: the channel still carries
    // messages, and disposing is safe.
    EXPECT_TRUE(finish(bridge.request(QStringLiteral("delete"))).value.has_value());
    bridge.dispose();
}

TEST(EditorBridgeTestPage, LargeDocumentsGoThroughTheChannelOnce)
{
    test::TempDir dir;
    // setHtml takes the text twice (the second take must find nothing) and keeps what arrived
    // for the request "got".
    test::writeTestPage(dir, QStringLiteral(R"(
        const host = window.__host;
        if (name === 'got') post({ type: 'result', id, value: window.__got });
        else if (args.htmlRef === undefined) {
          window.__got = { inline: args.html };
          post({ type: 'result', id, value: null });
        } else host.takePayload(args.htmlRef, (text) => host.takePayload(args.htmlRef, (again) => {
          window.__got = { taken: text, again };
          post({ type: 'result', id, value: null });
        }));)"));
    // As in the test before, the request script needs the host object, here to call takePayload.
    QByteArray page = dir.read(QStringLiteral("index.html"));
    page.replace("window.post = post;", "window.post = post; window.__host = ch.objects.host;");
    dir.write(QStringLiteral("index.html"), page);
    EditorBridge::Options o = quick();
    o.requestTimeout = 5s;
    // "<p>x</p>" has 8 characters and stays in the request; the long text is over 10 and is sent
    // as a reference to fetch.
    o.channelHtmlFrom = 10;
    EditorBridge bridge(o);
    ASSERT_FALSE(finish(bridge.attach(dir.path(), Qt::white)).error);

    // Quotes, a placeholder, accents and an emoji have to survive this way of transport too.
    const QString longText = QStringLiteral("<p>« assez long » é 😀 \"%1\"</p>");
    struct Case
    {
        const char* name;
        QString html;
        // What the page kept: the inline text, or the text it took with the result of the second
        // take.
        Json got;
    };
    // The null under "again" is the second take finding nothing.
    const Case cases[] = {
        {"short, inside the request", QStringLiteral("<p>x</p>"), Json{{"inline", "<p>x</p>"}}},
        {"long, through the channel, once", longText,
         Json{{"taken", longText.toStdString()}, {"again", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = finish(bridge.setHtml(c.html));
        ASSERT_TRUE(set.done);
        ASSERT_FALSE(set.error) << set.error->toStdString();
        EXPECT_EQ(finish(bridge.request(QStringLiteral("got"))).value, c.got);
        // The text has been handed over, so the bridge no longer holds a copy for the page.
        EXPECT_EQ(bridge.pendingPayloads(), 0);
    }
    // A document the page refuses without taking it is released all the same.
    test::TempDir refusingDir;
    // Answers with an error and never calls takePayload, so the release cannot depend on the page
    // taking the text.
    test::writeTestPage(refusingDir, QStringLiteral("post({ type: 'result', id, error: 'non' });"));
    EditorBridge refusing(o);
    ASSERT_FALSE(finish(refusing.attach(refusingDir.path(), Qt::white)).error);
    const auto refused = finish(refusing.setHtml(longText));
    EXPECT_EQ(refused.error, QStringLiteral("non"));
    // The end of the request releases the text, whether it succeeded or not.
    EXPECT_EQ(refusing.pendingPayloads(), 0);
}
