#pragma once

#include "appcontroller.h"
#include "officepalette.h"
#include "ovtheme.h"
#include "settingsservice.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

// Settings in a temporary folder, an application controller whose page is never attached,
// and the commands it sends as "name args" lines.
class RibbonFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsService::init(dir.file("settings.json"));
        ColorMemory::reset();
        app = std::make_unique<AppController>(nullptr);
        spy = std::make_unique<QSignalSpy>(app.get(), &AppController::commandSent);
    }

    void TearDown() override
    {
        spy.reset();
        app.reset();
        ColorMemory::reset();
        SettingsService::reset();
        AppTheme::reset();
    }

    // Feeds the editor's state message with the given members, e.g. R"("bold":true)".
    void state(const QString& members = {})
    {
        app->bridge().handleMessage(QStringLiteral("{\"type\":\"state\"%1%2}")
                                        .arg(members.isEmpty() ? QString() : QStringLiteral(","),
                                             members));
    }

    QStringList commands() const
    {
        QStringList out;
        for (const QList<QVariant>& call : *spy)
            out << call[0].toString() + QLatin1Char(' ') + call[1].toString();
        return out;
    }

    void setLanguage(const QString& code)
    {
        SettingsService::instance().update([code](const AppSettings& s) {
            AppSettingsChange change;
            change.language = code;
            return s.copyWith(change);
        });
    }

    TempDir dir;
    std::unique_ptr<AppController> app;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace orvel::test
