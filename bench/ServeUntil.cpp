/*
 * Blocks its caller in a nested event loop while the thread's events still run.
 */
#include "ServeUntil.h"

#include <QEventLoop>
#include <QTimer>

namespace ruvo::bench {

void ServeUntil(const std::function<bool()>& ready, int checkMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (ready()) {
            loop.quit();
        }
    });
    // Even a condition already true waits one interval.
    check.start(checkMs);
    loop.exec();
}

} // namespace ruvo::bench
