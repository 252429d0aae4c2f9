#pragma once
// Text lines as a device prints them, for tests that stream into a pane:
// n of them from number first on, each ended by tail.

#include <string>

namespace ruvo {

inline std::string StreamLines(int first, int n, const std::string& tail = "status OK\r\n") {
    std::string out;
    for (int i = first; i < first + n; ++i) {
        out += "line " + std::to_string(i) + " T=" + std::to_string(i % 97) + " " + tail;
    }
    return out;
}

} // namespace ruvo
