// The communication test over real pseudo-terminals, sender and receiver in
// one process: the dialog sends through a sender thread onto end A of a
// pseudo-terminal cable, a second channel judges the frames on end B.
// Prints one line per figure, "name: value unit":
//   commtest_frames_per_s        frames sent per second at interval 50 ms and
//                                2048 data bytes on an unpaced line (asked: 20)
//   commtest_frames_good_percent of those, the share the receiver judged good
//   commtest_max_stall_ms        the longest the UI thread stayed away from its
//                                event loop (longest gap between the ticks of
//                                a 1 ms timer) while sending 2048-byte frames at
//                                50 ms onto a line paced to 9600 baud (960
//                                bytes/s), so that the line holds the writes
//   commtest_9600_line_bytes_per_s  what the paced line carried (about 960)
//   commtest_9600_frames_judged  frames the receiver judged meanwhile (2055
//                                bytes each: about 3 in the 8 s)
// Build without sanitizers (Release) to measure.

#include "StallMeter.h"

#include "PtyCable.h"

#include "commtest/CommTestDlg.h"
#include "commtest/CommTestFrame.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "send/SendQueue.h"
#include "ui/QtThreadWaiter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace ruvo;

constexpr DWORD kDataSize = 2048;
constexpr DWORD kInterval = 50;
constexpr std::size_t k9600Baud = 960; // bytes per second, 8N1

// Serves the event loop until done() holds or ms have passed; looks every 10 ms.
bool ServeUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= ms)
            loop.quit();
    });
    look.start(10);
    if (!done())
        loop.exec();
    return done();
}

void Serve(int ms) {
    ServeUntil([] { return false; }, ms);
}

// The two ends: COM1 on end A for the sender, COM2 on end B judged by the sub
// channel in test reception.
struct Line {
    test::PtyCable cable;
    explicit Line(std::size_t rate) : cable(rate) {
        if (!cable.Ok()) {
            std::fprintf(stderr, "no pseudo-terminal cable\n");
            std::exit(1);
        }
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(1, cable.EndA());
        GetPortMap().SetEntry(2, cable.EndB());
        SetMainComNo(1);
        SetSubComNo(2);
        if (!GetComPort(1).Open(1) || !GetComPort(2).Open(2)) {
            std::fprintf(stderr, "cannot open the cable's ends\n");
            std::exit(1);
        }
        CCommChannel& far = GetSubChannel();
        far.SetRun(1);
        far.SetRxMode(RX_TEST);
        far.ResetTestCount();
        far.StartLineMonitorSub();
    }
    ~Line() {
        CCommChannel& far = GetSubChannel();
        far.SetRun(0);
        far.WaitCommThread();
        far.SetRxMode(RX_NORMAL);
        GetComPort(1).Close();
        GetComPort(2).Close();
    }
};

void StartSending(CCommTestDlg& dlg) {
    dlg.DataSizeEdit()->setText(QString::number(kDataSize));
    dlg.IntervalEdit()->setText(QString::number(kInterval));
    dlg.OnStart();
}

void FramesPerSecond() {
    Line line(0);
    auto sender = std::make_shared<SendQueue>();
    CCommTestDlg dlg(sender);
    dlg.show();
    constexpr int kRunMs = 10000;
    QElapsedTimer clock;
    StartSending(dlg);
    clock.start();
    Serve(kRunMs);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    dlg.OnStop();
    const DWORD sent = dlg.m_dwSendCount;
    ServeUntil([&] { return !dlg.IsFrameInFlight(); }, 5000);
    CCommChannel& far = GetSubChannel();
    ServeUntil([&] { return far.GetTestTotal() >= static_cast<long>(sent); }, 5000);
    const long good = far.GetTestTotal() - far.GetTestNG();
    std::printf("commtest_frames_per_s: %.2f frames/s\n", sent / seconds);
    std::printf("commtest_frames_good_percent: %.1f %%\n", sent ? 100.0 * good / sent : 0.0);
    dlg.reject();
}

void StallOnASlowLine() {
    Line line(k9600Baud);
    auto sender = std::make_shared<SendQueue>();
    CCommTestDlg dlg(sender);
    dlg.show();
    // The longest the UI thread was kept from its event loop.
    bench::StallMeter stalls;
    constexpr int kRunMs = 8000;
    Serve(100);
    stalls.Start();
    QElapsedTimer clock;
    clock.start();
    StartSending(dlg);
    Serve(kRunMs);
    dlg.OnStop();
    stalls.Stop();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const long judged = GetSubChannel().GetTestTotal();
    const double carried = static_cast<double>(line.cable.Carried());
    std::printf("commtest_max_stall_ms: %.1f ms\n", stalls.MaxGapMs());
    std::printf("commtest_9600_line_bytes_per_s: %.0f bytes/s\n", carried / seconds);
    std::printf("commtest_9600_frames_judged: %ld frames\n", judged);
    dlg.reject();
    // What the line still holds is dropped: the sender closes a port that
    // holds its write when it stops.
    sender->Stop();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtThreadWaiter waiter;
    FramesPerSecond();
    StallOnASlowLine();
    return 0;
}
