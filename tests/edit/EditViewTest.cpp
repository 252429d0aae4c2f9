// The byte-position edit view: whole text, selection, replacement, displayed
// lines and input, checked against what the widget itself shows.

#include "edit/EditView.h"
#include "Cp932Lines.h"
#include "ui/Cp932Codec.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using ruvo::CEditView;

namespace {

using Edits = std::function<void(CEditView&)>;

// The length is passed because a literal with a zero byte inside would end at that zero if it were
// converted directly.
std::string Bytes(const char* s, std::size_t n) {
    return std::string(s, n);
}

// The displayed lines as the widget lays them out: text of each line.
std::vector<QString> WidgetLines(CEditView& view) {
    std::vector<QString> lines;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(view.document()->documentLayout());
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
        // The layout works lazily: a block that has not been laid out yet reports no lines, so it
        // is laid out before its lines are counted.
        layout->ensureBlockLayout(b);
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            lines.push_back(b.text().mid(line.textStart(), line.textLength()));
        }
    }
    return lines;
}

// Types text the way a keyboard with an input method would: one key event
// per character, carrying the character.
void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // The key code says nothing here, so what arrives is decided by the event's text alone.
        // sendEvent delivers at once, so the edit is done when it returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// What the widget shows for the bytes: each character it shows with the
// first byte it stands for, the soft breaks of wrapping left out (they stand
// for no byte and are never put before a hard break).
std::vector<std::pair<int, QChar>> Reading(const CEditView& view) {
    // Goes over the widget's characters and asks the view for the byte behind each. For "x\r\ny"
    // the result is (0, x), (1, line feed), (3, y): CR LF is one shown character that stands at
    // the CR.
    const QString shown = view.toPlainText();
    const std::string& bytes = view.Text();
    std::vector<std::pair<int, QChar>> out;
    for (int w = 0; w < shown.size(); ++w) {
        const int b = view.ByteFromWidgetPos(w);
        // A shown line feed is a hard break when its byte is CR or LF. The size test comes first
        // because a position may map to the end of the text, where there is no byte to read.
        const bool hard =
            b < static_cast<int>(bytes.size()) && (bytes[static_cast<std::size_t>(b)] == '\r' ||
                                                   bytes[static_cast<std::size_t>(b)] == '\n');
        if (shown[w] != QLatin1Char('\n') || hard) {
            out.emplace_back(b, shown[w]);
        }
    }
    return out;
}

} // namespace

// Lets the std::function be a column of a data table and be fetched by QFETCH. The macro has to
// stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Edits)

class EditViewTest : public QObject {
    Q_OBJECT

    CEditView* m_view = nullptr;

private slots:
    // Runs before each test function and each data row, so no text, undo history or limit carries
    // over. The pixel-sized font and the fixed width decide where lines wrap, and the tests that
    // count wrapped lines lean on that.
    void init() {
        m_view = new CEditView;
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPixelSize(14);
        m_view->setFont(font);
        m_view->resize(320, 400);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }
    void cleanup() {
        delete m_view;
        m_view = nullptr;
    }

