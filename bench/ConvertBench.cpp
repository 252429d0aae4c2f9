// Throughput of the display conversions and of the control-code converter.
// Each figure is the best of repeated runs over about half a second, in
// megabytes (10^6 bytes) of input per second.

#include "receive/DisplayConvert.h"
#include "send/CtrlCode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::size_t g_sink; // keeps the results observable

// Times run repeatedly and rates the shortest pass, which is the one least disturbed by other
// work. The body runs at least once, even if a single pass outlasts the half second. inputBytes
// must be what one pass consumes: 1048576 bytes in 1 ms give 1048.6 MB/s.
template <typename Run> double BestMBps(std::size_t inputBytes, Run run) {
    double best = 1e300;
    const auto end = Clock::now() + std::chrono::milliseconds(500);
    do {
        const auto start = Clock::now();
        run();
        const std::chrono::duration<double> took = Clock::now() - start;
        best = std::min(best, took.count());
    } while (Clock::now() < end);
    return static_cast<double>(inputBytes) / 1e6 / best;
}

using Converter = void (*)(const std::uint8_t*, std::string&, std::string&, int);

double DisplayMBps(Converter convert, const std::vector<std::uint8_t>& data) {
    // Both strings outlive the passes, so later ones can reuse the capacity grown by the first and
    // the best time leaves that allocation out.
    std::string accumulated;
    std::string piece;
    return BestMBps(data.size(), [&] {
        accumulated.clear();
        convert(data.data(), accumulated, piece, static_cast<int>(data.size()));
        g_sink = accumulated.size() + piece.size();
    });
}

// Text with one token in every 16 characters, tokens of both widths and both
// kinds (names and hexadecimal).
std::string TokenText(std::size_t size) {
    const char* tokens[] = {"<STX>", "<ETX>", "<CR>", "<LF>", "<ff>", "<1b>", "<DLE>", "<NUL>"};
    std::string text;
    // The loop adds whole groups of 16 and can overshoot size by up to 15 characters; the spare
    // room avoids a reallocation.
    text.reserve(size + 16);
    for (std::size_t i = 0; text.size() < size; ++i) {
        std::string group = tokens[i % std::size(tokens)];
        while (group.size() < 16) {
            // Fills the group with letters that shift with i: group 0 becomes "<STX>fghijklmnop",
            // group 1 starts its letters at 'g'.
            group.push_back(static_cast<char>('a' + (group.size() + i) % 26));
        }
        text += group;
    }
    // Cuts the overshoot, possibly inside a token: size 20 builds 32 characters and ends in
    // "<ETX". A multiple of 16, as main passes, loses nothing.
    text.resize(size);
    return text;
}

} // namespace

int main() {
    constexpr std::size_t kBlock = 1 << 20;
    // The fixed seed gives the same bytes on every run, so figures from different builds can be
    // compared.
    std::mt19937 rng(12345);
    // Drawn as int because the standard distribution isn't defined for character types; each value
    // fits a byte.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> data(kBlock);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(byte(rng));
    }

    std::printf("convert_hex_MBps: %.1f MB/s\n", DisplayMBps(ruvo::ConvertHex, data));
    std::printf("convert_char_MBps: %.1f MB/s\n", DisplayMBps(ruvo::ConvertChar, data));
    std::printf("convert_text_MBps: %.1f MB/s\n", DisplayMBps(ruvo::ConvertText, data));
    std::printf("convert_text2_MBps: %.1f MB/s\n", DisplayMBps(ruvo::ConvertText2, data));

    // Done outside the timed passes, so the table's set-up doesn't count towards the converter's
    // figure.
    ruvo::InitCtrlCodeTable();
    const std::string text = TokenText(kBlock);
    std::string out;
    const double ctrl = BestMBps(text.size(), [&] {
        out.clear();
        ruvo::ConvertCtrlCode(text, out, static_cast<int>(text.size()));
        g_sink = out.size();
    });
    std::printf("convert_ctrlcode_MBps: %.1f MB/s\n", ctrl);
    std::fflush(stdout);
    return 0;
}
