#pragma once
// How long the UI thread stays away from its event loop: a 1 ms timer on the
// thread that creates the meter, and the longest gap between two of its ticks
// while the meter runs. Used by the benchmarks that measure stalls, so they
// all measure them the same way.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace ruvo::bench {

class StallMeter : public QObject {
public:
    StallMeter();
    void Start(); // forgets what was measured
    void Stop();
    double MaxGapMs() const { return static_cast<double>(m_maxGapNs) / 1e6; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_maxGapNs = 0;
    bool m_running = false;
};

} // namespace ruvo::bench
