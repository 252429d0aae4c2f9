// The Telnet layer of RFC 2217 ports, fed what a server may send, in pieces of
// any size: it never reads outside them, passes on no more data than came,
// says nothing more once it has broken (nor takes what follows a broken
// subnegotiation for data), and the answers of the port option
// are matched against every command without reading outside the payload.
// Data it escapes for sending comes back whole through a second codec.

#include "FuzzCheck.h"

#include "port/ComPortOption.h"
#include "port/TelnetCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ruvo::fuzz::Require;

class Recorder : public ruvo::TelnetCodec::Sink {
public:
    void Data(const char* bytes, size_t n) override {
        Quiet();
        data.append(bytes, n);
    }
    void Send(const char* bytes, size_t n) override {
        Quiet();
        sent.append(bytes, n);
    }
    void Agreed(std::uint8_t, bool) override { Quiet(); }
    void Subnegotiation(std::uint8_t option, const std::string& payload) override {
        Quiet();
        if (option == ruvo::cpo::kOption) {
            answers.push_back(payload);
        }
    }
    void Broken(const std::string& reason) override {
        Require(!broken, "broken twice");
        Require(!reason.empty(), "broken without a reason");
        broken = true;
    }

    std::string data;
    std::string sent;
    std::vector<std::string> answers;
    bool broken = false;

private:
    void Quiet() const { Require(!broken, "an event after the codec broke"); }
};

std::vector<ruvo::ComPortCommand> EveryCommand() {
    ruvo::DCB dcb;
    std::vector<ruvo::ComPortCommand> commands = ruvo::LineSettingCommands(dcb);
    for (const bool rts : {false, true}) {
        for (const bool on : {false, true}) {
            commands.push_back(ruvo::ModemLineCommand(rts, on));
        }
    }
    commands.push_back({ruvo::cpo::kPurgeData, std::string(1, '\1')});
    return commands;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
    static const std::vector<ruvo::ComPortCommand> commands = EveryCommand();
    FuzzedDataProvider input(bytes, size);
    const size_t piece = input.ConsumeIntegralInRange<size_t>(1, 64);
    const std::string fromServer = input.ConsumeRemainingBytesAsString();

    Recorder received;
    {
        ruvo::TelnetCodec codec(received);
        for (size_t at = 0; at < fromServer.size(); at += piece) {
            const std::string part = fromServer.substr(at, piece);
            codec.Receive(part.data(), part.size());
        }
        Require(codec.IsBroken() == received.broken, "the codec and its sink disagree");
    }
    Require(received.data.size() <= fromServer.size(), "more data out than bytes in");
    // A subnegotiation that no IAC ends holds everything after it.
    const std::string subnegotiation = {'\xFF', '\xFA'};
    if (fromServer.compare(0, 2, subnegotiation) == 0 &&
        fromServer.find('\xFF', 2) == std::string::npos) {
        Require(received.data.empty(), "the inside of a subnegotiation came out as data");
    }
    for (const std::string& answer : received.answers) {
        for (const ruvo::ComPortCommand& command : commands) {
            const bool confirms = ruvo::AnswerConfirms(command, answer);
            Require(!confirms || ruvo::AnswerIsFor(command, answer),
                    "an answer confirms a command it is not for");
        }
    }

    // What one codec sends, another receives as the same data.
    Recorder sender;
    Recorder receiver;
    ruvo::TelnetCodec out(sender);
    ruvo::TelnetCodec in(receiver);
    out.SendData(fromServer.data(), fromServer.size());
    in.Receive(sender.sent.data(), sender.sent.size());
    Require(!receiver.broken, "the peer codec broke on what we send");
    Require(receiver.data == fromServer, "sent data did not come back whole");
    return 0;
}
