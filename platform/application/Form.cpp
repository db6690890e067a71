#include "application/Form.h"

#include "application/Application.h"
#include "application/FormLoader.h"
#include "core/BusyCursor.h"
#include "core/Exception.h"
#include "core/Fonts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

int mulDiv(int value, int numerator, int denominator)
{
    return static_cast<int>((static_cast<qint64>(value) * numerator + denominator / 2) / denominator);
}

QList<QWidget*> controlsOf(const QWidget* form)
{
    return form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

TForm::TForm(TComponent* owner)
    : QWidget(qobject_cast<QWidget*>(owner), Qt::Window)
{
}

void TForm::ApplyLayout()
{
    const std::unique_ptr<QWidget> design = loadDesign();
    adoptDesign(design.get());
    applyFont();
    const int measured = MeasuredTextHeight();
    if (textHeight_ > 0 && measured != textHeight_)
        scaleControls(measured, textHeight_);
    // Controls grown with their fonts would reach past a window of the designed size,
    // so the window's inside grows with them; smaller controls leave it as designed.
    if (textHeight_ > 0 && measured > textHeight_) {
        growth_ = { measured, textHeight_ };
        resize(grown(designedOuterSize_));
    }
    applyTabOrder();
    bindControls();
    bindHandlers();
    // Controls that size themselves to their font do so once everything is in place.
    for (QWidget* control : controlsOf(this)) {
        if (control->metaObject()->indexOfMethod("Loaded()") >= 0)
            QMetaObject::invokeMethod(control, "Loaded", Qt::DirectConnection);
    }
}

void TForm::DoCreate()
{
    if (!onCreate_.isEmpty())
        invokeHandler(onCreate_, this);
}

void TForm::SetColorName(const QString& name)
{
    const TColor color = StringToColor(name);
    colorName_ = name;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    setPalette(palette);
}

int TForm::MeasuredTextHeight() const
{
    // The height of "0" as the system draws it: the font's ascent plus descent.
    return QFontMetrics(font()).height();
}

std::unique_ptr<QWidget> TForm::loadDesign()
{
    const QString formClass = QLatin1String(metaObject()->className());
    std::unique_ptr<QWidget> design = TFormLoader::Load(formClass);
    if (!design)
        throw Exception("The form layout of " + formClass.toStdString() + " is missing");
    return design;
}

void TForm::adoptDesign(QWidget* design)
{
    setObjectName(design->objectName());
    setWindowTitle(design->windowTitle());
    // The designed rectangle is the window's outer one; the frame is only known once shown.
    designedOuterSize_ = design->size();
    resize(designedOuterSize_);
    for (const QByteArray& name : design->dynamicPropertyNames()) {
        if (!setProperty(name.constData(), design->property(name.constData()))
            && metaObject()->indexOfProperty(name) < 0)
            throw Exception("The form has no property " + name.toStdString());
    }
    for (QWidget* control : controlsOf(design)) {
        const QRect geometry = control->geometry();
        control->setParent(this);
        control->setGeometry(geometry);
    }
}

void TForm::applyFont()
{
    int height = fontHeight_;
    // The design was made at pixelsPerInch_; a screen of another density scales the font first.
    const int screenDpi = logicalDpiY();
    if (pixelsPerInch_ > 0 && screenDpi != pixelsPerInch_)
        height = mulDiv(height, screenDpi, pixelsPerInch_);
    setFont(FontFromDesign(fontName_, height));
}

void TForm::scaleControls(int numerator, int denominator)
{
    for (QWidget* control : controlsOf(this)) {
        const QRect r = control->geometry();
        control->setGeometry(mulDiv(r.x(), numerator, denominator), mulDiv(r.y(), numerator, denominator),
            mulDiv(r.width(), numerator, denominator), mulDiv(r.height(), numerator, denominator));
        // Controls with a font of their own scale it too; the others follow the form's.
        if (control->property("ParentFont") == QVariant(false)) {
            const int height = control->property("FontHeight").toInt();
            control->setProperty("FontHeight", mulDiv(height, numerator, denominator));
        }
    }
}

void TForm::applyTabOrder()
{
    std::vector<QWidget*> ordered;
    for (QWidget* control : controlsOf(this)) {
        if (control->property("TabOrder").isValid())
            ordered.push_back(control);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](QWidget* a, QWidget* b) {
        return a->property("TabOrder").toInt() < b->property("TabOrder").toInt();
    });
    for (std::size_t i = 1; i < ordered.size(); ++i)
        setTabOrder(ordered[i - 1], ordered[i]);
}

