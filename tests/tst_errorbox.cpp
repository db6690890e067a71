#include "ErrorBox.h"

#include <QTest>

class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void textEndsInFullStop_data();
    void textEndsInFullStop();
    void titleComesFromTheExecutable_data();
    void titleComesFromTheExecutable();
};

void TestErrorBox::textEndsInFullStop_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("conversion error") << QByteArray("'abc' is not a valid integer value")
                                      << QByteArray("'abc' is not a valid integer value.");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("ends in full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("ends below full stop") << QByteArray("Why!") << QByteArray("Why!");
    QTest::newRow("ends in quote") << QByteArray("'' is x'") << QByteArray("'' is x'");
    QTest::newRow("ends in slash, above full stop") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("ends in a digit") << QByteArray("value 4") << QByteArray("value 4.");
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

QTEST_APPLESS_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
