/*
 * Prepares the process, parses the command line and runs the one command chosen. The command
 * objects register their options with the parser and are kept in m_commands, so the parse fills
 * their members and Run finds the chosen one by asking each. Locale and signals are set up before
 * the parse, the settings are loaded after it, and only then does the command run.
 */
#include "cli/RuvoCli.h"

#include "cli/CaptureCommand.h"
#include "cli/CliContext.h"
#include "cli/DumpCommand.h"
#include "cli/MonitorCommand.h"
#include "cli/PortsCommand.h"
#include "cli/SendCommand.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/TerminalPortEvents.h"
#include "cli/TestRecvCommand.h"
#include "cli/TestSendCommand.h"
#include "cli/TransferRecvCommand.h"
#include "cli/TransferSendCommand.h"

#include <CLI/CLI.hpp>

#include <clocale>
#include <iostream>
#include <string>

namespace ruvo {

namespace {

constexpr const char* kDescription =
    "ruvo-cli: Ruvo's serial ports, display forms, file transfer, communication test and "
    "capture on the command line. A PORT is a COM number of Ruvo.ini's port map (3 or COM3), "
    "a device path, loop, rfc2217://host:port or tcp://host:port. Exit codes: 0 done, 1 the "
    "line, a port or a file failed, 2 a usage error.";

// A parse that ended in help or the version: 0; in an error: said, 2.
int ParseEnd(const CLI::App& app, const CLI::ParseError& e) {
    // Prints help and the version to standard output and errors to standard error. The parser's
    // own error codes are all folded into the usage exit code.
    const int code = app.exit(e, std::cout, std::cerr);
    return code == 0 ? CLI_EXIT_OK : CLI_EXIT_USAGE;
}

} // namespace

void CRuvoCli::AddCommands(CLI::App& app) {
    // A group takes at most one command. None is allowed too, so that "ruvo-cli transfer" alone
    // parses and gets the answer Run gives for a missing command.
    const auto group = [&app](const char* name, const char* description) {
        CLI::App* group = app.add_subcommand(name, description);
        group->require_subcommand(0, 1);
        return group;
    };
    m_commands.push_back(std::make_unique<PortsCommand>(app));
    m_commands.push_back(std::make_unique<DumpCommand>(app));
    m_commands.push_back(std::make_unique<SendCommand>(app));
    CLI::App* transfer =
        group("transfer", "Move files with the file transfer protocol (send, recv)");
    m_commands.push_back(std::make_unique<TransferSendCommand>(*transfer));
    m_commands.push_back(std::make_unique<TransferRecvCommand>(*transfer));
    CLI::App* test = group("test", "Run the communication test with test frames (send, recv)");
    m_commands.push_back(std::make_unique<TestSendCommand>(*test));
    m_commands.push_back(std::make_unique<TestRecvCommand>(*test));
    m_commands.push_back(std::make_unique<MonitorCommand>(app));
    m_commands.push_back(std::make_unique<CaptureCommand>(app));
}

int CRuvoCli::Run(int argc, char** argv) {
    // The text forms follow the locale's character set; numbers and times
    // stay as the C locale writes them.
    std::setlocale(LC_CTYPE, "");
    // Before any thread: the signals are blocked in every thread from here.
    StopSignals signals;
    // Declared after the signals and so destroyed before them: the signals stay blocked until the
    // message service is uninstalled.
    TerminalMessages messages;
    TerminalPortEvents events;

    CLI::App app(kDescription, "ruvo-cli");
    app.set_version_flag("--version", "ruvo-cli 1.2");
    // At most one command; none is answered below, after the words that
    // fit no command have been named.
    app.require_subcommand(0, 1);
    // Lets --ini stand after the command as well as before it. Subcommands inherit this setting
    // when they are created, so it must come before AddCommands.
    app.fallthrough();
    std::string ini;
    app.add_option("--ini", ini, "The settings file (default: Ruvo.ini of the current directory)")
        ->type_name("FILE");
    AddCommands(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return ParseEnd(app, e);
    }

    CliCommand* chosen = nullptr;
    // With at most one subcommand allowed at each level, no second match can replace the first.
    for (const auto& command : m_commands) {
        if (command->Chosen()) {
            chosen = command.get();
        }
    }
    if (chosen == nullptr) {
        std::cerr << "A command is required\nRun with --help for more information.\n";
        return CLI_EXIT_USAGE;
    }
    CliContext context(signals, messages);
    // Loaded only after a good parse, so help and usage errors are answered without the settings
    // file.
    if (!context.Load(ini)) {
        return CLI_EXIT_FAILED;
    }
    return chosen->Run(context);
}

} // namespace ruvo
