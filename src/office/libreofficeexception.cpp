/*
 * Turns a failure code into a stable name for logs and a sentence for the user, and packs both
 * into the exception. The constructor builds all texts at once, so the message keeps the language
 * that was current when the exception was made.
 */
#include "libreofficeexception.h"

#include "localization.h"

namespace orvel {

QString libreOfficeErrorCodeName(LibreOfficeErrorCode code)
{
    // Indexed by the enum's numeric value, so the entries have to keep the order of
    // LibreOfficeErrorCode, and a new value needs its entry here.
    static const char* const names[]
        = {"notFound", "timeout", "failed", "noOutput", "inputMissing"};
    return QStringLiteral("LibreOfficeErrorCode.") + QLatin1String(names[int(code)]);
}

QString libreOfficeMessage(LibreOfficeErrorCode code)
{
    switch (code) {
    case LibreOfficeErrorCode::notFound: {
        // The folder is written the way the platform writes paths.
#ifdef Q_OS_WIN
        const QString folder = QStringLiteral("ORVEL_DATA\\libreoffice");
#else
        const QString folder = QStringLiteral("ORVEL_DATA/libreoffice");
#endif
        return tr(QStringLiteral("LibreOffice est introuvable : il doit se trouver dans le dossier "
                                 "%1 à côté de l'application.")
                      .arg(folder),
                  QStringLiteral("LibreOffice was not found: it must be in the %1 folder next to "
                                 "the application.")
                      .arg(folder));
    }
    // The two minutes are fixed text, not computed from a timeout setting.
    case LibreOfficeErrorCode::timeout:
        return tr(QStringLiteral("La conversion a pris trop de temps (plus de 2 minutes) et a été "
                                 "arrêtée."),
                  QStringLiteral("The conversion took too long (more than 2 minutes) and was "
                                 "stopped."));
    case LibreOfficeErrorCode::failed:
        return tr(QStringLiteral("LibreOffice n'a pas réussi à convertir le document."),
                  QStringLiteral("LibreOffice could not convert the document."));
    case LibreOfficeErrorCode::noOutput:
        return tr(QStringLiteral("La conversion n'a produit aucun fichier : le document est "
                                 "peut-être endommagé ou protégé."),
                  QStringLiteral("The conversion produced no file: the document may be damaged "
                                 "or protected."));
    case LibreOfficeErrorCode::inputMissing:
        return tr(QStringLiteral("Le fichier à convertir est introuvable."),
                  QStringLiteral("The file to convert was not found."));
    }
    // Reached only with a number outside the enum; the switch has no default.
    return {};
}

// m_what reads m_message, so it has to be declared after it in the class: members are initialised
// in declaration order. It is stored because what() hands out a pointer into it.
LibreOfficeException::LibreOfficeException(LibreOfficeErrorCode code,
                                           std::optional<QString> output)
    : m_code(code)
    , m_message(libreOfficeMessage(code))
    , m_output(std::move(output))
    , m_what((libreOfficeErrorCodeName(code) + QStringLiteral(": ") + m_message).toStdString())
{
}

} // namespace orvel
