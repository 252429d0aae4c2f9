#pragma once
// What the capture tests over real ports share: a scratch folder for the
// files, the message recorder, the port map and port numbers put back after
// each test, a capture that is stopped at the end, and reading a port the way
// the communication thread does (wait for data, read what is waiting).

#include "MessageRecorder.h"
#include "TestFiles.h"

#include "capture/Capture.h"
#include "capture/CaptureSettings.h"
#include "port/ComPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ruvo::test {

class CaptureFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings of a capture into the scratch folder.
    CaptureSettings Settings() const;
    // Maps port n to path and opens it.
    bool OpenPort(WORD n, const std::string& path);
    // Reads n bytes from port (fewer after a generous deadline).
    static std::string ReadPort(CComPort& port, std::size_t n,
                                std::chrono::seconds deadline = std::chrono::seconds(20));

    MessageRecorder m_recorder;
    ScratchDir m_dir;
    Capture m_capture;
    std::vector<WORD> m_opened;
};

} // namespace ruvo::test
