// Right-to-left text in the box, checked against Qt's own layout of the same line, a
// left-to-right paragraph broken into lines where the box breaks it: every character is
// drawn where Qt draws it and in its colour, a click puts the caret where Qt's layout
// puts the cursor, the caret is drawn where Qt draws it, typing goes in at the caret,
// and a long line wraps inside the box. End on a wrapped row puts the caret where the
// next letter goes, and what assistive technology asks of a character's box covers it.

#include "BoxFixture.h"
#include "FormFixture.h"
#include "accessible/RichEditGeometry.h"
#include "core/Colors.h"
#include "richedit/RichEditLines.h"
#include "richedit/TextAttributes.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// A word of the line and the colour it is given.
struct ColourRun
{
    QString word;
    TColor color;
};

// A document line of the box as Qt lays it out on its own: in the box's font, broken
// into the lines the box drew, and coloured as the box colours it. Colour only paints: a
// colour within a word is drawn over the line shaped whole, as Qt draws a selection, so
// that a word coloured in part keeps its joined letters (Qt's formats would shape it in
// pieces); Qt draws a colour that spans words and directions only as a format.
class QtLayoutOfLine
{
public:
    QtLayoutOfLine(TRichEdit* box, int documentLine, const std::vector<ColourRun>& colours)
        : box_(box)
    {
        start_ = int(box->SendScintilla(Sci::SCI_POSITIONFROMLINE, documentLine));
        const int end = int(box->SendScintilla(Sci::SCI_GETLINEENDPOSITION, documentLine));
        text_ = box->TextRange(start_, end);
        layout_ = std::make_unique<QTextLayout>(text_, boxFont(box), box->viewport());
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout_->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        for (const ColourRun& run : colours) {
            QTextLayout::FormatRange range;
            range.start = int(text_.indexOf(run.word));
            range.length = int(run.word.size());
            range.format.setForeground(ColorToQColor(run.color));
            (run.word.contains(u' ') ? formats : paint_).append(range);
        }
        layout_->setFormats(formats);
        layout_->beginLayout();
        // Rows far apart, so that each is drawn alone in its band (drawn()).
        qreal y = 0;
        for (int rowEnd : rowEndsInTheBox(end)) {
            QTextLine line = layout_->createLine();
            line.setNumColumns(rowEnd - line.textStart());
            line.setPosition(QPointF(0, y));
            y += 10 * line.height();
        }
        layout_->endLayout();
    }

    QString text() const { return text_; }
    int rowCount() const { return layout_->lineCount(); }
    QTextLine row(int index) const { return layout_->lineAt(index); }
    // The box's position of a UTF-16 offset of the line.
    int position(int offset) const { return start_ + int(text_.left(offset).toUtf8().size()); }
    // Qt's cursor positions on a row: where the row starts and ends in the line (without
    // the white space it ends with), the row as Qt lays it out, its cursor positions
    // those of the line, and whether white space it ends with is left out. Qt's layout of
    // a line that wraps counts that white space at the left of a right-to-left row, where
    // it draws nothing (QTextLine::cursorToX and xToCursor against QTextLine::draw, Qt
    // 6.4). So each row is laid out as the last of a paragraph of the line up to the row,
    // without that white space, after the rows before it broken by a line separator in
    // place of the white space they end with: the levels of a row's characters depend on
    // the text before it (digits after an Arabic letter are Arabic digits, drawn from
    // right to left, on the next row too), and a separator is as neutral as a space.
    struct CursorRow
    {
        CursorRow(const QString& text, const QTextLine& row, const QFont& font, QPaintDevice* device)
            : start(row.textStart())
            , device(device)
        {
            QString upToRow = text.left(start + row.textLength());
            trimmed = upToRow.endsWith(u' ');
            while (upToRow.size() > start && upToRow.endsWith(u' '))
                upToRow.chop(1);
            end = int(upToRow.size());
            if (start > 0 && upToRow[start - 1] == u' ')
                upToRow[start - 1] = QChar::LineSeparator;
            else
                upToRow = upToRow.mid(start);
            layout = std::make_unique<QTextLayout>(upToRow, font, device);
            QTextOption option;
            option.setTextDirection(Qt::LeftToRight);
            layout->setTextOption(option);
            layout->beginLayout();
            while (layout->createLine().isValid()) { }
            layout->endLayout();
            offset = upToRow.size() == end ? 0 : start;
        }
        QTextLine line() const { return layout->lineAt(layout->lineCount() - 1); }
        // Where Qt draws the cursor at a position of the line on the row. Before a
        // right-to-left letter that starts a row after another, Qt's layout puts it at the
        // end of the row; there it comes from the row laid out alone, where the letter's
        // level is the same, as a letter's does not depend on the text before it.
        qreal cursorToX(int lineOffset) const
        {
            const QChar::Direction first = layout->text()[inLayout(start)].direction();
            if (lineOffset != start || offset == start || (first != QChar::DirR && first != QChar::DirAL))
                return line().cursorToX(inLayout(lineOffset));
            QTextLayout alone(layout->text().mid(start), layout->font(), device);
            QTextOption option;
            option.setTextDirection(Qt::LeftToRight);
            alone.setTextOption(option);
            alone.beginLayout();
            const QTextLine line = alone.createLine();
            alone.endLayout();
            return line.cursorToX(0);
        }
        // The row's cursor position in the line of one in the row's layout.
        int inLine(int cursor) const { return offset + cursor; }
        int inLayout(int lineOffset) const { return lineOffset - offset; }

