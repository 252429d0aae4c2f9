/*
 * Passes bytes between callers and a server's socket through two strings under one mutex. The I/O
 * thread polls the socket, appends arrivals to m_received (through the Telnet codec on an rfc2217
 * port) and sends m_outgoing; callers take from one, add to the other and sleep on m_changed until
 * the state they need appears. An eventfd wakes the thread when its poll set is out of date. Calls
 * that move data or change settings first enter the gate and check Usable; a read, write or
 * configuration mutex is taken before m_mutex, never after it.
 */
#include "port/NetworkDevice.h"

#include "port/ComPortOption.h"
#include "port/OpenNames.h"
#include "port/ReadTimer.h"
#include "port/TcpConnector.h"
#include "port/TelnetCodec.h"
#include "port/WriteTimer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ruvo {

namespace {

using Clock = std::chrono::steady_clock;

// Server ports open in this program: a second open of one fails as a second
// open of a device does.
std::string OpenName(const RemoteUrl& url) {
    return "server " + url.Endpoint();
}

} // namespace

// The Telnet layer's sink: every callback comes while the device's mutex is held.
class NetworkDevice::Protocol : public TelnetCodec::Sink {
public:
    explicit Protocol(NetworkDevice& device) : m_device(device) {}
    void Data(const char* bytes, size_t n) override { m_device.OnData(bytes, n); }
    void Send(const char* bytes, size_t n) override { m_device.OnSend(bytes, n); }
    void Agreed(std::uint8_t option, bool yes) override { m_device.OnAgreed(option, yes); }
    void Subnegotiation(std::uint8_t option, const std::string& payload) override {
        m_device.OnSubnegotiation(option, payload);
    }
    void Broken(const std::string& reason) override {
        m_device.HangUp("the server broke the Telnet protocol: " + reason);
    }

private:
    NetworkDevice& m_device;
};

std::unique_ptr<PortDevice> OpenNetworkDevice(const std::string& name, PortError& error,
                                              int cancelFd) {
    const auto url = RemoteUrl::Parse(name);
    if (!url) {
        error =
            MakeCallerError(name + ": not a server port (tcp://host:port or rfc2217://host:port)");
        return nullptr;
    }
    return NetworkDevice::Open(*url, name, error, cancelFd);
}

std::unique_ptr<NetworkDevice> NetworkDevice::Open(const RemoteUrl& url, const std::string& name,
                                                   PortError& error, int cancelFd) {
    // Reserving before connecting lets a second open fail with EBUSY without reaching the server.
    // Every failure after this must release the name, or the endpoint stays busy.
    if (!OpenDeviceNames().Reserve(OpenName(url))) {
        error = PortError{PortErrorKind::OsError, EBUSY, name + ": in use by another port"};
        return nullptr;
    }
    const int fd = TcpConnector::Connect(url.host, url.port, name, error, cancelFd);
    const int wakeFd = fd >= 0 ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    // A negative fd keeps the error Connect set; only a failed eventfd needs errno, read before
    // ::close can overwrite it.
    if (fd < 0 || wakeFd < 0) {
        if (fd >= 0) {
            error = MakeOsError(errno, name);
            ::close(fd);
        }
        OpenDeviceNames().Release(OpenName(url));
        return nullptr;
    }
    std::unique_ptr<NetworkDevice> device(new NetworkDevice(url, name, fd, wakeFd));
    device->m_io = std::thread([raw = device.get()] { raw->IoLoop(); });
    return device;
}

NetworkDevice::NetworkDevice(const RemoteUrl& url, std::string name, int fd, int wakeFd)
    : m_url(url), m_name(std::move(name)), m_fd(fd), m_wakeFd(wakeFd) {
    if (m_url.scheme == RemoteUrl::Scheme::Rfc2217) {
        // Codec callbacks expect m_mutex held, even here. The sink must exist before the codec;
        // whatever the codec sends while being built waits in m_outgoing, and the eventfd keeps
        // the wake-up until the I/O thread polls.
        std::lock_guard lock(m_mutex);
        m_protocol = std::make_unique<Protocol>(*this);
        m_telnet = std::make_unique<TelnetCodec>(*m_protocol);
    }
}

