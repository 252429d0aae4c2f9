#pragma once
// The settings file Ruvo.ini: where it is, what is read from it and what is
// written to it. This is the pure part: it turns the file's text into checked
// values and values into the file's text. Applying the values to the ports,
// channels, frame and views is the application's work (CRuvoApp).
//
// Reading never fails: a missing file or key gives the default. A value that
// is present is read as the profile functions read integers (IniFile::
// ProfileInt: "3 ;COM3" is 3, "abc" is 0). The checks:
//   MainPort  1..24 is used; any other value (0, negative, above 24) is
//             refused: the frame is handed 0 and shows its
//             " ポート　No　が　不正です　!!", and port 1 is used.
//   SubPort   1..24 is used; anything else present becomes 2 without a message.
//             The sub port the operator last picked that opened ("Last Sub
//             Port" of the program's own section "Ruvo", when 1..24) takes
//             its place, so that line monitor mode opens that port again.
//   BaudRate, Parity, ByteSize, StopBits, Screen, DispMode
//             are taken as read in the width of their field (low bits), with no
//             range check: the port layer keeps line settings it cannot apply
//             and refuses to apply them (the port still opens; the status bar
//             says why), a non-zero Screen means panes side by side, and the
//             display shows an unknown mode as text while keeping it, so it is
//             saved as it was read.
//   flags     any non-zero value is 1.
//
// Writing keeps every other content of the file (UpdateSettingsFile reads the
// file again just before it writes). A file that exists but cannot be read is
// never written, so it cannot be replaced by one holding only our keys.

#include "port/CommRecords.h"
#include "settings/IniFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ruvo {

class PortMap;

inline constexpr char kComSettings[] = "Com Settings";
inline constexpr char kMainSettings[] = "Main Settings";
inline constexpr char kPortMapSection[] = "Port Map";
inline constexpr char kFoundPortsSection[] = "Found Ports";
inline constexpr char kRuvoSection[] = "Ruvo";
inline constexpr char kSettingsFileName[] = "Ruvo.ini";
inline constexpr int kPortCount = 24;

// The key names, exactly as written in the file.
namespace keys {
inline constexpr char kMainPort[] = "MainPort";
inline constexpr char kSubPort[] = "SubPort";
inline constexpr char kBaudRate[] = "BaudRate";
inline constexpr char kParity[] = "Parity";
inline constexpr char kByteSize[] = "ByteSize";
inline constexpr char kStopBits[] = "StopBits";
inline constexpr char kScreen[] = "Screen";
inline constexpr char kDispMode[] = "DispMode";
inline constexpr char kCrLfAdd[] = "CrLf Add Flag";
inline constexpr char kCtrlCode[] = "Ctrl Code Flag";
inline constexpr char kCrSend[] = "Cr Send Flag";
inline constexpr char kSendDlgShown[] = "Send Dlg Disp Flag";
inline constexpr char kCtrlDlgShown[] = "Ctrl Dlg Disp Flag";
inline constexpr char kCtrlDirectSend[] = "Ctrl Direct Send  Flag";
// The program's own, in "Ruvo".
inline constexpr char kLastSubPort[] = "Last Sub Port";
} // namespace keys

// The current directory followed by "/Ruvo.ini"; fixed once at start-up.
// The directory's length is not limited. Empty when the current directory
// cannot be found (it was removed): the settings are then neither read nor
// written.
std::string SettingsPathInCurrentDir();

// Read before the main window exists.
struct EarlySettings {
    int screen = 0;             // 0: panes one above the other
    std::uint16_t dispMode = 2; // text display
};
EarlySettings ReadEarlySettings(const IniFile& file);

// The line parameters of the stored device control block.
struct LineSettings {
    std::uint32_t baudRate = 9600;
    std::uint8_t parity = 0;
    std::uint8_t byteSize = 8;
    std::uint8_t stopBits = 0;
    bool operator==(const LineSettings&) const = default;
};

// The line parameters into a stored DCB (its other fields stay), and back.
void ApplyLineSettings(const LineSettings& line, DCB& dcb);
LineSettings LineSettingsOf(const DCB& dcb);

// Read once the main window is shown.
struct LateSettings {
    // What the frame's SetMainPortNo is handed: the file's MainPort when it is a
    // port number, 0 when it was refused (the frame then shows its message).
    int mainPortForFrame = 1;
    std::uint16_t mainPort = 1; // the main port number used: always 1..24
    std::uint16_t subPort = 2;  // always 1..24
    LineSettings line;
    bool crLfAdd = false;
    bool ctrlCode = true;
    bool crSend = false;
    bool sendDlgShown = false;
    bool ctrlDlgShown = false;
    bool ctrlDirectSend = false;
};
LateSettings ReadLateSettings(const IniFile& file);

// Everything written at the close, in the file's order.
struct SavedSettings {
    std::uint16_t mainPort = 1;
    std::uint16_t subPort = 2;
    LineSettings line;
    int screen = 0;
    std::uint16_t dispMode = 2;
    bool crLfAdd = false;
    bool ctrlCode = true;
    bool crSend = false;
    bool sendDlgShown = false;
    bool ctrlDlgShown = false;
    bool ctrlDirectSend = false;
};
void WriteSettings(IniFile& file, const SavedSettings& settings);

// The "Port Map" section: entry n - 1 is the device named for COMn (a device
// path or "loop"), empty when the file names none. Keys other than COM1..COM24
// are ignored.
using PortMapEntries = std::array<std::string, kPortCount>;
PortMapEntries ReadPortMapEntries(const IniFile& file);

// The "Found Ports" section: the COM numbers that devices found on the machine
// keep across starts, by their stable names (COM3=/dev/serial/by-id/usb-...).
// The program owns it: Write replaces its keys COM1..COM24 and leaves other
// lines of the section alone. Blank values and other keys are ignored.
using FoundPortNumbers = std::map<int, std::string>;
FoundPortNumbers ReadFoundPorts(const IniFile& file);
void WriteFoundPorts(IniFile& file, const FoundPortNumbers& numbers);

// Gives the port map what the file names: the "Port Map" entries and the
// numbers that found devices keep ("Found Ports"), as every program reading
// Ruvo.ini does at its start.
void LoadPortMap(const IniFile& file, PortMap& map);

// "Last Sub Port" of the "Ruvo" section: the sub port the operator last
// picked that opened. The program owns the key; the section's other lines
// stay as they are.
void WriteLastSubPort(IniFile& file, std::uint16_t port);

// Reads the file at path again, lets change edit it and writes it back.
// Writes nothing and fails (with the errno) when the path is empty, the file
// exists but cannot be read whole, or the write fails; a read-only file is
// left as it is (ReadOnly).
IniFile::SaveResult UpdateSettingsFile(const std::string& path,
                                       const std::function<void(IniFile&)>& change);

} // namespace ruvo
