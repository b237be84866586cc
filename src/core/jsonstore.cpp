/*
 * Stores Json values as text files and reads them back. Failures while reading a file become a
 * diagnostic and an empty result, whereas failures while writing reach the caller as exceptions.
 */
#include "jsonstore.h"

#include "diagnostics.h"
#include "fileio.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace orvel {

namespace {

QString localMessage(const fs::filesystem_error& e)
{
    return QString::fromLocal8Bit(e.code().message());
}

} // namespace

void writeJsonAtomic(const QString& file, const Json& value)
{
    // The replace handler turns invalid UTF-8 inside a string into U+FFFD. The default handler
    // would throw, and one bad byte would lose the whole save.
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
        diag(QStringLiteral("Lecture impossible de %1 : %2").arg(file, localMessage(e)));
        return std::nullopt;
    }
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception& e) {
        diag(QStringLiteral("%1 ignoré (JSON invalide : %2).")
                 .arg(file, QString::fromLocal8Bit(e.what())));
        // Moving the damaged file away keeps its content from being replaced by the next save. If
        // the move fails, the file stays where it is and the caller still gets nothing.
        try {
            setAsideAsDamaged(file);
        } catch (const fs::filesystem_error& re) {
            diag(QStringLiteral("Impossible de mettre de côté %1 : %2").arg(file, localMessage(re)));
        }
        return std::nullopt;
    }
}

QString setAsideAsDamaged(const QString& file)
{
    QString target = file + QStringLiteral(".corrompu");
    // Numbering starts at 2: with a.json.corrompu and a.json-2.corrompu present, the damaged file
    // becomes a.json-3.corrompu.
    for (int n = 2; fs::exists(fsPath(target)); ++n)
        target = file + QStringLiteral("-%1.corrompu").arg(n);
    fs::rename(fsPath(file), fsPath(target));
    return target;
}

} // namespace orvel
