#include "editorbridge.h"

#include <QApplication>

#include <gtest/gtest.h>

// For test programs that create editor web views (the bridge, every screen hanging off a
// controller): the editor's URL scheme must be known before the application object exists, and
// the web engine runs offscreen without its sandbox.
int main(int argc, char** argv)
{
    orvel::EditorBridge::prepareOffscreenProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