NetworkDevice::~NetworkDevice() {
    PortError ignored;
    Close(ignored);
}

// Takes m_mutex itself, so callers must not hold it. The port may hang up or start closing right
// after the return, which is why calls that wait test both flags again under their own lock.
bool NetworkDevice::Usable(const Call& call, PortError& error) const {
    if (!call.Ok()) {
        error = MakeCallerError(m_name + ": port closed");
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_hungUp) {
        error = PortError{PortErrorKind::OsError, EIO, m_name + ": " + m_hangUpReason};
        return false;
    }
    return true;
}

void NetworkDevice::Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_wakeFd, &one, sizeof one);
}

void NetworkDevice::HangUp(const std::string& reason) {
    // Needs m_mutex. The first reason wins, so a send that fails after the server closed does not
    // replace the message callers get.
    if (!m_hungUp) {
        m_hungUp = true;
        m_hangUpReason = reason;
    }
    m_changed.notify_all();
    m_arrived.Signal();
}

// ---- the I/O thread ----

void NetworkDevice::IoLoop() {
    for (;;) {
        short events = 0;
        bool hungUp = false;
        {
            // The poll set is chosen under the lock but polled without it. Whoever makes it stale
            // (first bytes queued, a full receive buffer drained, Close) calls Wake; the eventfd
            // stays readable until read, so a wake between unlocking and polling is not lost.
            std::lock_guard lock(m_mutex);
            if (m_closing) {
                return;
            }
            hungUp = m_hungUp;
            // A threshold, not a hard cap: with 1,048,575 bytes held, POLLIN is still asked for
            // and one read may add 65,536 more. From 1,048,576 on the thread stops asking for
            // input.
            if (m_received.size() < kReceiveLimit) {
                events |= POLLIN;
            }
            if (m_outHead < m_outgoing.size()) {
                events |= POLLOUT;
            }
        }
        // A hung-up socket reports POLLHUP whatever it is asked: it is not
        // polled again, and the thread sleeps until Close wakes it.
        pollfd fds[2] = {{hungUp ? -1 : m_fd, events, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            std::lock_guard lock(m_mutex);
            HangUp(std::string("waiting for the server: ") + std::strerror(errno));
            continue;
        }
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &count, sizeof count);
        }
        // Hang-ups and errors go through recv too, since its result tells an orderly close (0)
        // from a failure (errno).
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ReceiveFromSocket();
        }
        if ((fds[0].revents & POLLOUT) != 0) {
            SendToSocket();
        }
    }
}

void NetworkDevice::ReceiveFromSocket() {
    char buffer[64 << 10];
    const ssize_t r = ::recv(m_fd, buffer, sizeof buffer, 0);
    std::lock_guard lock(m_mutex);
    if (r == 0) {
        HangUp("connection closed by the server");
        return;
    }
    if (r < 0) {
        if (errno != EAGAIN && errno != EINTR) {
            HangUp(std::string("connection lost: ") + std::strerror(errno));
        }
        return;
    }
    if (m_telnet) {
        m_telnet->Receive(buffer, static_cast<size_t>(r));
    } else {
        OnData(buffer, static_cast<size_t>(r));
    }
}

