// The queue between the ports and the writer: its two bounds, the Lost record
// that stands for a dropped span in its place with its exact count, time
// order across producers, exact accounting under threads that push while a
// slow writer takes, and the hold seam.

#include "capture/CaptureQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

CaptureRecord Data(std::size_t n, char fill = 'x', WORD port = 3) {
    CaptureRecord record;
    record.kind = CaptureKind::Data;
    record.portNo = port;
    record.bytes.assign(n, fill);
    return record;
}

std::vector<CaptureRecord> TakeNow(CaptureQueue& queue) {
    std::vector<CaptureRecord> out;
    queue.Take(out, Clock::now());
    return out;
}

// What a batch holds, as letters: D<size> for data, L<bytes>/<records> for a span lost.
std::vector<std::string> Shape(const std::vector<CaptureRecord>& batch) {
    std::vector<std::string> shape;
    for (const CaptureRecord& record : batch) {
        if (record.kind == CaptureKind::Lost) {
            shape.push_back("L" + std::to_string(record.lostBytes) + "/" +
                            std::to_string(record.lostRecords));
        } else {
            shape.push_back("D" + std::to_string(record.bytes.size()));
        }
    }
    return shape;
}

struct BoundCase {
    const char* name;
    CaptureQueueLimits limits;
    std::vector<std::size_t> pushes;
    std::vector<std::string> batch;
};

constexpr std::size_t kOverhead = CaptureQueue::kRecordOverhead;

class CaptureQueueBoundTest : public ::testing::TestWithParam<BoundCase> {};

const BoundCase kBoundCases[] = {
    {"EverythingFits", {1u << 20, 100, 0ms}, {10, 20, 30}, {"D10", "D20", "D30"}},
    {"RecordBoundDropsTheRest", {1u << 20, 2, 0ms}, {10, 20, 30, 40}, {"D10", "D20", "L70/2"}},
    // After a drop, even a record that would fit is dropped until the writer
    // takes: the span is lost whole.
    {"ByteBoundDropsAWholeSpan",
     {2 * kOverhead + 150, 100, 0ms},
     {100, 100, 40, 10},
     {"D100", "L150/3"}},
    {"TooBigForAnEmptyQueue", {kOverhead + 10, 100, 0ms}, {11, 10}, {"L21/2"}},
};

