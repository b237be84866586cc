#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

// What the benchmarks share.
namespace orvel::bench {

// Runs the event loop until pred() holds; false when the time is up first.
inline bool waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The outcome of a request to the page (an EditorBridge task), the event loop running
// meanwhile. Throws std::runtime_error with the page's message, or when the time is up.
template<typename Error, typename T>
T await(QCoro::Task<T>&& task, int timeoutMs = 120000)
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::optional<QString> error;
    bool done = false;
    [](QCoro::Task<T> t, auto& value, auto& error, bool& done) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
                value = true;
            } else {
                value = co_await t;
            }
        } catch (const Error& e) {
            error = e.message();
        }
        done = true;
    }(std::move(task), value, error, done);
    if (!waitFor([&] { return done; }, timeoutMs))
        throw std::runtime_error("the page did not answer in time");
    if (error)
        throw std::runtime_error(error->toStdString());
    if constexpr (!std::is_void_v<T>)
        return *value;
}

// count pages of headings and paragraphs with accents, as HTML.
inline QString pages(int count)
{
    QString html;
    for (int p = 0; p < count; ++p) {
        html += QStringLiteral("<h2>Page %1</h2>").arg(p + 1);
        for (int i = 0; i < 6; ++i) {
            html += QStringLiteral("<p>Paragraphe %1 de la page %2 : ").arg(i + 1).arg(p + 1);
            for (int w = 0; w < 12; ++w)
                html += QStringLiteral("texte d'essai avec des accents été ");
            html += QStringLiteral("</p>");
        }
    }
    return html;
}

// The upper median.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

inline void report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-44s runs %3zu  p50 %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", what, ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

} // namespace orvel::bench
