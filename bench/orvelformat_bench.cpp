// Native package encode and decode of a large document (goal: under 50 ms each for 5 MB).
#include "orvelformat.h"

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// About 5 MB of editor HTML: varied paragraphs, headings, a table now and then.
QString bigHtml()
{
    QString html;
    // A little above the target, because the loop stops only after the paragraph that passes
    // 5'000'000; the string then need not grow on the way.
    html.reserve(5'300'000);
    int i = 0;
    while (html.size() < 5'000'000) {
        if (i % 40 == 0)
            html += QStringLiteral("<h2>Chapitre %1 — étude</h2>").arg(i / 40);
        // The remainders keep the paragraphs from being identical: number 300 gets 300 * 37 %
        // 10007 = 1093 and key point 300 % 97 = 9.
        html += QStringLiteral("<p style=\"text-align: justify\">Paragraphe %1 : le rapport "
                               "annuel présente les résultats, les dépenses (%2 €) et les "
                               "perspectives de l'équipe ; <strong>point clé %3</strong>, "
                               "<em>remarque</em>.</p>")
                    .arg(i)
                    .arg(i * 37 % 10007)
                    .arg(i % 97);
        if (i % 150 == 0)
            html += QStringLiteral("<table><tr><td>A%1</td><td>B</td></tr><tr><td>C</td>"
                                   "<td>D</td></tr></table>")
                        .arg(i);
        ++i;
    }
    return html;
}

const QString& sample()
{
    // Built on first use and then shared, so both benchmarks work on the same text.
    static const QString html = bigHtml();
    return html;
}

void BM_OrvelEncode(benchmark::State& state)
{
    const QString& html = sample();
    PageSetup page;
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvelFormat::encode(html, page));
    // The rate counts the HTML as UTF-8, not the size of the package. Decoding counts the same
    // bytes, which makes the two rates comparable.
    state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
}

void BM_OrvelDecode(benchmark::State& state)
{
    // Encoded once ahead of the loop, so only decoding is timed.
    const QByteArray package = OrvelFormat::encode(sample(), PageSetup());
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvelFormat::decode(package));
    state.SetBytesProcessed(state.iterations() * sample().toUtf8().size());
}

} // namespace

BENCHMARK(BM_OrvelEncode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OrvelDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
