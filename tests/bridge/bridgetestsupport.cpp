/*
 * Finds the built editor page and gives page tests a shown, attached bridge, or writes a small
 * page that answers as the test wants. The fixture attaches before the test body and looks for
 * protocol faults after it.
 */
#include "bridgetestsupport.h"

#include <QFileInfo>

namespace orvel::test {

QString editorAssetsDir()
{
    return QStringLiteral(ORVEL_EDITOR_ASSETS);
}

bool editorPageBuilt()
{
    return QFileInfo::exists(editorAssetsDir() + QStringLiteral("/index.html"));
}

void RealPageTest::SetUp()
{
    ASSERT_TRUE(editorPageBuilt()) << "no built page in " << editorAssetsDir().toStdString();
    // Off the record: a persistent profile writes its files after the test has ended.
    EditorBridge::Options o;
    o.requestTimeout = std::chrono::seconds(20);
    m_bridge = std::make_unique<EditorBridge>(o);
    m_bridge->view()->resize(m_size);
    m_bridge->view()->show();
    const auto attached = finish(m_bridge->attach(editorAssetsDir(), Qt::white));
    ASSERT_TRUE(attached.done) << "attach did not finish";
    ASSERT_FALSE(attached.error) << attached.error->toStdString();
}

void RealPageTest::TearDown()
{
    // Runs even when SetUp stopped at a failed assertion, possibly before the bridge was made.
    if (m_bridge) {
        EXPECT_EQ(m_bridge->protocolFaults(), QStringList());
    }
}

void writeTestPage(const TempDir& dir, const QString& requestScript, bool sendsReady)
{
    // Both places are filled by one arg call with two values, so a %1 or %2 inside the request
    // script is not replaced in turn.
    const QString html = QStringLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>test</title></head>
<body><p id="text">test page</p>
<script>
new QWebChannel(qt.webChannelTransport, (ch) => {
  const post = (m) => ch.objects.host.postMessage(JSON.stringify(m));
  window.post = post;
  window.ov = {
    exec(name, args) {
      post({ type: 'log', level: 'exec', message: name + ' ' + JSON.stringify(args) });
    },
    request(id, name, args) { %1 },
  };
  %2
});
</script></body></html>
)")
                             .arg(requestScript,
                                  sendsReady ? QStringLiteral("post({ type: 'ready' });")
                                             : QString());
    dir.write(QStringLiteral("index.html"), html.toUtf8());
}

} // namespace orvel::test