        int start;
        int end;
        int offset;
        QPaintDevice* device;
        bool trimmed;
        std::unique_ptr<QTextLayout> layout;
    };
    CursorRow cursorRow(int index) const
    {
        return CursorRow(text_, row(index), layout_->font(), box_->viewport());
    }

    // The box's rows of the line as Qt draws them: the background and every glyph in
    // its colour, with the baseline where the box puts it, each row in a band of the box's
    // row height. A fallback font may reach below that (Noto Kufi Arabic does); the box
    // draws each row within its band, so that no row's ink lies over the next row.
    QImage drawn(int width) const
    {
        const int height = int(box_->SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
        QImage image(width, height * rowCount(), QImage::Format_RGB32);
        image.fill(ColorToQColor(clWindow));
        QPainter painter(&image);
        painter.setPen(ColorToQColor(clWindowText));
        // Scintilla's ascent is a whole number of pixels, the font's ascent cut down.
        const int ascent = int(QFontMetricsF(layout_->font(), box_->viewport()).ascent());
        for (int i = 0; i < rowCount(); ++i) {
            const QTextLine line = row(i);
            painter.setClipRect(0, i * height, width, height);
            const QPointF at(textLeft(), i * height + ascent - line.y() - line.ascent());
            // Qt draws the colours of a layout inside its bounding rectangle, which cuts off
            // ink that reaches past it: a final letter's tail left of the text, the top of a
            // Devanagari vowel sign above the line; the line alone does not.
            if (!paint_.isEmpty()) {
                QPainterPath outside;
                outside.addRect(QRectF(0, i * height, width, height));
                QRectF bounds = layout_->boundingRect().translated(at);
                bounds.setRight(width);
                QPainterPath inside;
                inside.addRect(bounds);
                painter.setClipPath(outside - inside);
                line.draw(&painter, at);
                painter.setClipRect(0, i * height, width, height);
            }
            layout_->draw(&painter, at, paint_);
        }
        return image;
    }

    // Where the box's text begins in its viewport: after its margins, none of them
    // scrolled.
    int textLeft() const
    {
        long left = box_->SendScintilla(Sci::SCI_GETMARGINLEFT) - box_->SendScintilla(Sci::SCI_GETXOFFSET);
        for (int margin = 0; margin < 5; ++margin)
            left += box_->SendScintilla(Sci::SCI_GETMARGINWIDTHN, margin);
        return int(left);
    }
    // Whether x on a row lies on a word coloured in part, or within a pixel and a half
    // of one.
    bool onAWordColouredInPart(int rowIndex, int x) const
    {
        const QTextLine line = row(rowIndex);
        for (const QTextLayout::FormatRange& range : paint_) {
            int start = range.start;
            while (start > line.textStart() && text_[start - 1] != u' ')
                --start;
            int end = range.start + range.length;
            while (end < line.textStart() + line.textLength() && text_[end] != u' ')
                ++end;
            if (start < line.textStart() || end > line.textStart() + line.textLength())
                continue;
            const qreal a = textLeft() + line.cursorToX(start);
            const qreal b = textLeft() + line.cursorToX(end);
            if (x >= std::min(a, b) - 1.5 && x <= std::max(a, b) + 1.5)
                return true;
        }
        return false;
    }
    int rowTop(int index) const
    {
        return int(box_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, position(row(index).textStart())));
    }

private:
    // The font Scintilla makes for the box's text from its default style: the
    // application's font with the style's face and size.
    static QFont boxFont(TRichEdit* box)
    {
        char face[256] = {};
        box->SendScintilla(Sci::SCI_STYLEGETFONT, Sci::STYLE_DEFAULT, face);
        QFont font;
        font.setStyleStrategy(QFont::PreferDefault);
        font.setFamily(QString::fromUtf8(face));
        font.setPointSizeF(box->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_DEFAULT) / 100.0);
        return font;
    }

    // Where each of the box's rows of the line ends, as UTF-16 offsets.
    std::vector<int> rowEndsInTheBox(int end) const
    {
        std::vector<int> ends;
        TRichEditLines* lines = box_->Lines();
        for (int i = 0; i < lines->Count(); ++i) {
            const int rowStart = lines->LineStart(i);
            if (rowStart > start_ && rowStart < end)
                ends.push_back(offsetOf(rowStart));
        }
        ends.push_back(int(text_.size()));
        return ends;
    }

    int offsetOf(int position) const { return int(box_->TextRange(start_, position).size()); }

    TRichEdit* box_;
    int start_ = 0;
    QString text_;
    std::unique_ptr<QTextLayout> layout_;
    QList<QTextLayout::FormatRange> paint_;
};

