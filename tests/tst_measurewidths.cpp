// How the engine measures a run of text for layout (Scintilla's Surface::MeasureWidths):
// every character's position must be the one a QTextLayout of the run gives, as
// QScintilla measured it before the engine learnt to add up characters' advances. Runs
// it may add up (simple scripts in a font that neither kerns nor ligates) and runs it
// must not (marks, complex scripts, surrogates, a kerning or ligating font) alike. A run
// of right-to-left text is drawn from right to left, so there each position is the
// run's advance up to and including the character, in the order of the text. A run of
// both directions is measured one run of one embedding level at a time, at the levels
// Qt's layout resolves, and word by word: each position must be the one a layout of its
// whole level run gives. The script each character of a line is shaped in, which picks
// the font of spaces, digits and punctuation, is the one Qt's layout gives it. A colour
// that changes inside a word changes no width in the box: the word is measured whole.

#include "BoxFixture.h"
#include "core/Colors.h"
#include "core/Fonts.h"
#include "richedit/ScintillaWorkarounds.h"
#include "richedit/TextAttributes.h"

#include <Platform.h>
#include <QApplication>
#include <QFont>
#include <QTest>
#include <QTextLayout>
#include <QWidget>
#include <Scintilla.h>
#include <algorithm>
#include <memory>
#include <vector>

// The embedding levels Qt resolves, which Qt 6.4 tells only through its text engine.
#include <private/qtextengine_p.h>

namespace {

// The fonts a run is measured in.
enum class FontKind {
    // The text box's: the application font as the box sets it up, at the box's size.
    Box,
    // The same face with the application font as Qt starts: it kerns.
    Kerning,
    // Kerning off but no letter spacing set, so Qt forms ligatures ("ffi").
    Ligatures,
};

// The positions QScintilla 2.13 gave: one QTextLayout for the run, the x after each
// character from cursorToX, given to every byte of that character.
std::vector<float> positionsByTextLayout(const QFont& font, QPaintDevice* device, const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();

    std::vector<float> positions;
    int character = 0;
    while (character < text.size() && positions.size() < size_t(bytes.size())) {
        const auto lead = static_cast<unsigned char>(bytes[qsizetype(positions.size())]);
        const int byteCount = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
        const int units = lead >= 0xf0 ? 2 : 1;
        character += units;
        const float x = float(line.cursorToX(character));
        for (int i = 0; i < byteCount && positions.size() < size_t(bytes.size()); ++i)
            positions.push_back(x);
    }
    const float last = positions.empty() ? 0 : positions.back();
    positions.resize(size_t(bytes.size()), last);
    return positions;
}

// The same for a run of right-to-left text: the distance from the run's right edge,
// where it starts, to the left edge of each character, every cursor position of the
// layout counted from the right.
std::vector<float> positionsFromTheRight(const QFont& font, QPaintDevice* device, const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();

    const qreal right = line.cursorToX(0);
    std::vector<float> positions;
    int character = 0;
    while (positions.size() < size_t(bytes.size())) {
        const auto lead = static_cast<unsigned char>(bytes[qsizetype(positions.size())]);
        const int byteCount = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
        character += lead >= 0xf0 ? 2 : 1;
        const float x = float(right - line.cursorToX(character));
        for (int i = 0; i < byteCount; ++i)
            positions.push_back(x);
    }
    return positions;
}

// What Qt's layout of a left-to-right paragraph gives each UTF-16 unit, from the item
// that holds it: its embedding level or the script it is shaped in.
enum class ItemProperty { Level, Script };

std::vector<unsigned char> itemPropertiesByQt(const QString& text, ItemProperty property)
{
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    QTextEngine* engine = layout.engine();
    engine->itemize();
    std::vector<unsigned char> properties(size_t(text.size()), 0);
    const auto& items = engine->layoutData->items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype end = i + 1 < items.size() ? items[i + 1].position : text.size();
        const QScriptAnalysis& analysis = items[i].analysis;
        std::fill(properties.begin() + items[i].position, properties.begin() + end,
            property == ItemProperty::Level ? analysis.bidiLevel : analysis.script);
    }
    return properties;
}

