#pragma once
// A pseudo-terminal pair for port tests: the port under test opens the slave
// by path, the test plays the far end on the master. The slave descriptor is
// kept open too, so the line can be inspected and the pair does not hang up
// when the port closes.

#include <string>

namespace ruvo::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0 && m_slave >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    int Slave() const { return m_slave; }

    // Far end: writes all bytes; reads until n bytes arrived or the generous
    // deadline passed (what arrived is returned either way).
    bool WriteMaster(const std::string& bytes);
    std::string ReadMaster(size_t n, int deadlineMs = 5000);
    // True when nothing more arrives at the master within ms.
    bool MasterQuiet(int ms);
    // Hangs the line up as a pulled adapter would.
    void CloseMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

} // namespace ruvo::test
