#pragma once
// The far end of a serial line for the send-side tests: a pseudo-terminal pair
// (PtyPair.h) whose slave is entered as COM<n> in the port map and opened as
// that port, while a reader thread collects everything that arrives on the
// master side (the pty buffer is small, so a large send needs it read
// concurrently).
//
// HoldReading stops the reader, so that the pty buffer fills and a write to
// the port blocks as on a line that flow control holds; ResumeReading lets it
// go on. A hold lifts itself after a generous deadline, so that a fault shows
// as a failed check rather than a test that never ends.
//
// WaitForBytes waits on a condition variable with a deadline; nothing here
// sleeps to synchronise.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "PtyPair.h"

#include "base/WinTypes.h"

namespace ruvo::test {

class PtyPeer {
public:
    // Opens the pair, maps COM<portNo> to the slave, opens the port and makes
    // it the main port. Ok() tells whether all of it worked.
    explicit PtyPeer(WORD portNo = 1);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& SlavePath() const { return m_pty.SlavePath(); }

    // Waits until at least count bytes have arrived (or the deadline passed)
    // and returns everything received so far.
    std::string WaitForBytes(std::size_t count,
                             std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Everything received so far, then forgets it.
    std::string Take();
    // Waits until what was received ends with marker (or the deadline passed),
    // then takes it all and returns it without that marker. A test sends the
    // marker behind its data to learn that nothing else was sent, without
    // waiting for an absence.
    std::string TakeUntil(char marker,
                          std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // The number of bytes received so far.
    std::size_t ReceivedCount();

    void HoldReading(std::chrono::milliseconds deadline = std::chrono::seconds(30));
    void ResumeReading();

private:
    void ReadLoop();
    void Wake();

    WORD m_portNo;
    PtyPair m_pty{PtyPair::Line::AsOpened};
    int m_wakePipe[2] = {-1, -1};
    bool m_ok = false;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_received;
    bool m_stopping = false;
    bool m_held = false;
    std::chrono::steady_clock::time_point m_holdUntil;
};

} // namespace ruvo::test