std::vector<unsigned char> levelsByQt(const QString& text)
{
    return itemPropertiesByQt(text, ItemProperty::Level);
}

// The same for each byte of UTF-8 text, from its character.
std::vector<unsigned char> bytePropertiesByQt(const QByteArray& bytes, ItemProperty property)
{
    const QString text = QString::fromUtf8(bytes);
    const std::vector<unsigned char> unitProperties = itemPropertiesByQt(text, property);
    std::vector<unsigned char> properties;
    qsizetype unit = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int byteCount = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
        properties.insert(properties.end(), size_t(byteCount), unitProperties[size_t(unit)]);
        unit += lead >= 0xf0 ? 2 : 1;
        i += byteCount;
    }
    return properties;
}

// Each run of one level laid out whole in its direction (overridden, so that no
// character of it reorders), its cursor positions added up in the order of the text,
// every byte of a character given the x after it.
std::vector<float> positionsByLevelRuns(const QFont& font, QPaintDevice* device, const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const std::vector<unsigned char> levels = levelsByQt(text);
    std::vector<qreal> xAfter(size_t(text.size()));
    qreal runStart = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start + 1;
        while (end < text.size() && levels[size_t(end)] == levels[size_t(start)])
            ++end;
        const bool rightToLeft = levels[size_t(start)] % 2;
        const QChar override(rightToLeft ? 0x202e : 0x202d);
        QTextLayout layout(override + text.mid(start, end - start) + QChar(0x202c), font, device);
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal origin = line.cursorToX(1);
        for (qsizetype i = start; i < end; ++i) {
            const qreal cursor = line.cursorToX(int(i - start + 2));
            xAfter[size_t(i)] = runStart + (rightToLeft ? origin - cursor : cursor - origin);
        }
        runStart = xAfter[size_t(end - 1)];
        start = end;
    }
    std::vector<float> positions;
    qsizetype unit = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int byteCount = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
        unit += lead >= 0xf0 ? 2 : 1;
        positions.insert(positions.end(), size_t(byteCount), float(xAfter[size_t(unit - 1)]));
        i += byteCount;
    }
    return positions;
}

// Scintilla's fonts keep their QFont until released, not until destroyed.
struct FontRelease
{
    void operator()(Scintilla::Font* font) const
    {
        font->Release();
        delete font;
    }
};
using ScintillaFont = std::unique_ptr<Scintilla::Font, FontRelease>;

// Where the box draws each character boundary of its text: x and y, so that a line
// break that moves shows too.
QList<QPair<long, long>> drawnPositions(TRichEdit* box, const QByteArray& text)
{
    QList<QPair<long, long>> points;
    for (int position = 0; position <= text.size(); ++position) {
        if (position < text.size() && (text[position] & 0xC0) == 0x80)
            continue;
        points.append({ box->SendScintilla(SCI_POINTXFROMPOSITION, 0UL, long(position)),
            box->SendScintilla(SCI_POINTYFROMPOSITION, 0UL, long(position)) });
    }
    return points;
}

QString describe(const std::vector<float>& positions)
{
    QStringList figures;
    for (float x : positions)
        figures << QString::number(x, 'g', 9);
    return figures.join(u' ');
}

} // namespace

class MeasureWidthsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void positionsAreTheLayouts_data();
    void positionsAreTheLayouts();
    void rightToLeftRunsAddUpInTheOrderOfTheText_data();
    void rightToLeftRunsAddUpInTheOrderOfTheText();
    void everySimpleCharacterBesideEachScript();
    void levelsAreQts_data();
    void levelsAreQts();
    void scriptsAreQts_data() { levelsAreQts_data(); }
    void scriptsAreQts();
    void wordsAddUpToTheirLevelRuns_data();
    void wordsAddUpToTheirLevelRuns();
    void coloursInsideWordsChangeNoWidth_data();
    void coloursInsideWordsChangeNoWidth();

private:
    ScintillaFont createFont(FontKind kind);
    void compare(FontKind kind, const QByteArray& bytes);
    std::vector<float> measure(const ScintillaFont& font, const QByteArray& bytes);

    QWidget device_;
    std::unique_ptr<Scintilla::Surface> surface_;
};

