#include "receive/CommReceiver.h"

#include "receive/CommChannel.h"
#include "receive/DisplayConvert.h"
#include "receive/DisplayForm.h"

#include <cstdio>

namespace ruvo {

CommReceiver::CommReceiver(CCommChannel& channel, DisplayPane pane, std::size_t textLimit)
    : m_channel(channel), m_pane(pane), m_limit(textLimit) {}

void CommReceiver::Begin() {
    if (DisplaySink* sink = Sink()) {
        sink->SetTextLimit(m_limit);
    }
    m_seenDispMode = ShownDispMode(m_channel.GetDispMode());
}

void CommReceiver::FollowDispMode() {
    const WORD mode = ShownDispMode(m_channel.GetDispMode());
    if (mode == m_seenDispMode) {
        return;
    }
    m_seenDispMode = mode;
    const RxFormTail tail = m_channel.GetDispTextTail(mode, m_limit);
    m_piece.clear();
    ConvertBlock(mode, tail.bytes, m_piece);
    ForgetPane();
    Track(mode, reinterpret_cast<const BYTE*>(tail.bytes.data()), tail.bytes.size(),
          m_piece.size());
    if (DisplaySink* sink = Sink()) {
        sink->ReplaceTextFrom(m_piece, tail.firstPos);
    }
}

int CommReceiver::GatherMs() const {
    const DisplaySink* sink = Sink();
    return sink != nullptr ? sink->GatherMs() : 0;
}

void CommReceiver::ShowBlock(const BYTE* data, std::size_t n) {
    m_channel.AppendRxBlock(data, n);
    const WORD mode = ShownDispMode(m_channel.GetDispMode());
    m_piece.clear();
    ConvertBlock(mode, data, n, m_piece);
    const std::size_t keep = Track(mode, data, n, m_piece.size());
    if (DisplaySink* sink = Sink()) {
        sink->AppendTextKeeping(m_piece, keep);
    }
}

void CommReceiver::RefreshCopy() {
    m_channel.RefreshRxDataCopy();
}

void CommReceiver::TestByte(BYTE byte) {
    constexpr BYTE kStx = 0x02;
    constexpr BYTE kEtx = 0x03;
    if (byte == kStx) {
        m_channel.ClearRxText();
    } else if (byte == kEtx) {
        ShowVerdict();
    } else {
        m_channel.AppendRxTestByte(byte);
    }
}

void CommReceiver::ShowVerdict() {
    const RxTestFrame frame = m_channel.GetTestFrame(m_limit);
    const bool bad = frame.dataSize != m_announcedSize || !frame.sameBytes;
    long total = 0;
    long ng = 0;
    m_channel.CountTestFrame(bad, total, ng);
    char line[128];
    const int length = std::snprintf(line, sizeof line,
                                     "Total= %9ld,    OK= %9ld,    NG= %9ld,   DataSize= %5ld\r\n",
                                     total, total - ng, ng, static_cast<long>(frame.dataSize));
    std::string text(line, static_cast<std::size_t>(length));
    // The whole verdict is the line and the full copy. When it does not fit,
    // the line stays and the oldest data bytes go; the pane then starts where
    // the shown data starts, so its positions still name the same bytes. A
    // limit too small for the line alone keeps the end that fits.
    const std::size_t lineSize = text.size();
    std::size_t firstPos = 0;
    if (lineSize + frame.copyTail.size() <= m_limit) {
        text += frame.copyTail;
    } else if (lineSize <= m_limit) {
        const std::size_t shown = m_limit - lineSize;
        text.append(frame.copyTail, frame.copyTail.size() - shown, shown);
        firstPos = frame.copySize - shown;
    } else {
        text += frame.copyTail;
        firstPos = lineSize + frame.copySize - m_limit;
        text.erase(0, text.size() - m_limit);
    }
    ForgetPane();
    if (DisplaySink* sink = Sink()) {
        sink->ReplaceTextFrom(text, firstPos);
    }
}

void CommReceiver::ForgetPane() {
    m_cellBytes.clear();
    m_cellHead = 0;
    m_runs.clear();
    m_cellTextSize = 0;
}

std::size_t CommReceiver::Track(WORD dispMode, const BYTE* data, std::size_t n,
                                std::size_t textSize) {
    if (textSize == 0) {
        return m_limit;
    }
    m_cellBytes.append(reinterpret_cast<const char*>(data), n);
    if (!m_runs.empty() && m_runs.back().dispMode == dispMode) {
        m_runs.back().count += n;
    } else {
        m_runs.push_back({dispMode, n});
    }
    m_cellTextSize += textSize;
    if (m_cellTextSize <= m_limit) {
        // Only text before the thread's cells may have to go, one byte a cell.
        return m_limit;
    }
    while (m_cellTextSize > m_limit) {
        DropOldestCells();
    }
    // Keep the bookkeeping short: compact once the dropped part dominates.
    if (m_cellHead > m_cellBytes.size() / 2 && m_cellHead >= 4096) {
        m_cellBytes.erase(0, m_cellHead);
        m_cellHead = 0;
    }
    return m_cellTextSize;
}

void CommReceiver::DropOldestCells() {
    Run& run = m_runs.front();
    const DisplayForm& form = *FindDisplayForm(run.dispMode);
    std::size_t dropped = 0;
    if (const std::size_t width = form.CellWidth(); width != 0) {
        // Every cell of the form is equally wide: as many at once as the
        // excess needs.
        dropped = std::min(run.count, (m_cellTextSize - m_limit + width - 1) / width);
        m_cellTextSize -= dropped * width;
    } else {
        const CellWidthTable& widths = form.cells->width;
        while (dropped < run.count && m_cellTextSize > m_limit) {
            m_cellTextSize -= widths[static_cast<BYTE>(m_cellBytes[m_cellHead + dropped])];
            ++dropped;
        }
    }
    m_cellHead += dropped;
    run.count -= dropped;
    if (run.count == 0) {
        m_runs.pop_front();
    }
}

} // namespace ruvo
