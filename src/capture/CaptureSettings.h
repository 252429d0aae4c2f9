#pragma once
// What a capture is started with: where its files go, which of them to write,
// the text log's gap, the rotation size and the queue's bounds.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ruvo {

struct CaptureSettings {
    static constexpr std::uint64_t kDefaultRotateBytes = 64u << 20;

    std::string folder;
    bool writePcap = true;
    bool writeLog = true;
    // The quiet time that ends a record of the log; 0: 3.5 characters at the
    // port's line settings, at least 1 ms.
    std::int64_t gapNs = 0;
    // A file is completed and the next started before it would grow beyond this.
    std::uint64_t rotateBytes = kDefaultRotateBytes;
    // The queue between the ports and the writer (CaptureQueue.h).
    std::size_t queueBytes = 16u << 20;
    std::size_t queueRecords = 65536;
    std::chrono::milliseconds batchDelay{200};
};

} // namespace ruvo
