// HTML that another program put on the clipboard or dropped on the box: its text and
// colours arrive as a browser shows them, and nothing else it holds is acted on.

#include "BoxFixture.h"
#include "OpenTrap.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>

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

void TestPastedHtml::paste(const QByteArray& html, const QByteArray& plainText)
{
    auto* mime = new QMimeData;
    mime->setHtml(QString::fromUtf8(html));
    mime->setText(QString::fromUtf8(plainText));
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(fixture->box(), Qt::Key_V, Qt::ControlModifier);
}

// As another program drags it onto the empty box.
void TestPastedHtml::drop(const QByteArray& html, const QByteArray& plainText)
{
    QMimeData dragged;
    dragged.setHtml(QString::fromUtf8(html));
    dragged.setText(QString::fromUtf8(plainText));
    fixture->drop(dragged, 0);
}

void TestPastedHtml::htmlPastesItsTextAndColours_data()
{
    // The colours as letters (ColorLetters): '.' is the colour typed text takes here.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("colors");

    QTest::newRow("every colour form a browser writes") << QByteArray(
        "<span style=\"color:red\">a</span><span style=\"color:#0000ff\">b</span>"
        "<span style=\"color: rgb(0, 128, 0);\">c</span><span style=\"COLOR: hsl(120, 100%, 25%)\">d</span>"
        "<font color=\"#f00\">e</font><span style=\"color: rgba(0, 0, 255, 0.5)\">f</span>")
                                                        << QByteArray("abcdef") << QByteArray("rbggrb");
    QTest::newRow("colours inherited from enclosing elements")
        << QByteArray("<div style=\"color:blue\">a<b>b<i>c</i></b><span style=\"color:red\">d</span>e</div>"
                      "<font color=\"green\"><span style=\"font-weight:bold\">f</span></font>")
        << QByteArray("abcde\nf") << QByteArray("bbbrb..g");
    QTest::newRow("a colour that does not read leaves the inherited one") << QByteArray(
        "<span style=\"color:red\"><font color=\"nonsense\">a</font><span style=\"color:inherit\">b</span>"
        "<span style=\"color:#12\">c</span></span>") << QByteArray("abc") << QByteArray("rrr");
    QTest::newRow("a browser's copy of coloured code") << QByteArray(
        "<meta charset='utf-8'><div style=\"color: rgb(0, 0, 0); font-family: monospace; white-space: pre;\">"
        "<span style=\"color: rgb(0, 0, 255);\">two</span>  =  <span style=\"color: rgb(0, 128, "
        "0);\">three</span>"
        "\n    one</div>") << QByteArray("two  =  three\n    one")
                                                       << QByteArray("bbb?????ggggg?????????");
    QTest::newRow("paragraphs, line breaks and collapsed white space")
        << QByteArray(
               "<html><body>\n<!--StartFragment--><p>  one \n two  </p>\n<p>three<br>four<br><br>five</p>"
               "<div><div>six</div></div>seven<!--EndFragment-->\n</body></html>")
        << QByteArray("one two\nthree\nfour\n\nfive\nsix\nseven") << QByteArray("");
    QTest::newRow("a line break takes its element's colour, a paragraph's the typed one") << QByteArray(
        "<p style=\"color:red\">a<br>b</p><p>c</p>") << QByteArray("a\nb\nc") << QByteArray("rrrr...");
    QTest::newRow("preformatted text keeps its spaces and lines")
        << QByteArray("<pre>\na  b\n\tc\r\nd</pre><div style=\"white-space:pre-line\">e   f\ng</div>")
        << QByteArray("a  b\n\tc\nd\ne f\ng") << QByteArray("");
    QTest::newRow("this program's own HTML") << QByteArray(
        "<div style=\"white-space:pre-wrap\"><span style=\"color:#ff0000\">one</span>  &lt;two&gt;<br><br>"
        "<span style=\"color:#ff00ff\">x</span><br></div>")
                                             << QByteArray("one  <two>\n\nx\n")
                                             << QByteArray("rrr...........f..");
    QTest::newRow("a table row is a line, its cells separated by tabs")
        << QByteArray("<table>\n<tr>\n <th>one</th>\n <th style=\"color:red\">two</th>\n</tr>\n"
                      "<tr><td>a</td><td></td><td>c d</td></tr></table>after")
        << QByteArray("one\ttwo\na\t\tc d\nafter") << QByteArray("....rrr...............");
    QTest::newRow("lists, headings and quotes are lines of their own") << QByteArray(
        "<h1>title</h1><ul><li>one</li><li>two<ol><li>three</li></ol></li></ul><blockquote>four</blockquote>")
                                                                       << QByteArray(
                                                                              "title\none\ntwo\nthree\nfour")
                                                                       << QByteArray("");
    QTest::newRow("the head, scripts and style sheets show nothing") << QByteArray(
        "<html><head><title>T</title><style>p { color: red }</style></head>"
        "<body><p>x</p><script>document.write('y')</script><noscript>z</noscript></body></html>")
                                                                     << QByteArray("x") << QByteArray(".");
    QTest::newRow("entities and non-Latin text")
        << QByteArray("a&nbsp;&lt;b&gt;&amp;&#x4e2d;&#25991; <span "
                      "style=\"color:red\">\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d</span>")
        << QByteArray("a\xc2\xa0<b>&\xe4\xb8\xad\xe6\x96\x87 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")
        << QByteArray("..............rrrrrrrr");
}

