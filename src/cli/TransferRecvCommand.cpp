/*
 * Receives files one after another over one open port until the wanted number has come, a transfer
 * fails or a stop signal arrives. Run checks the folder before it opens the port, then loops on
 * TransferRun::Receive, closes each file's progress display and turns the way the transfer ended
 * into an exit code.
 */
#include "cli/TransferRecvCommand.h"

#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/TerminalMessages.h"
#include "cli/TransferRun.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

namespace {

// Why files cannot be made in folder ("" when they can), before any sender
// is answered.
std::string FolderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    // Making a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

} // namespace

TransferRecvCommand::TransferRecvCommand(CLI::App& parent)
    : CliCommand(parent, "recv", "Receive files with the file transfer protocol") {
    AddPortArgument(Command(), m_port, "PORT", "The port to receive on");
    Command().add_option("FOLDER", m_folder, "The folder the files go into")->required();
    Command()
        .add_option("--count", m_count, "End after this many files; 0: until interrupted")
        ->check(CLI::NonNegativeNumber.description(""))
        ->type_name("N")
        ->capture_default_str();
    m_line.AddTo(Command());
}

int TransferRecvCommand::Run(CliContext& context) {
    if (const std::string problem = FolderProblem(m_folder); !problem.empty()) {
        TerminalMessages::Say(m_folder + ": " + problem);
        return CLI_EXIT_FAILED;
    }
    const WORD n = context.OpenPort(m_port, m_line);
    if (n == 0) {
        return CLI_EXIT_FAILED;
    }
    TransferRun run(context, n);
    long received = 0;
    for (;;) {
        // Pending input is discarded before the first file only; later on, waiting bytes may
        // already belong to the next file.
        const TransferRun::End end = run.Receive(m_folder, received == 0);
        // Taken before Finish, which forgets the file.
        const std::string underway = run.Progress().Underway();
        run.Progress().Finish(end == TransferRun::End::Done);
        if (end == TransferRun::End::Done) {
            // The count is at least 1 after the increment, so an m_count of 0 does not match and
            // the loop goes on.
            if (++received == m_count) {
                return CLI_EXIT_OK;
            }
            continue;
        }
        if (end == TransferRun::End::Failed) {
            return CLI_EXIT_FAILED;
        }
        // An interrupt in the middle of a file is a failure, and so is one between files when
        // --count asked for more. Between files with --count 0 it is the normal end.
        if (!underway.empty()) {
            TerminalMessages::Say("interrupted: " + underway + " was not received");
            return CLI_EXIT_FAILED;
        }
        if (m_count > 0) {
            TerminalMessages::Say("interrupted after " + std::to_string(received) + " of " +
                                  std::to_string(m_count) + " files");
            return CLI_EXIT_FAILED;
        }
        return CLI_EXIT_OK;
    }
}

} // namespace ruvo
