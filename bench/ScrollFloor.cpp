// The least a Qt widget can cost for what the receive pane does on a slow
// line: a bare window of the pane's size in the default main window (585 x 195
// pixels) that reads a pseudo-terminal on the UI thread, keeps the last lines
// of text, and at most every 50 ms (the refresh the latency bound allows)
// scrolls by the lines that came and draws only them with the pane's font. No
// document, no caret, no selection, no worker thread. bench_screen runs it on
// its X server with the same feed as the program and prints its cost next to
// the program's, as the floor any pane built on Qt widgets stands on here.
// It wakes twice per refresh at most: data that arrives while a refresh is
// due waits in the pseudo-terminal and is read just before the refresh.
//
// With --hex every byte shows as two hexadecimal digits and a blank, the
// lines wrapped at the pane's width, as in the HEX display.
//
// Usage: bench_scroll_floor [--hex] <pseudo-terminal>. Not run by the tests.

#include "ui/PaneFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRefreshMs = 50;
constexpr std::size_t kLinesKept = 200;

class FloorPane : public QWidget {
public:
    FloorPane(int fd, bool hex) : m_fd(fd), m_hex(hex), m_notifier(fd, QSocketNotifier::Read) {
        setFont(ruvo::PaneFont());
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_lineHeight = QFontMetrics(font()).lineSpacing();
        m_lines.emplace_back();
        m_refresh.setSingleShot(true);
        m_refresh.setTimerType(Qt::PreciseTimer);
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            m_notifier.setEnabled(false);
            m_refresh.start(kRefreshMs);
        });
        connect(&m_refresh, &QTimer::timeout, this, [this] {
            Read();
            Show();
            m_notifier.setEnabled(true);
        });
    }

private:
    void Read() {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                Take(buffer[i]);
            }
        }
    }

    void Take(char c) {
        if (m_hex) {
            static const char digits[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            if (m_lines.back().size() + 3 > m_hexLineChars) {
                NewLine();
            }
            m_lines.back().append(QLatin1Char(digits[byte >> 4]));
            m_lines.back().append(QLatin1Char(digits[byte & 15]));
            m_lines.back().append(QLatin1Char(' '));
            return;
        }
        if (c == '\r') {
            return;
        }
        if (c == '\n') {
            NewLine();
            return;
        }
        m_lines.back().append(QLatin1Char(c));
    }

    void NewLine() {
        m_lines.emplace_back();
        ++m_newLines;
        if (m_lines.size() > kLinesKept) {
            m_lines.pop_front();
        }
    }

    void resizeEvent(QResizeEvent* /*event*/) override {
        const QFontMetricsF metrics(font());
        m_hexLineChars = static_cast<qsizetype>((width() - 20) / metrics.horizontalAdvance("0"));
    }

    void Show() {
        const int shown = height() / m_lineHeight + 1;
        if (m_newLines >= shown) {
            update();
        } else {
            if (m_newLines > 0) {
                scroll(0, -m_newLines * m_lineHeight);
            }
            const int changed = (m_newLines + 1) * m_lineHeight;
            update(QRect(0, height() - changed - m_lineHeight, width(), changed + m_lineHeight));
        }
        m_newLines = 0;
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect area = event->rect();
        painter.fillRect(area, palette().base());
        painter.setPen(palette().text().color());
        const int ascent = QFontMetrics(font()).ascent();
        int top = height() - m_lineHeight; // the newest line at the bottom
        for (auto line = m_lines.rbegin(); line != m_lines.rend() && top + m_lineHeight > 0;
             ++line, top -= m_lineHeight) {
            if (top <= area.bottom() && top + m_lineHeight > area.top()) {
                painter.drawText(10, top + ascent, *line);
            }
        }
    }

    int m_fd;
    bool m_hex;
    qsizetype m_hexLineChars = 80;
    QSocketNotifier m_notifier;
    QTimer m_refresh;
    std::deque<QString> m_lines;
    int m_lineHeight = 1;
    int m_newLines = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool hex = argc > 2 && std::strcmp(argv[1], "--hex") == 0;
    const char* path = argv[argc - 1];
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scroll_floor [--hex] <pseudo-terminal>\n");
        return 2;
    }
    const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror(path);
        return 1;
    }
    FloorPane pane(fd, hex);
    pane.resize(585, 195);
    pane.show();
    return app.exec();
}
