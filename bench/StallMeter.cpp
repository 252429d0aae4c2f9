/*
 * Times the gap between consecutive ticks with a clock restarted at every tick, keeping the
 * largest until the next Start().
 */
#include "StallMeter.h"

#include <algorithm>

namespace ruvo::bench {

StallMeter::StallMeter() {
    m_ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_ticker, &QTimer::timeout, this, [this] {
        if (m_running && m_sinceTick.isValid()) {
            m_maxGapNs = std::max(m_maxGapNs, m_sinceTick.nsecsElapsed());
        }
        m_sinceTick.start();
    });
}

void StallMeter::Start() {
    m_maxGapNs = 0;
    // The first tick then only starts the clock, so the wait before it is not counted.
    m_sinceTick.invalidate();
    m_running = true;
    m_ticker.start(1);
}

void StallMeter::Stop() {
    m_running = false;
    m_ticker.stop();
}

} // namespace ruvo::bench
