#pragma once

#include <QPushButton>

// A push button. Its OnClick names the form's handler, bound when the form's
// layout is applied.
class TButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(int TabOrder MEMBER tabOrder_)
    Q_PROPERTY(QString OnClick MEMBER onClick_)

public:
    explicit TButton(QWidget* parent = nullptr);

private:
    int tabOrder_ = -1;
    QString onClick_;
};
