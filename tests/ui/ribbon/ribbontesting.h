#pragma once

#include "appcontroller.h"
#include "officepalette.h"
#include "pageprotocol.h"
#include "ovtheme.h"
#include "settingsservice.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace orvel::test {

// The protocol of the built editor page (an empty one, refusing everything, when the page is
// missing, so that the checks fail loudly).
inline const PageProtocol& pageProtocol()
{
    static const PageProtocol protocol = PageProtocol::load(QStringLiteral(ORVEL_EDITOR_ASSETS))
                                             .value_or(PageProtocol::fromJson(
                                                 Json::parse(R"({"commands":{},"requests":{}})")));
    return protocol;
}

// Settings in a temporary folder, an application controller whose page is never attached,
// and the commands it sends as "name args" lines.
class RibbonFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsService::init(dir.file("settings.json"));
        ColorMemory::reset();
        app = std::make_unique<AppController>();
        spy = std::make_unique<QSignalSpy>(app.get(), &AppController::commandSent);
    }

    void TearDown() override
    {
        // Every command a control sent is one the built page declares, with a record that fits.
        const PageProtocol& protocol = pageProtocol();
        for (const QList<QVariant>& call : *spy) {
            const QString name = call[0].toString();
            EXPECT_EQ(protocol.checkCommand(name, Json::parse(call[1].toString().toStdString())),
                      QString())
                << name.toStdString();
        }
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
