#pragma once
// A serial server's port as a port: "tcp://host:port" carries raw bytes,
// "rfc2217://host:port" speaks Telnet with the COM-PORT-OPTION (RFC 2217), so
// line settings, RTS and DTR, purges and the modem lines reach the server's
// device.
//
// One I/O thread per open port owns the socket: it reads into a receive
// buffer (bounded; a full buffer stops reading, so TCP holds the server back
// as flow control would), writes what callers queued, and answers the
// server's negotiation. Callers wait on a condition variable, never on the
// socket, so reads, writes and configuration of several threads never block
// each other and Close ends every wait at once.
//
// Reads follow the COMMTIMEOUTS rules (ReadTimer). A write counts bytes only
// once they have left for the server, and honours the write time-outs.
// Apply on an rfc2217 port sends baud rate, data size, parity, stop size, flow
// control and the DTR and RTS levels and succeeds only when the server
// confirms every one within a few seconds; on a tcp port the line cannot be
// changed, so Apply keeps the values and succeeds, and the modem lines read 0.
// A connection the server closes or resets marks the port gone: every later
// call fails with EIO, GoneReason says why, and the I/O thread no longer looks
// at the socket (a hung-up socket is always "ready"); WaitReadable then sleeps
// until its bound, the caller's wake-up or Close. So does a server that breaks
// the Telnet protocol (libtelnet's errors and warnings, with its words), and
// one that does not read what it is sent: the bytes queued for the socket are
// bounded (kOutgoingLimit), and a server that lets more pile up, such as one
// that floods negotiation without reading the replies, is dropped.
//
// One open per server port within the program, as for a device.

#include "base/Wakeup.h"
#include "port/CallGate.h"
#include "port/PortDevice.h"
#include "port/RemoteUrl.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ruvo {

class TelnetCodec;
struct ComPortCommand;

class NetworkDevice final : public PortDevice {
public:
    static constexpr size_t kReceiveLimit = 1 << 20;
    static constexpr size_t kSendLimit = 64 << 10;
    static constexpr size_t kOutgoingLimit = 1 << 20;
    static constexpr int kAnswerMs = 3000;

    // name is the port map's text, for messages. The connection's waits end
    // at once when cancelFd (-1: none) is readable.
    static std::unique_ptr<NetworkDevice> Open(const RemoteUrl& url, const std::string& name,
                                               PortError& error, int cancelFd = -1);
    ~NetworkDevice() override;

    bool Apply(const DCB& dcb, PortError& error) override;
    bool SetTimeouts(const COMMTIMEOUTS& timeouts, PortError& error) override;
    bool Read(void* p, size_t n, size_t& done, PortError& error) override;
    bool Write(const void* p, size_t n, size_t& done, PortError& error) override;
    bool QueueStatus(COMSTAT& stat, DWORD& errors, PortError& error) override;
    bool Purge(PurgeWhich which, PortError& error) override;
    bool SetLine(ModemLine line, bool on, PortError& error) override;
    bool GetModemStatus(DWORD& bits, PortError& error) override;
    bool ReadWaiting(void* p, size_t n, size_t& done, PortError& error) override;
    bool WaitReadable(int ms, int wakeFd) override;
    // Sends the level without waiting for the server's confirmation.
    bool SendLine(ModemLine line, bool on, PortError& error) override;
    std::optional<std::string> GoneReason() const override;
    bool Remote() const override { return true; }
    bool Close(PortError& error) override;

private:
    using Call = CallGate::Call;
    class Protocol;

    NetworkDevice(const RemoteUrl& url, std::string name, int fd, int wakeFd);

    bool Usable(const Call& call, PortError& error) const;
    void Wake() const;
    void IoLoop();
    void ReceiveFromSocket();
    void SendToSocket();
    void HangUp(const std::string& reason);
    void QueueOutgoing(const char* bytes, size_t n); // m_mutex held
    bool Exchange(const std::vector<ComPortCommand>& commands, PortError& error);
    // A modem line level, confirmed by the server or only sent.
    bool LineCommand(ModemLine line, bool on, bool confirmed, PortError& error);
    bool WaitForComPortOption(std::unique_lock<std::mutex>& lock, PortError& error);

    // Callbacks of the Telnet layer, with m_mutex held.
    void OnData(const char* bytes, size_t n);
    void OnSend(const char* bytes, size_t n);
    void OnAgreed(std::uint8_t option, bool yes);
    void OnSubnegotiation(std::uint8_t option, const std::string& payload);

    const RemoteUrl m_url;
    const std::string m_name;
    const int m_fd;
    const int m_wakeFd;

    mutable std::mutex m_mutex; // everything below
    std::condition_variable m_changed;
    bool m_closing = false; // Close has begun: every wait below ends
    bool m_hungUp = false;
    bool m_goneSeen = false; // a WaitReadable has returned since the hang-up
    std::string m_hangUpReason;
    std::unique_ptr<TelnetCodec> m_telnet; // rfc2217 only
    std::unique_ptr<Protocol> m_protocol;  // the Telnet layer's sink
    std::optional<bool> m_comPortAgreed;   // rfc2217: the server's DO / DONT
    std::string m_received;                // user data not yet read
    std::string m_outgoing;                // bytes for the socket, from m_outHead on
    size_t m_outHead = 0;
    std::uint64_t m_queuedTotal = 0; // bytes ever put into m_outgoing
    std::uint64_t m_sentTotal = 0;   // bytes ever written to the socket
    const std::vector<ComPortCommand>* m_awaiting = nullptr;
    std::vector<std::optional<std::string>> m_answers;
    DWORD m_modemBits = 0;
    DWORD m_lineErrors = 0;
    COMMTIMEOUTS m_timeouts;
    DCB m_dcb;

    std::mutex m_readMutex;   // one reader at a time
    std::mutex m_writeMutex;  // one writer at a time: blocks never interleave
    std::mutex m_configMutex; // one configuration exchange at a time
    CallGate m_gate;
    std::thread m_io;
    Wakeup m_arrived; // data arrived, the connection dropped or the port closed
};

// Opens a remote port by its port map name (RemoteUrl::LooksRemote); a
// malformed name fails with a caller error.
std::unique_ptr<PortDevice> OpenNetworkDevice(const std::string& name, PortError& error,
                                              int cancelFd = -1);

} // namespace ruvo