void NetworkDevice::SendToSocket() {
    std::lock_guard lock(m_mutex);
    if (m_outHead >= m_outgoing.size()) {
        return;
    }
    // MSG_DONTWAIT keeps a full socket buffer from blocking the thread while it holds m_mutex;
    // MSG_NOSIGNAL turns a dead peer into EPIPE instead of SIGPIPE. After a partial send the rest
    // goes at the next POLLOUT.
    const ssize_t w = ::send(m_fd, m_outgoing.data() + m_outHead, m_outgoing.size() - m_outHead,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0) {
        if (errno != EAGAIN && errno != EINTR) {
            HangUp(std::string("connection lost: ") + std::strerror(errno));
        }
        return;
    }
    // Both totals move with the buffer: m_queuedTotal - m_sentTotal equals m_outgoing.size() -
    // m_outHead. Write relies on this to tell when its bytes are out.
    m_outHead += static_cast<size_t>(w);
    m_sentTotal += static_cast<std::uint64_t>(w);
    // Sent bytes are skipped through m_outHead and cut off only past 64 KiB, which saves shifting
    // the string on each send. With 200,000 queued and 70,000 sent, the prefix is erased and
    // 130,000 stay; after 10,000 sent nothing moves.
    if (m_outHead == m_outgoing.size()) {
        m_outgoing.clear();
        m_outHead = 0;
    } else if (m_outHead > kSendLimit) {
        m_outgoing.erase(0, m_outHead);
        m_outHead = 0;
    }
    m_changed.notify_all();
}

void NetworkDevice::OnData(const char* bytes, size_t n) {
    if (m_hungUp) {
        return; // what came with the bytes that ended the connection
    }
    m_received.append(bytes, n);
    m_changed.notify_all();
    m_arrived.Signal();
}

void NetworkDevice::OnSend(const char* bytes, size_t n) {
    QueueOutgoing(bytes, n);
}

void NetworkDevice::QueueOutgoing(const char* bytes, size_t n) {
    if (m_hungUp) {
        return;
    }
    // Only unsent bytes count against the limit, not the sent prefix still in the string. With
    // 1,040,000 pending, 8,576 more just fit and 8,577 drop the connection.
    const size_t pending = m_outgoing.size() - m_outHead;
    if (pending + n > kOutgoingLimit) {
        HangUp("the server does not read what is sent to it");
        return;
    }
    m_outgoing.append(bytes, n);
    m_queuedTotal += n;
    // With bytes already pending the thread polls for POLLOUT anyway; only the step from empty to
    // non-empty needs a wake.
    if (pending == 0) {
        Wake();
    }
}

void NetworkDevice::OnAgreed(std::uint8_t option, bool yes) {
    if (option != cpo::kOption) {
        return;
    }
    // A refusal is recorded as well, so a waiting Exchange fails at once instead of after the
    // time-out.
    m_comPortAgreed = yes;
    if (yes) {
        // Ask for every change of the modem lines and line errors.
        m_telnet->SendSubnegotiation(cpo::kOption,
                                     std::string{static_cast<char>(cpo::kSetModemStateMask),
                                                 static_cast<char>(cpo::kModemMask)});
        m_telnet->SendSubnegotiation(cpo::kOption,
                                     std::string{static_cast<char>(cpo::kSetLineStateMask),
                                                 static_cast<char>(cpo::kLineMask)});
    }
    m_changed.notify_all();
}

void NetworkDevice::OnSubnegotiation(std::uint8_t option, const std::string& payload) {
    if (option != cpo::kOption || payload.empty()) {
        return;
    }
    const auto code = static_cast<std::uint8_t>(payload[0]);
    // Modem state is a level, so a notice replaces the old value; line errors are events and pile
    // up until QueueStatus collects and clears them.
    if (code == cpo::kNotifyModemState + cpo::kServerOffset && payload.size() >= 2) {
        m_modemBits = static_cast<std::uint8_t>(payload[1]) & cpo::kModemMask;
    } else if (code == cpo::kNotifyLineState + cpo::kServerOffset && payload.size() >= 2) {
        m_lineErrors |= static_cast<std::uint8_t>(payload[1]) & cpo::kLineMask;
    } else if (m_awaiting != nullptr) {
        // Other messages count as answers to the running Exchange. Each fills the first open slot
        // it fits, so if two commands accept the same answer, the first reply serves the earlier
        // and the second the later. With no Exchange running, answers such as those to Apply's DTR
        // and RTS levels are dropped.
        for (size_t i = 0; i < m_awaiting->size(); ++i) {
            if (!m_answers[i] && AnswerIsFor((*m_awaiting)[i], payload)) {
                m_answers[i] = payload;
                break;
            }
        }
    }
    m_changed.notify_all();
}

