// The receive path keeps the received bytes once, only as far back as a pane
// can still show or use them, and derives the display forms on demand; this
// test drives random sequences of blocks, display-mode changes, clears and
// test-frame bytes through it and through a plain model that keeps everything
// (the four accumulated texts, the pane's whole text), and requires the same
// results at every step: the pane (after its limit, the newest whole cells),
// where the pane starts in its whole text, the HEX display of a selection in
// the pane, the counts of received bytes and form lengths, the test counts,
// and that what is kept is the newest end of the bytes, their copy and the
// forms, at least what a pane can show and never much more. Short runs clear
// often; long runs receive megabytes between clears, so old bytes are given up.

#include "RecordingSink.h"
#include "receive/CommChannel.h"
#include "receive/CommReceiver.h"
#include "receive/DisplayConvert.h"
#include "receive/RxTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {
namespace {

using test::PaneState;
using test::RecordingSink;
using test::SinkRegistration;

// The pane of the plain model: its whole text as cells, so the limit can be
// applied the way the contract says (longest end of whole cells that fits).
struct ModelPane {
    std::string text;
    std::vector<std::size_t> cellSizes;
    std::size_t base = 0; // whole-text position of text[0]

    void Clear() {
        text.clear();
        cellSizes.clear();
        base = 0;
    }
    void AddCells(WORD mode, const std::string& bytes) {
        for (unsigned char b : bytes) {
            const std::string_view cell = DisplayCell(mode, b);
            if (!cell.empty()) {
                text += cell;
                cellSizes.push_back(cell.size());
            }
        }
    }
    void AddPlain(const std::string& plain) {
        text += plain;
        cellSizes.insert(cellSizes.end(), plain.size(), 1);
    }
    // What a pane with the limit shows, and where that starts in the whole text.
    std::pair<std::string, std::size_t> Shown(std::size_t limit) const {
        std::size_t size = 0;
        for (auto it = cellSizes.rbegin(); it != cellSizes.rend() && size + *it <= limit; ++it) {
            size += *it;
        }
        return {text.substr(text.size() - size), base + text.size() - size};
    }
};

// The communication thread's texts as they are literally described: four
// accumulated texts built with the four conversions, the raw bytes and their
// copy, the counters.
struct PlainModel {
    std::string rxData;
    std::size_t copySize = 0; // the copy is the first copySize bytes of rxData
    std::array<std::string, 4> forms;
    std::string formSource; // the bytes the forms were made from
    long total = 0;
    long ng = 0;
    std::uint32_t announced = 0;
    WORD seenMode = DISP_TEXT;
    std::size_t limit = 0;
    ModelPane pane;
    // The pane's positions no longer follow the form of the mode followed last:
    // cells of another mode were appended (the mode changed between a pass's
    // look and its insertion, and back again before the next pass), or a
    // verdict (a position per byte) stands in a pane of another form.
    bool paneMixed = false;

    void ClearTexts() {
        rxData.clear();
        copySize = 0;
        for (std::string& form : forms) {
            form.clear();
        }
        formSource.clear();
    }
    // An unknown mode is shown as text.
    void FollowDispMode(WORD modeNow) {
        const WORD mode = modeNow <= DISP_TEXT2 ? modeNow : DISP_TEXT;
        if (mode == seenMode) {
            return;
        }
        seenMode = mode;
        paneMixed = false;
        pane.Clear();
        const std::size_t from = formSource.size() - std::min(formSource.size(), limit);
        pane.AddCells(mode, formSource.substr(from));
        pane.base = forms[mode].size() - pane.text.size();
    }
    void ShowBlock(const std::string& bytes, WORD modeNow) {
        rxData += bytes;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const int n = static_cast<int>(bytes.size());
        std::string piece;
        ConvertHex(data, forms[DISP_HEX], piece, n);
        ConvertChar(data, forms[DISP_CHAR], piece, n);
        ConvertText(data, forms[DISP_TEXT], piece, n);
        ConvertText2(data, forms[DISP_TEXT2], piece, n);
        formSource += bytes;
        const WORD shown = modeNow <= DISP_TEXT2 ? modeNow : DISP_TEXT;
        pane.AddCells(shown, bytes);
        paneMixed = paneMixed || shown != seenMode;
        copySize = rxData.size();
    }
    void TestByte(std::uint8_t byte) {
        if (byte == 0x02) {
            ClearTexts();
        } else if (byte == 0x03) {
            ++total;
            bool same = true;
            for (char c : rxData) {
                same = same && c == rxData[0];
            }
            if (rxData.size() != announced || !same) {
                ++ng;
            }
            char line[128];
            std::snprintf(line, sizeof line,
                          "Total= %9ld,    OK= %9ld,    NG= %9ld,   DataSize= %5ld\r\n", total,
                          total - ng, ng, static_cast<long>(rxData.size()));
            // A verdict that does not fit keeps its line and the newest data,
            // and starts where that data starts in the whole verdict.
            const std::string lineText(line);
            // A verdict counts a position per byte, as DISP_TEXT does.
            paneMixed = seenMode != DISP_TEXT;
            pane.Clear();
            if (lineText.size() + copySize > limit && lineText.size() <= limit) {
                const std::size_t shown = limit - lineText.size();
                pane.base = copySize - shown;
                pane.AddPlain(lineText + rxData.substr(pane.base, shown));
            } else {
                pane.AddPlain(lineText + rxData.substr(0, copySize));
            }
        } else {
            rxData += static_cast<char>(byte);
            copySize = rxData.size();
        }
    }
};

// How a run mixes its steps: short runs clear often and send small blocks,
// long runs send big blocks and rarely clear (nor start a test frame).
struct Profile {
    int maxBlock;         // longest block
    int bigBlockEvery;    // one block in so many may be up to maxBlock long
    int clearPerMille;    // share of steps that are the frame's clear
    int testPerMille;     // share of steps that are test-frame bytes
    int stxPerHundred;    // share of test-frame bytes that are STX
    int compareEvery;     // steps between two comparisons
    int deepCompareEvery; // steps between two comparisons of the whole forms
};

constexpr Profile kShort{200, 8, 30, 220, 20, 1, 50};
constexpr Profile kLong{4000, 2, 1, 30, 5, 7, 400};

class Driver {
public:
    Driver(std::uint32_t seed, std::size_t limit, const Profile& profile = kShort)
        : m_random(seed), m_limit(limit), m_profile(profile),
          m_registration(DisplayPane::Receive, &m_sink), m_channel(limit),
          m_receiver(m_channel, DisplayPane::Receive, limit) {
        m_sink.SetRecordAppends(false); // nothing here looks at them
        // The pane may hold text from before the thread started.
        const std::string old = "old";
        m_sink.SetPaneText(old);
        m_model.pane.AddPlain(old);
        m_model.limit = limit;
        m_receiver.Begin();
    }

