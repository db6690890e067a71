/*
 * Constructs the application, then initializes it, creates Form1 and runs it; an Exception from
 * those three steps is shown.
 */
#include "Unit1.h"
#include "application/Application.h"
#include "core/Exception.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(exception);
    }
    return 0;
}
