// The send view against a real pseudo-terminal: the four sends (bytes on the
// wire and status texts), the sender thread on a line that holds the bytes,
// Enter-sends, typing and mouse rules, AppendCodeText and the HEX display in
// line monitor mode.

#include "BeepRecorder.h"
#include "MessageRecorder.h"
#include "ModalRecorder.h"
#include "PtyPeer.h"
#include "TestFrame.h"

#include "base/Cp932.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"
#include "receive/DisplaySink.h"
#include "receive/HexDispDlg.h"
#include "receive/PaneDisplaySink.h"
#include "resources/CommandIds.h"
#include "send/CtrlCode.h"
#include "send/TxComView.h"
#include "ui/Cp932Codec.h"
#include "ui/QtThreadWaiter.h"

#include <QClipboard>
#include <QMenu>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace ruvo;
using ruvo::test::MessageRecorder;
using ruvo::test::ModalRecorder;
using ruvo::test::PtyPeer;
using ruvo::test::TestFrame;

namespace {

// The literals passed here are plain char but hold UTF-8, so the cast only changes the pointer
// type and Cp932 does the conversion. The result is what the view and the status texts hold: three
// kanji, nine bytes in UTF-8, become six.
std::string U8(const char* utf8) {
    return Cp932(reinterpret_cast<const char8_t*>(utf8));
}

// The size is passed along so that zero bytes stay in the array. With the pointer alone, the two
// zero bytes of the "selection zero byte" row would compare as an empty array.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// size bytes of numbered lines "<tag> 100000\r\n", "<tag> 100001\r\n", ...: a
// text in which a lost, doubled or foreign piece shows.
std::string Numbered(char tag, std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += std::string(1, tag) + " " + std::to_string(100000 + i) + "\r\n";
    // The loop ends at the first line that reaches the size, so the last line may be cut. Here a
    // line is 10 bytes, so 100000 gives exactly 10000 whole lines, numbered up to 109999 and all
    // equally long.
    text.resize(size);
    return text;
}

// Message boxes answered on the UI thread, the way the program carries a
// worker's box there: the worker waits until the UI thread serves the call.
// Installed while it lives, in place of the recorder.
class UiThreadBoxes : public QObject, public MessageBoxService {
public:
    // Must be created on the UI thread: the object belongs to the thread that constructs it, and
    // Show uses that to tell the UI thread from the sender. The service found here is put back by
    // the destructor, so the object has to end before that service does.
    UiThreadBoxes() : m_previous(GetMessageBoxService()) { SetMessageBoxService(this); }
    ~UiThreadBoxes() override { SetMessageBoxService(m_previous); }

    MsgResult Show(const MessageRequest& request) override {
        // Direct path, taken by the UI thread and by the call that the sender hands over below. It
        // also keeps texts free of locking, since the vector is touched on one thread only.
        if (QThread::currentThread() == thread()) {
            texts.push_back(Cp932ToUtf8(request.text));
            return MsgResult::Ok;
        }
        // Runs Show again on the UI thread, where it takes the branch above. The request may be
        // captured by reference because the calling thread stays blocked until the call has been
        // served. Used from the UI thread itself, a blocking queued call would wait for itself
        // forever.
        QMetaObject::invokeMethod(
            this, [this, &request] { Show(request); }, Qt::BlockingQueuedConnection);
        return MsgResult::Ok;
    }

    std::vector<std::string> texts; // UTF-8; UI thread only

private:
    MessageBoxService* m_previous;
};

// Names the send of a data row, so that one test body can run all four of them through Send()
// below.
enum class Op { Line, Selection, Block, All };

void Send(CTxComView* view, Op op) {
    switch (op) {
    case Op::Line:
        view->SendLine();
        break;
    case Op::Selection:
        view->SendSelection();
        break;
    case Op::Block:
        view->SendBlock();
        break;
    case Op::All:
        view->SendAll();
        break;
    }
}

} // namespace

// Lets Op be a column type of the data tables. It has to stand outside any namespace and ahead of
// the first addColumn<Op> or QFETCH.
Q_DECLARE_METATYPE(Op)

class TxComViewTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, not just for one test, which is why init() empties it.
    MessageRecorder m_messages;
    ModalRecorder m_modal;
    std::unique_ptr<TestFrame> m_frame;
    std::unique_ptr<PtyPeer> m_peer;
    // Declared after the frame and the peer, so it would also be destroyed before them; cleanup()
    // keeps the same order by hand.
    std::unique_ptr<CTxComView> m_view;

    // Sends one marker byte after whatever the test sent and returns all that
    // arrived before it: proves that nothing else was sent, without waiting
    // for an absence.
    std::string SentBeforeMarker() {
        // Through the view's sender, so the marker goes out behind the sends.
        m_view->SendDirect('#');
        // Takes the marker off the peer together with the bytes before it, so a second call in the
        // same test returns only what was sent since the first. It relies on the test texts
        // containing no '#', which would end the result early.
        return m_peer->TakeUntil('#');
    }
    std::vector<std::string> Messages() const { return m_messages.TextsUtf8(); }
    // Texts go in and come out as CP932 bytes with CR LF line breaks, so non-ASCII literals need
    // U8() or Cp932() first.
    void SetText(const std::string& cp932) { m_view->SetWindowText(cp932); }
    std::string Text() const { return m_view->GetWindowText(); }
    // Positions count a line break as two: in "first\r\nsecond" the second line starts at 7 and
    // the text ends at 13.
    void Caret(int pos) { m_view->SetSel(pos, pos); }

