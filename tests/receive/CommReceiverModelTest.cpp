// The receive path keeps the received bytes once and derives the display forms
// on demand; this test drives random sequences of blocks, display-mode changes,
// clears and test-frame bytes through it and through a plain model that keeps
// the four accumulated texts and the pane's whole text, and requires the same
// results at every step: the pane (after its limit, the newest whole cells),
// where the pane starts in its whole text, the received bytes, their copy,
// the forms and the test counts.

#include "RecordingSink.h"
#include "receive/CommChannel.h"
#include "receive/CommReceiver.h"
#include "receive/DisplayConvert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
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

    void Clear() {
        text.clear();
        cellSizes.clear();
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
        return {text.substr(text.size() - size), text.size() - size};
    }
};

// The communication thread's texts as they are literally described: four
// accumulated texts built with the four conversions, the raw bytes and their
// copy, the counters.
struct PlainModel {
    std::string rxData;
    std::string rxDataCopy;
    std::array<std::string, 4> forms;
    std::string formSource; // the bytes the forms were made from
    long total = 0;
    long ng = 0;
    std::uint32_t announced = 0;
    WORD seenMode = DISP_TEXT;
    ModelPane pane;

    void ClearTexts() {
        rxData.clear();
        rxDataCopy.clear();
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
        pane.Clear();
        pane.AddCells(mode, formSource);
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
        pane.AddCells(modeNow <= DISP_TEXT2 ? modeNow : DISP_TEXT, bytes);
        rxDataCopy = rxData;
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
            pane.Clear();
            pane.AddPlain(line + rxDataCopy);
        } else {
            rxData += static_cast<char>(byte);
            rxDataCopy = rxData;
        }
    }
};

class Driver {
public:
    Driver(std::uint32_t seed, std::size_t limit)
        : m_random(seed), m_limit(limit), m_registration(DisplayPane::Receive, &m_sink),
          m_receiver(m_channel, DisplayPane::Receive, limit) {
        // The pane may hold text from before the thread started.
        const std::string old = "old";
        m_sink.SetPaneText(old);
        m_model.pane.AddPlain(old);
        m_receiver.Begin();
    }

    void Step(int step) {
        const int what = Pick(100);
        if (what < 45) {
            Block();
        } else if (what < 55) {
            ChangeMode();
        } else if (what < 58) {
            UiClear();
        } else if (what < 80) {
            TestBytes();
        } else if (what < 90) {
            m_receiver.RefreshCopy();
            m_model.rxDataCopy = m_model.rxData;
        } else {
            m_receiver.FollowDispMode();
            m_model.FollowDispMode(m_channel.GetDispMode());
        }
        Compare(step, step % 50 == 0);
    }

    void Compare(int step, bool deep) {
        SCOPED_TRACE("step " + std::to_string(step));
        const PaneState state = m_sink.State();
        const auto [shown, start] = m_model.pane.Shown(m_limit);
        ASSERT_LE(state.text.size(), m_limit);
        ASSERT_EQ(state.text, shown);
        ASSERT_EQ(state.start, start);
        ASSERT_EQ(m_channel.GetRxData(), m_model.rxData);
        ASSERT_EQ(m_channel.GetRxDataCopy(), m_model.rxDataCopy);
        ASSERT_EQ(m_channel.GetTestTotal(), m_model.total);
        ASSERT_EQ(m_channel.GetTestNG(), m_model.ng);
        for (WORD mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
            ASSERT_EQ(m_channel.GetDispTextLength(mode), m_model.forms[mode].size());
            if (deep) {
                ASSERT_EQ(m_channel.GetDispText(mode), m_model.forms[mode]);
            }
        }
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
        const std::string bytes = RandomBytes(Pick(8) == 0 ? 200 : 24);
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
    }

    void TestBytes() {
        if (Pick(4) == 0) {
            const std::uint32_t size = static_cast<std::uint32_t>(Pick(6));
            m_receiver.SetAnnouncedSize(size);
            m_model.announced = size;
        }
        const int kind = Pick(10);
        std::uint8_t byte = 0;
        if (kind < 2) {
            byte = 0x02;
        } else if (kind < 4) {
            byte = 0x03;
        } else {
            byte = static_cast<std::uint8_t>(Pick(3) == 0 ? 0x35 : 0x30 + Pick(3));
        }
        m_receiver.TestByte(byte);
        m_model.TestByte(byte);
    }

    std::mt19937 m_random;
    const std::size_t m_limit;
    RecordingSink m_sink;
    SinkRegistration m_registration;
    CCommChannel m_channel;
    CCommReceiver m_receiver;
    PlainModel m_model;
};

class CommReceiverModel : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CommReceiverModel, RandomSequencesMatchThePlainModel) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Driver driver(seed * 7919u + static_cast<std::uint32_t>(GetParam()), GetParam());
        for (int step = 0; step < 1500; ++step) {
            driver.Step(step);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        driver.Compare(-1, true);
    }
}

// Limits from smaller than one cell to larger than everything shown.
INSTANTIATE_TEST_SUITE_P(Limits, CommReceiverModel,
                         ::testing::Values(std::size_t{4}, std::size_t{17}, std::size_t{64},
                                           std::size_t{500}, std::size_t{100000}),
                         [](const auto& info) { return "Limit" + std::to_string(info.param); });

} // namespace
} // namespace ruvo
