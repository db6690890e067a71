#pragma once

#include "core/Classes.h"
#include "core/Colors.h"

#include <QString>
#include <QWidget>

// The base of the program's windows. A form's layout lives in the resource
// ":/<form class>.ui": applying it creates the controls, binds them to the form's
// properties of the same name, binds each control's OnClick to the form's method of
// that name and rescales everything to the system's fonts. Each bound handler runs
// under a guard that shows an escaping Exception in the error box.
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Color READ ColorName WRITE SetColorName)
    Q_PROPERTY(int Left READ x WRITE SetLeft)
    Q_PROPERTY(int Top READ y WRITE SetTop)
    Q_PROPERTY(QString FontName MEMBER fontName_)
    Q_PROPERTY(int FontHeight MEMBER fontHeight_)
    Q_PROPERTY(int PixelsPerInch MEMBER pixelsPerInch_)
    Q_PROPERTY(int TextHeight MEMBER textHeight_)
    Q_PROPERTY(QString OnCreate MEMBER onCreate_)

public:
    explicit TForm(TComponent* owner);

    // Loads the layout resource named after the form's class. Throws Exception
    // when the resource is missing or names a control or handler the form lacks.
    void ApplyLayout();

    // Raises OnCreate; the application calls it once the layout is applied.
    void DoCreate();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    // The outer rectangle's corner on the screen.
    void SetLeft(int left) { move(left, y()); }
    void SetTop(int top) { move(x(), top); }
    QString ColorName() const { return colorName_; }
    void SetColorName(const QString& name);

    // The designed height of text in the form's font, and the height measured here.
    int DesignedTextHeight() const { return textHeight_; }
    int MeasuredTextHeight() const;

private:
    QWidget* loadDesign();
    void adoptDesign(QWidget* design);
    void applyFont();
    void scaleControls(int numerator, int denominator);
    void applyTabOrder();
    void bindControls();
    void bindHandlers();
    void invokeHandler(const QString& handlerName, TObject* sender);
    void outerSizeToDesign();
    bool event(QEvent* event) override;

    QString colorName_ = QStringLiteral("clBtnFace");
    QString fontName_;
    int fontHeight_ = 0;
    int pixelsPerInch_ = 96;
    int textHeight_ = 0;
    QString onCreate_;
    QSize designedOuterSize_;
    bool outerSizeFitted_ = false;
};
