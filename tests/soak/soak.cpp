// Runs the two commands alternately on a megabyte of text, as a user clicking away at
// the real form would, and prints the process's peak resident memory at the start
// and the end. Exits 1 when the memory grew or the text changed.
//
//   tintpad_soak [commands]      (10000 by default; offscreen unless a display is set)

#include "Unit1.h"
#include "application/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <string>

namespace {

constexpr int DefaultCommands = 10000;
constexpr int Megabyte = 1 << 20;
// Allocators keep some slack; growth beyond this is memory that the commands keep.
constexpr long AllowedGrowthKilobytes = 8 * 1024;

// A field of /proc/self/status, in kilobytes: VmHWM is the peak, VmRSS the current size.
long memoryKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void report(const char* when, int commands, qint64 milliseconds)
{
    std::printf("%-6s after %5d commands, %6.1f s: peak resident %ld kB, resident %ld kB\n", when, commands,
        milliseconds / 1000.0, memoryKilobytes("VmHWM"), memoryKilobytes("VmRSS"));
    std::fflush(stdout);
}

std::string megabyteOfText()
{
    const std::string lines[] = { "one two three four five\r\n", "someone twone network threefold\r\n",
        "a longer line that the box has to wrap onto a second and a third line of its own\r\n" };
    std::string text;
    for (std::size_t i = 0; text.size() < Megabyte; ++i)
        text += lines[i % std::size(lines)];
    return text;
}

// Line numbers of every kind the edit box may hold, valid and not.
QString lineNumberFor(int command)
{
    switch (command % 10) {
    case 1:
        return QStringLiteral("abc");
    case 3:
        return QStringLiteral("-1");
    case 5:
        return QStringLiteral("2147483647");
    default:
        return QString::number(command * 7 % 50000);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int commands = argc > 1 ? std::atoi(argv[1]) : DefaultCommands;

    TApplication application(argc, argv);
    int errorBoxes = 0;
    Application->SetErrorPresenter([&errorBoxes](const QString&, const QString&) { ++errorBoxes; });
    Application->CreateForm(Form1);
    Form1->show();
    const std::string text = megabyteOfText();
    Form1->RichEdit1->SetText(text);

    QElapsedTimer clock;
    clock.start();
    // One of each first, so that what the commands keep by design counts as the start.
    Form1->Button1->click();
    Form1->Button2->click();
    QApplication::processEvents();
    report("start", 2, clock.elapsed());
    const long startPeak = memoryKilobytes("VmHWM");

    for (int command = 0; command < commands; ++command) {
        if (command % 2 == 0) {
            Form1->Button1->click();
        } else {
            Form1->Edit1->setText(lineNumberFor(command));
            Form1->Button2->click();
        }
        QApplication::processEvents();
        if ((command + 1) % 1000 == 0)
            report("", command + 1, clock.elapsed());
    }
    report("end", commands + 2, clock.elapsed());

    const long growth = memoryKilobytes("VmHWM") - startPeak;
    const bool textKept = Form1->RichEdit1->Text() == text;
    std::printf(
        "peak grew by %ld kB; %d error boxes; text %s\n", growth, errorBoxes, textKept ? "kept" : "CHANGED");
    return growth <= AllowedGrowthKilobytes && textKept ? 0 : 1;
}