void MeasureWidthsTest::initTestCase()
{
    // What the box does before it creates its styles' fonts.
    ScintillaWorkarounds::MeasureCharactersAlone();
    surface_.reset(Scintilla::Surface::Allocate(SC_TECHNOLOGY_DEFAULT));
    surface_->Init(&device_);
    surface_->SetUnicodeMode(true);
}

// A font as Scintilla creates one for a style: from the application font of the moment,
// with the box's face and its 19 pixels in points, as the box sets its default style.
ScintillaFont MeasureWidthsTest::createFont(FontKind kind)
{
    const QFont boxApplicationFont = QApplication::font();
    if (kind != FontKind::Box) {
        QFont asQtStarts(boxApplicationFont.family());
        asQtStarts.setKerning(kind == FontKind::Kerning);
        QApplication::setFont(asQtStarts);
    }
    const QFont face = FontFromDesign(QStringLiteral("MS Sans Serif"), -19);
    const QByteArray faceName = face.family().toUtf8();
    const int hundredthsOfPoints = face.pixelSize() * 7200 / device_.logicalDpiY();
    ScintillaFont font(new Scintilla::Font);
    font->Create(Scintilla::FontParameters(faceName.constData(), float(hundredthsOfPoints) / 100));
    QApplication::setFont(boxApplicationFont);
    return font;
}

std::vector<float> MeasureWidthsTest::measure(const ScintillaFont& font, const QByteArray& bytes)
{
    std::vector<float> measured(size_t(bytes.size()));
    surface_->MeasureWidths(*font, bytes.constData(), int(bytes.size()), measured.data());
    return measured;
}

void MeasureWidthsTest::compare(FontKind kind, const QByteArray& bytes)
{
    const ScintillaFont font = createFont(kind);
    const std::vector<float> measured = measure(font, bytes);
    const auto* qfont = static_cast<const QFont*>(font->GetID());
    const std::vector<float> expected = positionsByTextLayout(*qfont, &device_, bytes);
    // Exactly: both are sums of the font's advances in 1/64 pixel.
    QVERIFY2(measured == expected,
        qPrintable(QStringLiteral("%1\nmeasured: %2\nlaid out: %3")
                       .arg(QString::fromUtf8(bytes), describe(measured), describe(expected))));
}

