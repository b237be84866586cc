/*
 * Checks commands and requests against the argument declarations in the page's protocol.json.
 * fromJson verifies the shape of both tables once and keeps them as JSON; checkCommand and
 * checkRequest each pick a table and share check, which hands the declared members one at a time
 * to checkMember and stops at the first problem. Problems come back as text, an empty string
 * meaning that the record fits, while a malformed document makes fromJson throw and load return
 * nothing.
 */
#include "pageprotocol.h"

#include "fileio.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace orvel {

namespace {

QString member(const std::string& key)
{
    return QString::fromStdString(key);
}

// Empty when value fits the declaration of one member.
QString checkMember(const std::string& key, const Json& decl, const Json* value)
{
    const bool optional = decl.value("optional", false);
    const bool nullable = decl.value("nullable", false);
    const std::string type = decl.value("type", std::string());
    // An optional member may be missing or null, a nullable one null; a colour's absence means
    // "no colour".
    if (!value && (optional || type == "colour"))
        return {};
    if (value && value->is_null() && (optional || nullable || type == "colour"))
        return {};
    // Past this test value can be dereferenced. A null sent for a plain text, number, boolean or
    // oneOf member gets this far and is refused by the kind tests below.
    if (!value)
        return QStringLiteral("argument \"%1\" is missing").arg(member(key));
    if (type == "text") {
        if (!value->is_string())
            return QStringLiteral("argument \"%1\" must be a text").arg(member(key));
    } else if (type == "number") {
        if (!value->is_number())
            return QStringLiteral("argument \"%1\" must be a number").arg(member(key));
    } else if (type == "boolean") {
        if (!value->is_boolean())
            return QStringLiteral("argument \"%1\" must be true or false").arg(member(key));
    } else if (type == "colour") {
        // Three, six or eight hex digits pass, so "#fff" fits and "#ffff" does not. Surrounding
        // spaces are trimmed first, so " #fff " fits too.
        static const QRegularExpression hex(
            QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
        if (!value->is_string()
            || !hex.match(QString::fromStdString(value->get<std::string>()).trimmed()).hasMatch())
            return QStringLiteral("argument \"%1\" must be a colour #RRGGBB or null")
                .arg(member(key));
    } else if (type == "oneOf") {
        const Json values = decl.value("values", Json::array());
        if (!value->is_string() || std::find(values.begin(), values.end(), *value) == values.end())
            return QStringLiteral("argument \"%1\" must be one of %2")
                .arg(member(key), QString::fromStdString(values.dump()));
    } else {
        return QStringLiteral("argument \"%1\" has an unknown declaration").arg(member(key));
    }
    return {};
}

} // namespace

PageProtocol PageProtocol::fromJson(const Json& document)
{
    if (!document.is_object())
        throw std::invalid_argument("protocol: not an object");
    PageProtocol p;
    for (const char* kind : {"commands", "requests"}) {
        const auto it = document.find(kind);
        if (it == document.end() || !it->is_object())
            throw std::invalid_argument(std::string("protocol: no ") + kind + " table");
        for (const auto& [name, entry] : it->items()) {
            // A missing args yields the null default and fails the same test as one of the wrong
            // kind. The declarations inside args are not examined here: an unknown type shows up
            // only when checkMember meets it.
            if (!entry.is_object() || !entry.value("args", Json()).is_object())
                throw std::invalid_argument("protocol: " + name + " has no args record");
        }
        (std::string(kind) == "commands" ? p.m_commands : p.m_requests) = *it;
    }
    return p;
}

std::optional<PageProtocol> PageProtocol::load(const QString& assetsDir)
{
    try {
        const QByteArray bytes
            = readFileBytes(QDir(assetsDir).filePath(QStringLiteral("protocol.json")));
        return fromJson(Json::parse(bytes.constBegin(), bytes.constEnd()));
    } catch (const std::exception&) {
        // Covers a failed parse as well as the shape errors thrown by fromJson, so the caller
        // cannot tell them apart.
        return std::nullopt;
    }
}

bool PageProtocol::hasCommand(const QString& name) const
{
    return m_commands.contains(name.toStdString());
}

bool PageProtocol::hasRequest(const QString& name) const
{
    return m_requests.contains(name.toStdString());
}

QString PageProtocol::checkCommand(const QString& name, const Json& args) const
{
    return check(m_commands, "command", name, args);
}

QString PageProtocol::checkRequest(const QString& name, const Json& args) const
{
    return check(m_requests, "request", name, args);
}

QString PageProtocol::check(const Json& table, const char* kind, const QString& name,
                            const Json& args)
{
    const auto it = table.find(name.toStdString());
    if (it == table.end())
        return QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(kind), name);
    if (!args.is_object())
        return QStringLiteral("%1 \"%2\": the arguments must be a record")
            .arg(QLatin1String(kind), name);
    // Indexing a const Json requires the key to exist; fromJson has already refused entries
    // without an args object.
    const Json& decls = (*it)["args"];
    // Declared members go first, so a misspelt required member is reported as missing: "zom" sent
    // for a required "zoom" gives argument "zoom" is missing. Had "zoom" been optional, the loop
    // below would report "zom" as unexpected.
    for (const auto& [key, decl] : decls.items()) {
        const auto v = args.find(key);
        const QString problem = checkMember(key, decl, v == args.end() ? nullptr : &*v);
        if (!problem.isEmpty())
            return QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(kind), name, problem);
    }
    for (const auto& [key, value] : args.items()) {
        if (!decls.contains(key))
            return QStringLiteral("%1 \"%2\": unexpected argument \"%3\"")
                .arg(QLatin1String(kind), name, member(key));
    }
    return {};
}

} // namespace orvel