// ---- configuration ----

bool NetworkDevice::WaitForComPortOption(std::unique_lock<std::mutex>& lock, PortError& error) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerMs);
    m_changed.wait_until(lock, deadline,
                         [this] { return m_comPortAgreed.has_value() || m_hungUp || m_closing; });
    if (m_hungUp || m_closing) {
        error = MakeOsError(EIO, m_name + ": " + (m_hungUp ? m_hangUpReason : "port closed"));
        return false;
    }
    if (m_comPortAgreed != true) {
        error = MakeUnsupported(m_name + ": the server does not offer RFC 2217 port control");
        return false;
    }
    return true;
}

bool NetworkDevice::Exchange(const std::vector<ComPortCommand>& commands, PortError& error) {
    // m_awaiting and m_answers serve one exchange at a time, and m_mutex is given up during the
    // waits, so m_configMutex covers the whole call. The option and the answers get 3,000 ms each:
    // about 6 s at worst, plus the turn behind other exchanges.
    std::lock_guard config(m_configMutex);
    std::unique_lock lock(m_mutex);
    if (!WaitForComPortOption(lock, error)) {
        return false;
    }
    m_awaiting = &commands;
    m_answers.assign(commands.size(), std::nullopt);
    for (const ComPortCommand& command : commands) {
        m_telnet->SendSubnegotiation(cpo::kOption, command.Payload());
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerMs);
    const bool answered = m_changed.wait_until(lock, deadline, [&] {
        return m_hungUp || m_closing ||
               std::all_of(m_answers.begin(), m_answers.end(), [](const auto& a) { return a; });
    });
    // commands may be a caller's temporary, so the pointer must go before any return; a late
    // answer then finds no slot to fill.
    m_awaiting = nullptr;
    if (m_hungUp || m_closing) {
        error = MakeOsError(EIO, m_name + ": " + (m_hungUp ? m_hangUpReason : "port closed"));
        return false;
    }
    // Having every answer is not yet success: each must confirm its own command. The message
    // follows the whole batch, so a refusal beside an unanswered command reads "did not confirm".
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!m_answers[i] || !AnswerConfirms(commands[i], *m_answers[i])) {
            error = MakeUnsupported(m_name + (answered ? ": the server refused a setting"
                                                       : ": the server did not confirm a setting"));
            return false;
        }
    }
    return true;
}

bool NetworkDevice::Apply(const DCB& dcb, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    if (m_telnet) {
        if (!Exchange(LineSettingCommands(dcb), error)) {
            return false;
        }
        // The levels are set but not awaited: a server whose device has no
        // modem lines (a pseudo-terminal) never answers them, as a local
        // device without lines ignores them too.
        std::lock_guard lock(m_mutex);
        for (const bool rts : {false, true}) {
            const bool on = rts ? dcb.fRtsControl != RTS_CONTROL_DISABLE
                                : dcb.fDtrControl == DTR_CONTROL_ENABLE;
            m_telnet->SendSubnegotiation(cpo::kOption, ModemLineCommand(rts, on).Payload());
        }
    }
    std::lock_guard lock(m_mutex);
    m_dcb = dcb;
    return true;
}

bool NetworkDevice::SetTimeouts(const COMMTIMEOUTS& timeouts, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_timeouts = timeouts;
    return true;
}

bool NetworkDevice::SetLine(ModemLine line, bool on, PortError& error) {
    return LineCommand(line, on, true, error);
}

bool NetworkDevice::LineCommand(ModemLine line, bool on, bool confirmed, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    if (!m_telnet) {
        error = MakeUnsupported(m_name + ": a raw TCP port has no modem lines");
        return false;
    }
    const ComPortCommand command = ModemLineCommand(line == ModemLine::Rts, on);
    if (confirmed) {
        return Exchange({command}, error);
    }
    std::lock_guard lock(m_mutex);
    m_telnet->SendSubnegotiation(cpo::kOption, command.Payload());
    return true;
}

