#pragma once

#include "application/Form.h"
#include "core/Classes.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Exception;
class QApplication;

// The application object: owns the Qt application and the forms, runs the event
// loop and shows errors that reach it in the error box.
class TApplication
{
public:
    // Shows one error: the caption and the text of the box.
    using ErrorPresenter = std::function<void(const QString& caption, const QString& text)>;

    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();

    // Creates a form of class T owned by the application, applies its layout,
    // stores it in reference and raises its OnCreate. The first form is the main form.
    template <typename T> void CreateForm(T*& reference)
    {
        auto form = std::make_unique<T>(nullptr);
        reference = form.get();
        try {
            adoptForm(std::move(form));
        } catch (...) {
            reference = nullptr;
            throw;
        }
    }

    // Shows the main form and dispatches events until it is closed. Meanwhile SIGTERM,
    // SIGINT and SIGHUP close the main form.
    void Run();

    void ShowException(const Exception& exception);
    QString Title() const;
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Replaces the modal message box, for tests and unattended runs.
    void SetErrorPresenter(ErrorPresenter presenter);

private:
    static void keepLargeBlocksForReuse();
    void adoptForm(std::unique_ptr<TForm> form);
    void showErrorBox(const QString& caption, const QString& text);

    std::unique_ptr<QApplication> qtApplication_;
    std::vector<std::unique_ptr<TForm>> forms_;
    ErrorPresenter errorPresenter_;
};

// The one application object, set while a TApplication exists.
extern TApplication* Application;
