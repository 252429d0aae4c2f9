// The receive view, its display sink and the HEX display dialog it opens.

#include "FrameStandIn.h"
#include "MessageRecorder.h"
#include "ModalRecorder.h"
#include "PtyPair.h"

#include "base/Cp932.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/CommReceiver.h"
#include "receive/DispMode.h"
#include "receive/HexDispDlg.h"
#include "receive/PaneDisplaySink.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "ui/FrameAccess.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <dirent.h>

#include <optional>
#include <string>
#include <thread>

using namespace ruvo;

namespace {

// Puts bytes into the channel's receive buffer directly from the test's thread, so no port and no
// communication thread are needed.
void Receive(CCommChannel& channel, std::string_view bytes) {
    channel.AppendRxBlock(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

// Linux lists one directory entry for each thread of the process here. The result is 0 if the
// directory cannot be opened.
int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            // Leaves out the entries "." and ".."; the comparison adds 1 for a thread and 0 for
            // those two.
            count += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    return count;
}

// The texts are compared whole and in UTF-8, so the trailing blanks and the mix of wide and narrow
// exclamation marks have to match the message boxes exactly.
const char* kNotSupported = "このモードでは、サポートしていません !!  ";
const char* kNotSelected = "文字列が選択されていません ！! ";
const char* kNotReceived = "受信データではありません！";

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one, and once
// for each row where a function with the suffix _data supplies rows. The view, the frame and the
// recorders are new for each run. The two channels are shared by the whole process, so their text
// and mode are reset on both sides of a test.
class RxComViewTest : public QObject {
    Q_OBJECT

    CRxComView* m_view = nullptr;
    test::FrameStandIn* m_frame = nullptr;
    test::MessageRecorder* m_messages = nullptr;
    test::ModalRecorder* m_modal = nullptr;
    // No value means that the dialog was never run, which differs from a dialog run with an empty
    // string.
    std::optional<std::string> m_shownHex; // what the HEX display dialog showed
    int m_shownCount = -1;

    // Both channels get the same mode, because a test may read either one, depending on the line
    // monitor flag of the frame.
    void ResetChannels(WORD mode) {
        for (CCommChannel* channel : {&GetMainChannel(), &GetSubChannel()}) {
            channel->ClearRxText();
            channel->SetDispMode(mode);
        }
    }

    // Receives bytes on a channel and shows their form in the view, as the
    // communication thread would have.
    void ShowReceived(CCommChannel& channel, std::string_view bytes) {
        Receive(channel, bytes);
        // Shows the complete form of the channel's data, so position 0 in the view is the first
        // received byte and a selection can be traced back to bytes.
        m_view->SetWindowText(channel.GetDispText(channel.GetDispMode()));
    }

private slots:
    // The frame and the message recorder are in place before the view is created, and cleanup
    // deletes the four objects in the reverse order.
    void init() {
        m_frame = new test::FrameStandIn;
        m_messages = new test::MessageRecorder;
        m_view = new CRxComView;
        m_view->resize(400, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        ResetChannels(DISP_TEXT);
        m_shownHex.reset();
        m_shownCount = -1;
        m_modal = new test::ModalRecorder;
        // Stands in for the user: the fields of the HEX dialog are copied while the dialog still
        // exists, then it is answered with Rejected. Another kind of dialog makes the cast give
        // null and leaves the record empty.
        m_modal->SetDialogRunner([this](QDialog& dialog) {
            if (auto* hex = qobject_cast<CHexDispDlg*>(&dialog)) {
                m_shownHex = hex->m_strHex;
                m_shownCount = hex->m_nCount;
            }
            return int(QDialog::Rejected);
        });
    }
    void cleanup() {
        delete m_modal;
        delete m_view;
        delete m_messages;
        delete m_frame;
        ResetChannels(DISP_TEXT);
    }

    void globalAccessorAndSink() {
        QCOMPARE(GetRxComView(), m_view);
        // The cast turns the view's sink into a pointer of the base type, since QCOMPARE needs the
        // same type on both sides.
        QCOMPARE(GetDisplaySink(DisplayPane::Receive), static_cast<DisplaySink*>(m_view->Sink()));
        QCOMPARE(m_view->document()->documentMargin(), 10.0);
    }

    // Tries the ways text could get in or out by hand: letters, Backspace, Return, Tab, the paste
    // and cut keys, and a middle click, which pastes on X11. The caret must not move either, so
    // Ctrl+A is ignored as well.
    void typingChangesNothing() {
        m_view->SetWindowText("abc\r\ndef");
        m_view->SetSel(1, 1);
        m_view->setFocus();
        // With something on the clipboard, a paste that got through would change the text and be
        // noticed; an empty clipboard would hide it.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClicks(m_view, QStringLiteral("xyz"));
        QTest::keyClick(m_view, Qt::Key_Backspace);
        QTest::keyClick(m_view, Qt::Key_Return);
        QTest::keyClick(m_view, Qt::Key_Tab);
        QTest::keyClick(m_view, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(m_view, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(m_view, Qt::Key_Delete, Qt::ShiftModifier);
        QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(m_view->viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
        QCOMPARE(m_view->GetWindowText(), std::string("abc\r\ndef"));
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, 1);
        QCOMPARE(e, 1);
    }

    // The counterpart to the typing test: moving the caret, extending the selection, plain Delete
    // and undo do work. From position 0, Right goes to 1 and Shift+Right selects 1 to 2, the "b",
    // so Delete leaves "ac".
    void caretSelectionAndDeleteWork() {
        m_view->SetWindowText("abc\r\ndef");
        m_view->SetSel(0, 0);
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_Right);
        QTest::keyClick(m_view, Qt::Key_Right, Qt::ShiftModifier);
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, 1);
        QCOMPARE(e, 2);
        QTest::keyClick(m_view, Qt::Key_Delete);
        QCOMPARE(m_view->GetWindowText(), std::string("ac\r\ndef"));
        QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_view->GetWindowText(), std::string("abc\r\ndef"));
    }

    // A right click neither moves the caret to the click, which would drop the selection from 2 to
    // 4, nor opens a context menu.
    void rightButtonIsDiscarded() {
        m_view->SetWindowText("abcdef");
        m_view->SetSel(2, 4);
        QTest::mouseClick(m_view->viewport(), Qt::RightButton, {}, QPoint(3, 3));
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, 2);
        QCOMPARE(e, 4);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    // The HEX display command needs two things: a selection, and one of the two text modes. The
    // rows take away one of them at a time.
    void commandStates_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("text, selection") << int(DISP_TEXT) << true << true;
        QTest::newRow("text2, selection") << int(DISP_TEXT2) << true << true;
        QTest::newRow("text, none") << int(DISP_TEXT) << false << false;
        QTest::newRow("hex, selection") << int(DISP_HEX) << true << false;
        QTest::newRow("char, selection") << int(DISP_CHAR) << true << false;
    }
    void commandStates() {
        QFETCH(int, mode);
        QFETCH(bool, selection);
        ResetChannels(static_cast<WORD>(mode));
        m_view->SetWindowText("abcdef");
        // With equal ends there is just a caret at 1 and nothing is selected.
        m_view->SetSel(1, selection ? 3 : 1);
        CmdUI hex(ID_HEX_DISP);
        QVERIFY(m_view->OnUpdateCmd(ID_HEX_DISP, hex));
        // A handler that leaves the state unset counts as enabled here, so the rows that expect
        // false pass only if it was switched off explicitly.
        QTEST(hex.Enabled().value_or(true), "enabled");
        // These commands must be switched off whatever the mode and selection. The comparison is
        // with a set value of false, so a state that was never touched fails too.
        for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_OPEN}) {
            CmdUI ui(id);
            QVERIFY(m_view->OnUpdateCmd(id, ui));
            QCOMPARE(ui.Enabled(), std::optional<bool>(false));
        }
        // A false return means that the view does not claim the command as its own.
        CmdUI other(ID_MAIN_CLEAR);
        QVERIFY(!m_view->OnUpdateCmd(ID_MAIN_CLEAR, other));
    }

    void hexDisplay_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("message"); // empty: the dialog is shown
        QTest::addColumn<QByteArray>("hex");
        // In TEXT2 a cell is two positions wide, so "A B C D E " has B at 2 and 3, C at 4 and 5, D
        // at 6 and 7. A start of 3 lies inside B and moves up to the next cell, 4; the end at 8 is
        // a cell border. What remains is C and D, 43 and 44.
        QTest::newRow("text2: positions 3 to 8 are C and D")
            << int(DISP_TEXT2) << QByteArray("ABCDE") << 3 << 8 << QString()
            << QByteArray("43 44 ");
        // The literal is split after \x02, because the A that follows would otherwise be read as a
        // further hex digit of the escape.
        QTest::newRow("text: control bytes") << int(DISP_TEXT)
                                             << QByteArray("\x02"
                                                           "A\x03")
                                             << 0 << 3 << QString() << QByteArray("02 41 03 ");
        // Positions count bytes, not characters: x is at 0, the double-byte character fills 1 and
        // 2, so 1 to 3 selects it whole and gives two groups.
        QTest::newRow("text: double-byte counts two")
            << int(DISP_TEXT) << QByteArray("x\x82\xa0y") << 1 << 3 << QString()
            << QByteArray("82 a0 ");
        // The start at 3 moves up to 4 and the end is 4 already, so no whole cell is left and the
        // answer is the same as for an empty selection.
        QTest::newRow("text2: selection inside one cell")
            << int(DISP_TEXT2) << QByteArray("ABC") << 3 << 4 << QString::fromUtf8(kNotSelected)
            << QByteArray();
        QTest::newRow("text: nothing selected") << int(DISP_TEXT) << QByteArray("ABC") << 2 << 2
                                                << QString::fromUtf8(kNotSelected) << QByteArray();
        // The mode decides before the selection is looked at: 0 to 3 is a valid selection, one
        // whole HEX cell, and still gives the message about the mode.
        QTest::newRow("hex mode") << int(DISP_HEX) << QByteArray("ABC") << 0 << 3
                                  << QString::fromUtf8(kNotSupported) << QByteArray();
        QTest::newRow("char mode") << int(DISP_CHAR) << QByteArray("ABC") << 0 << 3
                                   << QString::fromUtf8(kNotSupported) << QByteArray();
    }
    void hexDisplay() {
        QFETCH(int, mode);
        QFETCH(QByteArray, received);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, message);
        QFETCH(QByteArray, hex);
        ResetChannels(static_cast<WORD>(mode));
        ShowReceived(GetMainChannel(), received.toStdString());
        m_view->SetSel(selStart, selEnd);
        QVERIFY(m_view->OnCmdMsg(ID_HEX_DISP));
        if (message.isEmpty()) {
            QCOMPARE(m_messages->Count(), std::size_t{0});
            QVERIFY(m_shownHex.has_value());
            QCOMPARE(*m_shownHex, hex.toStdString());
            // A byte is written as two digits and a blank, so the count is the length divided by
            // 3: "43 44 " has 6 characters and 2 bytes.
            QCOMPARE(m_shownCount, static_cast<int>(hex.size() / 3));
            // The view tells the frame that the request came from it; the dialog uses this mark to
            // choose its channel.
            QVERIFY(m_frame->hexFromRxView);
        } else {
            // Exactly one message is expected, with just an OK button, and the dialog must not
            // have been run after it.
            QCOMPARE(m_messages->TextsUtf8(), std::vector<std::string>{message.toStdString()});
            QCOMPARE(m_messages->Requests()[0].buttons, MsgButtons::Ok);
            QVERIFY(!m_shownHex.has_value());
        }
    }

    void hexDisplayBeyondReceivedData() {
        // A test verdict line before the data: the selection ends past it.
        ShowReceived(GetMainChannel(), "AB");
        // The view now shows 11 positions while the channel holds 2 bytes. In text mode a position
        // stands for a byte, so a selection that ends at 5 points past the received data.
        m_view->SetWindowText("Total=1\r\nAB");
        // An old value is planted so the later check can tell that it was emptied, and not merely
        // never set.
        GetMainChannel().SetSelHex("stale");
        m_view->SetSel(0, 5);
        m_view->OnHexDisp();
        QCOMPARE(m_messages->TextsUtf8(), std::vector<std::string>{kNotReceived});
        QCOMPARE(GetMainChannel().GetSelHex(), std::string()); // emptied before the check
        QVERIFY(!m_shownHex.has_value());
    }

    // With the line monitor on, the receive view belongs to the sub channel. Positions 1 to 3 of
    // "SUB" are U and B, 55 and 42; the same positions in the main channel's data would give 61
    // 69, so a mix-up would be noticed.
    void hexDisplayInLineMonitorReadsSubChannel() {
        m_frame->lineMonitor = true;
        Receive(GetMainChannel(), "main data");
        ShowReceived(GetSubChannel(), "SUB");
        m_view->SetSel(1, 3);
        m_view->OnHexDisp();
        QCOMPARE(m_shownHex.value_or("none"), std::string("55 42 "));
        QCOMPARE(GetSubChannel().GetSelHex(), std::string("55 42 "));
        QCOMPARE(GetMainChannel().GetSelHex(), std::string());
    }

    // The sub channel is chosen only when both flags are set. A request from the send view stays
    // with the main channel even in the line monitor.
    void hexDialogChoosesItsChannel_data() {
        QTest::addColumn<bool>("fromRxView");
        QTest::addColumn<bool>("lineMonitor");
        QTest::addColumn<bool>("sub");
        QTest::newRow("receive view, line monitor") << true << true << true;
        QTest::newRow("receive view, normal") << true << false << false;
        QTest::newRow("send view, line monitor") << false << true << false;
        QTest::newRow("send view, normal") << false << false << false;
    }
    void hexDialogChoosesItsChannel() {
        QFETCH(bool, fromRxView);
        QFETCH(bool, lineMonitor);
        QFETCH(bool, sub);
        // The flags and both strings are set before the dialog is constructed, because its fields
        // are compared straight after construction.
        m_frame->hexFromRxView = fromRxView;
        m_frame->lineMonitor = lineMonitor;
        GetMainChannel().SetSelHex("02 41 03 ");
        GetSubChannel().SetSelHex("ff ");
        CHexDispDlg dialog;
        QCOMPARE(dialog.m_strHex, std::string(sub ? "ff " : "02 41 03 "));
        QCOMPARE(dialog.m_nCount, sub ? 1 : 3);
        QCOMPARE(dialog.CountField()->text(), QString::number(dialog.m_nCount));
        QCOMPARE(dialog.HexField()->toPlainText(), QString::fromStdString(dialog.m_strHex));
        QVERIFY(dialog.CountField()->isReadOnly());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("HEX Display"));
    }

    void hexDialogKeys() {
        // 300 groups make 900 characters, enough to need several lines in the field.
        std::string many;
        for (int i = 0; i < 300; ++i) {
            many += "5a ";
        }
        GetMainChannel().SetSelHex(many);
        CHexDispDlg dialog;
        QCOMPARE(dialog.m_nCount, 300);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The two buttons exist but are not shown, so the dialog is left with Escape or the close
        // box.
        QVERIFY(!dialog.OkButton()->isVisible());
        QVERIFY(!dialog.CancelButton()->isVisible());
        QCOMPARE(dialog.CancelButton()->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
        // The groups wrap in the field.
        const QTextBlock block = dialog.HexField()->document()->firstBlock();
        QVERIFY(block.layout() != nullptr);
        // Polled, as the line layout may be done only when the event loop gets to run.
        QTRY_VERIFY(block.layout()->lineCount() > 2);
        dialog.HexField()->setFocus();
        // Return in the field must not press a default button and close the dialog.
        QTest::keyClick(dialog.HexField(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // The field takes hex digits but no other letters. The text before consists of "5a "
        // groups and contains neither 7 nor x, so a 7 found afterwards was typed.
        QTest::keyClicks(dialog.HexField(), QStringLiteral("x7"));
        QVERIFY(dialog.HexField()->toPlainText().contains(QLatin1Char('7')));
        QVERIFY(!dialog.HexField()->toPlainText().contains(QLatin1Char('x')));
        QTest::keyClick(dialog.HexField(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // An empty string is valid input: the count is 0 and is shown as "0", and the close box ends
    // the dialog with Rejected just as Escape does.
    void hexDialogEmptyAndCloseBox() {
        GetMainChannel().SetSelHex("");
        CHexDispDlg dialog;
        QCOMPARE(dialog.m_nCount, 0);
        QCOMPARE(dialog.HexField()->toPlainText(), QString());
        QCOMPARE(dialog.CountField()->text(), QStringLiteral("0"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void sinkCoalescesAppends() {
        PaneDisplaySink* sink = m_view->Sink();
        // Anything still waiting is applied first, so the count taken next covers just the appends
        // of this test.
        sink->Flush();
        const std::size_t before = sink->ApplyCount();
        std::string expected;
        // The appends come from a second thread, as they do from the communication thread. The
        // test's own thread waits in join and handles no events meanwhile, so the 1000 pieces pile
        // up.
        std::thread worker([&] {
            for (int i = 0; i < 1000; ++i) {
                sink->AppendText("ab ");
            }
        });
        worker.join();
        for (int i = 0; i < 1000; ++i) {
            expected += "ab ";
        }
        // Waiting here runs the event loop, which lets the sink apply what it holds. One apply has
        // to deliver the whole 3000 characters.
        QTRY_COMPARE(m_view->GetWindowText(), expected);
        QCOMPARE(sink->ApplyCount(), before + 1);
        int s = -1, e = -1;
        m_view->GetSel(s, e);
        QCOMPARE(s, static_cast<int>(expected.size())); // the caret went to the end
    }

    void sinkReplaceDiscardsPendingAppends() {
        PaneDisplaySink* sink = m_view->Sink();
        std::thread worker([&] {
            sink->AppendText("old");
            // The replacement makes "old" pointless before it was ever shown. The 7 is the
            // position of the new text within the whole display text, and the view reports it as
            // its text start.
            sink->ReplaceTextFrom("new", 7);
            // The limit of 100 is far above the five characters of "newer", so nothing is cut and
            // the start stays at 7.
            sink->AppendTextKeeping("er", 100);
        });
        worker.join();
        sink->Flush();
        QCOMPARE(m_view->GetWindowText(), std::string("newer"));
        QCOMPARE(m_view->GetTextStart(), std::size_t{7});
        // An outside replacement (a clear command) drops what is pending.
        sink->AppendText("late");
        // Text set on the view directly also resets the start to 0, and the Flush after it must
        // not bring "late" back.
        m_view->SetWindowText("");
        sink->Flush();
        QCOMPARE(m_view->GetWindowTextLength(), 0);
        QCOMPARE(m_view->GetTextStart(), std::size_t{0});
    }

    // A piece is six digits and a blank, 7 characters. The part to keep is 1000 - 1000 % 7 = 994,
    // exactly 142 pieces, so the cut falls between pieces. Of the 35000 characters written, the
    // view ends up with the last 994 and a start of 34006.
    void sinkKeepsNewestWithinBoundedMemory() {
        PaneDisplaySink* sink = m_view->Sink();
        constexpr std::size_t kLimit = 1000;
        std::string all;
        std::size_t maxPending = 0;
        std::thread worker([&] {
            sink->SetTextLimit(kLimit);
            for (int i = 0; i < 5000; ++i) {
                const std::string piece = std::to_string(100000 + i) + ' ';
                all += piece;
                sink->AppendTextKeeping(piece, std::min(all.size(), kLimit - kLimit % 7));
                // Written by the worker and read after join, so the two threads do not touch it at
                // the same time.
                maxPending = std::max(maxPending, sink->PendingBytes());
            }
        });
        worker.join();
        sink->Flush();
        const std::size_t keep = kLimit - kLimit % 7;
        QCOMPARE(m_view->GetWindowText(), all.substr(all.size() - keep));
        QCOMPARE(m_view->GetTextStart(), all.size() - keep);
        // The pending text may reach twice the limit plus one piece, 2007 bytes, before it is
        // trimmed. Without that bound it would grow to the full 35000 while the view's thread is
        // busy.
        QVERIFY(maxPending <= 2 * kLimit + 7);
        QCOMPARE(m_view->GetLimitText(), static_cast<int>(kLimit));
    }

    // The second column is the width of a cell in that mode, by which the test turns view
    // positions into byte indexes.
    void trimmedViewKeepsCellsAndByteMapping_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cell");
        QTest::newRow("hex") << int(DISP_HEX) << 3;
        QTest::newRow("text2") << int(DISP_TEXT2) << 2;
        QTest::newRow("text") << int(DISP_TEXT) << 1;
    }
    void trimmedViewKeepsCellsAndByteMapping() {
        QFETCH(int, mode);
        QFETCH(int, cell);
        ResetChannels(static_cast<WORD>(mode));
        CommReceiver receiver(GetMainChannel(), DisplayPane::Receive, 100);
        receiver.Begin();
        std::string received;
        // Ten blocks of 3 bytes and thirty of 4 make 150 bytes. Even in text mode, with one
        // position for each byte, that is above the limit of 100, so the view is trimmed in the
        // three modes.
        for (int i = 0; i < 40; ++i) {
            std::string block = "B";
            block += std::to_string(i) + ";";
            received += block;
            receiver.ShowBlock(reinterpret_cast<const BYTE*>(block.data()), block.size());
        }
        m_view->Sink()->Flush();
        const std::string whole = GetMainChannel().GetDispText(static_cast<WORD>(mode));
        const std::string shown = m_view->GetWindowText();
        QVERIFY(shown.size() <= 100);
        // Cutting at whole cells may leave the view a little short of the limit, but by less than
        // one HEX cell: 99 characters fit there, 33 cells.
        QVERIFY(shown.size() > 100 - 3);
        // The start and the shown length add up to the whole form, so the cut was made at the
        // front and the newest text is kept. The start must also be a multiple of the cell width,
        // or the first cell would be cut in two.
        QCOMPARE(m_view->GetTextStart() + shown.size(), whole.size());
        QCOMPARE(m_view->GetTextStart() % static_cast<std::size_t>(cell), std::size_t{0});
        QCOMPARE(shown, whole.substr(m_view->GetTextStart()));
        if (mode == DISP_HEX) {
            return; // no HEX display in this mode
        }
        // The first four cells the view shows are the right received bytes.
        const std::size_t first = m_view->GetTextStart() / static_cast<std::size_t>(cell);
        m_view->SetSel(0, 4 * cell);
        m_view->OnHexDisp();
        std::string expected;
        for (std::size_t i = first; i < first + 4; ++i) {
            char group[4];
            // The cast keeps a byte of 0x80 or above from being widened as a negative number.
            // Three characters and the terminator fill the buffer of 4 exactly.
            std::snprintf(group, sizeof group, "%02x ", static_cast<unsigned char>(received[i]));
            expected += group;
        }
        QCOMPARE(m_shownHex.value_or("none"), expected);
    }

    // Runs the whole path: bytes written to the far end of a pseudo-terminal pass through the
    // port, the communication thread, the channel and the sink into the view. The port has to be
    // mapped and open before the thread is started.
    void receivedDataReachesTheView() {
        test::PtyPair line;
        QVERIFY(line.Ok());
        GetPortMap().ClearEntries();
        GetPortMap().SetEntry(1, line.SlavePath());
        SetMainComNo(1);
        QVERIFY(GetComPort(1).Open(1));
        CCommChannel& channel = GetMainChannel();
        // A failed QVERIFY or QCOMPARE returns from the function at once, so the cleanup sits in a
        // destructor. The thread is stopped and waited for before its port is closed, and the run
        // flag is set back to 1 for later tests.
        struct StopThread { // also when a check fails
            ~StopThread() {
                GetMainChannel().SetRun(0);
                GetMainChannel().WaitCommThread();
                GetMainChannel().SetRun(1);
                GetComPort(1).Close();
                GetPortMap().ClearEntries();
            }
        } stop;
        // This starts the communication thread; up to here the port is open but not being read.
        m_view->OnInitialUpdate();
        // The explicit length of 8 carries the zero byte and the z after it, where a plain literal
        // would end at the zero.
        QVERIFY(line.WriteMaster(std::string_view("AB\x82\xa0\r\n\x00z", 8)));
        const std::string text = Cp932(u8"AB\u3042\r\n\uff65z"); // zero byte as the middle dot
        QTRY_COMPARE_WITH_TIMEOUT(m_view->GetWindowText(), text, 20000);
        // Qt separates lines with a single line feed in its plain text, whereas GetWindowText
        // gives CR LF, so the two expected strings differ.
        QCOMPARE(m_view->toPlainText(), QString::fromUtf8("AB\u3042\n\uff65z"));
        // Another display mode: the whole text in the new form.
        for (CCommChannel* c : {&GetMainChannel(), &GetSubChannel()}) {
            c->SetDispMode(DISP_TEXT2);
        }
        // The double-byte character and the CR LF give four stars, two for each pair, and the zero
        // byte shows as the dot.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->GetWindowText(), std::string("A B * * * * \xa5 z "),
                                  20000);
        // Positions 4 to 8 are cells 2 and 3. They show as stars, but the HEX display reads the
        // stored bytes and so gives 82 and a0.
        m_view->SetSel(4, 8); // the two bytes of the double-byte character
        m_view->OnHexDisp();
        QCOMPARE(m_shownHex.value_or("none"), std::string("82 a0 "));
        // The received bytes are still the same 8: changing the mode rebuilds the text from them
        // and does not alter them.
        QCOMPARE(channel.GetRxDataSize(), std::size_t{8});
    }

    // The apply interval follows the traffic: at once after a quiet spell,
    // else no sooner than the busy interval after the last apply began (or
    // twice its cost), and never behind by more than that plus one apply.
    void applyDelayFollowsTheTraffic_data() {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("lastStart");
        QTest::addColumn<qint64>("lastEnd");
        QTest::addColumn<qint64>("delay");
        // Copied into qint64 so that the sums in the rows have the column's type, which Qt Test
        // requires of the values.
        const qint64 busy = PaneDisplaySink::kBusyIntervalMs;
        const qint64 quiet = PaneDisplaySink::kQuietMs;
        QTest::newRow("quiet spell") << 1000 + quiet << qint64(998) << qint64(1000) << qint64(0);
        // The last apply began at 998 and it is now 1001, so 3 ms of the busy interval have
        // already passed.
        QTest::newRow("busy, right after")
            << qint64(1001) << qint64(998) << qint64(1000) << busy - 3;
        QTest::newRow("busy, interval passed")
            << 998 + busy << qint64(998) << qint64(1000) << qint64(0);
        // The apply took 100 ms, from 1000 to 1100. Twice that counts from its start, so the next
        // one is due at 1200, which is 99 ms after 1101.
        QTest::newRow("costly apply") << qint64(1101) << qint64(1000) << qint64(1100) << qint64(99);
    }
    void applyDelayFollowsTheTraffic() {
        QFETCH(qint64, now);
        QFETCH(qint64, lastStart);
        QFETCH(qint64, lastEnd);
        QFETCH(qint64, delay);
        QCOMPARE(PaneDisplaySink::ApplyDelayMs(now, lastStart, lastEnd), delay);
    }

    // A worker may gather until shortly before the next apply, never when the
    // apply comes at once; an apply that finds nothing ends the run.
    void gatherTimeEndsBeforeThePendingApply() {
        // A view and a sink of the test's own, so updates to the fixture's view cannot disturb the
        // timing.
        CEditView view;
        PaneDisplaySink sink(&view);
        QCOMPARE(sink.GatherMs(), 0); // nothing pending
        sink.AppendText("first");
        QCOMPARE(sink.GatherMs(), 0); // the first update is applied at once
        QElapsedTimer clock;
        sink.Flush();
        // Started right after the apply has ended, so it measures about how much of the busy
        // interval is gone when GatherMs is asked.
        clock.start();
        sink.AppendText("second");
        const int gather = sink.GatherMs();
        const qint64 elapsed = clock.elapsed();
        // The margin leaves the worker time to hand over what it gathered before the apply begins.
        const int most = PaneDisplaySink::kBusyIntervalMs - PaneDisplaySink::kGatherMarginMs;
        QVERIFY2(gather >= 0 && gather <= most, qPrintable(QString::number(gather)));
        // On a slow machine the interval may be nearly over by now and 0 would be a correct
        // answer, so a positive value is demanded just when little time has passed.
        if (elapsed + PaneDisplaySink::kGatherMarginMs < 40) {
            QVERIFY(gather > 0); // the apply is still a busy interval away
        }
        sink.Flush();
        QCOMPARE(view.GetWindowText(), std::string("firstsecond"));
        // The apply after that finds nothing: the next update is timed anew.
        QTRY_COMPARE(sink.GatherMs(), 0);
        const std::size_t applies = sink.ApplyCount();
        sink.AppendText("third");
        QTRY_COMPARE(view.GetWindowText(), std::string("firstsecondthird"));
        // The third piece must arrive with a single apply; a run that had not ended cleanly could
        // add an empty one.
        QCOMPARE(sink.ApplyCount(), applies + 1);
    }

    // A second initial update must not leave two threads reading the same channel, so the total is
    // compared by counting the threads of the process.
    void repeatedInitialUpdateLeavesOneThread() {
        CCommChannel& channel = GetMainChannel();
        const int before = ThreadCount();
        m_view->OnInitialUpdate();
        QVERIFY(channel.m_pCommThread.IsRunning());
        const int withOne = ThreadCount();
        QCOMPARE(withOne, before + 1);
        m_view->OnInitialUpdate();
        QCOMPARE(ThreadCount(), withOne);
        // The flag asks the thread to end and the wait returns when it has; after that the channel
        // must hold no record of it.
        channel.SetRun(0);
        channel.WaitCommThread();
        QVERIFY(!channel.m_pCommThread.IsRecorded());
        // Polled and not read once, which gives the finished thread's entry time to disappear from
        // the list.
        QTRY_COMPARE(ThreadCount(), before);
        channel.SetRun(1);
    }
};

// Provides main with a QApplication, which the widgets need. The .moc include after it is required
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(RxComViewTest)
#include "RxComViewTest.moc"
