#pragma once
// What every command works with: the settings of Ruvo.ini (the port map with
// its found devices, the line settings, the display form), the stop signals,
// the terminal's message boxes, and the ports the command opened, which are
// closed again (their lines as they were found) when the context goes.
//
// Reading the settings file follows the desktop program: Ruvo.ini of the
// current directory, a missing file giving the defaults; a file named with
// --ini must be there. Nothing here writes the file.

#include "base/WinTypes.h"
#include "settings/Settings.h"

#include <string>
#include <vector>

namespace ruvo {

class LineOptions;
class StopSignals;
class TerminalMessages;

class CliContext {
public:
    CliContext(StopSignals& signals, TerminalMessages& messages);
    ~CliContext();
    CliContext(const CliContext&) = delete;
    CliContext& operator=(const CliContext&) = delete;

    // Reads the settings (iniPath empty: Ruvo.ini of the current directory).
    // False, with the reason said, when a named file cannot be read.
    bool Load(const std::string& iniPath);

    // Opens the port that port names (PortArgument.h) with the file's line
    // settings and those of line over them; its COM number, or 0 after
    // saying why it could not (no device, the system refused the device, the
    // line does not take the settings).
    WORD OpenPort(const std::string& port, const LineOptions& line);
    // Closes the ports opened, newest first.
    void ClosePorts();

    // "COM3 /dev/ttyUSB0" and its line settings, in the locale's encoding.
    static std::string Describe(WORD n);
    // Says "COM3 /dev/ttyUSB0 Baud= ...: what", the line a command starts with.
    static void SayStarted(WORD n, const std::string& what);

    StopSignals& Signals() { return m_signals; }
    TerminalMessages& Messages() { return m_messages; }
    // The display form of the file ("Main Settings" DispMode) as shown.
    WORD DispMode() const;
    const LateSettings& Late() const { return m_late; }

private:
    StopSignals& m_signals;
    TerminalMessages& m_messages;
    EarlySettings m_early;
    LateSettings m_late;
    std::vector<WORD> m_opened;
};

} // namespace ruvo
