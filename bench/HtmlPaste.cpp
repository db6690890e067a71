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

// Pastes html beside plainText with Ctrl+V, each time into the empty box, and times it
// until the box has painted; the box must then hold expected.
void benchPaste(benchmark::State& state, BenchForm* bench, const QByteArray& html,
    const std::string& plainText, const std::string& expected)
{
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
    // Reported beside the time (and judged by the goals), so that a paste that gave up
    // on the HTML is still timed.
    state.counters["holds_text"] = bench->box()->Text() == expected ? 1 : 0;
    QGuiApplication::clipboard()->clear();
    bench->paste("");
    bench->waitUntilIdle();
}

void benchPasteHtml(benchmark::State& state, BenchForm* bench, std::size_t size)
{
    const std::string text = MakeOrdinaryText(size);
    std::string plainText = text;
    std::erase(plainText, '\r');
    benchPaste(state, bench, htmlOf(text), plainText, text);
}

// HTML that a web page's copy handler can choose, of about size bytes, and the text it shows.
struct HostileHtml
{
    const char* name;
    QByteArray (*make)(std::size_t size);
    const char* text;
};

QByteArray repeatedTo(const QByteArray& piece, std::size_t size)
{
    return piece.repeated(qsizetype(std::max<std::size_t>(1, size / std::size_t(piece.size()))));
}

const HostileHtml Hostile[] = {
    // One start tag with an attribute every 8 bytes or so.
    { "attributes",
        [](std::size_t size) {
            QByteArray html = "<b";
            for (std::size_t i = 0; std::size_t(html.size()) < size; ++i)
                html += " a" + QByteArray::number(qulonglong(i)) + "=1";
            return html + ">x";
        },
        "x" },
    // A tenth of open spans, then pairs of body tags.
    { "body_tags",
        [](std::size_t size) {
            return "x</body>" + repeatedTo("<span>", size / 10)
                + repeatedTo("<body></body>", size - size / 10);
        },
        "x" },
    // A style attribute of colour declarations, which ends hiding its text.
    { "style_declarations",
        [](std::size_t size) {
            return "<span style=\"" + repeatedTo("color:red;", size) + "display:none\">hidden</span>shown";
        },
        "shown" },
    { "nesting",
        [](std::size_t size) {
            return repeatedTo("<span>", size / 2) + "deep" + repeatedTo("</span>", size / 2);
        },
        "deep" },
    // A style sheet of rules each for classes of their own, then elements of many classes.
    { "style_rules",
        [](std::size_t size) {
            QByteArray rules = "<style>";
            for (std::size_t i = 0; std::size_t(rules.size()) < size / 2; ++i) {
                const QByteArray name = QByteArray::number(qulonglong(i));
                rules += ".c" + name + ", p.c" + name + ":link {color:#c00000 !important}\n";
            }
            return rules + "</style>"
                + repeatedTo("<a href=x class=\"c1 c2 c3 c4 c5 c6 c7 c8\"></a>", size / 2) + "kept";
        },
        "kept" },
    // End tags that close nothing below 5,000 open spans.
    { "end_tags",
        [](std::size_t size) { return repeatedTo("<span>", 30'000) + repeatedTo("</b>", size) + "kept"; },
        "kept" },
};

} // namespace

void RegisterHtmlPasteBenchmarks(BenchForm* bench, std::size_t size)
{
    benchmark::RegisterBenchmark(("colours/paste_html/" + std::to_string(size)).c_str(),
        [bench, size](benchmark::State& state) { benchPasteHtml(state, bench, size); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(size >= 10'000'000 ? 3 : 5);
    for (const HostileHtml& hostile : Hostile) {
        benchmark::RegisterBenchmark(
            ("colours/paste_hostile_" + std::string(hostile.name) + "/" + std::to_string(size)).c_str(),
            [bench, size, &hostile](benchmark::State& state) {
                benchPaste(state, bench, hostile.make(size), "plain", hostile.text);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
}
