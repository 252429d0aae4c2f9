#pragma once
// The beep service of the running program: a sine tone of the asked frequency
// and length, generated here and played through the desktop's sound server
// (PulseAudio or PipeWire's Pulse interface, via libpulse-simple).
//
// Tones are played one after another on a worker thread of this service, so
// Beep returns at once and the window that beeped never freezes. When more
// tones are asked for than can be played (a key held down on a field that
// refuses it) the extra ones are dropped instead of queueing up for seconds.
// When no sound server answers (or the program was built without
// libpulse-simple) each tone becomes the system bell, rung on the UI thread.
//
// Construct one after the QApplication; it installs itself as the program's
// beep service and uninstalls itself, ending its thread, when destroyed.

#include "base/BeepService.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ruvo {

class PulseBeepService : public BeepService {
public:
    static constexpr unsigned kSampleRate = 44100;
    static constexpr unsigned kMaxMs = 5000;     // a longer tone is cut to this
    static constexpr std::size_t kMaxQueued = 2; // tones waiting behind the playing one

    PulseBeepService();
    ~PulseBeepService() override;
    PulseBeepService(const PulseBeepService&) = delete;
    PulseBeepService& operator=(const PulseBeepService&) = delete;

    void Beep(unsigned freq, unsigned ms) override;

    // 16-bit mono samples of the tone at kSampleRate, faded in and out over a
    // few milliseconds so it starts and stops without a click. Empty for a
    // frequency of 0 or above the Nyquist limit, or a length of 0.
    static std::vector<std::int16_t> ToneSamples(unsigned freq, unsigned ms);

private:
    struct Tone {
        unsigned freq;
        unsigned ms;
    };

    void Run();
    bool Play(const Tone& tone);
    static void RingBell();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Tone> m_queue;
    bool m_stop = false;
    std::thread m_thread; // started at the first beep
};

} // namespace ruvo
