#pragma once

#include "core/Classes.h"
#include "core/Colors.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

// The base of the program's windows. A form's layout is compiled into the program under
// the form's class name (see FormLoader): applying it creates the controls, binds them to the form's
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

    // Applies the layout registered under the form's class name. Throws Exception
    // when there is none or it names a control or handler the form lacks.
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
    std::unique_ptr<QWidget> loadDesign();
    void adoptDesign(QWidget* design);
    void applyFont();
    void scaleControls(int numerator, int denominator);
    void applyTabOrder();
    void bindControls();
    void bindHandlers();
    void invokeHandler(const QString& handlerName, TObject* sender);
    QSize grown(QSize size) const;
    void outerSizeToDesign();
    void moveOntoScreen(const QRect& outer, const QRect& available);
    bool event(QEvent* event) override;

    QString colorName_ = QStringLiteral("clBtnFace");
    QString fontName_;
    int fontHeight_ = 0;
    int pixelsPerInch_ = 96;
    int textHeight_ = 0;
    QString onCreate_;
    QSize designedOuterSize_;
    // How much the window's inside grows with its controls: measured over designed text height.
    std::pair<int, int> growth_ { 1, 1 };
    bool outerSizeFitted_ = false;
};
