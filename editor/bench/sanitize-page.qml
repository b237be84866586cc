// Qt's own web engine (Debian: qml-qt6, qml6-module-qtwebengine), without the program:
//   node_modules/.bin/esbuild bench/sanitize-page.ts --bundle --format=iife --outfile=/tmp/ovbench/bench.js
//   printf '<!DOCTYPE html><meta charset="utf-8"><script src="bench.js"></script>' > /tmp/ovbench/index.html
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 /usr/lib/qt6/bin/qml bench/sanitize-page.qml
import QtQuick
import QtWebEngine

Window {
    width: 800
    height: 600
    visible: true

    WebEngineView {
        anchors.fill: parent
        url: "file:///tmp/ovbench/index.html"
        onJavaScriptConsoleMessage: (level, message, line, source) => {
            console.log(message)
            if (message.startsWith("RESULT")) Qt.quit()
        }
    }
}
