/*
 * Puts line settings from the command line over those already in a DCB. AddTo() registers the
 * options and keeps their CLI11 handles; after parsing, ApplyTo() asks each handle whether its
 * option was given and changes only those fields. The handles belong to the command they were
 * added to, so that command must outlive the calls to ApplyTo().
 */
#include "cli/LineOptions.h"

#include "port/FlowControl.h"

#include <CLI/CLI.hpp>

#include <map>
#include <string>

namespace ruvo {

namespace {

// The defaults of the members cannot tell a given value from an absent one: m_baud is 9600 either
// way. Without this test a file's 19200 would be overwritten by 9600 whenever --baud is missing. A
// null handle, as before AddTo(), counts as not given.
bool Given(const CLI::Option* option) {
    return option != nullptr && option->count() > 0;
}

} // namespace

void LineOptions::AddTo(CLI::App& command) {
    const char* group = "Line settings (default: those of Ruvo.ini)";
    // The range refuses 0 and ends at the largest value a DWORD holds.
    m_baudOption = command.add_option("--baud", m_baud, "Baud rate: any rate the device takes")
                       ->check(CLI::Range(1u, 4294967295u).description(""))
                       ->type_name("RATE")
                       ->group(group);
    m_dataOption = command.add_option("--data", m_data, "Data bits: 5 to 8")
                       ->check(CLI::Range(5, 8).description(""))
                       ->type_name("BITS")
                       ->group(group);
    const std::map<std::string, int> parities = {{"none", NOPARITY},
                                                 {"odd", ODDPARITY},
                                                 {"even", EVENPARITY},
                                                 {"mark", MARKPARITY},
                                                 {"space", SPACEPARITY}};
    m_parityOption =
        command.add_option("--parity", m_parity, "Parity: none, odd, even, mark, space")
            ->transform(CLI::CheckedTransformer(parities, CLI::ignore_case).description(""))
            ->type_name("PARITY")
            ->group(group);
    // The keys are the words a user types, not the DCB values: "1" becomes ONESTOPBIT, which is 0
    // in the Windows API. The transformer keeps its own copy, so the map may be local.
    const std::map<std::string, int> stops = {
        {"1", ONESTOPBIT}, {"1.5", ONE5STOPBITS}, {"2", TWOSTOPBITS}};
    m_stopOption = command.add_option("--stop", m_stop, "Stop bits: 1, 1.5, 2")
                       ->transform(CLI::CheckedTransformer(stops).description(""))
                       ->type_name("BITS")
                       ->group(group);
    const std::map<std::string, int> flows = {
        {"none", FLOW_NONE}, {"xon", FLOW_XON_XOFF}, {"rts", FLOW_HARDWARE}};
    m_flowOption =
        command.add_option("--flow", m_flow, "Flow control: none, xon (XON/XOFF), rts (RTS/CTS)")
            ->transform(CLI::CheckedTransformer(flows, CLI::ignore_case).description(""))
            ->type_name("FLOW")
            ->group(group);
}

void LineOptions::ApplyTo(DCB& dcb) const {
    if (Given(m_baudOption)) {
        dcb.BaudRate = m_baud;
    }
    if (Given(m_dataOption)) {
        dcb.ByteSize = static_cast<BYTE>(m_data);
    }
    if (Given(m_parityOption)) {
        dcb.Parity = static_cast<BYTE>(m_parity);
    }
    if (Given(m_stopOption)) {
        dcb.StopBits = static_cast<BYTE>(m_stop);
    }
    if (Given(m_flowOption)) {
        // Flow control is spread over several DCB fields, so it goes through a helper instead of
        // one assignment.
        SetFlowKind(dcb, static_cast<WORD>(m_flow));
    }
}

} // namespace ruvo
