/*
 * Loads the settings and opens ports for the commands, remembering which ones it opened. Load()
 * comes first: it fills the port map and the stored line settings that OpenPort() draws on.
 * OpenPort() resolves the text to a COM number, sets up the DCB, opens the port and adds it to
 * m_opened only when all of that worked. The destructor closes what is in that list, so a command
 * may return early without closing its ports.
 */
#include "cli/CliContext.h"

#include "cli/LineOptions.h"
#include "cli/PortArgument.h"
#include "cli/TerminalMessages.h"
#include "cli/TerminalOutput.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/DisplayForm.h"
#include "settings/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ruvo {

CliContext::CliContext(StopSignals& signals, TerminalMessages& messages)
    : m_signals(signals), m_messages(messages) {}

CliContext::~CliContext() {
    ClosePorts();
}

bool CliContext::Load(const std::string& iniPath) {
    const std::string path = iniPath.empty() ? SettingsPathInCurrentDir() : iniPath;
    IniFile file;
    int error = 0;
    const IniFile::LoadResult result =
        path.empty() ? IniFile::LoadResult::Missing : file.Load(path, &error);
    // A missing file is an error only when it was named; otherwise the empty IniFile is read below
    // and yields the defaults. An unreadable file is an error either way.
    if (result == IniFile::LoadResult::Unreadable ||
        (result == IniFile::LoadResult::Missing && !iniPath.empty())) {
        TerminalMessages::Say(path + ": " + std::strerror(error != 0 ? error : ENOENT));
        return false;
    }
    m_early = ReadEarlySettings(file);
    m_late = ReadLateSettings(file);
    LoadPortMap(file, GetPortMap());
    return true;
}

WORD CliContext::DispMode() const {
    return ShownDispMode(m_early.dispMode);
}

std::string CliContext::Describe(WORD n) {
    const CComPort& port = GetComPort(n);
    std::string text = "COM" + std::to_string(n) + " " + port.DevicePath();
    if (port.IsOpen()) {
        text += TerminalOutput::FromCp932(port.GetParamText());
    }
    return text;
}

void CliContext::SayStarted(WORD n, const std::string& what) {
    TerminalMessages::Say(Describe(n) + ": " + what);
}

WORD CliContext::OpenPort(const std::string& text, const LineOptions& line) {
    const WORD n = PortArgument::Resolve(text, GetPortMap());
    if (n == 0) {
        TerminalMessages::Say(text + ": every COM number has a device already");
        return 0;
    }
    const std::string device = GetPortMap().DevicePath(n);
    if (device.empty()) {
        TerminalMessages::Say("COM" + std::to_string(n) +
                              ": no device (Port Map of Ruvo.ini; see ruvo-cli ports)");
        return 0;
    }
    CComPort& port = GetComPort(n);
    // The order matters: the file's settings go in first and the command line's over them, both
    // before Open(). With 19200 in the file and --baud 9600 given, the port opens at 9600.
    ApplyLineSettings(m_late.line, port.GetDcb());
    line.ApplyTo(port.GetDcb());
    // The port layer's boxes say only that the open failed; the reason is
    // the system's, said here.
    m_messages.Hold(true);
    const BOOL opened = port.Open(n);
    // Takes the held boxes out before the hold ends, so that they are not shown beside the message
    // below.
    m_messages.Take();
    m_messages.Hold(false);
    const PortError error = port.LastOpenError();
    const std::string name = "COM" + std::to_string(n);
    if (!opened) {
        std::string reason = error.IsError() ? error.message : device + ": cannot be opened";
        if (const std::string group = error.err == EACCES ? PermissionGroup(device) : "";
            !group.empty()) {
            reason +=
                "; join the group \"" + group + "\" that owns " + device + " (then log in again)";
        }
        TerminalMessages::Say(name + ": " + reason);
        return 0;
    }
    // The port did open here, but its settings were refused. It is not in m_opened yet, so it has
    // to be closed by hand.
    if (error.IsError()) {
        TerminalMessages::Say(name + " " + device +
                              ": the line does not take these settings: " + error.message);
        port.Close();
        return 0;
    }
    m_opened.push_back(n);
    return n;
}

void CliContext::ClosePorts() {
    for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it) {
        GetComPort(*it).Close();
    }
    // Emptied so that a second call, such as the destructor's after an explicit one, closes
    // nothing twice.
    m_opened.clear();
}

} // namespace ruvo
