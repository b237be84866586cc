#include "jsonstore.h"

#include "fileio.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace orvel {

namespace {

std::string localMessage(const fs::filesystem_error& e)
{
    return e.code().message();
}

} // namespace

void writeJsonAtomic(const QString& file, const Json& value)
{
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    writeBytesAtomic(file, QByteArray::fromStdString(text));
}

std::optional<Json> readJsonTolerant(const QString& file)
{
    const fs::path p = fsPath(file);
    QByteArray bytes;
    try {
        if (!fs::exists(p))
            return std::nullopt;
        bytes = readFileBytes(file);
    } catch (const fs::filesystem_error& e) {
        std::cerr << "Lecture impossible de " << file.toStdString() << " : " << localMessage(e)
                  << std::endl;
        return std::nullopt;
    }
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception& e) {
        std::cerr << file.toStdString() << " ignoré (JSON invalide : " << e.what() << ")."
                  << std::endl;
        try {
            fs::rename(p, fsPath(file + QStringLiteral(".corrompu")));
        } catch (const fs::filesystem_error& re) {
            std::cerr << "Impossible de mettre de côté " << file.toStdString() << " : "
                      << localMessage(re) << std::endl;
        }
        return std::nullopt;
    }
}

} // namespace orvel
