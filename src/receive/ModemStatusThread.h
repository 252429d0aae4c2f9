#pragma once
// The modem status thread: polls the main port's modem status every
// MODEM_POLL_MS and sets the four input lamps of the signal status bar (through
// the lamp sink, LampSink.h) when a line changed, or on every pass when the
// thread was started with the bar's refresh flag armed. The main port is looked
// up at every pass, so a main port change is followed at once. The RTS and DTR
// lamps are never touched here; they follow the operator's clicks.
//
// The pause between passes is a wait on the main channel's modem-status run
// flag: clearing the flag (SetModemRun(0)) ends the thread at once instead of
// after its pause. A port that is not open, or one without modem lines (a
// pseudo-terminal), reads every line off; nothing can change that until a
// port changes (the port numbers, a port opened or closed), so the thread
// then rests without polling until one does.
//
// Starting: CCommChannel::StartModemStatusThread (defined with the thread)
// first stops and awaits a thread still recorded, so a quick hide-then-show of
// the bar never leaves two polling threads.

#include <chrono>

namespace ruvo {

class CCommChannel;

inline constexpr std::chrono::milliseconds MODEM_POLL_MS{100};
// The name the thread gives itself (at most 15 characters).
inline constexpr const char* MODEM_THREAD_NAME = "ruvo-modem";

// Runs the thread on the calling thread until the channel's modem-status run
// flag is found cleared. Returns 0.
unsigned ModemStatusThread(CCommChannel& channel);

} // namespace ruvo
