// Find in the panes through the whole program: received data arrives in the
// real panes from pseudo-terminals, the find dialog is answered through the
// modal recorder, and the selection, the scrolling and the pane's following
// are read back from the real views. Normal mode (the receive pane in the
// text and the HEX form, the send view) and line monitor mode (both panes).

#include "AppTestSupport.h"
#include "ModalRecorder.h"
#include "PtyPair.h"

#include "app/RuvoApp.h"
#include "frame/FindCommand.h"
#include "frame/FindDlg.h"
#include "frame/FrameStatusBar.h"
#include "frame/MainFrame.h"
#include "receive/CommChannel.h"
#include "receive/PaneDisplaySink.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>
#include <string>

using namespace ruvo;
using namespace ruvo::test;

namespace {

constexpr int kWaitMs = 20000;

struct Sel {
    int start = 0;
    int end = 0;
    bool operator==(const Sel&) const = default;
};

Sel SelOf(const CEditView* view) {
    Sel sel;
    view->GetSel(sel.start, sel.end);
    return sel;
}

char* toString(const Sel& sel) {
    return QTest::toString(QStringLiteral("[%1, %2)").arg(sel.start).arg(sel.end));
}

int At(const std::string& text, const std::string& part, std::size_t from = 0) {
    return static_cast<int>(text.find(part, from));
}

} // namespace

class FindCommandTest : public QObject, protected AppTestSupport {
    Q_OBJECT

private:
    std::unique_ptr<ModalRecorder> m_modal;
    std::unique_ptr<PtyPair> m_main; // COM3
    std::unique_ptr<PtyPair> m_sub;  // COM4

    bool StartProgram() {
        return WriteIni("[Port Map]\nCOM3=" + m_main->SlavePath() + "\nCOM4=" + m_sub->SlavePath() +
                        "\n[Com Settings]\nMainPort=3\nSubPort=4\n") &&
               Start();
    }
    CRxComView* Rx() const { return Frame()->RxView(); }
    CTxComView* Tx() const { return Frame()->TxView(); }
    bool Enabled(int id) const {
        Frame()->Commands().UpdateAll();
        return Frame()->CommandAction(id)->isEnabled();
    }
    // The main port's device sends bytes; waits until the pane shows shown.
    void Receive(CEditView* pane, const std::string& bytes, const std::string& shown) {
        QVERIFY(m_main->WriteMaster(bytes));
        QTRY_COMPARE_WITH_TIMEOUT(pane->GetWindowText(), shown, kWaitMs);
    }
    // Runs the find command; the dialog takes the query and is confirmed.
    // first: what the dialog started with.
    void FindThroughDialog(const CFindDlg::Query& query, CFindDlg::Query* first = nullptr) {
        m_modal->SetDialogRunner([&](QDialog& dialog) -> int {
            auto* find = qobject_cast<CFindDlg*>(&dialog);
            if (!find)
                return QDialog::Rejected;
            if (first)
                *first = find->Result();
            find->TextEdit()->setText(query.text);
            find->HexCheck()->setChecked(query.hex);
            find->CaseCheck()->setChecked(query.matchCase);
            (query.forward ? find->DownRadio() : find->UpRadio())->setChecked(true);
            if (!find->FindButton()->isEnabled())
                return QDialog::Rejected;
            QTest::mouseClick(find->FindButton(), Qt::LeftButton);
            return find->result();
        });
        QVERIFY(Frame()->Commands().Execute(ID_EDIT_FIND));
        m_modal->SetDialogRunner({});
    }
    static CFindDlg::Query Text(const char8_t* text, bool matchCase = false, bool forward = true) {
        return {U8(text), false, matchCase, forward};
    }
    static CFindDlg::Query Hex(const char* text) {
        return {QString::fromLatin1(text), true, false, true};
    }
    static QString U8(const char8_t* text) {
        return QString::fromUtf8(reinterpret_cast<const char*>(text));
    }

private slots:
    void init() {
        SetUpProgram();
        m_modal = std::make_unique<ModalRecorder>();
        m_main = std::make_unique<PtyPair>();
        m_sub = std::make_unique<PtyPair>();
        QVERIFY(m_main->Ok() && m_sub->Ok());
    }

    void cleanup() {
        TearDownProgram();
        m_modal.reset();
        m_main.reset();
        m_sub.reset();
    }

