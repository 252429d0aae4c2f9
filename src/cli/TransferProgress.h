#pragma once
// A file transfer seen from a terminal: while it runs, one progress line on
// standard error rewritten in place (the file, the bytes so far, the rate and
// the time left), when standard error is a terminal; at its end one summary
// line (the file, its bytes, the time and the rate), also when it is not.
//
// The transfer thread reports through the observer calls; Ended() becomes
// readable with its last one (PostStop). The progress line is drawn at most
// a few times a second, from the thread that reports.

#include "base/Wakeup.h"
#include "transfer/TransferObserver.h"

#include <chrono>
#include <mutex>
#include <string>

namespace ruvo {

class TransferProgress final : public TransferObserver {
public:
    explicit TransferProgress(bool onTerminal);

    // A send is known before it starts (the receiver learns the file from
    // its header: ShowFileInfo).
    void Begin(const std::string& nameUtf8, DWORD length);

    void SetProgress(int) override {}
    void SetBytesDone(DWORD bytes) override;
    void ShowFileInfo(const std::string& nameUtf8, DWORD length) override;
    void PostStop() override;

    int Ended() const { return m_ended.Fd(); }
    void ClearEnded() const { m_ended.Drain(); }
    // The file begun since the last Finish ("" when none).
    std::string Underway() const;
    // Ends the progress line; after a whole file, says the summary.
    void Finish(bool whole);

private:
    void DrawLocked(bool last);
    std::string LineLocked() const;

    using Clock = std::chrono::steady_clock;
    const bool m_onTerminal;
    mutable std::mutex m_mutex;
    bool m_begun = false;
    std::string m_name;
    DWORD m_length = 0;
    DWORD m_done = 0;
    Clock::time_point m_start;
    Clock::time_point m_drawn;
    std::size_t m_drawnWidth = 0;
    Wakeup m_ended;
};

} // namespace ruvo
