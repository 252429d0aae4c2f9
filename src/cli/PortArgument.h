#pragma once
// A port as the command line names it: a COM number ("3", "COM3"), a device
// path ("/dev/ttyUSB0", "loop") or a serial server's port ("rfc2217://host:port",
// "tcp://host:port"). A device the port map gives a number is that number; a
// device it gives none is entered into the map at the lowest number that has
// no device, so that every port of the program, the capture's names among
// them, is a COM number as in the desktop program.

#include "base/WinTypes.h"

#include <string>

namespace ruvo {

class PortMap;

class PortArgument {
public:
    // Empty when text names a port; otherwise why it does not.
    static std::string Check(const std::string& text);
    // The COM number of a port Check accepts; 0 when no number is free for
    // a device the map has none for.
    static WORD Resolve(const std::string& text, PortMap& map);
    // The number text writes ("3", "com3"), or 0 when it writes none.
    static WORD Number(const std::string& text);
};

} // namespace ruvo
