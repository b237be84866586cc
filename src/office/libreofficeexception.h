#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace orvel {

enum class LibreOfficeErrorCode { notFound, timeout, failed, noOutput, inputMissing };

// "LibreOfficeErrorCode." + the value's name.
QString libreOfficeErrorCodeName(LibreOfficeErrorCode code);
// The code's message in the current language.
QString libreOfficeMessage(LibreOfficeErrorCode code);

// A converter run that failed; output is what the converter wrote (diagnostics only).
class LibreOfficeException : public std::exception
{
public:
    explicit LibreOfficeException(LibreOfficeErrorCode code,
                                  std::optional<QString> output = std::nullopt);

    LibreOfficeErrorCode code() const { return m_code; }
    QString message() const { return m_message; }
    std::optional<QString> output() const { return m_output; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    LibreOfficeErrorCode m_code;
    QString m_message;
    std::optional<QString> m_output;
    std::string m_what;
};

} // namespace orvel
