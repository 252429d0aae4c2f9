// How much received data the receive pane absorbs, and how long the UI thread
// is ever kept from its event loop meanwhile, for each display form.
//
// A worker feeds the pane's display sink as fast as it can for 5 s with
// pieces of random bytes already converted to the form (about 1000 received
// bytes each), keeping the pane at whole cells within its limit as the
// communication thread does. A 1 ms timer on the UI thread records the longest
// gap between its ticks. Runs on the offscreen platform.
//
// Then the same once more with the feed held to 1000 KB/s of received bytes
// (about a 10 Mbaud line): rxview_<form>_paced_max_stall_ms is the longest gap
// at that rate, where each apply appends to the pane instead of replacing it.
//
// rxview_<form>_catch_up_ms: a full pane that follows the stream without its
// widget's document (shown beside a widget that has the focus, as in the main
// window) is touched: the longest time it takes, over 20 touches, to bring
// the document up to date, what a click into a busy pane waits for.

#include "StallMeter.h"

#include "receive/CommThread.h"
#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"
#include "receive/PaneDisplaySink.h"
#include "receive/RxComView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ruvo;

struct Piece {
    std::string text;
    std::vector<std::uint8_t> cellWidths;
    std::size_t received = 0;
};

std::vector<Piece> MakePieces(WORD mode) {
    std::mt19937 random(12345);
    std::vector<Piece> pieces(64);
    for (Piece& piece : pieces) {
        std::string bytes(900 + random() % 200, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random() & 0xFF);
        }
        ConvertBlock(mode, bytes, piece.text);
        for (char b : bytes) {
            piece.cellWidths.push_back(
                static_cast<std::uint8_t>(DisplayCellWidth(mode, static_cast<BYTE>(b))));
        }
        piece.received = bytes.size();
    }
    return pieces;
}

struct Result {
    double kbps;
    double maxStallMs;
};

// kbpsLimit 0: as fast as the feeder can.
Result Run(WORD mode, double kbpsLimit) {
    CRxComView view;
    view.resize(900, 600);
    view.show();
    PaneDisplaySink& sink = *view.Sink();
    const std::vector<Piece> pieces = MakePieces(mode);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> received{0};

    std::thread feeder([&] {
        const auto began = std::chrono::steady_clock::now();
        sink.SetTextLimit(COMM_TEXT_LIMIT);
        std::deque<std::uint8_t> cells; // the pane's cells, oldest first
        std::size_t paneBytes = 0;
        std::size_t next = 0;
        std::uint64_t count = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const Piece& piece = pieces[next++ % pieces.size()];
            for (std::uint8_t w : piece.cellWidths) {
                cells.push_back(w);
            }
            paneBytes += piece.text.size();
            while (paneBytes > COMM_TEXT_LIMIT) {
                paneBytes -= cells.front();
                cells.pop_front();
            }
            sink.AppendTextKeeping(piece.text, paneBytes);
            count += piece.received;
            received.store(count, std::memory_order_relaxed);
            if (kbpsLimit > 0) {
                std::this_thread::sleep_until(
                    began + std::chrono::duration<double>(count / 1000.0 / kbpsLimit));
            }
        }
    });

    QElapsedTimer clock;
    clock.start();
    bench::StallMeter stalls;
    stalls.Start();
    QTimer::singleShot(5000, [&] { QApplication::quit(); });
    QApplication::exec();
    stalls.Stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop = true;
    feeder.join();
    sink.Flush();
    return {static_cast<double>(received.load()) / 1000.0 / seconds, stalls.MaxGapMs()};
}

double CatchUpMs(WORD mode) {
    QWidget window;
    window.resize(900, 640);
    auto* view = new CRxComView(&window);
    view->setGeometry(0, 0, 900, 600);
    auto* focus = new QLineEdit(&window);
    focus->setGeometry(0, 605, 200, 30);
    window.show();
    focus->setFocus();
    PaneDisplaySink& sink = *view->Sink();
    sink.SetTextLimit(COMM_TEXT_LIMIT);
    const std::vector<Piece> pieces = MakePieces(mode);
    // Until the pane holds its limit and follows quietly.
    QElapsedTimer settle;
    settle.start();
    std::size_t next = 0;
    double longest = 0;
    for (int touch = 0; touch < 20 && settle.elapsed() < 20000;) {
        const Piece& piece = pieces[next++ % pieces.size()];
        sink.AppendTextKeeping(piece.text, COMM_TEXT_LIMIT);
        sink.Flush();
        QCoreApplication::processEvents();
        if (view->IsFollowingQuietly() && view->Text().size() + 2000 > COMM_TEXT_LIMIT) {
            QElapsedTimer clock;
            clock.start();
            view->SyncWidget();
            longest = std::max(longest, clock.nsecsElapsed() / 1e6);
            ++touch;
        }
    }
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const struct {
        WORD mode;
        const char* name;
    } modes[] = {
        {DISP_HEX, "hex"}, {DISP_CHAR, "char"}, {DISP_TEXT, "text"}, {DISP_TEXT2, "text2"}};
    for (const auto& m : modes) {
        const Result r = Run(m.mode, 0);
        std::printf("rxview_%s_KBps: %.0f KB/s\n", m.name, r.kbps);
        std::printf("rxview_%s_max_stall_ms: %.1f ms\n", m.name, r.maxStallMs);
        const Result paced = Run(m.mode, 1000);
        std::printf("rxview_%s_paced_max_stall_ms: %.1f ms\n", m.name, paced.maxStallMs);
        std::printf("rxview_%s_catch_up_ms: %.1f ms\n", m.name, CatchUpMs(m.mode));
        std::fflush(stdout);
    }
    return 0;
}
