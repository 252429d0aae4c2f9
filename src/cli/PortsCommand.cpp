/*
 * Prints one table row for each COM number that has a device. Each port is really opened and
 * closed to fill the last column, with message boxes held meanwhile so that the reason of a
 * failure lands in its row. The column widths are measured over all rows, the heading included, so
 * nothing is printed until the last port has been tried.
 */
#include "cli/PortsCommand.h"

#include "cli/CliContext.h"
#include "cli/TerminalMessages.h"
#include "cli/TerminalOutput.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "port/RemoteUrl.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace ruvo {

namespace {

struct Row {
    std::string port, kind, device, byId, open;
};

// The device decides before the map entry does: a loop or remote port entered in the map shows as
// "loop" or "remote", not as "mapped".
std::string KindOf(WORD n, const std::string& device, const std::map<WORD, std::string>& entries) {
    if (device == PORT_LOOP) {
        return "loop";
    }
    if (RemoteUrl::LooksRemote(device)) {
        return "remote";
    }
    return entries.count(n) != 0 ? "mapped" : "found";
}

std::string TryOpen(WORD n, TerminalMessages& messages) {
    CComPort& port = GetComPort(n);
    messages.Hold(true);
    const BOOL opened = port.Open(n);
    // Discards the texts Open caused; releasing the hold alone would leave them kept, for the next
    // Take to return.
    messages.Take();
    messages.Hold(false);
    if (!opened) {
        const PortError error = port.LastOpenError();
        return "no: " + (error.IsError() ? error.message : std::string("cannot be opened"));
    }
    port.Close();
    return "yes";
}

std::string Padded(const std::string& text, std::size_t width) {
    // Compared first because the subtraction is unsigned and would wrap for a text wider than the
    // column.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

} // namespace

PortsCommand::PortsCommand(CLI::App& parent)
    : CliCommand(parent, "ports",
                 "List the COM numbers with their devices and whether each opens now") {}

int PortsCommand::Run(CliContext& context) {
    const std::map<WORD, std::string> entries = GetPortMap().Entries();
    std::vector<Row> rows{{"PORT", "KIND", "DEVICE", "BY-ID", "OPENS"}};
    for (WORD n = 1; n <= COM_PORT_MAX; ++n) {
        const std::string device = GetPortMap().DevicePath(n);
        if (device.empty()) {
            continue;
        }
        const std::string byId = StableDevicePath(device);
        rows.push_back({"COM" + std::to_string(n), KindOf(n, device, entries), device,
                        byId != device ? byId : "-", TryOpen(n, context.Messages())});
    }
    std::size_t widths[4] = {};
    for (const Row& row : rows) {
        widths[0] = std::max(widths[0], row.port.size());
        widths[1] = std::max(widths[1], row.kind.size());
        widths[2] = std::max(widths[2], row.device.size());
        widths[3] = std::max(widths[3], row.byId.size());
    }
    std::string text;
    for (const Row& row : rows) {
        text += Padded(row.port, widths[0] + 2) + Padded(row.kind, widths[1] + 2) +
                Padded(row.device, widths[2] + 2) + Padded(row.byId, widths[3] + 2) + row.open +
                "\n";
    }
    if (!TerminalOutput::WriteAll(STDOUT_FILENO, text)) {
        return CLI_EXIT_FAILED;
    }
    return CLI_EXIT_OK;
}

} // namespace ruvo