    void Step(int step) {
        const int what = Pick(1000);
        const int blocks = 450;
        const int modes = blocks + 100;
        const int clears = modes + m_profile.clearPerMille;
        const int tests = clears + m_profile.testPerMille;
        const int refreshes = tests + (1000 - tests) / 2;
        if (what < blocks) {
            Block();
        } else if (what < modes) {
            ChangeMode();
        } else if (what < clears) {
            UiClear();
        } else if (what < tests) {
            TestBytes();
        } else if (what < refreshes) {
            m_receiver.RefreshCopy();
            m_model.copySize = m_model.rxData.size();
        } else {
            m_receiver.FollowDispMode();
            m_model.FollowDispMode(m_channel.GetDispMode());
        }
        if (step % m_profile.compareEvery == 0) {
            Compare(step, step % m_profile.deepCompareEvery == 0);
        }
    }

    void Compare(int step, bool deep) {
        SCOPED_TRACE("step " + std::to_string(step));
        const PaneState state = m_sink.State();
        const auto [shown, start] = m_model.pane.Shown(m_limit);
        ASSERT_LE(state.text.size(), m_limit);
        ASSERT_EQ(state.text, shown);
        ASSERT_EQ(state.start, start);
        ASSERT_EQ(m_channel.GetRxDataSize(), m_model.rxData.size());
        const std::string kept = m_channel.GetRxData();
        const std::size_t first = m_model.rxData.size() - kept.size();
        ASSERT_EQ(kept, std::string_view(m_model.rxData).substr(first));
        ASSERT_GE(kept.size(), std::min(m_model.rxData.size(), m_limit));
        ASSERT_LE(kept.size(), m_limit + RxTexts::kRawSlack + 2 * RxTexts::ChunkSizeFor(m_limit));
        ASSERT_EQ(m_channel.GetRxDataCopy(),
                  m_model.rxData.substr(std::min(first, m_model.copySize),
                                        m_model.copySize - std::min(first, m_model.copySize)));
        ASSERT_EQ(m_channel.GetTestTotal(), m_model.total);
        ASSERT_EQ(m_channel.GetTestNG(), m_model.ng);
        for (WORD mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
            const std::string& whole = m_model.forms[mode];
            ASSERT_EQ(m_channel.GetDispTextLength(mode), whole.size());
            if (deep) {
                const std::string form = m_channel.GetDispText(mode);
                ASSERT_TRUE(std::string_view(whole).ends_with(form)) << "mode " << mode;
                ASSERT_GE(form.size(), std::min(whole.size(), m_limit)) << "mode " << mode;
            }
        }
        CompareHexDisplay(state);
    }

private:
    // The HEX display of a random selection in the pane, as the receive view
    // turns it into byte indexes, against the model's whole received data.
    // Only while the pane shows the current mode alone: the thread follows a
    // mode change at once, and until it has the pane shows another form.
    void CompareHexDisplay(const PaneState& state) {
        const WORD mode = m_channel.GetDispMode();
        if ((mode != DISP_TEXT && mode != DISP_TEXT2) || mode != m_receiver.GetSeenDispMode() ||
            m_model.paneMixed || state.text.empty()) {
            return;
        }
        const int size = static_cast<int>(state.text.size());
        int a = Pick(size + 1);
        int b = Pick(size + 1);
        if (a > b) {
            std::swap(a, b);
        }
        auto toIndex = [&](int pos) {
            std::size_t whole = state.start + static_cast<std::size_t>(pos);
            return mode == DISP_TEXT2 ? (whole + (whole & 1)) / 2 : whole;
        };
        const std::size_t from = toIndex(a);
        const std::size_t to = toIndex(b);
        if (from == to) {
            return;
        }
        const bool expected = m_model.rxData.size() >= to;
        ASSERT_EQ(m_channel.SetSelHexFromRxData(from, to), expected)
            << "selection " << from << ".." << to << " of " << m_model.rxData.size();
        std::string hex;
        for (std::size_t i = from; expected && i < to; ++i) {
            hex += DisplayCell(DISP_HEX, static_cast<BYTE>(m_model.rxData[i])); // "%02x "
        }
        ASSERT_EQ(m_channel.GetSelHex(), hex);
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    std::string RandomBytes(int maxLength) {
        static constexpr std::uint8_t kSpecial[] = {0x00, 0x02, 0x03, 0x05, 0x0D, 0x0A, 0x20,
                                                    0x3C, 0x7F, 0x82, 0xA0, 0xA1, 0xDF, 0xFF};
        std::string bytes(static_cast<std::size_t>(Pick(maxLength + 1)), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(Pick(3) == 0 ? kSpecial[Pick(sizeof kSpecial)] : Pick(256));
        }
        return bytes;
    }

    void Block() {
        const std::string bytes =
            RandomBytes(Pick(m_profile.bigBlockEvery) == 0 ? m_profile.maxBlock : 24);
        if (bytes.empty()) {
            return; // a pass without data shows nothing
        }
        m_receiver.FollowDispMode();
        m_model.FollowDispMode(m_channel.GetDispMode());
        if (Pick(10) == 0) {
            // The mode may change between the check and the insertion.
            m_channel.SetDispMode(RandomMode());
        }
        m_receiver.ShowBlock(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        m_model.ShowBlock(bytes, m_channel.GetDispMode());
    }

    WORD RandomMode() { return Pick(12) == 0 ? WORD{7} : static_cast<WORD>(Pick(4)); }

    void ChangeMode() { m_channel.SetDispMode(RandomMode()); }

    void UiClear() {
        // The frame's clear: the channel's texts, then the pane.
        m_channel.ClearRxText();
        m_sink.SetPaneText("");
        m_model.ClearTexts();
        m_model.pane.Clear();
        m_model.paneMixed = false;
    }

    void TestBytes() {
        if (Pick(4) == 0) {
            const std::uint32_t size = static_cast<std::uint32_t>(Pick(6));
            m_receiver.SetAnnouncedSize(size);
            m_model.announced = size;
        }
        const int kind = Pick(100);
        std::uint8_t byte = 0;
        if (kind < m_profile.stxPerHundred) {
            byte = 0x02;
        } else if (kind < 40) {
            byte = 0x03;
        } else {
            byte = static_cast<std::uint8_t>(Pick(3) == 0 ? 0x35 : 0x30 + Pick(3));
        }
        m_receiver.TestByte(byte);
        m_model.TestByte(byte);
    }

    std::mt19937 m_random;
    const std::size_t m_limit;
    const Profile m_profile;
    RecordingSink m_sink;
    SinkRegistration m_registration;
    CCommChannel m_channel;
    CommReceiver m_receiver;
    PlainModel m_model;
};

class CommReceiverModel : public ::testing::TestWithParam<std::size_t> {};

void RunSeeds(std::size_t limit, const Profile& profile, std::uint32_t seeds, int steps) {
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Driver driver(seed * 7919u + static_cast<std::uint32_t>(limit), limit, profile);
        for (int step = 0; step < steps; ++step) {
            driver.Step(step);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        driver.Compare(-1, true);
    }
}

TEST_P(CommReceiverModel, RandomSequencesMatchThePlainModel) {
    RunSeeds(GetParam(), kShort, 10, 1500);
}

TEST_P(CommReceiverModel, LongRunsKeepOnlyWhatCanBeShownAndStillMatch) {
    // The pane's own limit (64 KiB chunks) gives up bytes after a few hundred
    // kilobytes; one run of it is enough and keeps the test quick.
    const bool paneLimit = GetParam() >= 10000;
    RunSeeds(GetParam(), kLong, paneLimit ? 1 : 2, paneLimit ? 1500 : 2500);
}

// Limits from smaller than one cell to larger than everything shown.
INSTANTIATE_TEST_SUITE_P(Limits, CommReceiverModel,
                         ::testing::Values(std::size_t{4}, std::size_t{17}, std::size_t{64},
                                           std::size_t{500}, std::size_t{100000}),
                         [](const auto& info) { return "Limit" + std::to_string(info.param); });

} // namespace
} // namespace ruvo