void colour(TRichEdit* box, const QString& line, const std::vector<ColourRun>& colours)
{
    for (const ColourRun& run : colours) {
        const int at = int(line.left(line.indexOf(run.word)).toUtf8().size());
        box->SetSelStart(at);
        box->SetSelLength(int(run.word.toUtf8().size()));
        box->SelAttributes()->SetColor(run.color);
    }
    box->SetSelStart(0);
}

QString describe(const QString& text, int offset)
{
    return QStringLiteral("offset %1 (%2) of \"%3\"").arg(offset).arg(text.mid(offset, 1), text);
}

// The first pixel where two pictures of the same size differ, or none; a difference
// excused is none.
std::optional<QPoint> firstDifference(
    const QImage& a, const QImage& b, const std::function<bool(QPoint)>& excused = nullptr)
{
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && !(excused && excused(QPoint(x, y))))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// How much ink covers a pixel of text on white, whatever the text's colour, for colours
// with a channel at 0 (those of the table): that channel's darkening.
int coverage(QRgb pixel)
{
    return 255 - std::min({ qRed(pixel), qGreen(pixel), qBlue(pixel) });
}

// Where the box's rows of a line are drawn otherwise than Qt draws them, or "".
QString differenceFromQtsDrawing(TRichEdit* box, const QtLayoutOfLine& qt)
{
    const int width = box->viewport()->width();
    const QImage expected = qt.drawn(width);
    const int rowHeight = expected.height() / qt.rowCount();
    const QImage shot = box->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage drawn(width, expected.height(), QImage::Format_RGB32);
    QPainter painter(&drawn);
    for (int i = 0; i < qt.rowCount(); ++i)
        painter.drawImage(QPoint(0, i * rowHeight), shot, QRect(0, qt.rowTop(i), width, rowHeight));
    painter.end();
    // Where a colour changes inside a word, Qt paints it from the edges of its glyphs
    // (split in proportion inside a ligature), the box from the edges of its characters,
    // which may lie a pixel or so apart: on such a word the ink alone must be the same,
    // within a few levels, as a faint pixel on the edge of Qt's layout may be taken both
    // by the clip of a colour and by that of the rest of the line.
    const auto excused = [&](QPoint at) {
        return qAbs(coverage(drawn.pixel(at)) - coverage(expected.pixel(at))) <= 4
            && qt.onAWordColouredInPart(at.y() / rowHeight, at.x());
    };
    const std::optional<QPoint> difference = firstDifference(drawn, expected, excused);
    if (!difference)
        return QString();
    const QTextLine row = qt.row(difference->y() / rowHeight);
    const int under = row.xToCursor(difference->x() - qt.textLeft(), QTextLine::CursorOnCharacter);
    return QStringLiteral("the box draws row %1 otherwise than Qt from x %2, at %3")
        .arg(difference->y() / rowHeight)
        .arg(difference->x())
        .arg(describe(qt.text(), under));
}

// Clicks at a point of the box; clicks closer than Scintilla's double-click distance
// would select words, so callers keep them apart.
int caretAfterClickAt(TRichEdit* box, QPoint point)
{
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    return int(box->SendScintilla(Sci::SCI_GETCURRENTPOS));
}