private slots:
    // Qt Test calls this once, ahead of the first init(), so the table is filled before any view
    // translates a token such as <STX>.
    void initTestCase() { InitCtrlCodeTable(); }

    // Qt Test runs this before every test function and again before every data row, so each row
    // gets its own frame, line and view. The view comes last because the others have to be there
    // for it to work with.
    void init() {
        m_frame = std::make_unique<TestFrame>();
        m_peer = std::make_unique<PtyPeer>(1);
        QVERIFY2(m_peer->Ok(), "pseudo-terminal as COM1");
        m_view = std::make_unique<CTxComView>();
        m_view->resize(500, 300);
        m_view->show();
        // The view must really be on screen: the tests of wrapping, mouse positions and menus
        // depend on a laid-out window.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Common starting point of the tests: no CR LF added, tokens translated, Enter does not
        // send. A test that needs another setting changes it itself.
        m_view->SetCrLfAdd(0);
        m_view->SetCtrlCode(1);
        m_view->SetCrSend(0);
        m_messages.Clear();
    }

    // Runs after each row, also when the row has failed. The view goes first, while the port and
    // the frame it uses still exist.
    void cleanup() {
        // The runners set by the tests capture local variables of the test by reference, so none
        // may stay installed once the test function has returned.
        m_modal.SetDialogRunner({});
        m_view.reset();
        m_peer.reset();
        m_frame.reset();
        // The main channel is shared by the whole process. Without these two resets, received
        // bytes and the display mode of a HEX test would reach the next test.
        GetMainChannel().ClearRxText();
        GetMainChannel().SetDispMode(DISP_TEXT);
    }

    void accessorsAndSingleInstance() {
        QCOMPARE(GetTxComView(), m_view.get());
        // The setter returns the value it keeps, and anything other than zero is kept as 1.
        QCOMPARE(m_view->SetCrLfAdd(5), 1);
        QCOMPARE(m_view->GetCrLfAdd(), 1);
        QCOMPARE(m_view->SetCtrlCode(0), 0);
        QCOMPARE(m_view->GetCtrlCode(), 0);
        QCOMPARE(m_view->SetCrSend(1), 1);
        QCOMPARE(m_view->GetCrSend(), 1);
    }

    // Each row gives the text, the selection, the two options, the exact bytes expected on the
    // wire and the exact status text, blanks included. The byte count in the status is that of the
    // wire, after tokens are translated and CR LF is added, not the length of the text.
    void sends_data() {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<bool>("ctrlCode");
        QTest::addColumn<bool>("crLf");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("status");

        const QByteArray stxLine("<STX>ABC<ETX>\r\nnext");
        // The caret stands inside the first token, yet the whole line goes. The 13 characters
        // become 02, A, B, C, 03, hence 5 bytes. The literal is split after \x02 because A, B and
        // C are hex digits and would be read as part of the escape.
        QTest::newRow("line tokens") << Op::Line << stxLine << 3 << 3 << true << false
                                     << QByteArray("\x02"
                                                   "ABC\x03")
                                     << "Line No= 0,   5 Byte  送信しました ";
        QTest::newRow("line tokens crlf") << Op::Line << stxLine << 0 << 0 << true << true
                                          << QByteArray("\x02"
                                                        "ABC\x03\r\n")
                                          << "Line No= 0,   7 Byte  送信しました ";
        // Position 13 is the end of the first line, just before its CR, and still belongs to that
        // line. With translation off the tokens go out as typed: 5 + 3 + 5 = 13 bytes.
        QTest::newRow("line no tokens")
            << Op::Line << stxLine << 13 << 13 << false << false << QByteArray("<STX>ABC<ETX>")
            << "Line No= 0,   13 Byte  送信しました ";
        // Blanks count as text, so this line is sent; only a line with no characters at all is
        // refused, as refusals_data shows.
        QTest::newRow("line of blanks")
            << Op::Line << QByteArray("x\r\n   \r\ny") << 4 << 4 << true << false
            << QByteArray("   ") << "Line No= 1,   3 Byte  送信しました ";
        QTest::newRow("second line, caret at its end")
            << Op::Line << QByteArray("first\r\nsecond") << 13 << 13 << true << false
            << QByteArray("second") << "Line No= 1,   6 Byte  送信しました ";
        // A selection never shortens the line: the whole line of its start goes.
        QTest::newRow("line with selection")
            << Op::Line << QByteArray("abcd\r\nefgh") << 2 << 8 << true << false
            << QByteArray("abcd") << "Line No= 0,   4 Byte  送信しました ";
        const QByteArray nihongo = Bytes(U8("日本語"));
        // Three double-byte characters make 6 bytes, with the caret between the first and the
        // second.
        QTest::newRow("line double-byte") << Op::Line << nihongo << 2 << 2 << true << false
                                          << nihongo << "Line No= 0,   6 Byte  送信しました ";
        // Only complete, known tokens are translated. The leading '<' stays, <ETX> becomes 03,
        // <FF> in capitals stays as four characters and <8f> becomes one byte: 1 + 1 + 4 + 1 = 7.
        // The lower-case <ff> of the "all tokens" row does become a byte.
        QTest::newRow("line token and '<'")
            << Op::Line << QByteArray("<<ETX><FF><8f>") << 0 << 0 << true << false
            << QByteArray("<\x03<FF>\x8f") << "Line No= 0,   7 Byte  送信しました ";

        QTest::newRow("selection") << Op::Selection << QByteArray("hello world") << 6 << 11 << true
                                   << false << QByteArray("world") << "   5 Byte  送信しました ";
        // The selection is given backwards, from 11 to 6, and must send the same "world" as the
        // row above, here with CR LF added: 5 + 2 = 7.
        QTest::newRow("selection crlf")
            << Op::Selection << QByteArray("hello world") << 11 << 6 << true << true
            << QByteArray("world\r\n") << "   7 Byte  送信しました ";
        // The selection is cut out before tokens are looked for, so the remaining "<ST" is no
        // token and goes out as three characters.
        QTest::newRow("selection cuts a token")
            << Op::Selection << QByteArray("<STX>ABC") << 0 << 3 << true << false
            << QByteArray("<ST") << "   3 Byte  送信しました ";
        // The 9 positions are a, the five of <ETX>, CR LF and b. On the wire they are 5 bytes,
        // with the line break inside the selection sent as it is.
        QTest::newRow("selection over lines")
            << Op::Selection << QByteArray("a<ETX>\r\nb") << 0 << 9 << true << false
            << QByteArray("a\x03\r\nb") << "   5 Byte  送信しました ";
        // The name and the hex form both give a zero byte. It neither ends the send nor drops out
        // of the count, and the expected array needs its explicit length for the same reason.
        QTest::newRow("selection zero byte")
            << Op::Selection << QByteArray("<NUL><00>") << 0 << 9 << true << false
            << QByteArray("\0\0", 2) << "   2 Byte  送信しました ";

        // A block is the run of lines around the caret up to an empty line or an end of the text.
        // Here l1 to l3 are positions 0 to 9, the empty line is at 12 and l5 starts at 14.
        const QByteArray block("l1\r\nl2\r\nl3\r\n\r\nl5");
        QTest::newRow("block") << Op::Block << block << 0 << 0 << true << false
                               << QByteArray("l1\r\nl2\r\nl3") << "   10 Byte  送信しました ";
        // Position 5 is in the middle of l2, so the block has to be searched backwards as well as
        // forwards. The break after l3 is not part of the block; the CR LF here comes from the
        // option: 10 + 2 = 12.
        QTest::newRow("block crlf")
            << Op::Block << block << 5 << 5 << true << true << QByteArray("l1\r\nl2\r\nl3\r\n")
            << "   12 Byte  送信しました ";
        // The empty line at 3 bounds the block at its start and the end of the text bounds it at
        // its end. The caret at 7 is just behind "b1", and the token still counts as one byte: b,
        // 1, CR, LF, b, 02.
        QTest::newRow("block to end of text")
            << Op::Block << QByteArray("a\r\n\r\nb1\r\nb<STX>") << 7 << 7 << true << false
            << QByteArray("b1\r\nb\x02") << "   6 Byte  送信しました ";
        QTest::newRow("block last of text") << Op::Block << block << 14 << 14 << true << false
                                            << QByteArray("l5") << "   2 Byte  送信しました ";

        QTest::newRow("all keeps its line break, no crlf added")
            << Op::All << QByteArray("a\r\nb\r\n") << 0 << 0 << true << true
            << QByteArray("a\r\nb\r\n") << "   6 Byte  送信しました ";
        QTest::newRow("all tokens") << Op::All << QByteArray("<ff><00>") << 0 << 0 << true << false
                                    << QByteArray("\xff\0", 2) << "   2 Byte  送信しました ";
        QTest::newRow("all no tokens") << Op::All << QByteArray("<ff>") << 0 << 0 << false << false
                                       << QByteArray("<ff>") << "   4 Byte  送信しました ";
    }

    void sends() {
        QFETCH(Op, op);
        QFETCH(QByteArray, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(bool, ctrlCode);
        QFETCH(bool, crLf);
        QFETCH(QByteArray, wire);
        QFETCH(QString, status);

        // The text goes in before the selection, whose positions refer to it, and the options are
        // set before the send that reads them.
        SetText(text.toStdString());
        m_view->SetSel(selStart, selEnd);
        m_view->SetCtrlCode(ctrlCode);
        m_view->SetCrLfAdd(crLf);
        Send(m_view.get(), op);
        // Reading up to the marker first makes sure the bytes have gone out. The status text may
        // still be on its way to the UI thread then, so the next line runs the event loop until it
        // shows.
        QCOMPARE(Bytes(SentBeforeMarker()), wire);
        QTRY_COMPARE(QString::fromStdString(m_frame->LastStatusUtf8()), status);
        // One send gives one status text, and the marker sent behind it adds none.
        QCOMPARE(m_frame->statusTexts.size(), std::size_t(1));
        QVERIFY(Messages().empty());
        QCOMPARE(Bytes(Text()), text); // a send never changes the text
    }

    void blockLeavesCaretAtEndOfBlock() {
        SetText("l1\r\nl2\r\nl3\r\n\r\nl5");
        Caret(1);
        m_view->SendBlock();
        int start = -1;
        int end = -1;
        m_view->GetSel(start, end);
        // Three lines of two characters with two breaks between them: 2 + 2 + 2 + 2 + 2 = 10, the
        // position just before the break after l3.
        QCOMPARE(start, 10);
        QCOMPARE(end, 10);
    }

    // Sends that have nothing to send. The messages are compared exactly, so their blanks and
    // full-width marks matter.
    void refusals_data() {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("message"); // empty: none at all

        // In "abc\r\n\r\nd" position 5 is the start of the empty second line: three letters and
        // one break come before it. The "block on empty line" row uses the same place, and the
        // lines above and below it are not taken instead.
        QTest::newRow("line empty")
            << Op::Line << QByteArray("abc\r\n\r\nd") << 5 << "文字がありません  !!   ";
        QTest::newRow("line of empty text")
            << Op::Line << QByteArray() << 0 << "文字がありません  !!   ";
        QTest::newRow("selection none")
            << Op::Selection << QByteArray("abc") << 1 << "文字列が選択されていません ！! ";
        QTest::newRow("block on empty line")
            << Op::Block << QByteArray("abc\r\n\r\nd") << 5 << "空行が選択されています　！！    ";
        QTest::newRow("block of empty text")
            << Op::Block << QByteArray() << 0 << "空行が選択されています　！！    ";
        // Unlike the other three, sending all of an empty text is passed over without a message.
        QTest::newRow("all empty") << Op::All << QByteArray() << 0 << QString();
    }

    void refusals() {
        QFETCH(Op, op);
        QFETCH(QByteArray, text);
        QFETCH(int, caret);
        QFETCH(QString, message);

        SetText(text.toStdString());
        Caret(caret);
        // The option is on so that a refusal which still sent the added CR LF would be caught by
        // the marker check at the end.
        m_view->SetCrLfAdd(1);
        Send(m_view.get(), op);
        if (message.isEmpty()) {
            QVERIFY(Messages().empty());
        } else {
            QCOMPARE(Messages().size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(Messages()[0]), message);
        }
        QVERIFY(m_frame->statusTexts.empty());
        QCOMPARE(SentBeforeMarker(), std::string());
    }

    void closedPortReportsSendError() {
        // Closes the port behind the view's back, so the send itself is accepted and the failure
        // arises only in the write.
        GetComPort(1).Close();
        SetText("abc");
        m_view->SendLine();
        // The box comes before the status text, so once the text has arrived the messages can be
        // compared without another wait.
        QTRY_COMPARE(m_frame->LastStatusUtf8(), std::string("送信エラー"));
        QCOMPARE(Messages(), std::vector<std::string>{"　Write Block Error　！！　"});
        m_messages.Clear();
        m_view->SendAll();
        // Waits for the count, not the text: the second text equals the first, so a wait for the
        // text alone would be met at once by the old one.
        QTRY_COMPARE(m_frame->statusTexts.size(), std::size_t(2));
        QCOMPARE(m_frame->LastStatusUtf8(), std::string("送信エラー"));
        QCOMPARE(Messages().size(), std::size_t(1));
        QCOMPARE(Text(), std::string("abc"));
    }

    // More than one 16-bit block: everything arrives, in order, and counts.
    void largeSendArrivesWhole() {
        std::string text;
        for (int i = 0; text.size() < 100000; ++i)
            text += "line " + std::to_string(100000 + i) + "\r\n";
        // A line is 13 bytes here. 7692 of them make 99996, so the last line is cut after its
        // first four characters and the text ends in the middle of a line.
        text.resize(100000);
        SetText(text);
        m_view->SendAll();
        const std::string got = m_peer->WaitForBytes(text.size(), std::chrono::seconds(30));
        QCOMPARE(got.size(), text.size());
        QVERIFY(got == text);
        // A write that outlasts the send's wait reports when it ends.
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->LastStatusUtf8(),
                                  std::string("   100000 Byte  送信しました "), 30000);

        // WaitForBytes leaves the bytes with the peer. Without this Take() the first send's 100000
        // bytes would count towards the 100002 expected next.
        m_peer->Take();
        m_view->SetCrLfAdd(1);
        // An end of -1 selects up to the end of the text. All of it plus the added CR LF gives the
        // 100002 bytes.
        m_view->SetSel(0, -1);
        m_view->SendSelection();
        const std::string selected =
            m_peer->WaitForBytes(text.size() + 2, std::chrono::seconds(30));
        QVERIFY(selected == text + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->LastStatusUtf8(),
                                  std::string("   100002 Byte  送信しました "), 30000);
        QCOMPARE(m_frame->statusTexts.size(), std::size_t(2));
    }

    // ---- the sender thread: a line that does not take the bytes ----

    // The far end reads nothing, so the pty fills and the write blocks: the
    // send still returns, the view keeps working, and the status text comes
    // when the far end has read everything.
    void sendToHeldLineReturnsAndReportsLater() {
        const std::string text = Numbered('a', 100000);
        SetText(text);
        // Has to come before the send; otherwise the far end could read everything before the
        // write gets stuck.
        m_peer->HoldReading();
        m_view->SendAll();
        // The send has returned although the line has not taken all the bytes, which shows that
        // the write goes on elsewhere.
        QVERIFY(m_peer->ReceivedCount() < text.size());
        QVERIFY(m_frame->statusTexts.empty());

        // Typing goes on while the write waits; it does not change what is sent.
        Caret(0);
        QTest::keyClicks(m_view.get(), "xy");
        // The typed characters are in the view, while the far end later gets the text without
        // them: the send works on the text as it was when it was given.
        QCOMPARE(Text(), "xy" + text);
        QVERIFY(m_frame->statusTexts.empty());

        m_peer->ResumeReading();
        QVERIFY(m_peer->WaitForBytes(text.size(), std::chrono::seconds(30)) == text);
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->statusTexts.size(), std::size_t(1), 30000);
        QTRY_COMPARE(m_frame->LastStatusUtf8(), std::string("   100000 Byte  送信しました "));
        // All the bytes are still with the peer, so this compares the complete traffic: the text
        // once, with nothing behind it.
        QCOMPARE(SentBeforeMarker(), text);
        QVERIFY(Messages().empty());
    }

    // Sends given while earlier ones are still being written go out after
    // them, block by block unmixed, and report in their order.
    void queuedSendsGoOutInOrder() {
        const std::string first = Numbered('a', 100000);
        // Longer than 65535 bytes like the first text, so both sends need more than one block and
        // a mix-up between their blocks would show in the tags.
        const std::string second = Numbered('b', 70000);
        m_peer->HoldReading();
        SetText(first);
        m_view->SendAll();
        // The pane's text is replaced while the first send is still being written, so every queued
        // send must hold its own bytes.
        SetText(second);
        m_view->SetSel(0, -1);
        m_view->SendSelection();
        SetText("third");
        m_view->SendLine();
        QVERIFY(m_frame->statusTexts.empty());

        m_peer->ResumeReading();
        const std::string all = first + second + "third";
        const std::string got = m_peer->WaitForBytes(all.size(), std::chrono::seconds(30));
        QCOMPARE(got.size(), all.size());
        QVERIFY(got == all);
        // statusTexts holds CP932, unlike LastStatusUtf8(), so the expected texts are converted
        // before they are compared.
        const std::vector<std::string> expected = {U8("   100000 Byte  送信しました "),
                                                   U8("   70000 Byte  送信しました "),
                                                   U8("Line No= 0,   5 Byte  送信しました ")};
        // First waits until all the texts are there, then compares the whole list, because the
        // order is what matters here.
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->statusTexts.size(), expected.size(), 30000);
        QCOMPARE(m_frame->statusTexts, expected);
    }

    // A send that is done within its wait while an earlier send's text is
    // still on its way shows its own text after that one, not before it.
    void quickSendAfterLateOneReportsInOrder() {
        const std::string first = Numbered('a', 100000);
        m_peer->HoldReading();
        SetText(first);
        m_view->SendAll();
        // The far end reads again before the second send, so the short line is written quickly
        // instead of waiting behind a held one.
        m_peer->ResumeReading();
        // The first write ends and posts its text; no event is served here.
        QVERIFY(m_peer->WaitForBytes(first.size(), std::chrono::seconds(30)).size() ==
                first.size());
        SetText("abc");
        m_view->SendLine();
        // The short send has returned, but its text must not be shown directly: the first send's
        // text is still waiting to be served and would then come second.
        QVERIFY(m_frame->statusTexts.empty());
        const std::vector<std::string> expected = {U8("   100000 Byte  送信しました "),
                                                   U8("Line No= 0,   3 Byte  送信しました ")};
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->statusTexts.size(), expected.size(), 30000);
        QCOMPARE(m_frame->statusTexts, expected);
        QCOMPARE(SentBeforeMarker(), first + "abc");
    }

    // The error box of a closed port is shown on the UI thread while the
    // sender waits for it: the send's wait ends, the box appears once the UI
    // thread is back in its loop, then the status text.
    void closedPortBoxFromSenderDoesNotBlockTheSend() {
        // Set up before the send, so that the sender's box comes here. It must last until the
        // status text has arrived, because until the box is served the sender is still inside its
        // Show().
        UiThreadBoxes boxes;
        GetComPort(1).Close();
        SetText("abc");
        m_view->SendLine();
        // No event has been served since the send, so the sender still waits in its blocking call
        // while SendLine has already returned.
        QVERIFY(boxes.texts.empty());
        QVERIFY(m_frame->statusTexts.empty());
        // This wait runs the event loop, which serves the box. That releases the sender, which can
        // then report its error.
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->statusTexts.size(), std::size_t(1), 30000);
        QCOMPARE(boxes.texts, std::vector<std::string>{"　Write Block Error　！！　"});
        QTRY_COMPARE(m_frame->LastStatusUtf8(), std::string("送信エラー"));
    }

    // Destroying the view while the sender waits for the UI thread to show
    // its error box: the end of the view serves the box, then the sender ends.
    void destroyingViewWhileSenderShowsABox() {
        // Declared before the boxes and the reset, so it is there while the view ends. A plain
        // wait for the thread would hang: the sender waits for the UI thread to serve the box, and
        // the UI thread for the sender.
        QtThreadWaiter waiter;
        UiThreadBoxes boxes;
        GetComPort(1).Close();
        SetText("abc");
        m_view->SendLine();
        QVERIFY(boxes.texts.empty());
        m_view.reset();
        QCOMPARE(boxes.texts, std::vector<std::string>{"　Write Block Error　！！　"});
        // The box is served during the destruction, but the status text of the failed send is
        // dropped with the view.
        QVERIFY(m_frame->statusTexts.empty());
    }

    // Destroying the view while its write is held ends the write and drops
    // the queued send; nothing is reported and nothing more goes out.
    void destroyingViewWithHeldSendEnds() {
        const std::string first = Numbered('a', 100000);
        m_peer->HoldReading();
        SetText(first);
        m_view->SendAll();
        SetText("queued");
        m_view->SendAll();
        // Two sends are open at this point: the first is stuck in its write and "queued" has not
        // been started. The destruction has to end both without the far end reading anything.
        m_view.reset();
        QVERIFY(m_frame->statusTexts.empty());
        QVERIFY(Messages().empty());

        // What went out before the end is a part of the first send only.
        m_peer->ResumeReading();
        // The held write was ended by closing its port.
        CComPort& port = GetComPort(1);
        QVERIFY(!port.IsOpen());
        // The view and its sender are gone, so the marker is written straight to the port, which
        // has to be opened again first.
        QVERIFY(port.Open(1));
        const BYTE marker = '#';
        QVERIFY(port.WriteByte(&marker));
        std::string got;
        // The number of bytes that went out is not known, so the loop asks for one more each time
        // until the last one is the marker. The peer keeps the bytes, so each round returns all of
        // them from the start. If a byte fails to come, the check ends the test instead of looping
        // on.
        for (std::size_t want = 1;; ++want) {
            got = m_peer->WaitForBytes(want);
            QVERIFY(got.size() >= want);
            if (got.back() == '#')
                break;
        }
        got.pop_back();
        // Strictly shorter proves that the write was really cut off; the prefix check after it
        // proves that no piece of "queued" got in.
        QVERIFY(got.size() < first.size());
        QVERIFY(got == first.substr(0, got.size()));
        QVERIFY(m_frame->statusTexts.empty());
    }

    // A line that wraps on screen goes one displayed line at a time.
    void wrappedLineSendsDisplayedLine() {
        std::string line;
        for (int i = 0; i < 40; ++i)
            line += "word" + std::to_string(i) + " ";
        SetText(line);
        m_view->resize(200, 300);
        // Makes sure the text has wrapped before the test goes on. If it fitted in one line, the
        // checks below would have nothing to show.
        QVERIFY(m_view->GetLineCount() > 2);
        const int second = m_view->LineIndex(1);
        Caret(second + 1);
        m_view->SendLine();
        const std::string expected = m_view->GetLine(1);
        // The displayed line must be a real part of the long one; otherwise sending the whole line
        // would pass as well.
        QVERIFY(!expected.empty() && expected.size() < line.size());
        QCOMPARE(SentBeforeMarker(), expected);
        QTRY_COMPARE(m_frame->LastStatusUtf8(),
                     "Line No= 1,   " + std::to_string(expected.size()) + " Byte  送信しました ");
    }

    void enterSendsWholeLineThenSplits() {
        SetText("abcdef");
        Caret(3);
        m_view->SetCrSend(1);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        // The line goes out before the key breaks it. Were the order reversed, only "abc" or "def"
        // would arrive.
        QCOMPARE(SentBeforeMarker(), std::string("abcdef"));
        QTRY_COMPARE(m_frame->LastStatusUtf8(), std::string("Line No= 0,   6 Byte  送信しました "));
        QCOMPARE(Text(), std::string("abc\r\ndef"));
    }

    void enterOnEmptyLineWarnsAndStillBreaks() {
        SetText("ab\r\n");
        // Position 4 is behind the break, on the empty last line, so there is nothing to send and
        // the warning comes up. The key still does its work and adds the second break.
        Caret(4);
        m_view->SetCrSend(1);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(Messages(), std::vector<std::string>{"文字がありません  !!   "});
        QCOMPARE(Text(), std::string("ab\r\n\r\n"));
        QCOMPARE(SentBeforeMarker(), std::string());
    }

    void enterWithoutCrSendOnlyBreaks() {
        SetText("abc");
        Caret(3);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTest::keyClicks(m_view.get(), "d");
        QCOMPARE(Text(), std::string("abc\r\nd"));
        QCOMPARE(SentBeforeMarker(), std::string());
        QVERIFY(m_frame->statusTexts.empty());
    }

    void ctrlEnterBreaksWithoutSending() {
        // Only the CR of a plain Enter sends; Ctrl+Enter types no CR and only
        // breaks the line, like Enter while the option is off.
        SetText("abcdef");
        Caret(3);
        m_view->SetCrSend(1);
        QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        // Two keys, the main Return and the keypad Enter, each add one break and leave the caret
        // before "def". That is why the Shift+Enter below sends "def".
        QCOMPARE(Text(), std::string("abc\r\n\r\ndef"));
        QCOMPARE(SentBeforeMarker(), std::string());
        QVERIFY(m_frame->statusTexts.empty());
        // Shift+Enter still gives the CR and sends.
        QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(SentBeforeMarker(), std::string("def"));
    }

    // Characters for which Unicode has two forms, where the usual CP932 table reads the bytes back
    // as the other one: 81 60 gives U+FF5E, not the wave dash U+301C typed here. Each must still
    // be accepted and give the bytes listed.
    void jisFormsEnterAsCp932_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("wave dash") << QString(QChar(0x301C)) << QByteArray("\x81\x60");
        QTest::newRow("minus sign") << QString(QChar(0x2212)) << QByteArray("\x81\x7c");
        QTest::newRow("double vertical line") << QString(QChar(0x2016)) << QByteArray("\x81\x61");
        QTest::newRow("cent") << QString(QChar(0x00A2)) << QByteArray("\x81\x91");
        QTest::newRow("pound") << QString(QChar(0x00A3)) << QByteArray("\x81\x92");
        QTest::newRow("not") << QString(QChar(0x00AC)) << QByteArray("\x81\xca");
        QTest::newRow("in a text") << QString::fromUtf8("1\u301C2 \u00A31")
                                   << QByteArray("1\x81\x60"
                                                 "2 \x81\x92"
                                                 "1");
    }
    void jisFormsEnterAsCp932() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        const std::string want(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // Typed as an input method commits it, pasted, and as one key.
        QInputMethodEvent commit(QString(), {});
        commit.setCommitString(typed);
        QApplication::sendEvent(m_view.get(), &commit);
        QCOMPARE(Text(), want);
        QApplication::clipboard()->setText(typed);
        m_view->paste();
        QCOMPARE(Text(), want + want);
        // A key press carries a single character here, so the longer row is tried only as a commit
        // and as a paste.
        if (typed.size() == 1) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(m_view.get(), &press);
            QCOMPARE(Text(), want + want + want);
        }
        // What the pane shows is what the bytes read as.
        QCOMPARE(m_view->toPlainText().left(typed.size()), ruvo::cp932::ToQString(want));
        m_view->SendAll();
        QCOMPARE(SentBeforeMarker(), Text());
    }

    void copiedControlBytesGoOutAsTheyCame() {
        // Received SUB, FS and DEL copied from a pane into this one and sent.
        const std::string received("\x1a\x1c\x7f\x1b\x01z", 6);
        CEditView pane;
        pane.SetWindowText(received);
        pane.selectAll();
        pane.copy();
        m_view->paste();
        QCOMPARE(Text(), received);
        m_view->SendAll();
        QCOMPARE(SentBeforeMarker(), received);
    }

    void pasteWithoutFormSaysWhy() {
        SetText("ab");
        Caret(1);
        QApplication::clipboard()->setText(QString::fromUtf8("x\u20ACy"));
        m_view->paste();
        // The paste is refused as a whole: x and y do have a CP932 form, but neither is put in.
        QCOMPARE(Text(), std::string("ab"));
        QTRY_COMPARE(
            m_frame->LastStatusUtf8(),
            std::string("貼り付けできません： Shift-JIS (CP932) にない文字 U+20AC があります"));
        // A character outside the basic plane is named whole.
        QApplication::clipboard()->setText(QString::fromUtf8("\U0001F600"));
        m_view->paste();
        QCOMPARE(Text(), std::string("ab"));
        QTRY_COMPARE(
            m_frame->LastStatusUtf8(),
            std::string("貼り付けできません： Shift-JIS (CP932) にない文字 U+1F600 があります"));
        // A paste that has its form goes in and says nothing.
        m_frame->statusTexts.clear();
        QApplication::clipboard()->setText(QStringLiteral("x"));
        m_view->paste();
        QCOMPARE(Text(), std::string("axb"));
        QVERIFY(m_frame->statusTexts.empty());
    }

    void lineMonitorRefusesTyping() {
        SetText("abc");
        Caret(0);
        m_frame->lineMonitor = true;
        m_view->SetCrSend(1);
        QTest::keyClick(m_view.get(), Qt::Key_X);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        // One box for each of the three keys: Backspace counts as a character here, and Return
        // neither breaks the line nor sends, although Enter-sends is on.
        QCOMPARE(Messages(),
                 std::vector<std::string>(3, "ラインモニタモードでは入力出来ません  !! "));
        QCOMPARE(Text(), std::string("abc"));
        QCOMPARE(SentBeforeMarker(), std::string());
        // Keys that are no characters keep working.
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
        // The caret has stayed at 0, so Delete removes the "a".
        QCOMPARE(Text(), std::string("bc"));
        QCOMPARE(Messages().size(), std::size_t(3));
    }

    void lineMonitorRefusesInputMethodAndRightButton() {
        SetText("abc");
        Caret(3);
        m_frame->lineMonitor = true;
        QInputMethodEvent commit(QString(), {});
        commit.setCommitString(QString::fromUtf8("あ"));
        QApplication::sendEvent(m_view.get(), &commit);
        QCOMPARE(Messages(), std::vector<std::string>{"ラインモニタモードでは入力出来ません  !! "});
        QCOMPARE(Text(), std::string("abc"));

        // Sends a mouse context-menu request; a menu that opens (the edit
        // view runs it modally) is closed at once and counted.
        auto menusOpened = [this] {
            int opened = 0;
            QTimer closer;
            // With an interval of 0 the timer fires as soon as an event loop runs, and that is the
            // menu's own loop. Without it the modal menu would stay open and sendEvent would not
            // return.
            closer.setInterval(0);
            connect(&closer, &QTimer::timeout, [&] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    ++opened;
                    popup->close();
                }
            });
            closer.start();
            const QPoint at(20, 10);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at,
                                   m_view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(m_view->viewport(), &menu);
            return opened;
        };
        QCOMPARE(menusOpened(), 0);

        m_frame->lineMonitor = false;
        // The same event as before goes in now, so the refusal above came from the mode and not
        // from the event.
        QApplication::sendEvent(m_view.get(), &commit);
        QCOMPARE(Text(), std::string("abc") + Cp932(u8"あ"));
        QCOMPARE(menusOpened(), 1); // outside line monitor mode the edit menu opens
    }

    void leftPressShowsReady() {
        SetText("abc");
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        // The press reports a ready text, written in half-width katakana; QTRY leaves room for it
        // to arrive through the event loop.
        QTRY_COMPARE(m_frame->LastStatusUtf8(), std::string("ﾚﾃﾞｨ"));
    }

    void doubleClickSendsOnlyWhileDialogShown() {
        SetText("first line\r\nsecond");
        QTextCursor inFirstLine(m_view->document());
        inFirstLine.setPosition(3);
        // The point is taken from the layout instead of being fixed, so the double click hits the
        // first line whatever the font.
        const QPoint onFirstLine = m_view->cursorRect(inFirstLine).center();
        m_frame->sendDlgShown = false;
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, onFirstLine);
        QCOMPARE(SentBeforeMarker(), std::string());
        int start = -1;
        int end = -1;
        m_view->GetSel(start, end);
        // An edit widget normally selects the word under a double click; here that must not happen
        // even when nothing is sent.
        QCOMPARE(start, end); // no word was selected

        m_frame->sendDlgShown = true;
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, onFirstLine);
        QCOMPARE(SentBeforeMarker(), std::string("first line"));
        QTRY_COMPARE(m_frame->LastStatusUtf8(),
                     std::string("Line No= 0,   10 Byte  送信しました "));
    }

    void appendCodeText_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("appended");
        QTest::newRow("STX") << 0x02 << QByteArray("<STX>");
        QTest::newRow("NUL") << 0x00 << QByteArray("<NUL>");
        QTest::newRow("DEL") << 0x7f << QByteArray("<DEL>");
        QTest::newRow("less") << 0x3c << QByteArray("<");
        QTest::newRow("A") << 0x41 << QByteArray("A");
        // 8f is the first half of a double-byte character and cannot stand alone in the text, so
        // it is written in hex. b1 is a complete one-byte katakana and is appended as it is.
        QTest::newRow("8f") << 0x8f << QByteArray("<8f>");
        QTest::newRow("katakana") << 0xb1 << QByteArray("\xb1");
    }

    void appendCodeText() {
        QFETCH(int, code);
        QFETCH(QByteArray, appended);
        SetText("ab\r\ncd");
        // The caret is put into the first line on purpose: the code must be appended at the end of
        // the text, with the caret moved behind it.
        Caret(1);
        const BYTE byte = static_cast<BYTE>(code);
        m_view->AppendCodeText(&byte);
        QCOMPARE(Bytes(Text()), QByteArray("ab\r\ncd") + appended);
        int start = -1;
        int end = -1;
        m_view->GetSel(start, end);
        QCOMPARE(start, static_cast<int>(Text().size()));
        QCOMPARE(end, start);
    }

    // Rows with a message expect a refusal, the others the HEX text of the selected bytes. The
    // messages of the first two rows differ only in their trailing blanks, and the comparison is
    // exact.
    void hexDisplay_data() {
        QTest::addColumn<bool>("lineMonitor");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<QByteArray>("extraText"); // shown after the received text
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("hex");

        const QByteArray abcde("ABCDE");
        QTest::newRow("not line monitor")
            << false << int(DISP_TEXT) << abcde << QByteArray() << 0 << 2
            << "このモードでは、サポートしていません !! " << QByteArray();
        QTest::newRow("hex mode") << true << int(DISP_HEX) << abcde << QByteArray() << 0 << 2
                                  << "このモードでは、サポートしていません !!  " << QByteArray();
        QTest::newRow("char mode") << true << int(DISP_CHAR) << abcde << QByteArray() << 0 << 2
                                   << "このモードでは、サポートしていません !!  " << QByteArray();
        QTest::newRow("no selection") << true << int(DISP_TEXT) << abcde << QByteArray() << 2 << 2
                                      << "文字列が選択されていません ！! " << QByteArray();
        // In DISP_TEXT2 each received byte takes two positions, so "ABCDE" is shown as "A B C D E
        // ". From 3 to 4 there is only the second half of B, no whole byte, hence the message for
        // an empty selection.
        QTest::newRow("text2 one position")
            << true << int(DISP_TEXT2) << abcde << QByteArray() << 3 << 4
            << "文字列が選択されていません ！! " << QByteArray();
        // Only the first 5 positions belong to received bytes. The selection runs on to 8, into
        // text that has none behind it.
        QTest::newRow("beyond received") << true << int(DISP_TEXT) << abcde << QByteArray("verdict")
                                         << 3 << 8 << "受信データではありません！" << QByteArray();
        QTest::newRow("text") << true << int(DISP_TEXT) << abcde << QByteArray() << 1 << 3
                              << QString() << QByteArray("42 43 ");
        // C takes positions 4 and 5, D takes 6 and 7. The half of B at position 3 does not count,
        // so 3 to 8 gives 43 and 44.
        QTest::newRow("text2") << true << int(DISP_TEXT2) << abcde << QByteArray() << 3 << 8
                               << QString() << QByteArray("43 44 ");
        QTest::newRow("text2 four characters, two bytes")
            << true << int(DISP_TEXT2) << QByteArray("\x02\x41\x03", 3) << QByteArray() << 0 << 4
            << QString() << QByteArray("02 41 ");
        // A zero byte takes one position like any other, so the three positions give three bytes.
        QTest::newRow("text zero byte")
            << true << int(DISP_TEXT) << QByteArray("a\0b", 3) << QByteArray() << 0 << 3
            << QString() << QByteArray("61 00 62 ");
    }

    void hexDisplay() {
        QFETCH(bool, lineMonitor);
        QFETCH(int, mode);
        QFETCH(QByteArray, received);
        QFETCH(QByteArray, extraText);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, message);
        QFETCH(QByteArray, hex);

        CCommChannel& channel = GetMainChannel();
        channel.ClearRxText();
        channel.SetDispMode(static_cast<WORD>(mode));
        channel.AppendRxBlock(reinterpret_cast<const BYTE*>(received.constData()),
                              static_cast<std::size_t>(received.size()));
        // The pane gets the text of the channel's own conversion, so positions in the view and
        // bytes in the channel match. The extra text is added to the pane only.
        SetText(channel.GetDispText(static_cast<WORD>(mode)) + extraText.toStdString());
        m_frame->lineMonitor = lineMonitor;
        // Set to true beforehand, so that the change to false after a successful display can be
        // seen, and the missing change after a refusal.
        m_frame->hexFromRxView = true;
        m_view->SetSel(selStart, selEnd);

        int runs = 0;
        QString shownHex;
        int shownCount = -1;
        // Takes the place of the user: it notes what the dialog would show and closes it at once.
        // The cast to a reference throws if a different dialog comes up.
        m_modal.SetDialogRunner([&](QDialog& dialog) {
            auto& hexDlg = dynamic_cast<CHexDispDlg&>(dialog);
            ++runs;
            shownHex = QString::fromStdString(hexDlg.m_strHex);
            shownCount = hexDlg.m_nCount;
            return int(QDialog::Rejected);
        });
        // The command's state looks only at the mode and at whether anything is selected. The rows
        // "text2 one position" and "beyond received" are therefore enabled and are still refused
        // when the command runs.
        const bool enabled =
            lineMonitor && mode != DISP_HEX && mode != DISP_CHAR && selStart != selEnd;
        QCOMPARE(m_view->CanHexDisp(), enabled);
        // True means that the view has handled the command, which holds for a refusal with a
        // message too.
        QVERIFY(m_view->OnCmdMsg(ID_HEX_DISP));
        if (message.isEmpty()) {
            QVERIFY(Messages().empty());
            QCOMPARE(runs, 1);
            QCOMPARE(shownHex.toLatin1(), hex);
            // Each byte is shown as two digits and a blank, so "42 43 " with 6 characters stands
            // for 2 bytes.
            QCOMPARE(shownCount, static_cast<int>(hex.size() / 3));
            QCOMPARE(m_frame->hexFromRxView, false);
        } else {
            QCOMPARE(Messages().size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(Messages()[0]), message);
            QCOMPARE(runs, 0);
            QCOMPARE(m_frame->hexFromRxView, true);
        }
    }

    // The main channel's data reaches the view through its registered sink,
    // which keeps only the newest text; the HEX display still finds the bytes.
    void hexDisplayOfTrimmedLineMonitorText() {
        auto* sink = dynamic_cast<PaneDisplaySink*>(GetDisplaySink(DisplayPane::Send));
        QVERIFY(sink);
        CCommChannel& channel = GetMainChannel();
        channel.ClearRxText();
        channel.SetDispMode(DISP_TEXT2);
        // 30 bytes, which take 60 positions in DISP_TEXT2. With a limit of 20 only the last ten
        // bytes stay in the view, from U on, and its text starts at position 60 - 20 = 40.
        const std::string received = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
        channel.AppendRxBlock(reinterpret_cast<const BYTE*>(received.data()), received.size());
        constexpr std::size_t kLimit = 20; // ten received bytes in DISP_TEXT2
        sink->SetTextLimit(kLimit);
        const RxFormTail tail = channel.GetDispTextTail(DISP_TEXT2, kLimit);
        std::string form; // the tail holds the received bytes behind the cells
        ConvertBlock(DISP_TEXT2, tail.bytes, form);
        sink->ReplaceTextFrom(form, tail.firstPos);
        // The sink holds text back until it is flushed, so this has to come before the view is
        // read.
        sink->Flush();
        QCOMPARE(Text(), std::string("U V W X Y Z 0 1 2 3 "));
        QCOMPARE(m_view->GetTextStart(), std::size_t(40));

        m_frame->lineMonitor = true;
        std::string shown;
        m_modal.SetDialogRunner([&](QDialog& dialog) {
            shown = dynamic_cast<CHexDispDlg&>(dialog).m_strHex;
            return int(QDialog::Rejected);
        });
        // Positions in the view count from its trimmed start: 0 to 4 is 40 to 44 of the full text,
        // that is bytes 20 and 21, U and V. Without the offset the display would show A and B.
        m_view->SetSel(0, 4);
        m_view->OnHexDisp();
        QCOMPARE(shown, std::string("55 56 "));

        // Two more bytes push two more cells out at the front.
        const std::string more = "45";
        channel.AppendRxBlock(reinterpret_cast<const BYTE*>(more.data()), more.size());
        sink->AppendTextKeeping("4 5 ", kLimit);
        sink->Flush();
        QCOMPARE(Text(), std::string("W X Y Z 0 1 2 3 4 5 "));
        // The start has moved on to 44, so 15 to 20 is 59 to 64 of the full text. The half
        // position at 59 does not count, which leaves bytes 30 and 31, the new 4 and 5.
        m_view->SetSel(15, 20);
        m_view->OnHexDisp();
        QCOMPARE(shown, std::string("34 35 "));
        QVERIFY(Messages().empty());
    }

    // The view's end must also take its sink out of the registry and clear the single instance;
    // otherwise received data would go to a view that is gone.
    void sinkFollowsTheView() {
        QVERIFY(GetDisplaySink(DisplayPane::Send) != nullptr);
        m_view.reset();
        QCOMPARE(GetDisplaySink(DisplayPane::Send), nullptr);
        QCOMPARE(GetTxComView(), nullptr);
    }

    void commandStates() {
        CmdUI open(ID_FILE_OPEN);
        // The return value says whether the view knows the command, and the CmdUI object says
        // whether it is enabled. The two are independent: copy without a selection is known but
        // disabled.
        QVERIFY(m_view->OnUpdateCmd(ID_FILE_OPEN, open));
        QCOMPARE(open.Enabled(), std::optional<bool>(true));

        SetText("abc");
        Caret(1);
        CmdUI copy(ID_EDIT_COPY);
        QVERIFY(m_view->OnUpdateCmd(ID_EDIT_COPY, copy));
        QCOMPARE(copy.Enabled(), std::optional<bool>(false));
        m_view->SetSel(0, 2);
        CmdUI copy2(ID_EDIT_COPY);
        m_view->OnUpdateCmd(ID_EDIT_COPY, copy2);
        QCOMPARE(copy2.Enabled(), std::optional<bool>(true));

        CmdUI hexDisp(ID_HEX_DISP);
        QVERIFY(m_view->OnUpdateCmd(ID_HEX_DISP, hexDisp));
        QCOMPARE(hexDisp.Enabled(), std::optional<bool>(false)); // not line monitor

        CmdUI other(ID_LINE_MONITOR);
        // A command that is not the view's own is left alone by both the state query and the
        // execution, so a caller can tell that it was not handled here.
        QVERIFY(!m_view->OnUpdateCmd(ID_LINE_MONITOR, other));
        QVERIFY(!m_view->OnCmdMsg(ID_LINE_MONITOR));
    }

    // Paste follows the clipboard's own change signal.
    void pasteStateFollowsTheClipboard() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Asks with a new CmdUI each time, so an earlier answer cannot linger.
        auto pasteEnabled = [this] {
            CmdUI paste(ID_EDIT_PASTE);
            m_view->OnUpdateCmd(ID_EDIT_PASTE, paste);
            return paste.Enabled() == std::optional<bool>(true);
        };
        clipboard->setText("abc");
        // The change signal may come only through the event loop, so the state is polled rather
        // than read once.
        QTRY_VERIFY(pasteEnabled());
        clipboard->clear();
        QTRY_VERIFY(!pasteEnabled());
        clipboard->setText("x");
        QTRY_VERIFY(pasteEnabled());
        m_view->setReadOnly(true);
        // Read-only is the view's own state and needs no signal, so the check can follow at once,
        // although the clipboard still holds text.
        QVERIFY(!pasteEnabled());
        m_view->setReadOnly(false);
    }
};

QTEST_MAIN(TxComViewTest)
#include "TxComViewTest.moc"
