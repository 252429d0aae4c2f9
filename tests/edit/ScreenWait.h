#pragma once
// How a test that compares what is on screen waits for it: it lets the posted
// repaints through and takes the two pictures one right after the other, with
// no event in between, until they agree. It waits for the pictures, not for
// a time: a repaint on its way comes however loaded the machine is (a
// sanitizer build, other tests beside it, a process stopped now and then), so
// the limit is generous; only a repaint that is missing, which never comes,
// runs into it.

#include <QCoreApplication>
#include <QImage>
#include <QTest>

namespace ruvo {

inline constexpr int kScreenWaitMs = 60000;

// True once first() and second() show the same; a and b hold the last two
// pictures taken.
template <typename First, typename Second>
bool WaitUntilAlike(First first, Second second, QImage& a, QImage& b) {
    return QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            a = first();
            b = second();
            return a == b;
        },
        kScreenWaitMs);
}

} // namespace ruvo
