#pragma once

#include <QString>

#include <exception>
#include <string>

namespace orvel {

enum class DocumentErrorCode {
    notFound,
    unsupportedFormat,
    pdfNoText,
    cannotSaveFormat,
    libreOfficeMissing,
    conversionFailed,
    corrupt,
    readFailed,
    writeFailed,
};

QString documentErrorCodeName(DocumentErrorCode code);
// The code's default message in the current language.
QString defaultDocumentMessage(DocumentErrorCode code);

// The failure of every document operation; message is shown to the user unchanged.
class DocumentException : public std::exception
{
public:
    explicit DocumentException(DocumentErrorCode code);
    DocumentException(DocumentErrorCode code, QString message);

    DocumentErrorCode code() const { return m_code; }
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    DocumentErrorCode m_code;
    QString m_message;
    std::string m_what;
};

} // namespace orvel
