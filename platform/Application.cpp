#include "Application.h"

#include "ErrorBox.h"
#include "Exception.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv)
{
    // Tests bring their own Qt application.
    if (!QCoreApplication::instance())
        qtApplication_ = std::make_unique<QApplication>(argc, argv);
    Application = this;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));
    // Lets a Wayland desktop match the window to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tintpad"));
}

TApplication::~TApplication()
{
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize() { }

void TApplication::adoptForm(std::unique_ptr<TForm> form)
{
    form->ApplyLayout();
    form->DoCreate();
    // The first form created is the main form.
    forms_.push_back(std::move(form));
}

void TApplication::Run()
{
    if (!MainForm())
        return;
    // Logging out, Ctrl+C in a terminal or closing that terminal ends the program the way
    // its close box does: the form's close runs and the exit code stays 0. An open error
    // box does not keep the program alive: Qt quits once the last window that belongs to
    // no other closes, and the box belongs to the main form.
    const TTerminationSignals terminationSignals([this] { MainForm()->close(); });
    MainForm()->show();
    QApplication::exec();
}

void TApplication::ShowException(const Exception& exception)
{
    const QString text = QString::fromStdString(ErrorBox::Text(exception.Message()));
    if (errorPresenter_)
        errorPresenter_(Title(), text);
    else
        showErrorBox(Title(), text);
}

QString TApplication::Title() const
{
    return ErrorBox::TitleFromExecutable(QCoreApplication::applicationFilePath());
}

void TApplication::SetErrorPresenter(ErrorPresenter presenter)
{
    errorPresenter_ = std::move(presenter);
}

void TApplication::showErrorBox(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, ErrorBox::ShownText(text), QMessageBox::Ok, MainForm());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