void TestPastedHtml::htmlPastesItsTextAndColours()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, colors);
    paste(html, "the plain text, not used");
    QCOMPARE(textOf(fixture->box()), withCrLf(text));
    if (!colors.isEmpty())
        QCOMPARE(QByteArray::fromStdString(fixture->colorLetters()), colors);
}

void TestPastedHtml::hostileHtmlPastesItsTextAndNothingElse_data()
{
    // Each pasted from the keyboard and dropped. Where the HTML cannot be read in bounded
    // work, the plain text beside it is pasted: "plain" here.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("100,000 nested elements")
        << repeated("<span>", 100'000) + "deep" + repeated("</span>", 100'000) << QByteArray("deep");
    QTest::newRow("100,000 elements never closed")
        << repeated("<font color=red><div>", 100'000) + "open" << QByteArray("open");
    QTest::newRow("a flood of end tags that close nothing, deeply nested")
        << repeated("<span>", 5'000) + repeated("</b>", 300'000) + "lost" << QByteArray("plain");
    QTest::newRow("misplaced body tags, deeply nested")
        << "<body>" + repeated("<span>", 5'000) + repeated("<body>", 300'000) + "lost" << QByteArray("plain");
    QTest::newRow("100,000 table cells deep inside nested elements")
        << "<table><tr>" + repeated("<div>", 100'000) + repeated("<td>", 100'000) + "cell"
        << QByteArray(100'000 - 1, '\t') + "cell";
    QTest::newRow("a megabyte-long style attribute")
        << "<span style=\"color:red; " + repeated("x", 1'000'000) + "\">long</span>" << QByteArray("long");
    QTest::newRow("a declared encoding that is not the clipboard's") << QByteArray(
        "<meta charset=\"iso-8859-1\"><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=utf-16\">"
        "\xe4\xb8\xad\xe6\x96\x87") << QByteArray("\xe4\xb8\xad\xe6\x96\x87");
    QTest::newRow("not HTML at all") << QByteArray("<<a>>&&;;</<x") << QByteArray("<>&&;;");
}

void TestPastedHtml::hostileHtmlPastesItsTextAndNothingElse()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, text);
    paste(html, "plain");
    QCOMPARE(textOf(fixture->box()), text);
    fixture->box()->SetText("");
    drop(html, "plain");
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
