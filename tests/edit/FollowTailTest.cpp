// A pane that follows a stream without updating its widget's document must
// look and answer exactly like one that updates it. Each case streams the same
// changes into two views side by side in one window (another widget has the
// focus, as in the main window): one follows quietly, the twin takes every
// change into its document. After every change the two must show the same
// pixels and scroll bar, and whatever needs the widget (reading lines, a
// click, the scroll bar, a resize) must find the document up to date.

#include "Cp932Lines.h"
#include "KeepPictures.h"
#include "ScreenWait.h"
#include "StreamLines.h"
#include "edit/EditView.h"
#include "edit/TailLines.h"
#include "ui/PaneFont.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ruvo {
namespace {

// Bytes as the HEX display shows them: "xx " cells, no line breaks.
std::string HexCells(int first, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = first; i < first + n; ++i) {
        const int b = (i * 37) & 0xFF;
        out += {digits[b >> 4], digits[b & 15], ' '};
    }
    return out;
}

struct Change {
    int cut = 0; // bytes that leave at the front
    std::string text;
};

using Script = std::function<std::optional<Change>(int step)>;

} // namespace
} // namespace ruvo

Q_DECLARE_METATYPE(ruvo::Script)

namespace ruvo {
namespace {

// The follower and its twin in one window, a line edit holding the focus, and
// a third view that is given the follower's whole text at once when asked.
struct Twins {
    QWidget window;
    CEditView* view = new CEditView(&window);
    CEditView* twin = new CEditView(&window);
    CEditView* whole = new CEditView(&window);
    QLineEdit* focus = new QLineEdit(&window);

    explicit Twins(const std::string& start) {
        window.resize(1350, 320);
        view->setGeometry(0, 0, 420, 260);
        twin->setGeometry(450, 0, 420, 260);
        whole->setGeometry(900, 0, 420, 260);
        focus->setGeometry(0, 280, 200, 30);
        for (CEditView* v : {view, twin, whole}) {
            v->SetWindowText(start);
            v->SetSel(CEditView::kMaxPos, CEditView::kMaxPos);
            v->ScrollCaret();
        }
        window.show();
        focus->setFocus();
    }

    // Shown, and every view wrapped for its width.
    bool Settled() {
        const auto wrapped = [this] {
            return !view->IsRewrapPending() && !twin->IsRewrapPending() &&
                   !whole->IsRewrapPending();
        };
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor(wrapped, kScreenWaitMs);
    }

    void Apply(const Change& c) {
        view->FollowAppend(c.cut, c.text);
        twin->BeginScreenUpdate();
        twin->RemoveFrontAndAppend(c.cut, c.text);
        twin->SetSel(CEditView::kMaxPos, CEditView::kMaxPos);
        twin->ScrollCaret();
        twin->EndScreenUpdate();
    }

    static QImage Shown(CEditView* v) {
        const QImage all =
            QGuiApplication::primaryScreen()->grabWindow(v->window()->winId()).toImage();
        return all.copy(v->geometry()).convertToFormat(QImage::Format_RGB32);
    }

    // The follower's bytes, given to the third view at once, the caret at
    // the end, scrolled to where the follower is.
    void ShowWhole() {
        whole->SetWindowText(view->GetWindowText());
        whole->SetSel(CEditView::kMaxPos, CEditView::kMaxPos);
        whole->verticalScrollBar()->setValue(view->verticalScrollBar()->value());
    }

    QString Name(const CEditView* v) const {
        return v == view   ? QStringLiteral("view")
               : v == twin ? QStringLiteral("twin")
                           : QStringLiteral("whole");
    }