int caretX(TRichEdit* box)
{
    return int(
        box->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, box->SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

// The character Qt's layout has under a whole column of pixels, if it is one character
// from a little left of the column to a little right of it.
std::optional<int> characterCovering(const QTextLine& line, int column)
{
    const int under = line.xToCursor(column + 0.5, QTextLine::CursorOnCharacter);
    if (line.xToCursor(column - 0.5, QTextLine::CursorOnCharacter) != under
        || line.xToCursor(column + 1.5, QTextLine::CursorOnCharacter) != under)
        return std::nullopt;
    return under;
}

// The characters shaped as one with the one at offset, as Qt splits the width of a
// conjunct or a letter with its marks among them: a letter, the marks after it, and
// the letters a virama joins to it.
std::pair<int, int> syllableAround(const QString& text, int offset)
{
    const auto joinsPrevious = [&text](int k) {
        return k > 0 && k < text.size() && (text[k].isMark() || text[k - 1].combiningClass() == 9);
    };
    int start = offset;
    while (joinsPrevious(start))
        --start;
    int end = offset + 1;
    while (joinsPrevious(end))
        ++end;
    return { start, end };
}

// The cursor position Qt's layout gives x, where a small move of x does not change it:
// exactly on an edge or between the halves of a character Qt and the box may take
// either side.
std::optional<int> clearCursorAt(const QTextLine& line, qreal x, QTextLine::CursorPosition mode)
{
    const int cursor = line.xToCursor(x, mode);
    if (line.xToCursor(x - 0.3, mode) != cursor || line.xToCursor(x + 0.3, mode) != cursor)
        return std::nullopt;
    return cursor;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<ColourRun>)

class RightToLeftTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { fixture.reset(); }

    void linesAreDrawnAsQtDrawsThem_data();
    void linesAreDrawnAsQtDrawsThem();
    void pointsAreFoundAsQtFindsThem_data() { addRightToLeftLines(); }
    void pointsAreFoundAsQtFindsThem();
    void clicksPutTheCaretWhereQtPutsIt_data() { addRightToLeftLines(); }
    void clicksPutTheCaretWhereQtPutsIt();
    void endOfAWrappedRowIsWhereTheNextLetterGoes_data() { addRightToLeftLines(); }
    void endOfAWrappedRowIsWhereTheNextLetterGoes();
    void characterBoxesCoverTheirCharacters_data() { addRightToLeftLines(); }
    void characterBoxesCoverTheirCharacters();
    void selectionsCoverTheirCharacters_data();
    void selectionsCoverTheirCharacters();
    void typedTextGoesInAtTheCaret();
    void theCommandsColourTheWordsTheyName();

private:
    // The table of lines holding right-to-left text, with their colours.
    static void addRightToLeftLines();
    // The box with the line of the current row, coloured, as the first line of its
    // text; the caret on the next line and the focus elsewhere, so that neither the
    // caret nor a selection is drawn on it.
    std::unique_ptr<QtLayoutOfLine> showLine();

    std::unique_ptr<BoxFixture> fixture;
};

void RightToLeftTest::init()
{
    fixture = std::make_unique<BoxFixture>();
}

void RightToLeftTest::addRightToLeftLines()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::vector<ColourRun>>("colours");
    const std::vector<ColourRun> none;
    QTest::newRow("pure Hebrew") << QStringLiteral("שלום עולם") << none;
    QTest::newRow("pure Arabic") << QStringLiteral("مرحبا بالعالم") << none;
    QTest::newRow("Hebrew between Latin words") << QStringLiteral("ab אבג דהו cd") << none;
    QTest::newRow("Latin and digits inside Hebrew") << QStringLiteral("שלום abc 123 עולם") << none;
    QTest::newRow("digits between Hebrew words") << QStringLiteral("שלום 2024 עולם") << none;
    QTest::newRow("Arabic, digits and Latin") << QStringLiteral("سنة 2024 و١٢٣ world") << none;
    QTest::newRow("Hebrew in brackets") << QStringLiteral("abc (שלום) def") << none;
    QTest::newRow("Hebrew with points") << QStringLiteral("שָׁלוֹם x") << none;
    QTest::newRow("a coloured word inside a right-to-left run")
        << QStringLiteral("שלום עולם יפה") << std::vector<ColourRun> { { QStringLiteral("עולם"), clRed } };
    QTest::newRow("a coloured Latin word inside Arabic") << QStringLiteral(
        "مرحبا one بالعالم") << std::vector<ColourRun> { { QStringLiteral("one"), clBlue } };
    QTest::newRow("Hebrew with numbers and signs")
        << QStringLiteral("שנת 2024, 15% ו-3.5 עולם 1,000") << none;
    QTest::newRow("Arabic with both kinds of digits")
        << QStringLiteral("عام ١٢٣، سنة 2024 و 3.5% عام") << none;
    QTest::newRow("words repeated, Arabic joined") << QStringLiteral("مرحبا، مرحبا يا عالم") << none;
    QTest::newRow("Chinese and Greek among right-to-left words")
        << QStringLiteral("שלום 前三個 مرحبا αβγ abc עולם") << none;
    // The same words after Latin and after Hebrew: the space and digits after Hebrew take
    // its font, and a word remembered from one must not be reused in the other.
    QTest::newRow("the same words after Latin and after Hebrew")
        << QStringLiteral("abc 12 def, שלום 12 def, ghi 12 .שלום") << none;
    QTest::newRow("a right-to-left line that wraps")
        << QStringLiteral("שלום עולם ").repeated(5) + QStringLiteral("סוף") << none;
    QTest::newRow("an Arabic line that wraps, coloured")
        << QStringLiteral("مرحبا بالعالم ").repeated(4)
        << std::vector<ColourRun> { { QStringLiteral("بالعالم"), clGreen } };
    // Letters of a word coloured apart stay joined to their neighbours, and the word as
    // wide: the line wraps where it wraps uncoloured.
    QTest::newRow("colours inside Arabic words")
        << QStringLiteral("مرحبا بالعالم يا صديقي العزيز ").repeated(2).trimmed()
        << std::vector<ColourRun> { { QStringLiteral("عال"), clRed }, { QStringLiteral("حب"), clBlue },
               { QStringLiteral("صد"), clGreen }, { QStringLiteral("زي"), clFuchsia } };
}

