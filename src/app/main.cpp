// Ruvo: the program. Qt's own texts in Japanese and the services every part of
// it shows messages, waits for threads and beeps through come first, then the
// application object, which builds the main window and runs until it is closed.

#include "app/PulseBeepService.h"
#include "app/QtTranslationLoader.h"
#include "app/RuvoApp.h"
#include "ui/QtMessageBoxService.h"
#include "ui/QtThreadWaiter.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ruvo"));
    QApplication::setApplicationVersion(QStringLiteral("1.2"));
    QApplication::setDesktopFileName(QStringLiteral("ruvo"));
    const ruvo::QtTranslationLoader qtTexts;

    ruvo::QtMessageBoxService messages;
    ruvo::SetMessageBoxService(&messages);
    ruvo::QtThreadWaiter waiter;
    ruvo::PulseBeepService beeps;

    int code;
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
