#pragma once

#include "documentexception.h"

#include <QByteArray>

// Documents locked by a password: the program cannot read them, and says so rather than calling
// them damaged.
namespace orvel::ProtectedFile {

// "Ce document est protégé par un mot de passe…", with the damaged file's error code.
DocumentException error();

// An Office compound file that holds an encrypted package (a Word 2007+ document saved with a
// password) or a Word 97–2003 document whose header says it is encrypted or obfuscated.
bool isEncryptedCompoundFile(const QByteArray& bytes);

} // namespace orvel::ProtectedFile
