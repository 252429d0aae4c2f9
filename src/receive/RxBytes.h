#pragma once
// Received bytes kept once, in fixed chunks of 64 KiB: appending never moves
// what is already stored, so a long reception grows memory by about one byte
// per byte and never pays for copying its history. Reading is by range.
//
// Not thread safe; the channel guards it with its text lock. Nothing here
// fails (a range beyond the end is cut at the end).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {

class CRxBytes {
public:
    void Append(const std::uint8_t* data, std::size_t n);
    void Clear(); // also gives the memory back
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    std::uint8_t At(std::size_t index) const {
        return m_chunks[index / kChunkSize][index % kChunkSize];
    }
    // Appends bytes first .. first + count - 1 to out.
    void CopyTo(std::size_t first, std::size_t count, std::string& out) const;
    std::string Range(std::size_t first, std::size_t count) const;

    // Calls visit(const std::uint8_t* data, std::size_t n) for the contiguous
    // pieces of the range, in order.
    template <class Visit>
    void ForEachPiece(std::size_t first, std::size_t count, Visit visit) const {
        if (first >= m_size) {
            return;
        }
        count = std::min(count, m_size - first);
        while (count > 0) {
            const std::size_t offset = first % kChunkSize;
            const std::size_t n = std::min(count, kChunkSize - offset);
            visit(m_chunks[first / kChunkSize].get() + offset, n);
            first += n;
            count -= n;
        }
    }

    static constexpr std::size_t kChunkSize = 64 * 1024;

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::size_t m_size = 0;
};

} // namespace ruvo
