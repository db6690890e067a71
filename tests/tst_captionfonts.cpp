// Lays out the buttons' captions in the buttons' own fonts, as painting them does, on a
// system whose fonts tests/fonts/only_fonts_of.sh has limited to DejaVu and one font
// package: every character must have a glyph (no missing-glyph box), drawn by that
// package's font. With TINTPAD_EXPECT_MISSING_GLYPHS set, DejaVu alone must lack some,
// which shows that the check sees a missing glyph.
#include "FormFixture.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

class TestCaptionFonts : public QObject
{
    Q_OBJECT

private slots:
    void captionsHaveTheirGlyphs();
};

namespace {

struct Drawn
{
    int missingGlyphs = 0;
    QStringList families;
};

Drawn drawn(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn result;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        result.families << run.rawFont().familyName();
        // Glyph 0 is the font's "missing glyph", the empty box.
        for (const quint32 glyph : run.glyphIndexes())
            result.missingGlyphs += glyph == 0;
    }
    return result;
}

} // namespace

void TestCaptionFonts::captionsHaveTheirGlyphs()
{
    const QStringList families
        = qEnvironmentVariable("TINTPAD_FONT_FAMILIES").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!families.isEmpty(), "run through tests/fonts/only_fonts_of.sh");
    const bool expectMissing = qEnvironmentVariableIsSet("TINTPAD_EXPECT_MISSING_GLYPHS");

    FormFixture fixture;
    const QList<QAbstractButton*> buttons = fixture.form()->findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), 2);
    for (const QAbstractButton* button : buttons) {
        const Drawn caption = drawn(button->text(), button->font());
        const QString what = button->text() + " in " + caption.families.join(", ");
        if (expectMissing) {
            QVERIFY2(caption.missingGlyphs > 0, qPrintable(what));
            continue;
        }
        QVERIFY2(caption.missingGlyphs == 0, qPrintable(what));
        for (const QString& family : caption.families)
            QVERIFY2(families.contains(family), qPrintable(what + " (expected " + families.join(", ") + ")"));
    }
}

QTEST_MAIN(TestCaptionFonts)
#include "tst_captionfonts.moc"