void MeasureWidthsTest::positionsAreTheLayouts_data()
{
    QTest::addColumn<FontKind>("kind");
    QTest::addColumn<QByteArray>("text");

    // Runs of simple scripts, added up in the box's font.
    QTest::newRow("ASCII") << FontKind::Box
                           << QByteArray("one two three, four; five! (six) [seven] {eight} 0123456789 "
                                         "~@#$%^&*_+=|\\/<>?\"'` office fluffy AVATAR To");
    QTest::newRow("Latin-1 accents") << FontKind::Box
                                     << QByteArray("café naïve façade Ærøskøbing ¿Qué? ¡Olé! «x» £5 ©®°±µ¶· "
                                                   "¼½¾×÷ ß ÿ");
    QTest::newRow("Latin extended") << FontKind::Box
                                    << QByteArray("Łódź Ţară Şişli Čapek Œuvre ŋ ƒ ǅ ș ț ẞ Việt Nam Đặng");
    QTest::newRow("Greek") << FontKind::Box << QByteArray("Καλημέρα κόσμε; ΑΒΓΔ ἀρχή ῥῆμα ΐ");
    QTest::newRow("Cyrillic") << FontKind::Box
                              << QByteArray(
                                     "Съешь же ещё этих мягких французских булок, да выпей чаю. Ёё Її Ґґ");
    QTest::newRow("general punctuation")
        << FontKind::Box
        << QByteArray("“quoted” ‘single’ — en–dash … • ‰ ′″ ‹› ‐‑‒ ※ ‼ ⁇ a\u2002b\u202fc\u205fd");
    QTest::newRow("no-break spaces") << FontKind::Box << QByteArray("a\u00a0b c\u2007d e\u3000f");
    QTest::newRow("CJK ideographs and punctuation")
        << FontKind::Box << QByteArray("前三個選擇，「一」、『二』。三〇々〜 〔四〕【五】");
    QTest::newRow("full-width forms") << FontKind::Box << QByteArray("ＡＢＣ１２３！？（）［］｛｝～￥￡ｚ");
    QTest::newRow("scripts mixed in one run")
        << FontKind::Box << QByteArray("abc 中文 αβγ, Ёж 123 ＡＢ， end");
    // Spaces, digits and punctuation take the font of the script before them, or of the
    // first script after them at the start of a run.
    QTest::newRow("common characters after each script")
        << FontKind::Box << QByteArray("中 1,2.? α 1,2.? ж 1,2.? a 1,2.? ＡＢ 1,2.?");
    QTest::newRow("common characters before a script") << FontKind::Box << QByteArray("  ,1.?中 x");
    QTest::newRow("common characters only") << FontKind::Box << QByteArray(" ,.;:!?0123456789 …—");

    // Runs that must take the layout's path.
    QTest::newRow("combining marks") << FontKind::Box
                                     << QByteArray("e\u0301 a\u0308 o\u0302\u0323 ж\u0306 x\u20dd");
    QTest::newRow("Devanagari") << FontKind::Box << QByteArray("नमस्ते दुनिया");
    QTest::newRow("Thai") << FontKind::Box << QByteArray("สวัสดีชาวโลก");
    QTest::newRow("emoji and surrogates")
        << FontKind::Box << QByteArray("smile 😀 ok 𝐀𝐁 𠀀 👍🏽");
    QTest::newRow("format characters")
        << FontKind::Box << QByteArray("co\u00adop a\u200bb c\u200dd e\u2060f g\u200eh i\u202dj\u202c");
    QTest::newRow("malformed UTF-8") << FontKind::Box << QByteArray("abc\xff def \xc3(\xe4\xb8 x \xc3");
    QTest::newRow("kerning font") << FontKind::Kerning << QByteArray("AVATAR To WAVE Ty 'Yo' office");
    QTest::newRow("ligating font") << FontKind::Ligatures << QByteArray("office fluffy affine AVATAR");
}

void MeasureWidthsTest::positionsAreTheLayouts()
{
    QFETCH(FontKind, kind);
    QFETCH(QByteArray, text);
    compare(kind, text);
}

void MeasureWidthsTest::rightToLeftRunsAddUpInTheOrderOfTheText_data()
{
    QTest::addColumn<FontKind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("Hebrew") << FontKind::Box << QByteArray("שלום עולם");
    QTest::newRow("Hebrew with points") << FontKind::Box << QByteArray("שָׁלוֹם עולם");
    QTest::newRow("Arabic") << FontKind::Box << QByteArray("مرحبا بالعالم");
    // Lam and alef drawn as one glyph, which the layout shares out between them.
    QTest::newRow("Arabic ligature") << FontKind::Box << QByteArray("لا إله إلا");
    QTest::newRow("Arabic comma") << FontKind::Box << QByteArray("نعم، شكرا");
    QTest::newRow("right-to-left marks") << FontKind::Box << QByteArray("\u200fשלום\u200f עולם");
    QTest::newRow("kerning font") << FontKind::Kerning << QByteArray("שלום עולם");
}

// Lines of Hebrew and Arabic alone were blank, measured as taking no room at all.
void MeasureWidthsTest::rightToLeftRunsAddUpInTheOrderOfTheText()
{
    QFETCH(FontKind, kind);
    QFETCH(QByteArray, text);
    const ScintillaFont font = createFont(kind);
    const std::vector<float> measured = measure(font, text);
    const auto* qfont = static_cast<const QFont*>(font->GetID());
    const std::vector<float> expected = positionsFromTheRight(*qfont, &device_, text);
    QVERIFY2(measured == expected,
        qPrintable(QStringLiteral("%1\nmeasured: %2\nfrom the right: %3")
                       .arg(QString::fromUtf8(text), describe(measured), describe(expected))));
}

