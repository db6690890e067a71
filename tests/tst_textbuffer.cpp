// Scintilla's text buffer (SplitVector, which holds the text, its styles and its line
// starts): typing after a large insertion must find room, whatever the buffer held before.

#include <QTest>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
// Scintilla's headers expect the standard ones before them.
#include <Platform.h>
#include <SplitVector.h>

using Scintilla::SplitVector;

class TestTextBuffer : public QObject
{
    Q_OBJECT

private slots:
    void typingAfterALargeInsertionCopiesNothing_data();
    void typingAfterALargeInsertionCopiesNothing();
};

void TestTextBuffer::typingAfterALargeInsertionCopiesNothing_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("inserted");
    // A paste into an empty box, into a short text, and of a tenth of what is there.
    QTest::newRow("10 MB into nothing") << 0 << 10'000'000;
    QTest::newRow("1 MB into a line") << 80 << 1'000'000;
    QTest::newRow("100 KB into 1 MB") << 1'000'000 << 100'000;
}

void TestTextBuffer::typingAfterALargeInsertionCopiesNothing()
{
    QFETCH(int, before);
    QFETCH(int, inserted);
    SplitVector<char> buffer;
    const std::vector<char> text(std::max(before, inserted), 'a');
    buffer.InsertFromArray(0, text.data(), 0, before);
    buffer.InsertFromArray(before / 2, text.data(), 0, inserted);
    // The buffer's first byte stays where it is for as long as the buffer is not copied.
    const char* const start = buffer.RangePointer(0, 1);
    // A page of typing at the end, as after a paste.
    for (int key = 0; key < 4096; ++key)
        buffer.Insert(buffer.Length(), 'k');
    QCOMPARE(buffer.Length(), before + inserted + 4096);
    QCOMPARE(static_cast<const void*>(buffer.RangePointer(0, 1)), static_cast<const void*>(start));
}

QTEST_GUILESS_MAIN(TestTextBuffer)
#include "tst_textbuffer.moc"