// The lines with right-to-left text, and lines without it coloured inside words: there
// too a colour only paints, and a conjunct or a letter with its vowel sign coloured in
// part keeps its shape (no dotted circle, no halant of its own). Where Qt and the box
// put a character's edges inside such a cluster is not for these tests: they split its
// width otherwise, so the lines are drawn only.
void RightToLeftTest::linesAreDrawnAsQtDrawsThem_data()
{
    addRightToLeftLines();
    QTest::newRow("a colour inside a Devanagari conjunct")
        << QStringLiteral("नमस्ते") << std::vector<ColourRun> { { QStringLiteral("स्"), clRed } };
    QTest::newRow("a Devanagari vowel sign coloured apart from its letter")
        << QStringLiteral("दुनिया") << std::vector<ColourRun> { { QStringLiteral("ुनि"), clBlue } };
}

std::unique_ptr<QtLayoutOfLine> RightToLeftTest::showLine()
{
    QFETCH(QString, line);
    QFETCH(std::vector<ColourRun>, colours);
    TRichEdit* box = fixture->box();
    box->SetText((line + QStringLiteral("\r\n")).toStdString());
    colour(box, line, colours);
    box->SetSelStart(box->TextLength());
    fixture->other()->setFocus();
    box->viewport()->repaint();
    return std::make_unique<QtLayoutOfLine>(box, 0, colours);
}

// Every glyph where Qt draws it, in its colour: the box's rows of the line, pixel for
// pixel, as Qt's layout of the line draws them.
void RightToLeftTest::linesAreDrawnAsQtDrawsThem()
{
    const auto qt = showLine();
    const QString difference = differenceFromQtsDrawing(fixture->box(), *qt);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The rows fit the box.
    for (int i = 0; i < qt->rowCount(); ++i) {
        QVERIFY2(qt->textLeft() + qt->row(i).naturalTextWidth() <= fixture->box()->viewport()->width(),
            qPrintable(QString("row %1").arg(i)));
    }
}

// The character under each point of a row is the one Qt's layout has there.
void RightToLeftTest::pointsAreFoundAsQtFindsThem()
{
    const auto qt = showLine();
    TRichEdit* box = fixture->box();
    const int height = int(box->SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
    for (int i = 0; i < qt->rowCount(); ++i) {
        const QtLayoutOfLine::CursorRow row = qt->cursorRow(i);
        const int y = qt->rowTop(i) + height / 2;
        for (int x = qt->textLeft(); x < qt->textLeft() + row.line().naturalTextWidth(); ++x) {
            const auto under = clearCursorAt(row.line(), x - qt->textLeft(), QTextLine::CursorOnCharacter);
            if (!under)
                continue;
            const int offset = row.inLine(*under);
            const long found = box->SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINT, x, y);
            QVERIFY2(found == qt->position(offset),
                qPrintable(QStringLiteral("at x %1 the box has position %2, Qt %3")
                               .arg(x)
                               .arg(found)
                               .arg(describe(qt->text(), offset))));
        }
    }
}