// Each character the engine may add up, in runs of a few: one of the Common script
// (which takes the font of the script before it) after a letter of each simple script,
// any other as it comes.
void MeasureWidthsTest::everySimpleCharacterBesideEachScript()
{
    const std::pair<char16_t, char16_t> blocks[] = {
        { 0x0020, 0x0250 }, // Basic Latin to Latin Extended-B
        { 0x0370, 0x0500 }, // Greek and Coptic, Cyrillic
        { 0x1e00, 0x2070 }, // Latin Extended Additional, Greek Extended, General Punctuation
        { 0x3000, 0x3040 }, // CJK Symbols and Punctuation
        { 0x4e00, 0xa000 }, // CJK Unified Ideographs
        { 0xff01, 0xff61 }, // full-width ASCII and punctuation
        { 0xffe0, 0xffef }, // full-width signs
    };
    const QString neighbours = QStringLiteral("a中αж");
    constexpr int RunLength = 16;
    for (const auto& [first, end] : blocks) {
        for (int start = first; start < end; start += RunLength) {
            QString run;
            for (int code = start; code < end && code < start + RunLength; ++code) {
                const QChar c(code);
                // These turn the run right to left; they are measured as such above.
                if (c.direction() == QChar::DirRLE || c.direction() == QChar::DirRLO
                    || c.direction() == QChar::DirRLI)
                    continue;
                if (c.script() != QChar::Script_Common) {
                    run += c;
                    continue;
                }
                for (QChar neighbour : neighbours)
                    run += QString(neighbour) + c;
            }
            compare(FontKind::Box, run.toUtf8());
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void MeasureWidthsTest::levelsAreQts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("Hebrew") << QByteArray("שלום עולם");
    QTest::newRow("Hebrew with numbers and signs") << QByteArray("שנת 2024, 15% ו-3.5 ₪ 1,000 +5 -7 #8");
    QTest::newRow("Arabic with European digits") << QByteArray("سنة 2024 و 3.5% من 1,000");
    QTest::newRow("Arabic with its own digits") << QByteArray("عام ١٢٣، ٤٫٥ و٦٧٨");
    QTest::newRow("marks") << QByteArray("שָׁלוֹם مَرْحَبًا e\u0301 \u0301x");
    QTest::newRow("Latin, Hebrew and Arabic") << QByteArray("one שלום two مرحبا three. 12 אבג 34");
    QTest::newRow("neutrals at the ends") << QByteArray(" .. שלום !! ");
    QTest::newRow("emoji and Chinese")
        << QByteArray("😀 שלום 前三個 ❤️ مرحبا 👍🏽 αβγ");
    QTest::newRow("right-to-left marks") << QByteArray("\u200fשלום\u200f abc \u200e123");
    // What the levels are resolved from by Qt's own layout: pairs of brackets, explicit
    // embeddings and isolates, tabs, joiners.
    QTest::newRow("brackets") << QByteArray("abc (שלום) [עולם] def");
    QTest::newRow("embeddings") << QByteArray("a\u202bשלום abc\u202c d \u2067x\u2069");
    QTest::newRow("tab") << QByteArray("שלום\tעולם abc");
    QTest::newRow("joiners") << QByteArray("می\u200cخواهم a\u200db");
    QTest::newRow("a point of one script after a letter of another")
        << QByteArray("a\u05b8b \u05b8 שָ 12 \u0301x");
}

// The levels a line is drawn at are those Qt's layout resolves for it.
void MeasureWidthsTest::levelsAreQts()
{
    QFETCH(QByteArray, text);
    const std::vector<unsigned char> levels = surface_->BidiLevels(text.constData(), int(text.size()));
    QCOMPARE(levels, bytePropertiesByQt(text, ItemProperty::Level));
}

// The script each character of a line is measured and drawn in, and so the font that
// spaces, digits and punctuation take, is the one Qt's layout of the line shapes it in.
void MeasureWidthsTest::scriptsAreQts()
{
    QFETCH(QByteArray, text);
    const std::vector<unsigned char> scripts = surface_->ParagraphScripts(text.constData(), int(text.size()));
    QCOMPARE(scripts, bytePropertiesByQt(text, ItemProperty::Script));
}

void MeasureWidthsTest::wordsAddUpToTheirLevelRuns_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("Hebrew words, some twice") << QByteArray("שלום עולם שלום  עולם יפה");
    QTest::newRow("Arabic words, joined, some twice")
        << QByteArray("مرحبا بالعالم، مرحبا لا إله إلا بالعالم الكتاب");
    QTest::newRow("Hebrew and Arabic in one run") << QByteArray("שלום مرحبا -שלום -مرحبا");
    QTest::newRow("numbers among right-to-left words") << QByteArray("שנת 2024 و 3.5% من ١٢٣ 2024");
    QTest::newRow("punctuation starting words") << QByteArray("abc ,שלום .עולם \"x\" ...מה");
    QTest::newRow("marks after a space") << QByteArray("שָׁלוֹם \u05b8ab مَرْ \u064eحَبًا");
    QTest::newRow("Latin, Hebrew, Chinese, Greek and emoji")
        << QByteArray("one שלום 前三個 αβγ 😀 עולם ❤️ two 👍🏽 مرحبا 前三個");
    QTest::newRow("Devanagari and Thai among Latin") << QByteArray("abc नमस्ते दुनिया xyz สวัสดี abc");
    // Too long to be remembered: measured each time, after words that were.
    QTest::newRow("a word longer than prose has, twice")
        << QByteArray("שלום " + QByteArray("مرحبا").repeated(20) + " עולם " + QByteArray("مرحبا").repeated(20));
}

// A run is measured word by word, most words remembered from an earlier run: each
// position is the one the layout of its whole level run gives, the second time as the
// first.
void MeasureWidthsTest::wordsAddUpToTheirLevelRuns()
{
    QFETCH(QByteArray, text);
    const ScintillaFont font = createFont(FontKind::Box);
    const auto* qfont = static_cast<const QFont*>(font->GetID());
    const std::vector<float> expected = positionsByLevelRuns(*qfont, &device_, text);
    for (const char* time : { "first", "second" }) {
        const std::vector<float> measured = measure(font, text);
        QVERIFY2(measured == expected,
            qPrintable(QStringLiteral("%1, measured the %2 time\nmeasured: %3\nlevel runs: %4")
                           .arg(QString::fromUtf8(text), time, describe(measured), describe(expected))));
    }
}

void MeasureWidthsTest::coloursInsideWordsChangeNoWidth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("coloured");
    const QString arabic = QStringLiteral("مرحبا بالعالم يا صديقي العزيز");
    QTest::newRow("letters inside an Arabic word") << arabic << QStringLiteral("عال");
    QTest::newRow("from inside an Arabic word to inside another") << arabic << QStringLiteral("عالم يا صد");
    QTest::newRow("half of an Arabic ligature") << QStringLiteral("لا إله إلا الله") << QStringLiteral("ل");
    QTest::newRow("inside a Devanagari cluster") << QStringLiteral("नमस्ते दुनिया") << QStringLiteral("मस्");
    QTest::newRow("inside a Latin word") << QStringLiteral("consectetur adipiscing") << QStringLiteral("sec");
}

// The box's colours are styles that differ in their colour alone: one coloured inside a
// word leaves every character where it was, on the same row.
void MeasureWidthsTest::coloursInsideWordsChangeNoWidth()
{
    QFETCH(QString, line);
    QFETCH(QString, coloured);
    BoxFixture fixture;
    TRichEdit* box = fixture.box();
    const QByteArray text = line.toUtf8();
    box->SetText(text.toStdString());
    const QList<QPair<long, long>> uncoloured = drawnPositions(box, text);
    box->SetSelStart(int(line.left(line.indexOf(coloured)).toUtf8().size()));
    box->SetSelLength(int(coloured.toUtf8().size()));
    box->SelAttributes()->SetColor(clRed);
    box->SetSelStart(0);
    QCOMPARE(drawnPositions(box, text), uncoloured);
}

QTEST_MAIN(MeasureWidthsTest)
#include "tst_measurewidths.moc"
