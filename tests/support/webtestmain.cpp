#include "editorbridge.h"

#include <QApplication>

#include <gtest/gtest.h>

// For test programs that create editor web views (the bridge, every screen hanging off a
// controller): the editor's URL scheme must be known before the application object exists, and
// the web engine runs offscreen without its sandbox.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    orvel::EditorBridge::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
