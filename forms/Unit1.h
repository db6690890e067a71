#pragma once

#include "application/Form.h"
#include "controls/Button.h"
#include "controls/Edit.h"
#include "core/Classes.h"
#include "richedit/RichEdit.h"

// The main window: a rich text box, a button that colours the number words "one",
// "two" and "three", and a button that selects and colours the line whose number
// is in the edit box.
class TForm1 : public TForm
{
    Q_OBJECT
    // Bound by name to the controls of the layout.
    Q_PROPERTY(TRichEdit* RichEdit1 MEMBER RichEdit1)
    Q_PROPERTY(TButton* Button1 MEMBER Button1)
    Q_PROPERTY(TButton* Button2 MEMBER Button2)
    Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)

public:
    TRichEdit* RichEdit1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TEdit* Edit1 = nullptr;

    Q_INVOKABLE void FormCreate(TObject* Sender);
    Q_INVOKABLE void Button1Click(TObject* Sender);
    Q_INVOKABLE void Button2Click(TObject* Sender);

    explicit TForm1(TComponent* Owner);
};

extern TForm1* Form1;
