#pragma once

#include "core/AnsiString.h"
#include "core/Colors.h"

#include <QLineEdit>

// A one-line edit box. It selects its whole text when the keyboard brings the focus
// (AutoSelect) and keeps its height fitted to its font (AutoSize).
class TEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QString Color READ ColorName WRITE SetColorName)
    Q_PROPERTY(int TabOrder MEMBER tabOrder_)

public:
    explicit TEdit(QWidget* parent = nullptr);

    // The text as the program's 8-bit string.
    AnsiString Text() const;
    void SetText(const AnsiString& text);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    QString ColorName() const { return colorName_; }
    void SetColorName(const QString& name);

    Q_INVOKABLE void Loaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitHeightToFont();

    TColor color_ = clWindow;
    QString colorName_ = QStringLiteral("clWindow");
    int tabOrder_ = -1;
};