// A click anywhere on a row puts the caret where Qt's layout puts the cursor for that
// point, and the caret is drawn where Qt draws that cursor.
void RightToLeftTest::clicksPutTheCaretWhereQtPutsIt()
{
    const auto qt = showLine();
    TRichEdit* box = fixture->box();
    box->setFocus();
    const int height = int(box->SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
    // Each round clicks every eighth pixel, so that no two clicks in a row are close
    // enough to make a double click.
    constexpr int Apart = 8;
    for (int round = 0; round < Apart; round += 2) {
        for (int i = 0; i < qt->rowCount(); ++i) {
            const QtLayoutOfLine::CursorRow row = qt->cursorRow(i);
            const QTextLine line = row.line();
            const int y = qt->rowTop(i) + height / 2;
            // Right of a row, the box goes on to the white space it ends with.
            const int right = qt->textLeft() + int(line.naturalTextWidth()) + (row.trimmed ? 0 : 4);
            for (int x = qt->textLeft() - 2 + round; x < right; x += Apart) {
                const auto cursor
                    = clearCursorAt(line, x - qt->textLeft(), QTextLine::CursorBetweenCharacters);
                if (!cursor)
                    continue;
                const int offset = row.inLine(*cursor);
                const int caret = caretAfterClickAt(box, QPoint(x, y));
                QVERIFY2(caret == qt->position(offset),
                    qPrintable(QStringLiteral("a click at x %1 put the caret at %2, Qt at %3")
                                   .arg(x)
                                   .arg(caret)
                                   .arg(describe(qt->text(), offset))));
                // Before the white space the last row ends with, Qt's row has no
                // character to draw the caret beside; before that of a wrapped row, it
                // is drawn where the next letter goes.
                if (row.trimmed && offset == row.end && i + 1 == qt->rowCount())
                    continue;
                const qreal expectedX = qt->textLeft() + row.cursorToX(offset);
                QVERIFY2(qAbs(caretX(box) - expectedX) <= 1,
                    qPrintable(QStringLiteral("the caret at %1 is drawn at x %2, Qt draws it at %3")
                                   .arg(describe(qt->text(), offset))
                                   .arg(caretX(box))
                                   .arg(expectedX)));
            }
        }
    }
}

// End on each row of a wrapped line puts the caret before the white space the row breaks
// after, and draws it where Qt's text edit draws it: where the next letter goes, on the
// left of a right-to-left row.
void RightToLeftTest::endOfAWrappedRowIsWhereTheNextLetterGoes()
{
    const auto qt = showLine();
    TRichEdit* box = fixture->box();
    box->setFocus();
    for (int i = 0; i + 1 < qt->rowCount(); ++i) {
        const QtLayoutOfLine::CursorRow row = qt->cursorRow(i);
        if (!row.trimmed)
            continue;
        box->SetSelStart(qt->position(row.start));
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(box->CaretPosition(), qt->position(row.end));
        const qreal expectedX = qt->textLeft() + row.cursorToX(row.end);
        QVERIFY2(qAbs(caretX(box) - expectedX) <= 1,
            qPrintable(QStringLiteral("End on row %1 draws the caret at x %2, Qt at %3")
                           .arg(i)
                           .arg(caretX(box))
                           .arg(expectedX)));
    }
}

// The box a screen reader or magnifier gets for a character covers the character Qt's
// layout draws there, whichever way its run goes.
void RightToLeftTest::characterBoxesCoverTheirCharacters()
{
    const auto qt = showLine();
    TRichEditGeometry geometry(fixture->box());
    for (int i = 0; i < qt->rowCount(); ++i) {
        const QtLayoutOfLine::CursorRow row = qt->cursorRow(i);
        for (int x = 0; x < row.line().naturalTextWidth(); ++x) {
            const auto under = characterCovering(row.line(), x);
            if (!under || row.inLine(*under) >= row.end)
                continue;
            const int offset = row.inLine(*under);
            const QRect box = geometry.CharacterRect(qt->position(offset));
            const int column = qt->textLeft() + x;
            QVERIFY2(box.left() <= column && column < box.left() + box.width() && box.top() == qt->rowTop(i),
                qPrintable(
                    QStringLiteral("the box of %1 is x %2 to %3 at y %4; Qt draws it at x %5 of row %6")
                        .arg(describe(qt->text(), offset))
                        .arg(box.left())
                        .arg(box.left() + box.width())
                        .arg(box.top())
                        .arg(column)
                        .arg(i)));
        }
    }
}

void RightToLeftTest::selectionsCoverTheirCharacters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("selected");
    QTest::newRow("a word inside a right-to-left run")
        << QStringLiteral("שלום עולם יפה") << QStringLiteral("עולם");
    QTest::newRow("across a change of direction")
        << QStringLiteral("ab אבג דהו cd") << QStringLiteral("b אב");
    QTest::newRow("digits and Hebrew") << QStringLiteral("שלום abc 123 עולם") << QStringLiteral("23 עו");
    QTest::newRow("across the rows of a wrapped line") << QStringLiteral("שלום עולם ").repeated(5)
            + QStringLiteral("סוף") << QStringLiteral("עולם שלום עולם");
    QTest::newRow("two letters inside an Arabic word")
        << QStringLiteral("مرحبا بالعالم يا صديقي") << QStringLiteral("عال");
    QTest::newRow("from inside an Arabic word to inside another")
        << QStringLiteral("مرحبا بالعالم يا صديقي") << QStringLiteral("عالم يا صد");
    QTest::newRow("part of a Devanagari conjunct") << QStringLiteral("नमस्ते") << QStringLiteral("स्");
}

