// The control-code dialog with its hexadecimal field, and the send-instruction
// dialog driving the send view, against a real pseudo-terminal.

#include "BeepRecorder.h"
#include "MessageRecorder.h"
#include "PtyPeer.h"
#include "TestFrame.h"

#include "base/Cp932.h"
#include "port/ComPort.h"
#include "send/CtrlCode.h"
#include "send/CtrlCodeDlg.h"
#include "send/HexEdit.h"
#include "send/SendDlg.h"
#include "send/TxComView.h"
#include "ui/PlaceBesideFrame.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace ruvo;
using ruvo::test::BeepRecord;
using ruvo::test::BeepRecorder;
using ruvo::test::MessageRecorder;
using ruvo::test::PtyPeer;
using ruvo::test::TestFrame;

namespace {

// What the hexadecimal field sounds when it refuses input. Tests compare the whole record, so both
// numbers have to match.
const BeepRecord kRefuseBeep{1535, 50};

std::string Utf8(const QString& s) {
    return s.toStdString();
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it; a slot
// ending in _data supplies the rows for the test of the same name. Each test therefore starts with
// a fresh frame, port and view.
class SendDialogsTest : public QObject {
    Q_OBJECT

private:
    // The two recorders live as long as the test object, unlike the pointers below them, so init()
    // has to clear them.
    MessageRecorder m_messages;
    BeepRecorder m_beeps;
    std::unique_ptr<TestFrame> m_frame;
    std::unique_ptr<PtyPeer> m_peer;
    std::unique_ptr<CTxComView> m_view;

    // Returns what went out since the last call, and blocks until the marker arrives or the
    // deadline of TakeUntil passes. An empty result means that the marker came alone. Text under
    // test must not contain '#' itself, since one that happened to arrive last would end the wait
    // early.
    std::string SentBeforeMarker() {
        // Through the view's sender, so the marker goes out behind the sends.
        m_view->SendDirect('#');
        return m_peer->TakeUntil('#');
    }
    std::vector<std::string> Messages() const { return m_messages.TextsUtf8(); }
    std::string ViewText() const { return m_view->GetWindowText(); }

    // Sets the frame's flag by hand, because showing the dialog directly bypasses the frame's
    // command. Closing the dialog clears the flag again, which ctrlDialogClosing checks.
    std::unique_ptr<CCtrlCodeDlg> ShownCtrlDlg() {
        auto dialog = std::make_unique<CCtrlCodeDlg>(&m_frame->window);
        dialog->show();
        m_frame->ctrlDlgShown = true;
        return dialog;
    }
    // The flag matters beyond the dialog: a double click in the view sends while it is set and
    // does nothing once closing has cleared it.
    std::unique_ptr<CSendDlg> ShownSendDlg() {
        auto dialog = std::make_unique<CSendDlg>(&m_frame->window);
        dialog->show();
        m_frame->sendDlgShown = true;
        return dialog;
    }
    // Types into the field as the operator would, one key per character.
    static void Type(CHexEdit* edit, const QString& keys) {
        // toLatin1 limits this to characters that fit in one Latin-1 byte, which is enough for the
        // keys typed here.
        for (QChar c : keys)
            QTest::keyClick(edit, c.toLatin1());
    }

private slots:
    void initTestCase() { InitCtrlCodeTable(); }

    // The frame is built first, then the port, then the view that sends through it. If the
    // pseudo-terminal fails, QVERIFY2 leaves at once and Qt Test does not run the test body.
    void init() {
        m_frame = std::make_unique<TestFrame>();
        m_frame->window.setGeometry(100, 80, 600, 570);
        m_frame->window.show();
        m_peer = std::make_unique<PtyPeer>(1);
        QVERIFY2(m_peer->Ok(), "pseudo-terminal as COM1");
        m_view = std::make_unique<CTxComView>();
        m_view->resize(400, 200);
        // Sets the three send options to known values: tokens are converted, no line end is added
        // and Enter does not send. Tests that need something else change them after this.
        m_view->SetCrLfAdd(0);
        m_view->SetCtrlCode(1);
        m_view->SetCrSend(0);
        // Cleared last, so that anything recorded while setting up does not count against the
        // test.
        m_messages.Clear();
        m_beeps.Clear();
    }

    // Takes things down in the reverse order of init(), so the port and the frame still exist
    // while the view is destroyed.
    void cleanup() {
        m_view.reset();
        m_peer.reset();
        m_frame.reset();
    }

    // ---- control-code dialog ----

    void codeButtonsGridAndCaptions() {
        auto dialog = ShownCtrlDlg();
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("送信コード設定"));
        // Indexed by button number: 0 to 31 are the codes themselves, followed by DEL, '<' and
        // '>'.
        const char* names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",
                               "HT",  "LF",  "HM",  "CL",  "CR",  "SO",  "SI",  "DLE", "DC1",
                               "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB",
                               "ESC", "FS",  "GS",  "RS",  "US",  "DEL", "<",   ">"};
        QGridLayout* grid = nullptr;
        for (int i = 0; i < CCtrlCodeDlg::kCodeButtonCount; ++i) {
            QPushButton* button = dialog->CodeButton(i);
            QVERIFY(button);
            const int code = CCtrlCodeDlg::CodeOfButton(i);
            QCOMPARE(code, i < 32 ? i : (i == 32 ? 0x7f : (i == 33 ? 0x3c : 0x3e)));
            // The name is padded to three places before the code is added, so "BS" yields "BS
            // (0x08)" with two blanks and the codes line up.
            const QString expected = QString::fromLatin1(names[i]).leftJustified(3) +
                                     QString::asprintf(" (0x%02x)", code);
            QCOMPARE(button->text(), expected);
            // Buttons from kVisibleCodeButtons on still exist with caption and grid place, but are
            // hidden.
            QCOMPARE(button->isVisible(), i < CCtrlCodeDlg::kVisibleCodeButtons);
            if (!grid)
                grid = dialog->findChild<QGridLayout*>();
            QVERIFY(grid);
            int row = -1, col = -1, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(button), &row, &col, &rs, &cs);
            // DEL, button 32, moves to cell 33, which is row 8, column 1; '<' and '>' follow in
            // columns 2 and 3 of that row.
            const int cell = i < 32 ? i : i + 1; // DEL starts the last row one column in
            QCOMPARE(row, cell / 4);
            QCOMPARE(col, cell % 4);
        }
        QCOMPARE(dialog->CodeButton(0)->text(), QStringLiteral("NUL (0x00)"));
        QCOMPARE(dialog->CodeButton(8)->text(), QStringLiteral("BS  (0x08)"));
        QCOMPARE(dialog->CodeButton(33)->text(), QStringLiteral("<   (0x3c)"));
        // One past the last button gives null, which makes 35 the full number.
        QVERIFY(!dialog->CodeButton(35));
    }

    void codeButtonAppendsWithoutSending() {
        m_view->SetWindowText("ab\r\ncd");
        // Puts the caret after the 'a', so that the token showing up behind "cd" proves that it is
        // appended and not inserted at the caret.
        m_view->SetSel(1, 1);
        auto dialog = ShownCtrlDlg();
        QTest::mouseClick(dialog->CodeButton(2), Qt::LeftButton);
        QCOMPARE(ViewText(), std::string("ab\r\ncd<STX>"));
        QTest::mouseClick(dialog->CodeButton(32), Qt::LeftButton);
        QCOMPARE(ViewText(), std::string("ab\r\ncd<STX><DEL>"));
        // Direct sending is off here, so the marker arrives with nothing before it and the result
        // label stays empty.
        QCOMPARE(SentBeforeMarker(), std::string());
        QVERIFY(dialog->ResultLabel()->text().isEmpty());
        QVERIFY(Messages().empty());
    }

    void directSendWritesTheByte() {
        // Set before the dialog is built, because the check box takes its tick from this flag.
        m_frame->ctrlDirectSend = true;
        auto dialog = ShownCtrlDlg();
        QVERIFY(dialog->DirectSendCheck()->isChecked());
        QTest::mouseClick(dialog->CodeButton(27), Qt::LeftButton); // ESC
        // One press does both: the view receives the readable token while the line receives the
        // single byte 0x1b.
        QCOMPARE(ViewText(), std::string("<ESC>"));
        QCOMPARE(SentBeforeMarker(), std::string("\x1b"));
        QCOMPARE(Utf8(dialog->ResultLabel()->text()), std::string("Code= 0x1b を設定しました"));
    }

    // A direct-send byte waits for a text send still being written and goes
    // out after all of it, never between its blocks.
    void directSendGoesOutAfterPendingSend() {
        std::string text;
        // Each line is 13 bytes, so the loop stops after 7693 lines with 100009 bytes and the
        // resize trims the last 9. The running number makes lines differ, so that a lost or
        // swapped block would show.
        for (int i = 0; text.size() < 100000; ++i)
            text += "line " + std::to_string(100000 + i) + "\r\n";
        text.resize(100000);
        m_view->SetWindowText(text);
        // Has to come before SendAll: with the reader stopped the pty buffer fills up and the send
        // stays unfinished.
        m_peer->HoldReading();
        m_view->SendAll();
        // No status text yet shows that the send is still under way when the button is pressed.
        QVERIFY(m_frame->statusTexts.empty());
        m_frame->ctrlDirectSend = true;
        auto dialog = ShownCtrlDlg();
        QTest::mouseClick(dialog->CodeButton(27), Qt::LeftButton); // ESC
        // The press did not wait for the held send.
        QCOMPARE(m_peer->ReceivedCount(), std::size_t(0));
        QCOMPARE(Utf8(dialog->ResultLabel()->text()), std::string("Code= 0x1b を設定しました"));
        m_peer->ResumeReading();
        // The text contains no token and so goes out unchanged; the escape byte must follow its
        // last character.
        QVERIFY(SentBeforeMarker() == text + "\x1b");
        // The reported count is that of the text alone, without the direct byte. The macro keeps
        // running the event loop until the status appears or 30 seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->LastStatusUtf8(),
                                  std::string("   100000 Byte  送信しました "), 30000);
    }

    void closedPortRefusesButtons() {
        // Closes the port but leaves the peer in place, so what is tested is the refusal and not a
        // missing line.
        GetComPort(1).Close();
        m_frame->ctrlDirectSend = true;
        auto dialog = ShownCtrlDlg();
        QTest::mouseClick(dialog->CodeButton(2), Qt::LeftButton);
        dialog->HexEdit()->setText("41");
        QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
        // Two equal messages, one for the code button and one for the send button. The view stays
        // empty, so a refused press leaves no token behind either.
        QCOMPARE(Messages(), std::vector<std::string>(2, "このポートは有効ではありません　!! "));
        QCOMPARE(ViewText(), std::string());
        QVERIFY(dialog->ResultLabel()->text().isEmpty());
    }

    void directSendBoxFlipsFrameFlag() {
        auto dialog = ShownCtrlDlg();
        QVERIFY(!dialog->DirectSendCheck()->isChecked());
        QTest::mouseClick(dialog->DirectSendCheck(), Qt::LeftButton);
        // The click writes through to the frame at once; no closing or confirming of the dialog is
        // needed.
        QVERIFY(m_frame->ctrlDirectSend);
        QVERIFY(dialog->DirectSendCheck()->isChecked());
        QTest::mouseClick(dialog->DirectSendCheck(), Qt::LeftButton);
        QVERIFY(!m_frame->ctrlDirectSend);
    }

    // Each row holds the field's text, what the view gains and what the line carries. A code with
    // a name is appended as that name, a printable one as the character itself and others as a
    // lower-case hexadecimal token, so 8f becomes "<8f>". A single digit is a complete value: "a"
    // is 0x0a.
    void sendButtonValues_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("appended");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("7f") << "7f" << QByteArray("<DEL>") << QByteArray("\x7f");
        QTest::newRow("41") << "41" << QByteArray("A") << QByteArray("A");
        QTest::newRow("8f") << "8f" << QByteArray("<8f>") << QByteArray("\x8f");
        // The length is given because a QByteArray made from a plain pointer would end at the zero
        // byte and be empty.
        QTest::newRow("single 0") << "0" << QByteArray("<NUL>") << QByteArray("\0", 1);
        QTest::newRow("single a") << "a" << QByteArray("<LF>") << QByteArray("\x0a");
        // The '<' is appended bare, not as a token.
        QTest::newRow("3c") << "3c" << QByteArray("<") << QByteArray("<");
    }

    void sendButtonValues() {
        QFETCH(QString, field);
        QFETCH(QByteArray, appended);
        QFETCH(QByteArray, wire);
        m_frame->ctrlDirectSend = true;
        auto dialog = ShownCtrlDlg();
        dialog->HexEdit()->setText(field);
        QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
        QCOMPARE(QByteArray::fromStdString(ViewText()), appended);
        QCOMPARE(QByteArray::fromStdString(SentBeforeMarker()), wire);
        // The cast to unsigned char matters for 8f: as a signed char it would be negative and
        // print as ffffff8f.
        QCOMPARE(Utf8(dialog->ResultLabel()->text()),
                 Utf8(QString::asprintf("Code= 0x%02x ", static_cast<unsigned char>(wire[0])) +
                      QString::fromUtf8("を設定しました")));
    }

    void sendButtonTooLongAndEmpty() {
        m_frame->ctrlDirectSend = true;
        auto dialog = ShownCtrlDlg();
        // setText gets past the check made on typed keys, which would refuse the third digit, so
        // the length check of the send button can be reached.
        dialog->HexEdit()->setText("123");
        QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
        QCOMPARE(Messages(), std::vector<std::string>{"２桁以内で設定してください !!"});
        // The refused text is left selected, so the next key typed replaces it.
        QCOMPARE(dialog->HexEdit()->selectedText(), QStringLiteral("123"));
        m_messages.Clear();
        // An empty field is passed over silently: no message, no token and no byte.
        dialog->HexEdit()->clear();
        QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
        QVERIFY(Messages().empty());
        QCOMPARE(ViewText(), std::string());
        QCOMPARE(SentBeforeMarker(), std::string());
    }

    void hexFieldKeys() {
        auto dialog = ShownCtrlDlg();
        CHexEdit* edit = dialog->HexEdit();
        edit->setFocus();
        // A capital is accepted and turned into lower case without a beep, in line with the
        // parser, which takes lower-case digits alone.
        Type(edit, "F");
        QCOMPARE(edit->text(), QStringLiteral("f"));
        QVERIFY(m_beeps.Beeps().empty());
        Type(edit, "g");
        QCOMPARE(edit->text(), QStringLiteral("f"));
        QCOMPARE(m_beeps.Beeps(), std::vector<BeepRecord>{kRefuseBeep});
        Type(edit, "1");
        QCOMPARE(edit->text(), QStringLiteral("f1"));
        Type(edit, "2"); // a third digit with the caret at the end
        QCOMPARE(edit->text(), QStringLiteral("f1"));
        QCOMPARE(m_beeps.Count(), std::size_t(2));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("f"));
        // The field is full again with "fa". The next digit is accepted all the same, because it
        // replaces the selection and the result is one digit long.
        Type(edit, "A");
        edit->selectAll();
        Type(edit, "7"); // replaces the selection
        QCOMPARE(edit->text(), QStringLiteral("7"));
        QCOMPARE(m_beeps.Count(), std::size_t(2));
        // A blank is refused like any other character that is no digit, and the field keeps its
        // content.
        Type(edit, " ");
        QCOMPARE(m_beeps.Count(), std::size_t(3));
        QCOMPARE(m_beeps.Beeps().back(), kRefuseBeep);
        QCOMPARE(edit->text(), QStringLiteral("7"));
    }

    // The rows differ in what is dropped. "1g2" loses its 'g' and still fills both places, while
    // "abc" loses the digit that no longer fits. With "12" selected its two places count as free,
    // so "3f" goes in without a beep.
    void hexFieldPasteIsFiltered_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");
        QTest::newRow("clean") << "" << false << "Ab"
                               << "ab" << 0;
        QTest::newRow("non-hex dropped") << "" << false << "1g2"
                                         << "12" << 1;
        QTest::newRow("third digit dropped") << "" << false << "abc"
                                             << "ab" << 1;
        QTest::newRow("full field") << "12" << false << "3"
                                    << "12" << 1;
        QTest::newRow("replaces selection") << "12" << true << "3f"
                                            << "3f" << 0;
        QTest::newRow("kanji") << "" << false << QString::fromUtf8("漢1") << "1" << 1;
    }

    void hexFieldPasteIsFiltered() {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        QFETCH(int, beeps);
        auto dialog = ShownCtrlDlg();
        CHexEdit* edit = dialog->HexEdit();
        edit->setText(before);
        if (selectAll)
            edit->selectAll();
        // The text goes through the real clipboard and the paste key, so the field's own paste
        // handling is what runs.
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->text(), after);
        QCOMPARE(m_beeps.Count(), std::size_t(beeps));
    }

    void hexFieldContextMenuPasteIsFiltered() {
        auto dialog = ShownCtrlDlg();
        CHexEdit* edit = dialog->HexEdit();
        // Two of the three characters are dropped, yet one beep is expected below: a paste sounds
        // once, not once per character.
        QGuiApplication::clipboard()->setText(QStringLiteral("x9Z"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                edit->mapToGlobal(QPoint(2, 2)));
        // Delivers the event directly to the field. The menu it opens is then looked for among the
        // visible top-level windows, as the field does not hand it out.
        QApplication::sendEvent(edit, &event);
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        QVERIFY(menu);
        QAction* paste = nullptr;
        // Compares with Qt's own translation, so the test does not depend on the language, and by
        // the start of the text, because a shortcut may follow the name.
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                paste = action;
        QVERIFY(paste);
        paste->trigger();
        menu->close();
        QCOMPARE(edit->text(), QStringLiteral("9"));
        QCOMPARE(m_beeps.Beeps(), std::vector<BeepRecord>{kRefuseBeep});
    }

    void ctrlDialogClosing() {
        auto dialog = ShownCtrlDlg();
        // Enter in the hexadecimal field must leave the dialog open, whereas Escape and the close
        // box both hide it and clear the frame's flag.
        QTest::keyClick(dialog->HexEdit(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY(m_frame->ctrlDlgShown);

        QTest::keyClick(dialog->HexEdit(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!m_frame->ctrlDlgShown);

        dialog->show();
        m_frame->ctrlDlgShown = true;
        QVERIFY(dialog->close());
        QVERIFY(!dialog->isVisible());
        QVERIFY(!m_frame->ctrlDlgShown);
        dialog->show(); // the object stays usable for the next show
        QVERIFY(dialog->isVisible());
    }

    void placeBesideFrame() {
        auto ctrl = ShownCtrlDlg();
        auto send = ShownSendDlg();
        const QRect frame = m_frame->window.frameGeometry();
        // Sits against the right edge of the frame, 30 below its top. Without window borders the
        // frame starts at (100, 80) with width 600, which puts this dialog at (700, 110) and the
        // send dialog, 50 further left, at (650, 110).
        QCOMPARE(ctrl->frameGeometry().topLeft(),
                 QPoint(frame.x() + frame.width(), frame.y() + 30));
        QCOMPARE(send->frameGeometry().topLeft(),
                 QPoint(frame.x() + frame.width() - 50, frame.y() + 30));
        const QSize size = send->size();
        m_frame->window.move(10, 20);
        // The offsets count from the frame's top right corner, so after the move to (10, 20) the
        // target is (390, 50), again without borders. The dialog's size must not change.
        PlaceBesideFrame(send.get(), -220, 30);
        const QRect moved = m_frame->window.frameGeometry();
        QCOMPARE(send->frameGeometry().topLeft(),
                 QPoint(moved.x() + moved.width() - 220, moved.y() + 30));
        QCOMPARE(send->size(), size);
    }

    // ---- send-instruction dialog ----

    void sendDialogControls() {
        auto dialog = ShownSendDlg();
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("送信指示"));
        QCOMPARE(Utf8(dialog->LineSendButton()->text()), std::string("１ﾗｲﾝ送信"));
        QCOMPARE(Utf8(dialog->BlockSendButton()->text()), std::string("ﾌﾞﾛｯｸ送信"));
        QCOMPARE(Utf8(dialog->SelectionSendButton()->text()), std::string("選択送信"));
        QCOMPARE(Utf8(dialog->AllSendButton()->text()), std::string("全文送信"));
        QCOMPARE(Utf8(dialog->CrLfAddCheck()->text()), std::string("改行ｺｰﾄﾞ付加(CR+LF)"));
        QCOMPARE(Utf8(dialog->CtrlCodeCheck()->text()),
                 std::string("制御文字、16進文字の ｺｰﾄﾞ変換"));
        QCOMPARE(Utf8(dialog->CrSendCheck()->text()), std::string("Enterｷｰで１ﾗｲﾝ送信"));
        // Collects the captions of all labels, so the check does not depend on their order or
        // their names.
        QStringList labels;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            labels << label->text();
        for (const char* text : {"ｶｰｿﾙのある行を送信", "空行で区切られたｶｰｿﾙのあるﾌﾞﾛｯｸを送信",
                                 "ﾏｳｽで選択したﾌﾞﾛｯｸを送信"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        // The four buttons in a column, top to bottom in their order.
        QVERIFY(dialog->LineSendButton()->y() < dialog->BlockSendButton()->y());
        QVERIFY(dialog->BlockSendButton()->y() < dialog->SelectionSendButton()->y());
        QVERIFY(dialog->SelectionSendButton()->y() < dialog->AllSendButton()->y());
        QCOMPARE(dialog->LineSendButton()->x(), dialog->AllSendButton()->x());
        // With the start-up defaults only token conversion is ticked.
        QVERIFY(!dialog->CrLfAddCheck()->isChecked());
        QVERIFY(dialog->CtrlCodeCheck()->isChecked());
        QVERIFY(!dialog->CrSendCheck()->isChecked());
    }

    void sendDialogDrivesTheView() {
        // Offsets 0 to 6 hold "l1<ETX>", 7 and 8 its line end, 9 and 10 "l2". The empty line after
        // it closes the block, which keeps "l4" out of a block send.
        m_view->SetWindowText("l1<ETX>\r\nl2\r\n\r\nl4");
        m_view->SetSel(0, 0);
        auto dialog = ShownSendDlg();

        dialog->CrLfAddCheck()->click();
        QCOMPARE(m_view->GetCrLfAdd(), 1);
        // Line sending leaves the caret where it is: the second press further down sends the same
        // line, then without the added line end.
        QTest::mouseClick(dialog->LineSendButton(), Qt::LeftButton);
        QCOMPARE(SentBeforeMarker(), std::string("l1\x03\r\n"));
        dialog->CrLfAddCheck()->click();
        QCOMPARE(m_view->GetCrLfAdd(), 0);
        QTest::mouseClick(dialog->LineSendButton(), Qt::LeftButton);
        QCOMPARE(SentBeforeMarker(), std::string("l1\x03"));

        QTest::mouseClick(dialog->BlockSendButton(), Qt::LeftButton);
        // The line end inside the block is sent, the one after its last line is not. The status
        // counts bytes after conversion: 3 for "l1" and the code, 2 for the line end and 2 for
        // "l2" make 7.
        QCOMPARE(SentBeforeMarker(), std::string("l1\x03\r\nl2"));
        QTRY_COMPARE(m_frame->LastStatusUtf8(), std::string("   7 Byte  送信しました "));

        // Selects offsets 7 up to but not including 11, which is the first line end and "l2".
        m_view->SetSel(7, 11);
        QTest::mouseClick(dialog->SelectionSendButton(), Qt::LeftButton);
        QCOMPARE(SentBeforeMarker(), std::string("\r\nl2"));

        // With conversion off the token goes out as the seven characters typed, and sending
        // everything includes the empty line and "l4".
        dialog->CtrlCodeCheck()->click();
        QCOMPARE(m_view->GetCtrlCode(), 0);
        QTest::mouseClick(dialog->AllSendButton(), Qt::LeftButton);
        QCOMPARE(SentBeforeMarker(), std::string("l1<ETX>\r\nl2\r\n\r\nl4"));

        dialog->CrSendCheck()->click();
        QCOMPARE(m_view->GetCrSend(), 1);
        dialog->CrSendCheck()->click();
        QCOMPARE(m_view->GetCrSend(), 0);
    }

    void sendDialogChecksFollowFlags() {
        // Set to the opposite of what init() chose and before the dialog is built, so the boxes
        // can pass only by reading the view.
        m_view->SetCrLfAdd(1);
        m_view->SetCtrlCode(0);
        m_view->SetCrSend(1);
        auto dialog = ShownSendDlg();
        QVERIFY(dialog->CrLfAddCheck()->isChecked());
        QVERIFY(!dialog->CtrlCodeCheck()->isChecked());
        QVERIFY(dialog->CrSendCheck()->isChecked());
    }

    void sendDialogClosingEndsDoubleClickSend_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("close box") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("enter on a check box") << 2;
    }

    void sendDialogClosingEndsDoubleClickSend() {
        QFETCH(int, how);
        // The view must be on screen with its layout done, or cursorRect would give no usable
        // point for the double click.
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->SetWindowText("hello");
        auto dialog = ShownSendDlg();
        QTextCursor inText(m_view->document());
        inText.setPosition(2);
        const QPoint onText = m_view->cursorRect(inText).center();

        // With the send dialog shown, a double click on the text sends it. This first send proves
        // that the silence after closing comes from the closing.
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, onText);
        QCOMPARE(SentBeforeMarker(), std::string("hello"));

        switch (how) {
        case 0:
            QVERIFY(dialog->close());
            break;
        case 1:
            QTest::keyClick(dialog->CrLfAddCheck(), Qt::Key_Escape);
            break;
        case 2:
            // A focused check box does not take Enter for itself, so the key closes the dialog. On
            // a focused button it presses that button instead, as the next test shows.
            dialog->CrLfAddCheck()->setFocus();
            QTest::keyClick(dialog->CrLfAddCheck(), Qt::Key_Return);
            break;
        }
        QVERIFY(!dialog->isVisible());
        QVERIFY(!m_frame->sendDlgShown);
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, onText);
        // The view still receives the double click, but the cleared flag stops it from sending, so
        // the marker comes alone.
        QCOMPARE(SentBeforeMarker(), std::string());

        dialog->show(); // the frame's command shows it again and sets the flag
        m_frame->sendDlgShown = true;
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, onText);
        QCOMPARE(SentBeforeMarker(), std::string("hello"));
    }

    void enterOnAFocusedButtonPressesIt() {
        m_view->SetWindowText("abc");
        auto dialog = ShownSendDlg();
        // Makes the dialog the active window, so that the button can really hold the focus when
        // Enter arrives.
        dialog->activateWindow();
        dialog->AllSendButton()->setFocus();
        QTest::keyClick(dialog->AllSendButton(), Qt::Key_Return);
        QCOMPARE(SentBeforeMarker(), std::string("abc"));
        QVERIFY(dialog->isVisible());
        QVERIFY(m_frame->sendDlgShown);
    }
};

// Supplies main() with the application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(SendDialogsTest)
#include "SendDialogsTest.moc"
