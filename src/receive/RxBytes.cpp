#include "receive/RxBytes.h"

#include <algorithm>
#include <cstring>

namespace ruvo {

void CRxBytes::Append(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const std::size_t offset = m_size % kChunkSize;
        if (offset == 0 && m_size / kChunkSize == m_chunks.size()) {
            m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSize));
        }
        const std::size_t take = std::min(n, kChunkSize - offset);
        std::memcpy(m_chunks[m_size / kChunkSize].get() + offset, data, take);
        m_size += take;
        data += take;
        n -= take;
    }
}

void CRxBytes::Clear() {
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_size = 0;
}

void CRxBytes::CopyTo(std::size_t first, std::size_t count, std::string& out) const {
    ForEachPiece(first, count, [&out](const std::uint8_t* data, std::size_t n) {
        out.append(reinterpret_cast<const char*>(data), n);
    });
}

std::string CRxBytes::Range(std::size_t first, std::size_t count) const {
    std::string out;
    if (first < m_size) {
        out.reserve(std::min(count, m_size - first));
    }
    CopyTo(first, count, out);
    return out;
}

} // namespace ruvo
