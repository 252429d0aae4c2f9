// What the whole program tells the operator around a port pick and at its
// start: the fly-by prompt of a selector follows the pick at once, the reason
// of a failed open stays readable in the message pane until the next port
// action, a pick of a serial server's port that waits for the network says it
// is connecting while the window keeps serving, and what the start-up shows
// beside or over the main window comes only once the main window is on the
// screen.

#include "AppTestSupport.h"
#include "BeepRecorder.h"
#include "HostileServer.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "WindowAtCreation.h"

#include "app/RuvoApp.h"
#include "base/MessageBoxService.h"
#include "frame/ComParamBar.h"
#include "frame/FrameStatusBar.h"
#include "frame/FrameToolBar.h"
#include "frame/MainFrame.h"
#include "frame/MessagePaneLabel.h"
#include "frame/PortEventsStatus.h"
#include "frame/PortStatusText.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "send/CtrlCodeDlg.h"
#include "send/SendDlg.h"
#include "send/TxComView.h"

#include <QAction>
#include <QComboBox>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <vector>

using namespace ruvo;
using namespace ruvo::test;

namespace {

// The program's main window while it exists.
CMainFrame* TheMainFrame() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = dynamic_cast<CMainFrame*>(widget)) {
            return frame;
        }
    }
    return nullptr;
}

// Watches the start-up: when the main window was first exposed, and when a
// message box or a modeless dialog came up (numbers in the order of events).
class StartupOrder : public QObject, public MessageBoxService {
public:
    StartupOrder() : m_previous(GetMessageBoxService()) {
        qApp->installEventFilter(this);
        SetMessageBoxService(this);
    }
    ~StartupOrder() override {
        SetMessageBoxService(m_previous);
        qApp->removeEventFilter(this);
    }
    MsgResult Show(const MessageRequest&) override {
        boxes.push_back(++m_count);
        boxesOverExposedFrame.push_back(FrameExposed());
        return MsgResult::Ok;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        CMainFrame* frame = TheMainFrame();
        if (event->type() == QEvent::Expose && frame && watched == frame->windowHandle() &&
            frameExposed == 0) {
            frameExposed = ++m_count;
        }
        if (event->type() == QEvent::Show && frame &&
            (watched == frame->SendDlg() || watched == frame->CtrlDlg())) {
            dialogs.push_back(++m_count);
            dialogsOverExposedFrame.push_back(FrameExposed());
        }
        return false;
    }
    bool FrameExposed() const {
        CMainFrame* frame = TheMainFrame();
        return frameExposed != 0 && frame && frame->windowHandle() &&
               frame->windowHandle()->isExposed();
    }

    int frameExposed = 0;
    std::vector<int> boxes;
    std::vector<bool> boxesOverExposedFrame;
    std::vector<int> dialogs;
    std::vector<bool> dialogsOverExposedFrame;

private:
    MessageBoxService* m_previous;
    int m_count = 0;
};

} // namespace

class FrameFeedbackTest : public QObject, protected AppTestSupport {
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> m_pty3;

    FrameStatusBar* Bar() const { return Frame()->StatusBar(); }
    QComboBox* MainCombo() const { return Frame()->MainPortCombo(); }
    // The operator picks entry index of the main port selector.
    void Pick(int index) {
        MainCombo()->setCurrentIndex(index);
        emit MainCombo()->activated(index);
    }
    // The pointer comes to a widget (or leaves it): its prompt, as Qt sends it.
    static void ShowPromptOf(QWidget* widget, const QString& tip) {
        QStatusTipEvent event(tip);
        QCoreApplication::sendEvent(widget, &event);
    }
    QToolButton* ToolButton(int id) const {
        return qobject_cast<QToolButton*>(
            Frame()->MainToolBar()->widgetForAction(Frame()->CommandAction(id)));
    }

    // Starts the program again in a fresh folder with the settings file given.
    void StartWith(const std::string& ini) {
        StopProgram();
        FreshDirectory();
        QVERIFY(WriteIni(ini));
        QVERIFY(Start());
    }

private slots:
    void init() {
        SetUpProgram();
        m_pty3 = std::make_unique<PtyPair>();
        QVERIFY(m_pty3->Ok());
        QVERIFY(Start());
        // After the settings step: COM1 is loop, COM3 the pseudo-terminal.
        GetPortMap().SetEntry(3, m_pty3->SlavePath());
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
    }

    void cleanup() {
        TearDownProgram();
        m_pty3.reset();
    }

    void promptOfTheSelectorFollowsAPickAtOnce() {
        // The pointer rests on the selector: its prompt names COM1's device.
        ShowPromptOf(MainCombo(), MainCombo()->statusTip());
        QVERIFY(Bar()->currentMessage().endsWith(QStringLiteral("COM1: loop")));
        Pick(2);
        QVERIFY2(
            Bar()->currentMessage().contains(QString::fromStdString(m_pty3->SlavePath())),
            qPrintable(Bar()->currentMessage() + QStringLiteral(" | ") + Bar()->MessageText()));
        QVERIFY(Bar()->currentMessage().startsWith(QStringLiteral("ﾒｲﾝﾎﾟｰﾄ選択")));
        // With the pointer elsewhere a pick leaves the bar alone.
        ShowPromptOf(MainCombo(), QString());
        Pick(0);
        QCOMPARE(Bar()->currentMessage(), QString());
    }

