// HTML that another program put on the clipboard or dropped on the box: its text and
// colours arrive as a browser shows them, and nothing else it holds is acted on.

#include "BoxFixture.h"
#include "OpenTrap.h"
#include "richedit/RichTextMime.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QUrl>
#include <functional>
#include <map>

#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>
#define TINTPAD_LIMIT_ADDRESS_SPACE
#endif

namespace {

QByteArray textOf(const TRichEdit* box)
{
    return QByteArray::fromStdString(box->Text());
}

// Expected texts are written with \n for the box's CR LF.
QByteArray withCrLf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QByteArray repeated(const QByteArray& piece, int times)
{
    return piece.repeated(times);
}

// What Chromium showed for the samples.
QJsonObject recorded()
{
    QFile file(":/pastedhtml/chromium.json");
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool isHtmlWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A colour as Chromium gives it, black for the default one.
QByteArray hexOf(TColor color)
{
    if (color == clWindowText)
        return "000000";
    return ColorToQColor(color).name(QColor::HexRgb).mid(1).toLatin1();
}

QByteArray appendRun(QByteArray runs, const QByteArray& hex, int count)
{
    return runs + (runs.isEmpty() ? "" : " ") + hex + ":" + QByteArray::number(count);
}

// Recorded runs as "rrggbb:count" separated by spaces. Chromium's own link colour stands
// for the system's, which the box gives links.
QByteArray runsOf(const QJsonArray& recordedRuns)
{
    QByteArray runs;
    QByteArray last;
    int count = 0;
    for (const QJsonValue run : recordedRuns) {
        QByteArray hex = run.toArray().at(0).toString().mid(1).toLatin1();
        if (hex == "0000ee")
            hex = hexOf(RichTextMime::LinkColor());
        if (hex != last && count) {
            runs = appendRun(runs, last, count);
            count = 0;
        }
        last = hex;
        count += run.toArray().at(1).toInt();
    }
    return count ? appendRun(runs, last, count) : runs;
}

// The box's colours of every character that is not white space, as runs.
QByteArray visibleColorsOf(const TRichEdit* box)
{
    const std::string text = box->Text();
    const std::vector<TColor> colors = box->Colors();
    QByteArray runs;
    QByteArray last;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character's colour is that of its first byte.
        if (isHtmlWhiteSpace(text[i]) || (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        const QByteArray hex = hexOf(colors[i]);
        if (hex != last && count) {
            runs = appendRun(runs, last, count);
            count = 0;
        }
        last = hex;
        ++count;
    }
    return count ? appendRun(runs, last, count) : runs;
}

#ifdef TINTPAD_LIMIT_ADDRESS_SPACE
// Reading a device without end, such as /dev/zero, would take all the memory there is
// before anything failed: within this limit the test fails at once instead.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t extraBytes)
    {
        getrlimit(RLIMIT_AS, &before_);
        rlimit limited = before_;
        limited.rlim_cur = currentSize() + extraBytes;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &before_); }

private:
    static rlim_t currentSize()
    {
        QFile status(QStringLiteral("/proc/self/statm"));
        status.open(QIODevice::ReadOnly);
        return rlim_t(status.readAll().split(' ').value(0).toULongLong()) * rlim_t(getpagesize());
    }
    rlimit before_ {};
};
#endif

} // namespace

class TestPastedHtml : public QObject
{
    Q_OBJECT

private slots:
    void init() { fixture = std::make_unique<BoxFixture>(""); }
    void cleanup() { fixture.reset(); }

    void htmlPastesItsTextAndColours_data();
    void htmlPastesItsTextAndColours();
    void hostileHtmlPastesItsTextAndNothingElse_data();
    void hostileHtmlPastesItsTextAndNothingElse();
    void namedFilesAreNeverOpened_data();
    void namedFilesAreNeverOpened();

private:
    void paste(const QByteArray& html, const QByteArray& plainText);
    void drop(const QByteArray& html, const QByteArray& plainText);
    std::unique_ptr<BoxFixture> fixture;
};

// A null plainText offers none.
void TestPastedHtml::paste(const QByteArray& html, const QByteArray& plainText)
{
    auto* mime = new QMimeData;
    mime->setHtml(QString::fromUtf8(html));
    if (!plainText.isNull())
        mime->setText(QString::fromUtf8(plainText));
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(fixture->box(), Qt::Key_V, Qt::ControlModifier);
}

// As another program drags it onto the empty box.
void TestPastedHtml::drop(const QByteArray& html, const QByteArray& plainText)
{
    QMimeData dragged;
    dragged.setHtml(QString::fromUtf8(html));
    if (!plainText.isNull())
        dragged.setText(QString::fromUtf8(plainText));
    fixture->drop(dragged, 0);
}

