#pragma once
// The receive pane of the communication test on a terminal: the receiving
// side's verdict line ("Total= ..., OK= ..., NG= ..., DataSize= ...") that the
// communication thread puts into the pane after every frame, one line each
// on standard output, exactly as the pane's first line shows it. The frame's
// data the pane shows under it is left out.
//
// With a wanted number of frames, the verdicts after it are not shown and
// not counted, and Done() becomes readable at the wanted one. Called from the
// communication thread, right after it counted the frame in the channel.

#include "base/Wakeup.h"
#include "cli/TerminalOutput.h"
#include "receive/DisplaySink.h"

#include <atomic>
#include <cstddef>
#include <mutex>

namespace ruvo {

class CCommChannel;

class VerdictSink final : public DisplaySink {
public:
    // wanted 0: every verdict.
    VerdictSink(const CCommChannel& channel, long wanted);

    void SetTextLimit(std::size_t) override {}
    void ReplaceText(std::string_view text) override;
    void AppendText(std::string_view) override {}

    int Done() const { return m_done.Fd(); }
    // The frames shown, and the bad ones among them.
    struct Judged {
        long total = 0;
        long bad = 0;
    };
    Judged Verdicts() const;

private:
    const CCommChannel& m_channel;
    const long m_wanted;
    mutable std::mutex m_mutex;
    TerminalOutput m_output;
    Judged m_judged;
    Wakeup m_done;
};

} // namespace ruvo
