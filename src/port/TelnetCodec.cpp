#include "port/TelnetCodec.h"

#include "port/ComPortOption.h"

#include <libtelnet.h>

namespace ruvo {

namespace {

// The columns are the option, our side's stance and the answer to the peer's offer:
// COM-PORT-OPTION is taken up on our side only. The -1 row ends the table.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {cpo::kOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

} // namespace

TelnetCodec::TelnetCodec(Sink& sink) : m_sink(sink) {
    m_telnet = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this);
    // A failure stays silent here; Receive reports it, and sends do nothing.
    if (m_telnet == nullptr) {
        return;
    }
    telnet_negotiate(m_telnet, TELNET_WILL, cpo::kOption);
    telnet_negotiate(m_telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(m_telnet, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(m_telnet, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(m_telnet, TELNET_DO, TELNET_TELOPT_SGA);
}

TelnetCodec::~TelnetCodec() {
    if (m_telnet != nullptr) {
        telnet_free(m_telnet);
    }
}

void TelnetCodec::Receive(const char* bytes, size_t n) {
    if (m_telnet == nullptr) {
        Break("out of memory");
        return;
    }
    if (!m_broken) {
        telnet_recv(m_telnet, bytes, n);
    }
}

void TelnetCodec::SendData(const char* bytes, size_t n) {
    if (m_telnet != nullptr && !m_broken) {
        telnet_send(m_telnet, bytes, n);
    }
}

void TelnetCodec::SendSubnegotiation(std::uint8_t option, const std::string& payload) {
    if (m_telnet != nullptr && !m_broken) {
        telnet_subnegotiation(m_telnet, option, payload.data(), payload.size());
    }
}

void TelnetCodec::Break(const char* reason) {
    if (!m_broken) {
        m_broken = true;
        m_sink.Broken(reason);
    }
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
    static_cast<TelnetCodec*>(self)->Handle(*event);
}

void TelnetCodec::Handle(const telnet_event_t& event) {
    if (m_broken) {
        return; // the rest of a buffer that broke the protocol
    }
    switch (event.type) {
    case TELNET_EV_DATA:
        m_sink.Data(event.data.buffer, event.data.size);
        break;
    case TELNET_EV_SEND:
        m_sink.Send(event.data.buffer, event.data.size);
        break;
    case TELNET_EV_DO:
        m_sink.Agreed(event.neg.telopt, true);
        break;
    case TELNET_EV_DONT:
        m_sink.Agreed(event.neg.telopt, false);
        break;
    case TELNET_EV_SUBNEGOTIATION:
        m_sink.Subnegotiation(event.sub.telopt, std::string(event.sub.buffer, event.sub.size));
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        Break(event.error.msg != nullptr && event.error.msg[0] != '\0' ? event.error.msg
                                                                       : "telnet protocol error");
        break;
    default:
        break;
    }
}

} // namespace ruvo