    // Waits for the repaints on their way; true when the two (the follower
    // and its twin unless given) show the same.
    bool Alike(const QString& what, CEditView* first = nullptr, CEditView* second = nullptr) {
        first = first != nullptr ? first : view;
        second = second != nullptr ? second : twin;
        QImage a;
        QImage b;
        const bool same =
            WaitUntilAlike([&] { return Shown(first); }, [&] { return Shown(second); }, a, b);
        if (!same) {
            const QString kept =
                KeepPictures(QStringLiteral("follow-tail"), a, Name(first) + QStringLiteral(".png"),
                             b, Name(second) + QStringLiteral(".png"));
            qWarning("%s: the two views show different pixels (%s)", qPrintable(what),
                     qPrintable(kept));
        }
        return same;
    }

    QString Bars() const {
        QString out;
        for (const CEditView* v : {view, twin}) {
            const QScrollBar* b = v->verticalScrollBar();
            out += QStringLiteral("[%1 of %2, page %3, lines %4] ")
                       .arg(b->value())
                       .arg(b->maximum())
                       .arg(b->pageStep())
                       .arg(v->document()->blockCount());
        }
        return out;
    }

    bool SameBar() const {
        const QScrollBar* a = view->verticalScrollBar();
        const QScrollBar* b = twin->verticalScrollBar();
        return a->value() == b->value() && a->maximum() == b->maximum() &&
               a->pageStep() == b->pageStep();
    }
};

QString Plain(CEditView* v) {
    return v->toPlainText();
}

// What printing the view gives, as the document's print command prints it
// (the pane brought up to date first), without the time it was made.
QByteArray Printed(CEditView* v) {
    v->SyncWidget();
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        v->print(&writer);
    }
    static const QRegularExpression made(QStringLiteral("/CreationDate \\([^)]*\\)"));
    return QString::fromLatin1(pdf.data()).remove(made).toLatin1();
}

// Something that needs the widget, done to the follower and its twin alike.
using Touch = std::function<void(Twins&)>;

} // namespace
} // namespace ruvo

Q_DECLARE_METATYPE(ruvo::Touch)

