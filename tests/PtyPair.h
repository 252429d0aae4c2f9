#pragma once
// The pseudo-terminal pair of every serial test: the port under test opens the
// slave by its path (through the port map), the test plays the device at the
// far end on the master. Both descriptors stay open, so the line can be
// inspected and does not hang up when the port closes; closing the master
// hangs the line up for the port the way a pulled adapter does.
//
// The line is raw from the start, so nothing the test writes is ever edited by
// the line discipline, whatever the port does with the settings; tests of the
// line settings themselves ask for the line as the system opened it.
//
// The far end's reads and writes wait in poll, never longer than their
// deadline, so a test never sleeps and never hangs. Nothing here fails loudly:
// Ok() tells whether the pair was made, WriteMaster whether every byte went
// out in time, ReadMaster returns what arrived (fewer bytes after the
// deadline, a hang-up or an error).

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo::test {

// The same waits on any descriptor (both work on blocking and non-blocking
// ones): every byte written before the deadline, or up to n bytes read.
bool WriteAll(int fd, std::string_view bytes, std::chrono::milliseconds deadline);
std::string ReadUpTo(int fd, std::size_t n, std::chrono::milliseconds deadline);

class PtyPair {
public:
    enum class Line { Raw, AsOpened };

    explicit PtyPair(Line line = Line::Raw);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0 && m_slave >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    int Slave() const { return m_slave; }

    // Writes every byte, waiting for room as long as the deadline allows.
    bool WriteMaster(std::string_view bytes,
                     std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Reads until n bytes have arrived or the deadline has passed; never more
    // than n bytes.
    std::string ReadMaster(std::size_t n,
                           std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // True when nothing arrives at the master within ms.
    bool MasterQuiet(std::chrono::milliseconds ms);
    // Hangs the line up as a pulled adapter would.
    void CloseMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

} // namespace ruvo::test
