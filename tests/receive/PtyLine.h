#pragma once
// One pseudo-terminal pair for the receive tests: a port opens the slave by
// its path, the test plays the device at the far end on the master. Only the
// master is kept open here, so closing it hangs the line up for the port the
// way a pulled adapter does.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo::test {

class PtyLine {
public:
    PtyLine();
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool Ok() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }

    // Writes every byte (waiting for room as long as the deadline allows).
    bool Write(std::string_view bytes,
               std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Reads until n bytes have arrived or the deadline has passed.
    std::string Read(std::size_t n, std::chrono::milliseconds deadline = std::chrono::seconds(20));
    void CloseMaster();

private:
    int m_master = -1;
    std::string m_slavePath;
};

} // namespace ruvo::test
