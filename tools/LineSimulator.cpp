/*
 * Carries bytes between two pseudo-terminal pairs from a single loop in Run, which sleeps until a
 * byte is due, a descriptor is ready or Stop wakes it. Take reads what one side wrote, and Admit
 * applies the faults and gives each surviving byte a due time as it enters the queue of its
 * direction. Due times never decrease along a queue, so Deliver only has to look at the front.
 * Open has to succeed before Run or Start, and Stop reaches the loop through an atomic flag and an
 * eventfd.
 */
#include "LineSimulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace ruvo::tools {

namespace {

constexpr std::size_t kReadChunk = 4096;
// Bytes due together are written together: the line wakes when the byte this
// many places ahead is due, which keeps the wake-ups few at high rates and the
// delay far below any read interval time-out.
constexpr std::size_t kWakeBatch = 64;
constexpr std::int64_t kHangUpDelayNs = 20'000'000;

bool Contains(const std::vector<std::uint64_t>& offsets, std::uint64_t index) {
    return std::find(offsets.begin(), offsets.end(), index) != offsets.end();
}

} // namespace

LineSimulator::LineSimulator(LineConfig config)
    : m_config(std::move(config)), m_random(m_config.seed) {
    // Ten bits per byte, in nanoseconds: 9600 baud gives 1,041,666, the fraction being cut off.
    // Zero makes each byte due as soon as it is read, stalls aside.
    m_byteNs = m_config.baud == 0 ? 0 : static_cast<std::int64_t>(10'000'000'000LL / m_config.baud);
    m_dirs[0].faults = m_config.aToB;
    m_dirs[1].faults = m_config.bToA;
    for (Direction& dir : m_dirs) {
        dir.nextFlipBit = Draw(dir.faults.bitFlipRate);
        dir.nextDrop = Draw(dir.faults.dropRate);
        dir.nextStall = Draw(dir.faults.stallRate);
    }
}

LineSimulator::~LineSimulator() {
    // The thread has to be joined before the descriptors it polls are closed.
    Stop();
    CloseAll();
}

// Returns how many bits or bytes pass unharmed before the next fault, so one draw serves a whole
// gap instead of one per byte. UINT64_MAX stands for never.
std::uint64_t LineSimulator::Draw(double rate) {
    if (rate <= 0) {
        return UINT64_MAX;
    }
    std::geometric_distribution<std::uint64_t> gap(std::min(rate, 1.0));
    return gap(m_random);
}

std::int64_t LineSimulator::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool LineSimulator::Open() {
    for (Side& side : m_sides) {
        char name[256] = {};
        if (::openpty(&side.master, &side.slave, name, nullptr, nullptr) != 0) {
            // The reason is stored before CloseAll, whose close calls may change errno.
            m_error = std::string("openpty: ") + std::strerror(errno);
            CloseAll();
            return false;
        }
        side.slavePath = name;
        termios raw{};
        // Raw mode turns off echo, line editing and newline translation, which would alter the
        // bytes or send them back to their writer.
        if (::tcgetattr(side.slave, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(side.slave, TCSANOW, &raw);
        }
        ::fcntl(side.master, F_SETFL, ::fcntl(side.master, F_GETFL) | O_NONBLOCK);
        ::fcntl(side.master, F_SETFD, FD_CLOEXEC);
        ::fcntl(side.slave, F_SETFD, FD_CLOEXEC);
    }
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        m_error = std::string("eventfd: ") + std::strerror(errno);
        CloseAll();
        return false;
    }
    return true;
}

std::uint64_t LineSimulator::Carried(int direction) const {
    return m_carried[direction & 1].load();
}

void LineSimulator::Admit(Direction& dir, std::uint8_t byte, std::int64_t now) {
    const std::uint64_t index = dir.taken++;
    const LineFaults& faults = dir.faults;
    // An idle line starts the byte now, a busy one after the byte before it. At 9600 baud, two
    // bytes read together at T are due at T + 1,041,666 and T + 2,083,332.
    std::int64_t start = std::max(dir.lineFreeNs, now);
    // A stall that is both drawn and listed counts once. It moves lineFreeNs too, so later bytes
    // are held back with this one.
    if (index == dir.nextStall || Contains(faults.stallAt, index)) {
        start += static_cast<std::int64_t>(faults.stallMs) * 1'000'000;
        if (index == dir.nextStall) {
            dir.nextStall = index + 1 + Draw(faults.stallRate);
        }
    }
    // Bits are numbered through the whole direction, so nextFlipBit 19 falls in byte 2 (19 < 24)
    // and flips its bit 3. It is a loop because one byte may take several flips.
    while (dir.nextFlipBit < (index + 1) * 8) {
        byte ^= static_cast<std::uint8_t>(1u << (dir.nextFlipBit % 8));
        const std::uint64_t gap = Draw(faults.bitFlipRate);
        dir.nextFlipBit = gap == UINT64_MAX ? UINT64_MAX : dir.nextFlipBit + 1 + gap;
    }
    if (Contains(faults.flipAt, index)) {
        byte ^= 0x04;
    }
    // Set before the drop is decided: a lost byte still uses its time on the line.
    dir.lineFreeNs = start + m_byteNs;
    bool dropped = Contains(faults.dropAt, index);
    if (index == dir.nextDrop) {
        dropped = true;
        dir.nextDrop = index + 1 + Draw(faults.dropRate);
    }
    if (!dropped) {
        dir.queue.push_back({byte, dir.lineFreeNs});
    }
    if (faults.hangupAfter != 0 && dir.taken == faults.hangupAfter) {
        // A moment after the last byte, so the far side can take it first
        // (a hang-up discards what waits unread in a pseudo-terminal).
        dir.hangupAtNs = dir.lineFreeNs + kHangUpDelayNs;
    }
}

void LineSimulator::Take(int from) {
    std::uint8_t buffer[kReadChunk];
    Direction& dir = m_dirs[from];
    // Run polls for input only while the queue is below its limit, so room is above zero here.
    const std::size_t room = kQueueLimit - std::min(kQueueLimit, dir.queue.size());
    const ssize_t r = ::read(m_sides[from].master, buffer, std::min(room, kReadChunk));
    if (r <= 0) {
        return;
    }
    const std::int64_t now = NowNs();
    // With hangupAfter 10 and a read of 32 bytes, the first 10 are admitted and the other 22
    // discarded.
    for (ssize_t i = 0; i < r; ++i) {
        if (dir.hangupAtNs >= 0) {
            break; // the cable is about to go: nothing more gets on it
        }
        Admit(dir, buffer[i], now);
    }
}

// Moves due bytes into out and writes what the receiver accepts; a partial write leaves the rest
// for the next pass. True means bytes are left over, and Run then polls for POLLOUT.
bool LineSimulator::Deliver(int to, std::int64_t now) {
    Direction& dir = m_dirs[1 - to];
    while (!dir.queue.empty() && dir.queue.front().dueNs <= now) {
        dir.out.push_back(dir.queue.front().byte);
        dir.queue.pop_front();
    }
    if (!dir.out.empty()) {
        const ssize_t w = ::write(m_sides[to].master, dir.out.data(), dir.out.size());
        if (w > 0) {
            dir.out.erase(dir.out.begin(), dir.out.begin() + w);
            m_carried[1 - to] += static_cast<std::uint64_t>(w);
        }
    }
    return !dir.out.empty();
}

std::int64_t LineSimulator::NextWakeNs() const {
    std::int64_t next = -1;
    for (const Direction& dir : m_dirs) {
        std::int64_t due = -1;
        if (!dir.queue.empty()) {
            // With 200 bytes queued this is the due time of the 64th, with 10 queued that of the
            // last.
            due = dir.queue[std::min(kWakeBatch, dir.queue.size()) - 1].dueNs;
        }
        if (dir.hangupAtNs >= 0 && (due < 0 || dir.hangupAtNs < due)) {
            due = dir.hangupAtNs;
        }
        if (due >= 0 && (next < 0 || due < next)) {
            next = due;
        }
    }
    return next;
}

void LineSimulator::Run() {
    while (!m_stop.load() && !m_hungUp.load()) {
        const std::int64_t now = NowNs();
        bool waitWritable[2] = {Deliver(1, now), Deliver(0, now)};
        for (const Direction& dir : m_dirs) {
            // The hang-up time lies after the last due time and nothing is admitted once it is
            // set, so the Deliver calls above have emptied this queue by then.
            if (dir.hangupAtNs >= 0 && dir.hangupAtNs <= now && dir.queue.empty()) {
                HangUp();
                return;
            }
        }
        pollfd fds[3] = {
            {m_wakeFd, POLLIN, 0}, {m_sides[0].master, 0, 0}, {m_sides[1].master, 0, 0}};
        for (int s = 0; s < 2; ++s) {
            // Not reading at the limit leaves further bytes in the terminal, which holds the
            // writer back.
            if (m_dirs[s].queue.size() < kQueueLimit && m_dirs[s].hangupAtNs < 0) {
                fds[1 + s].events |= POLLIN;
            }
            // waitWritable[0] is the delivery to B (side 1), [1] to A (side 0).
            if (waitWritable[1 - s]) {
                fds[1 + s].events |= POLLOUT;
            }
        }
        const std::int64_t wake = NextWakeNs();
        timespec timeout{};
        timespec* bound = nullptr;
        if (wake >= 0) {
            // The clock is read again because delivering took time; a deadline already past
            // becomes zero, as ppoll rejects a negative time-out. With no deadline, bound stays
            // null and the wait is unlimited.
            const std::int64_t wait = std::max<std::int64_t>(0, wake - NowNs());
            timeout.tv_sec = static_cast<time_t>(wait / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(wait % 1'000'000'000);
            bound = &timeout;
        }
        // An interrupted wait leaves revents at zero, so the loop just goes round and tests m_stop
        // again.
        if (::ppoll(fds, 3, bound, nullptr) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents != 0) {
            std::uint64_t value = 0;
            [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &value, sizeof value);
        }
        // POLLOUT needs no branch: waking is enough, since the next pass starts with Deliver.
        for (int s = 0; s < 2; ++s) {
            if ((fds[1 + s].revents & POLLIN) != 0) {
                Take(s);
            }
        }
    }
}

void LineSimulator::Start() {
    // Only Start clears the flag, so a Stop that precedes a direct Run still ends it at once. A
    // second Start needs a Stop first, because assigning over a joinable thread terminates the
    // program.
    m_stop.store(false);
    m_thread = std::thread([this] { Run(); });
}

void LineSimulator::Stop() {
    // The flag goes first, so the loop finds it set when the eventfd wakes it.
    m_stop.store(true);
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(m_wakeFd, &one, sizeof one);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LineSimulator::HangUp() {
    m_hungUp.store(true);
    // The eventfd stays open until CloseAll, so a Stop after the hang-up can still write to it.
    CloseLines();
}

void LineSimulator::CloseAll() {
    CloseLines();
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
}

void LineSimulator::CloseLines() {
    // Closing a master hangs up every program that has its slave open.
    for (Side& side : m_sides) {
        for (int* fd : {&side.master, &side.slave}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }
}

} // namespace ruvo::tools