    void wholeText() {
        QCOMPARE(m_view->GetWindowTextLength(), 0);
        const std::string text = Bytes("a\x82\xa0\r\n\x00z", 7);
        m_view->SetWindowText(text);
        QCOMPARE(m_view->GetWindowText(), text);
        QCOMPARE(m_view->GetWindowTextLength(), 7);
        // a, あ, break, the zero byte as one replacement character, z
        QCOMPARE(m_view->toPlainText(), QString::fromUtf8("a\xe3\x81\x82\n\xef\xbf\xbdz"));
        // Leaves a selection behind in the old text, to show that SetWindowText drops it: both
        // ends must read 0 afterwards, not 1 and 3.
        m_view->SetSel(1, 3);
        m_view->SetWindowText("xy");
        // The variables start at -1, which no expected result here uses, so a GetSel that wrote
        // nothing would fail the comparison.
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, 0);
        QCOMPARE(e, 0);
        m_view->SetWindowText("");
        QCOMPARE(m_view->GetWindowTextLength(), 0);
    }

    // The caret has its own column because start and end alone do not tell the direction of a
    // selection.
    void selection_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("wantStart");
        QTest::addColumn<int>("wantEnd");
        QTest::addColumn<int>("wantCaret");
        // Text: a あ CR LF b -> bytes 0 1-2 3-4 5, length 6.
        QTest::newRow("plain") << 1 << 3 << 1 << 3 << 3;
        // The first argument is the anchor and the second the caret. GetSel reports the ends in
        // rising order, 1 and 3, while the caret stays at 1.
        QTest::newRow("reversed") << 3 << 1 << 1 << 3 << 1;
        QTest::newRow("caret") << 5 << 5 << 5 << 5 << 5;
        // Byte 2 is the trail byte of the character at 1, so the position moves back to 1. In the
        // next row byte 4 is the LF of the break at 3 and moves back to 3: a position never rests
        // inside a unit.
        QTest::newRow("inside double-byte") << 2 << 2 << 1 << 1 << 1;
        QTest::newRow("inside CR LF") << 4 << 4 << 3 << 3 << 3;
        // An end past the text is cut to its length, 6. A negative end in the next row means the
        // end of the text as well, and kMaxPos for both puts the caret there with nothing
        // selected.
        QTest::newRow("end beyond") << 5 << 100 << 5 << 6 << 6;
        QTest::newRow("negative end") << 0 << -1 << 0 << 6 << 6;
        QTest::newRow("both largest") << CEditView::kMaxPos << CEditView::kMaxPos << 6 << 6 << 6;
    }
    void selection() {
        QFETCH(int, start);
        QFETCH(int, end);
        m_view->SetWindowText("a\x82\xa0\r\nb");
        m_view->SetSel(start, end);
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QTEST(s, "wantStart");
        QTEST(e, "wantEnd");
        // Reads the caret from the widget's own cursor and turns it back into a byte position, so
        // the widget is checked too and not just what GetSel reports.
        QTEST(m_view->ByteFromWidgetPos(m_view->textCursor().position()), "wantCaret");
    }

    void negativeStartDropsSelection() {
        m_view->SetWindowText("abcdef");
        m_view->SetSel(1, 4);
        // A negative start collapses the selection to where it ended, at 4. The second argument
        // plays no part: 0 does not move the caret to the front.
        m_view->SetSel(-1, 0);
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, 4);
        QCOMPARE(e, 4);
    }

    void replaceSel() {
        m_view->SetWindowText("abcdef");
        m_view->SetSel(2, 4);
        // Three bytes take the place of two at position 2, so the caret ends at 2 + 3 = 5. The
        // true asks for an undo step, which the lines below take back.
        m_view->ReplaceSel("\x82\xa0X", true);
        QCOMPARE(m_view->GetWindowText(), std::string("ab\x82\xa0Xef"));
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, 5);
        QCOMPARE(e, 5);
        QVERIFY(m_view->CanUndo());
        m_view->Undo();
        QCOMPARE(m_view->GetWindowText(), std::string("abcdef"));
        // Received data cannot be undone, nor anything before it.
        m_view->SetSel(CEditView::kMaxPos, CEditView::kMaxPos);
        m_view->ReplaceSel("gh", false);
        QCOMPARE(m_view->GetWindowText(), std::string("abcdefgh"));
        QVERIFY(!m_view->CanUndo());
    }

    void splitCharactersReadAsTheWholeText_data() {
        // However the bytes came, the pane reads them as it reads the whole
        // text given at once: a character whose bytes came in two pieces is
        // one character, and so is a pair that an edit or a cut at the front
        // brings together.
        QTest::addColumn<Edits>("edits");
        // Builds an edit that sends the bytes one at a time, so each double-byte character arrives
        // with its lead byte alone first. The bytes are captured by value because the function
        // runs after this one has returned.
        const auto appendEach = [](const std::string& bytes) {
            return Edits([bytes](CEditView& v) {
                for (char b : bytes) {
                    v.AppendBytes(std::string(1, b));
                }
            });
        };
        QTest::newRow("lead and trail byte apart") << appendEach("a\x82\xa0");
        QTest::newRow("CR and LF apart") << appendEach("x\r\ny");
        QTest::newRow("a trail byte that is ASCII") << appendEach("\x83\x58\x83\x5c\x95\x5c");
        QTest::newRow("CP932 lines a byte at a time") << appendEach(ruvo::Cp932Lines(0, 3));
        // 88 9F 82 A2 78 loses its first byte and must then read as 9F 82, A2, 78. The cut changes
        // the pairing of the bytes behind it, so A2 is left as a single byte.
        QTest::newRow("cut at the front inside a pair") << Edits([](CEditView& v) {
            v.SetWindowText("\x88\x9f\x82\xa2x");
            v.RemoveFront(1); // 9F now leads, and takes 82 as its trail
        });
        // The cut leaves 9F 82, now a pair, so the appended A2 must not join the 82 that was a
        // waiting lead byte before. The text ends as 9F 82, A2, 83 58, the last pair completed by
        // the second append.
        QTest::newRow("cut at the front and append at once") << Edits([](CEditView& v) {
            v.SetWindowText("ab\x88\x9f\x82");
            v.RemoveFrontAndAppend(3, "\xa2\x83");
            v.AppendBytes("\x58");
        });
        QTest::newRow("a deletion brings lead and trail together") << Edits([](CEditView& v) {
            // The literal is written in two parts because a hex escape reads on through all hex
            // digits that follow: in one piece it would swallow the 1A. Removing the 1 puts 82
            // next to 41, the letter A, which can be a trail byte.
            v.SetWindowText("\x82"
                            "1A\x82");
            v.SetSel(1, 2);
            v.ReplaceSel("", true);
        });
        QTest::newRow("a lead byte put before a trail byte") << Edits([](CEditView& v) {
            v.SetWindowText("\xa0\x82\xa0");
            v.SetSel(0, 0);
            v.ReplaceSel("\x82", true); // 82 A0 82 A0: two characters again
        });
        // Undo has to take the pair 82 41 apart again and redo has to join it again, so the
        // reading must be right after a change made by the history as well.
        QTest::newRow("undone and redone") << Edits([](CEditView& v) {
            v.SetWindowText("\x82"
                            "1A");
            v.SetSel(1, 2);
            v.ReplaceSel("", true);
            v.Undo();
            v.Redo();
        });
    }

    void splitCharactersReadAsTheWholeText() {
        QFETCH(Edits, edits);
        // The view must have finished wrapping for its shown width before the edits start, or a
        // rewrap still to come could hide what the edits themselves did to the lines.
        QTRY_VERIFY(!m_view->IsRewrapPending());
        edits(*m_view);
        CEditView whole; // wraps at the same width
        whole.setFont(m_view->font());
        whole.resize(m_view->size());
        whole.show();
        QVERIFY(QTest::qWaitForWindowExposed(&whole));
        QTRY_VERIFY(!whole.IsRewrapPending());
        // The expected result is not written in the rows. A second view with the same font and
        // size gets the final bytes in one go, and what it shows is the measure for the edited
        // one.
        whole.SetWindowText(m_view->GetWindowText());
        QCOMPARE(Reading(*m_view), Reading(whole));
        // Runs up to and including the length, since the end of the text is a valid position too.
        // Positions inside a pair are asked for as well and must come back to the same byte in
        // both views.
        for (int b = 0; b <= m_view->GetWindowTextLength(); ++b) {
            QCOMPARE(m_view->ByteFromWidgetPos(m_view->WidgetPosFromByte(b)),
                     whole.ByteFromWidgetPos(whole.WidgetPosFromByte(b)));
        }
        QCOMPARE(m_view->GetLineCount(), whole.GetLineCount());
    }

    void cutsInsideCharacters() {
        m_view->SetWindowText("\x82\xa0\r\nab");
        m_view->RemoveFront(1); // the trail byte 0xA0 stays, alone
        QCOMPARE(m_view->GetWindowText(), std::string("\xa0\r\nab"));
        QCOMPARE(m_view->toPlainText(), QString::fromUtf8("\xef\xbf\xbd\nab"));
        m_view->RemoveFront(2); // cut between CR and LF: a lone LF, still a break
        QCOMPARE(m_view->GetWindowText(), std::string("\nab"));
        QCOMPARE(m_view->document()->blockCount(), 2);
        QCOMPARE(m_view->LineIndex(1), 1);
    }

    void hardLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd") << QList<int>{0, 4} << QList<int>{2, 2};
        QTest::newRow("lone LF") << QByteArray("ab\ncd\n") << QList<int>{0, 3, 6}
                                 << QList<int>{2, 2, 0};
        QTest::newRow("lone CR") << QByteArray("ab\rcd") << QList<int>{0, 3} << QList<int>{2, 2};
        // Only a CR directly followed by an LF counts as one break. The LF at 3 comes after a
        // complete CR LF and makes an empty line, and the two CRs at 5 and 6 are two breaks with
        // an empty line at 6 between them.
        QTest::newRow("mixed") << QByteArray("a\r\n\nb\r\rc") << QList<int>{0, 3, 4, 6, 7}
                               << QList<int>{1, 0, 1, 0, 1};
        QTest::newRow("double-byte")
            << QByteArray("\x82\xa0\x82\xa2\r\nx") << QList<int>{0, 6} << QList<int>{4, 1};
        QTest::newRow("empty") << QByteArray() << QList<int>{0} << QList<int>{0};
    }
    void hardLines() {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, lengths);
        m_view->SetWindowText(std::string(text.constData(), static_cast<std::size_t>(text.size())));
        QCOMPARE(m_view->GetLineCount(), starts.size());
        for (int i = 0; i < starts.size(); ++i) {
            QCOMPARE(m_view->LineIndex(i), starts[i]);
            // LineLength takes a byte position and not a line number, so the start of the line is
            // passed, unlike LineIndex and GetLine.
            QCOMPARE(m_view->LineLength(starts[i]), lengths[i]);
            QCOMPARE(m_view->LineFromChar(starts[i]), i);
            QCOMPARE(m_view->GetLine(i), std::string(text.constData() + starts[i],
                                                     static_cast<std::size_t>(lengths[i])));
        }
        // The first line number past the end gives -1 and, from GetLine, an empty string.
        QCOMPARE(m_view->LineIndex(static_cast<int>(starts.size())), -1);
        QCOMPARE(m_view->GetLine(static_cast<int>(starts.size())), std::string());
    }

    void caretLineAndSelectionLength() {
        m_view->SetWindowText("abcd\r\nefgh\r\nij");
        m_view->SetSel(7, 7);
        QCOMPARE(m_view->LineFromChar(-1), 1);
        QCOMPARE(m_view->LineIndex(-1), 6);
        QCOMPARE(m_view->LineLength(-1), 4);
        // Selection from line 0 into line 1: unselected bytes on both lines.
        m_view->SetSel(2, 8);
        QCOMPARE(m_view->LineFromChar(-1), 0);
        QCOMPARE(m_view->LineLength(-1), 2 + 2);
        // A reversed selection: the caret's line is the first one.
        m_view->SetSel(13, 7);
        QCOMPARE(m_view->LineFromChar(-1), 1);
        QCOMPARE(m_view->LineIndex(-1), 6);
    }

    void wrappedLines_data() {
        QTest::addColumn<QByteArray>("text");
        QByteArray hex;
        for (int i = 0; i < 200; ++i) {
            // Two hex digits and a blank, 600 bytes in all, so there is a place to break after
            // every third byte.
            hex += QByteArray::number(i % 256, 16).rightJustified(2, '0') + ' ';
        }
        QByteArray kana;
        for (int i = 0; i < 80; ++i) {
            kana += "\x82\xa0\x82\xa2 ";
        }
        QByteArray word(300, 'w'); // no blank: broken anywhere
        QTest::newRow("hex form") << hex;
        QTest::newRow("double-byte") << kana;
        QTest::newRow("one long word") << word;
        // Mixes the three hard breaks with paragraphs long enough to wrap, so line numbers have to
        // count hard and soft breaks together.
        QTest::newRow("paragraphs") << QByteArray("short\r\n") + hex + "\n" + kana + "\rend";
    }
    void wrappedLines() {
        QFETCH(QByteArray, text);
        const std::string bytes(text.constData(), static_cast<std::size_t>(text.size()));
        m_view->SetWindowText(bytes);
        QCOMPARE(m_view->GetWindowText(), bytes);
        // Taken from the widget's layout and not from the view's own line functions, so the two
        // can be checked against each other line by line.
        const std::vector<QString> shown = WidgetLines(*m_view);
        const int count = m_view->GetLineCount();
        QCOMPARE(count, static_cast<int>(shown.size()));
        // Makes sure that the text did wrap. Without it a row that fitted on a few lines would
        // pass and show nothing.
        QVERIFY(count > 3);
        QFontMetricsF metrics(m_view->font());
        for (int i = 0; i < count; ++i) {
            const int start = m_view->LineIndex(i);
            const int length = m_view->LineLength(start);
            QCOMPARE(ruvo::cp932::ToQString(m_view->GetLine(i)),
                     shown[static_cast<std::size_t>(i)]);
            QCOMPARE(static_cast<int>(m_view->GetLine(i).size()), length);
            QCOMPARE(m_view->LineFromChar(start), i);
            // An empty line has no last byte to ask for: start + length - 1 would belong to the
            // line before.
            if (length > 0) {
                QCOMPARE(m_view->LineFromChar(start + length - 1), i);
            }
            // Blanks are trimmed before measuring because a blank at the end of a wrapped line may
            // hang over the edge without being a fault.
            QVERIFY(metrics.horizontalAdvance(shown[static_cast<std::size_t>(i)].trimmed()) <=
                    m_view->viewport()->width());
        }
        // Every byte is on exactly one displayed line: lines and breaks cover the text.
        std::string joined;
        for (int i = 0; i < count; ++i) {
            joined += m_view->GetLine(i);
            // The gap between the end of a line and the start of the next is its break. For
            // "short\r\n" the end is 5 and the next start 7, so two bytes are added; at a soft
            // break the gap is 0. The last line runs to the end of the text.
            const int next =
                i + 1 < count ? m_view->LineIndex(i + 1) : static_cast<int>(bytes.size());
            const int end = m_view->LineIndex(i) + m_view->LineLength(m_view->LineIndex(i));
            joined +=
                bytes.substr(static_cast<std::size_t>(end), static_cast<std::size_t>(next - end));
        }
        QCOMPARE(joined, bytes);
    }

    void appendedTextWrapsLikeSetText() {
        std::string all;
        for (int i = 0; i < 150; ++i) {
            const std::string piece = std::to_string(i) + "A ";
            // The line being filled is wrapped anew as pieces arrive, and a number may reach the
            // edge long after its line began. The result must still match the lines the widget
            // lays out.
            m_view->AppendBytes(piece);
            all += piece;
        }
        QCOMPARE(m_view->GetWindowText(), all);
        const std::vector<QString> shown = WidgetLines(*m_view);
        QCOMPARE(m_view->GetLineCount(), static_cast<int>(shown.size()));
        QVERIFY(m_view->GetLineCount() > 5);
        for (int i = 0; i < m_view->GetLineCount(); ++i) {
            QCOMPARE(ruvo::cp932::ToQString(m_view->GetLine(i)),
                     shown[static_cast<std::size_t>(i)]);
        }
        // The soft breaks are no characters: copying leaves them out.
        m_view->selectAll();
        m_view->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(all.c_str()));
    }

    void widthChangeRewraps() {
        std::string text;
        for (int i = 0; i < 100; ++i) {
            text += "abc ";
        }
        m_view->SetWindowText(text);
        // The ends are byte positions, and soft breaks stand for no byte. Rewrapping moves the
        // widget's positions behind them, but the selection must still read 41 to 45.
        m_view->SetSel(41, 45);
        const int before = m_view->GetLineCount();
        m_view->resize(200, 400);
        // The new wrapping may come some time after the resize, so the count is polled. The next
        // line waits until the view's count and the widget's layout agree before single lines are
        // compared.
        QTRY_VERIFY(m_view->GetLineCount() > before);
        QTRY_COMPARE(m_view->GetLineCount(), static_cast<int>(WidgetLines(*m_view).size()));
        QCOMPARE(m_view->GetWindowText(), text);
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, 41);
        QCOMPARE(e, 45);
        for (int i = 0; i < m_view->GetLineCount(); ++i) {
            QCOMPARE(ruvo::cp932::ToQString(m_view->GetLine(i)),
                     WidgetLines(*m_view)[static_cast<std::size_t>(i)]);
        }
    }

    void margins() {
        QCOMPARE(m_view->document()->documentMargin(), 10.0);
        QCOMPARE(m_view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void typingEditsBytes() {
        m_view->SetInputAcceptsOnlyCp932(true);
        m_view->setFocus();
        // The second character is one key event but enters two bytes, 82 A0. Return enters CR LF,
        // also two bytes.
        Type(m_view, QString::fromUtf8("a\xe3\x81\x82"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTest::keyClicks(m_view, QStringLiteral("b"));
        QCOMPARE(m_view->GetWindowText(), std::string("a\x82\xa0\r\nb"));
        // No CP932 form: refused.
        Type(m_view, QString::fromUtf8("\xe2\x82\xac"));
        QCOMPARE(m_view->GetWindowText(), std::string("a\x82\xa0\r\nb"));
        // The first Backspace takes the b and the second takes CR and LF together, which brings
        // the text from six bytes to three.
        QTest::keyClick(m_view, Qt::Key_Backspace);
        QTest::keyClick(m_view, Qt::Key_Backspace);
        QCOMPARE(m_view->GetWindowText(), std::string("a\x82\xa0"));
        // One undo brings back what both Backspaces took, so deletions in a row form a single undo
        // step.
        QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_view->GetWindowText(), std::string("a\x82\xa0\r\nb"));
    }

    void pasteIsChecked() {
        m_view->SetInputAcceptsOnlyCp932(true);
        m_view->SetWindowText("x");
        m_view->SetSel(1, 1);
        QApplication::clipboard()->setText(QString::fromUtf8("y\xe2\x82\xac"));
        m_view->paste();
        // The paste is refused as a whole: the y has a CP932 form but does not go in without the
        // euro sign.
        QCOMPARE(m_view->GetWindowText(), std::string("x"));
        QApplication::clipboard()->setText(QString::fromUtf8("y\xe3\x81\x82\nz"));
        m_view->paste();
        // The line feed from the clipboard goes in as CR LF, like a typed Return.
        QCOMPARE(m_view->GetWindowText(), std::string("xy\x82\xa0\r\nz"));
    }

    void everyCodeComesBackFromCopyAndPaste() {
        // Every single byte and every lead/trail pair, each on its own (a
        // blank after each, which no byte reads on into) in one pane, copied, and pasted into a
        // pane that encodes what it takes: the bytes come back as they were. Left out are what has
        // no character (U+FFFD) and the line ends (they come back as CR LF); a character CP932
        // writes twice (the NEC and IBM rows) may come back in its other code, but never as another
        // character.
        std::vector<std::vector<std::string>> rows(1);
        // Row 0 holds the single bytes, lead bytes among them. Followed by a blank, which is no
        // trail byte, a lone lead byte stays a piece of its own. Each later row holds the pairs of
        // one lead byte.
        for (int b = 0; b < 256; ++b) {
            rows[0].push_back(std::string(1, static_cast<char>(b)));
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!ruvo::cp932::IsLeadByte(static_cast<unsigned char>(lead))) {
                continue;
            }
            rows.emplace_back();
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (ruvo::cp932::IsTrailByte(static_cast<unsigned char>(trail))) {
                    rows.back().push_back({static_cast<char>(lead), static_cast<char>(trail)});
                }
            }
        }
        m_view->BeginBatch();
        int pieces = 0;
        for (const auto& row : rows) {
            for (const std::string& code : row) {
                m_view->AppendBytes(code + ' ');
                ++pieces;
            }
        }
        m_view->EndBatch();
        m_view->selectAll();
        m_view->copy();
        const QString shown = QApplication::clipboard()->text();
        // Each piece must show as exactly one character and its blank. The loop below relies on
        // this: it steps through the copied text by two, in the order in which the rows were
        // appended.
        QCOMPARE(shown.size(), 2 * pieces);

        CEditView target;
        target.SetInputAcceptsOnlyCp932(true);
        int at = 0;
        int kept = 0;
        int otherCode = 0;
        for (const auto& row : rows) {
            QString chars;
            std::vector<std::string> codes;
            for (const std::string& code : row) {
                const QChar c = shown[at];
                at += 2;
                // A code left out here is left out of both lists, so the characters pasted and the
                // codes expected back stay in step.
                if (c != QChar(0xFFFD) && c != QLatin1Char('\n')) {
                    chars.append(c);
                    codes.push_back(code);
                }
            }
            // Emptied for each row so that the pasted bytes start at 0, where pos starts too.
            target.SetWindowText("");
            QApplication::clipboard()->setText(chars);
            target.paste();
            // The pasted bytes, one character after the other.
            const std::string& bytes = target.Text();
            std::size_t pos = 0;
            for (std::size_t i = 0; i < codes.size(); ++i) {
                // Checked before bytes[pos] is read: if a character was lost in the paste, the
                // test stops here with the code that is missing.
                QVERIFY2(pos < bytes.size(), codes[i].c_str());
                const std::size_t n =
                    ruvo::cp932::IsLeadByte(static_cast<unsigned char>(bytes[pos])) ? 2 : 1;
                const std::string back = bytes.substr(pos, n);
                pos += n;
                if (back != codes[i]) {
                    const QString what =
                        QStringLiteral("code %1 came back as %2")
                            .arg(QString::fromLatin1(QByteArray::fromStdString(codes[i]).toHex()),
                                 QString::fromLatin1(QByteArray::fromStdString(back).toHex()));
                    // A different code is accepted just for a double-byte one that decodes to the
                    // same character. A single byte has to come back as itself.
                    QVERIFY2(codes[i].size() == 2 &&
                                 ruvo::cp932::DecodeUnit(back) == ruvo::cp932::DecodeUnit(codes[i]),
                             qPrintable(what));
                    ++otherCode;
                }
                ++kept;
            }
            // No bytes may be left over after the last expected code. For a row without characters
            // this means that the pasted text is empty.
            QCOMPARE(pos, bytes.size());
        }
        // Nearly all codes are characters; only the doubly coded ones move.
        QVERIFY(kept > 7000);
        QVERIFY(otherCode < 500);
    }

    void limitRefusesTyping() {
        m_view->LimitText(3);
        m_view->setFocus();
        QTest::keyClicks(m_view, QStringLiteral("abcd"));
        // The first three keys go in and the fourth is refused; it does not push out an earlier
        // character.
        QCOMPARE(m_view->GetWindowText(), std::string("abc"));
    }

    void undoRestoresExactBytes() {
        // Bytes without a widget form and lone line ends come back as they were.
        const std::string text = Bytes("a\x80\x82\nb\rc\x00", 9);
        // Nine bytes: the count takes in the literal's closing zero, so the text ends in two zero
        // bytes.
        m_view->SetWindowText(text);
        m_view->setFocus();
        m_view->selectAll();
        QTest::keyClick(m_view, Qt::Key_Delete);
        QCOMPARE(m_view->GetWindowTextLength(), 0);
        // The widget's text could not give these bytes back, since different bytes show as the
        // same replacement character and a lone CR looks like a lone LF. Undo therefore has to
        // restore the bytes themselves.
        m_view->Undo();
        QCOMPARE(m_view->GetWindowText(), text);
        m_view->Redo();
        QCOMPARE(m_view->GetWindowTextLength(), 0);
    }

    void deletingBetweenCrAndLfJoinsThem() {
        m_view->SetWindowText("a\rX\nb");
        // The lone CR at 1 and the lone LF at 3 are two breaks, which gives the blocks a, X and b.
        // When the X at 2 goes, the two bytes meet and must become one break, leaving two blocks.
        QCOMPARE(m_view->document()->blockCount(), 3);
        m_view->SetSel(2, 3);
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_Delete);
        QCOMPARE(m_view->GetWindowText(), std::string("a\r\nb"));
        QCOMPARE(m_view->document()->blockCount(), 2);
        QCOMPARE(m_view->GetLineCount(), 2);
    }

    void deleteStepsOverSoftBreak() {
        std::string text;
        for (int i = 0; i < 60; ++i) {
            text += "ab ";
        }
        m_view->SetWindowText(text);
        QVERIFY(m_view->GetLineCount() > 1);
        const int next = m_view->LineIndex(1);
        // Caret at the end of line 0: Delete takes the first byte of line 1.
        m_view->SetSel(next, next);
        QTextCursor cursor = m_view->textCursor();
        // SetSel puts the caret behind the soft break, so it is moved back by one widget position.
        // A plain Delete from there would meet the break itself, which would remove nothing from
        // the bytes.
        cursor.setPosition(cursor.position() - 1); // before the soft break
        m_view->setTextCursor(cursor);
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_Delete);
        // The whole text except the single byte at next.
        QCOMPARE(m_view->GetWindowText(), text.substr(0, static_cast<std::size_t>(next)) +
                                              text.substr(static_cast<std::size_t>(next) + 1));
    }
};

// Makes a main function with an application object, which widgets need, and runs the slots. The
// .moc file is included after it because a class with Q_OBJECT that is defined in a .cpp file
// needs its generated code in the same file.
QTEST_MAIN(EditViewTest)
#include "EditViewTest.moc"
