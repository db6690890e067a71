/*
 * Checks, without opening a window, how an error message gets its closing full stop, how the box's
 * title is derived from a path, and how long text is cut down for display. Each check takes its
 * input from the rows of its data function. The first two compare with a literal result, while the
 * third tests properties of the result, because its limits are constants of ErrorBox.
 */
#include "application/ErrorBox.h"

#include <QTest>

// Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so the
// two must be renamed together.
class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void textEndsInFullStop_data();
    void textEndsInFullStop();
    void titleComesFromTheExecutable_data();
    void titleComesFromTheExecutable();
    void shownTextIsBounded_data();
    void shownTextIsBounded();
};

void TestErrorBox::textEndsInFullStop_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("conversion error") << QByteArray("'abc' is not a valid integer value")
                                      << QByteArray("'abc' is not a valid integer value.");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("ends in full stop") << QByteArray("Done.") << QByteArray("Done.");
    // The rule goes by the value of the last byte: at or below '.' (0x2E) nothing is added, so '!'
    // (0x21) stays bare, while '/' (0x2F) gets a stop.
    QTest::newRow("ends below full stop") << QByteArray("Why!") << QByteArray("Why!");
    QTest::newRow("ends in quote") << QByteArray("'' is x'") << QByteArray("'' is x'");
    QTest::newRow("ends in slash, above full stop") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("ends in a digit") << QByteArray("value 4") << QByteArray("value 4.");
    // The last byte, 0x8B, is above '.' only when read as unsigned; as a signed char it is
    // negative and would get no stop.
    QTest::newRow("ends in a multi-byte character")
        << QByteArray("\xe5\x80\x8b") << QByteArray("\xe5\x80\x8b.");
}

void TestErrorBox::textEndsInFullStop()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(ErrorBox::Text(message.toStdString())), shown);
}

void TestErrorBox::titleComesFromTheExecutable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("build output") << "/work/build/tintpad"
                                  << "tintpad";
    // The first character keeps its case and the rest turn lower case: TINTPAD gives Tintpad,
    // while tintpad stays as it is.
    QTest::newRow("capitalised") << "/opt/TINTPAD"
                                 << "Tintpad";
    QTest::newRow("extension") << "C:/Apps/Project1.exe"
                               << "Project1";
    QTest::newRow("cut at the first dot") << "/usr/bin/Tint.Pad.bin"
                                          << "Tint";
    QTest::newRow("no folder") << "MyApp"
                               << "Myapp";
}

void TestErrorBox::titleComesFromTheExecutable()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ErrorBox::TitleFromExecutable(path), title);
}

void TestErrorBox::shownTextIsBounded_data()
{
    QTest::addColumn<QString>("text");
    const QString reason = QStringLiteral("' is not a valid integer value.");

    QTest::newRow("short") << "'abc" + reason;
    QTest::newRow("just fits") << QString(ErrorBox::MaxShownCharacters, QLatin1Char('a'));
    QTest::newRow("a megabyte without a space") << "'" + QString(1 << 20, QLatin1Char('1')) + reason;
    QTest::newRow("many lines") << QString("line\n").repeated(10000) + "end";
    QTest::newRow("long words") << QString("word ").repeated(20) + QString(200, QLatin1Char('x')) + " end";
    QTest::newRow("characters of two units") << QString::fromUtf8("\xf0\x9f\x98\x80").repeated(1000);
}

// Shown whole when short; otherwise bounded in size and lines, keeping its start and
// end, and never wider than a run that the box can wrap.
void TestErrorBox::shownTextIsBounded()
{
    QFETCH(QString, text);
    const QString shown = ErrorBox::ShownText(text);
    QString withoutBreaks = shown;
    // U+200B marks the places where the box may wrap; with these removed, the result can be
    // compared with the input.
    withoutBreaks.remove(QChar(0x200B));

    // The second term leaves room for one added break per full run of MaxUnbrokenRun characters.
    QVERIFY(shown.size()
        <= ErrorBox::MaxShownCharacters + ErrorBox::MaxShownCharacters / ErrorBox::MaxUnbrokenRun);
    // n line feeds make n + 1 lines, hence the strict comparison.
    QVERIFY(shown.count(QLatin1Char('\n')) < ErrorBox::MaxShownLines);
    if (text.size() <= ErrorBox::MaxShownCharacters
        && text.count(QLatin1Char('\n')) < ErrorBox::MaxShownLines) {
        QCOMPARE(withoutBreaks, text);
    } else {
        QVERIFY(withoutBreaks.startsWith(text.left(40)));
        QVERIFY(withoutBreaks.endsWith(text.right(12)));
        QVERIFY(withoutBreaks.contains(QChar(0x2026)));
    }
    qsizetype run = 0;
    for (const QChar c : shown) {
        // isSpace() does not count U+200B as a space, so it is tested separately.
        run = c.isSpace() || c == QChar(0x200B) ? 0 : run + 1;
        QVERIFY(run <= ErrorBox::MaxUnbrokenRun + 1);
    }
    // A character of two UTF-16 units split in two would show as a replacement character.
    QVERIFY(!shown.toUtf8().contains("\xef\xbf\xbd"));
}

QTEST_APPLESS_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
