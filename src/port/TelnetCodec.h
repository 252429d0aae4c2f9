#pragma once
// The Telnet layer of an RFC 2217 connection, over libtelnet: negotiation,
// IAC escaping of data both ways, subnegotiations. It does no I/O: bytes from
// the socket go in through Receive, and everything to be written to the socket
// comes out through Sink::Send, in order.
//
// At construction it offers what a COM-PORT-OPTION client needs: WILL
// COM-PORT-OPTION, and BINARY and SUPPRESS-GO-AHEAD in both directions (data
// is 8-bit clean only in binary mode). Not thread safe: the owner serialises
// every call.
//
// A peer that breaks the protocol ends the codec: libtelnet's errors and its
// warnings alike (a subnegotiation that outgrows its buffer, a stray byte
// after IAC inside one) are reported once through Sink::Broken, and from then
// on nothing more comes out, neither data nor replies, so what follows a
// broken sequence is never taken for received data.

#include <cstddef>
#include <cstdint>
#include <string>

struct telnet_t;
union telnet_event_t;

namespace ruvo {

class TelnetCodec {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void Data(const char* bytes, size_t n) = 0; // received user data
        virtual void Send(const char* bytes, size_t n) = 0; // bytes for the socket
        // The peer agreed (true) or refused (false) an option we offered.
        virtual void Agreed(std::uint8_t option, bool yes) = 0;
        virtual void Subnegotiation(std::uint8_t option, const std::string& payload) = 0;
        // A protocol error the peer made, in libtelnet's words; the
        // connection cannot go on. Called once; nothing follows it.
        virtual void Broken(const std::string& reason) = 0;
    };

    explicit TelnetCodec(Sink& sink);
    ~TelnetCodec();
    TelnetCodec(const TelnetCodec&) = delete;
    TelnetCodec& operator=(const TelnetCodec&) = delete;

    void Receive(const char* bytes, size_t n);
    void SendData(const char* bytes, size_t n);
    void SendSubnegotiation(std::uint8_t option, const std::string& payload);
    bool IsBroken() const { return m_broken; }

private:
    static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void Handle(const telnet_event_t& event);
    void Break(const char* reason);

    Sink& m_sink;
    telnet_t* m_telnet = nullptr;
    bool m_broken = false;
};

} // namespace ruvo