namespace ruvo {

class FollowTailTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); }

    void followingShowsWhatTheWidgetShows_data() {
        QTest::addColumn<std::string>("start"); // the bytes
        QTest::addColumn<Script>("script");
        QTest::addColumn<bool>("follows");
        // Whether it shows as the same bytes given at once: not where a cut at
        // the front falls inside a wrapped line, which keeps its breaks.
        QTest::addColumn<bool>("asWhole");
        const std::string lines = StreamLines(0, 300);
        QTest::newRow("a line or three a time")
            << lines << Script([](int step) -> std::optional<Change> {
                   if (step == 40) {
                       return std::nullopt;
                   }
                   const std::string text = StreamLines(1000 + step * 2, 1 + step % 3);
                   return Change{static_cast<int>(text.size()), text};
               })
            << true << true;
        QTest::newRow("parts of a line") << lines << Script([](int step) -> std::optional<Change> {
            if (step == 60) {
                return std::nullopt;
            }
            const std::string text =
                StreamLines(2000, 30).substr(static_cast<std::size_t>(step) * 7, 7);
            return Change{static_cast<int>(text.size()), text};
        }) << true << true;
        QTest::newRow("fewer lines than went at the front")
            << lines << Script([](int step) -> std::optional<Change> {
                   if (step == 30) {
                       return std::nullopt;
                   }
                   const std::string text = step % 3 == 0 ? StreamLines(step, 2) : "abc";
                   return Change{step % 3 == 1 ? 90 : static_cast<int>(text.size()), text};
               })
            << true << true;
        QTest::newRow("lines that wrap") << lines << Script([](int step) -> std::optional<Change> {
            if (step == 25) {
                return std::nullopt;
            }
            const std::string text =
                StreamLines(step, 1, std::string(150 + step * 13, 'w') + " end\r\n");
            return Change{step * 11, text};
        }) << true << false;
        QTest::newRow("hex cells")
            << HexCells(0, 3000) << Script([](int step) -> std::optional<Change> {
                   if (step == 30) {
                       return std::nullopt;
                   }
                   const std::string text = HexCells(5000 + step * 40, 17 + step * 9);
                   return Change{static_cast<int>(text.size()), text};
               })
            << true << false;
        QTest::newRow("more than a screen at once")
            << lines << Script([](int step) -> std::optional<Change> {
                   if (step == 6) {
                       return std::nullopt;
                   }
                   const std::string text = StreamLines(step * 100, 60 + step);
                   return Change{static_cast<int>(text.size()) / 2, text};
               })
            << true << true;
        QTest::newRow("CR and LF apart, kana and kanji")
            << lines << Script([](int step) -> std::optional<Change> {
                   if (step == 40) {
                       return std::nullopt;
                   }
                   static const char* const parts[] = {"<STX>data", "\r", "\n",
                                                       "\xb1\xb2\xb3\x8a\xbf\x8e\x9a", "\r"};
                   const std::string text = parts[step % 5];
                   return Change{static_cast<int>(text.size()), text};
               })
            << true << true;
        QTest::newRow("CP932 lines a byte at a time")
            << lines << Script([](int step) -> std::optional<Change> {
                   static const std::string bytes = Cp932Lines(0, 4);
                   if (step == static_cast<int>(bytes.size())) {
                       return std::nullopt;
                   }
                   return Change{1, bytes.substr(static_cast<std::size_t>(step), 1)};
               })
            << true << true;
        // Lines with a character of a taller font (U+FFFD comes from
        // another font) stand further apart while they are on screen.
        QTest::newRow("bytes without a character now and then")
            << lines << Script([](int step) -> std::optional<Change> {
                   if (step == 50) {
                       return std::nullopt;
                   }
                   const std::string text = step % 25 < 2 ? "\x80 line\r\n" : StreamLines(step, 1);
                   return Change{static_cast<int>(text.size()), text};
               })
            << true << true;
        // Every line but one now and then holds such a character: following
        // begins among the taller lines.
        std::string tall;
        for (int i = 0; i < 300; ++i) {
            tall += "\r\n\x80 frame " + std::to_string(i);
        }
        QTest::newRow("a line of the font's own among taller ones")
            << tall << Script([](int step) -> std::optional<Change> {
                   if (step == 30) {
                       return std::nullopt;
                   }
                   const std::string text =
                       step % 10 == 4 ? "\r\nOK" : "\r\n\x80 frame " + std::to_string(step);
                   return Change{static_cast<int>(text.size()), text};
               })
            << true << true;
        QTest::newRow("a short pane never follows")
            << std::string() << Script([](int step) -> std::optional<Change> {
                   if (step == 10) {
                       return std::nullopt;
                   }
                   return Change{0, StreamLines(step, 1)};
               })
            << false << true;
    }

    void followingShowsWhatTheWidgetShows() {
        QFETCH(std::string, start);
        QFETCH(Script, script);
        QFETCH(bool, follows);
        QFETCH(bool, asWhole);
        Twins twins(start);
        QVERIFY(twins.Settled());
        QVERIFY(twins.Alike(QStringLiteral("start")));
        bool followed = false;
        for (int step = 0;; ++step) {
            const std::optional<Change> change = script(step);
            if (!change) {
                break;
            }
            twins.Apply(*change);
            followed = followed || twins.view->IsFollowingQuietly();
            QVERIFY2(
                twins.SameBar(),
                qPrintable(QStringLiteral("scroll bar, step %1: %2").arg(step).arg(twins.Bars())));
            QVERIFY(twins.Alike(QStringLiteral("step %1").arg(step)));
            QCOMPARE(twins.view->GetWindowText(), twins.twin->GetWindowText());
        }
        QCOMPARE(followed, follows);
        if (asWhole) {
            // However the bytes came, they show as the whole text given at once.
            twins.ShowWhole();
            QVERIFY(twins.Alike(QStringLiteral("the whole text at once"), twins.view, twins.whole));
        }
        twins.view->SyncWidget();
        QVERIFY(!twins.view->IsFollowingQuietly());
        QCOMPARE(Plain(twins.view), Plain(twins.twin));
        QVERIFY2(twins.SameBar(), qPrintable(twins.Bars()));
        QVERIFY(twins.Alike(QStringLiteral("brought up to date")));
        // A click into the pane, following again, finds the widget showing
        // what following showed.
        const std::string more = StreamLines(9000, 1);
        twins.Apply(Change{static_cast<int>(more.size()), more});
        for (CEditView* v : {twins.view, twins.twin}) {
            v->setFocusPolicy(Qt::NoFocus); // only one of them could show the caret
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(120, 200));
        }
        QVERIFY(!twins.view->IsFollowingQuietly());
        QVERIFY(twins.Alike(QStringLiteral("clicked")));
    }

    void splitCharactersShowAsTheWholeText() {
        // CP932 lines a byte at a time: a character whose two bytes came
        // apart shows, after a click too, and prints as the same bytes given
        // at once, whether the pane follows quietly or takes each piece into
        // its document (the twin).
        Twins twins(StreamLines(0, 300));
        QVERIFY(twins.Settled());
        const std::string bytes = Cp932Lines(0, 6);
        bool followed = false;
        for (char b : bytes) {
            twins.Apply(Change{1, std::string(1, b)});
            followed = followed || twins.view->IsFollowingQuietly();
        }
        QVERIFY(followed);
        twins.ShowWhole();
        QVERIFY(twins.Alike(QStringLiteral("following"), twins.view, twins.whole));
        QVERIFY(twins.Alike(QStringLiteral("not following"), twins.twin, twins.whole));
        for (CEditView* v : {twins.view, twins.whole}) {
            v->setFocusPolicy(Qt::NoFocus); // only one of them could show the caret
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(120, 200));
        }
        QVERIFY(!twins.view->IsFollowingQuietly());
        QVERIFY(twins.Alike(QStringLiteral("clicked"), twins.view, twins.whole));
        const QByteArray whole = Printed(twins.whole);
        QVERIFY(whole.startsWith("%PDF"));
        QVERIFY(Printed(twins.view) == whole);
        QVERIFY(Printed(twins.twin) == whole);
    }

    void glyphsSideBySideAreWhereALayoutPutsThem() {
        TailLines::Geometry geometry;
        geometry.font = PaneFont();
        geometry.option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        geometry.margin = 10;
        geometry.lineWidth = 400;
        TailLines lines;
        lines.SetGeometry(geometry);
        struct Case {
            const char16_t* text;
            bool sideBySide; // false: must go through a layout
        };
        const Case cases[] = {
            {u"line 12 T=34 status OK the quick brown fox", true},
            {u"0a ff 3c 7e 00 ", true},
            {u"AVAVA WAW To. fi fl ffi", true},
            {u"", true},
            {u"\uff71\uff72\uff73 \u6f22\u5b57 \u3042", false},
            {u"tab\there", false},
            {u"\u05d0\u05d1 right to left", false},
            {u"\ufffd", false},
        };
        for (const Case& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            const std::optional<QGlyphRun> run = lines.GlyphsFor(text);
            if (c.sideBySide) {
                QVERIFY2(run.has_value(), qPrintable(text));
            } else if (QStringView(c.text).startsWith(u"tab") || text.startsWith(QChar(0x05d0))) {
                QVERIFY2(!run.has_value(), qPrintable(text));
            }
            if (!run) {
                continue; // kana and kanji take the fast way only if the font has them
            }
            QTextLayout layout(text, geometry.font);
            layout.setTextOption(geometry.option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLeadingIncluded(true);
            line.setLineWidth(geometry.lineWidth);
            line.setPosition(QPointF(geometry.margin, 0));
            layout.endLayout();
            QList<quint32> glyphs;
            QList<QPointF> positions;
            for (const QGlyphRun& r : layout.glyphRuns()) {
                QCOMPARE(r.rawFont(), run->rawFont());
                glyphs += r.glyphIndexes();
                positions += r.positions();
            }
            QCOMPARE(run->glyphIndexes(), glyphs);
            QCOMPARE(run->positions(), positions);
        }
    }

    void whatNeedsTheWidgetFindsItUpToDate_data() {
        QTest::addColumn<Touch>("touch");
        QTest::newRow("reading a line") << Touch([](Twins& t) {
            QCOMPARE(t.view->GetLine(t.view->GetLineCount() - 2),
                     t.twin->GetLine(t.twin->GetLineCount() - 2));
            QCOMPARE(t.view->LineIndex(5), t.twin->LineIndex(5));
        });
        QTest::newRow("a click") << Touch([](Twins& t) {
            for (CEditView* v : {t.view, t.twin}) {
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
            }
        });
        QTest::newRow("a selection dragged") << Touch([](Twins& t) {
            for (CEditView* v : {t.view, t.twin}) {
                QTest::mousePress(v->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
                QMouseEvent move(QEvent::MouseMove, QPointF(200, 70),
                                 v->viewport()->mapToGlobal(QPointF(200, 70)), Qt::NoButton,
                                 Qt::LeftButton, {});
                QApplication::sendEvent(v->viewport(), &move);
                QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, QPoint(200, 70));
            }
            int start = 0;
            int end = 0;
            t.twin->GetSel(start, end);
            QVERIFY(start < end);
        });
        QTest::newRow("the focus") << Touch([](Twins& t) {
            t.view->setFocus();
            QCoreApplication::processEvents();
        });
        QTest::newRow("the scroll bar moved") << Touch([](Twins& t) {
            t.view->verticalScrollBar()->setValue(40);
            t.twin->verticalScrollBar()->setValue(40);
        });
        QTest::newRow("a wheel") << Touch([](Twins& t) {
            for (CEditView* v : {t.view, t.twin}) {
                QWheelEvent wheel(QPointF(30, 30), v->viewport()->mapToGlobal(QPointF(30, 30)), {},
                                  QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
                QApplication::sendEvent(v->viewport(), &wheel);
            }
        });
        QTest::newRow("a resize") << Touch([](Twins& t) {
            t.view->resize(300, 200);
            t.twin->resize(300, 200);
            QTRY_COMPARE(t.view->GetLineCount(), t.twin->GetLineCount());
        });
    }

    void whatNeedsTheWidgetFindsItUpToDate() {
        QFETCH(Touch, touch);
        Twins twins(StreamLines(0, 300));
        QVERIFY(twins.Settled());
        for (int step = 0; step < 5; ++step) {
            const std::string text = StreamLines(500 + step, 2);
            twins.Apply(Change{static_cast<int>(text.size()), text});
        }
        QVERIFY(twins.view->IsFollowingQuietly());
        int start = -1;
        int end = -1;
        twins.view->GetSel(start, end); // the caret at the end, without the widget
        QCOMPARE(start, twins.view->GetWindowTextLength());
        QCOMPARE(end, start);
        QVERIFY(twins.view->IsFollowingQuietly());
        touch(twins);
        QVERIFY(!twins.view->IsFollowingQuietly());
        QCOMPARE(Plain(twins.view), Plain(twins.twin));
        QCOMPARE(twins.view->verticalScrollBar()->value(),
                 twins.twin->verticalScrollBar()->value());
        int twinStart = -1;
        int twinEnd = -1;
        twins.view->GetSel(start, end);
        twins.twin->GetSel(twinStart, twinEnd);
        QCOMPARE(start, twinStart); // a click or drag lands on the same characters
        QCOMPARE(end, twinEnd);
    }
};

} // namespace ruvo

QTEST_MAIN(ruvo::FollowTailTest)
#include "FollowTailTest.moc"
