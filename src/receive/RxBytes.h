#pragma once
// Received bytes in fixed chunks (64 KiB unless asked otherwise): appending
// never moves what is already stored, so a long reception never pays for
// copying its history. The oldest bytes can be given up a chunk at a time
// (DropBefore): indexes keep counting from the last Clear, only the bytes
// before First() are gone. Reading is by range.
//
// Not thread safe; the channel guards it with its text lock. Nothing here
// fails (a range is cut to the bytes still kept).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace ruvo {

class RxBytes {
public:
    static constexpr std::size_t kChunkSize = 64 * 1024;

    explicit RxBytes(std::size_t chunkSize = kChunkSize)
        : m_chunkSize(std::max<std::size_t>(chunkSize, 1)) {}

    void Append(const std::uint8_t* data, std::size_t n);
    void Clear(); // also gives the memory back
    // Gives up the whole chunks that lie before index.
    void DropBefore(std::size_t index);
    // Bytes appended since the last Clear, the given up ones included.
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    // The first index still kept (Size() when none is).
    std::size_t First() const { return std::min(m_firstChunk * m_chunkSize, m_size); }
    std::size_t ChunkSize() const { return m_chunkSize; }
    // index must be kept: First() <= index < Size().
    std::uint8_t At(std::size_t index) const {
        return m_chunks[index / m_chunkSize - m_firstChunk][index % m_chunkSize];
    }
    // Appends the kept bytes of first .. first + count - 1 to out.
    void CopyTo(std::size_t first, std::size_t count, std::string& out) const;
    std::string Range(std::size_t first, std::size_t count) const;

    // Calls visit(const std::uint8_t* data, std::size_t n) for the contiguous
    // pieces of the kept part of the range, in order.
    template <class Visit>
    void ForEachPiece(std::size_t first, std::size_t count, Visit visit) const {
        const std::size_t kept = First();
        if (first < kept) {
            count -= std::min(count, kept - first);
            first = kept;
        }
        if (first >= m_size) {
            return;
        }
        count = std::min(count, m_size - first);
        while (count > 0) {
            const std::size_t offset = first % m_chunkSize;
            const std::size_t n = std::min(count, m_chunkSize - offset);
            visit(m_chunks[first / m_chunkSize - m_firstChunk].get() + offset, n);
            first += n;
            count -= n;
        }
    }

private:
    std::size_t m_chunkSize;
    std::deque<std::unique_ptr<std::uint8_t[]>> m_chunks; // from chunk m_firstChunk on
    std::size_t m_firstChunk = 0;
    std::size_t m_size = 0;
};

} // namespace ruvo
