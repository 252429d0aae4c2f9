// A view that repaints only what its changes touched must show exactly what a
// full repaint shows. Each case streams changes into a real view on the
// offscreen platform, as a display sink does, and after every change compares
// the window's backing store (what is on screen) with a fresh rendering of the
// whole view, scroll bar included. The position bookkeeping is checked on its own.

#include "edit/ChangeRepaint.h"
#include "KeepPictures.h"
#include "ScreenWait.h"
#include "StreamLines.h"
#include "edit/EditView.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <optional>
#include <string>

namespace ruvo {
namespace {

struct Change {
    int cut = 0; // bytes that leave at the front
    std::string text;
    bool caretToEnd = true;
};

// The i-th change of a case; an empty optional ends it.
using Script = std::function<std::optional<Change>(int step, CEditView& view)>;

} // namespace
} // namespace ruvo

Q_DECLARE_METATYPE(ruvo::Script)

namespace ruvo {
namespace {

void Apply(CEditView& view, const Change& c) {
    view.BeginScreenUpdate();
    view.RemoveFrontAndAppend(c.cut, c.text);
    if (c.caretToEnd) {
        view.SetSel(CEditView::kMaxPos, CEditView::kMaxPos);
        view.ScrollCaret();
    }
    view.EndScreenUpdate();
}

// The whole window as it is on screen: the viewport and the scroll bar.
QImage OnScreen(CEditView& view) {
    const QImage window = QGuiApplication::primaryScreen()->grabWindow(view.winId()).toImage();
    return window.copy(QRect(QPoint(0, 0), view.size())).convertToFormat(QImage::Format_RGB32);
}

QImage Fresh(CEditView& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Waits for the repaints on their way; true when the screen shows what a full
// repaint shows. Otherwise the two pictures are kept and named in `kept`.
bool ShowsWhatAFullRepaintShows(CEditView& view, QString& kept) {
    QImage shown;
    QImage fresh;
    if (WaitUntilAlike([&] { return OnScreen(view); }, [&] { return Fresh(view); }, shown, fresh)) {
        return true;
    }
    kept = KeepPictures(QStringLiteral("change-repaint"), shown, QStringLiteral("shown.png"), fresh,
                        QStringLiteral("fresh.png"));
    return false;
}

} // namespace

class ChangeRepaintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QApplication::setCursorFlashTime(0); // the caret holds still between the two pictures
    }

