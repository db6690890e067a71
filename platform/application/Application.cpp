#include "application/Application.h"

#include "application/Accessibility.h"
#include "application/ErrorBox.h"
#include "core/Exception.h"
#include "system/posix/TerminationSignals.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <malloc.h>

TApplication* Application = nullptr;

namespace {

// A screen reader announces the error box's icon as an unnamed image unless it is told
// what the picture says.
void nameIcon(QMessageBox& box, const QString& name)
{
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(name);
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
{
    keepLargeBlocksForReuse();
    // Tests bring their own Qt application.
    if (!QCoreApplication::instance())
        qtApplication_ = std::make_unique<QApplication>(argc, argv);
    Application = this;
    InstallAccessibility();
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

void TApplication::keepLargeBlocksForReuse()
{
    // Commands copy and replace texts of many megabytes. Blocks that large are mapped
    // afresh for each request by default and handed back when freed, so every command
    // paid for the page faults of filling them again: on a virtual machine, 25 ms for
    // each 10 MB. Kept in the heap, the next command reuses memory already mapped.
    constexpr int LargestHeapBlock = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * LargestHeapBlock);
}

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
    nameIcon(box, QStringLiteral("Error"));
    box.exec();
}
