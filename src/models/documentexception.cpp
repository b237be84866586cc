/*
 * Gives each document error code an identifier and a default message in French and English, and
 * builds the exception that carries them. A code alone is enough to construct the exception, which
 * then looks up its message; a caller may supply its own text instead. The text is kept twice, as
 * a QString for display and as bytes for what().
 */
#include "documentexception.h"

#include "localization.h"

namespace orvel {

QString documentErrorCodeName(DocumentErrorCode code)
{
    // Indexed by the enum value, so the order must match DocumentErrorCode: corrupt is 6 and picks
    // the seventh string. A new code needs its name at the same position.
    static const char* const names[] = {"notFound",         "unsupportedFormat", "pdfNoText",
                                        "cannotSaveFormat", "libreOfficeMissing", "conversionFailed",
                                        "corrupt",          "readFailed",        "writeFailed"};
    return QString::fromLatin1(names[int(code)]);
}

QString defaultDocumentMessage(DocumentErrorCode code)
{
    // There is no default label, so a compiler can warn when a new code has no message.
    switch (code) {
    case DocumentErrorCode::notFound:
        return tr(QStringLiteral("Le fichier est introuvable."),
                  QStringLiteral("The file was not found."));
    case DocumentErrorCode::unsupportedFormat:
        return tr(QStringLiteral("Ce type de fichier n'est pas pris en charge."),
                  QStringLiteral("This file type is not supported."));
    case DocumentErrorCode::pdfNoText:
        return tr(QStringLiteral("Ce PDF ne contient pas de texte lisible (document scanné ?). "
                                 "Ouvrez-le plutôt en mode « fidèle » : chaque page sera insérée "
                                 "comme une image."),
                  QStringLiteral("This PDF contains no readable text (scanned document?). Open it "
                                 "in \"faithful\" mode instead: each page will be inserted as an "
                                 "image."));
    case DocumentErrorCode::cannotSaveFormat:
        return tr(QStringLiteral("Ce format ne peut pas être utilisé pour l'enregistrement."),
                  QStringLiteral("This format cannot be used for saving."));
    case DocumentErrorCode::libreOfficeMissing:
        return tr(QStringLiteral("LibreOffice est introuvable : impossible d'ouvrir ou "
                                 "d'enregistrer ce format."),
                  QStringLiteral("LibreOffice was not found: this format cannot be opened or "
                                 "saved."));
    case DocumentErrorCode::conversionFailed:
        return tr(QStringLiteral("La conversion du document a échoué."),
                  QStringLiteral("The document conversion failed."));
    case DocumentErrorCode::corrupt:
        return tr(QStringLiteral("Le document est endommagé ou illisible."),
                  QStringLiteral("The document is damaged or unreadable."));
    case DocumentErrorCode::readFailed:
        return tr(QStringLiteral("Impossible de lire le fichier."),
                  QStringLiteral("The file could not be read."));
    case DocumentErrorCode::writeFailed:
        return tr(QStringLiteral("Impossible d'enregistrer le fichier (disque plein, fichier "
                                 "ouvert dans un autre programme ou dossier protégé ?)."),
                  QStringLiteral("The file could not be saved (disk full, file open in another "
                                 "program or protected folder?)."));
    }
    // Reached only by a value outside the enumerators, which gets an empty message.
    return {};
}

// The language is settled here, at construction; a later language change does not alter the stored
// message.
DocumentException::DocumentException(DocumentErrorCode code)
    : DocumentException(code, defaultDocumentMessage(code))
{
}

// Members initialise in declaration order, so m_what has to be built from m_message: the parameter
// has already been moved from. m_what owns the bytes, which keeps the pointer from what() valid
// while the exception lives.
DocumentException::DocumentException(DocumentErrorCode code, QString message)
    : m_code(code)
    , m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

} // namespace orvel
