#include "Application.h"

#include "ErrorBox.h"
#include "Exception.h"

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
}

TApplication::~TApplication()
{
    mainForm_.reset();
    Application = nullptr;
}

void TApplication::Initialize() { }

void TApplication::adoptForm(TForm* form)
{
    std::unique_ptr<TForm> owned(form);
    form->ApplyLayout();
    form->DoCreate();
    if (!mainForm_) {
        mainForm_ = std::move(owned);
        return;
    }
    // Further forms live as long as the main form.
    form->setParent(mainForm_.get(), form->windowFlags());
    owned.release();
}

void TApplication::Run()
{
    if (!mainForm_)
        return;
    mainForm_->show();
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

void TApplication::SetErrorPresenter(ErrorPresenter presenter) { errorPresenter_ = std::move(presenter); }

void TApplication::showErrorBox(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, ErrorBox::ShownText(text), QMessageBox::Ok, mainForm_.get());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
