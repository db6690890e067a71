/*
 * Checks StrToInt from both sides: text it must convert to a 32-bit signed value, and text it must
 * refuse with EConvertError. Qt Test pairs each test slot with the slot of the same name plus
 * "_data", runs that one first to build a table, then calls the test once per row. The rows are
 * byte arrays turned into std::string just before the call, so the tables can hold arbitrary
 * bytes.
 */
#include "core/Exception.h"
#include "core/StrToInt.h"

#include <QTest>

class TestStrToInt : public QObject
{
    Q_OBJECT

private slots:
    void acceptsIntegers_data();
    void acceptsIntegers();
    void rejectsEverythingElse_data();
    void rejectsEverythingElse();
};

void TestStrToInt::acceptsIntegers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << QByteArray("4") << 4;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("leading zeros") << QByteArray("0004") << 4;
    QTest::newRow("leading spaces") << QByteArray("   2") << 2;
    QTest::newRow("plus") << QByteArray("+1") << 1;
    QTest::newRow("minus") << QByteArray("-7") << -7;
    QTest::newRow("space then sign") << QByteArray(" -7") << -7;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // The cast matters because a row value must have exactly the column's type, and the LL literal
    // alone is not an int.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    QTest::newRow("dollar hex") << QByteArray("$3") << 3;
    QTest::newRow("0x hex") << QByteArray("0x3") << 3;
    QTest::newRow("0X hex") << QByteArray("0X1f") << 31;
    QTest::newRow("x hex") << QByteArray("xFF") << 255;
    QTest::newRow("X hex") << QByteArray("Xff") << 255;
    QTest::newRow("space then hex") << QByteArray("  $a") << 10;
    // Hex fills the 32 bits directly, so 4294967295 comes back as 4294967295 - 4294967296 = -1.
    QTest::newRow("hex is read as signed") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex top bit") << QByteArray("$80000000") << int(-2147483648LL);
    // Eleven digits are fine here: the value is limited, not the digit count.
    QTest::newRow("hex with leading zeros") << QByteArray("$00000000001") << 1;
}

void TestStrToInt::acceptsIntegers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text.toStdString()), value);
}

void TestStrToInt::rejectsEverythingElse_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("only spaces") << QByteArray("   ");
    QTest::newRow("letters") << QByteArray("abc");
    QTest::newRow("fraction") << QByteArray("1.5");
    QTest::newRow("trailing space") << QByteArray("4 ");
    QTest::newRow("trailing text") << QByteArray("2 ");
    QTest::newRow("leading tab") << QByteArray("\t2");
    QTest::newRow("leading newline") << QByteArray("\n2");
    QTest::newRow("above the range") << QByteArray("2147483648");
    QTest::newRow("below the range") << QByteArray("-2147483649");
    QTest::newRow("far above the range") << QByteArray("99999999999999999999999");
    // This is 2 to the power 32, one more than the largest accepted hex value, $FFFFFFFF.
    QTest::newRow("hex above 32 bits") << QByteArray("$100000000");
    QTest::newRow("dollar alone") << QByteArray("$");
    QTest::newRow("0x alone") << QByteArray("0x");
    QTest::newRow("plus alone") << QByteArray("+");
    QTest::newRow("minus alone") << QByteArray("-");
    QTest::newRow("sign and hex") << QByteArray("-$1");
    QTest::newRow("plus and hex") << QByteArray("+0x1");
    QTest::newRow("two signs") << QByteArray("--1");
    QTest::newRow("space after sign") << QByteArray("- 1");
    QTest::newRow("hex letter beyond f") << QByteArray("$1g");
    QTest::newRow("hex digits in decimal") << QByteArray("1a");
    QTest::newRow("full-width digits") << QByteArray("\xef\xbc\x92");
    // The explicit length keeps the NUL; without it the array would end at "2", which is a valid
    // integer.
    QTest::newRow("NUL after digits") << QByteArray("2\0", 2);
}

void TestStrToInt::rejectsEverythingElse()
{
    QFETCH(QByteArray, text);
    const std::string input = text.toStdString();
    try {
        StrToInt(input);
        // Reached only if StrToInt returns; QFAIL records the failure and leaves the function.
        QFAIL("converted text that is not an integer");
    } catch (const EConvertError& error) {
        // The message must quote the input unchanged, spaces and NUL included: 1.5 gives '1.5' is
        // not a valid integer value.
        QCOMPARE(QByteArray::fromStdString(error.Message()), "'" + text + "' is not a valid integer value");
    }
}

QTEST_APPLESS_MAIN(TestStrToInt)
#include "tst_strtoint.moc"
