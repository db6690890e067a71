#include "HtmlPaste.h"

#include "BenchForm.h"
#include "BenchTexts.h"
#include "Typing.h"
#include "richedit/RichEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BytesPerSpan = 10;
constexpr const char* Colors[] = { "#0000ff", "#a31515", "#008000", "#795e26", "#af00db" };

// The HTML a browser puts on the clipboard for text, and the text the box should hold
// after pasting it.
QByteArray htmlOf(const std::string& text)
{
    QByteArray html;
    html.reserve(qsizetype(text.size() * 4));
    html += "<html><body><!--StartFragment--><div style=\"white-space: pre-wrap;\">";
    std::size_t span = 0;
    for (std::size_t at = 0, end = 0; at < text.size(); at = end, ++span) {
        // A span ends between characters, never inside one.
        end = std::min(text.size(), at + BytesPerSpan);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        html += "<span style=\"color: ";
        html += Colors[span % std::size(Colors)];
        html += ";\">";
        for (std::size_t i = at; i < end; ++i) {
            switch (text[i]) {
            case '\r':
                break;
            case '\n':
                html += "<br>";
                break;
            case '<':
                html += "&lt;";
                break;
            case '&':
                html += "&amp;";
                break;
            default:
                html += text[i];
            }
        }
        html += "</span>";
    }
    html += "</div><!--EndFragment--></body></html>";
    return html;
}

void benchPasteHtml(benchmark::State& state, BenchForm* bench, std::size_t size)
{
    const std::string text = MakeOrdinaryText(size);
    const QByteArray html = htmlOf(text);
    std::string plainText = text;
    std::erase(plainText, '\r');
    bench->focusBox();
    std::vector<double> seconds;
    for (auto _ : state) {
        bench->paste("");
        auto* mime = new QMimeData;
        mime->setHtml(QString::fromUtf8(html));
        mime->setText(QString::fromStdString(plainText));
        QGuiApplication::clipboard()->setMimeData(mime);
        bench->waitUntilIdle();
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(bench->box(), Qt::Key_V, Qt::ControlModifier);
        bench->waitUntilReadyToPaint();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(seconds.back());
    }
    state.counters["html_bytes"] = static_cast<double>(html.size());
    RecordWaits(state, seconds);
    if (bench->box()->Text() != text)
        state.SkipWithError("the box does not hold the pasted text");
    QGuiApplication::clipboard()->clear();
    bench->paste("");
    bench->waitUntilIdle();
}

} // namespace

void RegisterHtmlPasteBenchmarks(BenchForm* bench, std::size_t size)
{
    benchmark::RegisterBenchmark(("colours/paste_html/" + std::to_string(size)).c_str(),
        [bench, size](benchmark::State& state) { benchPasteHtml(state, bench, size); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(size >= 10'000'000 ? 3 : 5);
}