TEST_P(CaptureQueueBoundTest, Batch) {
    const BoundCase& c = GetParam();
    CaptureQueue queue(c.limits);
    for (std::size_t n : c.pushes) {
        queue.Push(Data(n));
    }
    EXPECT_EQ(Shape(TakeNow(queue)), c.batch);
    const CaptureCounts counts = queue.Counts();
    EXPECT_EQ(counts.takenBytes + counts.lostBytes, counts.pushedBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureQueueBoundTest, ::testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureQueueTest, TimesNeverGoBackAndTheLostRecordKeepsItsPlace) {
    CaptureQueue queue({1u << 20, 3, 0ms});
    queue.Push(Data(1));
    queue.Push(Data(2));
    queue.Push(Data(3));
    queue.Push(Data(4)); // dropped
    std::vector<CaptureRecord> first = TakeNow(queue);
    queue.Push(Data(5)); // the take made room
    const std::vector<CaptureRecord> second = TakeNow(queue);
    ASSERT_EQ(Shape(first), (std::vector<std::string>{"D1", "D2", "D3", "L4/1"}));
    ASSERT_EQ(Shape(second), (std::vector<std::string>{"D5"}));
    first.insert(first.end(), second.begin(), second.end());
    for (std::size_t i = 1; i < first.size(); ++i) {
        EXPECT_GE(first[i].timeNs, first[i - 1].timeNs);
    }
    EXPECT_GT(first.front().timeNs, 0);
}

TEST(CaptureQueueTest, AccountingIsExactUnderConcurrentProducers) {
    // Four producers push numbered records of varied size into a queue far
    // too small for them while a writer takes batches; the writer is held at
    // first, so that spans are surely lost while the producers run.
    CaptureQueue queue({64u << 10, 256, 1ms});
    queue.SetHeld(true);
    constexpr int kProducers = 4;
    constexpr int kRecords = 20000;
    std::atomic<std::uint64_t> offered{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            std::mt19937 random(p);
            for (int i = 0; i < kRecords; ++i) {
                // "<producer letter><number>." and a filling.
                CaptureRecord record = Data(0, 0, static_cast<WORD>(p + 1));
                record.bytes = static_cast<char>('a' + p) + std::to_string(i) + ".";
                record.bytes.append(random() % 600, '-');
                offered += record.bytes.size();
                queue.Push(std::move(record));
            }
        });
    }
    std::uint64_t taken = 0;
    std::uint64_t lost = 0;
    std::uint64_t lostRecords = 0;
    std::vector<std::int64_t> lastNumber(kProducers, -1);
    std::int64_t lastTime = 0;
    std::thread writer([&] {
        std::vector<CaptureRecord> batch;
        while (queue.Take(batch, Clock::time_point::max())) {
            for (const CaptureRecord& record : batch) {
                EXPECT_GE(record.timeNs, lastTime);
                lastTime = record.timeNs;
                if (record.kind == CaptureKind::Lost) {
                    lost += record.lostBytes;
                    lostRecords += record.lostRecords;
                    continue;
                }
                taken += record.bytes.size();
                const int p = record.portNo - 1;
                EXPECT_EQ(record.bytes.front(), 'a' + p);
                const std::int64_t number = std::stoll(record.bytes.substr(1));
                EXPECT_GT(number, lastNumber[p]);
                lastNumber[p] = number;
            }
        }
    });
    while (queue.Counts().lostRecords < 1000) {
        std::this_thread::sleep_for(1ms);
    }
    queue.SetHeld(false);
    for (std::thread& producer : producers) {
        producer.join();
    }
    queue.Close();
    writer.join();
    const CaptureCounts counts = queue.Counts();
    EXPECT_EQ(counts.pushedBytes, offered.load());
    EXPECT_EQ(taken + lost, offered.load());
    EXPECT_EQ(taken, counts.takenBytes);
    EXPECT_EQ(lost, counts.lostBytes);
    EXPECT_EQ(lostRecords, counts.lostRecords);
    EXPECT_GE(lostRecords, 1000u);
    EXPECT_GT(taken, 0u);
}

TEST(CaptureQueueTest, TakeWaitsForABatchAndReturnsAtItsDeadline) {
    CaptureQueue queue({1u << 20, 100, 1h});
    std::vector<CaptureRecord> batch;
    // Nothing pending: back at the deadline with nothing.
    EXPECT_TRUE(queue.Take(batch, Clock::now() + 10ms));
    EXPECT_TRUE(batch.empty());
    // One small record is not a batch before its delay (an hour here).
    queue.Push(Data(5));
    EXPECT_TRUE(queue.Take(batch, Clock::now() + 10ms));
    EXPECT_TRUE(batch.empty());
    // A quarter of a bound is.
    for (int i = 0; i < 24; ++i) {
        queue.Push(Data(5));
    }
    EXPECT_TRUE(queue.Take(batch, Clock::time_point::max()));
    EXPECT_EQ(batch.size(), 25u);
}

TEST(CaptureQueueTest, HeldQueueHandsOutNothingUntilClosed) {
    CaptureQueue queue({1u << 20, 4, 1ms});
    queue.SetHeld(true);
    for (int i = 0; i < 6; ++i) {
        queue.Push(Data(10));
    }
    std::vector<CaptureRecord> batch;
    EXPECT_TRUE(queue.Take(batch, Clock::now() + 20ms));
    EXPECT_TRUE(batch.empty());
    queue.Close();
    EXPECT_FALSE(queue.Push(Data(1))); // ignored, not counted
    EXPECT_TRUE(queue.Take(batch, Clock::time_point::max()));
    EXPECT_EQ(Shape(batch), (std::vector<std::string>{"D10", "D10", "D10", "D10", "L20/2"}));
    EXPECT_FALSE(queue.Take(batch, Clock::time_point::max()));
    EXPECT_EQ(queue.Counts().pushedBytes, 60u);
}

} // namespace
} // namespace ruvo