bool NetworkDevice::GetModemStatus(DWORD& bits, PortError& error) {
    bits = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    bits = m_modemBits;
    return true;
}

bool NetworkDevice::Purge(PurgeWhich which, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    if (m_telnet) {
        // The server's buffer goes first and the purge counts only once the
        // server has done it: bytes the device sends after Purge returns
        // must not be thrown away by a purge still on its way.
        const auto value = which == PurgeWhich::Rx ? cpo::kPurgeReceive : cpo::kPurgeTransmit;
        if (!Exchange({ComPortCommand{cpo::kPurgeData, std::string(1, static_cast<char>(value))}},
                      error)) {
            return false;
        }
    }
    // Only a receive purge changes anything on this side. m_outgoing may hold Telnet commands
    // among the data, and a writer waits for m_sentTotal to reach its mark, which dropped bytes
    // would prevent.
    if (which == PurgeWhich::Rx) {
        std::lock_guard lock(m_mutex);
        const bool wasFull = m_received.size() >= kReceiveLimit;
        m_received.clear();
        if (wasFull) {
            Wake();
        }
    }
    return true;
}

bool NetworkDevice::QueueStatus(COMSTAT& stat, DWORD& errors, PortError& error) {
    stat = COMSTAT{};
    errors = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    stat.cbInQue = static_cast<DWORD>(m_received.size());
    stat.cbOutQue = static_cast<DWORD>(m_outgoing.size() - m_outHead);
    errors = m_lineErrors;
    m_lineErrors = 0;
    return true;
}

// ---- data ----

bool NetworkDevice::Read(void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard reader(m_readMutex);
    std::unique_lock lock(m_mutex);
    ReadTimer timer(m_timeouts, n, Clock::now());
    auto* bytes = static_cast<char*>(p);
    // Each turn takes what is there, then tests the reasons to stop. For n = 10 with 4 bytes
    // buffered, done becomes 4 and the read sleeps for the other 6 as long as the timer allows.
    for (;;) {
        if (!m_received.empty()) {
            const size_t take = std::min(n - done, m_received.size());
            const bool wasFull = m_received.size() >= kReceiveLimit;
            std::memcpy(bytes + done, m_received.data(), take);
            m_received.erase(0, take);
            done += take;
            timer.OnBytes(Clock::now());
            if (wasFull && m_received.size() < kReceiveLimit) {
                Wake();
            }
        }
        // The order of these tests matters: closing fails even a filled read, while a read filled
        // by the last bytes before a hang-up still succeeds. A short one fails, with done telling
        // how much was copied.
        if (m_closing) {
            error = MakeCallerError(m_name + ": port closed while reading");
            return false;
        }
        if (done == n) {
            return true;
        }
        if (m_hungUp) {
            error = PortError{PortErrorKind::OsError, EIO, m_name + ": " + m_hangUpReason};
            return false;
        }
        const int wait = timer.NextWaitMs(done, Clock::now());
        // Running out of time is no error: the read succeeds with done below n, possibly 0. A
        // negative wait means no limit.
        if (wait == 0) {
            return true;
        }
        const auto ready = [this] { return !m_received.empty() || m_hungUp || m_closing; };
        if (wait < 0) {
            m_changed.wait(lock, ready);
        } else {
            m_changed.wait_for(lock, std::chrono::milliseconds(wait), ready);
        }
    }
}

