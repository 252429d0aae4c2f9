/*
 * Translates DCB settings and modem line levels into RFC 2217 commands and matches server answers
 * to them. Payload() gives a command's bytes; an answer is first paired with its command by
 * AnswerIsFor, then AnswerConfirms compares the values. No state is kept between calls.
 */
#include "port/ComPortOption.h"

namespace ruvo {

namespace {

ComPortCommand Byte(std::uint8_t code, std::uint8_t value) {
    return ComPortCommand{code, std::string(1, static_cast<char>(value))};
}

// The protocol's order differs from the DCB's: 1.5 stop bits is 3 and two stop bits is 2.
std::uint8_t StopSize(BYTE stopBits) {
    switch (stopBits) {
    case ONE5STOPBITS:
        return 3;
    case TWOSTOPBITS:
        return 2;
    default:
        return 1;
    }
}

std::uint8_t OutputFlow(const DCB& dcb) {
    // Either hardware flag is enough, and hardware flow wins over XON/XOFF.
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) {
        return cpo::kFlowHardware;
    }
    if (dcb.fOutX || dcb.fInX) {
        return cpo::kFlowXonXoff;
    }
    return cpo::kFlowNone;
}

// SET-CONTROL values 0-3 output flow, 4-6 break, 7-9 DTR, 10-12 RTS, 13-19 input
// flow (the first value of each group asks for the current state).
int ControlGroup(std::uint8_t value) {
    if (value <= 3) {
        return 0;
    }
    if (value <= 6) {
        return 1;
    }
    if (value <= 9) {
        return 2;
    }
    if (value <= 12) {
        return 3;
    }
    return 4;
}

} // namespace

std::string ComPortCommand::Payload() const {
    return std::string(1, static_cast<char>(code)) + value;
}

std::vector<ComPortCommand> LineSettingCommands(const DCB& dcb) {
    const DWORD baud = dcb.BaudRate;
    std::string baudBytes;
    // Highest byte first: 9600 is 0x2580 and becomes 00 00 25 80.
    for (int shift = 24; shift >= 0; shift -= 8) {
        baudBytes.push_back(static_cast<char>((baud >> shift) & 0xFF));
    }
    return {
        ComPortCommand{cpo::kSetBaudRate, baudBytes},
        Byte(cpo::kSetDataSize, dcb.ByteSize),
        // Parity codes are those of the DCB plus one (none, odd, even, mark, space).
        Byte(cpo::kSetParity, static_cast<std::uint8_t>(dcb.Parity + 1)),
        Byte(cpo::kSetStopSize, StopSize(dcb.StopBits)),
        Byte(cpo::kSetControl, OutputFlow(dcb)),
    };
}

ComPortCommand ModemLineCommand(bool rts, bool on) {
    if (rts) {
        return Byte(cpo::kSetControl, on ? cpo::kRtsOn : cpo::kRtsOff);
    }
    return Byte(cpo::kSetControl, on ? cpo::kDtrOn : cpo::kDtrOff);
}

bool AnswerIsFor(const ComPortCommand& sent, const std::string& answer) {
    if (answer.empty() || static_cast<std::uint8_t>(answer[0]) != sent.code + cpo::kServerOffset) {
        return false;
    }
    if (sent.code != cpo::kSetControl) {
        return true;
    }
    // With kRtsOn (11) sent, the answer 105, 12 belongs to it, though it does not confirm it; 105,
    // 8 concerns DTR and is not its answer.
    return answer.size() == 2 && !sent.value.empty() &&
           ControlGroup(static_cast<std::uint8_t>(answer[1])) ==
               ControlGroup(static_cast<std::uint8_t>(sent.value[0]));
}

bool AnswerConfirms(const ComPortCommand& sent, const std::string& answer) {
    return AnswerIsFor(sent, answer) && answer.substr(1) == sent.value;
}

} // namespace ruvo
