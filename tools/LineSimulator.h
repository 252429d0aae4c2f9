#pragma once
// A simulated serial cable between two programs: two pseudo-terminal pairs
// joined like a null-modem cable. Each program opens one slave (PathA(),
// PathB()) as its port; what one writes arrives at the other, paced at the
// line's rate (baud / 10 bytes per second, one start and one stop bit, in
// both directions at once), with optional faults in either direction:
// flipped bits at a rate, dropped bytes, stalls of a given length, and a
// hang-up after a number of bytes, at which both lines hang up as a pulled
// cable would.
//
// The simulator keeps both slaves open itself (set raw), so a side that has
// not opened its port yet, or has closed it, does not hang the other up; what
// is sent to such a side waits in its input queue. Bytes read from a side wait
// in the simulator until the line has carried them (at most kQueueLimit
// bytes; beyond that the writer's own queue fills, as a real driver's does).
//
// Faults are drawn from a seeded generator, so a run can be repeated. A baud
// rate of 0 carries bytes as fast as they come. Run() serves the line on the
// calling thread until Stop() or a hang-up; Start() runs it on a thread of its
// own. Nothing here throws; Open() fails (false, reason in Error()) when the
// system gives no pseudo-terminal.

#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ruvo::tools {

struct LineFaults {
    double bitFlipRate = 0;             // probability that a bit is flipped
    double dropRate = 0;                // probability that a byte is lost
    double stallRate = 0;               // probability that the line stops before a byte
    int stallMs = 0;                    // how long a stall lasts
    std::vector<std::uint64_t> flipAt;  // byte offsets whose bit 2 is flipped
    std::vector<std::uint64_t> stallAt; // byte offsets the line stalls before
    std::vector<std::uint64_t> dropAt;  // byte offsets that are lost
    std::uint64_t hangupAfter = 0;      // hang up once this many bytes passed (0: never)
};

struct LineConfig {
    unsigned baud = 0; // 0: unpaced
    LineFaults aToB;
    LineFaults bToA;
    std::uint64_t seed = 1;
};

class LineSimulator {
public:
    static constexpr std::size_t kQueueLimit = 65536;

    explicit LineSimulator(LineConfig config);
    ~LineSimulator();
    LineSimulator(const LineSimulator&) = delete;
    LineSimulator& operator=(const LineSimulator&) = delete;

    bool Open();
    const std::string& PathA() const { return m_sides[0].slavePath; }
    const std::string& PathB() const { return m_sides[1].slavePath; }
    const std::string& Error() const { return m_error; }

    void Run();
    void Start();
    // Ends Run (and joins the thread Start began); the lines stay open until
    // destruction unless they have hung up.
    void Stop();
    bool HungUp() const { return m_hungUp.load(); }
    // Bytes carried so far from A to B (0) and from B to A (1), faults included.
    std::uint64_t Carried(int direction) const;

private:
    struct Side {
        int master = -1;
        int slave = -1;
        std::string slavePath;
    };
    struct Pending {
        std::uint8_t byte;
        std::int64_t dueNs;
    };
    struct Direction {
        LineFaults faults;
        std::deque<Pending> queue;
        std::int64_t lineFreeNs = 0;  // when the line has sent what it holds
        std::uint64_t taken = 0;      // bytes taken from the sender
        std::int64_t hangupAtNs = -1; // when the line hangs up (-1: not set)
        std::uint64_t nextFlipBit = UINT64_MAX;
        std::uint64_t nextDrop = UINT64_MAX;
        std::uint64_t nextStall = UINT64_MAX;
        std::vector<std::uint8_t> out; // due bytes not yet accepted by the receiver
    };

    static std::int64_t NowNs();
    std::uint64_t Draw(double rate);
    void Take(int from);
    void Admit(Direction& dir, std::uint8_t byte, std::int64_t now);
    bool Deliver(int to, std::int64_t now);
    std::int64_t NextWakeNs() const;
    void HangUp();
    void CloseAll();
    void CloseLines();

    LineConfig m_config;
    std::int64_t m_byteNs = 0;
    Side m_sides[2];
    Direction m_dirs[2];
    std::mt19937_64 m_random;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hungUp{false};
    std::atomic<std::uint64_t> m_carried[2] = {0, 0};
    std::thread m_thread;
    std::string m_error;
};

} // namespace ruvo::tools
