#pragma once

#include "json.h"

#include <QString>

#include <optional>

namespace orvel {

// What the editor page declares it understands: every command and request with the members of
// its argument record, as the page's build writes them into protocol.json beside index.html.
// The program checks what it sends against it, so a misspelt name or member is caught here
// instead of being dropped by the page.
class PageProtocol final
{
public:
    // {"commands": {name: {"args": {member: declaration}}}, "requests": {...}}; throws
    // std::invalid_argument when the document has another shape.
    static PageProtocol fromJson(const Json& document);
    // The protocol.json of a built page folder; nothing when it is missing or unreadable.
    static std::optional<PageProtocol> load(const QString& assetsDir);

    bool hasCommand(const QString& name) const;
    bool hasRequest(const QString& name) const;

    // Empty when the record fits the declaration; else what is wrong, for a log line or a test.
    QString checkCommand(const QString& name, const Json& args) const;
    QString checkRequest(const QString& name, const Json& args) const;

private:
    static QString check(const Json& table, const char* kind, const QString& name,
                         const Json& args);

    Json m_commands = Json::object();
    Json m_requests = Json::object();
};

} // namespace orvel