// The highlight of a selection lies on exactly the characters it holds, wherever each
// is drawn: a stretch of the text can show as several pieces of a row. The selected
// text is drawn as Qt draws a selection: a word selected in part keeps its joined
// letters and its width.
void RightToLeftTest::selectionsCoverTheirCharacters()
{
    QFETCH(QString, line);
    QFETCH(QString, selected);
    TRichEdit* box = fixture->box();
    box->SetText((line + QStringLiteral("\r\n")).toStdString());
    const int first = int(line.indexOf(selected));
    const int end = first + int(selected.size());
    box->setFocus();
    box->SetSelStart(int(line.left(first).toUtf8().size()));
    box->SetSelLength(int(selected.toUtf8().size()));
    // Only the selection is to show, not the caret at one of its ends.
    box->SendScintilla(Sci::SCI_SETCARETSTYLE, Sci::CARETSTYLE_INVISIBLE);
    box->viewport()->repaint();
    const QImage shot = box->viewport()->grab().toImage();
    const QRgb highlight = box->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QtLayoutOfLine qt(box, 0, {});
    for (int i = 0; i < qt.rowCount(); ++i) {
        const QtLayoutOfLine::CursorRow row = qt.cursorRow(i);
        for (int x = 0; x < row.line().naturalTextWidth(); ++x) {
            const auto under = characterCovering(row.line(), x);
            if (!under)
                continue;
            const int offset = row.inLine(*under);
            // Qt and the box split a syllable's width among its characters otherwise: one
            // the selection cuts is only drawn as unselected outside the highlight (below).
            const auto [syllableStart, syllableEnd] = syllableAround(line, offset);
            if ((syllableStart < first && first < syllableEnd) || (syllableStart < end && end < syllableEnd))
                continue;
            // The highlight shows at the top or the bottom of the row: a letter may reach
            // one of them (Liberation Mono's lamed reaches the top), not both.
            const int top = qt.rowTop(i);
            const int bottom = top + int(box->SendScintilla(Sci::SCI_TEXTHEIGHT, 0)) - 1;
            const bool highlighted = shot.pixel(qt.textLeft() + x, top) == highlight
                || shot.pixel(qt.textLeft() + x, bottom) == highlight;
            QVERIFY2(highlighted == (offset >= first && offset < end),
                qPrintable(
                    QStringLiteral("x %1 of row %2, over %3, is %4")
                        .arg(qt.textLeft() + x)
                        .arg(i)
                        .arg(describe(line, offset), highlighted ? "highlighted" : "not highlighted")));
        }
    }
    // Outside the highlight the line is drawn as without the selection, which the table
    // above shows drawn as Qt draws it: the letters beside the selection's edges keep
    // their joined forms and the words their widths.
    fixture->other()->setFocus();
    box->viewport()->repaint();
    const QImage unselected = box->viewport()->grab().toImage();
    const int rowHeight = int(box->SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
    for (int i = 0; i < qt.rowCount(); ++i) {
        const int top = qt.rowTop(i);
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, top) == highlight || shot.pixel(x, top + rowHeight - 1) == highlight)
                continue;
            for (int y = top; y < top + rowHeight; ++y) {
                QVERIFY2(shot.pixel(x, y) == unselected.pixel(x, y),
                    qPrintable(QStringLiteral("x %1, y %2 of row %3 is drawn otherwise than unselected")
                                   .arg(x)
                                   .arg(y)
                                   .arg(i)));
            }
        }
    }
}

