/*
 * Stores an endless byte stream as a queue of equal chunks. A byte's global index divided by the
 * chunk size gives its chunk number, and m_firstChunk shifts that number to a place in the queue,
 * so dropping chunks at the front renumbers nothing.
 */
#include "receive/RxBytes.h"

#include <cstring>

namespace ruvo {

void RxBytes::Append(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const std::size_t offset = m_size % m_chunkSize;
        // A chunk is added only once a byte needs it. With 64-byte chunks, 60 bytes stored and 10
        // to append, 4 fill the current chunk and 6 open the next.
        if (offset == 0 && m_size / m_chunkSize == m_firstChunk + m_chunks.size()) {
            m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(m_chunkSize));
        }
        const std::size_t take = std::min(n, m_chunkSize - offset);
        std::memcpy(m_chunks[m_size / m_chunkSize - m_firstChunk].get() + offset, data, take);
        m_size += take;
        data += take;
        n -= take;
    }
}

void RxBytes::Clear() {
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_firstChunk = 0;
    m_size = 0;
}

void RxBytes::DropBefore(std::size_t index) {
    // Rounds down, so the chunk holding index stays: with 64-byte chunks, index 130 gives up
    // chunks 0 and 1 and First() becomes 128.
    const std::size_t chunk = std::min(index, m_size) / m_chunkSize;
    while (m_firstChunk < chunk && !m_chunks.empty()) {
        m_chunks.pop_front();
        ++m_firstChunk;
    }
}

void RxBytes::CopyTo(std::size_t first, std::size_t count, std::string& out) const {
    ForEachPiece(first, count, [&out](const std::uint8_t* data, std::size_t n) {
        out.append(reinterpret_cast<const char*>(data), n);
    });
}

std::string RxBytes::Range(std::size_t first, std::size_t count) const {
    std::string out;
    const std::size_t from = std::max(first, First());
    if (from < m_size) {
        // The reservation leaves out bytes already given up: with First() at 128, a request for 50
        // bytes from 100 loses 28 and reserves at most 22.
        out.reserve(std::min(count - std::min(count, from - first), m_size - from));
    }
    CopyTo(first, count, out);
    return out;
}

} // namespace ruvo