    void failureReasonStaysWholeUntilTheNextPortAction() {
        // A device path long enough that its reason cannot fit the pane.
        const QString missing =
            m_dir->File(QStringLiteral("no-such-device-") + QString(200, QLatin1Char('x')));
        GetPortMap().SetEntry(5, missing.toStdString());
        Frame()->resize(600, 570);
        Pick(4);
        QCOMPARE(m_messages->Count(), size_t(1)); // "　COM  5  オープンエラー　！！　"
        const QString reason = Bar()->MessageText();
        QVERIFY2(reason.startsWith(QStringLiteral("COM5: ")) && reason.contains(missing),
                 qPrintable(reason));
        MessagePaneLabel* pane = Bar()->MessagePane();
        QTRY_VERIFY(pane->isVisible());
        // Shown cut with an ellipsis, whole in the tool tip.
        QVERIFY(pane->IsCut());
        QVERIFY(pane->text().endsWith(QChar(0x2026)));
        QCOMPARE(pane->toolTip(), reason);
        QVERIFY(pane->fontMetrics().horizontalAdvance(pane->text()) <=
                pane->contentsRect().width());
        // A wider window shows more of it.
        const int shownBefore = pane->text().size();
        Frame()->resize(1400, 570);
        QTRY_VERIFY(pane->text().size() > shownBefore);

        // The pointer passes a tool button: its prompt covers the pane for a
        // while, then the reason is back.
        QToolButton* button = ToolButton(ID_FILE_NEW);
        QVERIFY(button);
        QTest::mouseMove(button);
        QTRY_COMPARE(Bar()->currentMessage(), Frame()->CommandAction(ID_FILE_NEW)->statusTip());
        QVERIFY(!pane->isVisible());
        QTest::mouseMove(Frame()->TxView()->viewport());
        QTRY_COMPARE(Bar()->currentMessage(), QString());
        QCOMPARE(Bar()->MessageText(), reason);
        QTRY_VERIFY(pane->isVisible());
        QCOMPARE(pane->toolTip().isEmpty(), !pane->IsCut());

        // The next port action replaces it.
        Pick(0);
        QVERIFY(Bar()->MessageText() != reason);
        QVERIFY(pane->toolTip().isEmpty());
    }

    // The server accepts the connection and then says nothing.
    void windowServesWhileASilentServerHoldsTheOpen() {
        HostileServer server(HostileServer::Behaviour::Silent);
        QVERIFY(server.Ok());
        const std::string url = server.Url("rfc2217");
        GetPortMap().SetEntry(5, url);
        const QString connecting = QString::fromStdString(PortStatusText::Connecting(5, url));

        // A timer of the window's event loop: its ticks during the pick show
        // that the loop kept running. Once the pane says it is connecting,
        // the server lets the open end by closing the connection.
        bool picking = false;
        int ticksWhilePicking = 0;
        bool connectingShown = false;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this, [&] {
            if (!picking) {
                return;
            }
            ++ticksWhilePicking;
            if (!connectingShown && Bar()->MessageText() == connecting) {
                connectingShown = true;
                server.CloseConnections();
            }
        });
        tick.start();
        picking = true;
        Pick(4);
        picking = false;
        QVERIFY(ticksWhilePicking > 0);
        QVERIFY2(connectingShown, qPrintable(Bar()->MessageText()));
        QVERIFY(Bar()->MessageText() != connecting);
        QVERIFY(GetComPort(5).Close());
    }

    void startUpBoxesComeOverTheShownFrame() {
        Frame()->close();
        StartupOrder order;
        StartWith("[Com Settings]\nMainPort=6\n");
        QCOMPARE(order.boxes.size(), size_t(1)); // "　COM  6  オープンエラー　！！　"
        QVERIFY(order.frameExposed != 0);
        QVERIFY(order.frameExposed < order.boxes[0]);
        QVERIFY(order.boxesOverExposedFrame[0]);
    }

    void reopenedDialogsArePlacedBesideTheShownFrame() {
        Frame()->close();
        StartupOrder order;
        const WindowAtCreation sendCreated(U(u8"送信指示"));
        const WindowAtCreation ctrlCreated(U(u8"送信コード設定"));
        StartWith("[Main Settings]\nSend Dlg Disp Flag=1\nCtrl Dlg Disp Flag=1\n");
        QTRY_COMPARE(order.dialogs.size(), size_t(2));
        QVERIFY(order.frameExposed != 0);
        for (size_t i = 0; i < 2; ++i) {
            QVERIFY(order.frameExposed < order.dialogs[i]);
            QVERIFY(order.dialogsOverExposedFrame[i]);
        }
        // Beside the frame as it stands on the screen.
        const QRect outer = Frame()->frameGeometry();
        QCOMPARE(Frame()->SendDlg()->pos(), QPoint(outer.x() + outer.width() - 50, outer.y() + 30));
        QCOMPARE(Frame()->CtrlDlg()->pos(), QPoint(outer.x() + outer.width(), outer.y() + 30));
        // With their places and sizes already when their windows were made.
        QVERIFY(QTest::qWaitForWindowExposed(Frame()->SendDlg()));
        QVERIFY(QTest::qWaitForWindowExposed(Frame()->CtrlDlg()));
        QCOMPARE(sendCreated.Geometry(), std::optional<QRect>(QRect(Frame()->SendDlg()->pos(),
                                                                    Frame()->SendDlg()->size())));
        QCOMPARE(ctrlCreated.Geometry(), std::optional<QRect>(QRect(Frame()->CtrlDlg()->pos(),
                                                                    Frame()->CtrlDlg()->size())));
    }
};

QTEST_MAIN(FrameFeedbackTest)
#include "FrameFeedbackTest.moc"
