#pragma once

// The real editor page and the real LibreOffice, started once per test suite: round trips of
// documents through both, as the document controller makes them.

#include "bridgetestsupport.h"
#include "documentservice.h"
#include "editorbridge.h"
#include "libreofficeservice.h"
#include "portablepaths.h"
#include "testsupport.h"

#include <QWebEngineView>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace orvel::test {

class PageAndOfficeTest : public ::testing::Test
{
protected:
    static inline const QString kSoffice = QStringLiteral("/usr/bin/soffice");

    // One page and one converter for the whole program: starting either costs seconds.
    static void SetUpTestSuite()
    {
        using namespace std::chrono_literals;
        s_base = std::make_unique<TempDir>();
        PortablePaths::init(
            {.baseDir = s_base->path(), .canWrite = [](const QString&) { return true; }});
        s_converter = std::make_unique<LibreOfficeService>(
            LibreOfficeService::Options{.findSoffice = [] { return std::optional(kSoffice); }});
        s_documents = std::make_unique<DocumentService>(
            [] { return std::optional(kSoffice); }, *s_converter);
        EditorBridge::Options o;
        o.requestTimeout = 60s;
        s_bridge = std::make_unique<EditorBridge>(o);
        // Shown (offscreen), tall enough for the first A4 sheet.
        s_bridge->view()->resize(900, 1200);
        s_bridge->view()->show();
        s_attached = finish(s_bridge->attach(editorAssetsDir(), Qt::white)).done;
    }

    static void TearDownTestSuite()
    {
        s_bridge.reset();
        s_documents.reset();
        s_converter.reset();
        PortablePaths::reset();
        s_base.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(editorPageBuilt()) << "no built page in " << editorAssetsDir().toStdString();
        ASSERT_TRUE(s_attached) << "the editor page did not start";
    }

    void TearDown() override { EXPECT_EQ(s_bridge->protocolFaults(), QStringList()); }

    static EditorBridge& bridge() { return *s_bridge; }

    static QString request(QCoro::Task<QString>&& task, const char* what)
    {
        const auto out = finish(std::move(task), 60000);
        EXPECT_TRUE(out.done) << what;
        EXPECT_FALSE(out.error) << what << ": " << out.error.value_or(QString()).toStdString();
        return out.value.value_or(QString());
    }

    static inline std::unique_ptr<TempDir> s_base;
    static inline std::unique_ptr<LibreOfficeService> s_converter;
    static inline std::unique_ptr<DocumentService> s_documents;
    static inline std::unique_ptr<EditorBridge> s_bridge;
    static inline bool s_attached = false;
};

} // namespace orvel::test
