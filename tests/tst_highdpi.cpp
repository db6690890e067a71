#include "FormFixture.h"

#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

namespace {

// The device pixel ratio the run was started with, through QT_SCALE_FACTOR.
qreal requestedScale()
{
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0;
}

} // namespace

// The main form on a screen of higher pixel density: run with QT_SCALE_FACTOR set. The
// layout is in device-independent pixels, so every check holds at any factor.
class TestHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void init() { fixture = std::make_unique<FormFixture>(); }
    void cleanup() { fixture.reset(); }

    void drawsAtTheScreensDensity();
    void keepsTheDesignedProportions();
    void controlsLieInsideTheWindowOnTheScreen_data();
    void controlsLieInsideTheWindowOnTheScreen();
    void captionsFitTheirButtons_data();
    void captionsFitTheirButtons();

private:
    std::unique_ptr<FormFixture> fixture;
};

void TestHighDpi::drawsAtTheScreensDensity()
{
    TForm1* form = fixture->form();
    QCOMPARE(form->devicePixelRatio(), requestedScale());
    // Text is drawn with the device's pixels, not drawn small and stretched.
    const QPixmap picture = fixture->box()->grab();
    QCOMPARE(picture.devicePixelRatio(), requestedScale());
    QCOMPARE(picture.size(), (QSizeF(fixture->box()->size()) * requestedScale()).toSize());
}

void TestHighDpi::keepsTheDesignedProportions()
{
    TForm1* form = fixture->form();
    const double scale = double(form->MeasuredTextHeight()) / form->DesignedTextHeight();
    const auto scaled = [scale](int x, int y, int width, int height) {
        return QRect(qRound(x * scale), qRound(y * scale), qRound(width * scale), qRound(height * scale));
    };
    QCOMPARE(form->RichEdit1->geometry(), scaled(80, 16, 185, 137));
    QCOMPARE(form->Button1->geometry(), scaled(280, 24, 75, 25));
    QCOMPARE(form->Button2->geometry(), scaled(280, 64, 75, 25));
    QCOMPARE(form->Edit1->x(), qRound(368 * scale));
    QCOMPARE(form->Edit1->width(), qRound(121 * scale));
}

void TestHighDpi::controlsLieInsideTheWindowOnTheScreen_data()
{
    QTest::addColumn<QString>("control");
    for (const char* name : { "RichEdit1", "Button1", "Button2", "Edit1" })
        QTest::newRow(name) << name;
}

// Whatever the fonts make of the controls, each lies wholly inside the window, and the
// window, its frame included, wholly on the screen it opens on.
void TestHighDpi::controlsLieInsideTheWindowOnTheScreen()
{
    QFETCH(QString, control);
    TForm1* form = fixture->form();
    const QWidget* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    const QRect inside(QPoint(0, 0), form->size());
    QTRY_VERIFY2(inside.contains(widget->geometry()),
        qPrintable(QString("%1 at %2,%3 %4x%5 in a window of %6x%7")
                       .arg(control)
                       .arg(widget->x())
                       .arg(widget->y())
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(form->width())
                       .arg(form->height())));
    // A platform that draws no frames (the offscreen platform as it comes, which the
    // Windows build's tests run on) never tells the window where its frame ends.
    if (form->windowHandle()->frameMargins().isNull())
        return;
    const QRect screen = form->screen()->availableGeometry();
    QTRY_VERIFY2(screen.contains(form->frameGeometry()),
        qPrintable(QString("the window at %1,%2 %3x%4 on a screen of %5x%6")
                       .arg(form->frameGeometry().x())
                       .arg(form->frameGeometry().y())
                       .arg(form->frameGeometry().width())
                       .arg(form->frameGeometry().height())
                       .arg(screen.width())
                       .arg(screen.height())));
}

void TestHighDpi::captionsFitTheirButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("前三個") << "Button1";
    QTest::newRow("選擇") << "Button2";
}

void TestHighDpi::captionsFitTheirButtons()
{
    QFETCH(QString, button);
    auto* pushButton = fixture->form()->findChild<QPushButton*>(button);
    QStyleOptionButton option;
    option.initFrom(pushButton);
    const QRect room
        = pushButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, pushButton);
    // The ink of the caption, not its line with the font's leading, must fit the button's inside.
    const QRect caption = pushButton->fontMetrics().tightBoundingRect(pushButton->text());
    QVERIFY2(caption.width() <= room.width() && caption.height() <= room.height(),
        qPrintable(QString("%1x%2 in %3x%4")
                       .arg(caption.width())
                       .arg(caption.height())
                       .arg(room.width())
                       .arg(room.height())));
}

QTEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
