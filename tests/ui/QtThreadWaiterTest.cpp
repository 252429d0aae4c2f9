// Waiting for a worker on the UI thread keeps the event loop serving: a worker
// that makes a blocking call to the UI thread (as a message box shown from a
// worker does) while the UI thread waits for it still ends, and so does the
// communication thread that sits in a port error box when it is stopped.

#include "ui/QtThreadWaiter.h"
#include "PtyPair.h"
#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <future>
#include <string>

namespace ruvo {

namespace {

// Carries every box to the UI thread with a blocking queued call, the way the
// real service does, and answers it there at once.
class UiThreadBoxes : public MessageBoxService {
public:
    explicit UiThreadBoxes(QObject* uiObject) : m_uiObject(uiObject) {}
    MsgResult Show(const MessageRequest& request) override {
        m_entered.set_value();
        QMetaObject::invokeMethod(
            m_uiObject,
            [this, request] {
                m_onUiThread = QThread::currentThread() == qApp->thread();
                m_text = request.text;
            },
            Qt::BlockingQueuedConnection);
        return MsgResult::Ok;
    }
    std::future<void> Entered() { return m_entered.get_future(); }
    bool AnsweredOnUiThread() const { return m_onUiThread; }
    std::string Text() const { return m_text; }

private:
    QObject* m_uiObject;
    std::promise<void> m_entered;
    std::atomic<bool> m_onUiThread{false};
    std::string m_text;
};

} // namespace

class QtThreadWaiterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(GetThreadWaiter() == &m_waiter); }

    void waitServesABlockingCallOfTheWorker() {
        CCommChannel channel;
        QObject uiObject;
        std::promise<void> entered;
        std::atomic<bool> served{false};
        QVERIFY(channel.m_pCommThread.Start([&] {
            entered.set_value();
            QMetaObject::invokeMethod(
                &uiObject, [&served] { served = QThread::currentThread() == qApp->thread(); },
                Qt::BlockingQueuedConnection);
        }));
        // The worker is about to block on the UI thread when the wait begins.
        entered.get_future().wait();
        channel.WaitCommThread();
        QVERIFY(served);
        QVERIFY(!channel.m_pCommThread.IsRecorded());
    }

    void waitForAnEndedWorkerReturns() {
        CCommChannel channel;
        std::promise<void> ended;
        QVERIFY(channel.m_pCommThread.Start([&ended] { ended.set_value(); }));
        ended.get_future().wait();
        channel.WaitCommThread();
        QVERIFY(!channel.m_pCommThread.IsRecorded());
        channel.WaitCommThread();
    }

    void commThreadInAPortErrorBoxIsStopped() {
        test::PtyPair line;
        QVERIFY(line.Ok());
        GetPortMap().ClearEntries();
        GetPortMap().SetEntry(1, line.SlavePath());
        SetMainComNo(1);
        SetSubComNo(2); // not open: forwarding fails
        QVERIFY(GetComPort(1).Open(1));
        QObject uiObject;
        UiThreadBoxes boxes(&uiObject);
        SetMessageBoxService(&boxes);
        std::future<void> entered = boxes.Entered();

        CCommChannel& main = GetMainChannel();
        main.StartLineMonitorMain();
        QVERIFY(line.WriteMaster("x"));
        QVERIFY(entered.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        main.SetRun(0);
        main.WaitCommThread();

        QVERIFY(!main.m_pCommThread.IsRecorded());
        QVERIFY(boxes.AnsweredOnUiThread());
        QCOMPARE(boxes.Text(), Cp932(u8"　Write Block Error　！！　"));
        SetMessageBoxService(nullptr);
        GetComPort(1).Close();
        GetPortMap().ClearEntries();
        main.SetRun(1);
    }

    // Last: once the application quits, nested loops no longer run; the wait
    // must still serve the worker until it ends.
    void waitStillServesWhileTheApplicationQuits() {
        CCommChannel channel;
        QObject uiObject;
        std::promise<void> entered;
        std::atomic<int> served{0};
        QVERIFY(channel.m_pCommThread.Start([&] {
            entered.set_value();
            QMetaObject::invokeMethod(
                &uiObject,
                [&served] {
                    ++served;
                    QCoreApplication::exit(0);
                },
                Qt::BlockingQueuedConnection);
            QMetaObject::invokeMethod(
                &uiObject, [&served] { ++served; }, Qt::BlockingQueuedConnection);
        }));
        entered.get_future().wait();
        channel.WaitCommThread();
        QCOMPARE(served.load(), 2);
    }

private:
    QtThreadWaiter m_waiter;
};

} // namespace ruvo

QTEST_MAIN(ruvo::QtThreadWaiterTest)
#include "QtThreadWaiterTest.moc"
