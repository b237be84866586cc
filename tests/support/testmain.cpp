#include <QApplication>

#include <gtest/gtest.h>

// Widget, font and web tests need an application object; all of them run offscreen, and the
// web engine without its sandbox (tests run as root in containers, where Chromium refuses it).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