void TestPastedHtml::htmlPastesItsTextAndColours_data()
{
    // Each sample in tests/pastedhtml/cases gives the text and colours Chromium showed for
    // it (tests/pastedhtml/chromium.json, recorded by tests/pastedhtml/record). Where the
    // box departs from the browser on purpose, the row gives the box's text, and its
    // colours as "rrggbb:count" runs over the characters that are not white space.
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("colors");

    struct Departure
    {
        QByteArray text;
        QByteArray colors;
    };
    // innerText counts both a <br> and the end of its block, though the page shows an
    // empty line written <div><br></div> as one empty line, and a <br> that ends a
    // block's last line as no line at all: the box holds the lines shown.
    const std::map<QString, Departure> departures = {
        { "webmail-empty-line", { "a\n\nb\nc\nd", {} } },
        // The empty line of <br><br> stays; a paragraph's margins give none.
        { "firefox-paragraphs", { "one two\nthree\nfour\n\nfive\nsix\nseven", {} } },
        // Past 512 deep, Chromium puts a new element beside the 512th yet keeps that one
        // open, so that later text ("c") goes back into it; the box closes the 512th for
        // the new element, which keeps the text in the order written and its memory
        // bounded.
        { "hostile-deeper-than-browsers", { "abcd", "ff0000:1 000000:2 0000ff:1" } },
        // The box runs no script.
        { "head-scripts", { "x", "ff0000:1" } },
        // A table row is one line, its cells separated by tabs, though innerText counts
        // the line breaks of the paragraphs, line breaks and blocks at the cells' edges
        // as the page does not show them.
        { "word-table", { "Name\tValue\nSecond row\tIts value\nAfter", {} } },
        { "libreoffice-writer-table", { "Name\tValue\nTwo lines\nin one\t\n\n", {} } },
        { "online-document-table", { "Name\tValue\nFirst\nSecond\t\n\n", {} } },
        { "table-cell-edges", { "a\tb\tc\nd\te\tf\tg", {} } },
        // Chromium's paste drops its own interchange newline, which says that the copy
        // ended its last paragraph: that is one line break, not an empty line.
        { "chromium-interchange-newline", { "first\nsecond\n", {} } },
    };
    // A paragraph's margins are not empty lines in the box (the user's guide).
    const QStringList paragraphsWithoutMargins = { "chromium-paragraphs", "colour-values",
        "libreoffice-writer", "line-break-colour", "misnested-formatting", "paragraph-closed-by-block",
        "svg-self-closing-style", "word-list", "word-style-sheet" };
    const QJsonObject cases = recorded().value("cases").toObject();
    for (const QString& sample : cases.keys()) {
        const QJsonObject shown = cases.value(sample).toObject();
        QByteArray text = shown.value("text").toString().toUtf8();
        QByteArray colors = runsOf(shown.value("colors").toArray());
        if (paragraphsWithoutMargins.contains(sample))
            text.replace("\n\n", "\n");
        if (const auto departure = departures.find(sample); departure != departures.end()) {
            text = departure->second.text;
            colors = departure->second.colors.isNull() ? colors : departure->second.colors;
        }
        QTest::newRow(qPrintable(sample)) << sample << text << colors;
    }
}

void TestPastedHtml::htmlPastesItsTextAndColours()
{
    QFETCH(QString, sample);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, colors);
    QFile file(":/pastedhtml/cases/" + sample + ".html");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    const QByteArray plain("the plain text beside it");
    for (const bool dropped : { false, true }) {
        fixture->box()->SetText("");
        if (dropped)
            drop(html, plain);
        else
            paste(html, plain);
        // An image alone shows no text: the plain text beside it is pasted.
        QCOMPARE(textOf(fixture->box()), text.isEmpty() ? plain : withCrLf(text));
        if (!text.isEmpty())
            QCOMPARE(visibleColorsOf(fixture->box()), colors);
    }
}

