#pragma once
// What a transfer thread tells the dialog that runs it. The thread calls these
// from its own thread; an implementation carries them to the UI thread and
// never waits for it there (the GUI queues them), so a thread never blocks on
// a busy UI. PostStop is the thread's last act.

#include "base/WinTypes.h"

#include <string>

namespace ruvo {

class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    // Progress position; values above 100 are shown as 100.
    virtual void SetProgress(int position) = 0;
    // The file's local name (UTF-8) and length, for the name and byte-count fields.
    virtual void ShowFileInfo(const std::string& nameUtf8, DWORD length) = 0;
    // The file's bytes that have gone across so far: sent and answered, or
    // received and written. Told with every progress position; an observer
    // that shows only the position needs nothing of it.
    virtual void SetBytesDone(DWORD bytes) { static_cast<void>(bytes); }
    // The thread's own Stop command, told apart from the operator's button.
    virtual void PostStop() = 0;
};

} // namespace ruvo
