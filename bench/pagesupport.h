#pragma once

#include "benchsupport.h"
#include "editorbridge.h"
#include "editorbridgeexception.h"

#include <QCoreApplication>
#include <QSize>
#include <QWebEngineView>

#include <iostream>

// What the benchmarks that drive the real editor page share.
namespace orvel::bench {

// The built page, shown in a view of this size; false, with the reason on stderr, when it
// does not attach.
inline bool showPage(EditorBridge& bridge, QSize size)
{
    const QString assets = QCoreApplication::applicationDirPath()
                           + QStringLiteral("/data/app/assets/editor");
    bridge.view()->resize(size);
    bridge.view()->show();
    try {
        await<EditorBridgeException>(bridge.attach(assets, Qt::white), 60000);
    } catch (const std::exception& e) {
        std::cerr << "attach: " << e.what() << " (" << assets.toStdString() << ")" << std::endl;
        return false;
    }
    return true;
}

} // namespace orvel::bench