void TForm::bindControls()
{
    for (QWidget* control : controlsOf(this)) {
        const QByteArray name = control->objectName().toLatin1();
        const int index = metaObject()->indexOfProperty(name.constData());
        if (index < 0)
            continue;
        if (!metaObject()->property(index).write(this, QVariant::fromValue(static_cast<QObject*>(control))))
            throw Exception("The form's " + name.toStdString() + " does not fit the control of that name");
    }
}

void TForm::bindHandlers()
{
    for (QWidget* control : controlsOf(this)) {
        const QString handlerName = control->property("OnClick").toString();
        if (handlerName.isEmpty())
            continue;
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (!button)
            throw Exception("The control " + control->objectName().toStdString() + " has no click event");
        if (metaObject()->indexOfMethod(
                QMetaObject::normalizedSignature(qPrintable(handlerName + "(TObject*)")))
            < 0)
            throw Exception("The form has no handler " + handlerName.toStdString());
        connect(button, &QAbstractButton::clicked, this,
            [this, handlerName, button] { invokeHandler(handlerName, button); });
    }
}

void TForm::invokeHandler(const QString& handlerName, TObject* sender)
{
    const QByteArray signature = QMetaObject::normalizedSignature(qPrintable(handlerName + "(TObject*)"));
    const int index = metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        throw Exception("The form has no handler " + handlerName.toStdString());
    void* arguments[] = { nullptr, &sender };
    // Errors must not cross Qt's event loop: a handler's error is shown here and the
    // program goes on with the next event.
    try {
        // A command on a large text takes a while; the pointer is back before any error box.
        const TBusyCursor busy;
        QMetaObject::metacall(this, QMetaObject::InvokeMetaMethod, index, arguments);
    } catch (const Exception& exception) {
        if (Application)
            Application->ShowException(exception);
    }
}

QSize TForm::grown(QSize size) const
{
    return { mulDiv(size.width(), growth_.first, growth_.second),
        mulDiv(size.height(), growth_.first, growth_.second) };
}

void TForm::outerSizeToDesign()
{
    const QWindow* window = windowHandle();
    if (outerSizeFitted_ || !window)
        return;
    // A maximised or minimised window keeps the size the system gave it; the designed
    // one is fitted once it is shown as a normal window.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QMargins frame = window->frameMargins();
    if (frame.isNull())
        return;
    outerSizeFitted_ = true;
    const QSize inside = grown(designedOuterSize_.shrunkBy(frame));
    const QRect available = screen()->availableGeometry();
    // A window larger than its screen keeps its title bar and its buttons on the screen.
    const QSize outer = inside.grownBy(frame).boundedTo(available.size());
    resize(outer.shrunkBy(frame));
    moveOntoScreen(QRect(frameGeometry().topLeft(), outer), available);
}

// The designed position holds where the whole window fits on its screen there;
// elsewhere the window moves just enough to lie on the screen.
void TForm::moveOntoScreen(const QRect& outer, const QRect& available)
{
    const QPoint onScreen(std::clamp(outer.x(), available.left(), available.right() + 1 - outer.width()),
        std::clamp(outer.y(), available.top(), available.bottom() + 1 - outer.height()));
    if (onScreen != outer.topLeft())
        move(onScreen);
}

bool TForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        outerSizeToDesign();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
