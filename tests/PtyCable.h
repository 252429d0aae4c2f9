#pragma once
// A one-way serial cable between two pseudo-terminal pairs, for tests and
// benchmarks of two ends talking: one port opens end A's slave, another end
// B's slave, and a thread carries what the first writes into the second's
// input, as a null-modem cable would from A's TxD to B's RxD. What B writes
// goes nowhere.
//
// Given a byte rate, the cable takes bytes off end A no faster than that (in
// pieces of at most a tenth of a second's worth), so a writer on A meets a
// line of that speed: once the pseudo-terminal's buffer is full its writes are
// held, as on a slow or flow-controlled line.
//
// The thread waits in poll (on the line and on a wake-up pipe), never spins;
// the destructor stops it. Both slaves stay open inside the cable too, so a
// port closing its end never hangs the line up. Nothing here throws; Ok()
// tells whether the pairs and the thread were made.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace ruvo::test {

class PtyCable {
public:
    // bytesPerSecond 0: as fast as the pseudo-terminals go.
    explicit PtyCable(std::size_t bytesPerSecond = 0);
    ~PtyCable();
    PtyCable(const PtyCable&) = delete;
    PtyCable& operator=(const PtyCable&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& EndA() const { return m_a.slavePath; }
    const std::string& EndB() const { return m_b.slavePath; }
    // Bytes carried from A to B so far.
    std::size_t Carried() const { return m_carried.load(); }

private:
    struct End {
        int master = -1;
        int slave = -1;
        std::string slavePath;
        bool Open();
        void Close();
    };

    void Run();
    // Waits for fd to become ready for events or the stop pipe; false on stop.
    bool WaitFor(int fd, short events, int timeoutMs);
    bool WriteToB(const char* data, std::size_t n);

    End m_a;
    End m_b;
    int m_stopPipe[2] = {-1, -1};
    std::size_t m_rate;
    std::atomic<std::size_t> m_carried{0};
    bool m_ok = false;
    std::thread m_thread;
};

} // namespace ruvo::test
