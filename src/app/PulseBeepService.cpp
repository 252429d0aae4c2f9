/*
 * Plays beeps one after another on a worker thread, so the caller does not wait for the sound.
 * Beep() starts the thread with the first tone and passes tones through a queue guarded by
 * m_mutex; Run() plays them in order through PulseAudio where that is built in, and rings the
 * application's bell when playing fails. The object registers itself as the beep service, and its
 * destructor joins the thread.
 */
#include "app/PulseBeepService.h"

#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <numbers>

#ifdef RUVO_HAVE_PULSE_SIMPLE
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

namespace ruvo {

PulseBeepService::PulseBeepService() {
    SetBeepService(this);
}

PulseBeepService::~PulseBeepService() {
    // Another service may have been set since; that one stays.
    if (GetBeepService() == this) {
        SetBeepService(nullptr);
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // A tone being played is finished first, so this can block for a while.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void PulseBeepService::Beep(unsigned freq, unsigned ms) {
    {
        std::lock_guard lock(m_mutex);
        // The extra place is the playing tone's; a beep past the limit is dropped.
        if (m_stop || m_queue.size() >= kMaxQueued + 1) {
            return;
        }
        m_queue.push_back({freq, std::min(ms, kMaxMs)});
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_one();
}

void PulseBeepService::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) {
            return;
        }
        Tone tone = m_queue.front();
        // Unlocked while the tone sounds, so that Beep() can queue more meanwhile.
        lock.unlock();
        if (!Play(tone)) {
            RingBell();
        }
        lock.lock();
        // The tone just played stays at the front while it plays, so a burst of
        // beeps counts it against the limit.
        if (!m_queue.empty()) {
            m_queue.pop_front();
        }
    }
}

std::vector<std::int16_t> PulseBeepService::ToneSamples(unsigned freq, unsigned ms) {
    std::vector<std::int16_t> samples;
    // Samples cannot carry a frequency of half their rate or more.
    if (freq == 0 || freq >= kSampleRate / 2 || ms == 0) {
        return samples;
    }
    const std::size_t count = std::size_t(kSampleRate) * std::min(ms, kMaxMs) / 1000;
    // A fade of 5 ms at each end avoids clicks; a tone of 4 ms fades over 2 ms each way.
    const std::size_t fade = std::min<std::size_t>(kSampleRate * 5 / 1000, count / 2);
    samples.resize(count);
    const double step = 2.0 * std::numbers::pi * freq / kSampleRate;
    const double amplitude = 0.3 * 32767.0;
    for (std::size_t i = 0; i < count; ++i) {
        double gain = 1.0;
        if (fade > 0 && i < fade) {
            gain = double(i) / double(fade);
        } else if (fade > 0 && count - 1 - i < fade) {
            gain = double(count - 1 - i) / double(fade);
        }
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * gain * std::sin(step * i)));
    }
    return samples;
}

bool PulseBeepService::Play(const Tone& tone) {
    std::vector<std::int16_t> samples = ToneSamples(tone.freq, tone.ms);
    if (samples.empty()) {
        return true; // nothing audible was asked for
    }
#ifdef RUVO_HAVE_PULSE_SIMPLE
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16NE;
    sampleFormat.rate = kSampleRate;
    sampleFormat.channels = 1;
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Ruvo", PA_STREAM_PLAYBACK, nullptr, "beep",
                                      &sampleFormat, nullptr, nullptr, &error);
    if (!stream) {
        return false;
    }
    // Draining waits until the tone has been heard; freeing the stream earlier could cut it off.
    bool ok = pa_simple_write(stream, samples.data(), samples.size() * sizeof(std::int16_t),
                              &error) == 0 &&
              pa_simple_drain(stream, &error) == 0;
    pa_simple_free(stream);
    return ok;
#else
    return false;
#endif
}

void PulseBeepService::RingBell() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Queued to the application's thread, because this runs on the worker and
        // QApplication::beep() belongs to the GUI.
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
}

} // namespace ruvo