    void partialRepaintShowsWhatAFullOneShows_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<Script>("script");
        const auto lines = QString::fromStdString(StreamLines(0, 300));
        QTest::newRow("stream at the bottom")
            << lines << Script([](int step, CEditView&) -> std::optional<Change> {
                   if (step == 40) {
                       return std::nullopt;
                   }
                   const std::string text = StreamLines(1000 + step * 2, 1 + step % 3);
                   return Change{static_cast<int>(text.size()), text};
               });
        QTest::newRow("parts of a line")
            << lines << Script([](int step, CEditView&) -> std::optional<Change> {
                   if (step == 60) {
                       return std::nullopt;
                   }
                   const std::string all = StreamLines(2000, 30);
                   const std::string text = all.substr(static_cast<std::size_t>(step) * 7, 7);
                   return Change{static_cast<int>(text.size()), text};
               });
        QTest::newRow("lines that wrap")
            << lines << Script([](int step, CEditView&) -> std::optional<Change> {
                   if (step == 25) {
                       return std::nullopt;
                   }
                   const std::string text =
                       StreamLines(step, 1, std::string(150 + step * 13, 'w') + "\r\n");
                   return Change{step * 11, text};
               });
        QTest::newRow("more than a screen at once")
            << lines << Script([](int step, CEditView&) -> std::optional<Change> {
                   if (step == 6) {
                       return std::nullopt;
                   }
                   const std::string text = StreamLines(step * 100, 60 + step);
                   return Change{static_cast<int>(text.size()) / 2, text};
               });
        QTest::newRow("scrolled up while the stream goes on")
            << lines << Script([](int step, CEditView& view) -> std::optional<Change> {
                   if (step == 30) {
                       return std::nullopt;
                   }
                   if (step == 0) {
                       view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
                   }
                   const std::string text = StreamLines(3000 + step, 2);
                   return Change{step % 2 == 0 ? 0 : static_cast<int>(text.size()), text, false};
               });
        QTest::newRow("a selection while the stream goes on")
            << lines << Script([](int step, CEditView& view) -> std::optional<Change> {
                   if (step == 30) {
                       return std::nullopt;
                   }
                   if (step == 0) {
                       const int end = view.GetWindowTextLength();
                       view.SetSel(end - 700, end - 300);
                   }
                   const std::string text = StreamLines(4000 + step, 1);
                   return Change{static_cast<int>(text.size()), text, false};
               });
        QTest::newRow("from an empty pane")
            << QString() << Script([](int step, CEditView&) -> std::optional<Change> {
                   if (step == 40) {
                       return std::nullopt;
                   }
                   return Change{0, StreamLines(step, 1)};
               });
        QTest::newRow("CR and LF apart, control names")
            << lines << Script([](int step, CEditView&) -> std::optional<Change> {
                   if (step == 40) {
                       return std::nullopt;
                   }
                   static const char* const parts[] = {"<STX>data", "\r", "\n", "ｱｲｳ漢字", "\r"};
                   const std::string text = parts[step % 5];
                   return Change{static_cast<int>(text.size()), text};
               });
        QTest::newRow("everything cut")
            << lines << Script([](int step, CEditView& view) -> std::optional<Change> {
                   if (step == 4) {
                       return std::nullopt;
                   }
                   return Change{view.GetWindowTextLength(),
                                 step % 2 == 0 ? StreamLines(step, 3) : ""};
               });
    }

    void partialRepaintShowsWhatAFullOneShows() {
        QFETCH(QString, start);
        QFETCH(Script, script);
        CEditView view;
        view.resize(420, 260);
        view.SetWindowText(start.toStdString());
        view.SetSel(CEditView::kMaxPos, CEditView::kMaxPos);
        view.ScrollCaret();
        view.show();
        // Shown, and wrapped for its width (the text came while it was hidden).
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(QTest::qWaitFor([&] { return !view.IsRewrapPending(); }, kScreenWaitMs));
        QString kept;
        QVERIFY2(ShowsWhatAFullRepaintShows(view, kept),
                 qPrintable(QStringLiteral("at the start (%1)").arg(kept)));
        for (int step = 0;; ++step) {
            const std::optional<Change> change = script(step, view);
            if (!change) {
                break;
            }
            Apply(view, *change);
            QVERIFY2(ShowsWhatAFullRepaintShows(view, kept),
                     qPrintable(
                         QStringLiteral("step %1 shows something else (%2)").arg(step).arg(kept)));
        }
    }

    void positionsFollowTheChanges() {
        // The bookkeeping of one group: text put in at 10, then 5 taken at 0.
        QWidget viewport;
        QScrollBar bar;
        QTextDocument document;
        ChangeRepaint::Access access;
        access.viewport = &viewport;
        access.scrollBar = &bar;
        access.document = &document;
        viewport.show();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewport));
        document.setPlainText(QString(40, QLatin1Char('x')));
        access.firstVisibleBlock = [&] { return document.firstBlock(); };
        access.blockRect = [](const QTextBlock&) { return QRectF(0, 0, 10, 10); };
        access.selection = [] { return std::pair<int, int>(0, 0); };
        ChangeRepaint tracked(access);
        tracked.Begin();
        tracked.Changed(10, 0, 4);
        tracked.Changed(0, 5, 0);
        struct {
            int old;
            int now;
        } const cases[] = {{0, 0}, {3, 0}, {5, 0}, {9, 4}, {10, 9}, {20, 19}, {39, 38}};
        for (const auto& c : cases) {
            QCOMPARE(tracked.Map(c.old), c.now);
        }
        QVERIFY(tracked.Touches(5, 8));    // the inserted text, now at 5..9
        QVERIFY(tracked.Touches(0, 0));    // where the front went
        QVERIFY(!tracked.Touches(10, 30)); // text that only moved
        tracked.End();
    }
};

} // namespace ruvo

QTEST_MAIN(ruvo::ChangeRepaintTest)
#include "ChangeRepaintTest.moc"
