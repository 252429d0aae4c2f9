/*
 * Defines the options that several commands share, so that their names, limits and help texts
 * agree. Each function binds an option to a variable of the caller, which CLI11 fills while
 * parsing; the caller must keep that variable alive until then. Validators get an empty
 * description because the help text already states the limits.
 */
#include "cli/CliOptions.h"

#include "cli/PortArgument.h"
#include "receive/DispMode.h"

#include <CLI/CLI.hpp>

#include <map>

namespace ruvo {

CLI::Option* AddPortArgument(CLI::App& command, std::string& port, const std::string& name,
                             const std::string& description) {
    return command
        .add_option(name, port,
                    description + ": COM1 to COM24 (3 or COM3), a device "
                                  "path, loop, rfc2217://host:port or "
                                  "tcp://host:port")
        ->required()
        ->check(CLI::Validator(PortArgument::Check, ""))
        ->type_name("");
}

CLI::Option* AddFormOption(CLI::App& command, int& form) {
    const std::map<std::string, int> forms = {
        {"hex", DISP_HEX}, {"char", DISP_CHAR}, {"text", DISP_TEXT}, {"text2", DISP_TEXT2}};
    // The transformer turns the word into its display mode before it is stored as an int, ignoring
    // case, so "HEX" gives DISP_HEX; an unknown word is a parse error.
    return command
        .add_option("--form", form,
                    "Display form: hex, char (control codes by name), text, text2 (two "
                    "columns a byte); default: DispMode of Ruvo.ini (text)")
        ->transform(CLI::CheckedTransformer(forms, CLI::ignore_case).description(""))
        ->type_name("FORM");
}

CLI::Option* AddSecondsOption(CLI::App& command, double& seconds, const std::string& description) {
    // Zero is refused, so a variable that starts at 0 still means "not given", which Deadline
    // takes as no deadline.
    return command.add_option("--for", seconds, description)
        ->check(CLI::PositiveNumber.description(""))
        ->type_name("SECONDS");
}

void AddCaptureOptions(CLI::App& command, std::uint64_t& rotateBytes, std::int64_t& gapMs) {
    const auto atLeastOneKilobyte = CLI::Range(std::uint64_t{1024}, UINT64_MAX).description("");
    // The transform runs before the check, so the limit applies to bytes: "1k" becomes 1024 and
    // passes, while a plain "500" is refused. "64M" becomes 67108864.
    command
        .add_option("--rotate", rotateBytes,
                    "Start a new file before one would grow beyond SIZE (64M, 1G, 500k; "
                    "default 64M)")
        ->transform(CLI::AsSizeValue(false).description(""))
        ->check(atLeastOneKilobyte)
        ->type_name("SIZE");
    // The upper limit also keeps the callers' conversion to nanoseconds in range: 3600000 ms is
    // 3600000000000 ns, far below the limit of 64 bits.
    const auto upToAnHour = CLI::Range(std::int64_t{1}, std::int64_t{3600000}).description("");
    command
        .add_option("--gap", gapMs,
                    "Quiet time in ms that ends a record of the text log (default: 3.5 "
                    "characters at the line's settings, at least 1 ms)")
        ->check(upToAnHour)
        ->type_name("MS");
}

} // namespace ruvo
