#pragma once
// What the modem status thread may do to the signal status bar: set one of its
// six lamps on or off. The GUI's signal status bar implements it and registers
// itself as the one bar of the program; the thread reaches it only through the
// registry, so the bar may go away while a thread still runs (its updates are
// then dropped).
//
// SetLamp may be called from any thread and must not wait for the UI thread:
// the bar keeps the new state and repaints on the UI thread.
//
// m_bRefreshAll: armed by StartModemStatusThread, sampled once by the thread
// when it starts, cleared by the thread after each pass.

#include "base/WinTypes.h"

#include <atomic>
#include <functional>

namespace ruvo {

// The lamps in the bar's order: the four inputs, then the two outputs.
enum class ModemLamp { Cts, Dsr, Rng, Rsd, Rts, Dtr };
inline constexpr int MODEM_LAMP_COUNT = 6;

class LampSink {
public:
    virtual ~LampSink() = default;
    virtual void SetLamp(ModemLamp lamp, bool on) = 0;

    void SetRefreshAll(BOOL on) { m_bRefreshAll.store(on); }
    BOOL GetRefreshAll() const { return m_bRefreshAll.load(); }

private:
    std::atomic<BOOL> m_bRefreshAll{0};
};

// Registers the one bar (nullptr: none). Returns once no call through the
// registry uses the previous bar any more, so a bar can unregister itself in
// its destructor. Not owned.
void SetLampSink(LampSink* sink);
// SetLampSink(nullptr) if sink is the one registered; another stays.
void UnsetLampSink(LampSink* sink);
// Runs use with the registered bar, holding the registry while it runs; does
// nothing when no bar is registered. use must not register a bar.
void WithLampSink(const std::function<void(LampSink&)>& use);

} // namespace ruvo
