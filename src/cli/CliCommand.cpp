/*
 * Registers a command as a CLI11 subcommand, which the parent app owns, and asks it after parsing
 * whether it was chosen.
 */
#include "cli/CliCommand.h"

#include <CLI/CLI.hpp>

namespace ruvo {

CliCommand::CliCommand(CLI::App& parent, const char* name, const char* description)
    : m_command(parent.add_subcommand(name, description)) {}

bool CliCommand::Chosen() const {
    return m_command->parsed();
}

} // namespace ruvo
