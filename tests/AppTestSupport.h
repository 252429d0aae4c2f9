#pragma once
// The fixture of the GUI tests that run the whole program: a test class
// derives from it beside QObject, calls SetUpProgram() from its init() and
// TearDownProgram() from its cleanup(), and finds the program, its current
// directory and the recorders of its message boxes and beeps in the members.
// While the fixture lives, waits for workers keep the event loop serving, as
// in the program. Below it, what the tests of the program's pieces share: the
// program's global state put back to its start-up values, and file helpers.
// Pseudo-terminal pairs to open as ports are in PtyPair.h.

#include "BeepRecorder.h"
#include "MessageRecorder.h"
#include "TempCurrentDir.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace ruvo {
class CMainFrame;
class CRuvoApp;
class QtThreadWaiter;
} // namespace ruvo

namespace ruvo::test {

class AppTestSupport {
protected:
    AppTestSupport();
    ~AppTestSupport();
    AppTestSupport(const AppTestSupport&) = delete;
    AppTestSupport& operator=(const AppTestSupport&) = delete;

    // The program's state as at start-up, a fresh current directory, fresh
    // recorders; the program is not started.
    void SetUpProgram();
    // Stops the program, then the recorders and the directory go.
    void TearDownProgram();
    // Closes the main window as the operator does, if it is shown (the
    // settings are saved), ends the program and puts its state back.
    void StopProgram();
    // Replaces the current directory by a fresh one.
    void FreshDirectory();

    // Starts the program in the current directory with the command line given.
    bool Start(const QStringList& args = {QStringLiteral("ruvo")});
    CMainFrame* Frame() const;
    // The settings file of the current directory.
    QString IniPath() const;
    bool WriteIni(const std::string& text) const;
    // The texts of the message boxes shown so far.
    QStringList Messages() const;

    std::unique_ptr<TempCurrentDir> m_dir;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<BeepRecorder> m_beeps;
    std::unique_ptr<CRuvoApp> m_app;

private:
    std::unique_ptr<QtThreadWaiter> m_waiter;
};

// The port table, the global port numbers, the channels' modes, the port map,
// the document's first-new-document flag and the installed port configuration
// dialog (none) as they are at start-up; the port map finds no serial device,
// so COM1 and COM24 are "loop".
void ResetProgramState();

std::string ReadFileBytes(const QString& path);
bool WriteFileBytes(const QString& path, const std::string& bytes);
// The texts of the message boxes recorded so far.
QStringList RecordedTexts(const MessageRecorder& recorder);
// UTF-8 source text as CP932 bytes / CP932 bytes as UTF-8 (for comparisons).
std::string Sjis(const char8_t* utf8);

} // namespace ruvo::test
