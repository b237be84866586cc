#include "protectedfile.h"

#include "localization.h"

#include <QtEndian>

namespace orvel::ProtectedFile {

namespace {

const char kCompoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

quint16 u16(const QByteArray& b, qint64 at)
{
    return at >= 0 && at + 2 <= b.size()
               ? qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData() + at))
               : 0;
}

quint32 u32(const QByteArray& b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size()
               ? qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + at))
               : 0;
}

QByteArray utf16Name(const char* name)
{
    QByteArray out;
    for (const char* c = name; *c; ++c) {
        out += *c;
        out += '\0';
    }
    return out;
}

// The Word header (FIB) at the start of the WordDocument stream: its flags say whether the
// text is encrypted (RC4) or obfuscated (XOR), both behind a password.
bool wordHeaderIsLocked(const QByteArray& bytes)
{
    const int shift = u16(bytes, 0x1E);
    if (shift < 7 || shift > 16)
        return false;
    const qint64 sector = qint64(1) << shift;
    const qint64 directory = (qint64(u32(bytes, 0x30)) + 1) * sector;
    const QByteArray wanted = utf16Name("WordDocument");
    // The directory's first sector holds the root and the streams written first.
    const qint64 end = std::min<qint64>(directory + sector, bytes.size());
    for (qint64 entry = directory; entry + 128 <= end; entry += 128) {
        if (u16(bytes, entry + 0x40) != wanted.size() + 2
            || bytes.mid(entry, wanted.size()) != wanted)
            continue;
        // Streams under 4096 bytes live in the mini stream; a Word document never is one.
        const qint64 start = (qint64(u32(bytes, entry + 0x74)) + 1) * sector;
        if (u16(bytes, start) != 0xA5EC)
            return false;
        const quint16 flags = u16(bytes, start + 0x0A);
        return (flags & 0x0100) != 0 || (flags & 0x8000) != 0;
    }
    return false;
}

} // namespace

DocumentException error()
{
    return DocumentException(
        DocumentErrorCode::corrupt,
        tr(QStringLiteral("Ce document est protégé par un mot de passe et ne peut pas être "
                          "ouvert."),
           QStringLiteral("This document is protected by a password and cannot be opened.")));
}

bool isEncryptedCompoundFile(const QByteArray& bytes)
{
    if (!bytes.startsWith(QByteArray(kCompoundMagic, 8)))
        return false;
    static const QByteArray encryptedPackage = utf16Name("EncryptedPackage");
    return bytes.contains(encryptedPackage) || wordHeaderIsLocked(bytes);
}

} // namespace orvel::ProtectedFile
