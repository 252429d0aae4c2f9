#pragma once
// The COM-PORT-OPTION of Telnet (RFC 2217): the commands a client sends in
// IAC SB 44 <command> <value> IAC SE, and how a DCB becomes such commands.
// The server answers each command with the command's code plus 100 and the
// value it has applied, which is how a setting is known to have taken.
//
// Modem and line state bits of the server's notifications have the same
// values as MS_*_ON and CE_* of the port records, so they are passed on as
// they come.

#include "port/CommRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ruvo {

namespace cpo {
inline constexpr std::uint8_t kOption = 44;
inline constexpr std::uint8_t kServerOffset = 100;

inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetDataSize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopSize = 4;
inline constexpr std::uint8_t kSetControl = 5;
inline constexpr std::uint8_t kNotifyLineState = 6;
inline constexpr std::uint8_t kNotifyModemState = 7;
inline constexpr std::uint8_t kSetLineStateMask = 10;
inline constexpr std::uint8_t kSetModemStateMask = 11;
inline constexpr std::uint8_t kPurgeData = 12;

// SET-CONTROL values.
inline constexpr std::uint8_t kFlowNone = 1;
inline constexpr std::uint8_t kFlowXonXoff = 2;
inline constexpr std::uint8_t kFlowHardware = 3;
inline constexpr std::uint8_t kDtrOn = 8;
inline constexpr std::uint8_t kDtrOff = 9;
inline constexpr std::uint8_t kRtsOn = 11;
inline constexpr std::uint8_t kRtsOff = 12;

// PURGE-DATA values: the server's buffer of data from its device, of data
// for its device.
inline constexpr std::uint8_t kPurgeReceive = 1;
inline constexpr std::uint8_t kPurgeTransmit = 2;

// Notification masks: CTS, DSR, RING, DCD; overrun, parity, framing, break.
inline constexpr std::uint8_t kModemMask = 0xF0;
inline constexpr std::uint8_t kLineMask = 0x1E;
} // namespace cpo

struct ComPortCommand {
    std::uint8_t code = 0;
    std::string value; // the value bytes as sent (baud rate: 4 bytes, network order)

    // The subnegotiation data: the code followed by the value.
    std::string Payload() const;
};

// Baud rate, data size, parity, stop size and output flow control of the DCB,
// in that order. The DCB is taken as checked (ValidateDcb).
std::vector<ComPortCommand> LineSettingCommands(const DCB& dcb);
// SET-CONTROL for a modem line level.
ComPortCommand ModemLineCommand(bool rts, bool on);

// Whether a server's answer (subnegotiation data) answers the command: its code
// is the command's plus 100 and, for SET-CONTROL, whose values come in groups
// (output flow, break, DTR, RTS, input flow), its value is of the same group.
bool AnswerIsFor(const ComPortCommand& sent, const std::string& answerPayload);
// Whether that answer confirms the command: the server applied the value sent.
bool AnswerConfirms(const ComPortCommand& sent, const std::string& answerPayload);

} // namespace ruvo
