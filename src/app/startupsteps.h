#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvel {

// A failed start-up step, with its texts already in the user's language.
class SplashFailure : public std::exception
{
public:
    SplashFailure(QString title, QString message)
        : m_title(std::move(title))
        , m_message(std::move(message))
        , m_what(m_title.toStdString())
    {
    }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_title;
    QString m_message;
    std::string m_what;
};

using StartupStep = std::function<QCoro::Task<void>()>;

// The first argument that is not blank, as given (untrimmed); nothing without one.
std::optional<QString> initialDocumentPath(const QStringList& arguments);

// Runs a step; a file-system failure becomes the data-folder SplashFailure.
void runWithIoGuard(const std::function<void()>& step);

namespace StartupSteps {
void dataFolders();
void settings();
void recentFiles();
void dateFormatting();
// Raises the web-view SplashFailure when the web engine's helper process cannot be found.
void webView();
QCoro::Task<void> fonts();

// The real steps, in order.
std::vector<StartupStep> all();
} // namespace StartupSteps

} // namespace orvel
