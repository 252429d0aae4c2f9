#pragma once
// The options several commands share, added the same way everywhere: a port
// argument (checked as PortArgument.h names ports), the display form, a
// duration in seconds, a size in bytes with a unit, and a time in
// milliseconds.

#include "cli/CliForward.h"

#include <cstdint>
#include <string>

namespace ruvo {

CLI::Option* AddPortArgument(CLI::App& command, std::string& port, const std::string& name,
                             const std::string& description);
// --form hex|char|text|text2, into a display mode.
CLI::Option* AddFormOption(CLI::App& command, int& form);
// --for SECONDS.
CLI::Option* AddSecondsOption(CLI::App& command, double& seconds, const std::string& description);
// --rotate SIZE ("64M", "1G", "500k"; units of 1024) and --gap MS, the text
// log's quiet time between records.
void AddCaptureOptions(CLI::App& command, std::uint64_t& rotateBytes, std::int64_t& gapMs);

} // namespace ruvo