bool NetworkDevice::Write(const void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard writer(m_writeMutex);
    std::unique_lock lock(m_mutex);
    const WriteTimer timer(m_timeouts, n, Clock::now());
    const auto* bytes = static_cast<const char*>(p);
    constexpr size_t kChunk = 16 << 10;
    while (done < n) {
        // Small chunks keep a long write from tripping kOutgoingLimit by itself: 5 MB queued at
        // once would count as a server that does not read. A write of 40,000 bytes goes as 16,384,
        // 16,384 and 7,232, and done grows by whole chunks only.
        const size_t chunk = std::min(kChunk, n - done);
        if (m_telnet) {
            m_telnet->SendData(bytes + done, chunk);
        } else {
            QueueOutgoing(bytes + done, chunk);
        }
        // The chunk counts once it has left for the server.
        const std::uint64_t mark = m_queuedTotal;
        const auto sent = [&] { return m_sentTotal >= mark || m_hungUp || m_closing; };
        if (timer.Bounded()) {
            m_changed.wait_until(lock, timer.Deadline(), sent);
        } else {
            m_changed.wait(lock, sent);
        }
        if (m_closing) {
            error = MakeCallerError(m_name + ": port closed while writing");
            return false;
        }
        if (m_hungUp) {
            error = PortError{PortErrorKind::OsError, EIO, m_name + ": " + m_hangUpReason};
            return false;
        }
        if (m_sentTotal < mark) {
            error = MakeOsError(ETIMEDOUT, m_name + ": writing");
            return false;
        }
        done += chunk;
    }
    return true;
}

// Never waits for data: an empty buffer gives true with done 0. It does wait its turn behind a
// Read in progress, which holds m_readMutex.
bool NetworkDevice::ReadWaiting(void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard reader(m_readMutex);
    std::lock_guard lock(m_mutex);
    const bool wasFull = m_received.size() >= kReceiveLimit;
    done = std::min(n, m_received.size());
    std::memcpy(p, m_received.data(), done);
    m_received.erase(0, done);
    if (wasFull && m_received.size() < kReceiveLimit) {
        Wake();
    }
    return true;
}

bool NetworkDevice::WaitReadable(int ms, int wakeFd) {
    Call call(m_gate);
    if (!call.Ok()) {
        // Closed: nothing to wait on but the caller's wake-up.
        WaitForWakeup(wakeFd, ms);
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_hungUp && !m_received.empty()) {
            return true;
        }
        // The first wait after the hang-up returns at once, so that its
        // caller can tell of it (GoneReason).
        if (m_hungUp && !m_goneSeen) {
            m_goneSeen = true;
            return false;
        }
        m_arrived.Drain(); // under the lock: a later arrival signals again
    }
    // A gone port waits here too, without looking readable: an arrival no
    // longer signals, but Close does, so this call never holds Close up.
    pollfd fds[2] = {{m_arrived.Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    while (::poll(fds, 2, ms) < 0 && errno == EINTR) {
    }
    // If the connection dropped during this very wait, returning false already reports it, so the
    // next call may sleep instead of returning at once.
    std::lock_guard lock(m_mutex);
    m_goneSeen = m_hungUp;
    return !m_hungUp && !m_closing && !m_received.empty();
}

std::optional<std::string> NetworkDevice::GoneReason() const {
    std::lock_guard lock(m_mutex);
    if (!m_hungUp) {
        return std::nullopt;
    }
    return m_name + ": " + m_hangUpReason;
}

bool NetworkDevice::SendLine(ModemLine line, bool on, PortError& error) {
    return LineCommand(line, on, false, error);
}

bool NetworkDevice::Close(PortError&) {
    // m_closing is set under m_mutex, so no caller can test it, miss the notice and then sleep.
    // Three kinds of sleeper are woken: waits on m_changed, the poll in WaitReadable and the I/O
    // thread.
    const auto wake = [this] {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_changed.notify_all();
        m_arrived.Signal();
        Wake();
    };
    m_gate.Close(wake, [this] {
        // Joined before m_mutex is taken, because the thread needs that mutex to see m_closing,
        // and before the descriptors are closed, because it uses them without the lock.
        if (m_io.joinable()) {
            m_io.join();
        }
        std::lock_guard lock(m_mutex);
        // The codec goes while its sink still exists; member destruction, in reverse order, would
        // drop m_protocol first.
        m_telnet.reset();
        ::close(m_wakeFd);
        ::close(m_fd);
        OpenDeviceNames().Release(OpenName(m_url));
    });
    return true;
}

} // namespace ruvo