    void findsTextInTheReceivePaneAndHoldsItAgainstNewData() {
        QVERIFY(StartProgram());
        Frame()->Commands().SetActiveView(Rx());
        QVERIFY(!Enabled(ID_EDIT_FIND)); // nothing to look in yet
        QVERIFY(!Enabled(ID_EDIT_REPEAT));
        const std::string text = "alpha beta\r\nGamma " + Sjis(u8"日本語ﾃﾞｰﾀ") + " gamma\r\n";
        Receive(Rx(), text, text);
        QVERIFY(Enabled(ID_EDIT_FIND));

        // Without case, the first "Gamma"; with it, the second.
        FindThroughDialog(Text(u8"gamma"));
        QCOMPARE(SelOf(Rx()), (Sel{At(text, "Gamma"), At(text, "Gamma") + 5}));
        QVERIFY(Rx()->Sink()->IsHoldingSelection());
        QVERIFY(Frame()->Commands().Execute(ID_EDIT_REPEAT));
        QCOMPARE(SelOf(Rx()), (Sel{At(text, "gamma"), At(text, "gamma") + 5}));
        // Round the end to the first again, and the status bar says so.
        QVERIFY(Frame()->Commands().Execute(ID_EDIT_REPEAT));
        QCOMPARE(SelOf(Rx()), (Sel{At(text, "Gamma"), At(text, "Gamma") + 5}));
        QCOMPARE(Frame()->StatusBar()->MessageText(),
                 QStringLiteral("末尾に達したので先頭から検索しました"));
        CFindDlg::Query first;
        FindThroughDialog(Text(u8"GAMMA", true), &first);
        QCOMPARE(first.text, QStringLiteral("Gamma")); // the selection of one line
        QCOMPARE(Messages(), QStringList{QStringLiteral("「GAMMA」が見つかりません。")});
        QCOMPARE(SelOf(Rx()), (Sel{At(text, "Gamma"), At(text, "Gamma") + 5}));

        // Kanji and half-width katakana, as CP932 bytes.
        const std::string kanji = Sjis(u8"本語ﾃﾞ");
        FindThroughDialog(Text(u8"本語ﾃﾞ"));
        QCOMPARE(SelOf(Rx()), (Sel{At(text, kanji), At(text, kanji) + int(kanji.size())}));

        // New data goes below while the match stays selected.
        const std::string more = "more data\r\n";
        Receive(Rx(), more, text + more);
        QCOMPARE(SelOf(Rx()), (Sel{At(text, kanji), At(text, kanji) + int(kanji.size())}));
        QVERIFY(Rx()->Sink()->IsHoldingSelection());
        // Once the operator selects something else, the pane follows again.
        Rx()->SetSel(0, 3);
        QVERIFY(!Rx()->Sink()->IsHoldingSelection());
        const std::string last = "last\r\n";
        Receive(Rx(), last, text + more + last);
        const int end = int((text + more + last).size());
        QTRY_COMPARE_WITH_TIMEOUT(SelOf(Rx()), (Sel{end, end}), kWaitMs);
    }

    void matchFarBackIsScrolledIntoViewAndStaysThere() {
        QVERIFY(StartProgram());
        Frame()->Commands().SetActiveView(Rx());
        std::string text = "needle\r\n";
        for (int i = 0; i < 300; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        Receive(Rx(), text, text);
        QScrollBar* bar = Rx()->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 100, kWaitMs); // following the end
        FindThroughDialog(Text(u8"needle"));
        QCOMPARE(SelOf(Rx()), (Sel{0, 6}));
        QCOMPARE(bar->value(), 0);
        std::string more;
        for (int i = 0; i < 50; ++i)
            more += "more " + std::to_string(i) + "\r\n";
        Receive(Rx(), more, text + more);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(SelOf(Rx()), (Sel{0, 6}));
    }

