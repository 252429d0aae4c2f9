#include "ui/QtThreadWaiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>

namespace ruvo {

QtThreadWaiter::QtThreadWaiter() {
    SetThreadWaiter(this);
}

QtThreadWaiter::~QtThreadWaiter() {
    if (GetThreadWaiter() == this) {
        SetThreadWaiter(nullptr);
    }
}

void QtThreadWaiter::WaitUntilDone(ThreadCompletion& completion) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        completion.Wait();
        return;
    }
    QEventLoop loop;
    // The notification may come before exec() starts: the queued quit then
    // waits in the event queue and ends the loop as soon as it runs.
    const std::size_t id = completion.Subscribe(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    while (!completion.IsDone()) {
        if (loop.exec() < 0) {
            // exec() refuses to run while the application quits.
            break;
        }
    }
    completion.Unsubscribe(id);
    ServeUntilDone(completion);
}

void QtThreadWaiter::ServeUntilDone(ThreadCompletion& completion) {
    using namespace std::chrono_literals;
    while (!completion.IsDone()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        completion.WaitFor(10ms);
    }
}

} // namespace ruvo
