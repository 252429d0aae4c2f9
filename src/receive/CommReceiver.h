#pragma once
// What the communication thread does with what it has read: everything of a
// pass except the port I/O. It keeps the thread's state from pass to pass
// (display mode seen last, announced test frame size) and what the thread
// has put into its pane, so that it can keep the pane within its limit
// exactly (DisplaySink.h): the pane shows the longest end of its whole text
// that fits the limit and begins at a display cell.
//
// The pane is reached through GetDisplaySink(pane) at every update; with no
// sink registered, updates are dropped.
//
// Only the cells the thread has put at the end of the pane are tracked; what
// stands before them (text from before the thread started, a verdict) counts
// one cell per byte, so the thread never needs to know how long it is: while
// its own cells fit the limit the pane may keep limit bytes, otherwise exactly
// its newest cells that fit. Text taken from the pane by someone else (the
// frame's clear empties it) leaves the pane a suffix of what is tracked, which
// the same rule handles.
//
// One receiver per thread; not thread safe. Nothing here fails.

#include "base/WinTypes.h"
#include "receive/CommThread.h"
#include "receive/DisplaySink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace ruvo {

class CCommChannel;

class CommReceiver {
public:
    CommReceiver(CCommChannel& channel, DisplayPane pane, std::size_t textLimit = COMM_TEXT_LIMIT);

    // Start of the thread: the pane's limit, the display mode seen last.
    void Begin();
    // If the display mode differs from the one seen last: remembers it and
    // replaces the pane's text with the end of that form's accumulated text.
    void FollowDispMode();
    // A block shown in normal reception: joins the channel's texts and the
    // form of the current display mode is appended to the pane; then the copy
    // is refreshed.
    void ShowBlock(const BYTE* data, std::size_t n);
    // The pane's DisplaySink::GatherMs (0 without a sink).
    int GatherMs() const;
    void RefreshCopy();
    // Test reception of one byte other than ENQ: STX starts a frame, ETX
    // judges it and shows the verdict, any other byte joins the frame data.
    void TestByte(BYTE byte);
    // The size announced after ENQ, least significant byte first.
    std::uint32_t GetAnnouncedSize() const { return m_announcedSize; }
    void SetAnnouncedSize(std::uint32_t size) { m_announcedSize = size; }

    // The display mode the pane text follows (tests compare it with a model).
    WORD GetSeenDispMode() const { return m_seenDispMode; }

private:
    DisplaySink* Sink() const { return GetDisplaySink(m_pane); }
    void ShowVerdict();
    // What the pane holds from here on: nothing the thread knows of.
    void ForgetPane();
    // Takes the n bytes shown in dispMode into account; returns how many bytes
    // of the pane may stay.
    std::size_t Track(WORD dispMode, const BYTE* data, std::size_t n, std::size_t textSize);
    // Drops cells of the oldest run until the cells fit or the run is gone.
    void DropOldestCells();

    CCommChannel& m_channel;
    const DisplayPane m_pane;
    const std::size_t m_limit;
    WORD m_seenDispMode = 0;
    std::uint32_t m_announcedSize = 0;
    std::string m_piece;

    // The display cells the thread put at the end of the pane: their bytes and,
    // oldest first, runs of bytes shown in one display mode. Whatever stands
    // before them in the pane counts one cell per byte.
    struct Run {
        WORD dispMode;
        std::size_t count;
    };
    std::string m_cellBytes;
    std::size_t m_cellHead = 0;
    std::deque<Run> m_runs;
    std::size_t m_cellTextSize = 0;
};

} // namespace ruvo
