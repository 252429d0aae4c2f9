// Ruvo: the program. Options that only print are answered first, before the
// application object of the widgets, which needs a display. Then Qt's own
// texts in Japanese and the services every part of it shows messages, waits
// for threads and beeps through, then the application object, which builds
// the main window and runs until it is closed.

#include "app/CommandLine.h"
#include "app/PulseBeepService.h"
#include "app/QtTranslationLoader.h"
#include "app/RuvoApp.h"
#include "ui/QtMessageBoxService.h"
#include "ui/QtThreadWaiter.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

void NameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Ruvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));
}

// Help and the version, without a display. A line that cannot be read yet
// may hold Qt's own options, which only QApplication takes out.
bool AnswerPrintingOptions(int argc, char** argv, int& code) {
    const ruvo::CommandLine line(ruvo::CommandLine::FromArgv(argc, argv));
    if (!line.IsReadable() || !line.IsOnlyPrinting()) {
        return false;
    }
    QCoreApplication app(argc, argv);
    NameTheProgram();
    const ruvo::QtTranslationLoader qtTexts;
    code = line.Print();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int code = 0;
    if (AnswerPrintingOptions(argc, argv, code)) {
        return code;
    }
    QApplication app(argc, argv);
    NameTheProgram();
    QApplication::setDesktopFileName(QStringLiteral("ruvo"));
    const ruvo::QtTranslationLoader qtTexts;

    ruvo::QtMessageBoxService messages;
    ruvo::SetMessageBoxService(&messages);
    ruvo::QtThreadWaiter waiter;
    ruvo::PulseBeepService beeps;

    {
        ruvo::CRuvoApp ruvoApp;
        if (ruvoApp.InitInstance(QApplication::arguments())) {
            code = ruvoApp.Run();
        } else {
            code = ruvoApp.StartupExitCode();
        }
    }
    ruvo::SetMessageBoxService(nullptr);
    return code;
}