// Keys and an input method's commit go in at the caret, in the order of the text, here
// in blue after a red word; after each, the caret is drawn where Qt draws the cursor in
// the line typed so far, and Left and Right move through the text in its order, as in
// Qt's own text boxes. The line is drawn as Qt draws it.
void RightToLeftTest::typedTextGoesInAtTheCaret()
{
    TRichEdit* box = fixture->box();
    QString line = QStringLiteral("one");
    box->SetText(line.toStdString());
    colour(box, line, { { line, clRed } });
    box->setFocus();
    box->SetSelStart(int(line.size()));
    box->SelAttributes()->SetColor(clBlue);
    const auto caretAsQtDrawsIt = [box](int offset) {
        const QtLayoutOfLine qt(box, 0, {});
        return qt.textLeft() + qt.row(0).cursorToX(offset);
    };
    for (const QString& key :
        { QStringLiteral(" "), QStringLiteral("ש"), QStringLiteral("ל"), QStringLiteral("ו"),
            QStringLiteral("ם"), QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("2") }) {
        // As a Hebrew keyboard layout sends it: a key with its text.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, key, Qt::NoModifier);
        line += key;
        QCOMPARE(QString::fromStdString(box->Text()), line);
        QVERIFY2(qAbs(caretX(box) - caretAsQtDrawsIt(int(line.size()))) <= 1,
            qPrintable(QStringLiteral("after typing \"%1\"").arg(line)));
    }
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral(" אב"));
    QApplication::sendEvent(box, &commit);
    line += QStringLiteral(" אב");
    QCOMPARE(QString::fromStdString(box->Text()), line);
    for (int offset = int(line.size()) - 1; offset >= 0; --offset) {
        QTest::keyClick(box, Qt::Key_Left);
        QCOMPARE(box->CaretPosition(), int(line.left(offset).toUtf8().size()));
        QVERIFY2(qAbs(caretX(box) - caretAsQtDrawsIt(offset)) <= 1,
            qPrintable(QStringLiteral("Left to %1").arg(describe(line, offset))));
    }
    QTest::keyClick(box, Qt::Key_Right);
    QCOMPARE(box->CaretPosition(), 1);
    box->SendScintilla(Sci::SCI_SETCARETSTYLE, Sci::CARETSTYLE_INVISIBLE);
    box->viewport()->repaint();
    const QString typed = line.mid(3);
    const QString difference = differenceFromQtsDrawing(
        box, QtLayoutOfLine(box, 0, { { QStringLiteral("one"), clRed }, { typed, clBlue } }));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// 前三個 colours the keywords inside right-to-left lines and 選擇 a whole line, each on
// the characters it names, as a screenshot of the box shows them.
void RightToLeftTest::theCommandsColourTheWordsTheyName()
{
    fixture.reset();
    FormFixture form;
    TRichEdit* box = form.box();
    const QString lines[]
        = { QStringLiteral("שלום one עולם"), QStringLiteral("سلام two عالم"), QStringLiteral("three אבג") };
    box->SetText((lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n").toStdString());
    TForm1* form1 = form.form();
    QTest::mouseClick(form1->Button1, Qt::LeftButton);
    form1->Edit1->SetText("2");
    QTest::mouseClick(form1->Button2, Qt::LeftButton);
    box->SetSelStart(0);
    form1->Edit1->setFocus();
    box->viewport()->repaint();
    const std::vector<ColourRun> colours[] = {
        { { QStringLiteral("one"), clRed } },
        { { QStringLiteral("two"), clBlue } },
        { { lines[2], clFuchsia } },
    };
    for (int line = 0; line < 3; ++line) {
        const QString difference = differenceFromQtsDrawing(box, QtLayoutOfLine(box, line, colours[line]));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("line %1: %2").arg(line).arg(difference)));
    }
}

QTEST_MAIN(RightToLeftTest)
#include "tst_righttoleft.moc"