void TestPastedHtml::hostileHtmlPastesItsTextAndNothingElse_data()
{
    // Each pasted from the keyboard and dropped, with "plain" as the plain text beside it
    // unless the row offers none.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("text");

    const QByteArray plain("plain");
    QTest::newRow("100,000 nested elements")
        << repeated("<span>", 100'000) + "deep" + repeated("</span>", 100'000) << plain << QByteArray("deep");
    QTest::newRow("100,000 elements never closed")
        << repeated("<font color=red><div>", 100'000) + "open" << plain << QByteArray("open");
    QTest::newRow("a flood of end tags that close nothing, deeply nested")
        << repeated("<span>", 5'000) + repeated("</b>", 300'000) + "kept" << plain << QByteArray("kept");
    QTest::newRow("misplaced body tags, deeply nested")
        << "<body>" + repeated("<span>", 5'000) + repeated("<body>", 300'000) + "kept" << plain
        << QByteArray("kept");
    QTest::newRow("body tags after 20,000 open spans")
        << "x</body>" + repeated("<span>", 20'000) + repeated("<body></body>", 80'000) << plain
        << QByteArray("x");
    QTest::newRow("formatting end tags below 100,000 blocks") << repeated("<font color=red><div>", 100'000)
            + repeated("</font>", 100'000) + "kept" << plain << QByteArray("kept");
    QTest::newRow("100,000 paragraphs reopening many formatting elements") << [] {
        QByteArray html;
        for (int i = 0; i < 100'000; ++i)
            html += "<p><font color=#" + QByteArray::number(i, 16).rightJustified(6, '0') + ">x";
        return html;
    }() << plain << withCrLf(repeated("x\n", 100'000 - 1) + "x");
    QTest::newRow("a style sheet of 100,000 rules, and elements of many classes") << [] {
        QByteArray html = "<style>";
        for (int i = 0; i < 100'000; ++i)
            html += ".c" + QByteArray::number(i) + ", p.c" + QByteArray::number(i) + ":link {color:red}\n";
        return html + "</style>" + repeated("<a href=x class=\"c1 c2 c3 c4 c5 c6 c7 c8 c9\"></a>", 10'000)
            + "<p class=\"" + repeated("c1 ", 100'000) + "\">kept";
    }() << plain << QByteArray("kept");
    QTest::newRow("one start tag with 160,000 attributes") << "<b" + [] {
        QByteArray attributes;
        for (int i = 0; i < 160'000; ++i)
            attributes += " a" + QByteArray::number(i) + "=1";
        return attributes;
    }() + ">x" << plain << QByteArray("x");
    QTest::newRow("100,000 table cells deep inside nested elements")
        << "<table><tr>" + repeated("<div>", 100'000) + repeated("<td>", 100'000) + "cell" << plain
        << QByteArray(100'000 - 1, '\t') + "cell";
    QTest::newRow("a megabyte-long style attribute") << "<span style=\"color:red; " + repeated("x", 1'000'000)
            + "\">long</span>" << plain << QByteArray("long");
    QTest::newRow("a megabyte of style declarations")
        << "<span style=\"" + repeated("color:red;", 100'000) + "display:none\">hidden</span>shown" << plain
        << QByteArray("shown");
    QTest::newRow("a declared encoding that is not the clipboard's") << QByteArray(
        "<meta charset=\"iso-8859-1\"><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=utf-16\">"
        "\xe4\xb8\xad\xe6\x96\x87") << plain << QByteArray("\xe4\xb8\xad\xe6\x96\x87");
    QTest::newRow("HTML alone, no plain text beside it")
        << QByteArray("<b>only</b> HTML") << QByteArray() << QByteArray("only HTML");
    QTest::newRow("HTML that shows no text, no plain text beside it")
        << QByteArray("<img src=\"picture.png\">") << QByteArray() << QByteArray();
}

void TestPastedHtml::hostileHtmlPastesItsTextAndNothingElse()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, text);
    paste(html, plain);
    QCOMPARE(textOf(fixture->box()), text);
    fixture->box()->SetText("");
    drop(html, plain);
    QCOMPARE(textOf(fixture->box()), text);
}

void TestPastedHtml::namedFilesAreNeverOpened_data()
{
    // %1 stands for the name of a file that would stall or exhaust whoever opened it.
    QTest::addColumn<QString>("html");

    QTest::newRow("a style sheet") << QString("<link rel=\"stylesheet\" href=\"%1\"><p>x</p>");
    QTest::newRow("an import in a style sheet")
        << QString("<style>@import \"%1\"; @import url(%1);</style><p>x</p>");
    QTest::newRow("a font of a style sheet")
        << QString("<style>@font-face { font-family: f; src: url(%1) }</style>"
                   "<p style=\"font-family: f\">x</p>");
    QTest::newRow("backgrounds") << QString(
        "<body background=\"%1\"><table background=\"%1\"><tr>"
        "<td background=\"%1\" style=\"background-image: url(%1)\">x</td></tr></table>");
    QTest::newRow("images and frames")
        << QString("<img src=\"%1\"><iframe src=\"%1\"></iframe><object data=\"%1\"></object>"
                   "<embed src=\"%1\"><input type=\"image\" src=\"%1\"><svg><image href=\"%1\"/></svg>"
                   "<p>x</p>");
    QTest::newRow("a document type and entities") << QString(
        "<!DOCTYPE html SYSTEM \"%1\"><!DOCTYPE x [<!ENTITY e SYSTEM \"%1\">]><?xml-stylesheet href=\"%1\"?>"
        "<p>x&e;</p>");
    QTest::newRow("a base address") << QString(
        "<base href=\"%1/\"><link rel=\"stylesheet\" href=\"s.css\"><p>x</p>");
}

void TestPastedHtml::namedFilesAreNeverOpened()
{
    QFETCH(QString, html);
    OpenTrap trap;
    QStringList names = { trap.Path(), QUrl::fromLocalFile(trap.Path()).toString() };
#ifdef Q_OS_UNIX
    names << QStringLiteral("/dev/zero") << QStringLiteral("file:///dev/zero");
#endif
    QStringList faults;
    for (const QString& name : names) {
        fixture->box()->SetText("");
        {
#ifdef TINTPAD_LIMIT_ADDRESS_SPACE
            const AddressSpaceLimit limit(rlim_t(1) << 30);
#endif
            paste(html.arg(name).toUtf8(), "plain");
        }
        if (trap.WasOpened())
            faults << "opened " + name;
        if (!textOf(fixture->box()).contains("x"))
            faults << "lost the text naming " + name;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
}

QTEST_MAIN(TestPastedHtml)
#include "tst_pastedhtml.moc"