    void findsBytesWrittenAsHexInTheFormOnShow() {
        QVERIFY(StartProgram());
        Frame()->Commands().SetActiveView(Rx());
        const std::string bytes = std::string("ab\x00\xff\r\nGo", 8);
        const std::string text = std::string("ab\xa5\xff\r\nGo", 8); // 0x00 shows as ･
        Receive(Rx(), bytes, text);

        // The text form: the bytes themselves, across the line break.
        FindThroughDialog(Hex("ff 0D 0a 47"));
        QCOMPARE(SelOf(Rx()), (Sel{3, 7}));
        FindThroughDialog(Hex("00"));
        QCOMPARE(SelOf(Rx()), (Sel{2, 3}));

        // The HEX form: the bytes' cells; the dialog offers hexadecimal there.
        QVERIFY(Frame()->Commands().Execute(ID_DISP_HEX));
        const std::string hex = "61 62 00 ff 0d 0a 47 6f ";
        QTRY_COMPARE_WITH_TIMEOUT(Rx()->GetWindowText(), hex, kWaitMs);
        Rx()->SetSel(0, 0);
        CFindDlg::Query first;
        FindThroughDialog(Hex("0D0A 47"), &first);
        QVERIFY(first.hex);
        QCOMPARE(SelOf(Rx()), (Sel{12, 21}));
        QCOMPARE(Rx()->GetWindowText().substr(12, 9), std::string("0d 0a 47 "));
        // Backward, and round the start.
        FindThroughDialog({QStringLiteral("0d"), false, false, false});
        QCOMPARE(SelOf(Rx()), (Sel{12, 14}));
        FindThroughDialog({QStringLiteral("0d"), false, false, false});
        QCOMPARE(SelOf(Rx()), (Sel{12, 14}));
        QCOMPARE(Frame()->StatusBar()->MessageText(),
                 QStringLiteral("先頭に達したので末尾から検索しました"));

        // A byte sequence that is no hexadecimal cannot be confirmed.
        bool refused = false;
        m_modal->SetDialogRunner([&](QDialog& dialog) -> int {
            auto& find = static_cast<CFindDlg&>(dialog);
            find.HexCheck()->setChecked(true);
            find.TextEdit()->setText(QStringLiteral("0x41"));
            refused = !find.FindButton()->isEnabled() && !find.CaseCheck()->isEnabled();
            return QDialog::Rejected;
        });
        QVERIFY(Frame()->Commands().Execute(ID_EDIT_FIND));
        QVERIFY(refused);
    }

    void findsInTheSendView() {
        QVERIFY(StartProgram());
        Tx()->SetWindowText(Sjis(u8"送信するﾃｷｽﾄ\r\nsecond line"));
        Frame()->Commands().SetActiveView(Tx());
        FindThroughDialog(Text(u8"SECOND"));
        const std::string text = Tx()->GetWindowText();
        QCOMPARE(SelOf(Tx()), (Sel{At(text, "second"), At(text, "second") + 6}));
        // Bytes in the send view are the bytes themselves.
        FindThroughDialog(Hex("0d 0a"));
        QCOMPARE(SelOf(Tx()), (Sel{At(text, "\r\n"), At(text, "\r\n") + 2}));
    }

    void findsInBothPanesInLineMonitorMode() {
        QVERIFY(StartProgram());
        Frame()->CommandAction(ID_LINE_MONITOR)->trigger();
        QVERIFY(Frame()->IsLineMonitor());
        QVERIFY(m_main->WriteMaster("request 1\r\n"));
        QCOMPARE(m_sub->ReadMaster(11), std::string("request 1\r\n"));
        QVERIFY(m_sub->WriteMaster("answer 1\r\n"));
        QCOMPARE(m_main->ReadMaster(10), std::string("answer 1\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(Tx()->GetWindowText(), std::string("request 1\r\n"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Rx()->GetWindowText(), std::string("answer 1\r\n"), kWaitMs);

        Frame()->Commands().SetActiveView(Tx());
        FindThroughDialog(Text(u8"REQUEST"));
        QCOMPARE(SelOf(Tx()), (Sel{0, 7}));
        QVERIFY(Tx()->Sink()->IsHoldingSelection());
        Frame()->Commands().SetActiveView(Rx());
        QVERIFY(Frame()->Commands().Execute(ID_EDIT_REPEAT)); // the last query, in this pane
        QCOMPARE(Messages().back(), QStringLiteral("「REQUEST」が見つかりません。"));
        FindThroughDialog(Text(u8"1"));
        QCOMPARE(SelOf(Rx()), (Sel{7, 8}));

        // Both panes hold their matches while the line goes on.
        QVERIFY(m_main->WriteMaster("request 2\r\n"));
        QCOMPARE(m_sub->ReadMaster(11), std::string("request 2\r\n"));
        QVERIFY(m_sub->WriteMaster("answer 2\r\n"));
        QCOMPARE(m_main->ReadMaster(10), std::string("answer 2\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(Tx()->GetWindowText(), std::string("request 1\r\nrequest 2\r\n"),
                                  kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Rx()->GetWindowText(), std::string("answer 1\r\nanswer 2\r\n"),
                                  kWaitMs);
        QCOMPARE(SelOf(Tx()), (Sel{0, 7}));
        QCOMPARE(SelOf(Rx()), (Sel{7, 8}));
    }
};

QTEST_MAIN(FindCommandTest)
#include "FindCommandTest.moc"
